// The text area as the user drives it, beside a bare QTextEdit with Qt's own
// layout at the same size and font: cursor keys, Home/End, Page Up/Down,
// clicks and drags land on the same characters; the scroll bar reaches both
// ends of a large text; undo and redo; alignment and selection are painted.
#include "document/KeptDifferences.h"
#include "document/TwinActions.h"
#include "document/tst_documents_fixture.h"
#include "textarea/AreaTwin.h"

#include "textarea/RowBreaker.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// Builds the same text on each run, so the fixed start positions in the data tables keep pointing
// at the same characters. Paragraph i gets (i * 7) % 45 words: none for 0, 7 for 1, 14 for 2, and
// none again at 45. Empty, short and wrapped paragraphs therefore all occur.
QString prose(int paragraphs)
{
    QStringList list;
    for (int i = 0; i < paragraphs; ++i) {
        QString paragraph;
        for (int w = 0; w < (i * 7) % 45; ++w)
            paragraph += QStringLiteral("palavra%1 ").arg((w * 31 + i) % 97);
        // One paragraph in five (2, 7, 12 and so on) ends in tabs, whose width depends on where
        // they fall in the row, so rows are not broken by word widths alone.
        list << paragraph + (i % 5 == 2 ? QStringLiteral("\tcom\ttabs") : QString());
    }
    return list.join(QLatin1Char('\n'));
}

using KeyList = QList<QPair<int, int>>; // key, modifiers

// Repeats the whole sequence, not each key in turn: two keys taken three times give A B A B A B. A
// count of 0 gives no keys.
KeyList times(const KeyList &keys, int count)
{
    KeyList all;
    for (int i = 0; i < count; ++i)
        all += keys;
    return all;
}

// Each paragraph's rows as the area counts them and as Qt's own layout of
// the twin finds them: the first difference, or an empty string.
QString firstRowDifference(TextArea *area, const QTextEdit *twin)
{
    // Called for its effect: asking for the document's size makes Qt finish its layout, which
    // otherwise proceeds in pieces. Without it, paragraphs not yet reached would report too few
    // lines below.
    twin->document()->documentLayout()->documentSize();
    const qsizetype paragraphs = area->store().paragraphCount();
    // The counts are compared first because the loop walks both texts in step; with fewer blocks
    // on Qt's side, next() would run past the last one and layout() would have nothing to give.
    if (paragraphs != twin->document()->blockCount())
        return QStringLiteral("paragraphs: %1, Qt %2")
            .arg(paragraphs)
            .arg(twin->document()->blockCount());
    QTextBlock theirs = twin->document()->begin();
    for (qsizetype p = 0; p < paragraphs; ++p, theirs = theirs.next()) {
        const int rows = area->rowCounter().rowsOf(p);
        if (rows != theirs.layout()->lineCount())
            return QStringLiteral("paragraph %1: %2 rows, Qt %3")
                .arg(p)
                .arg(rows)
                .arg(theirs.layout()->lineCount());
    }
    return {};
}

