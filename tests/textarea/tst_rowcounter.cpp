// The row counter: its rows against Qt's own line breaking, paragraph by
// paragraph; after edits of the store against a counter that counted the
// text afresh; its counting in the background, from where the view is and
// edited meanwhile; and its estimates before the counts arrive.
#include "TestSupport.h"
#include "document/DocumentCodec.h"
#include "document/SideBySideTexts.h"
#include "textarea/EditHistory.h"
#include "textarea/ParagraphAlignments.h"
#include "textarea/RowCounter.h"
#include "textarea/TextStore.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTextLayout>
#include <utility>

using namespace velmorath;
using namespace velmorath::test;

namespace {

QFont areaFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    return font;
}

// Where Qt's QTextLayout starts each row of one paragraph.
QList<int> qtStarts(const QString &paragraph, const QFont &font, qreal width)
{
    QTextLayout layout(paragraph, RowBreaker::engineFont(font));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<int> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    return starts;
}

QList<int> startsOf(const std::vector<RowCounter::Row> &rows)
{
    QList<int> starts;
    for (const RowCounter::Row &row : rows)
        starts << row.start;
    return starts;
}

QString where(qsizetype paragraph, const QString &text)
{
    QString shown = text.left(40);
    shown.replace(QChar(0), QLatin1Char('0'));
    return QStringLiteral("paragraph %1 (%2 characters, \"%3\")")
        .arg(paragraph)
        .arg(text.size())
        .arg(shown);
}

// The document file of a text: Windows-1252, CR LF between lines.
QByteArray fileOf(const QString &text)
{
    QByteArray bytes;
    const auto problem = DocumentCodec::encode(text, bytes);
    Q_ASSERT(!problem);
    return bytes;
}

// Megabytes of lines of words of any length up to 200 characters (a count
// that lands on the wrong paragraph shows), with a few long lines among
// them, as a file.
QByteArray bigFile(QRandomGenerator &random, int megabytes)
{
    QStringList lines;
    qsizetype size = 0;
    while (size < qsizetype(megabytes) << 20) {
        const int kind = random.bounded(5000);
        const QString line = kind == 0   ? noSpaces(random, 40000)
                             : kind == 1 ? wordsOf(random, 70000)
                                         : wordsOf(random, random.bounded(200));
        lines << line;
        size += line.size() + 2;
    }
    return fileOf(lines.join(QLatin1Char('\n')));
}

// The signal, not the question of the same name.
const auto allCountedSignal = &RowCounter::countingDone;

void waitAllCounted(RowCounter &counter, QSignalSpy &spy)
{
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, 60000);
    QVERIFY(counter.allCounted());
}

// Rows of paragraph `p` as the counter has them now, counted or estimated,
// without counting it.
qsizetype rowsNow(const RowCounter &counter, qsizetype p)
{
    return counter.firstRowOf(p + 1) - counter.firstRowOf(p);
}

// Whether an estimate is within a tenth of the exact rows.
bool near(qsizetype estimate, qsizetype exact)
{
    return std::abs(estimate - exact) * 10 <= exact;
}

QString nearMessage(const char *what, qsizetype estimate, qsizetype exact)
{
    return QStringLiteral("%1: estimated %2 rows, exactly %3").arg(what).arg(estimate).arg(exact);
}

// Paragraphs of k words: 1, 2, 3, 5, 10 and 40 rows at 300 pixels.
QString fixture()
{
    QStringList paragraphs;
    for (const int words : {3, 9, 15, 27, 57, 237})
        paragraphs << QStringLiteral("palavra ").repeated(words).trimmed();
    return paragraphs.join(QLatin1Char('\n'));
}

} // namespace

class TestRowCounter : public QObject {
    Q_OBJECT
private slots:
    void rowsAgreeWithQt_data();
    void rowsAgreeWithQt();
    void uncountedParagraphsAreEstimated();
    void layoutChangeKeepsCountsAsEstimates_data();
    void layoutChangeKeepsCountsAsEstimates();
    void totalStaysNearWhileCountedAgain();
    void countingStartsAtTheFocus();
    void hugeParagraphEstimatedAndEdited();
    void editsKeepCountsExact_data();
    void editsKeepCountsExact();
    void undoAndRedoKeepCountsExact();
    void wordShortenedBelowItsRow();
    void backgroundCountingFollowsEdits_data();
    void backgroundCountingFollowsEdits();
    void longPasteCountedInBackground();
    void layoutChangeDuringCounting();
    void resetDropsCountsInFlight();

private:
    // Rows of every paragraph of `counter` against those of a counter of a
    // fresh store of the same text, counted at once.
    void verifySameAsFresh(RowCounter &counter, const TextStore &store, int longParagraph,
                           qreal width);
};

