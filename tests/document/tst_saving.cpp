// Saving as other users and other processes meet it: folders' access lists,
// two saves of one file at once, links planted in shared folders, long
// names, sparse files, kept copies. The file code is driven directly; the
// window only where it tells the user of a kept copy.
#include "document/FileFaults.h"
#include "document/tst_documents_fixture.h"

#include "document/DocumentFile.h"

#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <new>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// The unprivileged user that stands for someone else.
constexpr uid_t Other = 65534;
constexpr gid_t OtherGroup = 65534;

const QString CannotWrite =
    QString::fromUtf8("Não é possível gravar o arquivo %1. O conteúdo anterior foi mantido.");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// The text of the error a save raised; empty when it raised none.
QString errorOfSaving(const QString &path, const QString &text)
{
    try {
        DocumentFile::write(path, text);
    } catch (const CommandError &error) {
        return error.text();
    }
    return QString();
}

// Runs what in a child process that has become the other user; true when it
// returned true there.
bool asOtherUser(const std::function<bool()> &what)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped =
            ::setgroups(0, nullptr) == 0 && ::setgid(OtherGroup) == 0 && ::setuid(Other) == 0;
        ::_exit(dropped && what() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool otherUserCanRead(const QString &path)
{
    const QByteArray name = native(path);
    return asOtherUser([name] {
        const int fd = ::open(name.constData(), O_RDONLY);
        return fd >= 0;
    });
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(native(path).constData(), &st);
    return st.st_mode;
}

// The per-user folder of copies, as the tests' settings place it.
QString copiesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/velmorath/copias");
}

// Waits for the first of the given events on a name starting with prefix in
// folder, up to a minute; the name, or empty.
QString awaitEvent(const QString &folder, uint32_t events, const QString &prefix)
{
    const int watch = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(watch, native(folder).constData(), events);
    QString found;
    alignas(inotify_event) char buffer[4096];
    for (pollfd ready{watch, POLLIN, 0}; found.isEmpty() && ::poll(&ready, 1, 60000) == 1;) {
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            const QString name = QFile::decodeName(event->len ? event->name : "");
            if (found.isEmpty() && name.startsWith(prefix))
                found = name;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    return found;
}

// Sets or clears a folder's immutable flag: nothing may be added or removed.
bool setImmutable(const QString &folder, bool on)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

bool hasAccessList(const QString &path)
{
    return ::getxattr(native(path).constData(), "system.posix_acl_access", nullptr, 0) > 0;
}

QString setfacl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("setfacl"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("setfacl did not run: ") + process.errorString();
    if (process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError());
    return QString();
}

// A save by a second copy of this program (see main): it waits for a line on
// its input, then writes `size` times `letter` to path.
class SaverProcess {
public:
    SaverProcess(const QString &path, char letter, int size)
    {
        process_.setProgram(QCoreApplication::applicationFilePath());
        process_.setArguments(
            {QStringLiteral("--save"), path, QString(QLatin1Char(letter)), QString::number(size)});
        process_.start();
    }
    ~SaverProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool started() { return process_.waitForStarted(10000); }
    qint64 pid() const { return process_.processId(); }
    bool finishedWithin(int ms) { return process_.waitForFinished(ms); }
    void go()
    {
        process_.write("go\n");
        process_.waitForBytesWritten(10000);
    }
    // Empty once the save has succeeded, else what went wrong.
    QString result()
    {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(120000))
            return QStringLiteral("the saver did not finish");
        const QString error = QString::fromUtf8(process_.readAllStandardError());
        return process_.exitCode() == 0 ? QString() : QStringLiteral("failed: ") + error;
    }

private:
    QProcess process_;
};

} // namespace

class TestSaving : public QObject {
    Q_OBJECT
    WindowFixture fx;

private slots:
    void init()
    {
        QVERIFY(fx.start());
        // Others may pass through to the folders a test shares with them.
        QVERIFY(::chmod(native(fx.folder()).constData(), 0711) == 0);
    }
    void cleanup()
    {
        fx.stop();
        QDir(copiesFolder()).removeRecursively();
    }

