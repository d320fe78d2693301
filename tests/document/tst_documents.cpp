// New, Open, Save and Save As through the real window, its dialogs and real
// files: what each dialog offers and keeps, the title, and what the window
// does when the file code refuses or fails (what the file code does with
// each fault is tested without the window, in tst_documentfile).
#include "document/FileFaults.h"
#include "document/tst_documents_fixture.h"

#include "document/DocumentCodec.h"

#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <optional>
#include <sys/stat.h>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// Expected texts of the open dialog's type list, compared entry by entry, so order, case and even
// the trailing space count. Filter indexes are 1-based positions in it: 2 is "Documentos
// (*.Doc):".
const QStringList OpenTypes = {
    QString::fromUtf8("Arquivos de texto (*.txt):"), QString::fromUtf8("Documentos (*.Doc):"),
    QString::fromUtf8("Rich Text (*.Rft):"),         QString::fromUtf8("Arquivos HTML (*.HTML):"),
    QString::fromUtf8("Todos os formatos: "),        QString::fromUtf8("Todas: (*.*)")};
const QStringList SaveTypes = {
    QString::fromUtf8("Arquivos de Texto (*.txt):"), QString::fromUtf8("Documentos (*.Doc):"),
    QString::fromUtf8("Rich Text (*.Rtf):"), QString::fromUtf8("Arquivos html:"),
    QString::fromUtf8("Todos os Formatos:")};

// %1 stays in the constant and is filled in by saveFailureLeavesEverything, because the path
// differs from row to row.
const QString CannotWrite =
    QString::fromUtf8("Não é possível gravar o arquivo %1. O conteúdo anterior foi mantido.");

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so every row starts
// with a new window, empty dialog memory and an empty folder. Within a test, the answer to a
// dialog is set up first, then the menu action is triggered, and the results are checked once the
// action returns.
class TestDocuments : public QObject {
    Q_OBJECT
    WindowFixture fx;

private slots:
    // A failed check here makes Qt Test skip the test function, so the tests can use the form
    // without testing it first.
    void init() { QVERIFY(fx.start()); }
    void cleanup() { fx.stop(); }

    void titleFollowsNewOpenAndSaveOnly();
    void eachDialogRemembersItsOwnNameAndType();
    void fileDialogLeavesNoSharedHistory();
    void saveDialogRefusesNames_data();
    void saveDialogRefusesNames();
    void saveDialogAddsTxtAndKeepsCurrentFolder();
    void fileTypesMatchWithoutRegardToCase();
    void completionListDoesNotOutliveTheDialog();
    void openThenSaveKeepsBytes_data();
    void openThenSaveKeepsBytes();
    void openRefusalLeavesEverything_data();
    void openRefusalLeavesEverything();
    void saveFailureLeavesEverything_data();
    void saveFailureLeavesEverything();
    void linksAreFollowedByOpenNotBySaveDialog();
    void newResetsLookButKeepsStyleAndDialogs();
};

