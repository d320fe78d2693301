/*
 * Finds caret stops and word limits by handing Qt's own layout and cursor classes a window of the
 * paragraph around the caret. The four stepping methods differ only in the two flags they pass to
 * step(), while wordAt() runs its own search. Both searches double the window until the answer
 * keeps clear of a cut or the window has reached the paragraph's end on that side.
 */
#include "textarea/TextBoundaries.h"

#include "textarea/TextStore.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace velmorath {

namespace {

// Characters first read on each side of the caret; a boundary this close to
// the window's cut is looked for again in a wider one, as boundaries depend
// on the characters around them.
constexpr qsizetype Reach = 256;
constexpr qsizetype Margin = 16;

} // namespace

qsizetype TextBoundaries::nextCharacter(qsizetype position) const
{
    return step(position, true, false);
}

qsizetype TextBoundaries::previousCharacter(qsizetype position) const
{
    return step(position, false, false);
}

qsizetype TextBoundaries::nextWord(qsizetype position) const
{
    return step(position, true, true);
}

qsizetype TextBoundaries::previousWord(qsizetype position) const
{
    return step(position, false, true);
}

// Within a paragraph QTextLayout's cursor positions decide; across a line
// end the step is one character, as in QTextDocument.
qsizetype TextBoundaries::step(qsizetype position, bool forward, bool words) const
{
    const qsizetype paragraph = store_.paragraphAt(position);
    const qsizetype start = store_.paragraphStart(paragraph);
    const qsizetype length = store_.paragraphLength(paragraph);
    const qsizetype offset = position - start;
    // At a paragraph's end the next character is its line end, so no layout is needed; min() and
    // max() keep the caret inside the text.
    if (forward && offset >= length)
        return std::min(position + 1, store_.length());
    if (!forward && offset <= 0)
        return std::max<qsizetype>(0, position - 1);
    const QTextLayout::CursorMode mode =
        words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    for (qsizetype reach = Reach;; reach *= 2) {
        const qsizetype begin = std::max<qsizetype>(0, offset - reach);
        const qsizetype end = std::min(length, offset + reach);
        QTextLayout window(store_.text(start + begin, end - begin));
        const int at = int(offset - begin);
        const qsizetype found =
            forward ? window.nextCursorPosition(at, mode) : window.previousCursorPosition(at, mode);
        // Only the cut ahead of the caret counts. At offset 1000 of a 5000-character paragraph the
        // first window is [744, 1256), and a forward result is taken below 496 of its 512
        // characters; otherwise [488, 1512) is tried.
        const bool clear = forward ? (end == length || found < end - begin - Margin)
                                   : (begin == 0 || found > Margin);
        if (clear)
            return start + begin + found;
    }
}

std::pair<qsizetype, qsizetype> TextBoundaries::wordAt(qsizetype position) const
{
    const qsizetype paragraph = store_.paragraphAt(position);
    const qsizetype start = store_.paragraphStart(paragraph);
    const qsizetype length = store_.paragraphLength(paragraph);
    const qsizetype offset = position - start;
    for (qsizetype reach = Reach;; reach *= 2) {
        const qsizetype begin = std::max<qsizetype>(0, offset - reach);
        const qsizetype end = std::min(length, offset + reach);
        QTextDocument window;
        window.setPlainText(store_.text(start + begin, end - begin));
        QTextCursor word(&window);
        word.setPosition(int(offset - begin));
        word.select(QTextCursor::WordUnderCursor);
        // A word has two ends, so both cuts are checked, unlike in step(). The anchor is the
        // word's start and the position its end, each counted from the window's begin.
        if ((begin == 0 || word.anchor() >= Margin) &&
            (end == length || word.position() <= end - begin - Margin))
            return {start + begin + word.anchor(), start + begin + word.position()};
    }
}

} // namespace velmorath
