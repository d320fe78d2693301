#include "document/RichEdit.h"

#include "common/LongWork.h"
#include "document/DisplayLineIndex.h"
#include "document/ScreenLayout.h"
#include "document/TextPieces.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>

namespace velmorath {

RichEdit::RichEdit(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("RichE"));
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(false);
    viewport()->setCursor(Qt::IBeamCursor);

    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Qt::black);
    // The selection is hidden while the area has no focus.
    colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(colours);

    installScreenLayout();
    lines_ = std::make_unique<DisplayLineIndex>(document());
    followLongParagraphs();
}

// Qt's text control finds the caret's place and moves it across rows through
// each paragraph's whole layout, which long paragraphs never get. Where the
// caret is in one, the area keeps the caret in view, repaints it and moves
// it across rows itself.
void RichEdit::followLongParagraphs()
{
    for (QObject *child : children()) {
        if (!child->inherits("QWidgetTextControl"))
            continue;
        // Requests to show a rectangle pass through showInView, which
        // corrects the caret's; repaints of the caret are added to Qt's.
        disconnect(child, SIGNAL(visibilityRequest(QRectF)), this, SLOT(_q_ensureVisible(QRectF)));
        connect(child, SIGNAL(visibilityRequest(QRectF)), this, SLOT(showInView(QRectF)));
        connect(child, SIGNAL(updateRequest(QRectF)), this, SLOT(repaintCaretInLongParagraph()));
    }
    auto repaintSelection = [this] {
        const QTextCursor cursor = textCursor();
        if (inLongParagraph(cursor.position()) || inLongParagraph(cursor.anchor()))
            viewport()->update();
    };
    connect(this, &QTextEdit::selectionChanged, this, repaintSelection);
    connect(this, &QTextEdit::cursorPositionChanged, this, repaintSelection);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichEdit::keepVerticalX);
    // Qt's cursor finds its x again after an edit of the text, not after
    // one of its formats (an alignment); the layout has the edit only once
    // the document says its contents changed.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int, int removed, int added) { textEdited_ = textEdited_ || removed != added; });
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (std::exchange(textEdited_, false))
            keepVerticalX();
    });
}

// Qt's cursor takes the x that vertical moves keep whenever it is placed
// (but by a vertical move) and after every edit, to a fraction of a pixel,
// and shows only its whole part; the area keeps it whole.
void RichEdit::keepVerticalX()
{
    if (movingVertically_)
        return;
    ownsVerticalX_ = false;
    verticalX_ = caretX(textCursor().position());
}

// The caret's x at a position in its paragraph's layout, whose left edge is
// the document margin.
qreal RichEdit::caretX(int position) const
{
    return layout_->caretRect(position).x() - document()->documentMargin();
}

bool RichEdit::inLongParagraph(int position) const
{
    return layout_->isLong(document()->findBlock(position));
}

bool RichEdit::longBetween(int firstRow, int lastRow) const
{
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    for (QTextBlock block = document()->findBlockByLineNumber(std::max(0, firstRow));
         block.isValid() && block.firstLineNumber() <= lastRow; block = block.next()) {
        if (layout_->isLong(block))
            return true;
    }
    return false;
}

int RichEdit::rowOf(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    return block.firstLineNumber() + layout_->rowPlace(block, position - block.position()).row;
}

// Qt's control asks to show the caret at the top left of a long paragraph,
// 10 pixels high, not knowing its row; that request becomes the caret's
// real place before QTextEdit scrolls to it.
void RichEdit::showInView(const QRectF &rect)
{
    QRectF wanted = rect;
    const int position = textCursor().position();
    const QTextBlock block = document()->findBlock(position);
    if (layout_->isLong(block) && rect.height() == 10 &&
        rect.top() == layout_->blockBoundingRect(block).top())
        wanted = layout_->caretRect(position).adjusted(-5, 0, 5, 0);
    QMetaObject::invokeMethod(this, "_q_ensureVisible", Qt::DirectConnection,
                              Q_ARG(QRectF, wanted));
}

void RichEdit::repaintCaretInLongParagraph()
{
    const int position = textCursor().position();
    if (!inLongParagraph(position))
        return;
    QRect row = layout_->caretRect(position).toAlignedRect();
    row.setLeft(0);
    row.setRight(viewport()->width() + horizontalScrollBar()->value());
    viewport()->update(
        row.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value()));
}