void TestRowCounter::rowsAgreeWithQt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QRandomGenerator random(7);
    QTest::newRow("short lines") << shortLines(random, 40) << 300;
    QTest::newRow("tabs") << shortLines(random, 40, true) << 200;
    QTest::newRow("NULs and C1 controls") << withControls(random, 40) << 250;
    QTest::newRow("narrow") << shortLines(random, 20) << 40;
    QTest::newRow("empty paragraphs") << QStringLiteral("\n\numa linha\n\n\n") << 300;
    QTest::newRow("only spaces") << QString(3, u' ') + u'\n' + QString(300, u' ') + u'\n' +
                                        QStringLiteral("a") + QString(200, u' ') + u'\n' +
                                        QString(200, u' ') + QStringLiteral("b")
                                 << 150;
    QTest::newRow("long with spaces")
        << QStringLiteral("antes\n") + wordsOf(random, 40000) + QStringLiteral("\ndepois") << 300;
    QTest::newRow("long without spaces") << noSpaces(random, 40000) << 300;
    QTest::newRow("long, mixed, with tabs")
        << wordsOf(random, 20000) + QStringLiteral("\t\t") + noSpaces(random, 15000) +
               QString(50, u' ') + wordsOf(random, 5000)
        << 534;
}

// Every paragraph's rows are Qt's, counted in one go and kept as row starts
// of long paragraphs (broken again around the rows asked for).
void TestRowCounter::rowsAgreeWithQt()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const int longParagraph : {int(RowCounter::DefaultLongParagraph), 64}) {
        TextStore store(text);
        RowCounter counter(store);
        counter.setLongParagraph(longParagraph);
        counter.setLayout(areaFont(), width);
        qsizetype row = 0;
        for (qsizetype p = 0; p < paragraphs.size(); ++p) {
            const QString &paragraph = paragraphs[p];
            const QString context =
                where(p, paragraph) + QStringLiteral(", long from %1").arg(longParagraph);
            const QList<int> expected = qtStarts(paragraph, areaFont(), width);
            const int count = int(expected.size());
            QVERIFY2(counter.firstRowOf(p) == row, qPrintable(context));
            QVERIFY2(
                counter.rowsOf(p) == count,
                qPrintable(context +
                           QStringLiteral(": %1 rows, Qt %2").arg(counter.rowsOf(p)).arg(count)));
            QVERIFY2(startsOf(counter.rows(p, 0, count)) == expected, qPrintable(context));
            // A few rows from the middle, as the screen asks for them.
            const int middle = count / 2;
            QVERIFY2(startsOf(counter.rows(p, middle, middle + 3)) == expected.mid(middle, 3),
                     qPrintable(context));
            for (int r = 0; r < count; ++r) {
                QVERIFY2(counter.rowOfOffset(p, expected[r]) == r, qPrintable(context));
                const RowCounter::RowAt at = counter.paragraphAtRow(row + r);
                QVERIFY2(at.paragraph == p && at.row == r, qPrintable(context));
            }
            QVERIFY2(counter.rowOfOffset(p, int(paragraph.size())) == count - 1,
                     qPrintable(context));
            row += count;
        }
        QCOMPARE(counter.totalRows(), row);
        const RowCounter::RowAt past = counter.paragraphAtRow(row);
        QCOMPARE(past.paragraph, paragraphs.size() - 1);
        QCOMPARE(past.row, counter.rowsOf(paragraphs.size() - 1) - 1);
    }
}

