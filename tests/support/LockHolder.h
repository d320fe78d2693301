#pragma once

#include <QProcess>
#include <QString>

namespace velmorath::test {

// A second process, this test program run again, that takes a file's write
// lock (WriteLock) and keeps it: a writer that hangs while it holds the lock.
// Test mains hand "--hold-lock FILE" to holdLockMain.
class LockHolder {
public:
    explicit LockHolder(const QString &fileName);
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    // Starts the process; true once it holds the lock.
    bool start();
    // Stops it with SIGSTOP, the lock still held.
    void stop();
    // Ends it with SIGKILL: its lock file stays behind.
    void kill();
    qint64 pid() const { return pid_; }

private:
    QString fileName_;
    QProcess process_;
    qint64 pid_ = 0;
};

// The holder's side: takes the lock, says so on standard output and waits to
// be stopped or killed. Returns -1 unless asked to hold a lock.
int holdLockMain(int argc, char *argv[]);

} // namespace velmorath::test
