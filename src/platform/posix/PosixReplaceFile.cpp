#include "platform/ReplaceFile.h"
#include "platform/posix/KeptCopies.h"
#include "platform/posix/SaveTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace velmorath::ReplaceFile {

namespace {

constexpr qint64 Chunk = 1 << 20;

// A file this object created (from a mkstemp pattern); removed again unless
// kept. It stays locked while open, so that no sweep of leftovers takes it.
class OwnFile {
public:
    explicit OwnFile(const QString &pattern) : path_(QFile::encodeName(pattern))
    {
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        created_ = fd_ >= 0;
        if (created_ && ::flock(fd_, LOCK_EX | LOCK_NB) != 0)
            close();
    }
    ~OwnFile()
    {
        close();
        if (created_ && !kept_)
            ::unlink(path_.constData());
    }
    OwnFile(const OwnFile &) = delete;
    OwnFile &operator=(const OwnFile &) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const QByteArray &path() const { return path_; }
    void keep() { kept_ = true; }
    // The XXXXXX part of the name it was created with.
    QString unique() const { return QFile::decodeName(path_.right(6)); }
    // Never over a file already there.
    bool renameTo(const QByteArray &path)
    {
#ifdef RENAME_NOREPLACE
        if (::renameat2(AT_FDCWD, path_.constData(), AT_FDCWD, path.constData(),
                        RENAME_NOREPLACE) == 0) {
            path_ = path;
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS)
            return false;
#endif
        // A new link never replaces a file either.
        if (::link(path_.constData(), path.constData()) != 0)
            return false;
        ::unlink(path_.constData());
        path_ = path;
        return true;
    }
    // False when the file stays.
    bool remove()
    {
        close();
        if (!created_ || kept_)
            return true;
        if (::unlink(path_.constData()) != 0)
            return false;
        created_ = false;
        return true;
    }
    // Closing reports late write errors of some file systems.
    bool close()
    {
        if (fd_ < 0)
            return true;
        return ::close(std::exchange(fd_, -1)) == 0;
    }

private:
    QByteArray path_;
    int fd_ = -1;
    bool created_ = false;
    bool kept_ = false;
};

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

bool writeAll(int fd, const char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size_t(qMin(size, Chunk)), off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= done;
        offset += done;
    }
    return true;
}

// Copies the first size bytes of one file over the start of another.
bool copyContent(int from, int to, qint64 size)
{
    QByteArray chunk(qMax<qint64>(1, qMin(size, Chunk)), Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const ssize_t got =
            ::pread(from, chunk.data(), size_t(qMin<qint64>(chunk.size(), size - at)), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !writeAll(to, chunk.constData(), got, at))
            return false;
        at += got;
    }
    return true;
}

// Writes back the first size bytes of the copy where the file differs from
// them: what was not overwritten (the holes of a sparse file) takes no room.
bool restoreFrom(int copy, int file, qint64 size)
{
    QByteArray kept(qMax<qint64>(1, qMin(size, Chunk)), Qt::Uninitialized);
    QByteArray now(kept.size(), Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const size_t want = size_t(qMin<qint64>(kept.size(), size - at));
        const ssize_t got = ::pread(copy, kept.data(), want, off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        const ssize_t there = ::pread(file, now.data(), size_t(got), off_t(at));
        if ((there != got || memcmp(kept.constData(), now.constData(), size_t(got)) != 0) &&
            !writeAll(file, kept.constData(), got, at))
            return false;
        at += got;
    }
    return true;
}

bool syncFolder(const QString &folder)
{
    const Descriptor fd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

// A folder whose mode forbids writing gets no new files, even from a user
// (root) whom the mode does not stop.
bool mayAddFiles(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) &&
           ::access(native.constData(), W_OK | X_OK) == 0;
}

// Access lists, security labels and the like would not pass to a new file.
bool hasExtendedAttributes(int fd)
{
    return ::flistxattr(fd, nullptr, 0) > 0;
}

// A new file takes the folder's default access list, which may let others
// read it; the file it replaces has none (else it is rewritten in place).
bool dropAccessList(int fd)
{
    return ::fremovexattr(fd, "system.posix_acl_access") == 0 || errno == ENODATA ||
           errno == ENOTSUP;
}

// Reserves room for size bytes from the start of the file without changing
// its size, so that writing them cannot run out of space part-way.
bool reserveRoom(int fd, qint64 size, qint64 oldSize)
{
    if (size == 0)
        return true;
#ifdef FALLOC_FL_KEEP_SIZE
    // Also within the old size: the holes of a sparse file take room once
    // written.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
#endif
    if (size <= oldSize)
        return true;
    struct statvfs fs {};
    return ::fstatvfs(fd, &fs) == 0 && qint64(fs.f_bavail) * qint64(fs.f_frsize) >= size - oldSize;
}

// Gives back room reserved beyond the end of the file.
void releaseRoom(int fd, qint64 size)
{
#ifdef FALLOC_FL_PUNCH_HOLE
    struct stat st {};
    if (::fstat(fd, &st) == 0 && qint64(st.st_blocks) * 512 > size)
        ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(size),
                    off_t(qint64(st.st_blocks) * 512));
#else
    Q_UNUSED(fd);
    Q_UNUSED(size);
#endif
}

