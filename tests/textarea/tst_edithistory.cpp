// Undo, redo and paragraph alignments of the text store against
// QTextDocument making the same edits through QTextCursor, as the text area
// makes them: the text, every paragraph's alignment, whether undo and redo
// are there, and the caret each leaves, compared after every step.
#include "TestSupport.h"
#include "TwinHistory.h"

#include <QRandomGenerator>

using namespace velmorath;
using namespace velmorath::test;

using Steps = QList<Step>;
// Lets a row of test data hold a whole list of steps: addColumn<Steps>() and QFETCH look the type
// up by its metatype.
Q_DECLARE_METATYPE(Steps)

namespace {

// Both sides are compared once before any step, so a difference made by loading is not blamed on
// the first edit. Steps are numbered from 0 in the messages, as they stand in the row's list.
void run(const QByteArray &file, const Steps &steps)
{
    TwinHistory twin(file);
    twin.compare("loaded");
    for (qsizetype i = 0; i < steps.size(); ++i) {
        twin.apply(steps[i], "step " + QByteArray::number(i));
        // A check that fails inside a called function returns from that function alone, so the
        // loop has to ask. Going on would compare two texts that have already parted.
        if (QTest::currentTestFailed())
            return;
    }
}

// None of the three is 0, the value ParagraphAlignments gives for a paragraph with no alignment
// set, so a paragraph set to Left on purpose stays distinct from one never aligned.
constexpr auto Centre = Qt::AlignHCenter;
constexpr auto Right = Qt::AlignRight;
constexpr auto Left = Qt::AlignLeft;

} // namespace

// Qt Test calls a _data slot before the slot it is named after and then runs that slot once per
// row. Most rows are scripts of steps played by run(); the last two slots have no rows and check
// exact run counts, carets and memory sizes instead.
class TestEditHistory : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing() { runRow(); }
    void removing_data();
    void removing() { runRow(); }
    void pasting_data();
    void pasting() { runRow(); }
    void paragraphs_data();
    void paragraphs() { runRow(); }
    void alignment_data();
    void alignment() { runRow(); }
    void undoRedo_data();
    void undoRedo() { runRow(); }
    void randomEdits_data();
    void randomEdits();
    void alignmentRuns();
    void memoryFollowsTheEdits();

private:
    // Not a slot, so Qt Test does not take it for a test. QFETCH reads the row of whichever slot
    // is running, which lets the scripted slots share this one body.
    void runRow()
    {
        QFETCH(QByteArray, file);
        QFETCH(Steps, steps);
        run(file, steps);
    }
    // Values streamed into a row must come in this order and with exactly these types. That is why
    // the rows spell out QByteArray("..."): a bare literal would be stored as a QString and not
    // match the column.
    static void columns()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Steps>("steps");
    }
};

void TestEditHistory::typing_data()
{
    columns();
    QTest::newRow("typed characters are one step")
        << QByteArray() << Steps{type(0, "abc"), undo(), redo(), undo()};
    QTest::newRow("a caret moved away and back still merges")
        << QByteArray() << Steps{type(0, "ab"), type(2, "c"), undo(), redo()};
    // Each step's positions count in the text as the steps before left it. Here "hello" becomes
    // "helloab", then "hXelloab"; the two undos lead back through "helloab" to "hello".
    QTest::newRow("typing elsewhere is a new step")
        << QByteArray("hello") << Steps{type(5, "ab"), type(1, "X"), undo(), undo(), redo()};
    // The undone delete brings the text back to "helloab", 7 characters, so "c" lands right behind
    // "ab". The last undo then has to take "abc" away as one step.
    QTest::newRow("typing after undo merges with the step before")
        << QByteArray("hello") << Steps{type(5, "ab"), del(0, 1), undo(), type(7, "c"), undo()};
    QTest::newRow("typing after Enter is a new step")
        << QByteArray() << Steps{type(0, "ab"), enter(2), type(3, "cd"), undo(), undo(), undo()};
    QTest::newRow("typing over a selection, then on, is one step")
        << QByteArray("hello world") << Steps{typeOver(6, 11, "there"), undo(), redo()};
    QTest::newRow("typing over a backward selection")
        << QByteArray("hello world") << Steps{typeOver(11, 6, "x"), type(7, "y"), undo()};
    // The caret goes 5, 6, 7, so everything is adjacent and only the kind of edit can split the
    // steps: "a" is one, "ç" with the "b" typed behind it the other.
    QTest::newRow("an input method's text is a step, and typing after it joins it")
        << QByteArray("hello")
        << Steps{type(5, "a"), commit(6, 6, "ç"), type(7, "b"), undo(), undo(), redo()};
    // The selection is made backwards, from 4 to 1. Three characters replace "ell", which puts the
    // caret at 1 + 3 = 4, where the typing goes on.
    QTest::newRow("an input method's text over a selection")
        << QByteArray("hello") << Steps{commit(4, 1, "é\nx"), type(4, "y"), undo(), redo()};
    // Four backspaces from 5 take "e" and "d", which were typed, and then "c" and "b", which were
    // loaded, so the removal crosses from one kind of text into the other.
    QTest::newRow("typing at the end of the loaded text")
        << QByteArray("abc") << Steps{type(3, "de"), backspace(5, 4), undo(), undo(), undo()};
    QTest::newRow("typing at the end of a loaded text with lines")
        << QByteArray("ab\ncd") << Steps{type(5, "e"), backspace(6, 3), undo(), undo()};
}

