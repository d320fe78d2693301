// The text area's mouse, and text dragged out of it and dropped on it, as
// Qt's text control takes them.
#include "textarea/TextArea.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

namespace velmorath {

// Maps a viewport point to text coordinates before asking the view. Callers take a negative result
// as no position there and leave the caret alone. ExactHit asks whether the point is really on
// text, which the press uses to tell a click on the selection from one beside it.
qsizetype TextArea::hitAt(const QPointF &viewportPoint, Qt::HitTestAccuracy accuracy) const
{
    return view_.hitTest(toText(viewportPoint), accuracy);
}

// The press chooses what the moves after it do: mightDrag_ leaves the selection alone and waits
// for a drag, selecting_ lets it be extended. The word and line ranges, valid only while start <
// end, make it grow by whole words or paragraphs.
void TextArea::mousePressEvent(QMouseEvent *event)
{
    mightDrag_ = false;
    // A click ends a composition: the input method commits what it has.
    if (!view_.preedit().text.isEmpty())
        QGuiApplication::inputMethod()->commit();
    // Only taken here; the paste waits for the release.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragStart_ = event->position().toPoint();
    const QPointF point = event->position();
    // A press counts as the third click only while the timer started by the double-click runs and
    // the pointer has stayed within the drag distance of it.
    if (tripleClick_.isActive() && (point.toPoint() - tripleClickPoint_).manhattanLength() <
                                       QApplication::startDragDistance()) {
        // A third click selects the paragraph and its end.
        const qsizetype paragraph = store_.paragraphAt(position_);
        const qsizetype start = store_.paragraphStart(paragraph);
        // The extra 1 takes in the paragraph's separator, which the last paragraph lacks, hence
        // the cap. In "ab\ncd" (length 5) the first paragraph gives 0 to 3, the second min(5, 6),
        // so 3 to 5.
        const qsizetype end =
            std::min(store_.length(), start + store_.paragraphLength(paragraph) + 1);
        placeSelection(start, end);
        lineStart_ = start;
        lineEnd_ = end;
        // Stopped so that the next press is not taken for a third click again.
        tripleClick_.stop();
    } else {
        const qsizetype at = hitAt(point, Qt::FuzzyHit);
        if (at < 0) {
            event->ignore();
            return;
        }
        if (event->modifiers() == Qt::ShiftModifier) {
            // Lines are tested before words, because a triple click leaves the double-click's word
            // range set too.
            if (lineStart_ < lineEnd_)
                extendByLines(at);
            else if (wordStart_ < wordEnd_)
                extendByWords(at, toText(point).x());
            else
                placeSelection(anchor_, at);
        } else if (hasSelection() && at >= selectionStart() && at <= selectionEnd() &&
                   hitAt(point, Qt::ExactHit) != -1) {
            // A drag may start from the selection.
            mightDrag_ = true;
            // Returns before selecting_ is set, so the selection stays whole until either a move
            // passes the drag distance or the button is released.
            event->accept();
            return;
        } else {
            // A plain click ends extending by words or lines: with start equal to end neither
            // range is valid, and a drag goes by character.
            wordStart_ = wordEnd_ = lineStart_ = lineEnd_ = -1;
            placeSelection(at, at);
        }
    }
    selecting_ = true;
    ensureCaretVisible();
    event->accept();
}

void TextArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (mightDrag_) {
        if ((point - dragStart_).manhattanLength() > QApplication::startDragDistance())
            startDrag();
        return;
    }
    // A double-click does not set selecting_, so a valid word or line range is enough for a move
    // to extend the selection.
    if (!selecting_ && wordStart_ >= wordEnd_ && lineStart_ >= lineEnd_)
        return;
    const qsizetype at = hitAt(event->position(), Qt::FuzzyHit);
    if (at < 0)
        return;
    if (lineStart_ < lineEnd_)
        extendByLines(at);
    else if (wordStart_ < wordEnd_)
        extendByWords(at, toText(event->position()).x());
    else if (selecting_)
        placeSelection(anchor_, at);
    // Moves synthesized from touch and the like never start or stop the scrolling timer.
    if (event->source() == Qt::MouseEventNotSynthesized) {
        if (viewport()->rect().contains(point))
            autoScroll_.stop();
        else if (!autoScroll_.isActive())
            autoScroll_.start(100, this);
    }
}

