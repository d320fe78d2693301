// The text area's keys and input methods, as Qt's text control takes them.
#include "textarea/TextArea.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace velmorath {

namespace {

enum class Move {
    Left,
    Right,
    WordLeft,
    WordRight,
    StartOfLine,
    EndOfLine,
    StartOfBlock,
    EndOfBlock,
    Start,
    End,
    Up,
    Down,
    PageUp,
    PageDown
};

struct KeyMove {
    QKeySequence::StandardKey key;
    Move move;
    bool select;
};

// In the order Qt's control and QTextEdit look them up.
constexpr KeyMove KeyMoves[] = {
    {QKeySequence::SelectPreviousPage, Move::PageUp, true},
    {QKeySequence::SelectNextPage, Move::PageDown, true},
    {QKeySequence::MoveToPreviousPage, Move::PageUp, false},
    {QKeySequence::MoveToNextPage, Move::PageDown, false},
    {QKeySequence::MoveToNextChar, Move::Right, false},
    {QKeySequence::MoveToPreviousChar, Move::Left, false},
    {QKeySequence::SelectNextChar, Move::Right, true},
    {QKeySequence::SelectPreviousChar, Move::Left, true},
    {QKeySequence::SelectNextWord, Move::WordRight, true},
    {QKeySequence::SelectPreviousWord, Move::WordLeft, true},
    {QKeySequence::SelectStartOfLine, Move::StartOfLine, true},
    {QKeySequence::SelectEndOfLine, Move::EndOfLine, true},
    {QKeySequence::SelectStartOfBlock, Move::StartOfBlock, true},
    {QKeySequence::SelectEndOfBlock, Move::EndOfBlock, true},
    {QKeySequence::SelectStartOfDocument, Move::Start, true},
    {QKeySequence::SelectEndOfDocument, Move::End, true},
    {QKeySequence::SelectPreviousLine, Move::Up, true},
    {QKeySequence::SelectNextLine, Move::Down, true},
    {QKeySequence::MoveToNextWord, Move::WordRight, false},
    {QKeySequence::MoveToPreviousWord, Move::WordLeft, false},
    {QKeySequence::MoveToEndOfBlock, Move::EndOfBlock, false},
    {QKeySequence::MoveToStartOfBlock, Move::StartOfBlock, false},
    {QKeySequence::MoveToNextLine, Move::Down, false},
    {QKeySequence::MoveToPreviousLine, Move::Up, false},
    {QKeySequence::MoveToStartOfLine, Move::StartOfLine, false},
    {QKeySequence::MoveToEndOfLine, Move::EndOfLine, false},
    {QKeySequence::MoveToStartOfDocument, Move::Start, false},
    {QKeySequence::MoveToEndOfDocument, Move::End, false},
};

// The keys the area takes before the window's shortcuts, as a QTextEdit.
bool isTextEditShortcut(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier ||
        modifiers == Qt::KeypadModifier) {
        if (event->key() < Qt::Key_Escape)
            return true;
        constexpr int Keys[] = {Qt::Key_Return, Qt::Key_Enter,     Qt::Key_Delete, Qt::Key_Home,
                                Qt::Key_End,    Qt::Key_Backspace, Qt::Key_Left,   Qt::Key_Right,
                                Qt::Key_Up,     Qt::Key_Down,      Qt::Key_Tab};
        return std::find(std::begin(Keys), std::end(Keys), event->key()) != std::end(Keys);
    }
    constexpr QKeySequence::StandardKey Shortcuts[] = {
        QKeySequence::Copy,
        QKeySequence::Paste,
        QKeySequence::Cut,
        QKeySequence::Redo,
        QKeySequence::Undo,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
        QKeySequence::SelectAll,
    };
    return std::any_of(std::begin(Shortcuts), std::end(Shortcuts),
                       [event](auto key) { return event->matches(key); });
}

// Text a key types, as Qt's input control accepts it.
bool isTypedText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format)
        return true;
    // Ctrl and Ctrl+Shift type nothing; AltGr (Alt+Ctrl) does.
    if (event->modifiers() == Qt::ControlModifier ||
        event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse || c == QLatin1Char('\t'))
        return true;
    return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

} // namespace

bool TextArea::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isTextEditShortcut(key)) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Tab types a tab; it never moves the focus.
bool TextArea::focusNextPrevChild(bool)
{
    return false;
}