// Until every paragraph's rows are counted and the scroll bar has heard of
// them all.
bool waitForCounts(TextArea *area)
{
    // Handles the events already queued before the first look at the counts, so that work they
    // start is waited for too.
    QCoreApplication::processEvents();
    if (!QTest::qWaitFor([&] { return area->rowCounter().allCounted(); }, 60'000))
        return false;
    // The last count and the scroll bar's new range need not arrive in the same turn of the event
    // loop, so a few more turns are run after the counting is done.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return true;
}

// Lines of words of the lengths given in turn, `count` of them.
QString lines(int count, const QList<int> &lengths)
{
    // Line i takes its length from lengths[i % lengths.size()], so the list must not be empty. A
    // length of 0 gives an empty line.
    QStringList list;
    for (int i = 0; i < count; ++i) {
        QString line;
        for (int w = i; line.size() < lengths[i % lengths.size()]; ++w)
            line += QStringLiteral("casa%1 ").arg(w % 1000);
        // Words are added until the length is reached and the line is then cut to it exactly,
        // perhaps in the middle of a word. Positions can so be worked out by hand: lengths {12,
        // 40, 0, 75} make groups of 127 characters and 4 line ends, 131 in all.
        list << line.left(lengths[i % lengths.size()]);
    }
    return list.join(QLatin1Char('\n'));
}

// One paragraph of words of at least `size` characters.
QString words(int size)
{
    // Whole words are added, so the result may pass the size by a few characters, and it ends in a
    // space.
    QString text;
    for (int w = 0; text.size() < size; ++w)
        text += QStringLiteral("termo%1 ").arg((w * 17) % 89);
    return text;
}

} // namespace

// Compares the program's text area with a plain QTextEdit given the same text and size. A test
// calls makeTwin, does the same thing to both widgets and compares what they report or paint. The
// window and the twin are made anew for each row of test data, so fonts, alignments and undo steps
// do not carry over.
class TestTextArea : public QObject {
    Q_OBJECT
    WindowFixture fx;
    QTextEdit *twin = nullptr; // a child of the main window, off its visible part

    // A bare QTextEdit with the area's size, font, wrapping and text, in the
    // main window so that either can take the focus.
    QTextEdit *makeTwin(const QString &text, bool fillArea = true)
    {
        RichEdit *area = fx.form->RichE;
        // A test may ask for a twin several times, as the undo test does. The old one goes first,
        // so there is at most one, and the pointer is replaced on the next line.
        delete twin;
        twin = new QTextEdit(fx.form.get());
        setUpAsArea(*twin, *area);
        // The twin takes the area's size, since the width decides where rows break. It lies far
        // outside the visible part of the window, so it covers nothing.
        twin->setGeometry(QRect(QPoint(-4000, -4000), area->size()));
        twin->setPlainText(text);
        if (fillArea)
            area->setPlainText(text);
        twin->show();
        area->activateWindow();
        // The area ends up with the focus, which the tests rely on when they type or look at the
        // caret and selection.
        area->setFocus();
        // A null result means that the rows were not all counted in time; callers wrap the call in
        // QVERIFY, which ends the test there.
        if (!waitForCounts(area))
            return nullptr;
        QTest::qWait(20);
        return twin;
    }

    RichEdit *area() const { return fx.form->RichE; }

    // Lets a test treat both widgets alike in a loop. The argument must be one of the two kinds:
    // for anything else the second cast gives null, and the next line would use it.
    static void setCaret(QAbstractScrollArea *edit, int position)
    {
        if (auto *area = qobject_cast<TextArea *>(edit)) {
            area->setCaret(position);
        } else {
            auto *twin = qobject_cast<QTextEdit *>(edit);
            // textCursor() returns a copy, so the moved cursor has to be handed back with
            // setTextCursor to have an effect. Setting the position without KeepAnchor also drops
            // the selection.
            QTextCursor cursor = twin->textCursor();
            cursor.setPosition(position);
            twin->setTextCursor(cursor);
        }
    }

    // The first way the area differs from its twin, or an empty string.
    QString differenceFromTwin() const;

private slots:
    // A flash time of 0 stops the caret from blinking. Otherwise one widget could be grabbed with
    // its caret shown and the other with it hidden, and the pixel comparison would fail by chance.
    void initTestCase() { QApplication::setCursorFlashTime(0); }
    void init() { QVERIFY(fx.start()); }
    // The twin is a child of the main window, which would delete it too. It is therefore deleted
    // and its pointer cleared before the window goes, so that it is not deleted twice and the next
    // makeTwin starts from null.
    void cleanup()
    {
        delete twin;
        twin = nullptr;
        fx.stop();
    }

    void keysMoveLikeQt_data();
    void keysMoveLikeQt();
    void clicksAndDragsLikeQt_data();
    void clicksAndDragsLikeQt();
    void scrollBarReachesBothEnds();
    void editsLikeQt_data();
    void editsLikeQt();
    void openedFileHasQtsRows();
    void undoRedoOfTypingAndPaste();
    void alignmentIsPainted();
    void selectionShowsOnlyWithFocus();
    void longParagraphsPaintLikeOrdinaryOnes_data();
    void longParagraphsPaintLikeOrdinaryOnes();
};

// Two paragraphs long enough to be laid out a row at a time (one of words,
// one without a space) between ordinary ones.
QString withLongParagraphs()
{
    // The 500 characters above the limit leave room for the rows that delete a few characters: the
    // paragraph stays a long one while they run.
    QString words;
    for (int w = 0; words.size() < RowCounter::DefaultLongParagraph + 500; ++w)
        words += QStringLiteral("termo%1 ").arg((w * 17) % 89);
    // The eight paragraphs in front hold 0, 7, 14, 21, 28, 35, 42 and 4 words, 151 in all at about
    // ten characters each, which is why the first long paragraph starts near 1500. Changing
    // prose() or this count moves the starts used in the data tables.
    return prose(8) + QLatin1Char('\n') + words + QLatin1Char('\n') +
           QString(RowCounter::DefaultLongParagraph + 700, QLatin1Char('n')) + QLatin1Char('\n') +
           prose(8);
}

void TestTextArea::keysMoveLikeQt_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<KeyList>("keys");
    QTest::addColumn<bool>("longText");
    const KeyList down = {{Qt::Key_Down, 0}};
    QTest::newRow("down through wrapped rows") << 0 << times(down, 40) << false;
    QTest::newRow("up through wrapped rows") << 3000 << times({{Qt::Key_Up, 0}}, 40) << false;
    // End and Home are each followed by Down, so the column kept for vertical moves is taken once
    // from the end of a row and once from its start.
    QTest::newRow("home and end on each row")
        << 700
        << times({{Qt::Key_End, 0}, {Qt::Key_Down, 0}, {Qt::Key_Home, 0}, {Qt::Key_Down, 0}}, 12)
        << false;
    // Paragraph 2 of this text spans 71 to 219 and ends in tabs. From 150, ninety steps right lead
    // through them and over the paragraph's end to 240, and sixty steps left lead back over it to
    // 180.
    QTest::newRow("right and left across row ends")
        << 150 << times({{Qt::Key_Right, 0}}, 90) + times({{Qt::Key_Left, 0}}, 60) << false;
    QTest::newRow("page down and up")
        << 0 << times({{Qt::Key_PageDown, 0}}, 4) + times({{Qt::Key_PageUp, 0}}, 3) << false;
    QTest::newRow("selecting by rows")
        << 400 << times({{Qt::Key_Down, Qt::ShiftModifier}}, 8) << false;
    QTest::newRow("document ends") << 500
                                   << KeyList{{Qt::Key_End, Qt::ControlModifier},
                                              {Qt::Key_Up, 0},
                                              {Qt::Key_Home, Qt::ControlModifier},
                                              {Qt::Key_Down, 0}}
                                   << false;
    // In and around the long paragraphs (they start near 1500 and 34800).
    QTest::newRow("long: down through rows") << 1200 << times(down, 60) << true;
    // The start lies in the ordinary paragraphs after the long ones, so the caret has to enter the
    // paragraph without spaces from below, at its last row.
    QTest::newRow("long: up into a long paragraph")
        << 69500 << times({{Qt::Key_Up, 0}}, 30) << true;
    QTest::newRow("long: home and end on each row")
        << 2000
        << times({{Qt::Key_End, 0}, {Qt::Key_Down, 0}, {Qt::Key_Home, 0}, {Qt::Key_Down, 0}}, 10)
        << true;
    // In the paragraph without spaces a row ends between two letters, so the same position is both
    // the end of one row and the start of the next. End and Down must settle that as Qt does.
    QTest::newRow("long: end on rows without spaces")
        << 36000 << times({{Qt::Key_End, 0}, {Qt::Key_Down, 0}}, 6) << true;
    QTest::newRow("long: right and left across row ends")
        << 1500 << times({{Qt::Key_Right, 0}}, 90) + times({{Qt::Key_Left, 0}}, 60) << true;
    QTest::newRow("long: page down and up")
        << 1000 << times({{Qt::Key_PageDown, 0}}, 5) + times({{Qt::Key_PageUp, 0}}, 3) << true;
    // The plain Left at the end drops the selection, so anchor and caret have to come together
    // again where Qt puts them.
    QTest::newRow("long: selecting by rows and characters")
        << 3000
        << times({{Qt::Key_Down, Qt::ShiftModifier}}, 8) +
               times({{Qt::Key_Right, Qt::ShiftModifier}}, 5) + KeyList{{Qt::Key_Left, 0}}
        << true;
    // Nine characters go in all, five by Delete, three by Backspace and one after the Down. The
    // length is compared after each key, so a key that removes too much or nothing is found at
    // once.
    QTest::newRow("long: delete and backspace")
        << 5000
        << times({{Qt::Key_Delete, 0}}, 5) + times({{Qt::Key_Backspace, 0}}, 3) +
               KeyList{{Qt::Key_Down, 0}, {Qt::Key_Delete, 0}}
        << true;
}

