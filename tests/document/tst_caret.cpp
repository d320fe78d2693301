// The caret indicator in status panel 2: display lines, refreshed by changes
// of the text only.
#include "document/tst_documents_fixture.h"
#include "textarea/AreaTwin.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// Drives the text area of a live window by keys, pastes, loads and direct calls, then compares the
// panel's text with one built by indicator. The expected numbers are written out by hand or come
// from walkedIndicator, which lays the same text out in a Twin and adds up its rows. Line and
// column both count from 1. Since only a text change refreshes the panel, a test that moves the
// caret types a character afterwards to see the new position.
QString indicator(int line, int column)
{
    return QStringLiteral("Linha: %1  Caracter: %2").arg(line).arg(column);
}

// A bare QTextEdit laying the area's text out at the width of the area's
// rows, its rows Qt's own: the reference for display lines.
class Twin {
public:
    explicit Twin(const RichEdit *area)
    {
        setUpAsArea(edit_, *area);
        // A scroll bar would take width from the viewport, and the rows would break at other
        // words. The frame is added back below because resize sets the outer size.
        edit_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int frame = 2 * edit_.frameWidth();
        edit_.resize(area->viewport()->width() + frame, area->viewport()->height() + frame);
        // Shown for its layout to take the size, though not on the screen.
        edit_.setAttribute(Qt::WA_DontShowOnScreen);
        edit_.show();
        edit_.setPlainText(area->toPlainText());
        // Asking for the size makes Qt finish the layout of the whole document; without it, later
        // paragraphs could still report no rows.
        edit_.document()->documentLayout()->documentSize();
    }

    QTextDocument *document() const { return edit_.document(); }

    // The display line and column of a position, walking every paragraph.
    QString indicatorAt(int position) const
    {
        const QTextBlock target = document()->findBlock(position);
        int line = 0;
        for (QTextBlock block = document()->begin(); block != target; block = block.next())
            line += block.layout()->lineCount();
        const QTextLine row = target.layout()->lineForTextPosition(position - target.position());
        return indicator(line + row.lineNumber() + 1,
                         position - target.position() - row.textStart() + 1);
    }

private:
    QTextEdit edit_;
};

QString walkedIndicator(const RichEdit *area)
{
    // A new Twin for each call takes the text and viewport size of that moment. With nothing
    // selected, the selection's start is the caret.
    return Twin(area).indicatorAt(int(area->selectionStart()));
}

QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("palavra%1").arg(i);
    return list.join(QLatin1Char(' '));
}

} // namespace

class TestCaret : public QObject {
    Q_OBJECT
    WindowFixture fx;

    void type(const QString &text)
    {
        fx.form->RichE->setFocus();
        QTest::keyClicks(fx.form->RichE, text);
    }
    void press(Qt::Key key) { QTest::keyClick(fx.form->RichE, key); }

private slots:
    void init() { QVERIFY(fx.start()); }
    void cleanup() { fx.stop(); }

    void workedExample();
    void startAndNewShowFirstLine();
    void backspaceJoinsLines();
    void pasteIntoEmptyText();
    void wrappedParagraphCountsRows();
    void clickingMovesNothing();
    void numbersKeepAllDigits();
    void openedFileShowsStart();
    void largeFileShowsLineOnceCounted();
    void indicatorAgreesWithQtsRows_data();
    void indicatorAgreesWithQtsRows();
};

void TestCaret::workedExample()
{
    TForm1 &form = *fx.form;
    type("O");
    QCOMPARE(caretPanel(form), indicator(1, 2));
    type("la");
    QCOMPARE(caretPanel(form), indicator(1, 4));
    press(Qt::Key_Return);
    QCOMPARE(caretPanel(form), indicator(2, 1));
    type("mundo");
    QCOMPARE(caretPanel(form), indicator(2, 6));
    press(Qt::Key_Up);
    press(Qt::Key_End);
    QCOMPARE(caretPanel(form), indicator(2, 6));
    type("!");
    QCOMPARE(caretPanel(form), indicator(1, 5));
}

void TestCaret::startAndNewShowFirstLine()
{
    TForm1 &form = *fx.form;
    QCOMPARE(caretPanel(form), indicator(1, 1));
    type("abc");
    press(Qt::Key_Return);
    form.Novo1->trigger();
    QCOMPARE(caretPanel(form), indicator(1, 1));
}

void TestCaret::backspaceJoinsLines()
{
    TForm1 &form = *fx.form;
    type("Ola");
    press(Qt::Key_Return);
    type("mundo");
    press(Qt::Key_Home);
    press(Qt::Key_Backspace);
    QCOMPARE(form.RichE->toPlainText(), QStringLiteral("Olamundo"));
    QCOMPARE(caretPanel(form), indicator(1, 4));
}

void TestCaret::pasteIntoEmptyText()
{
    TForm1 &form = *fx.form;
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    form.RichE->setFocus();
    form.RichE->paste();
    QCOMPARE(caretPanel(form), indicator(1, 4));
}

void TestCaret::wrappedParagraphCountsRows()
{
    TForm1 &form = *fx.form;
    type("titulo");
    press(Qt::Key_Return);
    form.RichE->insertText(words(30));
    const Twin twin(form.RichE);
    const QTextBlock paragraph = twin.document()->lastBlock();
    QVERIFY2(paragraph.layout()->lineCount() >= 3, "the paragraph must wrap");
    QCOMPARE(form.RichE->rowCounter().rowsOf(1), paragraph.layout()->lineCount());
    // Type on the paragraph's second row, two characters after its start.
    const QTextLine second = paragraph.layout()->lineAt(1);
    form.RichE->setCaret(paragraph.position() + second.textStart() + 2);
    type("#");
    QCOMPARE(caretPanel(form), indicator(3, 4));
    QCOMPARE(caretPanel(form), walkedIndicator(form.RichE));
}