// Walks one window through a chain of commands, so each title check depends on the steps before
// it: Open and Salvar set the title, Novo resets it, and Salvar Tudo or a cancelled dialog leaves
// it alone.
void TestDocuments::titleFollowsNewOpenAndSaveOnly()
{
    TForm1 &form = *fx.form;
    const QString a = fx.path("a.txt"), b = fx.path("b.txt"), c = fx.path("c.txt");
    // 0xE1 is "á" in Windows-1252. The same single byte must come back in b.txt and c.txt below;
    // UTF-8 output would give two bytes instead.
    writeBytes(a, "Ol\xE1");
    writeBytes(b, "old b");
    writeBytes(c, "old c");
    QCOMPARE(form.windowTitle(), Untitled);

    // Save As of a never-saved text leaves the untitled caption.
    form.RichE->setPlainText(QStringLiteral("first"));
    // This only arms a handler for the next modal window. It has to come before the trigger, which
    // does not return until the dialog has been answered.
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

    // Same command as the first save, now with a titled text: the bytes go to c.txt while the
    // title stays on b.txt.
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

// The two dialogs keep separate memories of name, folder and filter. The steps build on each
// other: an accepted answer changes what the next dialog of the same kind offers, and nothing else
// does.
void TestDocuments::eachDialogRemembersItsOwnNameAndType()
{
    TForm1 &form = *fx.form;
    const QString doc = fx.path("carta.doc"), copy = fx.path("copia.txt");
    writeBytes(doc, "carta");
    // The save dialog refuses a name that does not exist yet (the "new file" row of
    // saveDialogRefusesNames), so a test that saves successfully has to create its target first.
    writeBytes(copy, "");

    // Picks entry 2 and accepts. The returned record is filled in while the action runs, so its
    // fields mean nothing before the trigger below.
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
    // Still the home folder, although the open dialog has just moved to the temporary one: the
    // folder is not shared between the dialogs either.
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
    // The folder, name and filter all come from the accepted carta.doc, not from other.txt and
    // type 3, which were entered and then cancelled.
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

// Qt's file dialog writes its history, folder and view to settings shared
// by every Qt program (a file here, the registry on Windows) when it goes;
// this program keeps no state between runs.
void TestDocuments::fileDialogLeavesNoSharedHistory()
{
    const QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/QtProject.conf");
    {
        // The inner block matters: Qt saves these settings when the dialog is destroyed, so the
        // checks must come after its closing brace. The history and the selected file give it
        // something to save.
        QFileDialog dialog(nullptr, QStringLiteral("Abrir"), fx.folder());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setHistory({fx.folder()});
        dialog.selectFile(fx.path("carta.txt"));
    }
    // Looks for the file and then for keys read through QSettings. A QtProject.conf already
    // present in this configuration folder would fail the test as well.
    QVERIFY2(!QFileInfo::exists(shared), qPrintable(shared));
    QVERIFY(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).allKeys().isEmpty());
}

void TestDocuments::saveDialogRefusesNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prepare");
    // A name that does not exist is refused even in a writable folder: this dialog only saves over
    // existing files.
    QTest::newRow("new file") << "novo.txt"
                              << "";
    QTest::newRow("missing folder") << "nada/novo.txt"
                                    << "";
    QTest::newRow("read-only file") << "somente.txt"
                                    << "read-only file";
    QTest::newRow("write-protected folder") << "fechada/texto.txt"
                                            << "read-only folder";
}

