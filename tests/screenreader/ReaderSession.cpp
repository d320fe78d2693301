/*
 * Builds a desktop session out of child processes: a message bus, the accessibility launcher on
 * that bus, and the program under test with its home folder redirected. The bus address read from
 * the first process ties them together; it is kept in address_ and also placed in this process's
 * own environment. startBuses must succeed before startProgram, which polls the accessible tree
 * through the client connection that startBuses opens. A failing step returns false with a reason
 * in *why, and whatever had been started stays in its member for the destructor to take down.
 */
#include "ReaderSession.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace {

const char Launcher[] = "/usr/libexec/at-spi-bus-launcher";

void stop(std::unique_ptr<QProcess> &process)
{
    // A null pointer is a process that was never created, so the destructor can run after a start
    // that failed at an early stage.
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    // The polite request gets five seconds before the kill, so one stubborn process delays the end
    // by about ten seconds at most.
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

// One call of a D-Bus method on the private session bus by the stock tool,
// as the shell wrapper of the in-process tests does it.
bool busCall(const QString &address, const QStringList &arguments, QString *reply = nullptr)
{
    QProcess send;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Changes only the copy handed to dbus-send, whose --session option finds its bus through this
    // variable.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    send.setProcessEnvironment(env);
    send.start(QStringLiteral("dbus-send"),
               QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply")} +
                   arguments);
    // waitForFinished is also false when the tool could not be started, so that case ends here
    // too. *reply is left untouched on failure.
    if (!send.waitForFinished(10000) || send.exitStatus() != QProcess::NormalExit ||
        send.exitCode() != 0)
        return false;
    if (reply)
        *reply = QString::fromUtf8(send.readAllStandardOutput());
    return true;
}

} // namespace

ReaderSession::~ReaderSession()
{
    // The program goes first, while the buses it talks to still run; the launcher follows, and the
    // session bus it lives on goes last.
    stop(program_);
    if (clientStarted_) {
        // Drops the accessible node before the client shuts down. Left to the member's own
        // destructor, it would be released only after this body, when the client is already gone.
        application_ = AtspiNode();
        stopAtspiClient();
    }
    stop(launcher_);
    stop(sessionBus_);
}

bool ReaderSession::startBuses(QString *why)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        *why = QStringLiteral("no X server: DISPLAY is not set");
        return false;
    }
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty()) {
        *why = QStringLiteral("dbus-daemon or dbus-send is not installed");
        return false;
    }
    if (!QFileInfo(QString::fromLatin1(Launcher)).isExecutable()) {
        *why = QStringLiteral("at-spi-bus-launcher is not installed");
        return false;
    }
    if (!home_.isValid()) {
        *why = QStringLiteral("no temporary folder for the program's home");
        return false;
    }
    // The buses' logs stay out of the test's output: a service the bus
    // starts would inherit it and keep it open after the test.
    sessionBus_ = std::make_unique<QProcess>();
    sessionBus_->setStandardErrorFile(QProcess::nullDevice());
    // With --nofork the daemon stays this direct child, so stopping the QProcess stops the bus;
    // the address arrives on its standard output.
    sessionBus_->start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
    // Output may come in pieces, so the address is taken only once a whole line is there. A wait
    // that times out, or a daemon that exits, ends the loop with address_ still empty.
    while (address_.isEmpty() && sessionBus_->waitForReadyRead(10000)) {
        if (sessionBus_->canReadLine())
            address_ = QString::fromUtf8(sessionBus_->readLine()).trimmed();
    }
    if (address_.isEmpty()) {
        *why = QStringLiteral("the session bus did not start");
        return false;
    }
    // The launcher is given no environment of its own and inherits this one, and startAtspiClient
    // reads the same variable, so it has to be set before both.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());

    launcher_ = std::make_unique<QProcess>();
    launcher_->setStandardOutputFile(QProcess::nullDevice());
    launcher_->setStandardErrorFile(QProcess::nullDevice());
    launcher_->start(QString::fromLatin1(Launcher), {QStringLiteral("--launch-immediately")});
    if (!waitForLauncher(why))
        return false;
    if (!startAtspiClient(why))
        return false;
    // Set only after a successful connection, so the destructor does not stop a client that never
    // started.
    clientStarted_ = true;
    return true;
}

bool ReaderSession::waitForLauncher(QString *why)
{
    // The launcher takes its name once the accessibility bus runs; switching
    // it on is what a screen reader does as it starts.
    const QStringList enable{QStringLiteral("--dest=org.a11y.Bus"),
                             QStringLiteral("/org/a11y/bus"),
                             QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                             QStringLiteral("string:org.a11y.Status"),
                             QStringLiteral("string:IsEnabled"),
                             QStringLiteral("variant:boolean:true")};
    const QStringList address{QStringLiteral("--dest=org.a11y.Bus"),
                              QStringLiteral("/org/a11y/bus"),
                              QStringLiteral("org.a11y.Bus.GetAddress")};
    // Asked before the name is taken, the bus would start a launcher of its
    // own from its service files.
    const QStringList owned{
        QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.a11y.Bus")};
    QDeadlineTimer deadline(20000);
    QString reply;
    while (!deadline.hasExpired()) {
        // A launcher that has exited cannot take the name any more, so this reports its code at
        // once instead of using up the 20 seconds.
        if (launcher_->state() == QProcess::NotRunning) {
            *why = QStringLiteral("at-spi-bus-launcher stopped with code %1")
                       .arg(launcher_->exitCode());
            return false;
        }
        // The order matters and && keeps it: name owned, then accessibility switched on, then an
        // address that names a unix socket. If one step fails, the whole chain runs again after
        // the pause.
        if (busCall(address_, owned, &reply) && reply.contains(QStringLiteral("boolean true")) &&
            busCall(address_, enable) && busCall(address_, address, &reply) &&
            reply.contains(QStringLiteral("unix:")))
            return true;
        QThread::msleep(100);
    }
    *why = QStringLiteral("the accessibility bus did not start within 20 s");
    return false;
}

bool ReaderSession::startProgram(const QString &path, QString *why)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home_.path());
    // Set beside HOME because XDG variables inherited from the user's session would take
    // precedence over it and lead the program to the real settings.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    program_ = std::make_unique<QProcess>();
    program_->setProcessEnvironment(env);
    // The program's warnings show in the test's output.
    program_->setProcessChannelMode(QProcess::ForwardedChannels);
    program_->start(path, QStringList());
    if (!program_->waitForStarted(10000)) {
        *why = QStringLiteral("the program did not start: ") + program_->errorString();
        return false;
    }
    const qint64 pid = program_->processId();
    QDeadlineTimer deadline(30000);
    // Also ends when the program exits early, which is then reported with the same reason as a
    // timeout.
    while (!deadline.hasExpired() && program_->state() == QProcess::Running) {
        for (const AtspiNode &app : AtspiNode::desktop().children()) {
            // The process id tells this program from others on the bus. An application can be
            // listed before its window is, hence the search for a frame as well.
            if (app.processId() == pid &&
                !app.find([](const AtspiNode &n) { return n.role() == QLatin1String("frame"); })
                     .isNull()) {
                application_ = app;
                return true;
            }
        }
        QThread::msleep(100);
    }
    *why = QStringLiteral("the program's window did not reach the accessibility bus");
    return false;
}