// Input methods place their windows by the caret's rectangle, which Qt's
// control cannot find in a long paragraph.
QVariant RichEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const int position = textCursor().position();
    if (query != Qt::ImCursorRectangle || !inLongParagraph(position))
        return QTextEdit::inputMethodQuery(query);
    // In the viewport's coordinates, as QTextEdit answers.
    const QRectF caret = layout_->caretRect(position).translated(-horizontalScrollBar()->value(),
                                                                 -verticalScrollBar()->value());
    return caret.toRect();
}

void RichEdit::keyPressEvent(QKeyEvent *event)
{
    // Vertical moves, Qt's own too, keep the x they started from.
    constexpr QKeySequence::StandardKey Vertical[] = {
        QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine,
        QKeySequence::MoveToNextLine,     QKeySequence::SelectNextLine,
        QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage,
        QKeySequence::MoveToNextPage,     QKeySequence::SelectNextPage};
    const bool vertical = std::any_of(std::begin(Vertical), std::end(Vertical),
                                      [event](auto key) { return event->matches(key); });
    // Every other move takes the caret's x anew, even where the caret stays
    // (End at a row's end), as Qt's cursor does; so do Delete and Backspace.
    constexpr QKeySequence::StandardKey Placing[] = {
        QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
        QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar,
        QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
        QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, QKeySequence::MoveToStartOfLine,
        QKeySequence::SelectStartOfLine, QKeySequence::MoveToEndOfLine,
        QKeySequence::SelectEndOfLine, QKeySequence::MoveToStartOfBlock,
        QKeySequence::SelectStartOfBlock, QKeySequence::MoveToEndOfBlock,
        QKeySequence::SelectEndOfBlock, QKeySequence::MoveToStartOfDocument,
        QKeySequence::SelectStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectEndOfDocument, QKeySequence::SelectAll,
        // even where nothing is removed
        QKeySequence::Delete, QKeySequence::Backspace};
    // A typed character is no move: the bindings are not looked up for it.
    const bool typed = !event->text().isEmpty() && event->text().front().isPrint();
    const bool placing = !typed && std::any_of(std::begin(Placing), std::end(Placing),
                                               [event](auto key) { return event->matches(key); });
    const auto takeX = qScopeGuard([this, placing] {
        if (placing)
            keepVerticalX();
    });
    const QScopedValueRollback keep(movingVertically_, movingVertically_ || vertical);
    if (moveInLongParagraph(event)) {
        event->accept();
        return;
    }
    const int qtsX = vertical ? textCursor().verticalMovementX() : -1;
    QTextEdit::keyPressEvent(event);
    // A vertical move of Qt's that ends by jumping to the text's start or
    // end (selecting past the first or last row) takes the x anew there.
    if (vertical && qtsX != -1 && textCursor().verticalMovementX() != qtsX) {
        verticalX_ = caretX(textCursor().position());
        ownsVerticalX_ = false;
    }
}

namespace {

enum class Step { Left, Right, Up, Down, Home, End, PageUp, PageDown, Delete };

struct KeyStep {
    QKeySequence::StandardKey key;
    Step step;
    bool select;
};

constexpr KeyStep KeySteps[] = {
    {QKeySequence::MoveToPreviousChar, Step::Left, false},
    {QKeySequence::SelectPreviousChar, Step::Left, true},
    {QKeySequence::MoveToNextChar, Step::Right, false},
    {QKeySequence::SelectNextChar, Step::Right, true},
    {QKeySequence::MoveToPreviousLine, Step::Up, false},
    {QKeySequence::SelectPreviousLine, Step::Up, true},
    {QKeySequence::MoveToNextLine, Step::Down, false},
    {QKeySequence::SelectNextLine, Step::Down, true},
    {QKeySequence::MoveToStartOfLine, Step::Home, false},
    {QKeySequence::SelectStartOfLine, Step::Home, true},
    {QKeySequence::MoveToEndOfLine, Step::End, false},
    {QKeySequence::SelectEndOfLine, Step::End, true},
    {QKeySequence::MoveToPreviousPage, Step::PageUp, false},
    {QKeySequence::SelectPreviousPage, Step::PageUp, true},
    {QKeySequence::MoveToNextPage, Step::PageDown, false},
    {QKeySequence::SelectNextPage, Step::PageDown, true},
    {QKeySequence::Delete, Step::Delete, false},
};

} // namespace