// The holes in the first size bytes of a sparse file, which reserving room
// fills: they are punched again when the save fails.
QList<QPair<qint64, qint64>> holesIn(int fd, qint64 size)
{
    QList<QPair<qint64, qint64>> holes;
#if defined(SEEK_HOLE) && defined(FALLOC_FL_PUNCH_HOLE)
    for (qint64 at = 0; at < size;) {
        const off_t hole = ::lseek(fd, off_t(at), SEEK_HOLE);
        if (hole < 0 || hole >= size)
            break;
        const off_t data = ::lseek(fd, hole, SEEK_DATA);
        const qint64 end = data < 0 ? size : qMin<qint64>(data, size);
        holes.append({hole, end});
        at = end;
    }
#else
    Q_UNUSED(fd);
    Q_UNUSED(size);
#endif
    return holes;
}

void punchHoles(int fd, const QList<QPair<qint64, qint64>> &holes)
{
#ifdef FALLOC_FL_PUNCH_HOLE
    for (const auto &[from, to] : holes)
        ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(from), off_t(to - from));
#else
    Q_UNUSED(fd);
    Q_UNUSED(holes);
#endif
}

// The copy of a file's old content is the file owner's, as readable as the
// file and no more: root saving another user's file leaves that user a copy
// they may read.
bool giveCopyToOwner(int fd, const struct stat &file)
{
    if (::geteuid() == 0 && ::fchown(fd, file.st_uid, file.st_gid) != 0)
        return false;
    if (::geteuid() != 0)
        ::fchown(fd, uid_t(-1), file.st_gid); // one of the user's groups, or left as it is
    return ::fchmod(fd, file.st_mode & 0666) == 0;
}

// The content piece by piece from the start of the file; a producer that
// gives more or fewer bytes than it announced writes nothing valid.
bool writeAndSync(int fd, const Content &content)
{
    qint64 at = 0;
    const bool produced = content.produce([&](QByteArrayView piece) {
        if (at + piece.size() > content.size || !writeAll(fd, piece.data(), piece.size(), at))
            return false;
        at += piece.size();
        return true;
    });
    return produced && at == content.size && ::ftruncate(fd, off_t(content.size)) == 0 &&
           ::fsync(fd) == 0;
}

// One save of one file.
class Replacement {
public:
    explicit Replacement(const Request &request) : request_(request), names_(request.names) {}
    Result run(const Content &content);
    QString copyPath() const { return copyPath_; }

private:
    Result replaceByRename(const Content &content, const SaveTarget::Lock &lock, bool &tried);
    Result rewriteInPlace(const Content &content, const SaveTarget::Lock &lock);
    Result createNew(const Content &content);

    const Request &request_;
    const CopyNames &names_;
    QString target_;
    QString copyPath_;
};

Result Replacement::run(const Content &content)
{
    const SaveTarget::Target found = SaveTarget::resolve(request_.fileName);
    target_ = found.path;
    switch (found.found) {
    case SaveTarget::Found::Missing:
        return createNew(content);
    case SaveTarget::Found::Refused:
        return Result::NotWritten;
    case SaveTarget::Found::Failed:
        return Result::CannotOpen;
    case SaveTarget::Found::File:
        break;
    }
    const QByteArray native = QFile::encodeName(target_);
    SaveTarget::Lock lock;
    if (::access(native.constData(), W_OK) != 0 || !lock.lockFile(native, SaveTarget::LockWaitMs))
        return Result::CannotOpen;
    KeptCopies::sweep(QFileInfo(target_).absolutePath(), names_);
    bool tried = false;
    const Result renamed = replaceByRename(content, lock, tried);
    return tried ? renamed : rewriteInPlace(content, lock);
}

