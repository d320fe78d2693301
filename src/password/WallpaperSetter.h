#pragma once

#include "platform/Services.h"

#include <string>

namespace velmorath {

// Stores path and tiling under "Control Panel\Desktop" and asks the desktop
// to apply them. A RegistryError leaves the remaining steps undone.
void setWallpaper(platform::CurrentUserRegistry &registry, platform::Desktop &desktop,
                  const std::string &path, bool tile);

} // namespace velmorath
