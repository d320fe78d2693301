/*
 * Prepares and inspects the real files, registry values and probe programs that the tests use.
 * setUp() must run first, since it picks the folder on which path() and installProbe() build. For
 * a start test, installProbe() copies the probe, the code under test launches it, and
 * probeReport() waits for the text file that appears beside the copy. Preparation that fails
 * throws std::runtime_error, which runAll() reports as a failed case when it happens inside one,
 * while expectString() fails through the harness checks.
 */
#include "Scratch.h"

#include "Harness.h"

#include <filesystem>
#include <fstream>

namespace scratch {

namespace {

// Empty until setUp() has run; path() does not check this.
std::string folder;

// The folder of the running test program, with its final backslash: C:\t\tests.exe gives C:\t\.
std::string ownFolder()
{
    char module[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string path(module, length);
    return path.substr(0, path.find_last_of('\\') + 1);
}

// Low byte first, as WAV files need.
void put16(std::string &out, unsigned v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

// Low half first, so 8000 (0x1F40) becomes the bytes 40 1F 00 00.
void put32(std::string &out, unsigned v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

} // namespace

void setUp()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The temp path already ends in a backslash. The process id keeps test runs at the same time
    // apart.
    folder = std::string(temp) + "velmorath-tests-" + std::to_string(GetCurrentProcessId());
    // Process ids are reused, and CreateDirectoryA fails on a folder that already exists, so
    // leftovers go first.
    std::filesystem::remove_all(folder);
    if (!CreateDirectoryA(folder.c_str(), nullptr))
        throw std::runtime_error("cannot create " + folder);
}

void cleanUp()
{
    std::error_code ignored;
    // This form reports errors through its argument instead of throwing, so a file still in use
    // does not break the end of the run.
    std::filesystem::remove_all(folder, ignored);
}

std::string path(const std::string &name)
{
    return folder + "\\" + name;
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void writeWav(const std::string &path, unsigned milliseconds)
{
    const unsigned rate = 8000;
    std::string samples;
    // 150 ms gives 1200 samples. The level changes every 8 samples, so a period is 16 samples. The
    // product is unsigned 32-bit and wraps above 536870 ms.
    for (unsigned i = 0; i < rate * milliseconds / 1000; ++i)
        samples += static_cast<char>((i / 8) % 2 != 0 ? 0xa0 : 0x60); // 500 Hz square
    std::string wav = "RIFF";
    // Counts everything after this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the
    // data header, then the samples. For 1200 samples that is 1236.
    put32(wav, 36 + static_cast<unsigned>(samples.size()));
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 1); // mono
    put32(wav, rate);
    put32(wav, rate); // bytes per second
    put16(wav, 1);    // block align
    put16(wav, 8);    // bits per sample
    wav += "data";
    put32(wav, static_cast<unsigned>(samples.size()));
    writeFile(path, wav + samples);
}

void makeFolder(const std::string &path)
{
    if (!CreateDirectoryA(path.c_str(), nullptr))
        throw std::runtime_error("cannot create " + path);
}

// A missing key or value is no error here: the result comes back with found still false.
Value readValue(const std::string &key, const std::string &name)
{
    Value value;
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    // Called without a buffer to learn the size; the second call fetches the bytes and updates the
    // size, to which the data is then cut.
    if (RegQueryValueExA(handle, name.c_str(), nullptr, &value.type, nullptr, &size) ==
        ERROR_SUCCESS) {
        std::string data(size, '\0');
        if (RegQueryValueExA(handle, name.c_str(), nullptr, &value.type,
                             reinterpret_cast<BYTE *>(data.data()), &size) == ERROR_SUCCESS) {
            value.found = true;
            value.size = size;
            value.data = data.substr(0, size);
        }
    }
    // One wide character per byte is always enough room. An empty name stays empty and selects the
    // key's default value.
    std::wstring wideName(name.size(), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wideName.data(),
                        static_cast<int>(wideName.size()));
    RegQueryValueExW(handle, wideName.c_str(), nullptr, nullptr, nullptr, &value.storedWideSize);
    RegCloseKey(handle);
    return value;
}

void expectString(const std::string &key, const std::string &name, const std::string &text)
{
    // The sizes include the terminator: "x.bmp" must give 6 bytes in the ANSI read and 12 as
    // stored.
    const Value value = readValue(key, name);
    CHECK(value.found);
    CHECK_EQ(value.type, static_cast<DWORD>(REG_SZ));
    CHECK_EQ(value.size, static_cast<DWORD>(text.size() + 1));
    CHECK_EQ(value.data, text + '\0');
    // The system counts a forgotten terminator itself when the byte after the
    // text is zero; only the stored size of an empty text shows it missing.
    CHECK_EQ(value.storedWideSize, static_cast<DWORD>(2 * (text.size() + 1)));
}

bool keyExists(const std::string &key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

void deleteKey(const std::string &key)
{
    // The result is not looked at because a key that is already absent is fine; the check below
    // decides.
    RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
    if (keyExists(key))
        throw std::runtime_error("cannot delete key " + key);
}

// The bytes are stored exactly as given, so for a REG_SZ the caller supplies the terminating zero.
void setValue(const std::string &key, const std::string &name, DWORD type, const std::string &bytes)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create key " + key);
    // The result is kept so that the handle is closed before a failure throws.
    const LONG result =
        RegSetValueExA(handle, name.c_str(), 0, type, reinterpret_cast<const BYTE *>(bytes.data()),
                       static_cast<DWORD>(bytes.size()));
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS)
        throw std::runtime_error("cannot set " + name);
}

void setRegistryString(HKEY root, const std::string &key, const std::string &name,
                       const std::string &text)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create key " + key);
    // A null name sets the key's default value. The extra byte stores the terminating zero.
    const LONG result = RegSetValueExA(handle, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE *>(text.c_str()),
                                       static_cast<DWORD>(text.size() + 1));
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS)
        throw std::runtime_error("cannot set value of " + key);
}

std::string installProbe(const std::string &name)
{
    const std::string target = path(name + ".exe");
    // FALSE lets the copy replace an older one, but a report already written beside it stays. Each
    // start test therefore needs a probe name of its own, or probeReport() would read the earlier
    // report.
    if (!CopyFileA((ownFolder() + "velmorath_probe.exe").c_str(), target.c_str(), FALSE))
        throw std::runtime_error("cannot copy the probe to " + target);
    return target;
}

ProbeReport probeReport(const std::string &exe, DWORD waitMs)
{
    ProbeReport report;
    const std::string file = exe + ".txt";
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // The unsigned difference stays right when the tick counter wraps round to zero.
        if (GetTickCount() - start >= waitMs)
            return report;
        Sleep(50);
    }
    std::ifstream in(file, std::ios::binary);
    std::string showLine;
    std::getline(in, showLine);
    // Reads up to a zero byte or the end of the file, so line breaks inside the command line are
    // kept.
    std::getline(in, report.commandLine, '\0');
    report.started = true;
    // Throws if the first line is not a number, which fails the case.
    report.showState = std::stoi(showLine);
    return report;
}

} // namespace scratch
