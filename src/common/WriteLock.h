#pragma once

#include <QLockFile>
#include <QString>

namespace velmorath {

// The lock file beside a file that several processes rewrite whole (the
// file's name followed by ".lock", in Qt's format, the one QSettings takes).
//
// A holder that has ended is taken over at once. A live one is never taken
// over, however long it holds the lock: it would go on to replace the file
// with what it read before, and the other writer's change would be lost. So
// a holder that hangs (stopped, say) costs a bounded wait, then an error that
// names the lock file and its holder.
class WriteLock {
public:
    // Long enough for any writer that is running; short enough for the
    // interface thread.
    static constexpr int WaitMs = 1500;

    enum class Result { Taken, Busy, Failed };

    explicit WriteLock(const QString &fileName);
    // Waits up to waitMs for the lock. Failed when the lock file cannot be
    // made (a missing folder, no permission).
    Result take(int waitMs = WaitMs);

    QString lockFileName() const { return lockFileName_; }
    // What the user reads when the lock stayed busy.
    QString busyText() const;

private:
    QString lockFileName_;
    QLockFile lock_;
};

} // namespace velmorath
