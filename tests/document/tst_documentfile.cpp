// The file code driven directly, without a window: what opening, reading
// and saving a document file does against real faults (special files, a file
// changed while read, a full tmpfs, a file-size limit, read-only files and
// folders, links). The window's side of each path is tested once through
// its dialog (tst_documents).
#include "TestSupport.h"
#include "document/FileFaults.h"

#include "common/ErrorBox.h"
#include "document/DocumentCodec.h"
#include "document/DocumentFile.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/sysmacros.h>

using namespace velmorath;
using namespace velmorath::test;

namespace {

const QString CannotOpen = QString::fromUtf8("Não é possível abrir o arquivo %1");
const QString CannotCreate = QString::fromUtf8("Não é possível criar o arquivo %1");
const QString CannotWrite =
    QString::fromUtf8("Não é possível gravar o arquivo %1. O conteúdo anterior foi mantido.");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The text of the error a call raised; empty when it raised none.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const CommandError &error) {
        return error.text();
    }
    return QString();
}

QByteArray joined(const QList<QByteArray> &pieces)
{
    QByteArray all;
    for (const QByteArray &piece : pieces)
        all += piece;
    return all;
}

} // namespace

class TestDocumentFile : public QObject {
    Q_OBJECT
    std::optional<QTemporaryDir> dir;

    QString path(const QString &name) const { return dir->filePath(name); }

private slots:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
    }
    void cleanup()
    {
        // A folder a test left read-only must still go.
        QFile::setPermissions(path("pasta"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir.reset();
    }

    void onlyRegularFilesAreOpened_data();
    void onlyRegularFilesAreOpened();
    void readingFollowsTheFileAsOpened_data();
    void readingFollowsTheFileAsOpened();
    void saveOnFullDisk_data();
    void saveOnFullDisk();
    void saveRefusedOrFailedKeepsOldContent_data();
    void saveRefusedOrFailedKeepsOldContent();
    void saveKeepsIdentity_data();
    void saveKeepsIdentity();
};

// Only regular files are read: a FIFO, a device or a socket, directly or
// through a link, is refused at once, without waiting for a writer.
void TestDocumentFile::onlyRegularFilesAreOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("device") << "device";
    QTest::newRow("socket") << "socket";
}