void TextArea::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        setPrimarySelection();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (moveByKey(event) || editByKey(event)) {
        setPrimarySelection();
        ensureCaretVisible();
        return;
    }
    if (isTypedText(event)) {
        insertText(event->text());
        setPrimarySelection();
        return;
    }
    event->ignore();
}

bool TextArea::moveByKey(QKeyEvent *event)
{
    const auto found = std::find_if(std::begin(KeyMoves), std::end(KeyMoves),
                                    [event](const KeyMove &k) { return event->matches(k.key); });
    if (found == std::end(KeyMoves))
        return false;
    const bool select = found->select;
    if (found->move == Move::PageUp || found->move == Move::PageDown) {
        movePage(found->move == Move::PageUp ? -1 : 1, select);
        return true;
    }
    qsizetype to = position_;
    bool takeX = true;
    const qsizetype paragraph = store_.paragraphAt(position_);
    switch (found->move) {
    case Move::Left:
    case Move::Right: {
        const bool right = found->move == Move::Right;
        // Without Shift a selection collapses to the side moved to.
        if (!select && hasSelection())
            to = right ? selectionEnd() : selectionStart();
        else
            to = right ? boundaries_.nextCharacter(position_)
                       : boundaries_.previousCharacter(position_);
        break;
    }
    case Move::WordLeft:
        to = boundaries_.previousWord(position_);
        break;
    case Move::WordRight:
        to = boundaries_.nextWord(position_);
        break;
    case Move::StartOfLine:
        to = view_.rowStart(view_.rowOf(position_));
        break;
    case Move::EndOfLine:
        to = view_.endOfRow(position_);
        break;
    case Move::StartOfBlock:
        to = store_.paragraphStart(paragraph);
        break;
    case Move::EndOfBlock:
        to = store_.paragraphStart(paragraph) + store_.paragraphLength(paragraph);
        break;
    case Move::Start:
        to = 0;
        break;
    case Move::End:
        to = store_.length();
        break;
    case Move::Up:
    case Move::Down: {
        const int rows = found->move == Move::Up ? -1 : 1;
        if (!moveRows(to, rows)) {
            // Selecting past the first or last row goes to the text's end,
            // where the caret takes its x anew.
            if (!select)
                return true;
            to = rows < 0 ? 0 : store_.length();
        } else {
            takeX = false;
        }
        break;
    }
    default:
        break;
    }
    placeSelection(select ? anchor_ : to, to, takeX);
    return true;
}

// One row up or down at the x vertical moves keep; false past the ends.
bool TextArea::moveRows(qsizetype &position, int rows)
{
    const qsizetype target = view_.rowOf(position) + rows;
    if (target < 0 || target >= counter_.totalRows())
        return false;
    if (verticalX_ < 0)
        verticalX_ = view_.cursorX(position_);
    position = view_.positionAtX(target, verticalX_);
    return true;
}

// As QTextEdit pages: row by row at the kept x until the caret has gone
// the area's height, then one row back; the view follows by a page only
// when the last step could be made.
void TextArea::movePage(int direction, bool select)
{
    const qreal height = viewport()->height();
    qsizetype position = position_;
    qreal distance = 0;
    qsizetype lastRow = view_.rowOf(position);
    bool moved = false;
    // With no row to go to at all, Qt's cursor is left as it was, its
    // selection too.
    bool keepAnchor = select;
    bool first = true;
    do {
        const qsizetype row = view_.rowOf(position);
        distance += qreal(std::abs(row - lastRow)) * view_.rowHeight();
        lastRow = row;
        // A step that ends where it began (a row's end that the row above
        // ends at too) is no move, and ends the page.
        const qsizetype before = position;
        const bool stepped = moveRows(position, direction);
        keepAnchor = keepAnchor || (first && !stepped);
        first = false;
        moved = stepped && position != before;
    } while (moved && distance < height);
    if (moved) {
        moveRows(position, -direction);
        verticalScrollBar()->triggerAction(direction < 0 ? QAbstractSlider::SliderPageStepSub
                                                         : QAbstractSlider::SliderPageStepAdd);
    }
    placeSelection(keepAnchor ? anchor_ : position, position, false);
}

