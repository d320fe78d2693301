// New, Open, Save, Save As and Print through the real window, its dialogs and
// real files.
#include "tst_documents_fixture.h"

#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTextDocument>
#include <csignal>
#include <sys/resource.h>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// The order matters: filterIndex counts from 1 in this list, so 2 means Documentos and 6 the last
// entry. The texts are compared as a whole with what the open dialog offers.
const QStringList OpenTypes = {
    QString::fromUtf8("Arquivos de texto (*.txt):"), QString::fromUtf8("Documentos (*.Doc):"),
    QString::fromUtf8("Rich Text (*.Rft):"),         QString::fromUtf8("Arquivos HTML (*.HTML):"),
    QString::fromUtf8("Todos os formatos: "),        QString::fromUtf8("Todas: (*.*)")};
const QStringList SaveTypes = {
    QString::fromUtf8("Arquivos de Texto (*.txt):"), QString::fromUtf8("Documentos (*.Doc):"),
    QString::fromUtf8("Rich Text (*.Rtf):"), QString::fromUtf8("Arquivos html:"),
    QString::fromUtf8("Todos os Formatos:")};

// Returns the program's standard output. waitForFinished is false after 30 seconds and also when
// the program cannot start, and the caller then gets a marker text naming the program.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QStringLiteral("<%1 did not run>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pdfinfo prints one field a line, such as Pages: 4. For the field Pages, mid(6) drops the name
// and the colon and trimmed() leaves 4. A field that is not printed gives a null string, which
// equals an empty one.
QString pdfInfo(const QString &pdf, const QString &field)
{
    for (const QString &line : run(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'))) {
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    }
    return QString();
}

} // namespace

// The fixture is started and stopped around each test function and data row, so remembered names,
// types and titles do not pass between tests.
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
    void openThenSaveKeepsBytes_data();
    void openThenSaveKeepsBytes();
    void openFailureLeavesEverything_data();
    void openFailureLeavesEverything();
    void saveThatCannotCreateTheFile();
    void saveFailingPartWayKeepsOldContent();
    void unrepresentableCharacterRefusesSave_data();
    void unrepresentableCharacterRefusesSave();
    void saveKeepsPermissions();
    void linksAreFollowedByOpenNotBySaveDialog();
    void printsWholeTextUnderOpenDialogName();
    void cancelledPrintPrintsNothing();
    void printCarriesFontAndColours();
    void printFailuresReachTheErrorBox_data();
    void printFailuresReachTheErrorBox();
    void newResetsLookButKeepsStyleAndDialogs();
    void busyCursorOnlyWhileReading();
};

// Follows one window through the file commands. Open, Salvar1 and Novo1 set the title; Save As
// writes its file and leaves the title alone, and a cancelled dialog leaves it too.
void TestDocuments::titleFollowsNewOpenAndSaveOnly()
{
    TForm1 &form = *fx.form;
    const QString a = fx.path("a.txt"), b = fx.path("b.txt"), c = fx.path("c.txt");
    // Files hold one byte per character: 0xE1 is á, so opening this file gives Olá and saving it
    // writes the same three bytes again.
    writeBytes(a, "Ol\xE1");
    writeBytes(b, "old b");
    writeBytes(c, "old c");
    QCOMPARE(form.windowTitle(), Untitled);

    // Save As of a never-saved text leaves the untitled caption.
    form.RichE->setPlainText(QStringLiteral("first"));
    // The answer has to be set up before the command, because trigger() returns only after the
    // modal dialog is gone.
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
    // Save As has written c, yet the title still names b, the last file saved with Salvar1.
    QCOMPARE(form.windowTitle(), titled(b));

    answerFileDialog(QString(), Reply::Cancel);
    form.Salvar1->trigger();
    QCOMPARE(form.windowTitle(), titled(b));

    form.Novo1->trigger();
    QCOMPARE(form.windowTitle(), Untitled);
    QVERIFY(form.RichE->toPlainText().isEmpty());
}

// The open and the save dialog each keep a name and a type of their own. Accepting stores them,
// cancelling does not, and later openings start from the stored values.
void TestDocuments::eachDialogRemembersItsOwnNameAndType()
{
    TForm1 &form = *fx.form;
    const QString doc = fx.path("carta.doc"), copy = fx.path("copia.txt");
    writeBytes(doc, "carta");
    // The save dialog refuses a file that does not exist yet, so the target is created first;
    // other save tests do the same.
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
    // The stored path comes back in two parts, the folder and the bare name carta.doc. other.txt
    // and type 3 were entered before Cancel and are gone.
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

// prepare is matched literally in the test; an empty text means no preparation, so the first two
// rows name files that do not exist. The other two files exist with the content keep, but one is
// read-only and one sits in a protected folder.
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
        // Without write permission nothing can be created in the folder, while the execute bit
        // still allows its files to be reached.
        QFile::setPermissions(QFileInfo(path).absolutePath(),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther);
    }
    form.RichE->setPlainText(QStringLiteral("texto"));

    auto seen = answerFileDialog(path, Reply::Accept, 0, 3000);
    form.Salvar1->trigger();
    // Comes before the checks because a failing QVERIFY leaves the function at once, and a
    // protected folder would then hinder the removal of the test's files. For a name without a
    // subfolder this is the fixture's folder itself.
    QFile::setPermissions(QFileInfo(path).absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(seen->stayedOpen);
    QVERIFY(seen->message->seen());
    QCOMPARE(seen->message->title(), QStringLiteral("Salvar"));
    QCOMPARE(form.windowTitle(), Untitled);
    QCOMPARE(form.Salvar->fileName(), QString());
    QVERIFY(!QFileInfo::exists(path) || readBytes(path) == "keep");
}