void TestDocumentFile::onlyRegularFilesAreOpened()
{
    QFETCH(QString, kind);
    QString name = path("especial.txt");
    if (kind == "missing folder") {
        name = path("nada/nao-existe.txt");
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(name));
    } else if (kind == "fifo") {
        QVERIFY(::mkfifo(native(name).constData(), 0644) == 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    } else if (kind == "device") {
        if (::mknod(native(name).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("a device node cannot be made here (needs root)");
    } else if (kind == "socket") {
        QVERIFY(bindSocket(native(name)));
    }
    QCOMPARE(errorOf([&] { DocumentFile::readPieces(name); }), CannotOpen.arg(name));
    QCOMPARE(errorOf([&] { DocumentFile::read(name); }), CannotOpen.arg(name));
}

// What happens to the file while it is read: it is read as it was when opened, up to the size it
// had then, and one that shrank is an error rather than half a text.
void TestDocumentFile::readingFollowsTheFileAsOpened_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("whole"); // the content as it was when opened
    QTest::newRow("grows by 64 MB") << "grow" << true;
    QTest::newRow("replaced by another file") << "replace" << true;
    QTest::newRow("cut to 1 MB") << "shrink" << false;
}

void TestDocumentFile::readingFollowsTheFileAsOpened()
{
    QFETCH(QString, change);
    QFETCH(bool, whole);
    const QString name = path("mutante.txt");
    const QByteArray content = oldContent(8 * 1024 * 1024);
    writeBytes(name, content);
    const QString other = path("outro.txt");
    writeBytes(other, "outro arquivo");
    // Changed once the first piece is in, while the file is open.
    bool changed = false;
    const auto changeFile = [&] {
        const QByteArray file = native(name);
        if (change == "grow")
            return ::truncate(file.constData(), off_t(content.size()) + 64 * 1024 * 1024) == 0;
        if (change == "replace")
            return ::rename(native(other).constData(), file.constData()) == 0;
        return ::truncate(file.constData(), 1024 * 1024) == 0;
    };
    QList<QByteArray> pieces;
    const QString error = errorOf([&] {
        pieces = DocumentFile::readPieces(name, [&](qint64, qint64) {
            if (!changed)
                changed = changeFile();
        });
    });
    QVERIFY(changed);
    if (whole) {
        QCOMPARE(error, QString());
        QVERIFY(joined(pieces) == content);
    } else {
        QCOMPARE(error, QString::fromUtf8("O arquivo %1 não pôde ser lido por inteiro: ficou "
                                          "menor durante a leitura. O texto não foi alterado.")
                            .arg(name));
    }
}

// A real file system filled up: whatever the size of the text, below or
// above the write buffer, the save reports the failure and the old content
// stays byte for byte, nothing is left taking room; a text that fits is
// saved.
void TestDocumentFile::saveOnFullDisk_data()
{
    QTest::addColumn<int>("size");      // bytes of the new text
    QTest::addColumn<int>("free");      // bytes left free
    QTest::addColumn<bool>("hardLink"); // a second name: rewritten in place
    QTest::addColumn<bool>("saved");
    QTest::newRow("100 B, full") << 100 << 0 << false << false;
    QTest::newRow("8191 B, 4 KiB free") << 8191 << 4096 << false << false;
    QTest::newRow("8192 B, 4 KiB free") << 8192 << 4096 << false << false;
    QTest::newRow("16383 B, 8 KiB free") << 16383 << 8192 << false << false;
    QTest::newRow("16384 B, 8 KiB free") << 16384 << 8192 << false << false;
    QTest::newRow("16385 B, 8 KiB free") << 16385 << 8192 << false << false;
    QTest::newRow("64 KiB, 8 KiB free") << 65536 << 8192 << false << false;
    QTest::newRow("1 MiB, full") << 1048576 << 0 << false << false;
    QTest::newRow("100 B, 8 KiB free: fits") << 100 << 8192 << false << true;
    QTest::newRow("in place, no room for the copy") << 100 << 4096 << true << false;
    QTest::newRow("in place, no room for the text") << 60000 << 24576 << true << false;
    QTest::newRow("in place, fits") << 1000 << 24576 << true << true;
}

void TestDocumentFile::saveOnFullDisk()
{
    QFETCH(int, size);
    QFETCH(int, free);
    QFETCH(bool, hardLink);
    QFETCH(bool, saved);
    const QString disk = path("disco");
    SmallFileSystem fs(disk, 2 * 1024 * 1024);
    if (!fs.mounted())
        QSKIP(qPrintable("a small tmpfs cannot be mounted here (needs root): " + fs.error()));
    const QString name = disk + QStringLiteral("/texto.txt");
    const QString other = disk + QStringLiteral("/outro.txt");
    const QByteArray old = oldContent(20000);
    writeBytes(name, old);
    if (hardLink)
        QVERIFY(::link(native(name).constData(), native(other).constData()) == 0);
    QVERIFY(fs.fillLeaving(free));
    const QStringList names = namesIn(disk);
    const QByteArray text = linesOfSize(size);

    const QString error = errorOf([&] { DocumentFile::write(name, DocumentCodec::decode(text)); });
    if (saved) {
        QCOMPARE(error, QString());
        QCOMPARE(readBytes(name), text);
    } else {
        QCOMPARE(error, CannotWrite.arg(name));
        QCOMPARE(readBytes(name), old);
        QCOMPARE(fs.freeBytes(), qint64(free));
    }
    if (hardLink)
        QCOMPARE(readBytes(other), readBytes(name));
    QCOMPARE(namesIn(disk), names);
}

// Saves that cannot be made, refused before a byte is written or failing
// part-way: the user reads why, the old content and the folder stay as
// they were.
void TestDocumentFile::saveRefusedOrFailedKeepsOldContent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // %1: the file's path
    const QString plain = QStringLiteral("novo texto");
    QTest::newRow("read-only file") << "read-only"
                                    << "texto.txt" << plain << CannotCreate;
    QTest::newRow("missing folder") << "missing folder"
                                    << "nada/texto.txt" << plain << CannotCreate;
    QTest::newRow("FIFO at the name") << "fifo"
                                      << "texto.txt" << plain << CannotCreate;
    // Files may not grow beyond 64 KiB: the write fails part-way, as on a
    // full disk; the program's start-up keeps the signal from ending it.
    const QString large(300000, u'x');
    QTest::newRow("file-size limit, replaced whole") << "size limit"
                                                     << "texto.txt" << large << CannotWrite;
    // Rewritten in place: the old content goes back from its copy.
    QTest::newRow("file-size limit, second hard link") << "size limit, link"
                                                       << "texto.txt" << large << CannotWrite;
    const QString emoji = QString::fromUtf8("linha um\nab😀 中文");
    const QString notInCodePage = QString::fromUtf8(
        "Não é possível salvar o arquivo %1: o caractere \"😀\" (U+1F600) da linha 2, coluna 3, "
        "não existe na página de código Windows-1252. Nada foi gravado.");
    QTest::newRow("character outside the code page") << "plain"
                                                     << "texto.txt" << emoji << notInCodePage;
    // Placeholders in the name must not take the line and column.
    QTest::newRow("name with %1") << "plain"
                                  << "rel%1 %5.txt" << emoji << notInCodePage;
}