    void folderAccessListDoesNotWidenReading_data();
    void folderAccessListDoesNotWidenReading();
    void concurrentSavesLeaveOneWholeText_data();
    void concurrentSavesLeaveOneWholeText();
    void saveWaitsForAPausedSave();
    void fileLockedTooLongIsNotWritten();
    void linksInSharedStickyFolders_data();
    void linksInSharedStickyFolders();
    void linkThroughALinkedFolder_data();
    void linkThroughALinkedFolder();
    void longNamesAreSaved_data();
    void longNamesAreSaved();
    void killedSaveLeavesACopyTheUserIsToldOf_data();
    void killedSaveLeavesACopyTheUserIsToldOf();
    void leftoversOfAnEarlierProgramAreRemoved_data();
    void leftoversOfAnEarlierProgramAreRemoved();
    void sparseFileOnAFullDisk_data();
    void sparseFileOnAFullDisk();
    void copyThatCannotBeRemovedIsReported();
    void copyOfAnotherUsersFileIsTheirs();
    void largeTextIsSavedInLittleMemory_data();
    void largeTextIsSavedInLittleMemory();
};

// A folder whose default access list lets another user read: a save never
// lets that user read a file the file's own mode kept from them.
void TestSaving::folderAccessListDoesNotWidenReading_data()
{
    QTest::addColumn<bool>("secondName");
    QTest::newRow("replaced whole") << false;
    QTest::newRow("rewritten in place (second hard link)") << true;
}

void TestSaving::folderAccessListDoesNotWidenReading()
{
    QFETCH(bool, secondName);
    if (::geteuid() != 0)
        QSKIP("reading as another user needs root");
    const QString folder = fx.path("pasta");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(native(folder).constData(), 0755) == 0);
    const QString path = folder + QStringLiteral("/privado.txt");
    writeBytes(path, "segredo");
    QVERIFY(::chmod(native(path).constData(), 0640) == 0);
    if (secondName)
        QVERIFY(::link(native(path).constData(), native(folder + "/outro.txt").constData()) == 0);
    const QString refused = setfacl({QStringLiteral("-d"), QStringLiteral("-m"),
                                     QStringLiteral("u:%1:rwx").arg(Other), folder});
    if (!refused.isEmpty())
        QSKIP(qPrintable("no access lists here: " + refused));
    QVERIFY(!otherUserCanRead(path));

    QCOMPARE(errorOfSaving(path, QStringLiteral("novo segredo")), QString());
    QCOMPARE(readBytes(path), QByteArray("novo segredo"));
    QVERIFY2(!otherUserCanRead(path), "the other user can read the saved file");
    QVERIFY(!hasAccessList(path));
    QCOMPARE(modeOf(path), mode_t(S_IFREG | 0640));
}

// Two programs save one file at the same moment, over and over: the file
// ends as one whole text or the other, and both saves report success.
void TestSaving::concurrentSavesLeaveOneWholeText_data()
{
    QTest::addColumn<bool>("secondName");
    QTest::newRow("replaced whole") << false;
    QTest::newRow("rewritten in place (second hard link)") << true;
}