void TextArea::mouseReleaseEvent(QMouseEvent *event)
{
    // A drag that scrolled the view shows the caret as it ends.
    const bool scrolling = autoScroll_.isActive();
    autoScroll_.stop();
    if (mightDrag_ && event->button() == Qt::LeftButton) {
        // Pressed on the selection and let go without dragging: the caret
        // goes where the press was.
        mightDrag_ = false;
        selecting_ = false;
        const qsizetype at = hitAt(event->position(), Qt::FuzzyHit);
        if (at >= 0)
            placeSelection(at, at);
        return;
    }
    if (selecting_ && event->button() == Qt::LeftButton) {
        selecting_ = false;
        setPrimarySelection();
        if (scrolling)
            ensureCaretVisible();
        return;
    }
    // Pastes at the point of release, not at the caret, and does nothing where the system keeps no
    // primary selection.
    if (event->button() == Qt::MiddleButton) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection())
            return;
        const qsizetype at = hitAt(event->position(), Qt::FuzzyHit);
        const QMimeData *data = clipboard->mimeData(QClipboard::Selection);
        if (at >= 0 && data)
            insertMimeData(data, at);
    }
}

void TextArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mightDrag_ = false;
    const qsizetype at = hitAt(event->position(), Qt::FuzzyHit);
    if (at < 0)
        return;
    const qsizetype paragraph = store_.paragraphAt(at);
    // An empty paragraph has no word. The caret goes there and both word ends come out equal
    // below, so a following drag is not by words.
    if (store_.paragraphLength(paragraph) > 0) {
        const auto [start, end] = boundaries_.wordAt(at);
        placeSelection(start, end);
        setPrimarySelection();
    } else {
        placeSelection(at, at);
    }
    wordStart_ = selectionStart();
    wordEnd_ = selectionEnd();
    tripleClickPoint_ = event->position().toPoint();
    tripleClick_.start(QApplication::doubleClickInterval(), this);
    event->accept();
}

// Shift and a click, or a drag, after a double-click, as Qt's control takes
// them: inside the word the word again, else from the word to the nearer
// end of the word under the pointer, if that word is on one row and the
// pointer across it; else nothing.
void TextArea::extendByWords(qsizetype position, qreal x)
{
    if (position >= wordStart_ && position <= wordEnd_) {
        placeSelection(wordStart_, wordEnd_);
        return;
    }
    // Qt's cursor finds no word start at a paragraph's start, and leaves
    // the selection as it was.
    if (position == store_.paragraphStart(store_.paragraphAt(position)))
        return;
    const auto [start, end] = boundaries_.wordAt(position);
    // The test against x below makes sense only when both ends of the word lie on one row.
    if (start == end || view_.rowOf(start) != view_.rowOf(end))
        return;
    const qreal startX = view_.caretRect(start).x();
    const qreal endX = view_.caretRect(end).x();
    if (x < startX || x > endX)
        return;
    // The anchor is the far side of the first word, so that word stays selected. With the word at
    // 4 to 7 and the pointer in a word at 8 to 12, the anchor is 4 and the caret goes to 8 or 12,
    // whichever is nearer, 12 on a tie. With the pointer before the word, the anchor is 7.
    const qsizetype anchor = position < wordEnd_ ? wordEnd_ : wordStart_;
    placeSelection(anchor, x - startX < endX - x ? start : end);
    setPrimarySelection();
}