void TestEditHistory::removing_data()
{
    columns();
    QTest::newRow("backspaces are one step")
        << QByteArray("hello world") << Steps{backspace(11, 3), undo(), redo(), undo()};
    QTest::newRow("deletes are one step")
        << QByteArray("hello world") << Steps{del(0, 3), undo(), redo()};
    // After two backspaces "hel world" has its caret at 3, exactly where the deletes begin. The
    // places join up, so only the direction of removal keeps the two steps apart.
    QTest::newRow("backspace then delete are two steps")
        << QByteArray("hello world") << Steps{backspace(5, 2), del(3, 2), undo(), undo()};
    QTest::newRow("backspace after typing is a new step")
        << QByteArray() << Steps{type(0, "abc"), backspace(3, 1), undo(), undo()};
    // The text is "aXb", with "X" typed between two characters that were typed together. The
    // backspaces remove neighbours in the text that were not entered in that order.
    QTest::newRow("backspace over text typed in two goes")
        << QByteArray()
        << Steps{type(0, "ab"), type(1, "X"), backspace(3, 3), undo(), undo(), undo(), redo()};
    // From 4 the backspaces take "c", the line end and "b", leaving "ad". With the line end a step
    // of its own that makes three steps, hence three undos.
    QTest::newRow("backspace across a line end is a step of its own")
        << QByteArray("ab\ncd") << Steps{backspace(4, 3), undo(), undo(), undo(), redo()};
    QTest::newRow("delete across a line end")
        << QByteArray("ab\ncd") << Steps{del(1, 3), undo(), undo(), redo(), redo()};
    // The pair takes two UTF-16 units, so the text is 4 long, and two backspaces must leave just
    // "a": the second takes both halves. The literal is split before "b" because \x80b would be
    // read as a single hex escape.
    QTest::newRow("backspace over a surrogate pair")
        << QByteArray()
        << Steps{type(0, "a"),
                 paste(1, 1,
                       QString::fromUtf8("\xF0\x9F\x98\x80"
                                         "b")),
                 backspace(4, 2), undo(), redo()};
    QTest::newRow("cut is a step")
        << QByteArray("one\ntwo\nthree") << Steps{cut(2, 9), undo(), redo(), undo()};
    QTest::newRow("cut backwards")
        << QByteArray("one\ntwo\nthree") << Steps{cut(9, 2), undo(), redo()};
    // The step is written out because backspace() takes a caret and a count but no selection. One
    // press removes all of 1 to 5, "ne" to "t" across the line end.
    QTest::newRow("backspace over a selection")
        << QByteArray("one\ntwo") << Steps{{Step::Backspace, 1, 5, {}, 1}, undo()};
    // The first of three presses removes the selection "e t", leaving "onwo" with the caret at 2;
    // the other two then take "n" and "o".
    QTest::newRow("backspace on a selection and on")
        << QByteArray("one two") << Steps{{Step::Backspace, 2, 5, {}, 3}, undo(), undo()};
    QTest::newRow("removing at the ends does nothing")
        << QByteArray("ab") << Steps{backspace(0, 1), del(2, 1), undo()};
}

