// New, Open, Save, Save As and Print through the real window, its dialogs and
// real files.
#include "document/FileFaults.h"
#include "document/tst_documents_fixture.h"

#include "document/DocumentCodec.h"
#include "document/PrintBreaks.h"
#include "document/ScreenLayout.h"

#include "common/LongWork.h"

#include <QClipboard>
#include <QCompleter>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace velmorath;
using namespace velmorath::test;

namespace {

const QStringList OpenTypes = {
    QString::fromUtf8("Arquivos de texto (*.txt):"), QString::fromUtf8("Documentos (*.Doc):"),
    QString::fromUtf8("Rich Text (*.Rft):"),         QString::fromUtf8("Arquivos HTML (*.HTML):"),
    QString::fromUtf8("Todos os formatos: "),        QString::fromUtf8("Todas: (*.*)")};
const QStringList SaveTypes = {
    QString::fromUtf8("Arquivos de Texto (*.txt):"), QString::fromUtf8("Documentos (*.Doc):"),
    QString::fromUtf8("Rich Text (*.Rtf):"), QString::fromUtf8("Arquivos html:"),
    QString::fromUtf8("Todos os Formatos:")};

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QStringLiteral("<%1 did not run>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfInfo(const QString &pdf, const QString &field)
{
    for (const QString &line : run(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'))) {
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    }
    return QString();
}

const QString CannotWrite =
    QString::fromUtf8("Não é possível gravar o arquivo %1. O conteúdo anterior foi mantido.");

// A small tmpfs mounted on a folder for the life of the object, to fill up
// for real.
class SmallFileSystem {
public:
    SmallFileSystem(const QString &folder, qint64 bytes) : folder_(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes);
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                           MS_NOSUID | MS_NODEV, options.constData()) == 0;
        if (!mounted_)
            error_ = QString::fromLocal8Bit(strerror(errno));
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString error() const { return error_; }

    qint64 freeBytes() const
    {
        struct statvfs fs {};
        ::statvfs(QFile::encodeName(folder_).constData(), &fs);
        return qint64(fs.f_bavail) * qint64(fs.f_frsize);
    }

    // Fills the file system with a file named "filler", then frees the given
    // number of bytes (whole pages) again.
    bool fillLeaving(qint64 bytes)
    {
        const QByteArray filler = QFile::encodeName(folder_ + QStringLiteral("/filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const QByteArray chunk(64 * 1024, 'f');
        qint64 size = 0;
        for (;;) {
            const ssize_t done = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (done <= 0)
                break;
            size += done;
        }
        const bool ok = ::ftruncate(fd, off_t(size - bytes)) == 0;
        ::close(fd);
        return ok && freeBytes() == bytes;
    }

private:
    QString folder_;
    bool mounted_ = false;
    QString error_;
};

// Every name in a folder, hidden ones included.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

struct Identity {
    ino_t inode;
    uid_t owner;
    gid_t group;
    mode_t mode;
    nlink_t links;
};

Identity identityOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_ino, st.st_uid, st.st_gid, st.st_mode, st.st_nlink};
}

// Content that shows any byte out of place.
QByteArray oldContent(qsizetype size)
{
    QByteArray bytes;
    for (int line = 0; bytes.size() < size; ++line)
        bytes += "linha antiga " + QByteArray::number(line) + "\r\n";
    bytes.truncate(size);
    return bytes;
}

// Leaves a Unix socket at path.
bool bindSocket(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A document of exactly size bytes in lines of 100 (line ends included).
QByteArray linesOfSize(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size + 100);
    while (bytes.size() < size)
        bytes += QByteArray(98, 'x') + "\r\n";
    bytes.truncate(size);
    if (bytes.endsWith('\r'))
        bytes.back() = 'x';
    return bytes;
}

constexpr qsizetype Piece = 1 << 20;

// Text lines of letters, exactly `size` bytes, ending in a letter.
QByteArray filler(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() < size)
        bytes += "linha de texto com acentua\xE7\xE3o e n\xFAmeros 0123456789 do documento\r\n";
    bytes.truncate(size);
    bytes.back() = 'z';
    return bytes;
}

// The document's text with paragraph ends as LF.
QString textOf(const TForm1 &form)
{
    return form.RichE->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// Records the progress windows that show up and the text area's paints
// while one is on screen.
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(QWidget *area) : area_(area)
    {
        LongWork::setShowDelayMs(0);
        qApp->installEventFilter(this);
    }
    ~ProgressWatch() override
    {
        qApp->removeEventFilter(this);
        LongWork::setShowDelayMs(500);
    }
    QStringList captions, titles;
    bool modal = true;
    int areaPaints = 0, progressPaints = 0; // while the progress window is up

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *window = qobject_cast<QProgressDialog *>(watched);
            window && event->type() == QEvent::Show) {
            captions << window->labelText();
            titles << window->windowTitle();
            modal = modal && window->isModal();
            shown_ = window;
        } else if (event->type() == QEvent::Paint && shown_ && shown_->isVisible()) {
            if (watched == area_)
                ++areaPaints;
            else if (watched == shown_ || shown_->isAncestorOf(qobject_cast<QWidget *>(watched)))
                ++progressPaints;
        }
        return false;
    }

private:
    QWidget *area_;
    QPointer<QProgressDialog> shown_;
};

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT
    WindowFixture fx;

private slots:
    void init() { QVERIFY(fx.start()); }
    void cleanup() { fx.stop(); }

    void titleFollowsNewOpenAndSaveOnly();
    void eachDialogRemembersItsOwnNameAndType();
    void saveDialogRefusesNames_data();
    void saveDialogRefusesNames();
    void saveDialogAddsTxtAndKeepsCurrentFolder();
    void fileTypesMatchWithoutRegardToCase();
    void completionListDoesNotOutliveTheDialog();
    void openThenSaveKeepsBytes_data();
    void openThenSaveKeepsBytes();
    void openFailureLeavesEverything_data();
    void openFailureLeavesEverything();
    void openRefusesAllButRegularFiles_data();
    void openRefusesAllButRegularFiles();
    void openReadsTheSizeAtOpening();
    void memoryFailureWhileLoadingChangesNothing();
    void saveThatCannotCreateTheFile();
    void saveFailingPartWayKeepsOldContent_data();
    void saveFailingPartWayKeepsOldContent();
    void saveOnFullDisk_data();
    void saveOnFullDisk();
    void saveKeepsIdentity_data();
    void saveKeepsIdentity();
    void unrepresentableCharacterRefusesSave_data();
    void unrepresentableCharacterRefusesSave();
    void saveKeepsPermissions();
    void linksAreFollowedByOpenNotBySaveDialog();
    void printsWholeTextUnderOpenDialogName();
    void cancelledPrintPrintsNothing();
    void printCarriesFontAndColours();
    void breakOpportunitiesOnlyInLongRuns_data();
    void breakOpportunitiesOnlyInLongRuns();
    void printsALineWithoutSpaces();
    void printFailuresReachTheErrorBox_data();
    void printFailuresReachTheErrorBox();
    void newResetsLookButKeepsStyleAndDialogs();
    void busyCursorOnlyWhileReading();
    void openInPiecesKeepsEveryLineEnd_data();
    void openInPiecesKeepsEveryLineEnd();
    void longWorkShowsProgress_data();
    void longWorkShowsProgress();
};

