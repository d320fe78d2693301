/*
 * Estimates how much memory the process may still take, from /proc and the address-space limit,
 * and asks the kernel for huge pages on a buffer. Where the system's free memory or the limit
 * cannot be read, that figure stays at the largest qint64, so it reads as no bound rather than as
 * no room.
 */
#include "platform/Memory.h"

#include <QFile>
#include <limits>
#include <sys/mman.h>
#include <sys/resource.h>

namespace velmorath::Memory {

namespace {

// A "Name:   1234 kB" line of a /proc file, in bytes; -1 when missing.
qint64 kilobytesLine(const QByteArray &text, const QByteArray &name)
{
    // The newline in front ties the name to the start of a line; procFile() puts one before the
    // text so that the first line can match too.
    const qsizetype at = text.indexOf('\n' + name + ':');
    if (at < 0)
        return -1;
    const qsizetype end = text.indexOf('\n', at + 1);
    const QByteArray value =
        text.mid(at + name.size() + 2, end - at - name.size() - 2).trimmed().split(' ').value(0);
    bool ok = false;
    const qint64 kilobytes = value.toLongLong(&ok);
    return ok ? kilobytes * 1024 : -1;
}

QByteArray procFile(const char *name)
{
    QFile file(QString::fromLatin1(name));
    // Read whole: /proc files report no size.
    return file.open(QIODevice::ReadOnly) ? '\n' + file.readAll() : QByteArray();
}

} // namespace

Room available()
{
    constexpr qint64 Unlimited = std::numeric_limits<qint64>::max();
    Room room{Unlimited, Unlimited};
    const QByteArray meminfo = procFile("/proc/meminfo");
    const qint64 free = kilobytesLine(meminfo, "MemAvailable");
    const qint64 swap = kilobytesLine(meminfo, "SwapFree");
    if (free >= 0)
        room.system = free + std::max<qint64>(0, swap);
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const qint64 used =
            std::max<qint64>(0, kilobytesLine(procFile("/proc/self/status"), "VmSize"));
        room.addressSpace = std::max<qint64>(0, qint64(limit.rlim_cur) - used);
    }
    return room;
}

void preferHugePages([[maybe_unused]] void *buffer, [[maybe_unused]] std::size_t size)
{
#ifdef MADV_HUGEPAGE // Linux's transparent huge pages
    constexpr quintptr HugePage = 2 * 1024 * 1024;
    const auto start = reinterpret_cast<quintptr>(buffer);
    // Start is rounded up and end down, so only whole 2 MiB pages inside the buffer are advised: 5
    // MiB from address 1 MiB gives 2 to 6 MiB.
    const quintptr first = (start + HugePage - 1) & ~(HugePage - 1);
    const quintptr end = (start + quintptr(size)) & ~(HugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#endif
}

} // namespace velmorath::Memory