void TestSaving::concurrentSavesLeaveOneWholeText()
{
    QFETCH(bool, secondName);
    const QString path = fx.path("disputado.txt");
    writeBytes(path, "antigo");
    if (secondName)
        QVERIFY(::link(native(path).constData(), native(fx.path("outro.txt")).constData()) == 0);
    // The longer text first: a truncate of the other's would leave a tail.
    const QByteArray longer(6000000, 'C'), shorter(5000000, 'D');
    for (int round = 0; round < 8; ++round) {
        SaverProcess first(path, 'C', longer.size()), second(path, 'D', shorter.size());
        QVERIFY(first.started() && second.started());
        first.go();
        second.go();
        QCOMPARE(first.result(), QString());
        QCOMPARE(second.result(), QString());
        const QByteArray bytes = readBytes(path);
        QVERIFY2(bytes == longer || bytes == shorter,
                 qPrintable(QStringLiteral("round %1: %2 bytes, starting %3, ending %4")
                                .arg(round)
                                .arg(bytes.size())
                                .arg(QString::fromLatin1(bytes.left(1).toHex()),
                                     QString::fromLatin1(bytes.right(1).toHex()))));
        if (secondName)
            QCOMPARE(readBytes(fx.path("outro.txt")), bytes);
    }
    QStringList names{QStringLiteral("disputado.txt")};
    if (secondName)
        names << QStringLiteral("outro.txt");
    QCOMPARE(namesIn(fx.folder()), names);
}

// One save is stopped while it rewrites a file in place, and a second save
// of the file (through its other name) comes meanwhile: the second waits for
// the first, and either follows it or gives up with the message once its
// wait runs out; the file ends as one whole text either way.
void TestSaving::saveWaitsForAPausedSave()
{
    const QString path = fx.path("pausado.txt"), other = fx.path("outro.txt");
    const QByteArray old(64 * 1024 * 1024, 'A');
    writeBytes(path, old);
    QVERIFY(::link(native(path).constData(), native(other).constData()) == 0);
    const int watch = inotify_init1(IN_CLOEXEC);
    QVERIFY(inotify_add_watch(watch, native(path).constData(), IN_MODIFY) >= 0);

    SaverProcess first(path, 'C', 60 * 1000 * 1000);
    QVERIFY(first.started());
    first.go();
    // Stopped at its first write to the file.
    pollfd event{watch, POLLIN, 0};
    QVERIFY2(::poll(&event, 1, 60000) == 1, "the first save never wrote");
    QVERIFY(::kill(pid_t(first.pid()), SIGSTOP) == 0);
    ::close(watch);
    SaverProcess second(other, 'D', 5 * 1000 * 1000);
    QVERIFY(second.started());
    second.go();
    // Left to run for a while, it must not get through.
    const bool secondDone = second.finishedWithin(1000);
    QVERIFY(::kill(pid_t(first.pid()), SIGCONT) == 0);
    QCOMPARE(first.result(), QString());
    const QString secondResult = second.result();
    const QByteArray bytes = readBytes(path);
    if (!secondResult.isEmpty()) {
        QVERIFY2(secondResult.contains(
                     QString::fromUtf8("Não é possível criar o arquivo %1").arg(other)),
                 qPrintable(secondResult));
        QVERIFY(bytes == QByteArray(60 * 1000 * 1000, 'C'));
    }
    QVERIFY2(bytes == QByteArray(5 * 1000 * 1000, 'D') || !secondResult.isEmpty(),
             qPrintable(QStringLiteral("%1 bytes, %2 of them 'C', %3 'D', %4 NUL")
                            .arg(bytes.size())
                            .arg(bytes.count('C'))
                            .arg(bytes.count('D'))
                            .arg(bytes.count('\0'))));
    QVERIFY2(!secondDone, "the second save ran while the first was stopped");
    QCOMPARE(readBytes(other), readBytes(path));
    QCOMPARE(namesIn(fx.folder()), (QStringList{"outro.txt", "pausado.txt"}));
}

// Another program keeps the file locked: the save waits for it 2 seconds,
// then gives up with the message for a file that cannot be written, and
// touches nothing.
void TestSaving::fileLockedTooLongIsNotWritten()
{
    const QString path = fx.path("travado.txt");
    writeBytes(path, "antigo");
    const int held = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);

    const QString error = errorOfSaving(path, QStringLiteral("novo"));
    ::close(held);
    QCOMPARE(error, QString::fromUtf8("Não é possível criar o arquivo %1").arg(path));
    QCOMPARE(readBytes(path), QByteArray("antigo"));
    QCOMPARE(namesIn(fx.folder()), QStringList{QStringLiteral("travado.txt")});
}