void TestDocuments::titleFollowsNewOpenAndSaveOnly()
{
    TForm1 &form = *fx.form;
    const QString a = fx.path("a.txt"), b = fx.path("b.txt"), c = fx.path("c.txt");
    writeBytes(a, "Ol\xE1");
    writeBytes(b, "old b");
    writeBytes(c, "old c");
    QCOMPARE(form.windowTitle(), Untitled);

    // Save As of a never-saved text leaves the untitled caption.
    form.RichE->setPlainText(QStringLiteral("first"));
    answerFileDialog(c);
    form.SalvarTudo1->trigger();
    QCOMPARE(readBytes(c), QByteArray("first"));
    QCOMPARE(form.windowTitle(), Untitled);

    answerFileDialog(QString(), Reply::Cancel);
    form.Abrir1->trigger();
    QCOMPARE(form.windowTitle(), Untitled);

    answerFileDialog(a);
    form.Abrir1->trigger();
    QCOMPARE(form.RichE->toPlainText(), QString::fromUtf8("Olá"));
    QCOMPARE(form.windowTitle(), titled(a));

    answerFileDialog(b);
    form.Salvar1->trigger();
    QCOMPARE(readBytes(b), QByteArray("Ol\xE1"));
    QCOMPARE(form.windowTitle(), titled(b));

    answerFileDialog(c);
    form.SalvarTudo1->trigger();
    QCOMPARE(readBytes(c), QByteArray("Ol\xE1"));
    QCOMPARE(form.windowTitle(), titled(b));

    answerFileDialog(QString(), Reply::Cancel);
    form.Salvar1->trigger();
    QCOMPARE(form.windowTitle(), titled(b));

    form.Novo1->trigger();
    QCOMPARE(form.windowTitle(), Untitled);
    QVERIFY(form.RichE->toPlainText().isEmpty());
}

void TestDocuments::eachDialogRemembersItsOwnNameAndType()
{
    TForm1 &form = *fx.form;
    const QString doc = fx.path("carta.doc"), copy = fx.path("copia.txt");
    writeBytes(doc, "carta");
    writeBytes(copy, "");

    auto first = answerFileDialog(doc, Reply::Accept, 2);
    form.Abrir1->trigger();
    QVERIFY(first->seen);
    QCOMPARE(first->title, QStringLiteral("Abrir"));
    QCOMPARE(first->folder, QDir::homePath());
    QCOMPARE(first->offeredName, QString());
    QCOMPARE(first->offeredFilter, 1);
    QCOMPARE(first->filterTexts, OpenTypes);
    QCOMPARE(form.Abrir->fileName(), doc);
    QCOMPARE(form.Abrir->filterIndex(), 2);

    // Opening does not make the file the save dialog's proposal.
    auto save = answerFileDialog(copy, Reply::Accept, 5);
    form.Salvar1->trigger();
    QCOMPARE(save->title, QStringLiteral("Salvar"));
    QCOMPARE(save->folder, QDir::homePath());
    QCOMPARE(save->offeredName, QString());
    QCOMPARE(save->offeredFilter, 1);
    QCOMPARE(save->filterTexts, SaveTypes);
    QCOMPARE(form.Salvar->fileName(), copy);
    QCOMPARE(form.Salvar->filterIndex(), 5);

    // A cancelled dialog forgets what was typed and chosen in it.
    answerFileDialog(fx.path("other.txt"), Reply::TypeAndCancel, 3);
    form.Abrir1->trigger();
    auto again = answerFileDialog(QString(), Reply::Cancel);
    form.Abrir1->trigger();
    QCOMPARE(again->folder, fx.folder());
    QCOMPARE(again->offeredName, QStringLiteral("carta.doc"));
    QCOMPARE(again->offeredFilter, 2);

    // Save twice: the second time offers the first choice.
    auto second = answerFileDialog(QString(), Reply::Cancel);
    form.Salvar1->trigger();
    QCOMPARE(second->offeredName, QStringLiteral("copia.txt"));
    QCOMPARE(second->offeredFilter, 5);
    QCOMPARE(form.Abrir->fileName(), doc);
    QCOMPARE(form.Salvar->fileName(), copy);
}

void TestDocuments::saveDialogRefusesNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prepare");
    QTest::newRow("new file") << "novo.txt"
                              << "";
    QTest::newRow("missing folder") << "nada/novo.txt"
                                    << "";
    QTest::newRow("read-only file") << "somente.txt"
                                    << "read-only file";
    QTest::newRow("write-protected folder") << "fechada/texto.txt"
                                            << "read-only folder";
}

