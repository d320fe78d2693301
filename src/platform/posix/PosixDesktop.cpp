/*
 * Carries the wallpaper values stored in the registry file over to GNOME-style desktops by running
 * gsettings. The commands are worked out separately from being started: commands() loads the file
 * afresh, translates the Windows path and style, and returns argument lists, which
 * applyWallpaperSettings launches. An unknown desktop, an unreadable file or a missing wallpaper
 * value yields no commands, and the desktop stays as it is.
 */
#include "PosixDesktop.h"

#include "RegistryFile.h"
#include "platform/WindowsPath.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace velmorath::platform::posix {

namespace {

const QString DesktopKey = QStringLiteral("Control Panel\\Desktop");
const QString Schema = QStringLiteral("org.gnome.desktop.background");

} // namespace

PosixDesktop::PosixDesktop(QString registryFile, QString driveC, QString currentDesktop)
    : registryFile_(std::move(registryFile)), driveC_(std::move(driveC)),
      currentDesktop_(std::move(currentDesktop))
{
}

// The argument is a colon-separated list, and one matching name is enough. Matching is by
// substring without regard to case, so "ubuntu:GNOME" and "GNOME-Classic" both count.
bool PosixDesktop::isGnomeCompatible(const QString &currentDesktop)
{
    static const QStringList known = {QStringLiteral("GNOME"), QStringLiteral("Unity"),
                                      QStringLiteral("Budgie"), QStringLiteral("Pantheon")};
    const QStringList names = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        for (const QString &k : known) {
            if (name.contains(k, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

QString PosixDesktop::pictureOptions(const QString &tile, const QString &style)
{
    // Tiling is tested first and wins over the style: tile "1" with style "2" gives "wallpaper",
    // not "stretched".
    if (tile.trimmed() == QLatin1String("1"))
        return QStringLiteral("wallpaper");
    // The registry's WallpaperStyle values; Windows centres when none is set.
    const QString s = style.trimmed();
    if (s == QLatin1String("2"))
        return QStringLiteral("stretched");
    if (s == QLatin1String("6"))
        return QStringLiteral("scaled");
    if (s == QLatin1String("10"))
        return QStringLiteral("zoom");
    if (s == QLatin1String("22"))
        return QStringLiteral("spanned");
    return QStringLiteral("centered");
}

std::vector<QStringList> PosixDesktop::commands() const
{
    if (!isGnomeCompatible(currentDesktop_))
        return {};
    RegistryFile store;
    if (!store.load(registryFile_))
        return {};
    const auto wallpaper = store.string(DesktopKey, QStringLiteral("Wallpaper"));
    // A missing value and an empty one differ: missing leaves the desktop alone, while empty
    // switches the picture off further down.
    if (!wallpaper)
        return {};
    const QString options = pictureOptions(
        store.string(DesktopKey, QStringLiteral("TileWallpaper")).value_or(QString()),
        store.string(DesktopKey, QStringLiteral("WallpaperStyle")).value_or(QString()));
    if (wallpaper->isEmpty()) // Windows shows no picture then
        return {{QStringLiteral("set"), Schema, QStringLiteral("picture-options"),
                 QStringLiteral("none")}};
    const QString local = WindowsPath::toLocal(*wallpaper, driveC_);
    // The setting takes a URI, so the path is made absolute first and characters such as spaces
    // are handled by QUrl.
    const QString uri = QUrl::fromLocalFile(QFileInfo(local).absoluteFilePath()).toString();
    return {
        {QStringLiteral("set"), Schema, QStringLiteral("picture-uri"), uri},
        {QStringLiteral("set"), Schema, QStringLiteral("picture-uri-dark"), uri},
        {QStringLiteral("set"), Schema, QStringLiteral("picture-options"), options},
    };
}

void PosixDesktop::applyWallpaperSettings()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return;
    // Each command runs detached and is not waited for, so they may finish in another order; each
    // sets a different key, so the outcome is the same.
    for (const QStringList &arguments : commands())
        QProcess::startDetached(gsettings, arguments);
}

} // namespace velmorath::platform::posix