// A link in a sticky folder that everyone may write (as /tmp) is followed
// only under the kernel's rule: when it belongs to the folder's owner or to
// the one saving. Elsewhere links are followed as ever.
void TestSaving::linksInSharedStickyFolders_data()
{
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<bool>("folderOfOther"); // the folder belongs to the other user
    QTest::addColumn<bool>("linkOfOther");   // the link belongs to the other user
    QTest::addColumn<bool>("followed");
    QTest::newRow("other user's link, sticky shared folder") << true << false << true << false;
    QTest::newRow("own link, sticky shared folder") << true << false << false << true;
    QTest::newRow("folder owner's link, sticky shared folder") << true << true << true << true;
    QTest::newRow("other user's link, plain shared folder") << false << false << true << true;
}

void TestSaving::linksInSharedStickyFolders()
{
    QFETCH(bool, sticky);
    QFETCH(bool, folderOfOther);
    QFETCH(bool, linkOfOther);
    QFETCH(bool, followed);
    if (::geteuid() != 0)
        QSKIP("planting a link as another user needs root");
    const QString shared = fx.path("compartilhada");
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(::chmod(native(shared).constData(), sticky ? 01777 : 0777) == 0);
    if (folderOfOther)
        QVERIFY(::chown(native(shared).constData(), Other, OtherGroup) == 0);
    const QString victim = fx.path("vitima.txt");
    writeBytes(victim, "conta");
    const QString link = shared + QStringLiteral("/atalho.txt");
    const QByteArray from = native(victim), at = native(link);
    if (linkOfOther)
        QVERIFY(asOtherUser([=] { return ::symlink(from.constData(), at.constData()) == 0; }));
    else
        QVERIFY(::symlink(from.constData(), at.constData()) == 0);

    const QString error = errorOfSaving(link, QStringLiteral("novo"));
    QVERIFY(QFileInfo(link).isSymLink());
    if (followed) {
        QCOMPARE(error, QString());
        QCOMPARE(readBytes(victim), QByteArray("novo"));
    } else {
        QCOMPARE(error, CannotWrite.arg(link));
        QCOMPARE(readBytes(victim), QByteArray("conta"));
    }
    QCOMPARE(namesIn(shared), QStringList{QStringLiteral("atalho.txt")});
}

// A link whose target climbs out of a linked folder ("pasta/../alvo.txt",
// where pasta is a link) leads where the kernel says, not where the text
// reads; the save goes there, on both ways of saving.
void TestSaving::linkThroughALinkedFolder_data()
{
    QTest::addColumn<bool>("secondName");
    QTest::newRow("replaced whole") << false;
    QTest::newRow("rewritten in place (second hard link)") << true;
}

void TestSaving::linkThroughALinkedFolder()
{
    QFETCH(bool, secondName);
    QVERIFY(QDir().mkpath(fx.path("real/sub")));
    writeBytes(fx.path("real/alvo.txt"), "certo");
    writeBytes(fx.path("alvo.txt"), "errado");
    if (secondName)
        QVERIFY(::link(native(fx.path("real/alvo.txt")).constData(),
                       native(fx.path("real/outro.txt")).constData()) == 0);
    QVERIFY(::symlink("real/sub", native(fx.path("pasta")).constData()) == 0);
    QVERIFY(::symlink("pasta/../alvo.txt", native(fx.path("atalho.txt")).constData()) == 0);
    const QStringList names = namesIn(fx.path("real"));
    struct stat before {};
    QCOMPARE(::stat(native(fx.path("real/alvo.txt")).constData(), &before), 0);

    // Only the folder the text reads may not be written: the file's own
    // folder decides how it is saved.
    QVERIFY(::chmod(native(fx.folder()).constData(), 0555) == 0);
    const QString error = errorOfSaving(fx.path("atalho.txt"), QStringLiteral("novo"));
    ::chmod(native(fx.folder()).constData(), 0711);
    QCOMPARE(error, QString());
    QCOMPARE(readBytes(fx.path("real/alvo.txt")), QByteArray("novo"));
    struct stat after {};
    QCOMPARE(::stat(native(fx.path("real/alvo.txt")).constData(), &after), 0);
    QCOMPARE(after.st_ino == before.st_ino, secondName);
    QCOMPARE(readBytes(fx.path("alvo.txt")), QByteArray("errado"));
    QCOMPARE(namesIn(fx.path("real")), names);
    QCOMPARE(namesIn(fx.folder()), (QStringList{"alvo.txt", "atalho.txt", "pasta", "real"}));
}

