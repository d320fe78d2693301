// Real files, registry keys and probe programs for the tests, all in places
// the tests own.
#pragma once

#include <windows.h>

#include <string>

namespace scratch {

// A fresh folder under the user's temp folder, removed by cleanUp().
void setUp();
void cleanUp();
std::string path(const std::string &name);

void writeFile(const std::string &path, const std::string &bytes);
// A short PCM WAV file (8 kHz, mono, 8 bit) with a tone.
void writeWav(const std::string &path, unsigned milliseconds);
void makeFolder(const std::string &path);

// Registry helpers under HKEY_CURRENT_USER, independent of the code under
// test.
struct Value {
    bool found = false;
    DWORD type = REG_NONE;
    DWORD size = 0;
    std::string data; // exactly `size` bytes
    // Size as stored: the ANSI read adds a missing terminator, the wide read
    // does not.
    DWORD storedWideSize = 0;
};
Value readValue(const std::string &key, const std::string &name);
// Fails the test unless the value is a REG_SZ holding `text` and its
// terminating zero, and nothing more.
void expectString(const std::string &key, const std::string &name, const std::string &text);
bool keyExists(const std::string &key);
void deleteKey(const std::string &key);
void setValue(const std::string &key, const std::string &name, DWORD type,
              const std::string &bytes);
void setRegistryString(HKEY root, const std::string &key, const std::string &name,
                       const std::string &text);

// Copies the probe program into the scratch folder under `name`.exe.
std::string installProbe(const std::string &name);
struct ProbeReport {
    bool started = false;
    int showState = -1;
    std::string commandLine;
};
// Waits for the probe at `exe` to report, for at most `waitMs`.
ProbeReport probeReport(const std::string &exe, DWORD waitMs);

} // namespace scratch
