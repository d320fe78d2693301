#include "platform/win/WinDesktop.h"

#include <windows.h>

namespace velmorath::platform::win {

WinDesktop::WinDesktop(SystemParametersInfoFn call)
    : call_(call != nullptr ? call : &::SystemParametersInfoA)
{
}

void WinDesktop::applyWallpaperSettings()
{
    // No path: the desktop re-reads the values just stored in the registry.
    // No SPIF_UPDATEINIFILE either, the registry writes are what persist.
    call_(SPI_SETDESKWALLPAPER, 0, nullptr, SPIF_SENDCHANGE);
}

} // namespace velmorath::platform::win
