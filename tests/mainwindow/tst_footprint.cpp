// What a run of the program leaves in the user's folders: its own settings
// and the registry stand-in at most. The test starts itself again in a fresh
// home, lets that run use the dialogs and end, and lists what was written.
#include "document/tst_documents_fixture.h"

#include <QColorDialog>
#include <QDirIterator>
#include <QFontDialog>
#include <QProcess>
#include <QRegularExpression>

using namespace velmorath;
using namespace velmorath::test;

namespace {

const char UseVariable[] = "VELMORATH_FOOTPRINT_USE";
const char DocumentsVariable[] = "VELMORATH_FOOTPRINT_DOCUMENTS";

// A QVERIFY that fails here leaves only this function, so the callers' later checks still run.
void pressOk(QWidget *dialog)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Files below folder, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden is needed because the settings folders start with a dot and would not be entered
    // without it. System adds entries such as broken links and sockets.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestFootprint : public QObject {
    Q_OBJECT
private slots:
    void writesOnlyItsOwnFiles_data();
    void writesOnlyItsOwnFiles();
    // The run started by writesOnlyItsOwnFiles; skipped on its own.
    void useThenEnd();
};

void TestFootprint::writesOnlyItsOwnFiles_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("open and save dialogs") << "files";
    QTest::newRow("colour dialog with a custom colour") << "colours";
    QTest::newRow("font dialog") << "font";
}

// Works as the parent: it runs this same executable with changed variables, waits for it to end
// and only then lists the home folder.
void TestFootprint::writesOnlyItsOwnFiles()
{
    QFETCH(QString, use);
    // The documents lie outside the home, so carta.txt, which the run itself writes, is not
    // counted as a leftover.
    QTemporaryDir home, documents;
    QVERIFY(home.isValid() && documents.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // The XDG variables are set as well as HOME, since values inherited from the system
    // environment would win over HOME and lead the run to the real user folders.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    environment.insert(QString::fromLatin1(UseVariable), use);
    environment.insert(QString::fromLatin1(DocumentsVariable), documents.path());
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // The function name as argument makes Qt Test run that one slot, so the child does not start
    // further children.
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("useThenEnd")});
    QVERIFY(run.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(output));
    // A skipped test also ends with code 0, so only the PASS line shows that the dialogs were
    // really used.
    QVERIFY2(output.contains(QStringLiteral("PASS   : TestFootprint::useThenEnd()")),
             qPrintable(output));

    // The program's settings and the registry stand-in may be there; the
    // tests keep them below Qt's test folders.
    static const QRegularExpression own(
        QStringLiteral("(^|/)velmorath/(velmorath\\.conf|HKEY_CURRENT_USER\\.reg)$"));
    QStringList foreign;
    for (const QString &file : filesBelow(home.path())) {
        // ".config/velmorath/velmorath.conf" matches, while ".config/QtProject.conf", where Qt
        // keeps its own dialog settings, counts as foreign.
        if (!own.match(file).hasMatch())
            foreign << file;
    }
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QStringLiteral(", "))));
}

void TestFootprint::useThenEnd()
{
    // An unset variable reads as empty, which is how an ordinary run of the whole test program
    // ends up skipping this slot.
    const QString use = qEnvironmentVariable(UseVariable);
    if (use.isEmpty())
        QSKIP("run by writesOnlyItsOwnFiles in a fresh home");
    const QDir documents(qEnvironmentVariable(DocumentsVariable));
    MainWindowFixture form;
    QVERIFY(form.open());
    if (use == QLatin1String("files")) {
        const QString text = documents.filePath(QStringLiteral("carta.txt"));
        // E1 is "á" in Latin-1 and not valid UTF-8 on its own, so the comparison below needs the
        // file to be read as single-byte text.
        writeBytes(text, "Ol\xE1");
        answerFileDialog(text);
        form->Abrir1->trigger();
        QCOMPARE(form->RichE->toPlainText(), QString::fromLatin1("Ol\xE1"));
        const auto saved = answerFileDialog(text);
        form->Salvar1->trigger();
        QVERIFY(saved->seen);
    } else if (use == QLatin1String("colours")) {
        bool seen = false;
        // Set up before the trigger, because a modal dialog holds up the code after it until it is
        // closed.
        whenModalOpens([&seen](QWidget *dialog) {
            seen = true;
            QColorDialog::setCustomColor(0, Qt::darkRed);
            pressOk(dialog);
        });
        form->Cor1->trigger();
        QVERIFY(seen);
    } else {
        bool seen = false;
        whenModalOpens([&seen](QWidget *dialog) {
            // The cast gives null for another kind of dialog, so seen stays false and the check
            // below fails.
            seen = qobject_cast<QFontDialog *>(dialog);
            pressOk(dialog);
        });
        form->Font->trigger();
        QVERIFY(seen);
    }
    form.close();
}

VELMORATH_TEST_MAIN(TestFootprint)
#include "tst_footprint.moc"