bool TextArea::editByKey(QKeyEvent *event)
{
    const bool plainBackspace =
        event->key() == Qt::Key_Backspace &&
        !(event->modifiers() & ~(Qt::ShiftModifier | Qt::GroupSwitchModifier));
    if (plainBackspace || event->matches(QKeySequence::Backspace)) {
        removeBefore();
    } else if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        const qsizetype length = store_.length();
        const qreal x = verticalX_;
        const qsizetype caret = history_.insertBlock(anchor_, position_);
        edited(caret, caret);
        // Enter that only took an empty paragraph's alignment away leaves
        // Qt's cursor with the x it had.
        if (store_.length() == length)
            verticalX_ = x;
    } else if (event->matches(QKeySequence::InsertLineSeparator)) {
        insertText(QString(QChar::LineSeparator));
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Delete)) {
        removeAfter();
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        removeTo(boundaries_.nextWord(position_));
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        removeTo(boundaries_.previousWord(position_));
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        const qsizetype paragraph = store_.paragraphAt(position_);
        const qsizetype end = store_.paragraphStart(paragraph) + store_.paragraphLength(paragraph);
        removeTo(end);
    } else {
        return false;
    }
    return true;
}

// Backspace: the selection, or the character before the caret (a surrogate
// pair as one, a letter's marks one by one).
void TextArea::removeBefore()
{
    if (hasSelection()) {
        removeTo(position_);
        return;
    }
    if (position_ == 0) {
        placeSelection(position_, position_);
        return;
    }
    qsizetype from = position_ - 1;
    if (from > 0 && store_.at(from).isLowSurrogate() && store_.at(from - 1).isHighSurrogate())
        --from;
    history_.removeChars(from, position_ - from);
    edited(from, from);
}

// Delete: the selection, or the character after the caret with its marks.
void TextArea::removeAfter()
{
    if (hasSelection()) {
        removeTo(position_);
        return;
    }
    const qsizetype next = boundaries_.nextCharacter(position_);
    if (next > position_)
        history_.removeChars(position_, next - position_);
    edited(position_, position_);
}

// The selection, or without one the text from the caret to `to`.
void TextArea::removeTo(qsizetype to)
{
    const qsizetype anchor = hasSelection() ? anchor_ : position_;
    const qsizetype position = hasSelection() ? position_ : to;
    if (anchor == position) {
        placeSelection(position_, position_);
        return;
    }
    history_.removeSelection(anchor, position);
    const qsizetype caret = std::min(anchor, position);
    edited(caret, caret);
}

// The selection becomes the one a middle click pastes, where the system
// has one.
void TextArea::setPrimarySelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || !hasSelection())
        return;
    auto *data = new QMimeData;
    data->setText(store_.text(selectionStart(), selectionEnd() - selectionStart()));
    clipboard->setMimeData(data, QClipboard::Selection);
}

// ---- input methods -------------------------------------------------------------

void TextArea::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    // Composing over a selection takes the selection away first.
    if (hasSelection() && (!commit.isEmpty() || !event->preeditString().isEmpty()))
        removeTo(position_);
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        qsizetype anchor = anchor_, position = position_;
        if (event->replacementLength() > 0) {
            anchor = std::clamp<qsizetype>(position_ + event->replacementStart(), 0, length());
            position = std::clamp<qsizetype>(anchor + event->replacementLength(), 0, length());
        }
        const qsizetype caret = history_.insertCommitted(anchor, position, commit);
        edited(caret, caret);
    }
    RowView::Preedit preedit;
    preedit.text = event->preeditString();
    preedit.position = preedit.text.isEmpty() ? -1 : position_;
    preedit.caret = int(preedit.text.size());
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preedit.caret = attribute.start;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            if (format.isValid())
                preedit.formats.append({attribute.start, attribute.length, format});
        }
    }
    view_.setPreedit(preedit);
    restartBlinking();
    viewport()->update();
    event->accept();
}

QVariant TextArea::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const qsizetype paragraph = store_.paragraphAt(position_);
    const qsizetype start = store_.paragraphStart(paragraph);
    // Input methods read the text around the caret; a long paragraph is
    // given a window of it.
    constexpr qsizetype Around = 1024;
    const qsizetype from = std::max(start, position_ - Around);
    const qsizetype to = std::min(start + store_.paragraphLength(paragraph), position_ + Around);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return cursorRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(position_ - from);
    case Qt::ImAnchorPosition:
        return int(std::clamp(anchor_, from, to) - from);
    case Qt::ImSurroundingText:
        return store_.text(from, to - from);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImAbsolutePosition:
        return qlonglong(position_);
    case Qt::ImTextBeforeCursor:
        return store_.text(from, position_ - from);
    case Qt::ImTextAfterCursor:
        return store_.text(position_, to - position_);
    case Qt::ImHints:
        return int(inputMethodHints());
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace velmorath
