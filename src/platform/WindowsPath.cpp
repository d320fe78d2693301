/*
 * Turns a fixed Windows path into one the running system can open. On Windows the path passes
 * through untouched; elsewhere the drive prefix is replaced by a folder and each component is
 * looked up in the folder found so far. The one-argument form only supplies that folder from the
 * settings.
 */
#include "platform/WindowsPath.h"

#include "common/Settings.h"

#include <QDir>
#include <QRegularExpression>

namespace velmorath::WindowsPath {

namespace {

// The entry of folder spelled like name: itself when it exists, otherwise the
// first entry equal to it without regard to case.
QString entrySpelledLike(const QString &folder, const QString &name)
{
    if (name == QLatin1String(".") || name == QLatin1String("..") ||
        QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    // Hidden and system entries are listed too, since QDir leaves them out by default and such a
    // component would then seem missing.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

} // namespace

QString toLocal(const QString &windowsPath, const QString &driveC)
{
#ifdef Q_OS_WIN
    Q_UNUSED(driveC);
    return windowsPath;
#else
    static const QRegularExpression drivePrefix(QStringLiteral("^[cC]:[\\\\/]"));
    if (!drivePrefix.match(windowsPath).hasMatch())
        return windowsPath;
    QString local = QDir::cleanPath(driveC);
    const QStringList parts =
        windowsPath.mid(3).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    // Each lookup needs the parent already in its real spelling, so the order matters. With driveC
    // "/c" holding "Windows", "C:\windows\nuvens.bmp" becomes "/c/Windows" and then
    // "/c/Windows/nuvens.bmp".
    for (const QString &part : parts)
        local += QLatin1Char('/') + entrySpelledLike(local, part);
    return local;
#endif
}

QString toLocal(const QString &windowsPath)
{
#ifdef Q_OS_WIN
    return windowsPath;
#else
    return toLocal(windowsPath, Settings::driveCFolder());
#endif
}

} // namespace velmorath::WindowsPath