// In every row the dialog itself must refuse: it stays open and shows a message titled "Salvar",
// where an error from the command would carry the application's title. Since nothing is accepted,
// the remembered file name stays empty.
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
        // The file is created before the folder loses its write permission, as it could not be
        // added afterwards. It stays writable itself, so the folder alone is the reason for the
        // refusal.
        QVERIFY(QDir(fx.folder()).mkdir("fechada"));
        writeBytes(path, "keep");
        QFile::setPermissions(QFileInfo(path).absolutePath(),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther);
    }
    form.RichE->setPlainText(QStringLiteral("texto"));

    auto seen = answerFileDialog(path, Reply::Accept, 0, 3000);
    form.Salvar1->trigger();
    // Gives the folder its write permission back before the first check, because a failing check
    // returns at once and would leave a folder that cannot be emptied. In the missing-folder row
    // there is nothing to change and the call simply fails.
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
    // Longer than the new text on purpose: a save that did not truncate would leave "new content
    // that is longer" in the file.
    writeBytes(target, "old content that is longer");
    const QString before = QDir::currentPath();
    form.RichE->setPlainText(QStringLiteral("new"));

    // "destino" is typed without a suffix, and destino.txt is the file that must be overwritten.
    auto seen = answerFileDialog(fx.path("destino"), Reply::Accept, 0, 300);
    form.Salvar1->trigger();
    // Waits longer than the 300 ms in which a message box would be caught, so a late question or
    // error still counts as seen.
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
    // One file for each case the patterns must handle; g.bin fits none of the named types and may
    // appear only under the last entry.
    for (const char *name : {"A.TXT", "b.txt", "c.doc", "D.Doc", "e.Html", "f.rft", "g.bin"})
        writeBytes(fx.path(name), "x");
    // The dialog opens in the folder of its remembered name. Without this it would list the home
    // folder.
    form.Abrir->setFileName(fx.path("b.txt"));

    // Shared because the handler keeps its own copies of what it captures; the pointer lets it
    // fill a list that the test reads afterwards.
    auto lists = std::make_shared<QList<QStringList>>();
    whenModalOpens([lists](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        // Home selects the first entry whatever was selected before, then each Down moves one type
        // on. The list is read only after it has settled, as the filter takes effect with a delay.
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
    // Makes the dialog start in the temporary folder, against which the relative name
    // "sub/abc.txt" is resolved.
    form.Abrir->setFileName(fx.path("abd.txt"));

    // The name is typed and confirmed before the dialog has read "sub": its
    // completion list would come up once the folder is read.
    auto folderRead = std::make_shared<std::unique_ptr<QSignalSpy>>();
    whenModalOpens([=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        waitUntilListed(dialog);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The completer's own model reads "sub" in the background, so its directoryLoaded signal
        // marks the moment when a late completion list could appear.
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
    // The folder may have been read before the dialog closed. Waiting is needed only when the
    // signal has not come yet; waiting regardless would time out.
    if ((*folderRead)->isEmpty())
        QVERIFY((*folderRead)->wait());
    // Lets whatever the signal has queued run first; otherwise the popup check could pass merely
    // because it came too early.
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
        // "ab" matches abd.txt in the starting folder, so the completion list must show while the
        // dialog is still open.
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
    // Builds 256 bytes in two lines: 63 bytes up to 0x40, a CR LF, then the 191 bytes from 0x41 to
    // 0xFF. CR and LF are left out as single bytes because a lone one is saved as CR LF, which the
    // next two rows cover.
    for (int b = 0x00; b <= 0xFF; ++b) {
        if (b != '\r' && b != '\n')
            all.append(char(b));
        if (b == 0x40)
            all.append("\r\n");
    }
    QTest::newRow("every byte") << all << all;
    QTest::newRow("lone LF") << QByteArray("um\ndois\n") << QByteArray("um\r\ndois\r\n");
    // The last line has no line break and must not gain one on saving.
    QTest::newRow("lone CR") << QByteArray("um\rdois") << QByteArray("um\r\ndois");
    QTest::newRow("rich text markup") << QByteArray("{\\rtf1\\ansi {\\b negrito}}\r\n")
                                      << QByteArray("{\\rtf1\\ansi {\\b negrito}}\r\n");
}

void TestDocuments::openThenSaveKeepsBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    TForm1 &form = *fx.form;
    // The suffixes differ on purpose: neither reading a .rtf nor writing a .Doc may change the
    // bytes, so markup is handled as plain text.
    const QString source = fx.path("origem.rtf"), target = fx.path("alvo.Doc");
    writeBytes(source, file);
    writeBytes(target, "");
    answerFileDialog(source);
    form.Abrir1->trigger();
    answerFileDialog(target);
    form.Salvar1->trigger();
    QCOMPARE(readBytes(target), saved);
}

// An Open that reads nothing leaves the text, the title and the cursor as
// they were: a missing file or folder and a file that is not a regular one
// are refused through the error box; a folder's name opens the folder in the
// dialog.
void TestDocuments::openRefusalLeavesEverything_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "nao-existe.txt"
                                  << "missing";
    QTest::newRow("missing folder") << "nada/nao-existe.txt"
                                    << "missing";
    QTest::newRow("a folder") << "pasta"
                              << "folder";
    // An ordinary open of a FIFO without a writer blocks, so this row also shows that the command
    // comes back.
    QTest::newRow("FIFO") << "especial.txt"
                          << "fifo";
}

void TestDocuments::openRefusalLeavesEverything()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    TForm1 &form = *fx.form;
    const QString path = fx.path(name);
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    if (kind == "fifo")
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    form.RichE->setFocus();
    QTest::keyClicks(form.RichE, QStringLiteral("antes"));

    const bool folder = kind == "folder";
    // A folder's name brings up no message box, so none is waited for. The helper cancels the
    // dialog that stays open, which lets the trigger return.
    auto seen = answerFileDialog(path, Reply::Accept, 0, folder ? 0 : 3000);
    form.Abrir1->trigger();
    if (folder) {
        // Naming a folder opens it in the dialog; nothing is loaded.
        QVERIFY(seen->stayedOpen);
    } else {
        QVERIFY(seen->message->seen());
        QCOMPARE(seen->message->text(),
                 QString::fromUtf8("Não é possível abrir o arquivo %1.").arg(path));
        // The application's title, not "Abrir", shows that the dialog accepted the name and the
        // command then refused it. That is also why the dialog remembers the path although nothing
        // was loaded.
        QCOMPARE(seen->message->title(), AppTitle);
        QCOMPARE(seen->message->icon(), int(QMessageBox::Critical));
        QCOMPARE(form.Abrir->fileName(), path);
    }
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("antes"));
    QCOMPARE(form.windowTitle(), Untitled);
    // The mouse pointer: a wait cursor set during the attempt must be gone after a refusal too.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A save that fails, through either command, leaves the text, the title and