// The keys Qt's control would carry out through the caret paragraph's whole
// layout, done here from the kept row starts when a long paragraph is
// involved; false leaves the key to QTextEdit.
bool RichEdit::moveInLongParagraph(QKeyEvent *event)
{
    const auto found = std::find_if(std::begin(KeySteps), std::end(KeySteps),
                                    [event](const KeyStep &k) { return event->matches(k.key); });
    if (found == std::end(KeySteps))
        return false;
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    const QTextCursor::MoveMode mode =
        found->select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    // Rows a vertical move reaches (a page goes a little further where it
    // lands on rows' ends): the caret's paragraph or one it meets on the
    // way must be long for the move to be ours.
    const int reach = found->step == Step::Up         ? -1
                      : found->step == Step::Down     ? 1
                      : found->step == Step::PageUp   ? -2 * rowsPerPage()
                      : found->step == Step::PageDown ? 2 * rowsPerPage()
                                                      : 0;
    if (reach != 0) {
        const int row = rowOf(position);
        if (!ownsVerticalX_ && !longBetween(row, row + reach))
            return false;
        // Selecting past the first or last row goes to the text's end, as
        // Qt's control does.
        if (std::abs(reach) == 1 && !moveRows(cursor, reach, mode) && found->select) {
            cursor.movePosition(reach < 0 ? QTextCursor::Start : QTextCursor::End, mode);
            // Qt's cursor takes its x anew there.
            verticalX_ = -1;
            ownsVerticalX_ = false;
        } else if (std::abs(reach) != 1) {
            movePage(cursor, reach < 0 ? -1 : 1, mode);
        }
        setTextCursor(cursor);
        return true;
    }
    if (!inLongParagraph(position))
        return false;
    switch (found->step) {
    case Step::Left:
    case Step::Right: {
        const bool right = found->step == Step::Right;
        // Without Shift a selection collapses to the side moved to.
        if (!found->select && cursor.hasSelection())
            cursor.setPosition(right ? std::max(position, cursor.anchor())
                                     : std::min(position, cursor.anchor()));
        else
            cursor.setPosition(right ? layout_->nextCharacter(position)
                                     : layout_->previousCharacter(position),
                               mode);
        break;
    }
    case Step::Home: {
        const QTextBlock block = document()->findBlock(position);
        cursor.setPosition(
            block.position() + layout_->rowPlace(block, position - block.position()).start, mode);
        break;
    }
    case Step::End:
        cursor.setPosition(endOfRow(position), mode);
        break;
    case Step::Delete: {
        if (cursor.hasSelection())
            return false;
        // Character by character and outside an edit block, as Qt's Delete
        // removes: typed deletions then merge into one undo step.
        const int next = layout_->nextCharacter(position);
        cursor.setPosition(next);
        while (cursor.position() > position)
            cursor.deletePreviousChar();
        takeQtsVerticalXFromCaret();
        ensureCursorVisible();
        return true;
    }
    default:
        break;
    }
    setTextCursor(cursor);
    return true;
}

// The rows the area shows, the last one partly.
int RichEdit::rowsPerPage() const
{
    return std::max(1, int(std::ceil(viewport()->height() / layout_->rowHeight())));
}

// Where End puts the caret, as Qt's cursor does: before the space a row
// breaks after, at the paragraph's end on its last row.
int RichEdit::endOfRow(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    const ScreenLayout::RowPlace place = layout_->rowPlace(block, position - block.position());
    if (place.row + 1 >= block.lineCount())
        return block.position() + block.length() - 1;
    int end = block.position() + place.end;
    if (document()->characterAt(end - 1).isSpace())
        --end;
    return end;
}