// Before its count arrives a paragraph's rows are estimated from its length,
// near enough to keep the scroll bar still, and a paragraph's first row is
// exact only once those above it are counted.
void TestRowCounter::uncountedParagraphsAreEstimated()
{
    QRandomGenerator random(3);
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << wordsOf(random, i % 3 == 0 ? 20 : i % 3 == 1 ? 100 : 300);
    TextStore store(fileOf(lines.join(QLatin1Char('\n'))));
    RowCounter counter(store);
    counter.setLayout(areaFont(), 300);
    QList<qsizetype> qtRows;
    qsizetype exact = 0;
    for (const QString &line : lines)
        exact += qtRows.emplace_back(qtStarts(line, areaFont(), 300).size());
    QVERIFY2(near(counter.totalRows(), exact),
             qPrintable(nearMessage("before counting", counter.totalRows(), exact)));
    // A short, a middling and a long line, each within a row.
    QCOMPARE(qtRows.mid(0, 3), QList<qsizetype>({1, 3, 7}));
    for (qsizetype p = 0; p < 3; ++p)
        QVERIFY2(std::abs(rowsNow(counter, p) - qtRows[p]) <= 1,
                 qPrintable(nearMessage("a line", rowsNow(counter, p), qtRows[p])));
    QVERIFY(!counter.allCounted());
    QVERIFY(!counter.countedThrough(0));
    counter.countNow(10, 19);
    QCOMPARE(counter.rowsOf(10), int(qtRows[10]));
    QVERIFY(!counter.countedThrough(10));
    counter.countNow(0, 9);
    QVERIFY(counter.countedThrough(19));
    QVERIFY(!counter.countedThrough(20));
    qsizetype rows = 0;
    for (int p = 0; p < 20; ++p)
        rows += qtRows[p];
    QCOMPARE(counter.firstRowOf(20), rows);
    QCOMPARE(counter.paragraphAtRow(rows).paragraph, 20);
    QCOMPARE(counter.paragraphAtRow(rows - 1).paragraph, 19);
    // The same layout again (a resize that kept the width) keeps them.
    counter.setLayout(areaFont(), 300);
    QCOMPARE(counter.firstRowOf(20), rows);
    QVERIFY(counter.countedThrough(19));
    QCOMPARE(counter.paragraphAtRow(rows).paragraph, 20);
}

void TestRowCounter::layoutChangeKeepsCountsAsEstimates_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<qsizetype>>("estimates");
    // Rows n scaled by the old width over the new, r, as a paragraph whose
    // last row is half full: (n - 1/2) r + 1/2, what rounding leaves carried
    // on to the next; small changes keep small counts.
    QTest::newRow("the scroll bar appears")
        << QList<int>{284} << QList<qsizetype>{1, 2, 3, 6, 10, 42};
    QTest::newRow("and goes again before counting")
        << QList<int>{284, 300} << QList<qsizetype>{1, 2, 3, 5, 10, 40};
    QTest::newRow("twice as wide") << QList<int>{600} << QList<qsizetype>{1, 1, 2, 3, 5, 20};
    QTest::newRow("less than half") << QList<int>{140} << QList<qsizetype>{2, 3, 6, 10, 21, 85};
}

// After a new width each paragraph keeps its count, scaled, as an estimate
// until it is counted again; then the counts are exact at the new width.
void TestRowCounter::layoutChangeKeepsCountsAsEstimates()
{
    QFETCH(QList<int>, widths);
    QFETCH(QList<qsizetype>, estimates);
    const QString text = fixture();
    TextStore store(text);
    RowCounter counter(store);
    QSignalSpy spy(&counter, allCountedSignal);
    counter.setLayout(areaFont(), 300);
    counter.countNow(0, 5);
    QList<qsizetype> counts;
    for (qsizetype p = 0; p < 6; ++p)
        counts << rowsNow(counter, p);
    QCOMPARE(counts, QList<qsizetype>({1, 2, 3, 5, 10, 40}));
    spy.clear();
    for (const int width : widths)
        counter.setLayout(areaFont(), width);
    QVERIFY(!counter.countedThrough(0));
    QList<qsizetype> kept;
    for (qsizetype p = 0; p < 6; ++p)
        kept << rowsNow(counter, p);
    QCOMPARE(kept, estimates);
    waitAllCounted(counter, spy);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < 6; ++p)
        QCOMPARE(rowsNow(counter, p), qtStarts(paragraphs[p], areaFont(), widths.last()).size());
}

