#pragma once

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace velmorath::bench {

constexpr qint64 KB = 1024, MB = 1024 * 1024;

// A figure of this process from /proc/self/status, in kB ("VmHWM:",
// "VmRSS:"), or -1.
inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace velmorath::bench