// One row up or down at the x the cursor keeps across such moves.
bool RichEdit::moveRows(QTextCursor &cursor, int rows, QTextCursor::MoveMode mode)
{
    const int position = cursor.position();
    const int target = rowOf(position) + rows;
    if (target < 0 || target >= layout_->totalRows())
        return false;
    // The x the caret had where it was last placed, in its paragraph's
    // layout, whose left edge is the document margin.
    const qreal margin = document()->documentMargin();
    if (verticalX_ < 0)
        verticalX_ = caretX(position);
    const qreal y = margin + (target + 0.5) * layout_->rowHeight();
    cursor.setPosition(layout_->hitTest(QPointF(verticalX_ + margin, y), Qt::FuzzyHit), mode);
    cursor.setVerticalMovementX(int(verticalX_));
    ownsVerticalX_ = true;
    return true;
}

// As QTextEdit pages: row by row at the x the cursor keeps until the caret
// has gone the area's height (a row's end that starts the next row counts
// as that row, as Qt's cursor sees it), then one row back; the view follows
// by a page only when the last step could be made.
bool RichEdit::movePage(QTextCursor &cursor, int direction, QTextCursor::MoveMode mode)
{
    const qreal height = viewport()->height();
    qreal distance = 0;
    int lastRow = rowOf(cursor.position());
    bool moved = false;
    do {
        const int row = rowOf(cursor.position());
        distance += std::abs(row - lastRow) * layout_->rowHeight();
        lastRow = row;
        // A step that ends where it began (a row's end that the row above
        // ends at too) is no move, and ends the page.
        const int before = cursor.position();
        moved = moveRows(cursor, direction, mode) && cursor.position() != before;
    } while (moved && distance < height);
    if (moved) {
        moveRows(cursor, -direction, mode);
        verticalScrollBar()->triggerAction(direction < 0 ? QAbstractSlider::SliderPageStepSub
                                                         : QAbstractSlider::SliderPageStepAdd);
    }
    return true;
}

// Qt's control selects the word under a double-click through the row's line
// in the paragraph's own layout, which a long paragraph does not have.
void RichEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    doubleClickedWord_ = QTextCursor();
    QTextEdit::mouseDoubleClickEvent(event);
    QTextCursor cursor = textCursor();
    if (event->button() != Qt::LeftButton)
        return;
    // The word Qt's control selected itself: Shift and a click extend from
    // it here too, since the click may land in a long paragraph.
    if (cursor.hasSelection()) {
        doubleClickedWord_ = cursor;
        wordSelectedByQt_ = true;
        return;
    }
    wordSelectedByQt_ = false;
    if (!inLongParagraph(cursor.position()))
        return;
    const auto [start, end] = layout_->wordAt(cursor.position());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    selectWithoutScrolling(cursor);
    if (cursor.hasSelection())
        doubleClickedWord_ = cursor;
}

void RichEdit::mousePressEvent(QMouseEvent *event)
{
    const QPointF point =
        event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::ShiftModifier &&
        doubleClickedWord_.hasSelection()) {
        const int position = layout_->hitTest(point, Qt::FuzzyHit);
        // A word Qt's control selected it extends itself, but into a long
        // paragraph, whose lines it cannot read.
        if (position >= 0 && (!wordSelectedByQt_ || inLongParagraph(position))) {
            extendByWords(position, point.x());
            extendingByWords_ = true;
            event->accept();
            return;
        }
    }
    // Qt's control forgets the double-clicked word when a click places the
    // caret, but not when it lands on the selection (a drag may start there;
    // letting go then places the caret without forgetting the word).
    if (event->button() == Qt::LeftButton && event->modifiers() != Qt::ShiftModifier &&
        doubleClickedWord_.hasSelection() && !onSelection(point))
        doubleClickedWord_ = QTextCursor();
    QTextEdit::mousePressEvent(event);
    // A click places the caret, where it was too, and so takes its x.
    if (event->button() == Qt::LeftButton)
        keepVerticalX();
}

// Dragging on after Shift and a click goes on by words, as in Qt's control.
void RichEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!extendingByWords_ || !(event->buttons() & Qt::LeftButton)) {
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    const QPointF point =
        event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = layout_->hitTest(point, Qt::FuzzyHit);
    if (position >= 0)
        extendByWords(position, point.x());
    event->accept();
}

void RichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (!extendingByWords_ || event->button() != Qt::LeftButton) {
        QTextEdit::mouseReleaseEvent(event);
        return;
    }
    extendingByWords_ = false;
    // What Qt's control does as a selecting press ends: the selection
    // becomes the one a middle click pastes, where the system has one.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && textCursor().hasSelection())
        clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
    event->accept();
}

