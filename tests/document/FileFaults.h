// Faults made for real around the file tests: a file changed by another
// thread the moment it is first read, a cap on this process's memory, a small
// file system to fill up; and the files and names the tests look at.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// AddressSanitizer reserves terabytes of address space for its shadow memory
// and aborts when a cap on it makes a reservation fail.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORATH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORATH_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef VELMORATH_ADDRESS_SANITIZER
#define VELMORATH_ADDRESS_SANITIZER 0
#endif

namespace velmorath::test {

// Runs `act` on the file's name, from another thread, as soon as the file is
// first read; acted() says whether it ran and succeeded.
class OnFirstRead {
public:
    OnFirstRead(const QString &path, std::function<bool(const QByteArray &native)> act)
        : watch_(inotify_init1(IN_CLOEXEC))
    {
        const QByteArray native = QFile::encodeName(path);
        inotify_add_watch(watch_, native.constData(), IN_ACCESS);
        thread_ = std::thread([this, native, act = std::move(act)] {
            pollfd event{watch_, POLLIN, 0};
            if (::poll(&event, 1, 10000) > 0)
                acted_ = act(native);
        });
    }
    ~OnFirstRead()
    {
        if (thread_.joinable())
            thread_.join();
        ::close(watch_);
    }
    OnFirstRead(const OnFirstRead &) = delete;
    OnFirstRead &operator=(const OnFirstRead &) = delete;
    // Waits for the change to be made (or the wait to end) first.
    bool acted()
    {
        if (thread_.joinable())
            thread_.join();
        return acted_;
    }

private:
    int watch_;
    std::atomic<bool> acted_ = false;
    std::thread thread_;
};

// Caps this process's address space at what it uses now and `room` more, so
// that a large allocation fails for real.
class AddressSpaceCap {
public:
    static constexpr bool Usable = !VELMORATH_ADDRESS_SANITIZER;
    static constexpr const char *Unusable = "AddressSanitizer cannot run under a cap on the "
                                            "address space";

    explicit AddressSpaceCap(qint64 room)
    {
        getrlimit(RLIMIT_AS, &old_);
        rlimit limit = old_;
        limit.rlim_cur = rlim_t(usedBytes() + room);
        setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &old_); }
    AddressSpaceCap(const AddressSpaceCap &) = delete;
    AddressSpaceCap &operator=(const AddressSpaceCap &) = delete;

private:
    static qint64 usedBytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
        }
        return 0;
    }
    rlimit old_{};
};

// A small tmpfs mounted on a folder for the life of the object, to fill up
// for real (needs root).
class SmallFileSystem {
public:
    SmallFileSystem(const QString &folder, qint64 bytes) : folder_(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes);
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                           MS_NOSUID | MS_NODEV, options.constData()) == 0;
        if (!mounted_)
            error_ = QString::fromLocal8Bit(strerror(errno));
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
    bool mounted() const { return mounted_; }
    QString error() const { return error_; }

    qint64 freeBytes() const
    {
        struct statvfs fs {};
        ::statvfs(QFile::encodeName(folder_).constData(), &fs);
        return qint64(fs.f_bavail) * qint64(fs.f_frsize);
    }

    // Fills the file system with a file named "filler", then frees the given
    // number of bytes (whole pages) again.
    bool fillLeaving(qint64 bytes)
    {
        const QByteArray filler = QFile::encodeName(folder_ + QStringLiteral("/filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const QByteArray chunk(64 * 1024, 'f');
        qint64 size = 0;
        for (;;) {
            const ssize_t done = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (done <= 0)
                break;
            size += done;
        }
        const bool ok = ::ftruncate(fd, off_t(size - bytes)) == 0;
        ::close(fd);
        return ok && freeBytes() == bytes;
    }

private:
    QString folder_;
    bool mounted_ = false;
    QString error_;
};

// Every name in a folder, hidden ones included.
inline QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

struct Identity {
    ino_t inode;
    uid_t owner;
    gid_t group;
    mode_t mode;
    nlink_t links;
};

inline Identity identityOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_ino, st.st_uid, st.st_gid, st.st_mode, st.st_nlink};
}

// Content that shows any byte out of place.
inline QByteArray oldContent(qsizetype size)
{
    QByteArray bytes;
    for (int line = 0; bytes.size() < size; ++line)
        bytes += "linha antiga " + QByteArray::number(line) + "\r\n";
    bytes.truncate(size);
    return bytes;
}

// A document of exactly size bytes in lines of 100 (line ends included).
inline QByteArray linesOfSize(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size + 100);
    while (bytes.size() < size)
        bytes += QByteArray(98, 'x') + "\r\n";
    bytes.truncate(size);
    if (bytes.endsWith('\r'))
        bytes.back() = 'x';
    return bytes;
}

// Leaves a Unix socket at path.
inline bool bindSocket(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace velmorath::test
