#include "platform/posix/SaveTarget.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmorath::SaveTarget {

namespace {

// As many links as the kernel follows in one name.
constexpr int MaxHops = 40;

// The kernel's rule for a link in a sticky world-writable folder: followed
// only when it belongs to the folder's owner or to the one following it.
bool mayFollow(const struct stat &link, const QString &folder)
{
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0)
        return false;
    const bool sharedSticky = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return !sharedSticky || link.st_uid == dir.st_uid || link.st_uid == ::geteuid();
}

QString linkTarget(const QByteArray &path, qint64 size)
{
    QByteArray target(qMax<qint64>(size, 255) + 1, Qt::Uninitialized);
    const ssize_t got = ::readlink(path.constData(), target.data(), size_t(target.size()));
    if (got <= 0 || got >= target.size())
        return QString();
    target.truncate(got);
    return QFile::decodeName(target);
}

// Locks fd, waiting until the deadline. A file system without locks (some
// network ones) is written unlocked rather than never.
bool waitForLock(int fd, const QDeadlineTimer &deadline, bool &busy)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)
            return true;
        if (errno != EWOULDBLOCK || deadline.hasExpired()) {
            busy = errno == EWOULDBLOCK;
            return false;
        }
        QThread::msleep(20);
    }
}

// A folder's path without links or "..", as the kernel finds it; empty when
// it cannot be found.
QString physicalFolder(const QString &folder)
{
#ifdef O_PATH // Linux: the kernel names an open folder in /proc
    const int fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    const QString found = linkTarget("/proc/self/fd/" + QByteArray::number(fd), PATH_MAX);
    ::close(fd);
    return found;
#else
    const QString found = QFileInfo(folder).canonicalFilePath();
    if (found.isEmpty())
        errno = ENOENT;
    return found;
#endif
}

} // namespace

Target resolve(const QString &fileName)
{
    // Never cleaned by text: "link/.." is where the kernel says it is.
    QString path = QFileInfo(fileName).isAbsolute()
                       ? fileName
                       : QDir::currentPath() + QLatin1Char('/') + fileName;
    for (int hops = 0; hops <= MaxHops; ++hops) {
        const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
        const QString folder = physicalFolder(cut > 0 ? path.left(cut) : QStringLiteral("/"));
        const QString name = path.mid(cut + 1);
        if (folder.isEmpty())
            return {errno == ENOENT ? Found::Missing : Found::Failed, path};
        path =
            folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name;
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0)
            return {errno == ENOENT ? Found::Missing : Found::Failed, path};
        if (!S_ISLNK(st.st_mode))
            return {Found::File, path};
        if (!mayFollow(st, folder))
            return {Found::Refused, path};
        const QString target = linkTarget(native, st.st_size);
        if (target.isEmpty())
            return {Found::Failed, path};
        path = target.startsWith(QLatin1Char('/')) ? target : folder + QLatin1Char('/') + target;
    }
    return {Found::Failed, path};
}

Lock::~Lock()
{
    release();
}

void Lock::release()
{
    if (fd_ >= 0)
        ::close(fd_); // closing the last descriptor drops the lock
    fd_ = -1;
}

bool Lock::lockFile(const QByteArray &path, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (int tries = 0; tries < MaxHops; ++tries) {
        release();
        // Without waiting: a FIFO swapped in must not block the save.
        fd_ = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0 || ::fstat(fd_, &status_) != 0 || !S_ISREG(status_.st_mode) ||
            ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0 ||
            !waitForLock(fd_, deadline, busy_)) {
            release();
            return false;
        }
        // Another save may have put a new file under the name meanwhile.
        struct stat now {};
        if (::lstat(path.constData(), &now) == 0 && now.st_dev == status_.st_dev &&
            now.st_ino == status_.st_ino)
            return ::fstat(fd_, &status_) == 0;
    }
    release();
    return false;
}

bool Lock::lockFolder(const QByteArray &path, int waitMs)
{
    release();
    fd_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0 || ::fstat(fd_, &status_) != 0 ||
        !waitForLock(fd_, QDeadlineTimer(waitMs), busy_)) {
        release();
        return false;
    }
    return true;
}

} // namespace velmorath::SaveTarget