void TestDocuments::saveDialogRefusesNames()
{
    QFETCH(QString, name);
    QFETCH(QString, prepare);
    TForm1 &form = *fx.form;
    const QString path = fx.path(name);
    if (prepare == "read-only file") {
        writeBytes(path, "keep");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    } else if (prepare == "read-only folder") {
        QVERIFY(QDir(fx.folder()).mkdir("fechada"));
        writeBytes(path, "keep");
        QFile::setPermissions(QFileInfo(path).absolutePath(),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther);
    }
    form.RichE->setPlainText(QStringLiteral("texto"));

    auto seen = answerFileDialog(path, Reply::Accept, 0, 3000);
    form.Salvar1->trigger();
    QFile::setPermissions(QFileInfo(path).absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(seen->stayedOpen);
    QVERIFY(seen->message->seen());
    QCOMPARE(seen->message->title(), QStringLiteral("Salvar"));
    QCOMPARE(form.windowTitle(), Untitled);
    QCOMPARE(form.Salvar->fileName(), QString());
    QVERIFY(!QFileInfo::exists(path) || readBytes(path) == "keep");
}

void TestDocuments::saveDialogAddsTxtAndKeepsCurrentFolder()
{
    TForm1 &form = *fx.form;
    const QString target = fx.path("destino.txt");
    writeBytes(target, "old content that is longer");
    const QString before = QDir::currentPath();
    form.RichE->setPlainText(QStringLiteral("new"));

    auto seen = answerFileDialog(fx.path("destino"), Reply::Accept, 0, 300);
    form.Salvar1->trigger();
    QTest::qWait(400);
    QVERIFY(!seen->stayedOpen);
    QVERIFY2(!seen->message->seen(), "no overwrite question, no error");
    QCOMPARE(form.Salvar->fileName(), target);
    QCOMPARE(readBytes(target), QByteArray("new"));
    QCOMPARE(QDir::currentPath(), before);
}

void TestDocuments::fileTypesMatchWithoutRegardToCase()
{
    TForm1 &form = *fx.form;
    for (const char *name : {"A.TXT", "b.txt", "c.doc", "D.Doc", "e.Html", "f.rft", "g.bin"})
        writeBytes(fx.path(name), "x");
    form.Abrir->setFileName(fx.path("b.txt"));

    auto lists = std::make_shared<QList<QStringList>>();
    whenModalOpens([lists](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Home);
        for (int entry = 1; entry <= types->count(); ++entry) {
            if (entry > 1)
                QTest::keyClick(types, Qt::Key_Down);
            *lists << waitUntilListed(dialog);
        }
        dialog->reject();
    });
    form.Abrir1->trigger();
    QCOMPARE(lists->size(), 6);
    QCOMPARE(lists->at(0), QStringList({"A.TXT", "b.txt"}));
    QCOMPARE(lists->at(1), QStringList({"c.doc", "D.Doc"}));
    QCOMPARE(lists->at(2), QStringList({"f.rft"}));
    QCOMPARE(lists->at(3), QStringList({"e.Html"}));
    QCOMPARE(lists->at(4), QStringList({"A.TXT", "b.txt", "c.doc", "D.Doc", "e.Html", "f.rft"}));
    QCOMPARE(lists->at(5).size(), 7);
}

void TestDocuments::completionListDoesNotOutliveTheDialog()
{
    TForm1 &form = *fx.form;
    QVERIFY(QDir(fx.folder()).mkdir(QStringLiteral("sub")));
    writeBytes(fx.path("sub/abc.txt"), "abc");
    writeBytes(fx.path("abd.txt"), "abd");
    form.Abrir->setFileName(fx.path("abd.txt"));

    // The name is typed and confirmed before the dialog has read "sub": its
    // completion list would come up once the folder is read.
    auto folderRead = std::make_shared<std::unique_ptr<QSignalSpy>>();
    whenModalOpens([=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        waitUntilListed(dialog);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *model = qobject_cast<QFileSystemModel *>(name->completer()->model());
        QVERIFY(model);
        *folderRead = std::make_unique<QSignalSpy>(model, &QFileSystemModel::directoryLoaded);
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, QStringLiteral("sub/abc.txt"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    form.Abrir1->trigger();
    QCOMPARE(form.windowTitle(), titled(QDir::toNativeSeparators(fx.path("sub/abc.txt"))));
    QVERIFY(*folderRead);
    if ((*folderRead)->isEmpty())
        QVERIFY((*folderRead)->wait());
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activePopupWidget(), nullptr);

    // Opened again, the name field completes as before.
    auto listed = std::make_shared<bool>(false);
    whenModalOpens([=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        waitUntilListed(dialog);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, QStringLiteral("ab"));
        *listed = name->completer()->popup()->isVisible();
        dialog->reject();
    });
    form.Abrir1->trigger();
    QVERIFY(*listed);
}

void TestDocuments::openThenSaveKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    QByteArray all;
    for (int b = 0x00; b <= 0xFF; ++b) {
        if (b != '\r' && b != '\n')
            all.append(char(b));
        if (b == 0x40)
            all.append("\r\n");
    }
    QTest::newRow("every byte") << all << all;
    QTest::newRow("lone LF") << QByteArray("um\ndois\n") << QByteArray("um\r\ndois\r\n");
    QTest::newRow("lone CR") << QByteArray("um\rdois") << QByteArray("um\r\ndois");
    QTest::newRow("rich text markup") << QByteArray("{\\rtf1\\ansi {\\b negrito}}\r\n")
                                      << QByteArray("{\\rtf1\\ansi {\\b negrito}}\r\n");
}

void TestDocuments::openThenSaveKeepsBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    TForm1 &form = *fx.form;
    const QString source = fx.path("origem.rtf"), target = fx.path("alvo.Doc");
    writeBytes(source, file);
    writeBytes(target, "");
    answerFileDialog(source);
    form.Abrir1->trigger();
    answerFileDialog(target);
    form.Salvar1->trigger();
    QCOMPARE(readBytes(target), saved);
}

void TestDocuments::openFailureLeavesEverything_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "nao-existe.txt";
    QTest::newRow("missing folder") << "nada/nao-existe.txt";
    QTest::newRow("a folder") << "pasta";
}

void TestDocuments::openFailureLeavesEverything()
{
    QFETCH(QString, name);
    TForm1 &form = *fx.form;
    QDir(fx.folder()).mkdir("pasta");
    const QString path = fx.path(name);
    form.RichE->setFocus();
    QTest::keyClicks(form.RichE, QStringLiteral("antes"));

    const bool folder = name == "pasta";
    auto seen = answerFileDialog(path, Reply::Accept, 0, folder ? 0 : 3000);
    form.Abrir1->trigger();
    if (folder) {
        // Naming a folder opens it in the dialog; nothing is loaded.
        QVERIFY(seen->stayedOpen);
    } else {
        QVERIFY(seen->message->seen());
        QCOMPARE(seen->message->text(),
                 QString::fromUtf8("Não é possível abrir o arquivo %1.").arg(path));
        QCOMPARE(seen->message->title(), AppTitle);
        QCOMPARE(seen->message->icon(), int(QMessageBox::Critical));
        QCOMPARE(form.Abrir->fileName(), path);
    }
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("antes"));
    QCOMPARE(form.windowTitle(), Untitled);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Only regular files are read: a FIFO, a device or a socket, directly or
