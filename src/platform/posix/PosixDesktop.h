#pragma once

#include "platform/Services.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace velmorath::platform::posix {

// Takes the wallpaper settings stored in the registry stand-in to the
// desktop where it knows how: GNOME-compatible desktops through gsettings,
// started directly (no shell). Elsewhere nothing happens. The result is not
// examined.
class PosixDesktop final : public Desktop {
public:
    PosixDesktop(QString registryFile, QString driveC, QString currentDesktop);

    void applyWallpaperSettings() override;

    // The gsettings argument lists that apply the stored settings; empty
    // when the desktop is not one that gsettings serves or nothing is stored.
    std::vector<QStringList> commands() const;

    static bool isGnomeCompatible(const QString &currentDesktop);
    // "picture-options" for the stored tiling and style values.
    static QString pictureOptions(const QString &tile, const QString &style);

private:
    QString registryFile_;
    QString driveC_;
    QString currentDesktop_;
};

} // namespace velmorath::platform::posix