// Typing destino must save to destino.txt, replacing it without a question and without changing
// the working directory.
void TestDocuments::saveDialogAddsTxtAndKeepsCurrentFolder()
{
    TForm1 &form = *fx.form;
    const QString target = fx.path("destino.txt");
    // Longer than the new text, so leftover bytes would show if the file were overwritten without
    // being truncated.
    writeBytes(target, "old content that is longer");
    const QString before = QDir::currentPath();
    form.RichE->setPlainText(QStringLiteral("new"));

    auto seen = answerFileDialog(fx.path("destino"), Reply::Accept, 0, 300);
    form.Salvar1->trigger();
    // Keeps events running a little longer so that a late message box would still be caught before
    // the checks.
    QTest::qWait(400);
    QVERIFY(!seen->stayedOpen);
    QVERIFY2(!seen->message->seen(), "no overwrite question, no error");
    QCOMPARE(form.Salvar->fileName(), target);
    QCOMPARE(readBytes(target), QByteArray("new"));
    QCOMPARE(QDir::currentPath(), before);
}

// Steps through the six types and records what the dialog lists under each. g.bin belongs under
// the last type alone; the fifth type gives the other six files.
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
            // Home selects the first entry, so the Down key is sent before entries 2 to 6.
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

void TestDocuments::openThenSaveKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    QByteArray all;
    // Bytes 0x00 to 0xFF in order, except CR and LF, which go in as one pair after 0x40. That
    // makes 254 single bytes plus 2, so 256 in all, and the saved file must equal it.
    for (int b = 0x00; b <= 0xFF; ++b) {
        if (b != '\r' && b != '\n')
            all.append(char(b));
        if (b == 0x40)
            all.append("\r\n");
    }
    QTest::newRow("every byte") << all << all;
    // Line ends are normalised: a lone LF or CR comes back as CR LF, so the 8 bytes of this row
    // become 10.
    QTest::newRow("lone LF") << QByteArray("um\ndois\n") << QByteArray("um\r\ndois\r\n");
    QTest::newRow("lone CR") << QByteArray("um\rdois") << QByteArray("um\r\ndois");
    // Markup is kept as plain characters; nothing turns it into bold text.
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

// After a failed open the typed text, the title and the cursor must be as before. The dialog keeps
// the failed path, since it was accepted before the load was tried.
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