// through a link, is refused at once and nothing changes.
void TestDocuments::openRefusesAllButRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("device") << "device";
    QTest::newRow("socket") << "socket";
}

void TestDocuments::openRefusesAllButRegularFiles()
{
    QFETCH(QString, kind);
    TForm1 &form = *fx.form;
    const QString path = fx.path("especial.txt");
    const QByteArray native = QFile::encodeName(path);
    if (kind == "fifo") {
        QVERIFY(::mkfifo(native.constData(), 0644) == 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == "device") {
        if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("a device node cannot be made here (needs root)");
    } else {
        QVERIFY(bindSocket(native));
    }
    form.RichE->setPlainText(QStringLiteral("antes"));

    auto seen = answerFileDialog(path, Reply::Accept, 0, 3000);
    form.Abrir1->trigger();
    QVERIFY(seen->message->seen());
    QCOMPARE(seen->message->text(),
             QString::fromUtf8("Não é possível abrir o arquivo %1.").arg(form.Abrir->fileName()));
    QCOMPARE(seen->message->icon(), int(QMessageBox::Critical));
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("antes"));
    QCOMPARE(form.windowTitle(), Untitled);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A file that grows while it is read is read up to the size it had when it
// was opened.
void TestDocuments::openReadsTheSizeAtOpening()
{
    TForm1 &form = *fx.form;
    const QString path = fx.path("crescente.txt");
    const QByteArray content = oldContent(4 * 1024 * 1024);
    writeBytes(path, content);
    // Grown by a hole of 64 MB as soon as it is first read.
    std::optional<OnFirstRead> grower;
    answerFileDialog(path, Reply::Accept, 0, 0, [&] {
        grower.emplace(path, [](const QByteArray &native) {
            struct stat st {};
            ::stat(native.constData(), &st);
            return ::truncate(native.constData(), st.st_size + 64 * 1024 * 1024) == 0;
        });
    });
    form.Abrir1->trigger();
    QVERIFY(grower && grower->acted());
    grower.reset();
    QCOMPARE(QFileInfo(path).size(), content.size() + 64 * 1024 * 1024);
    QCOMPARE(form.RichE->toPlainText(), DocumentCodec::decode(content));
    QCOMPARE(form.windowTitle(), titled(path));
}

// A file larger than the memory left can hold in the text area is refused
// before it is read, with its size and the limit, and the text as it was.
void TestDocuments::memoryFailureWhileLoadingChangesNothing()
{
    if (!AddressSpaceCap::Usable)
        QSKIP(AddressSpaceCap::Unusable);
    TForm1 &form = *fx.form;
    const QString path = fx.path("enorme.txt");
    QFile huge(path);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(qint64(1) << 30)); // a hole: no room taken
    huge.close();
    form.RichE->setPlainText(QStringLiteral("antes"));

    std::optional<AddressSpaceCap> limit;
    auto seen =
        answerFileDialog(path, Reply::Accept, 0, 3000, [&] { limit.emplace(512LL * 1024 * 1024); });
    form.Abrir1->trigger();
    limit.reset();
    QVERIFY(seen->message->seen());
    // The limit is what the capped address space holds: 512 MB at 18 bytes
    // of room per byte of text, less what the window took meanwhile.
    const QRegularExpression refused(
        QString::fromUtf8("^O arquivo %1 é grande demais para ser aberto: tem 1.024,0 MB, e o "
                          "limite neste computador agora é de 2[5-8],\\d MB\\. O texto não foi "
                          "alterado\\.$")
            .arg(QRegularExpression::escape(path)));
    QVERIFY2(refused.match(seen->message->text()).hasMatch(), qPrintable(seen->message->text()));
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("antes"));
    QCOMPARE(form.windowTitle(), Untitled);
}

void TestDocuments::saveThatCannotCreateTheFile()
{
    TForm1 &form = *fx.form;
    const QString path = fx.path("bloqueado.txt");
    writeBytes(path, "keep");
    form.RichE->setPlainText(QStringLiteral("texto"));

    // The file turns read-only between the dialog's check and the write.
    auto message = std::make_shared<std::optional<MessageCatcher>>();
    answerFileDialog(path, Reply::Accept, 0, 0, [=] {
        QFile::setPermissions(path, QFile::ReadOwner);
        message->emplace(3000);
    });
    form.Salvar1->trigger();
    QVERIFY(message->has_value() && (*message)->seen());
    QCOMPARE((*message)->text(), QString::fromUtf8("Não é possível criar o arquivo %1.").arg(path));
    QCOMPARE(form.Salvar->fileName(), path);
    QCOMPARE(form.windowTitle(), Untitled);
    QCOMPARE(readBytes(path), QByteArray("keep"));
}

void TestDocuments::saveFailingPartWayKeepsOldContent_data()
{
    QTest::addColumn<bool>("secondName");
    QTest::newRow("replaced whole") << false;
    // Rewritten in place: the old content goes back from its copy.
    QTest::newRow("second hard link") << true;
}

void TestDocuments::saveFailingPartWayKeepsOldContent()
{
    QFETCH(bool, secondName);
    TForm1 &form = *fx.form;
    const QString path = fx.path("grande.txt");
    writeBytes(path, "old content");
    QStringList names{"grande.txt"};
    if (secondName) {
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(fx.path("outro.txt")).constData()) == 0);
        names << "outro.txt";
    }
    form.RichE->setPlainText(QString(300000, QLatin1Char('x')));

    // Files may not grow beyond 64 KiB: the write fails part-way, as on a
    // full disk.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    // The program's own start-up, not the test, keeps the signal that the
    // limit raises from ending it.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto seen = answerFileDialog(path, Reply::Accept, 0, 3000);
    form.Salvar1->trigger();
    setrlimit(RLIMIT_FSIZE, &before);

    QVERIFY(seen->message->seen());
    QVERIFY2(seen->message->text().contains(path), qPrintable(seen->message->text()));
    QCOMPARE(seen->message->icon(), int(QMessageBox::Critical));
    QCOMPARE(seen->message->text(), CannotWrite.arg(path));
    QCOMPARE(readBytes(path), QByteArray("old content"));
    QCOMPARE(identityOf(path).links, nlink_t(names.size()));
    QCOMPARE(form.windowTitle(), Untitled);
    QCOMPARE(namesIn(fx.folder()), names);
}