void TestEditHistory::pasting_data()
{
    columns();
    QTest::newRow("paste is a step")
        << QByteArray("hello") << Steps{paste(2, 2, "x\ny"), undo(), redo()};
    QTest::newRow("typing after a paste joins its step")
        << QByteArray("hello") << Steps{paste(2, 2, "xy"), type(4, "z"), undo()};
    QTest::newRow("typing after a paste with lines joins its step")
        << QByteArray("hello") << Steps{paste(2, 2, "x\ny"), type(5, "z"), undo(), redo()};
    QTest::newRow("paste over a selection")
        << QByteArray("hello\nworld") << Steps{paste(8, 3, "A\r\nB\rC"), undo(), redo()};
    // The selected text must stay as well: nothing is removed for an empty paste, and the undo
    // finds no step.
    QTest::newRow("empty paste over a selection does nothing")
        << QByteArray("hello") << Steps{paste(1, 3, ""), undo()};
    QTest::newRow("paste of line ends only")
        << QByteArray("hello") << Steps{paste(5, 5, "\n\n"), type(7, "a"), undo(), redo()};
    QTest::newRow("long paste is one step")
        << QByteArray("hello") << Steps{longPaste(2, 2, "abcdefg", 2), undo(), redo()};
    // The paste is cut every 3 characters, which parts the CR from its LF. Together they still
    // count as one line end, so the 8 characters put in at 5 leave the caret at 13, where "g" is
    // typed. The backspaces then take "g", "f" and "e".
    const Steps typedAfterPieces{longPaste(5, 5, "ab\ncd\r\nef", 3),
                                 type(13, "g"),
                                 backspace(14, 3),
                                 undo(),
                                 undo(),
                                 undo(),
                                 undo()};
    QTest::newRow("long paste, then typing") << QByteArray("hello") << typedAfterPieces;
    QTest::newRow("long paste over a forward selection")
        << QByteArray("hello world") << Steps{longPaste(1, 7, "x\ny", 2), undo(), redo()};
    QTest::newRow("long paste over a backward selection")
        << QByteArray("hello world") << Steps{longPaste(7, 1, "x\ny", 2), undo(), redo()};
    QTest::newRow("long paste with a CR LF across pieces")
        << QByteArray("ab") << Steps{longPaste(1, 1, "x\r\ny", 2), undo(), redo()};
}

