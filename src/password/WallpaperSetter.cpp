#include "password/WallpaperSetter.h"

namespace velmorath {

void setWallpaper(platform::CurrentUserRegistry &registry, platform::Desktop &desktop,
                  const std::string &path, bool tile)
{
    registry.openKey("Control Panel\\Desktop");
    try {
        registry.writeString("", "Wallpaper", path);
        registry.writeString("", "TileWallpaper", tile ? "1" : "0");
    } catch (...) {
        // The key is freed on the way out, as the wrapper's destructor would.
        registry.closeKey();
        throw;
    }
    registry.closeKey();
    desktop.applyWallpaperSettings();
}

} // namespace velmorath