// A real file system filled up: whatever the size of the text, below or
// above the write buffer, the save reports the failure and the old content
// stays byte for byte; a text that fits is saved.
void TestDocuments::saveOnFullDisk_data()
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

void TestDocuments::saveOnFullDisk()
{
    QFETCH(int, size);
    QFETCH(int, free);
    QFETCH(bool, hardLink);
    QFETCH(bool, saved);
    TForm1 &form = *fx.form;
    const QString disk = fx.path("disco");
    SmallFileSystem fs(disk, 2 * 1024 * 1024);
    if (!fs.mounted())
        QSKIP(qPrintable("a small tmpfs cannot be mounted here (needs root): " + fs.error()));
    const QString path = disk + QStringLiteral("/texto.txt");
    const QString other = disk + QStringLiteral("/outro.txt");
    const QByteArray old = oldContent(20000);
    writeBytes(path, old);
    if (hardLink)
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) ==
                0);
    QVERIFY(fs.fillLeaving(free));
    const QStringList names = namesIn(disk);
    const QByteArray text = linesOfSize(size);
    form.RichE->setPlainText(DocumentCodec::decode(text));

    auto seen = answerFileDialog(path, Reply::Accept, 0, 3000);
    form.Salvar1->trigger();
    if (saved) {
        QVERIFY2(!seen->message->seen(), qPrintable(seen->message->text()));
        QCOMPARE(readBytes(path), text);
        QCOMPARE(form.windowTitle(), titled(path));
    } else {
        QVERIFY(seen->message->seen());
        QCOMPARE(seen->message->text(), CannotWrite.arg(path));
        QCOMPARE(seen->message->icon(), int(QMessageBox::Critical));
        QCOMPARE(readBytes(path), old);
        QCOMPARE(form.windowTitle(), Untitled);
    }
    if (hardLink)
        QCOMPARE(readBytes(other), readBytes(path));
    QCOMPARE(namesIn(disk), names);
    if (!saved) // nothing left taking room
        QCOMPARE(fs.freeBytes(), qint64(free));
}

// Owner, group, mode and hard links survive a save; a symbolic link keeps
// pointing at its target, which receives the text.
void TestDocuments::saveKeepsIdentity_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sameInode"); // rewritten in place
    QTest::newRow("another owner") << "owner" << false;
    QTest::newRow("two hard links") << "hard link" << true;
    QTest::newRow("symbolic link") << "symbolic link" << false;
    QTest::newRow("read-only folder") << "read-only folder" << true;
}

void TestDocuments::saveKeepsIdentity()
{
    QFETCH(QString, kind);
    QFETCH(bool, sameInode);
    TForm1 &form = *fx.form;
    const QString folder = fx.path("pasta");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/texto.txt");
    const QString other = folder + QStringLiteral("/outro.txt");
    writeBytes(file, oldContent(5000));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
    QString chosen = file;
    if (kind == "owner") {
        if (::geteuid() != 0)
            QSKIP("giving a file to another owner needs root");
        QVERIFY(::chown(QFile::encodeName(file).constData(), 65534, 65534) == 0);
    } else if (kind == "hard link") {
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) ==
                0);
    } else if (kind == "symbolic link") {
        QVERIFY(QFile::link(file, other));
        chosen = other;
    }
    const Identity before = identityOf(file);
    const QStringList names = namesIn(folder);
    form.RichE->setPlainText(QStringLiteral("novo"));

    // The folder turns read-only after the dialog's check.
    auto seen = answerFileDialog(chosen, Reply::Accept, 0, 3000, [&] {
        if (kind == "read-only folder")
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther);
    });
    form.Salvar1->trigger();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(!seen->message->seen(), qPrintable(seen->message->text()));
    QCOMPARE(readBytes(file), QByteArray("novo"));
    QCOMPARE(readBytes(chosen), QByteArray("novo"));
    if (kind == "hard link")
        QCOMPARE(readBytes(other), QByteArray("novo"));
    if (kind == "symbolic link")
        QVERIFY(QFileInfo(other).isSymLink());
    const Identity after = identityOf(file);
    QCOMPARE(after.owner, before.owner);
    QCOMPARE(after.group, before.group);
    QCOMPARE(after.mode, before.mode);
    QCOMPARE(after.links, before.links);
    QCOMPARE(after.inode == before.inode, sameInode);
    QCOMPARE(namesIn(folder), names);
    const QString copies =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/velmorath/copias";
    QCOMPARE(namesIn(copies), QStringList());
}

void TestDocuments::unrepresentableCharacterRefusesSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << QStringLiteral("texto.txt");
    // Placeholders in the name must not take the line and column.
    QTest::newRow("name with %1") << QStringLiteral("rel%1 %5.txt");
}

void TestDocuments::unrepresentableCharacterRefusesSave()
{
    QFETCH(QString, name);
    TForm1 &form = *fx.form;
    const QString path = fx.path(name);
    writeBytes(path, "old");
    const QString text = QString::fromUtf8("linha um\nab😀 中文");
    form.RichE->setPlainText(text);

    auto seen = answerFileDialog(path, Reply::Accept, 0, 3000);
    form.Salvar1->trigger();
    QVERIFY(seen->message->seen());
    const QString message = seen->message->text();
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(QString::fromUtf8("linha 2, coluna 3")), qPrintable(message));
    QVERIFY2(message.contains(QString::fromUtf8("😀")), qPrintable(message));
    QCOMPARE(readBytes(path), QByteArray("old"));
    QCOMPARE(form.RichE->toPlainText(), text);
    QCOMPARE(form.windowTitle(), Untitled);
}

void TestDocuments::saveKeepsPermissions()
{
    TForm1 &form = *fx.form;
    const QString path = fx.path("perm.txt");
    writeBytes(path, "old");
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QFile::setPermissions(path, permissions);
    form.RichE->setPlainText(QStringLiteral("novo"));
    answerFileDialog(path);
    form.Salvar1->trigger();
    QCOMPARE(readBytes(path), QByteArray("novo"));
    // Owner, group and others; the "user" bits mirror whoever runs the test.
    QCOMPARE(QFile::permissions(path) & 0xF0FF, permissions & 0xF0FF);
}

