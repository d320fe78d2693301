// The password tool as a user runs it: one line piped in, or typed at a real
// terminal (a pseudo-terminal), where it asks twice and shows nothing typed.
#include "password/PasswordCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace velmorath;

namespace {

const QByteArray Tool = VELMORATH_PASSWORD_TOOL;

// The hash the tool stored in the settings of the folder, or empty.
QByteArray storedHash(const QString &config)
{
    QFile file(config + QStringLiteral("/velmorath/velmorath.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("hash=\"?([^\"\\n]*)")).match(file.readAll());
    return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
}

// The tool on a pseudo-terminal of its own: what it shows, and what is typed.
class Terminal {
public:
    explicit Terminal(const QString &config)
    {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            setenv("XDG_CONFIG_HOME", QFile::encodeName(config).constData(), 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            execl(Tool.constData(), Tool.constData(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    ~Terminal()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0)
            close(master_);
    }
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    bool started() const { return pid_ > 0; }
    // Whether the terminal shows what is typed (its settings are shared by
    // both sides).
    bool echoes() const
    {
        termios settings{};
        return tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }
    // Everything the terminal showed so far, with the line ends it shows.
    const QByteArray &shown() const { return shown_; }

    // Reads until the terminal shows text, or five seconds pass.
    bool waitFor(const QByteArray &text)
    {
        QElapsedTimer clock;
        clock.start();
        while (!shown_.contains(text) && clock.elapsed() < 5000 && readSome(100)) {
        }
        return shown_.contains(text);
    }
    void type(const QByteArray &keys) { (void)!write(master_, keys.constData(), keys.size()); }

    // The exit code once the tool ends and all it wrote is read, or -1.
    int finish()
    {
        while (readSome(5000)) {
        }
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_)
            return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // False at the end of the output (the tool ended) or on a timeout.
    bool readSome(int ms)
    {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, ms) <= 0)
            return false;
        char buffer[256];
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) // EIO once the tool's side has closed
            return false;
        shown_.append(buffer, got);
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    QByteArray shown_;
};

} // namespace

class TestPasswordTool : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> config;

private slots:
    void init()
    {
        config = std::make_unique<QTemporaryDir>();
        QVERIFY(config->isValid());
    }

    // A line from a pipe: its line end goes, the password is checked for
    // length, and only a hash that accepts it is stored.
    void pipedLine_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("password"); // empty: nothing stored
        // Also accepted: the ASCII letters in the other case.
        QTest::addColumn<QString>("otherCase");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        const QString stored = QStringLiteral("Senha gravada.\n");
        const QString wrongLength = QStringLiteral("A senha deve ter exatamente 7 caracteres.\n");
        QTest::newRow("ASCII") << QByteArray("segredo\n") << "segredo"
                               << "SEGREDO" << stored << 0;
        QTest::newRow("CR LF") << QByteArray("segredo\r\n") << "segredo"
                               << "SEGREDO" << stored << 0;
        QTest::newRow("no line end") << QByteArray("segredo") << "segredo"
                                     << "SEGREDO" << stored << 0;
        QTest::newRow("accented, seven characters in nine bytes")
            << QByteArray("a\xC3\xA7\xC3\xBA"
                          "car1\n")
            << QString::fromUtf8("açúcar1") << QString::fromUtf8("AçúCAR1") << stored << 0;
        QTest::newRow("six characters")
            << QByteArray("curta\xC3\xA9\n") << QString() << QString() << wrongLength << 1;
        QTest::newRow("eight characters")
            << QByteArray("comprida\n") << QString() << QString() << wrongLength << 1;
        QTest::newRow("nothing") << QByteArray() << QString() << QString() << wrongLength << 1;
    }
    void pipedLine()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, password);
        QFETCH(QString, otherCase);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config->path());
        tool.setProcessEnvironment(env);
        tool.start(QString::fromUtf8(Tool), {});
        QVERIFY(tool.waitForStarted());
        tool.write(input);
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(30000));
        // No prompt: nobody is there to read it.
        QCOMPARE(QString::fromUtf8(tool.readAllStandardError()), output);
        QCOMPARE(tool.exitCode(), exitCode);
        const QByteArray hash = storedHash(config->path());
        if (password.isEmpty()) {
            QCOMPARE(hash, QByteArray());
            return;
        }
        const PasswordCheck check(hash);
        QVERIFY(!check.isDamaged());
        QVERIFY(check.matches(password));
        QVERIFY(check.matches(otherCase));
        QVERIFY(!check.matches(QStringLiteral("outra01")));
    }

    // At a terminal: a prompt, nothing typed shown (not even as asterisks),
    // asked again, and stored only when both agree.
    void typedAtATerminal_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<int>("exitCode");
        const QByteArray stored = "Senha gravada.\r\n";
        QTest::newRow("the same twice")
            << QByteArray("segredo") << QByteArray("segredo") << stored << 0;
        QTest::newRow("accented, the same twice")
            << QByteArray("p\xC3\xA3o\xC3\xA9ras") << QByteArray("p\xC3\xA3o\xC3\xA9ras") << stored
            << 0;
        QTest::newRow("two different") << QByteArray("segredo") << QByteArray("segreda")
                                       << QByteArray("As senhas n\xC3\xA3o conferem.\r\n") << 1;
    }
    void typedAtATerminal()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QByteArray, ending);
        QFETCH(int, exitCode);
        Terminal terminal(config->path());
        QVERIFY(terminal.started());
        QVERIFY2(terminal.waitFor("Nova senha (7 caracteres): "), terminal.shown().constData());
        terminal.type(first + '\r');
        QVERIFY2(terminal.waitFor("Repita a senha: "), terminal.shown().constData());
        terminal.type(second + '\r');
        QCOMPARE(terminal.finish(), exitCode);
        QVERIFY(terminal.echoes());
        // The Enter is not echoed either: the tool moves to the next line.
        QCOMPARE(terminal.shown(), "Nova senha (7 caracteres): \r\nRepita a senha: \r\n" + ending);
        const QByteArray hash = storedHash(config->path());
        if (exitCode != 0) {
            QCOMPARE(hash, QByteArray());
            return;
        }
        QVERIFY(PasswordCheck(hash).matches(QString::fromUtf8(first)));
    }

    // The terminal echoes again afterwards, even after the tool was stopped
    // by a wrong length at the first question.
    void terminalEchoesAgainAfterwards()
    {
        Terminal terminal(config->path());
        QVERIFY(terminal.started());
        QVERIFY(terminal.waitFor("Nova senha (7 caracteres): "));
        terminal.type("curta\r");
        QCOMPARE(terminal.finish(), 1);
        QVERIFY(terminal.echoes());
        QCOMPARE(terminal.shown(), QByteArray("Nova senha (7 caracteres): \r\nA senha deve ter "
                                              "exatamente 7 caracteres.\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestPasswordTool)
#include "tst_passwordtool.moc"