// A file of lines of two rows or so, counted, then narrowed as by the scroll
// bar: the total never falls to a row a paragraph while the counts come in
// again, nor after a load or a long paste.
void TestRowCounter::totalStaysNearWhileCountedAgain()
{
    QRandomGenerator random(29);
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines << wordsOf(random, 60 + random.bounded(120));
    TextStore store(fileOf(lines.join(QLatin1Char('\n'))));
    RowCounter counter(store);
    QSignalSpy done(&counter, allCountedSignal);
    QList<qsizetype> totals;
    connect(&counter, &RowCounter::rowsChanged, this, [&] { totals << counter.totalRows(); });
    counter.setLayout(areaFont(), 400);
    waitAllCounted(counter, done);
    const qsizetype wide = counter.totalRows();
    QVERIFY2(near(totals.first(), wide),
             qPrintable(nearMessage("after the load", totals.first(), wide)));
    QVERIFY(wide > 30000);
    for (const int width : {384, 400, 384}) {
        totals.clear();
        done.clear();
        counter.setLayout(areaFont(), width);
        waitAllCounted(counter, done);
        const qsizetype exact = counter.totalRows();
        for (const qsizetype total : std::as_const(totals))
            QVERIFY2(near(total, exact), qPrintable(nearMessage("while counting", total, exact)));
    }
    // A long paste: its lines are estimated too.
    done.clear();
    const QString pasted = lines.mid(0, 4000).join(QLatin1Char('\n'));
    QVERIFY(pasted.size() > 300000);
    const qsizetype before = counter.totalRows();
    store.insert(store.paragraphStart(100), pasted + u'\n');
    QVERIFY(!counter.allCounted());
    const qsizetype estimated = counter.totalRows() - before;
    waitAllCounted(counter, done);
    QVERIFY2(near(estimated, counter.totalRows() - before),
             qPrintable(nearMessage("the paste", estimated, counter.totalRows() - before)));
}

// With the view half way down a file, its own paragraphs are
// counted first, then those above it before those below, and every count
// still lands on its paragraph.
void TestRowCounter::countingStartsAtTheFocus()
{
    QRandomGenerator random(31);
    TextStore store(bigFile(random, 8));
    RowCounter counter(store);
    QSignalSpy spy(&counter, allCountedSignal);
    const qsizetype focus = store.paragraphCount() / 2;
    counter.setLayout(areaFont(), 518);
    counter.setFocusParagraph(focus);
    QCOMPARE(counter.focusParagraph(), focus);
    // Counts taken in as they come: the first paragraph is never seen
    // counted while the view's is not. (Only what is seen counts: on a busy
    // machine the test may wake only once both jobs are in.)
    bool firstBeforeFocus = false;
    for (int wait = 0; !counter.isCounted(focus) && wait < 60000; ++wait) {
        QTest::qWait(1);
        firstBeforeFocus = firstBeforeFocus || (counter.isCounted(0) && !counter.isCounted(focus));
    }
    QVERIFY(counter.isCounted(focus));
    QVERIFY2(!firstBeforeFocus, "the first paragraph was counted before the view's");
    // Whenever counts arrive, the last paragraph is not counted before the
    // first: the paragraphs above the view come before those below it.
    const qsizetype last = store.paragraphCount() - 1;
    bool belowBeforeAbove = false;
    connect(&counter, &RowCounter::rowsChanged, this, [&] {
        belowBeforeAbove = belowBeforeAbove || (counter.isCounted(last) && !counter.isCounted(0));
    });
    waitAllCounted(counter, spy);
    QVERIFY2(!belowBeforeAbove, "the paragraphs above the view were not counted first");
    verifySameAsFresh(counter, store, RowCounter::DefaultLongParagraph, 518);
}

