/*
 * Converts the paths and URLs it is given from UTF-8 and hands them to Qt; both start calls drop
 * Qt's result, so callers learn of no failure.
 */
#include "PosixLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace velmorath::platform::posix {

bool PosixLauncher::isFile(const std::string &path)
{
    return QFileInfo(QString::fromStdString(path)).isFile();
}

void PosixLauncher::startProgram(const std::string &path)
{
    QProcess::startDetached(QString::fromStdString(path), {});
}

void PosixLauncher::openUrl(const std::string &url)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

} // namespace velmorath::platform::posix