void TestCaret::clickingMovesNothing()
{
    TForm1 &form = *fx.form;
    type("Ola");
    press(Qt::Key_Return);
    type("mundo");
    const QString before = caretPanel(form);
    QTest::mouseClick(form.RichE->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // Proves that the click did move the caret; an unchanged panel would mean nothing otherwise.
    QCOMPARE(form.RichE->position(), 0);
    QCOMPARE(caretPanel(form), before);
}

void TestCaret::numbersKeepAllDigits()
{
    TForm1 &form = *fx.form;
    // 11 line ends make 12 paragraphs, and the 11 characters typed on the last one put the caret
    // in column 12: two digits in both numbers.
    form.RichE->setPlainText(QString(11, QLatin1Char('\n')));
    form.RichE->setCaret(form.RichE->length());
    type("0123456789x");
    QCOMPARE(caretPanel(form), indicator(12, 12));
}

void TestCaret::openedFileShowsStart()
{
    TForm1 &form = *fx.form;
    type("algo");
    const QString path = fx.path("a.txt");
    writeBytes(path, "um\r\ndois\r\ntres");
    form.loadDocument(path);
    QCOMPARE(caretPanel(form), indicator(1, 1));
}

// Rows of a large file are counted in the background: the line is shown
// once those above the caret are counted, and it is the exact one.
void TestCaret::largeFileShowsLineOnceCounted()
{
    TForm1 &form = *fx.form;
    const QString path = fx.path("grande.txt");
    writeBytes(path, QByteArray("linha curta\r\n").repeated(300'000) + "fim");
    form.loadDocument(path);
    QCOMPARE(caretPanel(form), indicator(1, 1));
    QTest::keyClick(form.RichE, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End changes no text, so it takes this key to refresh the panel. The short lines fill
    // one row each: 300,000 rows above, then "fim!" puts the caret in column 5.
    type("!");
    QTRY_COMPARE_WITH_TIMEOUT(caretPanel(form), indicator(300'001, 5), 30'000);
    press(Qt::Key_Up);
    press(Qt::Key_Home);
    type("?");
    QCOMPARE(caretPanel(form), indicator(300'000, 2));
}

void TestCaret::indicatorAgreesWithQtsRows_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("disturbance");
    QTest::newRow("edits") << 7u << "";
    QTest::newRow("edits and resizing") << 11u << "resize";
    QTest::newRow("edits and font changes") << 13u << "font";
    QTest::newRow("edits and loads") << 17u << "load";
}

// Random edits anywhere in a wrapped text, checked after each change
// against the rows of Qt's own layout of the text.
void TestCaret::indicatorAgreesWithQtsRows()
{
    QFETCH(quint32, seed);
    QFETCH(QString, disturbance);
    TForm1 &form = *fx.form;
    QRandomGenerator random(seed);
    QStringList paragraphs;
    for (int i = 0; i < 60; ++i)
        paragraphs << words(int(random.bounded(0, 25)));
    form.RichE->setPlainText(paragraphs.join(QLatin1Char('\n')));

    for (int round = 0; round < 120; ++round) {
        const int length = int(form.RichE->length());
        // The upper bound is excluded, so + 1 lets an edit fall at the very end of the text. About
        // one round in three extends it to a selection of up to 299 characters, cut off at the
        // end.
        const int at = int(random.bounded(0, length + 1));
        int to = at;
        if (random.bounded(3) == 0 && at < length)
            to = std::min(length, at + int(random.bounded(1, 300)));
        form.RichE->setSelection(at, to);
        switch (random.bounded(4)) {
        case 0:
            form.RichE->insertText(QStringLiteral("x"));
            break;
        case 1:
            form.RichE->insertText(QStringLiteral("\n") + words(int(random.bounded(0, 12))) +
                                   QStringLiteral("\n"));
            break;
        case 2:
            form.RichE->replaceRange(at, to, {});
            QTest::keyClick(form.RichE, Qt::Key_Backspace);
            break;
        default:
            form.RichE->insertText(words(int(random.bounded(1, 20))));
            break;
        }
        // The macro evaluates both sides again on each try, so rows still being counted in the
        // background get time and the reference is laid out anew.
        QTRY_COMPARE(caretPanel(form), walkedIndicator(form.RichE));
        const QString shown = caretPanel(form);

        // Rounds 7, 22, 37 and so on up to 112 go on to the disturbance, 8 of the 120.
        if (round % 15 != 7)
            continue;
        if (disturbance == "resize") {
            form.resize(form.width() + (round % 2 ? 90 : -60), form.height());
            QTest::qWait(30);
        } else if (disturbance == "font") {
            QFont font = form.RichE->font();
            font.setPointSize(font.pointSize() == 10 ? 14 : 10);
            form.RichE->setFont(font);
        } else if (disturbance == "load") {
            const QString path = fx.path("carga.txt");
            writeBytes(path, words(200).toLatin1() + "\r\n" + words(5).toLatin1());
            form.loadDocument(path);
        }
        // Nothing but a change refreshes the panel.
        QCOMPARE(caretPanel(form), disturbance == "load" ? indicator(1, 1) : shown);
        // 0 to 59 ms, so that the next edit comes at varying moments after the disturbance.
        QTest::qWait(int(random.bounded(0, 60)));
    }
}

VELMORATH_TEST_MAIN(TestCaret)
#include "tst_caret.moc"