// Names of 250 bytes (the limit is 255) are saved on both ways of saving,
// and nothing is left beside them.
void TestSaving::longNamesAreSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("how");
    const QString ascii = QString(246, u'a') + QStringLiteral(".txt");
    // 2-byte characters: a name cut to fit must be cut between them.
    const QString accented = QString(123, QChar(0xE7)) + QStringLiteral(".txt");
    QCOMPARE(QFile::encodeName(ascii).size(), 250);
    QCOMPARE(QFile::encodeName(accented).size(), 250);
    for (const QString &how : {QStringLiteral("replaced whole"), QStringLiteral("second hard link"),
                               QStringLiteral("read-only folder")}) {
        QTest::addRow("ASCII, %s", qPrintable(how)) << ascii << how;
        QTest::addRow("accented, %s", qPrintable(how)) << accented << how;
    }
}

void TestSaving::longNamesAreSaved()
{
    QFETCH(QString, name);
    QFETCH(QString, how);
    const QString folder = fx.path("pasta");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + name;
    writeBytes(path, "antigo");
    if (how == "second hard link")
        QVERIFY(::link(native(path).constData(), native(folder + "/outro.txt").constData()) == 0);
    const QStringList names = namesIn(folder);

    if (how == "read-only folder")
        QVERIFY(::chmod(native(folder).constData(), 0555) == 0);
    const QString error = errorOfSaving(path, QStringLiteral("novo"));
    ::chmod(native(folder).constData(), 0755);
    QCOMPARE(error, QString());
    QCOMPARE(readBytes(path), QByteArray("novo"));
    QCOMPARE(namesIn(folder), names);
    QCOMPARE(namesIn(copiesFolder()), QStringList());
}

// A save killed once the copy of the old content is whole: the copy stays,
// named for what it is and for the file, and Open and Save of the file say
// where it is. The per-user folder of copies is its owner's alone.
void TestSaving::killedSaveLeavesACopyTheUserIsToldOf_data()
{
    QTest::addColumn<bool>("readOnlyFolder"); // the copy goes to the per-user folder
    QTest::newRow("copy beside the file") << false;
    QTest::newRow("copy in the per-user folder") << true;
}

