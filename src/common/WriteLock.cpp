#include "common/WriteLock.h"

#include <QDeadlineTimer>
#include <QThread>

namespace velmorath {

namespace {
// A lock file whose holder cannot be told (written on another machine, or
// garbled) counts as left over once this old, and even then only while no
// process holds it open and locked: Qt checks that before removing it.
constexpr int StaleLockMs = 5000;
} // namespace

WriteLock::WriteLock(const QString &fileName)
    : lockFileName_(fileName + QStringLiteral(".lock")), lock_(lockFileName_)
{
    lock_.setStaleLockTime(StaleLockMs);
}

WriteLock::Result WriteLock::take(int waitMs)
{
    // Tried often rather than with Qt's growing pauses, so that a writer
    // that takes the lock again and again cannot starve the others.
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (lock_.tryLock(0))
            return Result::Taken;
        if (lock_.error() != QLockFile::LockFailedError)
            return Result::Failed;
        if (deadline.hasExpired())
            return Result::Busy;
        QThread::msleep(10);
    }
}

QString WriteLock::busyText() const
{
    qint64 pid = 0;
    QString host, program;
    if (!lock_.getLockInfo(&pid, &host, &program))
        return QString::fromUtf8("O arquivo de trava %1 continua ocupado; nada foi gravado. "
                                 "Tente de novo em instantes")
            .arg(lockFileName_);
    return QString::fromUtf8("O arquivo de trava %1 continua ocupado pelo processo %2 (%3); nada "
                             "foi gravado. Se esse processo estiver parado, termine-o e tente de "
                             "novo")
        .arg(lockFileName_, QString::number(pid), program);
}

} // namespace velmorath