// The open dialog yields the file a link points to; the save dialog returns
// the link itself, and the save writes through it, leaving the link a link.
void TestDocuments::linksAreFollowedByOpenNotBySaveDialog()
{
    TForm1 &form = *fx.form;
    const QString target = fx.path("alvo.txt"), link = fx.path("atalho.txt");
    writeBytes(target, "alvo");
    QVERIFY(QFile::link(target, link));

    answerFileDialog(link);
    form.Abrir1->trigger();
    QCOMPARE(form.Abrir->fileName(), target);
    QCOMPARE(form.windowTitle(), titled(target));

    form.RichE->setPlainText(QStringLiteral("novo"));
    answerFileDialog(link);
    form.Salvar1->trigger();
    QCOMPARE(form.Salvar->fileName(), link);
    QCOMPARE(form.windowTitle(), titled(link));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(target), QByteArray("novo"));
}

void TestDocuments::printsWholeTextUnderOpenDialogName()
{
    TForm1 &form = *fx.form;
    const QString source = fx.path("carta.txt"), pdf = fx.path("out.pdf");
    QByteArray lines;
    for (int i = 1; i <= 150; ++i)
        lines += "linha n\xFAmero " + QByteArray::number(i) + "\r\n";
    writeBytes(source, lines);
    answerFileDialog(source);
    form.Abrir1->trigger();
    form.Novo1->trigger(); // the job keeps the open dialog's name
    form.RichE->setPlainText(QString::fromLatin1(lines).replace("\r\n", "\n"));

    QPrinter *printer = form.imprimir->printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    auto shown = std::make_shared<QString>();
    whenModalOpens([shown](QWidget *modal) {
        *shown = modal->metaObject()->className();
        // Confirm without the dialog copying its own printer choice over the
        // PDF output.
        static_cast<QDialog *>(modal)->done(QDialog::Accepted);
    });
    form.Imprimir1->trigger();
    QCOMPARE(*shown, QStringLiteral("QPrintDialog"));
    QVERIFY(!form.imprimir->testOption(QAbstractPrintDialog::PrintToFile));
    QVERIFY(!form.imprimir->testOption(QAbstractPrintDialog::PrintPageRange));
    QVERIFY(!form.imprimir->testOption(QAbstractPrintDialog::PrintSelection));
    QVERIFY(QFileInfo::exists(pdf));
    QCOMPARE(pdfInfo(pdf, "Title"), source);
    QVERIFY2(pdfInfo(pdf, "Pages").toInt() >= 2, qPrintable(pdfInfo(pdf, "Pages")));
    const QString printed = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(printed.contains(QString::fromUtf8("linha número 1\n")),
             qPrintable(printed.left(200)));
    QVERIFY(printed.contains(QString::fromUtf8("linha número 150")));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestDocuments::cancelledPrintPrintsNothing()
{
    TForm1 &form = *fx.form;
    const QString pdf = fx.path("nada.pdf");
    form.RichE->setPlainText(QStringLiteral("texto"));
    QPrinter *printer = form.imprimir->printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    whenModalOpens([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    form.Imprimir1->trigger();
    QVERIFY(!QFileInfo::exists(pdf));

    // Before any Open the job has no title.
    whenModalOpens([](QWidget *modal) { static_cast<QDialog *>(modal)->done(QDialog::Accepted); });
    form.Imprimir1->trigger();
    QVERIFY(QFileInfo::exists(pdf));
    QCOMPARE(pdfInfo(pdf, "Title"), QString());
}

// A print that cannot happen is reported, never passed over: with no
// printer configured, or with an output that cannot be written. A print
// that works reports nothing.
void TestDocuments::printFailuresReachTheErrorBox_data()
{
    QTest::addColumn<QString>("output"); // empty: the printer the dialog offers
    QTest::addColumn<QString>("error");  // empty: none expected
    QTest::newRow("no printer configured")
        << QString() << QString::fromUtf8("A impressora selecionada não é válida.");
    QTest::newRow("file in a missing folder")
        << "falta/saida.pdf" << QString::fromUtf8("Erro ao imprimir em ");
    QTest::newRow("file") << "saida.pdf" << QString();
}

void TestDocuments::printFailuresReachTheErrorBox()
{
    QFETCH(QString, output);
    QFETCH(QString, error);
    TForm1 &form = *fx.form;
    form.RichE->setPlainText(QStringLiteral("texto"));
    QPrinter *printer = form.imprimir->printer();
    const QString pdf = output.isEmpty() ? QString() : fx.path(output);
    if (pdf.isEmpty()) {
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("a printer is configured on this machine");
    } else {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
    }
    // The error box is caught once the print dialog has gone.
    auto message = std::make_shared<std::optional<MessageCatcher>>();
    whenModalOpens([usePdf = !pdf.isEmpty(), caught = std::weak_ptr(message)](QWidget *modal) {
        auto *dialog = static_cast<QDialog *>(modal);
        if (!usePdf) {
            // As a user would: OK in the dialog, on whatever it offers.
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            if (ok && ok->isEnabled())
                QTest::mouseClick(ok, Qt::LeftButton);
        }
        // With a PDF output, confirmed without the dialog putting its printer
        // in the file's place.
        if (dialog->isVisible())
            dialog->done(QDialog::Accepted);
        if (const auto message = caught.lock())
            message->emplace(3000);
    });
    form.Imprimir1->trigger();
    QVERIFY(message->has_value());
    const MessageCatcher &box = **message;
    if (error.isEmpty()) {
        QVERIFY2(!box.seen(), qPrintable(box.text()));
        QVERIFY(QFileInfo(pdf).size() > 0);
        return;
    }
    QVERIFY(box.seen());
    QCOMPARE(box.icon(), int(QMessageBox::Critical));
    QVERIFY2(box.text().startsWith(error), qPrintable(box.text()));
    if (!pdf.isEmpty())
        QVERIFY2(box.text().contains(pdf), qPrintable(box.text()));
    QVERIFY(pdf.isEmpty() || !QFileInfo::exists(pdf));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestDocuments::breakOpportunitiesOnlyInLongRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("added");
    const QString run(PrintBreaks::LongRun, QLatin1Char('m'));
    QTest::newRow("short") << QStringLiteral("curto") << 0;
    QTest::newRow("a run just long enough to stay") << run + QStringLiteral(" fim") << 0;
    QTest::newRow("long words with spaces") << (run + QLatin1Char(' ')).repeated(20) << 0;
    // From the run's LongRun-th character on, one every Spacing characters.
    QTest::newRow("one character past") << run + QStringLiteral("x") << 1;
    QTest::newRow("a long run") << run + QString(80, QLatin1Char('x')) << 10;
    QTest::newRow("NUL bytes") << QString(PrintBreaks::LongRun + 17, QChar(0)) << 3;
    QTest::newRow("runs after a space start again")
        << run + QStringLiteral("x ") + run + QStringLiteral("yy") << 2;
    // -1: where a cluster would be split the opportunity moves on.
    QTest::newRow("combining marks stay on their letter")
        << run + QStringLiteral("ae\u0301").repeated(30) << -1;
    QTest::newRow("surrogate pairs stay whole")
        << run + QStringLiteral("a\U0001F600").repeated(30) << -1;
}

// Zero-width spaces go only into runs without white space longer than
// LongRun, at most Spacing characters apart, never inside a cluster; taking
// them out gives the text back.
void TestDocuments::breakOpportunitiesOnlyInLongRuns()
{
    QFETCH(QString, text);
    QFETCH(int, added);
    const QString broken = PrintBreaks::withBreakOpportunities(text);
    if (added >= 0)
        QCOMPARE(broken.count(QChar(0x200b)), added);
    else
        QVERIFY(broken.count(QChar(0x200b)) > 0);
    QCOMPARE(QString(broken).remove(QChar(0x200b)), text);
    for (qsizetype at = broken.indexOf(QChar(0x200b)); at >= 0;
         at = broken.indexOf(QChar(0x200b), at + 1)) {
        QVERIFY(!broken[at + 1].isMark());
        QVERIFY(!broken[at + 1].isLowSurrogate());
    }
}

// Qt's layout takes time growing with the square of a run without a break
// opportunity: a megabyte without a space took about a minute to print.
void TestDocuments::printsALineWithoutSpaces()
{
    TForm1 &form = *fx.form;
    const QString pdf = fx.path("linha.pdf");
    QString line;
    while (line.size() < 400'000)
        line += QString::fromUtf8("coraçãopãoavô");
    form.RichE->setPlainText(line);
    QPrinter *printer = form.imprimir->printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    whenModalOpens([](QWidget *modal) { static_cast<QDialog *>(modal)->done(QDialog::Accepted); });
    form.Imprimir1->trigger();
    // Page by page, without the page number Qt prints under each.
    QString printed;
    const QStringList pages = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (int page = 0; page < pages.size(); ++page) {
        QStringList rows = pages[page].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!rows.isEmpty() && rows.last() == QString::number(page + 1))
            rows.removeLast();
        printed += rows.join(QString());
    }
    printed.remove(QChar(0x200b));
    qsizetype differ = 0;
    while (differ < printed.size() && differ < line.size() && printed[differ] == line[differ])
        ++differ;
    QVERIFY2(printed == line, qPrintable(QStringLiteral("from %1: \"%2\", printed \"%3\"")
                                             .arg(differ)
                                             .arg(line.mid(differ, 20), printed.mid(differ, 20))));
}

void TestDocuments::printCarriesFontAndColours()
{
    TForm1 &form = *fx.form;
    const QString pdf = fx.path("cores.pdf");
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(14);
    font.setBold(true);
    form.RichE->setFont(font);
    QPalette colours = form.RichE->palette();
    colours.setColor(QPalette::Base, QColor(255, 255, 0));
    colours.setColor(QPalette::Text, QColor(0, 0, 255));
    form.RichE->setPalette(colours);
    form.RichE->setPlainText(QString(8, QLatin1Char('M')));
    form.RichE->selectAll();
    form.RichE->setAlignment(Qt::AlignRight);

    QPrinter *printer = form.imprimir->printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    whenModalOpens([](QWidget *modal) { static_cast<QDialog *>(modal)->done(QDialog::Accepted); });
    form.Imprimir1->trigger();

    QVERIFY2(run(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("DejaVuSerif-Bold")),
             "the text area's font is printed");
    const QString image = fx.path("page");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), pdf, image});
    const QImage page(image + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // Background inside the margins, and ink only on the right half.
    QCOMPARE(page.pixelColor(page.width() / 2, page.height() / 2), QColor(255, 255, 0));
    int blueLeft = 0, blueRight = 0;
    for (int y = 0; y < page.height() / 4; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                ++(x < page.width() / 2 ? blueLeft : blueRight);
        }
    }
    QVERIFY2(blueRight > 0 && blueLeft < blueRight / 4,
             qPrintable(QStringLiteral("blue left %1, right %2").arg(blueLeft).arg(blueRight)));
}

