// Cut, Copy and Paste through the real clipboard, and the availability of
// the three edit commands.
#include "document/tst_documents_fixture.h"

#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// Runs the form's edit commands as short named steps and checks the text, the clipboard and the
// three availability flags afterwards. apply turns a step's name into the action; transitions
// plays a list of them and compares the flags after each with a letter that stateNamed reads. The
// window starts in A; typing or opening a file leads from A to B, a copy or cut from B to C, and
// Novo1 back to A. The clipboard outlives a window, so its content can be set before one starts.
const EditFlags StateA{false, false, false};
const EditFlags StateB{true, true, false};
const EditFlags StateC{true, true, true};

// Any letter but A and B reads as C.
EditFlags stateNamed(QChar name)
{
    return name == 'A' ? StateA : name == 'B' ? StateB : StateC;
}

} // namespace

class TestClipboard : public QObject {
    Q_OBJECT
    WindowFixture fx;

    void apply(const QString &step);

private slots:
    void init() { QVERIFY(fx.start()); }
    void cleanup() { fx.stop(); }

    void startsDisabledWhateverTheClipboardHolds();
    void transitions_data();
    void transitions();
    void copyWithoutSelectionKeepsClipboard();
    void cutMovesSelectionToClipboard();
    void pasteInsertsPlainTextOnly();
    void pasteWithoutTextChangesNothing();
};

// A failed check in here returns from apply only, and the calling test goes on to its next line.
// An unknown name fails, so a misspelt step cannot pass for one that changes nothing.
void TestClipboard::apply(const QString &step)
{
    TForm1 &form = *fx.form;
    if (step == "type") {
        form.RichE->setFocus();
        QTest::keyClicks(form.RichE, QStringLiteral("abc"));
    } else if (step == "select") {
        form.RichE->selectAll();
    } else if (step == "caret") {
        form.RichE->setCaret(0);
    } else if (step == "erase") {
        form.RichE->setFocus();
        form.RichE->setCaret(form.RichE->length());
        // Taken before the loop, since the length shrinks with each Backspace. The caret has to be
        // at the end, as Backspace removes what stands before it.
        const qsizetype length = form.RichE->length();
        for (qsizetype i = 0; i < length; ++i)
            QTest::keyClick(form.RichE, Qt::Key_Backspace);
        QVERIFY(form.RichE->toPlainText().isEmpty());
    } else if (step == "cut") {
        form.Recortar1->trigger();
    } else if (step == "copy") {
        form.Copiar1->trigger();
    } else if (step == "paste") {
        form.Colar1->trigger();
    } else if (step == "cut button") {
        QTest::mouseClick(form.ToolButton7, Qt::LeftButton);
    } else if (step == "copy button") {
        QTest::mouseClick(form.ToolButton6, Qt::LeftButton);
    } else if (step == "paste button") {
        QTest::mouseClick(form.ToolButton9, Qt::LeftButton);
    } else if (step == "new") {
        form.Novo1->trigger();
    } else if (step == "open") {
        const QString path = fx.path("a.txt");
        writeBytes(path, "conteudo");
        form.loadDocument(path);
    } else if (step == "save") {
        const QString path = fx.path("b.txt");
        writeBytes(path, "");
        form.saveDocument(path);
    } else {
        QFAIL(qPrintable("unknown step " + step));
    }
}

void TestClipboard::startsDisabledWhateverTheClipboardHolds()
{
    // init has already started a window; it is replaced so that the new one starts with text on
    // the clipboard.
    fx.stop();
    QGuiApplication::clipboard()->setText(QStringLiteral("de outro programa"));
    QVERIFY(fx.start());
    QCOMPARE(editFlags(*fx.form), StateA);
    // Disabled items do nothing, also through their buttons.
    apply("paste");
    apply("paste button");
    QVERIFY(fx.form->RichE->toPlainText().isEmpty());
}