void TestSaving::killedSaveLeavesACopyTheUserIsToldOf()
{
    QFETCH(bool, readOnlyFolder);
    TForm1 &form = *fx.form;
    const QString folder = fx.path("pasta");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/texto.txt");
    const QByteArray old(30 * 1000 * 1000, 'A');
    writeBytes(path, old);
    QVERIFY(::link(native(path).constData(), native(folder + "/outro.txt").constData()) == 0);
    // Made earlier by someone else, open to all: the save closes it.
    const QString copies = readOnlyFolder ? copiesFolder() : folder;
    QVERIFY(QDir().mkpath(copies));
    QVERIFY(::chmod(native(copies).constData(), 0755) == 0);
    if (readOnlyFolder)
        QVERIFY(::chmod(native(folder).constData(), 0555) == 0);

    SaverProcess saver(path, 'N', 30 * 1000 * 1000);
    QVERIFY(saver.started());
    saver.go();
    const QString copyName = awaitEvent(copies, IN_MOVED_TO, QStringLiteral("~velmorath-copia-"));
    QVERIFY(::kill(pid_t(saver.pid()), SIGKILL) == 0);
    QVERIFY(saver.finishedWithin(10000));
    ::chmod(native(folder).constData(), 0755);
    QVERIFY2(QRegularExpression(QStringLiteral("^~velmorath-copia-[A-Za-z0-9]{6}-texto\\.txt$"))
                 .match(copyName)
                 .hasMatch(),
             qPrintable(copyName));
    const QString copy = copies + QLatin1Char('/') + copyName;
    QCOMPARE(readBytes(copy), old);
    // The copy knows where it came from.
    QByteArray origin(4096, '\0');
    const ssize_t length = ::getxattr(native(copy).constData(), "user.velmorath.origem",
                                      origin.data(), size_t(origin.size()));
    QCOMPARE(origin.left(qMax<ssize_t>(length, 0)), native(path));
    if (readOnlyFolder) {
        QCOMPARE(modeOf(copies), mode_t(S_IFDIR | 0700));
        QCOMPARE(modeOf(QFileInfo(copies).absolutePath()), mode_t(S_IFDIR | 0700));
    }
    const QString notice = QString::fromUtf8("Uma gravação do arquivo %1 não terminou. O conteúdo "
                                             "que ele tinha antes está guardado em %2.");

    auto opened = answerFileDialog(path, Reply::Accept, 0, 5000);
    form.Abrir1->trigger();
    QVERIFY(opened->message->seen());
    QCOMPARE(opened->message->text(), notice.arg(path, copy));
    QCOMPARE(opened->message->icon(), int(QMessageBox::NoIcon));
    QCOMPARE(form.windowTitle(), titled(path));

    form.RichE->setPlainText(QStringLiteral("novo"));
    auto saved = answerFileDialog(path, Reply::Accept, 0, 5000);
    form.Salvar1->trigger();
    QVERIFY(saved->message->seen());
    QCOMPARE(saved->message->text(), notice.arg(path, copy));
    QCOMPARE(readBytes(path), QByteArray("novo"));
    QCOMPARE(readBytes(copy), old);
}

// A save killed while its temporary file or partial copy is written leaves
// it behind; the next save of a program started later removes it.
void TestSaving::leftoversOfAnEarlierProgramAreRemoved_data()
{
    QTest::addColumn<bool>("secondName"); // rewritten in place
    QTest::addColumn<QString>("prefix");
    QTest::newRow("temporary file of a replacement") << false << ".~velmorath-temp-";
    QTest::newRow("partial copy of an in-place save") << true << ".~velmorath-copia-parcial-";
}

void TestSaving::leftoversOfAnEarlierProgramAreRemoved()
{
    QFETCH(bool, secondName);
    QFETCH(QString, prefix);
    const QString path = fx.path("texto.txt");
    writeBytes(path, QByteArray(20 * 1000 * 1000, 'A'));
    QStringList names{QStringLiteral("texto.txt")};
    if (secondName) {
        QVERIFY(::link(native(path).constData(), native(fx.path("outro.txt")).constData()) == 0);
        names.prepend(QStringLiteral("outro.txt"));
    }
    {
        SaverProcess killed(path, 'K', 20 * 1000 * 1000);
        QVERIFY(killed.started());
        killed.go();
        QVERIFY(!awaitEvent(fx.folder(), IN_CREATE, prefix).isEmpty());
        QVERIFY(::kill(pid_t(killed.pid()), SIGKILL) == 0);
        QVERIFY(killed.finishedWithin(10000));
    }
    QCOMPARE(namesIn(fx.folder()).filter(prefix).size(), 1);

    SaverProcess later(path, 'L', 1000);
    QVERIFY(later.started());
    later.go();
    QCOMPARE(later.result(), QString());
    QCOMPARE(readBytes(path), QByteArray(1000, 'L'));
    QCOMPARE(namesIn(fx.folder()), names);
}

