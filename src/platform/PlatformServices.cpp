/*
 * Hands out the registry, desktop, sound and launcher services, choosing on each call between a
 * replacement installed by a setter and the platform's own object. The choice of Win32 or POSIX
 * classes is made at compile time, and both branches define the same four platform functions, so
 * the public getters need no conditions of their own. The replacements live in file-level
 * variables shared by getters and setters; a reference fetched before a setter runs still names
 * the earlier object.
 */
#include "platform/PlatformServices.h"

#ifdef Q_OS_WIN
#include "platform/win/WinDesktop.h"
#include "platform/win/WinLauncher.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinSoundPlayer.h"
#else
#include "common/Settings.h"
#include "platform/posix/AlsaSoundPlayer.h"
#include "platform/posix/PosixDesktop.h"
#include "platform/posix/PosixLauncher.h"
#include "platform/posix/PosixRegistry.h"
#endif

namespace velmorath::Services {

namespace {

RegistryFactory registryFactory;
// These three are borrowed, never deleted here: whoever installs one keeps it alive until it is
// replaced or reset to null.
platform::Desktop *desktopOverride = nullptr;
platform::SoundPlayer *soundOverride = nullptr;
platform::Launcher *launcherOverride = nullptr;

#ifdef Q_OS_WIN
namespace os = platform::win;
std::unique_ptr<platform::CurrentUserRegistry> platformRegistry()
{
    return std::make_unique<os::WinRegistry>();
}
platform::Desktop &platformDesktop()
{
    static os::WinDesktop desktop;
    return desktop;
}
platform::SoundPlayer &platformSound()
{
    static os::WinSoundPlayer player;
    return player;
}
platform::Launcher &platformLauncher()
{
    static os::WinLauncher launcher;
    return launcher;
}
#else
namespace os = platform::posix;
std::unique_ptr<platform::CurrentUserRegistry> platformRegistry()
{
    // The file name is read from the settings on every call, so a registry made after the settings
    // change uses the new file.
    return std::make_unique<os::PosixRegistry>(Settings::registryFile());
}
// Follows the settings: the stand-in is made from them when it is used, so a
// reference handed out once stays valid.
class SettingsDesktop final : public platform::Desktop {
public:
    void applyWallpaperSettings() override
    {
        os::PosixDesktop(Settings::registryFile(), Settings::driveCFolder(),
                         QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")))
            .applyWallpaperSettings();
    }
};

platform::Desktop &platformDesktop()
{
    // Built on first use and kept until the program ends, so it is not created while a replacement
    // is always in place.
    static SettingsDesktop desktop;
    return desktop;
}
platform::SoundPlayer &platformSound()
{
    static os::AlsaSoundPlayer player;
    return player;
}
platform::Launcher &platformLauncher()
{
    static os::PosixLauncher launcher;
    return launcher;
}
#endif

} // namespace

std::unique_ptr<platform::CurrentUserRegistry> newRegistry()
{
    // An empty std::function tests false, which is how a cleared factory leads back to the
    // platform's registry.
    return registryFactory ? registryFactory() : platformRegistry();
}

platform::Desktop &desktop()
{
    return desktopOverride ? *desktopOverride : platformDesktop();
}

platform::SoundPlayer &soundPlayer()
{
    return soundOverride ? *soundOverride : platformSound();
}

platform::Launcher &launcher()
{
    return launcherOverride ? *launcherOverride : platformLauncher();
}

std::string native(const QString &text)
{
#ifdef Q_OS_WIN
    return text.toLocal8Bit().toStdString();
#else
    return text.toStdString();
#endif
}

void setRegistryFactory(RegistryFactory factory)
{
    registryFactory = std::move(factory);
}

void setDesktop(platform::Desktop *desktop)
{
    desktopOverride = desktop;
}

void setSoundPlayer(platform::SoundPlayer *player)
{
    soundOverride = player;
}

void setLauncher(platform::Launcher *launcher)
{
    launcherOverride = launcher;
}

} // namespace velmorath::Services
