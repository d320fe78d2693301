/*
 * Runs the test executable again as a child that takes a write lock and reports it on standard
 * output, which start() waits for before the parent goes on.
 */
#include "LockHolder.h"

#include "common/WriteLock.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace velmorath::test {

LockHolder::LockHolder(const QString &fileName) : fileName_(fileName) {}

LockHolder::~LockHolder()
{
    kill();
}

bool LockHolder::start()
{
    process_.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--hold-lock"), fileName_});
    if (!process_.waitForStarted(10000))
        return false;
    pid_ = process_.processId();
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(10000))
            return false;
    }
    return process_.readLine() == "locked\n";
}

void LockHolder::stop()
{
    ::kill(pid_t(pid_), SIGSTOP);
}

void LockHolder::kill()
{
    // pid_ keeps its value after the child ends, so a second call, such as the destructor's, must
    // not signal a number the system may have reused.
    if (process_.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(pid_), SIGKILL);
    process_.waitForFinished(10000);
}

int holdLockMain(int argc, char *argv[])
{
    if (argc != 3 || qstrcmp(argv[1], "--hold-lock") != 0)
        return -1;
    QCoreApplication app(argc, argv);
    WriteLock lock(QString::fromLocal8Bit(argv[2]));
    if (lock.take() != WriteLock::Result::Taken)
        return 1;
    std::fputs("locked\n", stdout);
    // Standard output is a pipe here and so fully buffered: unflushed, the line would stay in this
    // process while it pauses.
    std::fflush(stdout);
    for (;;)
        pause();
}

} // namespace velmorath::test
