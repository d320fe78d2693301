// Writes the README's picture of a formatted text, formatted through the
// program's own commands, when VELMORATH_SCREENSHOT_DIR names a folder.
#include "formatting/tst_format_fixture.h"

#include <QDir>
#include <QTextDocument>

using namespace velmorath;
using namespace velmorath::test;

// Builds a three-paragraph text, formats it through the pickers, buttons and colour dialog, and
// saves a picture of the window. Without the folder variable the test is skipped, so an ordinary
// run writes nothing.
class TestFormatScreenshot : public QObject {
    Q_OBJECT
private slots:
    void formattedText();
};

namespace {

// The command blocks while its modal dialog is open, so the answer is handed over along with it.
// The colour is typed as its HTML name: 0x80, 0x00, 0x00 becomes "#800000".
void chooseColour(const std::function<void()> &command, const QColor &colour)
{
    runWithDialog(command, [colour](QWidget *dialog) {
        typeColour(dialog, colour);
        pressDialogButton(dialog, QDialogButtonBox::Ok);
    });
}

// Paragraphs count from 0, so 1 is the second line of the text. The new cursor has no selection.
void caretToParagraph(TForm1 &form, int number)
{
    QTextCursor caret(form.RichE->document()->findBlockByNumber(number));
    form.RichE->setTextCursor(caret);
}

} // namespace

void TestFormatScreenshot::formattedText()
{
    const QString folder = qEnvironmentVariable("VELMORATH_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("set VELMORATH_SCREENSHOT_DIR to write the picture");

    MainWindow form;
    // Each line break starts a paragraph, giving numbers 0 to 2 for caretToParagraph.
    form->RichE->setPlainText(QStringLiteral("Velmorath\nUm parágrafo centralizado\n"
                                             "e outro alinhado à direita."));

    form->FontBox->lineEdit()->clear();
    QTest::keyClicks(form->FontBox->lineEdit(), QStringLiteral("Times New Roman"));
    form->TamBox->lineEdit()->clear();
    QTest::keyClicks(form->TamBox->lineEdit(), QStringLiteral("18"));
    QTest::mouseClick(form->N, Qt::LeftButton);
    QTest::mouseClick(form->T, Qt::LeftButton);
    chooseColour([&] { form->CordaFonte1->trigger(); }, QColor(0x80, 0x00, 0x00));
    chooseColour([&] { form->Cor1->trigger(); }, QColor(0xff, 0xf4, 0xc2));

    // The alignment buttons act on the caret's paragraph, so the caret moves before each click;
    // paragraph 0 keeps its alignment.
    caretToParagraph(*form, 1);
    QTest::mouseClick(form->ToolButton10, Qt::LeftButton);
    caretToParagraph(*form, 2);
    QTest::mouseClick(form->ToolButton16, Qt::LeftButton);
    // Runs the event loop for a moment so that pending layout and painting are done before the
    // window is grabbed.
    QTest::qWait(200);

    // mkpath also succeeds when the folder is already there, so the test can be run again.
    QVERIFY(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("formatting.png"));
    // The .png suffix selects the image format.
    QVERIFY(form->grab().save(file));
    qInfo("wrote %s", qPrintable(file));
}

VELMORATH_TEST_MAIN(TestFormatScreenshot)
#include "tst_format_screenshot.moc"