// the file as they were and says why through the error box.
void TestDocuments::saveFailureLeavesEverything_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error"); // %1: the file's path
    // The file turns read-only between the dialog's check and the write.
    QTest::newRow("Salvar, file turned read-only")
        << "Salvar1"
        << "read-only" << QString::fromUtf8("Não é possível criar o arquivo %1.");
    QTest::newRow("Salvar, full disk") << "Salvar1"
                                       << "full disk" << CannotWrite;
    QTest::newRow("Salvar Tudo, full disk") << "SalvarTudo1"
                                            << "full disk" << CannotWrite;
    // The window feeds the encoder paragraph by paragraph: the line and
    // column are counted across them.
    QTest::newRow("Salvar, character outside the code page")
        << "Salvar1"
        << "code page"
        << QString::fromUtf8("Não é possível salvar o arquivo %1: o caractere \"😀\" (U+1F600) da "
                             "linha 2, coluna 3, não existe na página de código Windows-1252. "
                             "Nada foi gravado.");
}

void TestDocuments::saveFailureLeavesEverything()
{
    QFETCH(QString, command);
    QFETCH(QString, fault);
    QFETCH(QString, error);
    TForm1 &form = *fx.form;
    std::optional<SmallFileSystem> disk;
    QString path = fx.path("texto.txt");
    if (fault == "full disk") {
        disk.emplace(fx.path("disco"), 2 * 1024 * 1024);
        if (!disk->mounted())
            QSKIP(
                qPrintable("a small tmpfs cannot be mounted here (needs root): " + disk->error()));
        path = fx.path("disco/texto.txt");
    }
    // The order matters: the old content is written while there is room, and only then is the disk
    // filled to the last byte.
    const QByteArray old = oldContent(20000);
    writeBytes(path, old);
    if (disk)
        QVERIFY(disk->fillLeaving(0));
    const QString text = fault == "code page" ? QString::fromUtf8("linha um\nab😀 中文")
                                              : DocumentCodec::decode(linesOfSize(65536));
    form.RichE->setPlainText(text);

    auto message = std::make_shared<std::optional<MessageCatcher>>();
    // The callback runs after the dialog has accepted the name and before the command writes.
    // Removing the write permission any earlier would make the dialog refuse the file, and the
    // write would never be tried.
    answerFileDialog(path, Reply::Accept, 0, 0, [=] {
        if (fault == "read-only")
            QFile::setPermissions(path, QFile::ReadOwner);
        // Starts looking for the message box only now, so what it catches is the command's error
        // and not something the dialog showed.
        message->emplace(3000);
    });
    (command == "Salvar1" ? form.Salvar1 : form.SalvarTudo1)->trigger();
    QVERIFY(message->has_value() && (*message)->seen());
    QCOMPARE((*message)->text(), error.arg(path));
    QCOMPARE((*message)->title(), AppTitle);
    QCOMPARE((*message)->icon(), int(QMessageBox::Critical));
    // The dialog had accepted the name before the write failed, so it keeps the path while the
    // window stays untitled.
    QCOMPARE(form.Salvar->fileName(), path);
    QCOMPARE(form.windowTitle(), Untitled);
    QVERIFY(form.RichE->toPlainText() == text);
    QCOMPARE(readBytes(path), old);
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
    // Saving by putting a new file in the link's place would pass the title check but turn the
    // link into a regular file and leave the target with "alvo".
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(target), QByteArray("novo"));
}

// Novo puts back the colours, font family and size, but keeps bold and underline and does not
// touch what the two dialogs remember.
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
    // QFont reports the family that was asked for, so this holds even where Arial is not
    // installed.
    QCOMPARE(form.RichE->font().family(), QStringLiteral("Arial"));
    QCOMPARE(form.RichE->font().pointSize(), 10);
    QVERIFY(form.RichE->font().bold());
    QVERIFY(form.RichE->font().underline());
    QCOMPARE(form.Abrir->fileName(), fx.path("x.txt"));
    QCOMPARE(form.Salvar->filterIndex(), 3);
}

VELMORATH_TEST_MAIN(TestDocuments)
#include "tst_documents.moc"