void TestRowCounter::verifySameAsFresh(RowCounter &counter, const TextStore &store,
                                       int longParagraph, qreal width)
{
    TextStore fresh(store.text());
    RowCounter reference(fresh);
    reference.setLongParagraph(longParagraph);
    reference.setLayout(areaFont(), width);
    reference.countNow(0, fresh.paragraphCount() - 1);
    QVERIFY(counter.allCounted());
    QCOMPARE(counter.totalRows(), reference.totalRows());
    for (qsizetype p = 0; p < fresh.paragraphCount(); ++p) {
        const int rows = reference.rowsOf(p);
        const QString context =
            where(p, fresh.text(fresh.paragraphStart(p), fresh.paragraphLength(p)));
        QVERIFY2(
            counter.rowsOf(p) == rows,
            qPrintable(context +
                       QStringLiteral(": %1 rows, afresh %2").arg(counter.rowsOf(p)).arg(rows)));
        if (fresh.paragraphLength(p) >= longParagraph)
            QVERIFY2(startsOf(counter.rows(p, 0, rows)) == startsOf(reference.rows(p, 0, rows)),
                     qPrintable(context));
    }
}

void TestRowCounter::editsKeepCountsExact_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("longParagraph");
    for (const int seed : {1, 2, 3, 4}) {
        QTest::addRow("seed %d, long from 300", seed) << seed << 300;
        QTest::addRow("seed %d, long from 32768", seed) << seed << 32768;
    }
}

// Typing, pasting lines, deleting across paragraphs, splitting and joining
// paragraphs, undo putting removed text back: the counts stay those of the
// text counted afresh, and long paragraphs keep the same row starts.
void TestRowCounter::editsKeepCountsExact()
{
    QFETCH(int, seed);
    QFETCH(int, longParagraph);
    QRandomGenerator random{quint32(seed)};
    const QString text = shortLines(random, 20) + u'\n' + wordsOf(random, 3000) + u'\n' +
                         noSpaces(random, 2000) + u'\n' + shortLines(random, 10, true);
    TextStore store(fileOf(text));
    RowCounter counter(store);
    counter.setLongParagraph(longParagraph);
    counter.setLayout(areaFont(), 300);
    counter.countNow(0, store.paragraphCount() - 1);
    for (int step = 0; step < 150; ++step) {
        const qsizetype length = store.length();
        const qsizetype at = random.bounded(int(length + 1));
        const qsizetype span =
            std::min<qsizetype>(length - at, random.bounded(step % 5 == 0 ? 800 : 12));
        switch (random.bounded(9)) {
        case 0:
        case 1:
            store.insert(at, word(random) + (random.bounded(2) ? QStringLiteral(" ") : QString()));
            break;
        case 2:
            store.insert(at, shortLines(random, 1 + random.bounded(3), true) + u'\n');
            break;
        case 3:
            store.insert(at, random.bounded(2) ? noSpaces(random, 300) : wordsOf(random, 500));
            break;
        case 4:
        case 5:
            store.remove(at, span);
            break;
        case 6: { // removed and put back, as undo does
            const std::vector<TextStore::Span> spans = store.spans(at, span);
            store.remove(at, span);
            qsizetype position = at;
            for (const TextStore::Span &piece : spans) {
                store.insertSpan(position, piece);
                position += piece.length;
            }
            break;
        }
        case 7:
            store.insert(at, QStringLiteral("\n"));
            break;
        default: // two paragraphs joined
            if (store.paragraphCount() > 1)
                store.remove(
                    store.paragraphStart(1 + random.bounded(int(store.paragraphCount() - 1))) - 1,
                    1);
            break;
        }
        verifySameAsFresh(counter, store, longParagraph, 300);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after step %1").arg(step)));
    }
}

// The edits of the text area as its history makes them, undone and redone
// (the text put back from where it lies in the store).
void TestRowCounter::undoAndRedoKeepCountsExact()
{
    QRandomGenerator random(23);
    const QString text = shortLines(random, 15) + u'\n' + wordsOf(random, 2500) + u'\n' +
                         noSpaces(random, 1500) + u'\n' + shortLines(random, 15, true);
    TextStore store(fileOf(text));
    ParagraphAlignments alignments(store.paragraphCount());
    EditHistory history(store, alignments);
    RowCounter counter(store);
    counter.setLongParagraph(300);
    counter.setLayout(areaFont(), 300);
    counter.countNow(0, store.paragraphCount() - 1);
    for (int step = 0; step < 120; ++step) {
        const qsizetype at = random.bounded(int(store.length() + 1));
        const qsizetype to = std::min<qsizetype>(store.length(), at + random.bounded(600));
        switch (random.bounded(7)) {
        case 0:
            history.insertText(at, at, word(random) + u' ');
            break;
        case 1:
            history.insertBlock(at, at);
            break;
        case 2:
            if (at < store.length())
                history.removeChars(at, 1);
            break;
        case 3:
            history.removeSelection(at, to);
            break;
        case 4:
            history.insertFragment(at, to, shortLines(random, 1 + random.bounded(4), true));
            break;
        case 5:
            for (int n = random.bounded(4); n >= 0; --n)
                history.undo();
            break;
        default:
            for (int n = random.bounded(4); n >= 0; --n)
                history.redo();
            break;
        }
        verifySameAsFresh(counter, store, 300, 300);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after step %1").arg(step)));
    }
}