void TestEditHistory::paragraphs_data()
{
    columns();
    QTest::newRow("Enter is a step")
        << QByteArray("abcd") << Steps{enter(2), enter(3), undo(), redo(), undo(), undo()};
    // Two Enters are followed by three undos, one for the extra step. A history without that step
    // would run out of undo before the document does.
    QTest::newRow("a second Enter for a blank line makes a step that changes nothing")
        << QByteArray("ab") << Steps{enter(2), enter(3), undo(), undo(), undo(), redo(), redo()};
    // Position 3 is the empty last paragraph. The first Enter there clears Centre and adds no
    // paragraph; the second finds nothing to clear and does add one.
    QTest::newRow("Enter on an empty aligned paragraph only takes its alignment away")
        << QByteArray("ab\n") << Steps{align(3, 3, Centre), enter(3), enter(3), undo(), undo()};
    // Position 6 is the empty third paragraph, so the selection covers "b", the line "cd" and two
    // line ends' worth of paragraphs before the caret. The later enter(4, 2) has its caret in
    // front of its anchor.
    QTest::newRow("Enter over a selection ending in an empty paragraph")
        << QByteArray("ab\ncd\n\nef")
        << Steps{enter(1, 6), undo(), undo(), undo(), redo(), redo(), redo(), enter(4, 2), undo()};
    QTest::newRow("Enter over a selection into an empty aligned paragraph")
        << QByteArray("ab\n\ncd") << Steps{align(3, 3, Right), enter(1, 3), undo(), undo(), redo()};
    QTest::newRow("Enter over a selection")
        << QByteArray("ab\ncd\nef") << Steps{enter(1, 7), undo(), redo()};
    QTest::newRow("Enter keeps the paragraph's alignment on both halves")
        << QByteArray("abcd") << Steps{align(1, 1, Centre), enter(2), undo(), redo()};
    // Both Enters cover the same text, 1 to 4. The second position is the caret, so the first
    // Enter has it in the centred paragraph and the second in the right-aligned one.
    QTest::newRow("Enter over a selection takes the caret's paragraph's")
        << QByteArray("ab\ncd")
        << Steps{align(0, 0, Right), align(4, 4, Centre), enter(1, 4), undo(), enter(4, 1), undo()};
    // backspace(3, 1) and del(2, 1) remove the same line end from its two sides and must both
    // leave "abcd" centred.
    QTest::newRow("a joined paragraph keeps the first's alignment")
        << QByteArray("ab\ncd") << Steps{align(0, 0, Centre),
                                         align(4, 4, Right),
                                         backspace(3, 1),
                                         undo(),
                                         del(2, 1),
                                         undo(),
                                         redo()};
    QTest::newRow("an empty paragraph joined gives way to the next")
        << QByteArray("\ncd")
        << Steps{align(0, 0, Centre), align(2, 2, Right), del(0, 1), undo(), redo(), undo()};
    // Cutting from 0 leaves nothing of the first paragraph, so "d" keeps Right. Cutting from 1
    // leaves the "a", and the rule for joined paragraphs applies again.
    QTest::newRow("a selection from a paragraph's start keeps the last one's")
        << QByteArray("ab\ncd\nef")
        << Steps{align(0, 0, Centre), align(3, 3, Right), cut(0, 4), undo(), cut(1, 4), undo()};
    // The piece size of 100 is larger than the text, so it goes in whole. The row after it puts
    // the same text in with paste(), where the new paragraphs come out without an alignment.
    QTest::newRow("typed line breaks take the paragraph's alignment")
        << QByteArray("abcd")
        << Steps{align(0, 0, Right), longPaste(2, 2, "x\ny\nz", 100), undo(), redo()};
    QTest::newRow("pasted paragraphs have none")
        << QByteArray("abcd") << Steps{align(0, 0, Right), paste(2, 2, "x\ny\nz"), undo(), redo()};
    QTest::newRow("a paste at the start takes the first paragraph's away")
        << QByteArray("ab\ncd") << Steps{align(0, 4, Centre),
                                         paste(0, 0, "x\ny"),
                                         undo(),
                                         redo(),
                                         undo(),
                                         paste(0, 0, "\nz"),
                                         undo()};
    QTest::newRow("a paste over all from the start")
        << QByteArray("ab\ncd") << Steps{align(0, 4, Centre), paste(0, 5, "x"), undo(), redo()};
    QTest::newRow("all cut leaves the last paragraph's alignment")
        << QByteArray("ab\ncd\nef")
        << Steps{align(0, 0, Centre), align(7, 7, Right), cut(0, 8), type(0, "z"), undo(), undo()};
}

