/*
 * Looks after the files a save leaves beside its target: it labels a copy with the path it came
 * from, reads that label back, clears abandoned leftovers and prepares the private folder for
 * copies. The label is an extended attribute of the copy itself, so recordOrigin and originOf must
 * agree on its name and on the file-name encoding.
 */
#include "platform/posix/KeptCopies.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace velmorath {

namespace {

const char *const OriginAttribute = "user.velmorath.origem";

// When this program started: leftovers older than that belong to no save
// that is still running in it.
const QDateTime programStart = QDateTime::currentDateTimeUtc();

} // namespace

QString ReplaceFile::originOf(const QString &copy)
{
    // A missing attribute, a file system without them or a value over 4096 bytes makes the call
    // return -1, which ends as an empty string.
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t got = ::getxattr(QFile::encodeName(copy).constData(), OriginAttribute,
                                   value.data(), size_t(value.size()));
    return got > 0 ? QFile::decodeName(value.left(got)) : QString();
}

void KeptCopies::recordOrigin(int fd, const QString &path)
{
    const QByteArray value = QFile::encodeName(path);
    ::fsetxattr(fd, OriginAttribute, value.constData(), size_t(value.size()), 0);
}

void KeptCopies::sweep(const QString &folder, const ReplaceFile::CopyNames &names)
{
    const auto entries = QDir(folder).entryInfoList(
        {names.tempPrefix + QLatin1Char('*'), names.partialPrefix + QLatin1Char('*')},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || entry.lastModified() >= programStart)
            continue;
        const QByteArray path = QFile::encodeName(entry.absoluteFilePath());
        // O_NOFOLLOW refuses a link put there since the listing, and O_NONBLOCK keeps the open
        // from waiting should the name now be a FIFO.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A save holds its own files locked while it runs.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

bool KeptCopies::makePrivateFolder(const QString &folder)
{
    const QString parent = QFileInfo(folder).absolutePath();
    // Only the levels above the last two are made with ordinary permissions; the parent and the
    // folder itself are created below with mode 0700.
    if (!QDir().mkpath(QFileInfo(parent).absolutePath()))
        return false;
    for (const QString &each : {parent, folder}) {
        const QByteArray path = QFile::encodeName(each);
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        // lstat describes a link rather than its target, so a symbolic link fails the directory
        // test even when it leads to a folder.
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        if (st.st_uid == ::geteuid() && (st.st_mode & 077) && ::chmod(path.constData(), 0700) != 0)
            return false;
    }
    return true;
}

} // namespace velmorath