// A word too wide for the rest of its row goes to the next and is broken
// there; shortened at its end until it fits, it goes back up, which moves
// the rows above the edited one.
void TestRowCounter::wordShortenedBelowItsRow()
{
    QRandomGenerator random(17);
    const QString head = wordsOf(random, 2000) + QStringLiteral(" aa ");
    const QString word(200, u'b');
    TextStore store(head + word + u' ' + wordsOf(random, 2000));
    RowCounter counter(store);
    counter.setLongParagraph(64);
    counter.setLayout(areaFont(), 300);
    counter.countNow(0, 0);
    store.remove(head.size() + 5, 190);
    verifySameAsFresh(counter, store, 64, 300);
}

// A paragraph of more rows than two bytes hold, estimated after a new width
// and after a load, then edited before its count arrives.
void TestRowCounter::hugeParagraphEstimatedAndEdited()
{
    QRandomGenerator random(37);
    TextStore store(QStringLiteral("antes\n") + noSpaces(random, 300000) +
                    QStringLiteral("\ndepois"));
    RowCounter counter(store);
    QSignalSpy spy(&counter, allCountedSignal);
    counter.setLayout(areaFont(), 12);
    counter.countNow(0, 2);
    const qsizetype rows = rowsNow(counter, 1);
    QVERIFY2(rows > 70000, qPrintable(QString::number(rows)));
    counter.setLayout(areaFont(), 13);
    QVERIFY(!counter.isCounted(1));
    // Narrow rows hold whole characters: the scaled estimate is near.
    QVERIFY2(std::abs(rowsNow(counter, 1) - rows * 12 / 13) * 5 <= rows,
             qPrintable(nearMessage("scaled", rowsNow(counter, 1), rows * 12 / 13)));
    store.insert(store.paragraphStart(1) + 1000, QStringLiteral("abc\ndef"));
    store.remove(store.paragraphStart(2) - 3, 6);
    waitAllCounted(counter, spy);
    verifySameAsFresh(counter, store, RowCounter::DefaultLongParagraph, 13);
    spy.clear();
    counter.reset();
    QVERIFY(!counter.isCounted(1));
    QVERIFY2(rowsNow(counter, 1) > 32768, qPrintable(QString::number(rowsNow(counter, 1))));
    store.insert(store.paragraphStart(1) + 5, QStringLiteral("xyz"));
    waitAllCounted(counter, spy);
    verifySameAsFresh(counter, store, RowCounter::DefaultLongParagraph, 13);
}

void TestRowCounter::backgroundCountingFollowsEdits_data()
{
    QTest::addColumn<int>("focus"); // per mille of the paragraphs; -1 moving
    QTest::newRow("from the first paragraph") << 0;
    QTest::newRow("from the middle") << 500;
    QTest::newRow("from where the view moves to") << -1;
}

// Edits made while the counts of a file of several megabytes are still on
// their way, from where the view is: every count that arrives lands on its
// own paragraph.
void TestRowCounter::backgroundCountingFollowsEdits()
{
    QFETCH(int, focus);
    QRandomGenerator random(11);
    TextStore store(bigFile(random, 8));
    RowCounter counter(store);
    QSignalSpy spy(&counter, allCountedSignal);
    counter.setLayout(areaFont(), 518);
    counter.setFocusParagraph(store.paragraphCount() * std::max(focus, 0) / 1000);
    // Edits until the last count arrives, the counts that came meanwhile
    // taken in between.
    int edits = 0;
    for (; !counter.allCounted() && edits < 1000; ++edits) {
        if (focus < 0 && edits % 4 == 0)
            counter.setFocusParagraph(random.bounded(int(store.paragraphCount())));
        const qsizetype at = random.bounded(int(store.length()));
        if (edits % 3 == 0)
            store.remove(at, std::min<qsizetype>(store.length() - at, random.bounded(400)));
        else
            store.insert(at, shortLines(random, random.bounded(4)) + u'\n');
        QTest::qWait(1);
    }
    QVERIFY2(edits >= 10, qPrintable(QStringLiteral("only %1 edits while counting").arg(edits)));
    waitAllCounted(counter, spy);
    verifySameAsFresh(counter, store, RowCounter::DefaultLongParagraph, 518);
}