void TestDocuments::newResetsLookButKeepsStyleAndDialogs()
{
    TForm1 &form = *fx.form;
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(20);
    font.setBold(true);
    font.setUnderline(true);
    form.RichE->setFont(font);
    QPalette colours = form.RichE->palette();
    colours.setColor(QPalette::Base, Qt::blue);
    colours.setColor(QPalette::Text, Qt::red);
    form.RichE->setPalette(colours);
    form.RichE->setPlainText(QStringLiteral("descartado"));
    form.Abrir->setFileName(fx.path("x.txt"));
    form.Salvar->setFilterIndex(3);

    form.Novo1->trigger();
    QVERIFY(form.RichE->toPlainText().isEmpty());
    QCOMPARE(form.RichE->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(form.RichE->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(form.RichE->font().family(), QStringLiteral("Arial"));
    QCOMPARE(form.RichE->font().pointSize(), 10);
    QVERIFY(form.RichE->font().bold());
    QVERIFY(form.RichE->font().underline());
    QCOMPARE(form.Abrir->fileName(), fx.path("x.txt"));
    QCOMPARE(form.Salvar->filterIndex(), 3);
}

void TestDocuments::busyCursorOnlyWhileReading()
{
    TForm1 &form = *fx.form;
    const QString path = fx.path("a.txt");
    writeBytes(path, "abc");
    auto during = std::make_shared<int>(-1);
    const auto watch = connect(form.RichE, &QTextEdit::textChanged, this, [during] {
        const QCursor *cursor = QApplication::overrideCursor();
        *during = cursor ? int(cursor->shape()) : -1;
    });
    form.loadDocument(path);
    disconnect(watch);
    QCOMPARE(*during, int(Qt::WaitCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY_THROWS_EXCEPTION(CommandError, form.loadDocument(fx.path("missing")));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestDocuments::openInPiecesKeepsEveryLineEnd_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("CR LF split between pieces") << filler(Piece - 1) + "\r\nfim";
    QTest::newRow("lone CR ending a piece") << filler(Piece - 1) + "\rfim";
    QTest::newRow("lone LF starting a piece") << filler(Piece) + "\nfim";
    QTest::newRow("NUL and undefined bytes across pieces")
        << filler(Piece - 3) + QByteArray("\0\x81\x8D\x8F\x90\x9D\0", 7) + filler(Piece);
    QTest::newRow("three pieces and a bit") << filler(3 * Piece + 17);
    QTest::newRow("a long paragraph across pieces")
        << filler(Piece - 20000) + QByteArray(45000, 'y') + "\r\n" + filler(3000);
    QTest::newRow("paragraphs wider than the area")
        << filler(Piece - 9).replace("\r\n", " ") + "\r\n\r\n" + filler(Piece).replace("\r\n", " ");
}

// A file larger than a piece reads as the whole-file decoder reads it, with
// one change event, the caret at the start and no undo history.
void TestDocuments::openInPiecesKeepsEveryLineEnd()
{
    QFETCH(QByteArray, file);
    TForm1 &form = *fx.form;
    const QString path = fx.path("grande.txt");
    writeBytes(path, file);
    form.RichE->setFocus();
    QTest::keyClicks(form.RichE, QStringLiteral("antes"));
    QVERIFY(form.RichE->document()->isUndoAvailable());

    QSignalSpy changes(form.RichE, &QTextEdit::textChanged);
    answerFileDialog(path);
    form.Abrir1->trigger();
    QCOMPARE(changes.count(), 1);
    QVERIFY(textOf(form) == DocumentCodec::decode(file));
    QCOMPARE(form.RichE->textCursor().position(), 0);
    QCOMPARE(caretPanel(form), QStringLiteral("Linha: 1  Caracter: 1"));
    QVERIFY(!form.RichE->document()->isUndoAvailable());
    QCOMPARE(form.windowTitle(), titled(path));

    // Rows are counted from the pieces as they go in: the same as counting
    // the text once it is in.
    QList<int> counted;
    for (QTextBlock block = form.RichE->document()->begin(); block.isValid(); block = block.next())
        counted << block.lineCount();
    form.RichE->screenLayout()->setLongParagraph(ScreenLayout::DefaultLongParagraph);
    QList<int> recounted;
    for (QTextBlock block = form.RichE->document()->begin(); block.isValid(); block = block.next())
        recounted << block.lineCount();
    QCOMPARE(counted, recounted);
}

void TestDocuments::longWorkShowsProgress_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::newRow("open") << "open" << QString::fromUtf8("Abrindo…");
    QTest::newRow("paste") << "paste" << QString::fromUtf8("Colando…");
    QTest::newRow("save") << "save" << QString::fromUtf8("Gravando…");
    QTest::newRow("print") << "print" << QString::fromUtf8("Imprimindo…");
}

// Long commands on large texts show their progress window, and the text area
// keeps painting while text goes in. The window's delay is shortened so the
// test needs no timing.
void TestDocuments::longWorkShowsProgress()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    TForm1 &form = *fx.form;
    const QByteArray large = filler(Piece - 1) + "\r\n" + filler(2 * Piece);
    const QString expected = DocumentCodec::decode(large);
    std::optional<ProgressWatch> watch;
    if (command == "open") {
        const QString path = fx.path("grande.txt");
        writeBytes(path, large);
        answerFileDialog(path);
        watch.emplace(form.RichE->viewport());
        form.Abrir1->trigger();
        QVERIFY(textOf(form) == expected);
    } else if (command == "paste") {
        form.RichE->setFocus();
        QTest::keyClicks(form.RichE, QStringLiteral("antesdepois"));
        QTextCursor cursor = form.RichE->textCursor();
        cursor.setPosition(5);
        cursor.setPosition(6, QTextCursor::KeepAnchor); // "d"
        form.RichE->setTextCursor(cursor);
        form.Copiar1->trigger();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(large));
        QSignalSpy changes(form.RichE, &QTextEdit::textChanged);
        watch.emplace(form.RichE->viewport());
        form.Colar1->trigger();
        QCOMPARE(changes.count(), 1);
        QVERIFY(textOf(form) == QStringLiteral("antes") + expected + QStringLiteral("epois"));
        // The whole paste is one step to undo and redo.
        form.RichE->undo();
        QCOMPARE(textOf(form), QStringLiteral("antesdepois"));
        form.RichE->redo();
        QVERIFY(textOf(form) == QStringLiteral("antes") + expected + QStringLiteral("epois"));
    } else if (command == "save") {
        form.RichE->setPlainText(expected);
        const QString path = fx.path("gravado.txt");
        writeBytes(path, "");
        answerFileDialog(path);
        watch.emplace(form.RichE->viewport());
        form.Salvar1->trigger();
        QCOMPARE(readBytes(path), large);
    } else {
        form.RichE->setPlainText(DocumentCodec::decode(filler(Piece / 3)));
        const QString pdf = fx.path("grande.pdf");
        QPrinter *printer = form.imprimir->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        whenModalOpens(
            [](QWidget *modal) { static_cast<QDialog *>(modal)->done(QDialog::Accepted); });
        watch.emplace(form.RichE->viewport());
        form.Imprimir1->trigger();
        QVERIFY(QFileInfo::exists(pdf));
    }
    QCOMPARE(watch->captions, QStringList{caption});
    QCOMPARE(watch->titles, QStringList{AppTitle});
    QVERIFY(watch->modal);
    // The windows keep painting: the bar moves, and pasted text shows up as
    // it goes in (an opened file shows once whole, the old text until then).
    if (command == "open" || command == "paste")
        QVERIFY2(watch->progressPaints > 1, "the progress window painted as the work went on");
    if (command == "paste")
        QVERIFY2(watch->areaPaints > 0, "the text area painted while text went in");
    for (QProgressDialog *window : form.findChildren<QProgressDialog *>())
        QVERIFY(!window->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

VELMORATH_TEST_MAIN(TestDocuments)
#include "tst_documents.moc"
