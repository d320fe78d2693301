// Faults made for real around the file tests: a file changed by another
// thread the moment it is first read, and a cap on this process's memory.
#pragma once

#include <QFile>
#include <QString>
#include <atomic>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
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
        thread_.join();
        ::close(watch_);
    }
    OnFirstRead(const OnFirstRead &) = delete;
    OnFirstRead &operator=(const OnFirstRead &) = delete;
    bool acted() const { return acted_; }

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

} // namespace velmorath::test