void TestEditHistory::alignment_data()
{
    columns();
    QTest::newRow("an alignment is a step")
        << QByteArray("ab\ncd\nef") << Steps{align(1, 4, Centre), undo(), redo()};
    // The first step covers the second and third paragraphs, the next two change the first and the
    // second. Undoing part of the way, redoing and undoing everything shows that each step gives
    // back the exact alignments it found.
    QTest::newRow("alignments one after the other are steps each") << QByteArray("ab\ncd\nef")
                                                                   << Steps{align(3, 7, Centre),
                                                                            align(0, 0, Right),
                                                                            align(4, 4, Left),
                                                                            undo(),
                                                                            undo(),
                                                                            redo(),
                                                                            redo(),
                                                                            undo(),
                                                                            undo(),
                                                                            undo()};
    QTest::newRow("the same alignment again is a step too")
        << QByteArray("ab\ncd") << Steps{align(0, 0, Right), align(0, 0, Right), undo(), undo()};
    QTest::newRow("undo of the last paragraph's alignment")
        << QByteArray("ab\ncd") << Steps{align(4, 4, Centre), undo(), redo()};
    QTest::newRow("typing after an alignment is a step of its own")
        << QByteArray("ab")
        << Steps{type(2, "c"), align(0, 0, Centre), type(3, "d"), undo(), undo(), undo()};
    // The undo after the first load and the redo after the second must find nothing, though there
    // were steps before the loads. Position 5 is inside "text", the second paragraph of the new
    // text.
    QTest::newRow("a load takes every alignment and all undo away")
        << QByteArray("ab\ncd")
        << Steps{align(0, 4, Right), type(2, "x"), load("new\ntext\n"), undo(), align(5, 5, Centre),
                 load("one"),        redo()};
    QTest::newRow("typing and backspace after a load")
        << QByteArray("ab")
        << Steps{type(2, "x"),    load("abc"),  type(3, "de"),   backspace(5, 4), undo(),
                 load("a\r\nbc"), type(4, "d"), backspace(5, 3), undo()};
    // The first piece ends after "d". Backspacing "x", "f", "e" and "d" runs from typed text
    // through the last piece and over the cut into the first.
    QTest::newRow("backspace after a load in pieces")
        << QByteArray()
        << Steps{load("ab\ncdef", 5), type(7, "x"), backspace(8, 4), undo(), undo()};
    // Pieces of 3 bytes part the first CR from its LF. The pair must still be one line end, which
    // makes the text 8 characters long and lets seven backspaces from 9 end at "ab".
    const Steps crLfApart{
        load("ab\r\ncd\ref", 3), type(8, "x"), backspace(9, 7), undo(), undo(), undo(), undo()};
    QTest::newRow("backspace after a load in pieces, a CR LF apart") << QByteArray() << crLfApart;
    QTest::newRow("alignment of an empty document")
        << QByteArray() << Steps{align(0, 0, Right), undo(), redo()};
}

void TestEditHistory::undoRedo_data()
{
    columns();
    // Three steps get four undos and then four redos, so the last of each is asked for with
    // nothing left to do.
    QTest::newRow("undo after undo goes further back")
        << QByteArray("x") << Steps{type(1, "ab"), enter(3), type(4, "cd"), undo(), undo(), undo(),
                                    undo(),        redo(),   redo(),        redo(), redo()};
    QTest::newRow("an edit after undo drops what redo had")
        << QByteArray("x") << Steps{type(1, "ab"), enter(3), undo(), type(0, "q"), redo(), undo()};
    QTest::newRow("undo and redo with nothing to do")
        << QByteArray("x") << Steps{undo(), redo(), type(1, "a"), redo(), undo(), undo()};
    QTest::newRow("typing after redo merges with it")
        << QByteArray("x") << Steps{type(1, "ab"), undo(), redo(), type(3, "c"), undo()};
    QTest::newRow("typing after a save is a step of its own")
        << QByteArray("x") << Steps{type(1, "ab"), saved(), type(3, "cd"), undo(), redo(), undo()};
    QTest::newRow("undo back to the save is unmodified, past it modified")
        << QByteArray("x")
        << Steps{type(1, "ab"), enter(3), saved(), undo(), redo(), undo(), undo()};
    // The new typing takes the place of the saved step at the same depth of the history. After the
    // redo there is again one step done, but the text is "bxyz", not the saved "xyza", so the
    // depth alone cannot tell whether the text is modified.
    QTest::newRow("an edit after undoing past the save never returns to it")
        << QByteArray("xyz") << Steps{type(3, "a"), saved(), undo(), type(0, "b"), undo(), redo()};
    QTest::newRow("a save with nothing done")
        << QByteArray("abc") << Steps{saved(), type(0, "q"), undo(), redo()};
    // The drop position counts in the text before the removal. Position 8 is in front of the last
    // word, and with the 3 dragged characters gone it becomes 5.
    QTest::newRow("text dragged forward and dropped is one step")
        << QByteArray("um dois tr\xeas") << Steps{move(0, 3, 8, "um "), undo(), redo(), undo()};
    QTest::newRow("text dragged back across paragraphs")
        << QByteArray("um\r\ndois\r\ntr\xeas")
        << Steps{align(0, 0, Right), move(4, 10, 1, "ois\ntr"), undo(), redo()};
    // Position 2 lies between the ends 1 and 4 of the dragged text, so there is no place left for
    // it once that text is removed.
    QTest::newRow("text dropped inside the selection it came from")
        << QByteArray("abcdef") << Steps{move(1, 4, 2, "bcd"), undo()};
    QTest::newRow("backspace after undo of a backspace")
        << QByteArray("hello") << Steps{backspace(5, 2), undo(), backspace(5, 1), undo(), redo()};
}

