// The caret indicator in status panel 2: display lines, refreshed by changes
// of the text only.
#include "document/tst_documents_fixture.h"

#include "document/DisplayLineIndex.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

using namespace velmorath;
using namespace velmorath::test;

namespace {

QString indicator(int line, int column)
{
    return QStringLiteral("Linha: %1  Caracter: %2").arg(line).arg(column);
}

// The caret's display line and column found by walking every block, the
// slow way the index avoids.
QString walkedIndicator(RichEdit *area)
{
    QTextDocument *document = area->document();
    const int caret = area->textCursor().selectionStart();
    const QTextBlock target = document->findBlock(caret);
    int line = 0;
    for (QTextBlock block = document->begin(); block != target; block = block.next()) {
        document->documentLayout()->blockBoundingRect(block);
        line += block.layout()->lineCount();
    }
    document->documentLayout()->blockBoundingRect(target);
    const QTextLine row = target.layout()->lineForTextPosition(caret - target.position());
    return indicator(line + row.lineNumber() + 1, caret - target.position() - row.textStart() + 1);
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
    void indexAgreesWithFullWalk_data();
    void indexAgreesWithFullWalk();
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
    form.RichE->insertPlainText(words(30));
    const QTextBlock paragraph = form.RichE->document()->lastBlock();
    QVERIFY2(paragraph.layout()->lineCount() >= 3, "the paragraph must wrap");
    // Type on the paragraph's second row, two characters after its start.
    const QTextLine second = paragraph.layout()->lineAt(1);
    QTextCursor cursor = form.RichE->textCursor();
    cursor.setPosition(paragraph.position() + second.textStart() + 2);
    form.RichE->setTextCursor(cursor);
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
    QCOMPARE(form.RichE->textCursor().position(), 0);
    QCOMPARE(caretPanel(form), before);
}

void TestCaret::numbersKeepAllDigits()
{
    TForm1 &form = *fx.form;
    form.RichE->setPlainText(QString(11, QLatin1Char('\n')));
    form.RichE->moveCursor(QTextCursor::End);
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

void TestCaret::indexAgreesWithFullWalk_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("disturbance");
    QTest::newRow("edits") << 7u << "";
    QTest::newRow("edits and resizing") << 11u << "resize";
    QTest::newRow("edits and font changes") << 13u << "font";
    QTest::newRow("edits and loads") << 17u << "load";
}

// Random edits anywhere in a wrapped text, checked against a walk of every
// block after each change.
void TestCaret::indexAgreesWithFullWalk()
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
        const int length = int(form.RichE->document()->characterCount()) - 1;
        QTextCursor cursor = form.RichE->textCursor();
        const int at = int(random.bounded(0, length + 1));
        cursor.setPosition(at);
        if (random.bounded(3) == 0 && at < length)
            cursor.setPosition(std::min(length, at + int(random.bounded(1, 300))),
                               QTextCursor::KeepAnchor);
        form.RichE->setTextCursor(cursor);
        switch (random.bounded(4)) {
        case 0:
            form.RichE->insertPlainText(QStringLiteral("x"));
            break;
        case 1:
            form.RichE->insertPlainText(QStringLiteral("\n") + words(int(random.bounded(0, 12))) +
                                        QStringLiteral("\n"));
            break;
        case 2:
            form.RichE->textCursor().removeSelectedText();
            QTest::keyClick(form.RichE, Qt::Key_Backspace);
            break;
        default:
            form.RichE->insertPlainText(words(int(random.bounded(1, 20))));
            break;
        }
        const QString shown = caretPanel(form);
        QCOMPARE(shown, walkedIndicator(form.RichE));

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
        QTest::qWait(int(random.bounded(0, 60)));
    }
}

VELMORATH_TEST_MAIN(TestCaret)
#include "tst_caret.moc"
