#pragma once

#include "platform/Services.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace velmorath::Services {

// The operating system's services: the Win32 ones on Windows, the stand-ins
// of platform/posix elsewhere.
std::unique_ptr<platform::CurrentUserRegistry> newRegistry();
platform::Desktop &desktop();
platform::SoundPlayer &soundPlayer();
platform::Launcher &launcher();

// Text as the services take it: the ANSI code page on Windows, UTF-8
// elsewhere.
std::string native(const QString &text);

// Tests put stand-ins in place of services that cannot run on the test
// machine (a sound device, the desktop); an empty or null argument brings
// back the platform's own.
using RegistryFactory = std::function<std::unique_ptr<platform::CurrentUserRegistry>()>;
void setRegistryFactory(RegistryFactory factory);
void setDesktop(platform::Desktop *desktop);
void setSoundPlayer(platform::SoundPlayer *player);
void setLauncher(platform::Launcher *launcher);

} // namespace velmorath::Services