void TestEditHistory::randomEdits_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("pieceBytes");
    QTest::newRow("from empty") << 1u << QByteArray() << 0;
    QTest::newRow("from a file") << 7u << QByteArray("Primeira linha\r\nsegunda\r\n\r\nfim") << 0;
    QTest::newRow("from a file, again") << 2026u << QByteArray("abc\ndef\rghi\n") << 0;
    // The file is read 7 bytes at a time. With the ê in two bytes a copy is 22 bytes long, so the
    // fifth copy's CR is byte 97 counted from 0, and the cut at 98 = 14 * 7 parts it from its LF.
    QTest::newRow("from a file read in pieces")
        << 5u << QByteArray("Uma linha\r\nduas\rtr\u00eas\n").repeated(6) << 7;
    QTest::newRow("from a longer file")
        << 99u << QByteArray("Uma linha mais longa\r\n").repeated(40) << 0;
}

// A few thousand edits, undos and redos at random places, compared step by
// step.
void TestEditHistory::randomEdits()
{
    QFETCH(quint32, seed);
    QFETCH(QByteArray, file);
    QFETCH(int, pieceBytes);
    // The seed is fixed per row, so a failing run repeats exactly, and the message's seed and step
    // number are enough to find the edit again.
    QRandomGenerator random(seed);
    TwinHistory twin(file, pieceBytes);
    // Besides plain text these bring LF, CR LF, a lone CR, the paragraph and line separators and a
    // surrogate pair.
    const QStringList pastes{"x",        "\n",      "x\ny",
                             "ab\r\ncd", "\n\nq",   "p\u2029",
                             "zz\rw",    "\u2028y", QString::fromUtf8("\xF0\x9F\x98\x80")};
    const Qt::Alignment alignments[] = {Left, Right, Centre};
    for (int i = 0; i < 5000 && !QTest::currentTestFailed(); ++i) {
        // Read again on every round, because the step before may have changed the length.
        const int length = int(twin.store().length());
        // Where a caret can be: never inside a surrogate pair.
        const auto place = [&twin](int position) {
            const TextStore &store = twin.store();
            return position > 0 && position < store.length() &&
                           store.at(position).isLowSurrogate() &&
                           store.at(position - 1).isHighSurrogate()
                       ? position - 1
                       : position;
        };
        const int at = place(random.bounded(length + 1));
        const int other = place(random.bounded(length + 1));
        // At most 3 characters to either side of the caret, since the upper bound 4 is exclusive.
        // It can equal the caret, which makes an edit without a selection. Clamping may land
        // inside a pair, so place() is asked once more.
        const int near = place(std::clamp(at + random.bounded(-3, 4), 0, length));
        Step step;
        // Of 14 draws typing and undo get two each and the others one; 13 falls to the default.
        // Frequent undo leaves steps to redo and makes later edits drop them.
        switch (random.bounded(14)) {
        case 0:
        case 1:
            step = type(at, QString("abc d").left(random.bounded(1, 5)));
            break;
        case 2:
            step = typeOver(at, near, "e");
            break;
        case 3:
            step = {Step::Backspace, near, at, {}, random.bounded(1, 4)};
            break;
        case 4:
            step = {Step::Delete, near, at, {}, random.bounded(1, 4)};
            break;
        case 5:
            step = enter(at, near);
            break;
        case 6:
            step = paste(at, near, pastes[random.bounded(int(pastes.size()))]);
            break;
        case 7:
            // The pasted text has at least 5 characters and a piece at most 3, so it arrives in
            // several pieces each time. With pieces of 1 or 3 the CR LF of one paste is cut in
            // two.
            step = longPaste(at, near, pastes[random.bounded(int(pastes.size()))] + "tail",
                             random.bounded(1, 4));
            break;
        case 8:
            // The one edit that spans two unrelated places, so it can take out large parts of the
            // text.
            step = cut(at, other);
            break;
        case 9:
            step = align(at, near, alignments[random.bounded(3)]);
            break;
        case 10:
        case 11:
            step = undo();
            break;
        case 12:
            step = redo();
            break;
        default:
            step = commit(at, near, random.bounded(2) ? "ã" : "o\nk");
            break;
        }
        twin.apply(step, "seed " + QByteArray::number(seed) + " step " + QByteArray::number(i));
    }
}