void TestDocumentFile::saveRefusedOrFailedKeepsOldContent()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const QString file = path(name);
    const QByteArray old = "conteúdo antigo";
    if (kind == "fifo")
        QVERIFY(::mkfifo(native(file).constData(), 0644) == 0);
    else if (kind != "missing folder")
        writeBytes(file, old);
    if (kind == "read-only")
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    if (kind == "size limit, link")
        QVERIFY(::link(native(file).constData(), native(path("outro.txt")).constData()) == 0);
    const QStringList names = namesIn(dir->path());

    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    if (kind.startsWith("size limit"))
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = errorOf([&] { DocumentFile::write(file, text); });
    setrlimit(RLIMIT_FSIZE, &before);

    QCOMPARE(error, message.arg(file));
    if (kind == "fifo")
        QVERIFY(QFileInfo(file).isFile() == false && QFileInfo::exists(file));
    else if (kind != "missing folder")
        QCOMPARE(readBytes(file), old);
    if (kind == "size limit, link")
        QCOMPARE(identityOf(file).links, nlink_t(2));
    QCOMPARE(namesIn(dir->path()), names);
}

// Owner, group, mode and hard links survive a save; a symbolic link keeps
// pointing at its target, which receives the text.
void TestDocumentFile::saveKeepsIdentity_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sameInode"); // rewritten in place
    QTest::newRow("mode 0640") << "plain" << false;
    QTest::newRow("another owner") << "owner" << false;
    QTest::newRow("two hard links") << "hard link" << true;
    QTest::newRow("symbolic link") << "symbolic link" << false;
    QTest::newRow("read-only folder") << "read-only folder" << true;
}

void TestDocumentFile::saveKeepsIdentity()
{
    QFETCH(QString, kind);
    QFETCH(bool, sameInode);
    const QString folder = path("pasta");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/texto.txt");
    const QString other = folder + QStringLiteral("/outro.txt");
    writeBytes(file, oldContent(5000));
    QVERIFY(::chmod(native(file).constData(), 0640) == 0);
    QString chosen = file;
    if (kind == "owner") {
        if (::geteuid() != 0)
            QSKIP("giving a file to another owner needs root");
        QVERIFY(::chown(native(file).constData(), 65534, 65534) == 0);
    } else if (kind == "hard link") {
        QVERIFY(::link(native(file).constData(), native(other).constData()) == 0);
    } else if (kind == "symbolic link") {
        QVERIFY(QFile::link(file, other));
        chosen = other;
    }
    const Identity before = identityOf(file);
    const QStringList names = namesIn(folder);
    if (kind == "read-only folder")
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));

    QCOMPARE(errorOf([&] { DocumentFile::write(chosen, QStringLiteral("novo")); }), QString());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(readBytes(file), QByteArray("novo"));
    QCOMPARE(readBytes(chosen), QByteArray("novo"));
    if (kind == "hard link")
        QCOMPARE(readBytes(other), QByteArray("novo"));
    if (kind == "symbolic link")
        QVERIFY(QFileInfo(other).isSymLink());
    const Identity after = identityOf(file);
    QCOMPARE(after.owner, before.owner);
    QCOMPARE(after.group, before.group);
    QCOMPARE(after.mode, mode_t(S_IFREG | 0640));
    QCOMPARE(after.links, before.links);
    QCOMPARE(after.inode == before.inode, sameInode);
    QCOMPARE(namesIn(folder), names);
    // A copy kept in the backup folder while the save ran is gone too.
    const QString copies =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/velmorath/copias";
    QCOMPARE(namesIn(copies), QStringList());
}

VELMORATH_TEST_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