// A sparse file rewritten in place on a full disk: its holes take room once
// written, which is reserved before anything is touched, so the old content
// stays whole and the user is told so.
void TestSaving::sparseFileOnAFullDisk_data()
{
    QTest::addColumn<int>("free");
    QTest::addColumn<bool>("saved");
    QTest::newRow("room for the holes but not for the copy") << 1088 * 1024 << false;
    QTest::newRow("room for all") << 1536 * 1024 << true;
}

void TestSaving::sparseFileOnAFullDisk()
{
    QFETCH(int, free);
    QFETCH(bool, saved);
    const QString disk = fx.path("disco");
    SmallFileSystem fs(disk, 2 * 1024 * 1024);
    if (!fs.mounted())
        QSKIP("a small tmpfs cannot be mounted here (needs root)");
    const QString path = disk + QStringLiteral("/esparso.txt");
    // 4 KiB of text, then a hole up to 1 MiB.
    const QByteArray old = QByteArray(4096, 'a') + QByteArray(1024 * 1024 - 4096, '\0');
    writeBytes(path, QByteArray(4096, 'a'));
    QVERIFY(::truncate(native(path).constData(), 1024 * 1024) == 0);
    QVERIFY(::link(native(path).constData(), native(disk + "/outro.txt").constData()) == 0);
    QVERIFY(fs.fillLeaving(free));
    const QStringList names = namesIn(disk);

    const QString error = errorOfSaving(path, QString(200 * 1024, u'x'));
    if (saved) {
        QCOMPARE(error, QString());
        QCOMPARE(readBytes(path), QByteArray(200 * 1024, 'x'));
    } else {
        QCOMPARE(error, CannotWrite.arg(path));
        QVERIFY(readBytes(path) == old);
        // The holes are holes again: nothing left taking room.
        QCOMPARE(fs.freeBytes(), qint64(free));
    }
    QCOMPARE(namesIn(disk), names);
}

// The copy of the old content cannot be removed once the file is written
// (its folder turned immutable meanwhile): the save says so and where it is.
void TestSaving::copyThatCannotBeRemovedIsReported()
{
    const QString folder = fx.path("pasta");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/texto.txt");
    writeBytes(path, "antigo");
    QVERIFY(::link(native(path).constData(), native(folder + "/outro.txt").constData()) == 0);
    if (!setImmutable(folder, true) || !setImmutable(folder, false))
        QSKIP("folders cannot be made immutable here (needs root and ext4 or the like)");

    SaverProcess saver(path, 'N', 20 * 1000 * 1000);
    QVERIFY(saver.started());
    saver.go();
    const QString copyName = awaitEvent(folder, IN_MOVED_TO, QStringLiteral("~velmorath-copia-"));
    const bool immutable = setImmutable(folder, true);
    const QString result = saver.result();
    QVERIFY(setImmutable(folder, false));
    QVERIFY(immutable);
    QCOMPARE(result, QStringLiteral("failed: ") +
                         QString::fromUtf8("O arquivo %1 foi gravado, mas a cópia do seu conteúdo "
                                           "anterior, %2, não pôde ser removida.")
                             .arg(path, folder + QLatin1Char('/') + copyName));
    QCOMPARE(readBytes(path), QByteArray(20 * 1000 * 1000, 'N'));
    QCOMPARE(readBytes(folder + QLatin1Char('/') + copyName), QByteArray("antigo"));
}

