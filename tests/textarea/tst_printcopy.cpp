// The copy of a text that goes to the printer: the screen's font and colours
// carried into it, break opportunities in long runs, the text left alone.
#include "TestSupport.h"

#include "textarea/ParagraphAlignments.h"
#include "textarea/PrintBreaks.h"
#include "textarea/PrintCopy.h"
#include "textarea/TextStore.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

using namespace velmorath;

namespace {

// Neither is the usual black on white, so finding them in a copy shows that they came from the
// arguments.
const QColor Blue(0, 0, 255), Yellow(255, 255, 0);

QFont serif()
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(14);
    font.setBold(true);
    return font;
}

// A cursor's charFormat() is that of the character before it, so the cursor first moves past the
// one asked about. QTextCursor wants a document it may change, hence the const_cast, but nothing
// is written here.
QColor inkAt(const QTextDocument &document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position);
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat().foreground().color();
}

} // namespace

// Most tests copy a QTextDocument and look at the result. The last pair copies a TextStore with
// its ParagraphAlignments as well and takes the document's copy as the reference.
class TestPrintCopy : public QObject {
    Q_OBJECT
private slots:
    void carriesFontAndColours();
    void keepsAColourTheTextHasItself();
    void keepsTheParagraphsAndTheirAlignment();
    void longRunsGetBreakOpportunities_data();
    void longRunsGetBreakOpportunities();
    void aStoreGivesTheSameCopy_data();
    void aStoreGivesTheSameCopy();
};

void TestPrintCopy::carriesFontAndColours()
{
    QTextDocument text;
    text.setPlainText(QStringLiteral("um\ndois"));
    const auto copy = printableCopy(text, serif(), Blue, Yellow);
    QCOMPARE(copy->defaultFont().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(copy->defaultFont().pointSize(), 14);
    QVERIFY(copy->defaultFont().bold());
    QCOMPARE(inkAt(*copy, 0), Blue);
    QCOMPARE(inkAt(*copy, 5), Blue);
    // The paper colour is the root frame's background, so it lies behind all paragraphs and not
    // just behind their characters.
    QCOMPARE(copy->rootFrame()->frameFormat().background().color(), Yellow);
    // The text itself keeps no colour: the screen has it in its palette.
    QVERIFY(!QTextCursor(text.begin()).charFormat().hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!text.rootFrame()->frameFormat().hasProperty(QTextFormat::BackgroundBrush));
    QCOMPARE(copy->toPlainText(), QStringLiteral("um\ndois"));
}

// The colour passed in is for text that has none: green set on the characters has to win over
// Blue.
void TestPrintCopy::keepsAColourTheTextHasItself()
{
    QTextDocument text;
    text.setPlainText(QStringLiteral("verde"));
    QTextCursor all(&text);
    all.select(QTextCursor::Document);
    QTextCharFormat green;
    green.setForeground(QColor(0, 128, 0));
    all.mergeCharFormat(green);
    const auto copy = printableCopy(text, serif(), Blue, Yellow);
    QCOMPARE(inkAt(*copy, 0), QColor(0, 128, 0));
}

void TestPrintCopy::keepsTheParagraphsAndTheirAlignment()
{
    QTextDocument text;
    text.setPlainText(QStringLiteral("esquerda\ndireita\ncentro"));
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    QTextBlock block = text.begin();
    for (Qt::Alignment alignment : alignments) {
        QTextBlockFormat format;
        format.setAlignment(alignment);
        QTextCursor(block).mergeBlockFormat(format);
        block = block.next();
    }
    const auto copy = printableCopy(text, serif(), Blue, Yellow);
    QCOMPARE(copy->blockCount(), 3);
    QCOMPARE(copy->findBlockByNumber(0).blockFormat().alignment(), Qt::AlignLeft);
    QCOMPARE(copy->findBlockByNumber(1).blockFormat().alignment(), Qt::AlignRight);
    QCOMPARE(copy->findBlockByNumber(2).blockFormat().alignment(), Qt::AlignHCenter);
}

// Zero-width spaces only in paragraphs with runs longer than LongRun
// characters, in the copy only.
void TestPrintCopy::longRunsGetBreakOpportunities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("added");
    // Built from the constant, so the row below tests the limit itself: a run of exactly LongRun
    // characters gets no break, and one three longer gets its first. The expected numbers are
    // literals and must follow if the spacing of the breaks changes.
    const QString run(PrintBreaks::LongRun, QLatin1Char('m'));
    QTest::newRow("short lines") << QStringLiteral("curto\noutro") << 0;
    QTest::newRow("a run just long enough to stay") << run + QStringLiteral(" fim") << 0;
    QTest::newRow("a run 80 characters too long") << run + QString(80, QLatin1Char('x')) << 10;
    QTest::newRow("two paragraphs, one too long")
        << QStringLiteral("curto\n") + run + QStringLiteral("xyz") << 1;
}

