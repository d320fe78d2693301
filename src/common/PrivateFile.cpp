/*
 * Restricts files to their owner's access, either changing one that exists or creating it empty
 * with those permissions.
 */
#include "common/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmorath::PrivateFile {

namespace {
constexpr auto OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
}

void tighten(const QString &fileName)
{
    if (QFileInfo(fileName).isFile())
        QFile::setPermissions(fileName, OwnerOnly);
}

bool prepare(const QString &fileName)
{
    const QFileInfo info(fileName);
    // For a dangling link exists() is false, so isSymLink() catches it; isFile() then fails and
    // nothing is created through the link.
    if (info.exists() || info.isSymLink())
        return info.isFile() && QFile::setPermissions(fileName, OwnerOnly);
    QFile file(fileName);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // Created with these permissions from the start, never wider.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly);
}

} // namespace velmorath::PrivateFile