// Root saves another user's private file in place and is killed once the
// copy is whole: the copy is that user's, and only theirs to read.
void TestSaving::copyOfAnotherUsersFileIsTheirs()
{
    if (::geteuid() != 0)
        QSKIP("saving another user's file needs root");
    const QString folder = fx.path("pasta");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(native(folder).constData(), 0755) == 0);
    const QString path = folder + QStringLiteral("/privado.txt");
    const QByteArray old(20 * 1000 * 1000, 'A');
    writeBytes(path, old);
    QVERIFY(::chown(native(path).constData(), Other, OtherGroup) == 0);
    QVERIFY(::chmod(native(path).constData(), 0600) == 0);
    QVERIFY(::link(native(path).constData(), native(folder + "/outro.txt").constData()) == 0);

    SaverProcess saver(path, 'N', 20 * 1000 * 1000);
    QVERIFY(saver.started());
    saver.go();
    const QString copyName = awaitEvent(folder, IN_MOVED_TO, QStringLiteral("~velmorath-copia-"));
    QVERIFY(::kill(pid_t(saver.pid()), SIGKILL) == 0);
    QVERIFY(saver.finishedWithin(10000));
    const QString copy = folder + QLatin1Char('/') + copyName;
    struct stat st {};
    QCOMPARE(::stat(native(copy).constData(), &st), 0);
    QCOMPARE(st.st_uid, Other);
    QCOMPARE(st.st_gid, OtherGroup);
    QCOMPARE(st.st_mode, mode_t(S_IFREG | 0600));
    QVERIFY(otherUserCanRead(copy));
    QCOMPARE(readBytes(copy), old);
}

// Saving an opened 64 MB file needs far less memory than a second copy of
// its bytes: with room for only 40 MB more, it is written back exactly.
void TestSaving::largeTextIsSavedInLittleMemory_data()
{
    QTest::addColumn<bool>("secondName");
    QTest::newRow("replaced whole") << false;
    QTest::newRow("rewritten in place (second hard link)") << true;
}

void TestSaving::largeTextIsSavedInLittleMemory()
{
    QFETCH(bool, secondName);
    if (!AddressSpaceCap::Usable)
        QSKIP(AddressSpaceCap::Unusable);
    const QString path = fx.path("grande.txt");
    QByteArray bytes;
    bytes.reserve(64 * 1024 * 1024 + 64);
    for (int line = 0; bytes.size() < 64 * 1024 * 1024; ++line)
        bytes += "Linha " + QByteArray::number(line) + " com a\347\372car e caf\351.\r\n";
    writeBytes(path, bytes);
    if (secondName)
        QVERIFY(::link(native(path).constData(), native(fx.path("outro.txt")).constData()) == 0);
    TForm1 &form = *fx.form;
    form.loadDocument(path);

    QString error;
    {
        const AddressSpaceCap cap(40LL * 1024 * 1024);
        try {
            form.saveDocument(path);
        } catch (const CommandError &raised) {
            error = raised.text();
        } catch (const std::bad_alloc &) {
            error = QStringLiteral("out of memory");
        }
    }
    QCOMPARE(error, QString());
    QVERIFY(readBytes(path) == bytes);
    if (secondName)
        QVERIFY(readBytes(fx.path("outro.txt")) == bytes);
    const QStringList names =
        secondName ? QStringList{"grande.txt", "outro.txt"} : QStringList{"grande.txt"};
    QCOMPARE(namesIn(fx.folder()), names);
}

// The test entry point; run with --save PATH LETTER SIZE it is a second
// program saving instead.
int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--save") == 0) {
        QCoreApplication app(argc, argv);
        QStandardPaths::setTestModeEnabled(true);
        char line[8];
        if (!fgets(line, sizeof line, stdin))
            return 2;
        try {
            DocumentFile::write(QString::fromLocal8Bit(argv[2]),
                                QString(QByteArray(argv[4]).toInt(), QLatin1Char(argv[3][0])));
        } catch (const CommandError &error) {
            fputs(error.text().toUtf8().constData(), stderr);
            return 1;
        }
        return 0;
    }
    VELMORATH_RUN_TESTS(TestSaving, argc, argv);
}
#include "tst_saving.moc"