void TestPrintCopy::longRunsGetBreakOpportunities()
{
    QFETCH(QString, text);
    QFETCH(int, added);
    QTextDocument document;
    document.setPlainText(text);
    const auto copy = printableCopy(document, serif(), Blue, Yellow);
    const QString printed = copy->toPlainText();
    QCOMPARE(printed.count(QChar(0x200b)), added);
    // remove() changes the string it is called on, so it works on a copy. Taking out the
    // zero-width spaces must give back the text, which shows that nothing else was added or lost.
    QCOMPARE(QString(printed).remove(QChar(0x200b)), text);
    QCOMPARE(document.toPlainText(), text);
    QCOMPARE(inkAt(*copy, int(printed.size()) - 1), Blue);
}

// The copy of a text store and its alignments: the same paragraphs, text,
// alignments, breaks, font and colours as the copy of the same document.
void TestPrintCopy::aStoreGivesTheSameCopy_data()
{
    QTest::addColumn<QString>("text");
    // One entry per paragraph, with 0 for none set. A text ending in a line end needs an entry for
    // the empty paragraph behind it.
    QTest::addColumn<QList<int>>("alignments");
    const QString run(PrintBreaks::LongRun + 30, QLatin1Char('m'));
    QTest::newRow("one line, no alignment") << QStringLiteral("carta") << QList<int>{0};
    QTest::newRow("aligned paragraphs and an empty last one")
        << QStringLiteral("esquerda\ndireita\ncentro\n")
        << QList<int>{Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, 0};
    QTest::newRow("a long run among short lines")
        << QStringLiteral("curto\n") + run + QStringLiteral("\nfim")
        << QList<int>{0, Qt::AlignRight, 0};
    // Three lines on paper but two entries: U+2028 breaks a line without starting a paragraph.
    QTest::newRow("a line separator stays in its paragraph")
        << QString::fromUtf8("um\u2028dois\ntr\u00eas") << QList<int>{Qt::AlignHCenter, 0};
}

void TestPrintCopy::aStoreGivesTheSameCopy()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, alignments);
    QTextDocument document;
    document.setPlainText(text);
    TextStore store(text);
    ParagraphAlignments aligned(store.paragraphCount());
    // Checked before the loop, which steps through blocks and entries together and would otherwise
    // run past the paragraphs.
    QCOMPARE(aligned.count(), qsizetype(alignments.size()));
    QTextBlock block = document.begin();
    for (int i = 0; i < alignments.size(); ++i, block = block.next()) {
        aligned.set(i, 1, alignments[i]);
        // A paragraph with 0 is left untouched in the document, so that its block format has no
        // alignment property at all, which is compared below.
        if (alignments[i] != 0) {
            QTextBlockFormat format;
            format.setAlignment(Qt::Alignment(alignments[i]));
            QTextCursor(block).mergeBlockFormat(format);
        }
    }
    const auto expected = printableCopy(document, serif(), Blue, Yellow);
    const auto copy = printableCopy(store, aligned, serif(), Blue, Yellow);
    // The raw text keeps U+2028 and U+2029 apart; toPlainText() would turn both into a newline and
    // hide a separator that became a paragraph.
    QCOMPARE(copy->toRawText(), expected->toRawText());
    QCOMPARE(copy->blockCount(), expected->blockCount());
    for (QTextBlock mine = copy->begin(), theirs = expected->begin(); mine.isValid();
         mine = mine.next(), theirs = theirs.next()) {
        QCOMPARE(mine.blockFormat().alignment(), theirs.blockFormat().alignment());
        // alignment() answers AlignLeft for a paragraph without the property too, so the
        // comparison above cannot tell none from Left.
        QCOMPARE(mine.blockFormat().hasProperty(QTextFormat::BlockAlignment),
                 theirs.blockFormat().hasProperty(QTextFormat::BlockAlignment));
    }
    QCOMPARE(copy->defaultFont(), expected->defaultFont());
    QCOMPARE(inkAt(*copy, 0), Blue);
    // characterCount() includes the end of the last paragraph, so the last position with a
    // character behind it is the count less 2: "carta" counts 6, and its last letter is at 4.
    QCOMPARE(inkAt(*copy, int(copy->characterCount()) - 2), Blue);
    QCOMPARE(copy->rootFrame()->frameFormat().background().color(), Yellow);
}

VELMORATH_TEST_MAIN(TestPrintCopy)
#include "tst_printcopy.moc"
