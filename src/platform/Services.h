// Operating-system services behind small interfaces: one implementation for
// Windows (Win32, no Qt) and one stand-in for other systems.
#pragma once

#include <stdexcept>
#include <string>

namespace velmorath::platform {

// Raised when a registry value or key cannot be written; the message is
// shown to the user as it stands.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One open key under HKEY_CURRENT_USER, used the way an ini-file wrapper
// uses it: sections are subkeys, an empty section is the open key itself.
class CurrentUserRegistry {
public:
    virtual ~CurrentUserRegistry() = default;
    // Opens the key with full access, creating it when missing. Callers do
    // not test whether this worked.
    virtual void openKey(const std::string &key) = 0;
    // Makes sure the section exists (RegistryError "Falha ao criar chave
    // <section>" if not), opens a second handle to it (a value whose handle
    // cannot be opened is skipped silently) and stores a string value
    // (RegistryError "Falha ao fixar dados para '<name>'" if that fails).
    virtual void writeString(const std::string &section, const std::string &name,
                             const std::string &value) = 0;
    // Closes the key without flushing it.
    virtual void closeKey() = 0;
};

// Asks the desktop to take up the stored wallpaper settings. The result is
// not examined.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual void applyWallpaperSettings() = 0;
};

// Plays a sound file synchronously: returns only when the sound has ended.
// A file that cannot be played gives the system's default sound; no sound
// device means silence. Nothing is reported.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void playSync(const std::string &path) = 0;
};

// Starting outside programs. Results are not examined.
class Launcher {
public:
    virtual ~Launcher() = default;
    // True for an existing file, false for a folder or nothing.
    virtual bool isFile(const std::string &path) = 0;
    // Starts the program detached, in a normal window.
    virtual void startProgram(const std::string &path) = 0;
    // Opens a URL (a "mailto:" link) with the handler the system has for it.
    virtual void openUrl(const std::string &url) = 0;
};

} // namespace velmorath::platform