// Both widgets get the same key and are compared after each one, so a failure names the first key
// that went wrong, not just a different end position.
void TestTextArea::keysMoveLikeQt()
{
    QFETCH(int, start);
    QFETCH(KeyList, keys);
    QFETCH(bool, longText);
    QVERIFY(makeTwin(longText ? withLongParagraphs() : prose(120)));
    // Rows break by the viewport's width, so with unequal viewports the comparisons below would
    // say nothing about the keys.
    QCOMPARE(area()->viewport()->size(), twin->viewport()->size());
    setCaret(area(), start);
    setCaret(twin, start);
    for (int i = 0; i < keys.size(); ++i) {
        const auto [key, modifiers] = keys[i];
        QTest::keyClick(area(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTest::keyClick(twin, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const QString step = QStringLiteral("key %1 of %2").arg(i + 1).arg(keys.size());
        QVERIFY2(area()->position() == twin->textCursor().position(),
                 qPrintable(step + QStringLiteral(": at %1, Qt at %2")
                                       .arg(area()->position())
                                       .arg(twin->textCursor().position())));
        QCOMPARE(area()->anchor(), twin->textCursor().anchor());
        // Qt counts the separator that ends the last paragraph as a character, so an empty
        // document has a count of 1. Less one, it is the length of the text.
        QCOMPARE(area()->length(), twin->document()->characterCount() - 1);
        QCOMPARE(area()->cursorRect(), twin->cursorRect());
        QCOMPARE(area()->verticalScrollBar()->value(), twin->verticalScrollBar()->value());
        // This is the rectangle an input method uses to place its window at the caret. It is asked
        // for by a separate query, so it is checked apart from cursorRect().
        QCOMPARE(area()->inputMethodQuery(Qt::ImCursorRectangle).toRect(),
                 twin->inputMethodQuery(Qt::ImCursorRectangle).toRect());
    }
}

void TestTextArea::clicksAndDragsLikeQt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scrolled"); // pixels
    QTest::newRow("ordinary paragraphs") << prose(40) << 0;
    QTest::newRow("into a long paragraph") << withLongParagraphs() << 250;
    QTest::newRow("inside a long paragraph of words") << withLongParagraphs() << 3000;
    QTest::newRow("inside a long paragraph without spaces") << withLongParagraphs() << 9000;
    // Characters that take no room, and the Windows-1252 controls.
    QString controls = prose(30);
    // Every seventh character is replaced: index 0 by U+0080, 7 and 14 by NUL, 21 by U+0095. Line
    // ends are overwritten as well, the one at index 0 among them, so there are fewer paragraphs
    // than in the plain text.
    for (int i = 0; i < controls.size(); i += 7)
        controls[i] = i % 3 ? QChar(0) : QChar(0x80 + i % 32);
    QTest::newRow("NUL and control characters") << controls << 0;
    // With its line ends turned into spaces and repeated four times, the text is a single
    // paragraph.
    const QString longControls = QString(controls).replace(u'\n', u' ').repeated(4);
    QTest::newRow("NUL and control characters, long") << longControls << 1000;
}

void TestTextArea::clicksAndDragsLikeQt()
{
    QFETCH(QString, text);
    QFETCH(int, scrolled);
    QVERIFY(makeTwin(text));
    for (QAbstractScrollArea *edit :
         {static_cast<QAbstractScrollArea *>(area()), static_cast<QAbstractScrollArea *>(twin)})
        edit->verticalScrollBar()->setValue(scrolled);
    // A click is turned into a position by way of the scroll offset, so the offsets must agree
    // before any click is compared.
    QCOMPARE(area()->verticalScrollBar()->value(), twin->verticalScrollBar()->value());
    const QSize size = area()->viewport()->size();
    // A step of 7 pixels is less than half of a 15 pixel row, so such a row is hit at least twice,
    // at different heights. The x step is coarser and lands at varying places within the
    // characters.
    for (int y = 3; y < size.height(); y += 7) {
        for (int x = 2; x < size.width(); x += 37) {
            QTest::mouseClick(area()->viewport(), Qt::LeftButton, {}, QPoint(x, y));
            QTest::mouseClick(twin->viewport(), Qt::LeftButton, {}, QPoint(x, y));
            QVERIFY2(area()->position() == twin->textCursor().position(),
                     qPrintable(QStringLiteral("click at %1,%2: %3, Qt %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(area()->position())
                                    .arg(twin->textCursor().position())));
        }
    }
    // One drag goes forward over several rows, one backward from lower right to upper left, and
    // one almost straight down.
    const QList<QPair<QPoint, QPoint>> drags = {
        {{10, 10}, {200, 60}}, {{300, 80}, {20, 20}}, {{50, 30}, {51, 150}}};
    for (const auto &[from, to] : drags) {
        // A press on selected text would start dragging it instead.
        // (Away from the top edge, where a row boundary may fall.)
        const int away = twin->cursorForPosition(QPoint(0, 7)).position();
        for (QAbstractScrollArea *edit : {static_cast<QAbstractScrollArea *>(area()),
                                          static_cast<QAbstractScrollArea *>(twin)}) {
            // Placing the caret also clears the selection left by the drag before. Both widgets
            // get the position found in the twin, so they start alike.
            setCaret(edit, away);
            QWidget *viewport = edit->viewport();
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            // The event is built by hand to carry the left button as held down, which is what
            // makes a move a drag. The button that caused the event is NoButton, as in Qt's own
            // move events.
            QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        }
        QCOMPARE(area()->selectionStart(), twin->textCursor().selectionStart());
        QCOMPARE(area()->selectionEnd(), twin->textCursor().selectionEnd());
        // Two empty selections could also be equal, so the drag must have selected something.
        QVERIFY(area()->hasSelection());
    }
}

// Ten megabytes of text: the scroll bar's ends show the first and the last
// row, and its range is exactly the counted rows.
void TestTextArea::scrollBarReachesBothEnds()
{
    QString line = prose(30).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString text;
    // Lengths run from 40 to 439 characters and depend on the size so far: the first line has 40,
    // and at size 41 the second has 40 + 5 = 45. Neighbouring paragraphs so take different numbers
    // of rows.
    while (text.size() < 10'000'000)
        text += line.left(40 + (text.size() / 7) % 400) + QLatin1Char('\n');
    // The last paragraph has no line end after it, so the text does not finish with an empty
    // paragraph and the click at the bottom has a real row to hit.
    text += QStringLiteral("ultima linha");
    area()->setPlainText(text);
    QScrollBar *bar = area()->verticalScrollBar();
    QVERIFY(waitForCounts(area()));

    const RowView &view = area()->rowView();
    const qreal margin = RowView::Margin;
    // The full height is every row plus a margin above and one below, cut to whole pixels. The
    // bar's largest value is this height less what the viewport shows.
    const int height = int(2 * margin + area()->rowCounter().totalRows() * view.rowHeight());
    QCOMPARE(bar->maximum(), height - area()->viewport()->height());

    bar->setValue(bar->maximum());
    QTest::qWait(20);
    const qsizetype lastParagraph = area()->store().paragraphCount() - 1;
    // At the lowest scroll position the last row ends one margin above the viewport's edge, so a
    // point two pixels higher still lies in that row.
    const QPoint bottom(5, area()->viewport()->height() - int(margin) - 2);
    QTest::mouseClick(area()->viewport(), Qt::LeftButton, {}, bottom);
    QCOMPARE(area()->store().paragraphAt(area()->position()), lastParagraph);
    area()->setCaret(area()->length());
    const QRect last = area()->cursorRect();
    // The caret must lie in the last row and be fully in view. With a viewport of 400, a margin of
    // 4 and rows of 15 pixels, its bottom may be from 380 to 399.
    QVERIFY2(last.bottom() < area()->viewport()->height() &&
                 last.bottom() >= area()->viewport()->height() - margin - view.rowHeight() - 1,
             qPrintable(
                 QStringLiteral("%1 in %2").arg(last.bottom()).arg(area()->viewport()->height())));
    // The last row is already visible, so putting the caret at the end must not have moved the
    // bar.
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(0);
    QTest::qWait(20);
    QTest::mouseClick(area()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(area()->position(), 0);

    // The last paragraphs' rows as Qt's layout breaks them at the same width.
    QTextOption option;
    // Breaks between words where it can and inside a word only when the word is wider than the
    // row, so a paragraph without spaces wraps too.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qreal width = area()->viewport()->width() - 2 * margin;
    // Goes back over up to fifty paragraphs from the last one. Laying out all ten megabytes with
    // QTextLayout would take far longer, and at the end of the text any error summed up from
    // earlier paragraphs would show.
    for (qsizetype p = lastParagraph; p > 0 && p > lastParagraph - 50; --p) {
        QTextLayout layout(
            area()->text(area()->store().paragraphStart(p), area()->store().paragraphLength(p)),
            RowBreaker::engineFont(area()->font()));
        layout.setTextOption(option);
        layout.beginLayout();
        // createLine() returns an invalid line once the text is used up. Each line must get its
        // width before the next is made, since the width decides where the next one starts.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        QCOMPARE(area()->rowCounter().rowsOf(p), layout.lineCount());
    }
}

// Checks go from causes to effects: viewport, text, caret, rows, scroll bars, caret rectangle,
// then pixels. The first difference is returned, so a wrong row count is reported as such and not
// as a wrong scroll range or picture.
QString TestTextArea::differenceFromTwin() const
{
    auto differ = [](const char *what, auto mine, auto theirs) {
        QString text;
        // The temporary QDebug writes into the string and is gone at the end of this statement, so
        // the text is complete when it is returned.
        QDebug(&text) << what << mine << "Qt" << theirs;
        return text;
    };
    if (area()->viewport()->size() != twin->viewport()->size())
        return differ("viewport", area()->viewport()->size(), twin->viewport()->size());
    const QTextCursor theirs = twin->textCursor();
    if (area()->length() != twin->document()->characterCount() - 1 ||
        area()->toPlainText() != twin->toPlainText())
        return differ("text of length", area()->length(), twin->document()->characterCount() - 1);
    // QPoint serves only to print two numbers together: the caret as x and the anchor as y.
    if (area()->position() != theirs.position() || area()->anchor() != theirs.anchor())
        return differ("caret and anchor", QPoint(area()->position(), area()->anchor()),
                      QPoint(theirs.position(), theirs.anchor()));
    // This has to run before the scroll bars are adjusted, because it makes Qt finish its layout.
    // The result is returned only afterwards, so the twin's bars are brought up to date even when
    // the rows differ.
    const QString rows = firstRowDifference(area(), twin);
    // Qt's layout works on in the background and guesses the height of what
    // it has not reached; its scroll bars as they end up, once it is done.
    QMetaObject::invokeMethod(twin, "_q_adjustScrollbars", Qt::DirectConnection);
    if (!rows.isEmpty())
        return rows;
    QScrollBar *a = area()->verticalScrollBar(), *b = twin->verticalScrollBar();
    // Visibility is stored as 0 or 1 beside the numbers, so one comparison covers whether the bar
    // shows, its range and its place.
    const QList<int> ours = {a->isVisible(), a->minimum(), a->maximum(), a->value()};
    const QList<int> qts = {b->isVisible(), b->minimum(), b->maximum(), b->value()};
    if (ours != qts)
        return differ("vertical bar", ours, qts);
    // The twin's horizontal bar stays off (AreaTwin.h): its place is what
    // shows.
    a = area()->horizontalScrollBar(), b = twin->horizontalScrollBar();
    if (a->isVisible() || a->value() != b->value())
        return differ("horizontal bar", QList<int>{a->isVisible(), a->value()},
                      QList<int>{b->isVisible(), b->value()});
    if (area()->cursorRect() != twin->cursorRect())
        return differ("caret rectangle", area()->cursorRect(), twin->cursorRect());
    // Each painted with the focus, so with its caret and selection.
    twin->setFocus();
    // Both pictures are brought to the same format, so that getPixel values compare as plain
    // colours whatever format the grab delivered.
    const QImage q = twin->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The focus goes back to the area here, both for its own picture and so that the next action
    // of a test finds it there.
    area()->setFocus();
    const QImage m = area()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (m.size() != q.size())
        return differ("painted size", m.size(), q.size());
    // A selection's edge may round to the next pixel.
    for (int y = 0; y < m.height(); ++y) {
        // Up to two pixels may differ on each line of the picture, and the third is a failure. The
        // count starts afresh on every line, so small roundings do not add up over the height.
        int differing = 0;
        for (int x = 0; x < m.width(); ++x)
            differing += m.pixel(x, y) != q.pixel(x, y) ? 1 : 0;
        if (differing > 2)
            return differ("pixels differing on line", y, differing);
    }
    return {};
}

void TestTextArea::editsLikeQt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<Actions>("actions");
    // A group of four lines takes 131 characters with its line ends. Position 300 is therefore 38
    // into the third group, at column 25 of its 40 character line.
    const QString screens = lines(200, {12, 40, 0, 75});
    QTest::newRow("enter grows the text") << screens << 300 << repeated(key(Qt::Key_Return), 3);
    // Position 400 is column 7 of a 12 character line that starts at 393. Sixty steps back reach
    // 340, inside the 75 character line two above, and cross line ends on the way.
    QTest::newRow("backspace joins lines")
        << screens << 400 << repeated(key(Qt::Key_Backspace), 60);
    QTest::newRow("deleting to the end removes the scroll bar")
        << screens << 200
        << Actions{key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier), key(Qt::Key_Delete)};
    QTest::newRow("paste of many lines at the start")
        << QStringLiteral("trinta caracteres exatos aqui.\nsegunda") << 0
        << Actions{paste(lines(2500, {77, 31, 52}))};
    QTest::newRow("delete at the start of a long first paragraph")
        << words(500'000) + QStringLiteral("\ndepois") << 0 << Actions{key(Qt::Key_Delete)};
    // Position 6 is just after "antes" and its line end, the first character of the long
    // paragraph. Deleting there shifts all the text after it by one, which may move any of its row
    // breaks.
    QTest::newRow("delete at the start of a long paragraph")
        << QStringLiteral("antes\n") + words(500'000) + QStringLiteral("\ndepois") << 6
        << Actions{key(Qt::Key_Delete)};
    QTest::newRow("double-click on a word of a long paragraph")
        << words(40'000) << 0 << Actions{doubleClick({60, 40})};
    // The caret starts between the i and the v of "Arquivo". Backspace takes the i and Delete the
    // v, two undo keys follow, and one redo then goes forward again.
    QTest::newRow("backspace then delete in a long paragraph, undone")
        << QStringLiteral("Arquivo casa azul ") + words(40'000) << 5
        << Actions{key(Qt::Key_Backspace), key(Qt::Key_Delete), key(Qt::Key_Z, Qt::ControlModifier),
                   key(Qt::Key_Z, Qt::ControlModifier), key(Qt::Key_Y, Qt::ControlModifier)};
    // Position 7 is the empty paragraph after "inicio", so the pasted lines go in at the very end
    // of the text.
    QTest::newRow("large paste of lines")
        << QStringLiteral("inicio\n") << 7 << Actions{paste(lines(5000, {60, 104, 83, 97}))};
    // The size changes first, so Down and End then move over rows that were broken anew with the
    // new font.
    for (const int size : {8, 9, 11, 12, 14, 18, 26, 72})
        QTest::addRow("rows at %d points", size)
            << prose(60) << 900 << Actions{pointSize(size), key(Qt::Key_Down), key(Qt::Key_End)};
    // The long paragraph starts a little past 1000. Starts of 2000 and 3000 below lie inside it,
    // while 900 is still in the ordinary paragraph before it, so that selection grows from one
    // kind into the other.
    const QString longWords = prose(6) + QLatin1Char('\n') + words(40'000) + QLatin1Char('\n') +
                              prose(6) + QStringLiteral("\nfim");
    const Action down = key(Qt::Key_Down), up = key(Qt::Key_Up);
    const Action pageDown = key(Qt::Key_PageDown), pageUp = key(Qt::Key_PageUp);
    QTest::newRow("rows of a long paragraph, right-aligned")
        << longWords << 2000
        << Actions{align(Qt::AlignRight)} + repeated(down, 20) + repeated(up, 25) +
               repeated(pageDown, 4) + repeated(pageUp, 3);
    QTest::newRow("typing in a long paragraph, then aligning")
        << longWords << 3000
        << Actions{key(Qt::Key_X), key(Qt::Key_Right),     align(Qt::AlignRight),   down,
                   down,           key(Qt::Key_Backspace), align(Qt::AlignHCenter), up,
                   pageUp};
    // Words whose number ends in 9 are followed by a tab in place of the space, so tabs are spread
    // through the whole paragraph and some rows end in one.
    QTest::newRow("rows of a long paragraph ending in tabs, centred")
        << QString(words(40'000)).replace(QStringLiteral("9 "), QStringLiteral("9\t")) << 0
        << Actions{align(Qt::AlignHCenter), pageDown, align(Qt::AlignRight), pageDown};
    QTest::newRow("rows of a long paragraph, centred, selecting")
        << longWords << 900
        << Actions{align(Qt::AlignHCenter), key(Qt::Key_End)} +
               repeated(key(Qt::Key_Down, Qt::ShiftModifier), 30) +
               repeated(key(Qt::Key_PageDown, Qt::ShiftModifier), 3);
    // The text has at least 40,000 characters and passes that by less than one word, so the start
    // is a few characters from the end, with no row below for Shift and Down to go to.
    QTest::newRow("selecting past the last row of a long last paragraph")
        << words(40'000) << 39'990
        << Actions{key(Qt::Key_Down, Qt::ShiftModifier), key(Qt::Key_Up),
                   key(Qt::Key_Home, Qt::ControlModifier), key(Qt::Key_Up, Qt::ShiftModifier)};
    QTest::newRow("paste of two megabytes of lines")
        << QStringLiteral("inicio\n") << 7 << Actions{paste(lines(22'000, {60, 104, 83, 97}))};
    // The numbers are changes in width and height, not sizes. Wider and narrower steps both make
    // the rows break anew, with a long paragraph between ordinary ones.
    QTest::newRow("resizing the window")
        << prose(20) + QLatin1Char('\n') + words(83'000) + QLatin1Char('\n') + prose(20) << 5000
        << Actions{resize({-37, 0}), resize({-101, -40}), resize({211, 13}), resize({-3, 0})};
    QString controls = prose(30);
    for (int i = 0; i < controls.size(); i += 7)
        controls[i] = i % 3 ? QChar(0) : QChar(0x80 + i % 32);
    QTest::newRow("NUL and control characters") << controls << 0 << Actions{key(Qt::Key_Down)};
    // Each line takes 31 characters with its end, so position 40 is column 9 of the second line.
    // The first undo should take back only the paste and the second the typing before it.
    QTest::newRow("paste after typing is its own undo step")
        << lines(20, {30}) << 40
        << Actions{key(Qt::Key_Tab), key(Qt::Key_A), paste(QStringLiteral("colar")),
                   key(Qt::Key_Z, Qt::ControlModifier), key(Qt::Key_Z, Qt::ControlModifier)};
    // Rows are 15 pixels from y = 4; the first line of pixels of a row, and
    // points above and below all rows.
    QTest::newRow("clicks on rows' edges and beyond the text")
        << lines(12, {0, 30, 90, 12}) << 0
        << Actions{click({100, 19}), click({100, 34}), click({300, 64}), click({200, 2}),
                   click({40, 240}), click({300, 4}),  click({300, 49})};
    // Qt's cursor takes the x for vertical moves when the paste ends, not
    // at the next move, after the font has grown.
    QTest::newRow("paste, a larger font, then up and page up")
        << lines(300, {70, 20, 45}) << 2974
        << Actions{paste(QStringLiteral("colado no meio da linha")),
                   pointSize(12),
                   up,
                   key(Qt::Key_End),
                   paste(QStringLiteral("mais")),
                   pointSize(20),
                   pageUp};
    // End where the caret already is still takes its x for the next move.
    QTest::newRow("end on a short row, then down into a long paragraph")
        << QString(70, QLatin1Char('a')) + QLatin1Char('\n') + QString(20, QLatin1Char('b')) +
               QLatin1Char('\n') + words(40'000)
        << 70 << Actions{down, key(Qt::Key_End), down, key(Qt::Key_End, Qt::ShiftModifier), down};
    // From the right edge every row of a paragraph without spaces is hit at
    // its end, which Qt's cursor counts as the next row: a page goes further.
    QTest::newRow("pages from the right edge through a long paragraph without spaces")
        << QStringLiteral("ab\n") + QStringLiteral("linha\n").repeated(9) +
               QStringLiteral("mmmmmmmiimmmiiiimwmiimmm").repeated(1800)
        << 2 << Actions{align(Qt::AlignRight),
                        key(Qt::Key_Left),
                        pageDown,
                        pageDown,
                        pageDown,
                        pageUp,
                        pageUp};
    // The last row of a long paragraph is aligned with its white space
    // where that fits, without it where a tab passes the edge.
    const QString centred = words(40'000) + QStringLiteral(" fim");
    // The text is between 40,004 and 40,011 characters long, so the tabs go in at most seven
    // characters before its end. They push what follows to the right until the row has to break.
    QTest::newRow("tabs typed in the last row of a long centred paragraph")
        << centred << 40'004
        << Actions{align(Qt::AlignHCenter)} + repeated(key(Qt::Key_Tab), 12) +
               Actions{key(Qt::Key_Return)};
    // The cast is needed because the column was declared as int: test data of the type qsizetype
    // would not match it.
    QTest::newRow("tabs typed at the end of a long centred paragraph")
        << centred << int(centred.size())
        << Actions{align(Qt::AlignHCenter)} + repeated(key(Qt::Key_Tab), 12);
    // The second Enter only takes the new paragraph's alignment away: the
    // caret keeps the x it had for Up.
    QTest::newRow("two enters after a right-aligned line, then up")
        << lines(6, {40, 70}) << 40
        << Actions{align(Qt::AlignRight), key(Qt::Key_Return), key(Qt::Key_Return), up};
    // A paragraph is 45 characters with its line end. Eighty deletions from the start remove the
    // first one whole and 35 characters of the second, and each one moves the text before the next
    // tab stop.
    QTest::newRow("delete in short paragraphs with tabs")
        << QStringLiteral("a\tb\t\tc palavra\x8f\tmais\t\t\tpalavras longas aqui\t\n").repeated(30)
        << 0 << repeated(key(Qt::Key_Delete), 80);
}

void TestTextArea::editsLikeQt()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(Actions, actions);
    QVERIFY(makeTwin(text));
    setCaret(area(), start);
    setCaret(twin, start);
    // Compared once before anything is done, so that a difference already there at the start is
    // not blamed on the first action.
    QString difference = differenceFromTwin();
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("at the start: ") + difference));
    for (int i = 0; i < actions.size(); ++i) {
        perform(area(), actions[i]);
        // Resizing acts on the area through its window, where the twin does not follow. The twin
        // is given the area's resulting size instead of the same action.
        if (actions[i].kind == Action::Resize) {
            twin->resize(area()->size());
            QTest::qWait(20);
        } else {
            perform(twin, actions[i]);
        }
        QVERIFY(waitForCounts(area()));
        difference = differenceFromTwin();
        const QString kept = keptDifference(twin, area()->rowView().rowHeight());
        // The failure is announced only when there is a difference and a reason for keeping it.
        // Announcing it for a step that matches would itself count as a failure, an unexpected
        // pass.
        if (!difference.isEmpty() && !kept.isEmpty())
            QEXPECT_FAIL("", qPrintable(difference + QStringLiteral(" (") + kept + ')'), Abort);
        // The first argument must be the row's name exactly, so renaming that row in the data
        // table drops this expectation. The row has a single action, so the check is met once; if
        // it ever matches Qt, the test reports an unexpected pass.
        QEXPECT_FAIL("paste of two megabytes of lines",
                     "the view keeps its top row while the pasted rows are counted and ends at "
                     "the text's end, the margin below where QTextEdit shows the caret",
                     Abort);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("after action %1: ").arg(i + 1) + difference));
    }
}

// A file opened in the program's own window: the rows counted while it
// loads are Qt's rows, at the width the area has once the text is in.
void TestTextArea::openedFileHasQtsRows()
{
    const QString path = QFINDTESTDATA("fixtures/tab-rows-at-open.txt");
    // QFINDTESTDATA gives an empty string when the file is not found, which would otherwise show
    // up later as a puzzling difference in rows.
    QVERIFY(!path.isEmpty());
    fx.form->loadDocument(path);
    QVERIFY(waitForCounts(area()));
    // The area is not filled again: setting its text would count the rows anew and hide what was
    // counted while the file was loading.
    QVERIFY(makeTwin(area()->toPlainText(), false));
    QCOMPARE(area()->viewport()->size(), twin->viewport()->size());
    const QString difference = firstRowDifference(area(), twin);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The comparison of rows has already made Qt finish its layout, so the twin's bar now gets its
    // final range and its maximum can be compared.
    QMetaObject::invokeMethod(twin, "_q_adjustScrollbars", Qt::DirectConnection);
    QCOMPARE(area()->verticalScrollBar()->maximum(), twin->verticalScrollBar()->maximum());
}

void TestTextArea::undoRedoOfTypingAndPaste()
{
    TForm1 &form = *fx.form;
    area()->setFocus();
    // The sentence has 46 characters with its last space, so four of them make the 184 that the
    // caret is expected at after the undo below.
    QTest::keyClicks(area(),
                     QStringLiteral("primeira linha longa o bastante para quebrar? ").repeated(4));
    const QString typed = area()->toPlainText();
    QGuiApplication::clipboard()->setText(QStringLiteral("colado\num ") + prose(6));
    // The program offers Paste only after its own Cut or Copy.
    area()->paste();
    const QString pasted = area()->toPlainText();
    QVERIFY(pasted.size() > typed.size());
    const QString afterPaste = caretPanel(form);

    QTest::keySequence(area(), QKeySequence::Undo);
    QCOMPARE(area()->toPlainText(), typed);
    // The caret goes back to where the paste began, the end of the typing:
    // its row and column there as Qt's own layout of the text places them.
    QCOMPARE(area()->position(), 184);
    QVERIFY(makeTwin(typed, false));
    const QTextLine row = twin->document()->firstBlock().layout()->lineForTextPosition(184);
    QVERIFY(row.isValid());
    // The panel counts from 1 while Qt counts lines and characters from 0, hence the two
    // additions. On a row that starts at 138, position 184 would be shown as character 184 - 138 +
    // 1 = 47.
    QCOMPARE(caretPanel(form), QStringLiteral("Linha: %1  Caracter: %2")
                                   .arg(row.lineNumber() + 1)
                                   .arg(184 - row.textStart() + 1));
    QTest::keySequence(area(), QKeySequence::Undo);
    // Only a shorter text is asked for, since how much typing one undo takes back is not fixed
    // here. The two redos after it must then bring back both the typing and the paste.
    QVERIFY(area()->toPlainText().size() < typed.size());
    QTest::keySequence(area(), QKeySequence::Redo);
    QTest::keySequence(area(), QKeySequence::Redo);
    QCOMPARE(area()->toPlainText(), pasted);
    QCOMPARE(caretPanel(form), afterPaste);
    // Rows are still Qt's after all of that.
    QVERIFY(makeTwin(pasted, false));
    const QString difference = firstRowDifference(area(), twin);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Centred and right-aligned paragraphs start where Qt's layout starts them.
void TestTextArea::alignmentIsPainted()
{
    QVERIFY(makeTwin(prose(12)));
    const Qt::Alignment alignments[] = {Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft};
    // As the alignment buttons align: the caret in the paragraph.
    for (int n = 0; n < 12; ++n) {
        const QTextBlock block = twin->document()->findBlockByNumber(n);
        QTextCursor cursor(block);
        // The alignment itself is set through the local cursor, which works on the document.
        // Handing it to the twin as well keeps its caret in the paragraph, as it is in the area.
        twin->setTextCursor(cursor);
        QTextBlockFormat format;
        format.setAlignment(alignments[n % 3]);
        cursor.mergeBlockFormat(format);
        area()->setCaret(block.position());
        area()->setAlignment(int(alignments[n % 3]));
    }
    for (int n = 0; n < 12; ++n) {
        const QTextBlock block = twin->document()->findBlockByNumber(n);
        QCOMPARE(area()->alignmentAt(block.position()), int(alignments[n % 3]));
        // A block's length includes its separator, so length() - 1 is the position after its last
        // character. In the empty first paragraph both offsets are 0.
        for (int offset : {0, block.length() - 1}) {
            area()->setCaret(block.position() + offset);
            QTextCursor theirs(block);
            theirs.setPosition(block.position() + offset);
            twin->setTextCursor(theirs);
            const QRect a = area()->cursorRect(), b = twin->cursorRect();
            // Centring can leave half a pixel that is rounded either way, so x may be off by one.
            // Rows have whole positions from top to bottom, so y must agree exactly.
            QVERIFY2(qAbs(a.x() - b.x()) <= 1 && a.y() == b.y(),
                     qPrintable(QStringLiteral("paragraph %1 at %2: %3,%4, Qt %5,%6")
                                    .arg(n)
                                    .arg(offset)
                                    .arg(a.x())
                                    .arg(a.y())
                                    .arg(b.x())
                                    .arg(b.y())));
        }
    }
}

// The selection is painted in the palette's highlight while the area has
// the focus, and not at all once it has lost it.
void TestTextArea::selectionShowsOnlyWithFocus()
{
    QPalette colours = area()->palette();
    // A colour that nothing else in the area is expected to use, set for the active state, so that
    // the selection can be recognised by counting its exact pixels.
    colours.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 200, 30));
    area()->setPalette(colours);
    area()->setPlainText(QStringLiteral("texto selecionado\nmais texto"));
    area()->setFocus();
    area()->selectAll();
    QTest::qWait(20);
    auto greenPixels = [&] {
        const QImage image = area()->viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == QColor(10, 200, 30) ? 1 : 0;
        return count;
    };
    QVERIFY(greenPixels() > 100);
    fx.form->FontBox->setFocus();
    // The change of focus may need a few turns of the event loop, so this waits for it before the
    // area is painted again.
    QTRY_VERIFY(!area()->hasFocus());
    QCOMPARE(greenPixels(), 0);
}

void TestTextArea::longParagraphsPaintLikeOrdinaryOnes_data()
{
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<int>("caret");
    // Equal start and end mean no selection, and the caret column alone counts. In the other rows
    // the caret is one of the two ends.
    QTest::newRow("caret only") << 0 << 0 << 700;
    QTest::newRow("selection across rows") << 300 << 1500 << 1500;
    QTest::newRow("selection across paragraphs") << 1000 << 2600 << 1000;
    QTest::newRow("selection to a paragraph's end") << 1200 << 1347 << 1347;
}

// The same text with every paragraph counted as an ordinary one and with
// every paragraph counted as a long one (its row starts kept): painted as
// Qt paints it either way, alignment, selection and caret included.
void TestTextArea::longParagraphsPaintLikeOrdinaryOnes()
{
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(int, caret);
    for (const int longParagraph : {RowCounter::DefaultLongParagraph, 1}) {
        // The limit is set before makeTwin fills the area, so the new text is counted under it
        // from the start. With a limit of 1, even paragraphs of a few words take the way of the
        // long ones.
        area()->rowCounter().setLongParagraph(longParagraph);
        QVERIFY(makeTwin(prose(30)));
        for (int i = 0; i < 30; i += 3) {
            // The loop takes every third paragraph, so odd and even numbers alternate: 0 is
            // centred, 3 right-aligned, 6 centred. Those between keep their alignment, and each
            // kind has neighbours of another.
            const Qt::Alignment alignment = i % 2 ? Qt::AlignRight : Qt::AlignHCenter;
            const QTextBlock block = twin->document()->findBlockByNumber(i);
            QTextBlockFormat format;
            format.setAlignment(alignment);
            QTextCursor(block).mergeBlockFormat(format);
            area()->setCaret(block.position());
            area()->setAlignment(int(alignment));
        }
        // The anchor is the end where the caret is not. For 300 to 1500 with the caret at 1500 it
        // is 300; for 1000 to 2600 with the caret at 1000 it is 2600, a selection made backwards.
        const int anchor = selectionStart == selectionEnd ? caret
                           : caret == selectionStart      ? selectionEnd
                                                          : selectionStart;
        area()->setSelection(anchor, caret);
        QTextCursor cursor = twin->textCursor();
        // The first call moves caret and anchor together, and the second moves only the caret. In
        // the other order the selection would be lost.
        cursor.setPosition(anchor);
        cursor.setPosition(caret, QTextCursor::KeepAnchor);
        twin->setTextCursor(cursor);
        // Setting a caret or selection may scroll a widget to show it. Both go back to the top, so
        // that the pictures show the same part of the text.
        area()->verticalScrollBar()->setValue(0);
        twin->verticalScrollBar()->setValue(0);
        QVERIFY(waitForCounts(area()));
        const QString difference = differenceFromTwin();
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("long from %1: ").arg(longParagraph) + difference));
    }
}

VELMORATH_TEST_MAIN(TestTextArea)
#include "tst_textarea.moc"
