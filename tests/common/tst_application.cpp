// The program's start-up, shared with every test: what it sets for the whole
// process.
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace velmorath;

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void writeSignalsAreOrdinaryErrors();
};

// A write to a pipe nobody reads and a write past the file-size limit fail
// with an error the caller reports, instead of a signal ending the program.
void TestApplication::writeSignalsAreOrdinaryErrors()
{
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    ::close(ends[0]);
    errno = 0;
    QCOMPARE(::write(ends[1], "x", 1), ssize_t(-1));
    QCOMPARE(errno, EPIPE);
    ::close(ends[1]);

    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("limite.txt")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QByteArray bytes(8192, 'x');
    const ssize_t first = ::write(fd, bytes.constData(), size_t(bytes.size()));
    errno = 0;
    const ssize_t second = ::write(fd, bytes.constData(), size_t(bytes.size()));
    const int error = errno;
    setrlimit(RLIMIT_FSIZE, &before);
    ::close(fd);
    QCOMPARE(first, ssize_t(4096));
    QCOMPARE(second, ssize_t(-1));
    QCOMPARE(error, EFBIG);
}

VELMORATH_TEST_MAIN(TestApplication)
#include "tst_application.moc"