// The lines of a long paste are counted as a load's are, and typing goes on
// meanwhile.
void TestRowCounter::longPasteCountedInBackground()
{
    QRandomGenerator random(13);
    TextStore store(fileOf(shortLines(random, 50)));
    RowCounter counter(store);
    QSignalSpy spy(&counter, allCountedSignal);
    counter.setLayout(areaFont(), 300);
    waitAllCounted(counter, spy);
    spy.clear();
    const QString pasted = shortLines(random, 6000) + u'\n';
    QVERIFY(pasted.size() > 300000);
    store.insert(store.paragraphStart(20) + 3, pasted);
    QVERIFY(!counter.allCounted());
    store.insert(store.paragraphStart(3000), QStringLiteral("mais "));
    store.remove(store.paragraphStart(4000), 30);
    waitAllCounted(counter, spy);
    verifySameAsFresh(counter, store, RowCounter::DefaultLongParagraph, 300);
}

// A new width while counting: what was counted at the old one is dropped.
void TestRowCounter::layoutChangeDuringCounting()
{
    QRandomGenerator random(5);
    TextStore store(bigFile(random, 6));
    RowCounter counter(store);
    QSignalSpy spy(&counter, allCountedSignal);
    counter.setLayout(areaFont(), 200);
    // The first counts are in, not all.
    for (int wait = 0; !counter.countedThrough(0) && wait < 10000; ++wait)
        QTest::qWait(1);
    QVERIFY(counter.countedThrough(0));
    QVERIFY(!counter.allCounted());
    counter.setLayout(areaFont(), 898);
    waitAllCounted(counter, spy);
    QTest::qWait(50);
    QCOMPARE(spy.count(), 1);
    verifySameAsFresh(counter, store, RowCounter::DefaultLongParagraph, 898);
}

// Another text loaded while the old one is being counted.
void TestRowCounter::resetDropsCountsInFlight()
{
    QRandomGenerator random(9);
    TextStore store(bigFile(random, 3));
    RowCounter counter(store);
    QSignalSpy spy(&counter, allCountedSignal);
    counter.setLayout(areaFont(), 400);
    QTest::qWait(20);
    // Read in pieces, as a load reads them: one cut between a CR and its LF.
    const QByteArray file = bigFile(random, 2);
    const qsizetype pair = file.indexOf("\r\n", file.size() / 3);
    // The first text may be counted already: only the load's end counts.
    spy.clear();
    store = TextStore(QList<QByteArray>{file.left(pair + 1), file.mid(pair + 1, 300001),
                                        file.mid(pair + 300002)});
    counter.reset();
    QVERIFY(!counter.countedThrough(0));
    const qsizetype estimate = counter.totalRows();
    waitAllCounted(counter, spy);
    QVERIFY2(near(estimate, counter.totalRows()),
             qPrintable(nearMessage("after the load", estimate, counter.totalRows())));
    verifySameAsFresh(counter, store, RowCounter::DefaultLongParagraph, 400);
    // The counter still hears the store's edits.
    store.insert(store.paragraphStart(10) + 5, QStringLiteral("uma\nduas\n"));
    store.remove(store.paragraphStart(2000), store.paragraphLength(2000) + 1);
    verifySameAsFresh(counter, store, RowCounter::DefaultLongParagraph, 400);
    // And an empty one.
    spy.clear();
    store = TextStore();
    counter.reset();
    waitAllCounted(counter, spy);
    QCOMPARE(counter.totalRows(), 1);
}

VELMORATH_TEST_MAIN(TestRowCounter)
#include "tst_rowcounter.moc"