// Runs of equal alignment stay merged whatever order they were set in.
void TestEditHistory::alignmentRuns()
{
    ParagraphAlignments alignments(10);
    alignments.set(2, 3, Centre);
    alignments.set(6, 2, Centre);
    // The runs are 0-1, 2-4 centred, 5, 6-7 centred and 8-9.
    QCOMPARE(alignments.runCount(), qsizetype(5));
    // Filling the gap at 5 joins both centred runs into 2-7.
    alignments.set(5, 1, Centre);
    QCOMPARE(alignments.runCount(), qsizetype(3));
    // Two right-aligned paragraphs split the centred run into 2-3 and 6-9. Taking them out lets
    // the halves meet, and they must merge again.
    alignments.insert(4, 2, Right);
    QCOMPARE(alignments.count(), qsizetype(12));
    QCOMPARE(alignments.runCount(), qsizetype(5));
    alignments.remove(4, 2);
    QCOMPARE(alignments.runCount(), qsizetype(3));
    alignments.set(0, 10, 0);
    QCOMPARE(alignments.runCount(), qsizetype(1));
    QCOMPARE(alignments.at(9), 0);
}

// A long document costs the history and the alignments nothing until it is
// edited; a step costs what it changed.
void TestEditHistory::memoryFollowsTheEdits()
{
    QByteArray file;
    for (int i = 0; i < 200000; ++i)
        file += "a line of the document\r\n";
    TextStore store(file);
    ParagraphAlignments alignments;
    EditHistory history(store, alignments);
    // The last line ends in CR LF too, so an empty paragraph follows the 200000 lines. The
    // alignments were created without a count and have it once the history is built.
    QCOMPARE(alignments.count(), qsizetype(200001));
    const qsizetype empty = history.memoryBytes() + alignments.memoryBytes();
    QVERIFY2(empty < 1024, QByteArray::number(empty));
    // One alignment for all 200001 paragraphs, 100 characters typed in a row and one removal:
    // three steps, whose cost must not grow with the paragraphs they cover.
    history.setAlignment(0, store.length(), Centre);
    for (int i = 0; i < 100; ++i)
        history.insertText(1000 + i, 1000 + i, u"x");
    history.removeChars(5000, 1);
    const qsizetype edited = history.memoryBytes() + alignments.memoryBytes();
    QVERIFY2(edited < 4096, QByteArray::number(edited));
    QCOMPARE(alignments.runCount(), qsizetype(1));
    // The carets show the order of the steps: behind the character put back at 5000, where the
    // typing began, and at the end of the selection that was aligned.
    QCOMPARE(history.undo(), qsizetype(5001));
    QCOMPARE(history.undo(), qsizetype(1000));
    QCOMPARE(history.undo(), store.length());
    QCOMPARE(alignments.at(123456), 0);
    // All cut, the lines of the file and 100 characters typed here and
    // there kept as where they lie; gone with the redo step a new edit
    // drops.
    for (int i = 0; i < 100; ++i)
        history.insertText(i * 1000, i * 1000, u"z");
    const qsizetype beforeCut = history.memoryBytes();
    const qsizetype whole = store.length();
    history.removeSelection(0, whole);
    const qsizetype cut = history.memoryBytes();
    // Each "z" lies apart from the file's text around it, so the cut is kept as more than 100
    // spans. The lower bound shows that they are counted in memoryBytes(), the upper one that the
    // millions of characters are not copied.
    QVERIFY2(cut > beforeCut + 100 * qsizetype(sizeof(TextStore::Span)) && cut < 16384,
             QByteArray::number(cut));
    QCOMPARE(history.undo(), whole);
    // Typing after the undo drops the cut from redo, and its spans must go with it; 256 bytes are
    // left for the new step.
    history.insertText(0, 0, u"y");
    QVERIFY2(history.memoryBytes() < beforeCut + 256, QByteArray::number(history.memoryBytes()));
}

VELMORATH_TEST_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