// A drag after a triple click, by whole paragraphs.
void TextArea::extendByLines(qsizetype position)
{
    if (position >= lineStart_ && position <= lineEnd_) {
        placeSelection(lineStart_, lineEnd_);
        return;
    }
    const qsizetype paragraph = store_.paragraphAt(position);
    const qsizetype start = store_.paragraphStart(paragraph);
    if (position < lineStart_) {
        // Anchored at the far end so the first paragraph stays selected. In "ab\ncd\nef" with 3 to
        // 6 selected, dragging to 1 selects from 6 back to 0, and dragging to 7 selects 3 to
        // min(8, 9), so 8.
        placeSelection(lineEnd_, start);
    } else {
        const qsizetype end = start + store_.paragraphLength(paragraph);
        placeSelection(lineStart_, std::min(store_.length(), end + 1));
    }
    setPrimarySelection();
}

void TextArea::startDrag()
{
    // Cleared before exec(), which handles events until the drop is done; a move arriving
    // meanwhile must not start a second drag.
    mightDrag_ = false;
    selecting_ = false;
    auto *data = new QMimeData;
    data->setText(store_.text(selectionStart(), selectionEnd() - selectionStart()));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // A drop on this area runs dropEvent() before exec() returns, so the text has already been
    // moved by the time the target is checked.
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved elsewhere: the text leaves here. Moved here, the drop took it.
    if (action == Qt::MoveAction && drag->target() != viewport() && drag->target() != this &&
        hasSelection())
        removeTo(position_);
}

// ---- drops -------------------------------------------------------------------

void TextArea::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TextArea::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const qsizetype at = hitAt(event->position(), Qt::FuzzyHit);
    // Repaints only when the drop caret changes place, as moves come far more often.
    if (at >= 0 && at != dropCaret_) {
        dropCaret_ = at;
        viewport()->update();
    }
    event->acceptProposedAction();
    if (!viewport()->rect().adjusted(20, 20, -20, -20).contains(event->position().toPoint()) &&
        !autoScroll_.isActive())
        autoScroll_.start(100, this);
}

void TextArea::dragLeaveEvent(QDragLeaveEvent *event)
{
    // -1 stands for no drop caret.
    dropCaret_ = -1;
    autoScroll_.stop();
    viewport()->update();
    event->accept();
}

void TextArea::dropEvent(QDropEvent *event)
{
    dropCaret_ = -1;
    autoScroll_.stop();
    const QMimeData *data = event->mimeData();
    qsizetype at = hitAt(event->position(), Qt::FuzzyHit);
    if (!data->hasText() || at < 0) {
        event->ignore();
        return;
    }
    // Only a move that began in this area takes the text from its old place here; for other
    // sources the text is just inserted.
    const bool moveHere = event->dropAction() == Qt::MoveAction &&
                          (event->source() == this || event->source() == viewport());
    const QString text = data->text();
    qsizetype caret;
    if (moveHere) {
        // Dropped into the text it came from: nothing moves.
        if (at >= selectionStart() && at <= selectionEnd()) {
            event->ignore();
            return;
        }
        caret = history_.moveText(anchor_, position_, at, text);
    } else {
        // The old selection is dropped, not replaced: the text goes in at the empty range from at
        // to at.
        placeSelection(at, at);
        caret = history_.insertFragment(at, at, text);
    }
    edited(caret, caret);
    event->acceptProposedAction();
}

// Runs on each tick of the timer. It asks for the global cursor position because a pointer resting
// outside the viewport sends no moves.
void TextArea::autoScroll()
{
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    const QRect visible = viewport()->rect();
    if (visible.contains(point)) {
        autoScroll_.stop();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    if (point.y() < visible.top())
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() > visible.bottom())
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The text has scrolled under a still pointer, so the caret is placed anew on each tick.
    // Dragged text leaves the selection alone, since startDrag() cleared selecting_.
    if (selecting_) {
        const qsizetype at = hitAt(point, Qt::FuzzyHit);
        if (at >= 0)
            placeSelection(anchor_, at);
    }
}

} // namespace velmorath