void TestDocuments::saveThatCannotCreateTheFile()
{
    TForm1 &form = *fx.form;
    const QString path = fx.path("bloqueado.txt");
    writeBytes(path, "keep");
    form.RichE->setPlainText(QStringLiteral("texto"));

    // The file turns read-only between the dialog's check and the write.
    auto message = std::make_shared<std::optional<MessageCatcher>>();
    // The callback runs once the dialog has accepted the still writable file. Only then does it
    // take the write permission away and set up the catcher for the error box, which the optional
    // allows to be built this late.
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

void TestDocuments::saveFailingPartWayKeepsOldContent()
{
    TForm1 &form = *fx.form;
    const QString path = fx.path("grande.txt");
    writeBytes(path, "old content");
    // At one byte per character this needs 300000 bytes, well over the 65536 allowed below.
    form.RichE->setPlainText(QString(300000, QLatin1Char('x')));

    // Files may not grow beyond 64 KiB: the write fails part-way, as on a
    // full disk.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    // Lowering only the soft limit lets the process raise it again later without special rights.
    small.rlim_cur = 64 * 1024;
    // The default action of SIGXFSZ ends the process; with the signal ignored, the write returns
    // an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto seen = answerFileDialog(path, Reply::Accept, 0, 3000);
    form.Salvar1->trigger();
    // The limit applies to the whole process, so it is restored before the checks that follow,
    // which may leave the function.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(seen->message->seen());
    QVERIFY2(seen->message->text().contains(path), qPrintable(seen->message->text()));
    QCOMPARE(seen->message->icon(), int(QMessageBox::Critical));
    QCOMPARE(readBytes(path), QByteArray("old content"));
    QCOMPARE(form.windowTitle(), Untitled);
    // Just the original file may remain: a partly written helper file would appear in this list.
    QCOMPARE(QDir(fx.folder()).entryList(QDir::Files), QStringList{"grande.txt"});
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
    // Read and write for the owner, read for the group, nothing for others. A save that puts a new
    // file in place has to carry these over.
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
    // Replacing the link by a regular file of the same name would fail here, and the target would
    // keep its old content.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(target), QByteArray("novo"));
}

void TestDocuments::printsWholeTextUnderOpenDialogName()
{
    TForm1 &form = *fx.form;
    const QString source = fx.path("carta.txt"), pdf = fx.path("out.pdf");
    QByteArray lines;
    // The 150 lines fill at least two pages, so finding the last line shows that the print goes
    // beyond the first page. 0xFA is ú in the file.
    for (int i = 1; i <= 150; ++i)
        lines += "linha n\xFAmero " + QByteArray::number(i) + "\r\n";
    writeBytes(source, lines);
    answerFileDialog(source);
    form.Abrir1->trigger();
    form.Novo1->trigger(); // the job keeps the open dialog's name
    form.RichE->setPlainText(QString::fromLatin1(lines).replace("\r\n", "\n"));

    QPrinter *printer = form.imprimir->printer();
    // Set up before the command so that the form's own printer writes a PDF file instead of
    // needing a real printer.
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
    // The dialog offers the whole document only: no print to file, page range or selection.
    QVERIFY(!form.imprimir->testOption(QAbstractPrintDialog::PrintToFile));
    QVERIFY(!form.imprimir->testOption(QAbstractPrintDialog::PrintPageRange));
    QVERIFY(!form.imprimir->testOption(QAbstractPrintDialog::PrintSelection));
    QVERIFY(QFileInfo::exists(pdf));
    QCOMPARE(pdfInfo(pdf, "Title"), source);
    QVERIFY2(pdfInfo(pdf, "Pages").toInt() >= 2, qPrintable(pdfInfo(pdf, "Pages")));
    const QString printed = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The line break after 1 keeps the match from hitting numbers 10 to 19 or 100 to 150.
    QVERIFY2(printed.contains(QString::fromUtf8("linha número 1\n")),
             qPrintable(printed.left(200)));
    QVERIFY(printed.contains(QString::fromUtf8("linha número 150")));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// The second print uses the same printer settings and does create the file, so its absence after
// the first one is due to the cancelled dialog.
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
    // Without an output file the test relies on the dialog finding no printer, so a machine that
    // has one skips this row.
    if (pdf.isEmpty()) {
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("a printer is configured on this machine");
    } else {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
    }
    // The error box is caught once the print dialog has gone.
    auto message = std::make_shared<std::optional<MessageCatcher>>();
    // The weak pointer lets the callback run after the test has left without touching a message
    // that is gone: lock() then gives null. usePdf is copied for the same reason, since pdf is a
    // local.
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

// Prints eight letters right-aligned in blue on yellow, then inspects the PDF with outside tools:
// pdffonts for the font, and a rendered image for the colours and the alignment.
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
    // At 30 dots per inch the image stays small, and -singlefile makes the name page.png without a
    // page number.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), pdf, image});
    const QImage page(image + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // Background inside the margins, and ink only on the right half.
    QCOMPARE(page.pixelColor(page.width() / 2, page.height() / 2), QColor(255, 255, 0));
    int blueLeft = 0, blueRight = 0;
    // The text is one line at the top, so the upper quarter is enough to search.
    for (int y = 0; y < page.height() / 4; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Yellow background and white margins have red at 255, so they are not counted; the
            // ranges leave room for the softened edges of letters.
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                ++(x < page.width() / 2 ? blueLeft : blueRight);
        }
    }
    // A little less than a quarter of the right side's count is tolerated on the left: with 100
    // pixels on the right, 24 on the left pass and 25 fail.
    QVERIFY2(blueRight > 0 && blueLeft < blueRight / 4,
             qPrintable(QStringLiteral("blue left %1, right %2").arg(blueLeft).arg(blueRight)));
}

// New puts back colours, family and size, but bold and underline stay on, and the dialogs keep
// their file name and type. The starting values differ from Arial 10, black on white, so that each
// reset is visible.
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
    // -1 stands for no override cursor. It is also the starting value, so a load that never
    // changes the text fails the check as well.
    auto during = std::make_shared<int>(-1);
    const auto watch = connect(form.RichE, &QTextEdit::textChanged, this, [during] {
        const QCursor *cursor = QApplication::overrideCursor();
        *during = cursor ? int(cursor->shape()) : -1;
    });
    form.loadDocument(path);
    disconnect(watch);
    QCOMPARE(*during, int(Qt::WaitCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // Called directly, loadDocument lets the CommandError out to the caller; the cursor must be
    // restored on that path too.
    QVERIFY_THROWS_EXCEPTION(CommandError, form.loadDocument(fx.path("missing")));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

VELMORATH_TEST_MAIN(TestDocuments)
#include "tst_documents.moc"