void TestClipboard::transitions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("states"); // the state after each step
    QTest::newRow("typing") << QStringList{"type"} << "B";
    QTest::newRow("copy then more typing") << QStringList{"type", "copy", "type"} << "BCC";
    // Each letter answers one step: "BBC" is B after typing, still B after selecting, C after the
    // cut.
    QTest::newRow("cut of a selection ends with all on")
        << QStringList{"type", "select", "cut"} << "BBC";
    QTest::newRow("buttons route to the items")
        << QStringList{"type", "select", "copy button", "paste button"} << "BBCC";
    QTest::newRow("new from C") << QStringList{"type", "copy", "new"} << "BCA";
    QTest::newRow("new from B") << QStringList{"type", "new"} << "BA";
    QTest::newRow("erasing every character") << QStringList{"type", "erase"} << "BB";
    QTest::newRow("open right after start") << QStringList{"open"} << "B";
    // The same three steps run once from A and once from B, with the typing between them.
    QTest::newRow("caret, selection and save move nothing")
        << QStringList{"caret", "select", "save", "type", "caret", "select", "save"} << "AAABBBB";
    QTest::newRow("paste moves nothing itself")
        << QStringList{"type", "select", "copy", "caret", "paste"} << "BBCCC";
}

void TestClipboard::transitions()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, states);
    QCOMPARE(editFlags(*fx.form), StateA);
    for (int i = 0; i < steps.size(); ++i) {
        apply(steps[i]);
        // Compared by hand to name the failing step, counted from 1. states needs a letter for
        // each step, as both are indexed together.
        if (editFlags(*fx.form) != stateNamed(states[i]))
            QFAIL(qPrintable(QStringLiteral("after step %1 (%2): %3")
                                 .arg(i + 1)
                                 .arg(steps[i])
                                 .arg(QString::fromLatin1(toString(editFlags(*fx.form))))));
    }
}

void TestClipboard::copyWithoutSelectionKeepsClipboard()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    apply("type");
    // With nothing selected Copiar1 leaves the clipboard alone, yet it still leads to C.
    apply("copy");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
    QCOMPARE(editFlags(*fx.form), StateC);
}

void TestClipboard::cutMovesSelectionToClipboard()
{
    TForm1 &form = *fx.form;
    form.RichE->setFocus();
    QTest::keyClicks(form.RichE, QStringLiteral("um dois"));
    // Positions 2 to 7 hold " dois" with its space, so the cut leaves "um" and the caret after it;
    // each paste then adds those 5 characters.
    form.RichE->setSelection(2, 7);
    apply("cut");
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("um"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(" dois"));
    apply("paste");
    apply("paste");
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("um dois dois"));
}

void TestClipboard::pasteInsertsPlainTextOnly()
{
    TForm1 &form = *fx.form;
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<b style=\"color:red\">forte</b> <i>fraco</i>"));
    data->setText(QStringLiteral("forte fraco"));
    QGuiApplication::clipboard()->setMimeData(data);
    apply("type");
    apply("select");
    apply("copy"); // replaces the clipboard: put the rich text back
    // The clipboard took ownership of the first object, so a second one is made.
    data = new QMimeData;
    data->setHtml(QStringLiteral("<b style=\"color:red\">forte</b> <i>fraco</i>"));
    data->setText(QStringLiteral("forte fraco"));
    QGuiApplication::clipboard()->setMimeData(data);
    // Drops the selection, so that the paste goes in before "abc" instead of replacing it.
    apply("caret");
    apply("paste");
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("forte fracoabc"));
}

void TestClipboard::pasteWithoutTextChangesNothing()
{
    TForm1 &form = *fx.form;
    apply("type");
    apply("select");
    // Without this copy the paste item would be off, and the test would pass without reaching the
    // paste itself.
    apply("copy");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    const QString panel = caretPanel(form);
    // Made after the typing, so the count covers only the caret move and the paste.
    QSignalSpy changes(form.RichE, &TextArea::textChanged);
    apply("caret");
    apply("paste");
    QCOMPARE(changes.count(), 0);
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("abc"));
    QCOMPARE(caretPanel(form), panel);
    QCOMPARE(editFlags(form), StateC);
}

VELMORATH_TEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