Result Replacement::replaceByRename(const Content &content, const SaveTarget::Lock &lock,
                                    bool &tried)
{
    const QByteArray native = QFile::encodeName(target_);
    const QFileInfo info(target_);
    const QString folder = info.absolutePath();
    const struct stat &st = lock.status();
    if (st.st_nlink != 1 || !mayAddFiles(folder) || hasExtendedAttributes(lock.fd()))
        return Result::NotWritten;
    // Saves of other files here leave this save's new file alone.
    SaveTarget::Lock folderLock;
    if (!folderLock.lockFolder(QFile::encodeName(folder), SaveTarget::LockWaitMs))
        return Result::NotWritten;
    OwnFile temp(folder + QLatin1Char('/') + names_.tempPrefix + QStringLiteral("XXXXXX"));
    // Chown first: it clears the set-user and set-group bits.
    if (!temp.valid() || !dropAccessList(temp.fd()) ||
        ::fchown(temp.fd(), st.st_uid, st.st_gid) != 0 ||
        ::fchmod(temp.fd(), st.st_mode & 07777) != 0 || hasExtendedAttributes(temp.fd()))
        return Result::NotWritten;
    tried = true;
    if (!writeAndSync(temp.fd(), content) || !temp.close() ||
        ::rename(temp.path().constData(), native.constData()) != 0)
        return Result::NotWritten;
    temp.keep();
    return syncFolder(folder) ? Result::Written : Result::NotConfirmed;
}

Result Replacement::rewriteInPlace(const Content &content, const SaveTarget::Lock &lock)
{
    const Descriptor file(::dup(lock.fd()));
    if (!file.valid())
        return Result::CannotOpen;
    const qint64 oldSize = lock.status().st_size;
    const bool grows = content.size > oldSize;
    const auto holes = holesIn(file.get(), qMin<qint64>(content.size, oldSize));
    // Only while the file holds its old content.
    const auto giveBackRoom = [&] {
        punchHoles(file.get(), holes);
        if (grows)
            releaseRoom(file.get(), oldSize);
    };
    if (!reserveRoom(file.get(), content.size, oldSize)) {
        giveBackRoom();
        return Result::NotWritten;
    }
    const QFileInfo info(target_);
    QString copyFolder = info.absolutePath();
    if (!mayAddFiles(copyFolder)) {
        copyFolder = request_.backupFolder;
        if (!KeptCopies::makePrivateFolder(copyFolder)) {
            giveBackRoom();
            return Result::NotWritten;
        }
        KeptCopies::sweep(copyFolder, names_);
    }
    // Written under a partial name and named as a whole copy once complete,
    // so that a copy left by a kill is told apart from one cut short.
    OwnFile copy(copyFolder + QLatin1Char('/') + names_.partialPrefix + QStringLiteral("XXXXXX"));
    const QByteArray whole = QFile::encodeName(copyFolder + QLatin1Char('/') +
                                               names_.whole(copy.unique(), info.fileName()));
    const bool copied = copy.valid() && dropAccessList(copy.fd()) &&
                        giveCopyToOwner(copy.fd(), lock.status()) &&
                        copyContent(file.get(), copy.fd(), oldSize) && ::fsync(copy.fd()) == 0;
    if (copied)
        KeptCopies::recordOrigin(copy.fd(), target_);
    if (!copied || !copy.renameTo(whole) || !syncFolder(copyFolder)) {
        giveBackRoom();
        return Result::NotWritten;
    }
    if (writeAndSync(file.get(), content)) {
        if (copy.remove())
            return Result::Written;
        copy.keep();
        copyPath_ = QFile::decodeName(copy.path());
        return Result::CopyNotRemoved;
    }
    // Failed part-way: the old content goes back from the copy.
    if (restoreFrom(copy.fd(), file.get(), oldSize) && ::ftruncate(file.get(), oldSize) == 0 &&
        ::fsync(file.get()) == 0) {
        giveBackRoom();
        return Result::NotWritten;
    }
    copy.keep();
    copyPath_ = QFile::decodeName(copy.path());
    return Result::CopyKept;
}

Result Replacement::createNew(const Content &content)
{
    const QByteArray native = QFile::encodeName(target_);
    Descriptor file(
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid() || ::flock(file.get(), LOCK_EX) != 0)
        return Result::CannotOpen;
    if (!writeAndSync(file.get(), content)) {
        ::unlink(native.constData());
        return Result::NotWritten;
    }
    return syncFolder(QFileInfo(target_).absolutePath()) ? Result::Written : Result::NotConfirmed;
}

} // namespace

Result replace(const Request &request, const Content &content, QString &copyPath)
{
    Replacement replacement(request);
    const Result result = replacement.run(content);
    copyPath = replacement.copyPath();
    return result;
}

} // namespace velmorath::ReplaceFile