// Whether a press at a point lands on the selection, as Qt's control judges
// where a drag may start.
bool RichEdit::onSelection(const QPointF &point) const
{
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection())
        return false;
    const int at = layout_->hitTest(point, Qt::FuzzyHit);
    return at >= selection.selectionStart() && at <= selection.selectionEnd() &&
           layout_->hitTest(point, Qt::ExactHit) != -1;
}

// Shift and a click after a double-click, as Qt's control takes them: inside
// the word the word again, else from the word to the nearer end of the word
// clicked, if the click is on that word's row and across it; else nothing.
void RichEdit::extendByWords(int position, qreal x)
{
    const QTextCursor &word = doubleClickedWord_;
    if (position >= word.selectionStart() && position <= word.selectionEnd()) {
        setTextCursor(word);
        return;
    }
    const auto [start, end] = layout_->wordAt(position);
    const QTextBlock block = document()->findBlock(start);
    const auto rowStart = [&](int at) {
        return layout_->rowPlace(block, at - block.position()).start;
    };
    if (start == end || rowStart(start) != rowStart(end))
        return;
    const qreal startX = layout_->caretRect(start).x();
    const qreal endX = layout_->caretRect(end).x();
    if (x < startX || x > endX)
        return;
    QTextCursor cursor = textCursor();
    cursor.setPosition(position < word.position() ? word.selectionEnd() : word.selectionStart());
    cursor.setPosition(x - startX < endX - x ? start : end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

// After an edit made here, Qt's own vertical moves start from the caret's x
// as it is now, as its cursor does after an edit of its own (not later, at
// another font or width).
void RichEdit::takeQtsVerticalXFromCaret()
{
    QTextCursor caret = textCursor();
    const int position = caret.position();
    caret.setPosition(caret.anchor());
    caret.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(caret);
}

// Qt's control selects the word under a double-click without scrolling to
// the caret, which may be far off (a word of a megabyte).
void RichEdit::selectWithoutScrolling(const QTextCursor &cursor)
{
    const int x = horizontalScrollBar()->value(), y = verticalScrollBar()->value();
    setTextCursor(cursor);
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

RichEdit::~RichEdit() = default;

void RichEdit::installScreenLayout()
{
    QTextDocument *text = document();
    text->setDefaultFont(RowBreaker::engineFont(font()));
    // The document deletes the standard layout and the lines it made.
    layout_ = new ScreenLayout(text);
    text->setDocumentLayout(layout_);
}

// The document gets the widget's font without kerning or shaping, which
// lets the layout count rows from tabled advances (see RowBreaker). The
// widget keeps the font as set, for everyone who reads it back.
void RichEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        QAbstractScrollArea::changeEvent(event);
        document()->setDefaultFont(RowBreaker::engineFont(font()));
        return;
    }
    QTextEdit::changeEvent(event);
}

void RichEdit::setColour(QPalette::ColorRole role, const QColor &colour)
{
    QPalette colours = palette();
    colours.setColor(role, colour);
    // An unfocused selection looks like the rest of the text.
    if (role == QPalette::Text)
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colour);
    setPalette(colours);
}

bool RichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void RichEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    const QString text = source->text();
    QTextCursor cursor = textCursor();
    // As QTextEdit's own paste: the caret ends in view, and vertical moves
    // start from where it ends, not from where it was.
    const auto showCaret = qScopeGuard([this] {
        takeQtsVerticalXFromCaret();
        ensureCursorVisible();
    });
    if (text.size() <= TextPieces::PieceChars) {
        // As Qt's own paste: a fragment of plain text, its own undo step,
        // whose new paragraphs have no alignment of their own.
        cursor.insertFragment(QTextDocumentFragment::fromPlainText(text));
        return;
    }
    // A long text goes in piece by piece, the window painting in between,
    // and raises one change event like any paste.
    LongWork work(this, LongWork::Pasting, text.size());
    {
        const QSignalBlocker oneChange(this);
        TextPieces::insert(cursor, text, [&](qint64 done) { work.step(done); });
    }
    emit textChanged();
}

} // namespace velmorath
