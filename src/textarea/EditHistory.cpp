#include "textarea/EditHistory.h"

#include "textarea/ParagraphAlignments.h"
#include "textarea/TextStore.h"

#include <QChar>
#include <algorithm>
#include <utility>

namespace velmorath {

namespace {

bool isBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

} // namespace

EditHistory::EditHistory(TextStore &store, ParagraphAlignments &alignments)
    : store_(store), alignments_(alignments)
{
    reset();
}

void EditHistory::reset()
{
    alignments_.reset(store_.paragraphCount());
    items_.clear();
    items_.shrink_to_fit();
    lines_.clear();
    lines_.shrink_to_fit();
    state_ = 0;
    cleanState_ = 0;
    modified_ = false;
    editBlock_ = 0;
    seams_.clear();
    // A text given whole is one piece.
    if (store_.filePieceCount() == 0 && store_.paragraphCount() > 1)
        seams_.push_back(store_.nextOrigin());
    for (qsizetype piece = 0; piece < store_.filePieceCount(); ++piece)
        fileGrew(piece);
}

// A load inserts the file a piece at a time: after a piece with a line break
// in it, what comes next does not run on from its last character. Origins
// only grow, so the seams stay in order.
void EditHistory::fileGrew(qsizetype piece)
{
    if (store_.filePieceHasLineEnd(piece)) {
        const TextStore::Span span = store_.filePieceSpan(piece);
        seams_.push_back(span.origin + span.length);
    }
}

void EditHistory::fileGrew()
{
    fileGrew(store_.filePieceCount() - 1);
}

std::unique_ptr<EditHistory::Kept> EditHistory::keep()
{
    Q_ASSERT(editBlock_ == 0);
    auto kept = std::make_unique<Kept>();
    kept->items = std::exchange(items_, {});
    kept->lines = std::exchange(lines_, {});
    kept->state = std::exchange(state_, 0);
    kept->cleanState = std::exchange(cleanState_, 0);
    kept->modified = std::exchange(modified_, false);
    kept->seams = std::exchange(seams_, {});
    return kept;
}

void EditHistory::restore(std::unique_ptr<Kept> kept)
{
    items_ = std::move(kept->items);
    lines_ = std::move(kept->lines);
    state_ = kept->state;
    cleanState_ = kept->cleanState;
    modified_ = kept->modified;
    seams_ = std::move(kept->seams);
    editBlock_ = 0;
    change_ = {};
}

void EditHistory::beginBlock()
{
    ++editBlock_;
}

void EditHistory::joinPreviousBlock()
{
    ++editBlock_;
    if (state_ > 0)
        items_[size_t(state_ - 1)].blockEnd = false;
}

void EditHistory::endBlock()
{
    if (--editBlock_ > 0)
        return;
    if (state_ > 0 && items_[size_t(state_ - 1)].blockPart)
        items_[size_t(state_ - 1)].blockEnd = true;
}

bool EditHistory::follows(qsizetype origin, qsizetype next) const
{
    return next == origin && !std::binary_search(seams_.begin(), seams_.end(), next);
}

// QTextDocument's merging: typing on from where the last insertion ended,
// Delete at one place, and Backspace from where the last one was.
bool EditHistory::tryMerge(Item &last, const Item &next) const
{
    if (last.kind != next.kind)
        return false;
    if (last.kind == Kind::Inserted && last.pos + last.length == next.pos &&
        follows(last.origin + last.length, next.origin)) {
        last.length += next.length;
        return true;
    }
    if (last.kind != Kind::Removed)
        return false;
    if (last.pos == next.pos && follows(last.origin + last.length, next.origin)) {
        last.length += next.length;
        return true;
    }
    if (next.pos + next.length == last.pos && follows(next.origin + next.length, last.origin)) {
        const qsizetype length = last.length;
        last = next;
        last.length += length;
        return true;
    }
    return false;
}

// Forgets the steps redo had, with the lines they kept.
void EditHistory::dropRedo()
{
    for (size_t i = size_t(state_); i < items_.size(); ++i) {
        const Kind kind = items_[i].kind;
        if (kind >= Kind::LinesRemoved && kind <= Kind::LinesTaken) {
            lines_.resize(size_t(items_[i].origin));
            break;
        }
    }
    items_.resize(size_t(state_));
}

void EditHistory::append(Item item)
{
    if (state_ < qsizetype(items_.size()))
        dropRedo();
    // A step right after the text was saved is a step of its own.
    if (!items_.empty() && modified_) {
        Item &last = items_.back();
        const bool sameBlock = last.blockPart && item.blockPart && !last.blockEnd;
        const bool bothSingle = !last.blockPart && !item.blockPart;
        // Typing on after a block that ended inserting: a paste, or a
        // selection typed over, takes what is typed after it into its step.
        const bool typedAfterBlock = item.kind == Kind::Inserted && last.kind == Kind::Inserted &&
                                     last.blockPart && !item.blockPart;
        if ((sameBlock || bothSingle || typedAfterBlock) && tryMerge(last, item))
            return;
    }
    if (cleanState_ > state_)
        cleanState_ = -1;
    items_.push_back(item);
    ++state_;
}

EditHistory::Settle::~Settle()
{
    history_.modified_ = history_.cleanState_ != history_.state_;
}

void EditHistory::setModified(bool modified)
{
    modified_ = modified;
    cleanState_ = modified ? -1 : state_;
}

qsizetype EditHistory::insertSegment(qsizetype at, QStringView text)
{
    Item item;
    item.origin = store_.nextOrigin();
    item.pos = at;
    item.length = store_.insert(at, text);
    item.blockPart = editBlock_ > 0;
    append(item);
    return item.length;
}

// A paragraph break; the paragraph after it takes `alignment`.
void EditHistory::insertBreak(qsizetype at, int alignment)
{
    beginBlock();
    const qsizetype paragraph = store_.paragraphAt(at);
    Item item;
    item.kind = Kind::BlockInserted;
    item.origin = store_.nextOrigin();
    item.pos = at;
    item.length = 1;
    item.alignment = quint8(alignment);
    item.blockPart = true;
    store_.insert(at, u"\n");
    alignments_.insert(paragraph + 1, 1, alignment);
    append(item);
    endBlock();
}

// Removes the line end at `at`: an empty paragraph goes, taking its
// alignment; else the next one joins it and loses its own.
void EditHistory::removeBreak(qsizetype at)
{
    const qsizetype paragraph = store_.paragraphAt(at);
    const bool empty = store_.paragraphStart(paragraph) == at;
    Item item;
    item.kind = empty ? Kind::BlockDeleted : Kind::BlockRemoved;
    item.origin = store_.spans(at, 1).front().origin;
    item.pos = at;
    item.length = 1;
    const qsizetype gone = empty ? paragraph : paragraph + 1;
    item.alignment = quint8(alignments_.at(gone));
    item.blockPart = editBlock_ > 0;
    store_.remove(at, 1);
    alignments_.remove(gone, 1);
    append(item);
}

// Room for the lines of a new item, which the redo steps it drops give up.
qsizetype EditHistory::newLines()
{
    if (state_ < qsizetype(items_.size()))
        dropRedo();
    lines_.emplace_back();
    return qsizetype(lines_.size() - 1);
}

// Removes [from, from + count), which has line ends, in one go: the first
// paragraph keeps its alignment when `keepFirst` (lines inserted taken out
// again), else unless the removal starts at its start; then the last one's
// stays, as every paragraph before it went empty.
void EditHistory::removeLines(qsizetype from, qsizetype count, Lines &lines, bool keepFirst)
{
    const qsizetype first = store_.paragraphAt(from);
    const qsizetype last = store_.paragraphAt(from + count);
    lines.spans = store_.spans(from, count);
    lines.alignments = alignments_.runs(first, last - first + 1);
    const bool emptied = !keepFirst && store_.paragraphStart(first) == from;
    const int kept = alignments_.at(emptied ? last : first);
    store_.remove(from, count);
    alignments_.remove(first, last - first + 1);
    alignments_.insert(first, 1, kept);
}

void EditHistory::insertLines(qsizetype at, const Lines &lines)
{
    const qsizetype first = store_.paragraphAt(at);
    for (const TextStore::Span &span : lines.spans) {
        store_.insertSpan(at, span);
        at += span.length;
    }
    alignments_.remove(first, 1);
    for (const ParagraphAlignments::Run &run : lines.alignments)
        alignments_.insert(run.first, run.count, run.alignment);
}

// Removes from the start: each run of text and each line end is one item,
// unless inside a block, where lines go as one.
void EditHistory::removeRange(qsizetype from, qsizetype count)
{
    if (count <= 0)
        return;
    if (editBlock_ > 0 && store_.paragraphAt(from) != store_.paragraphAt(from + count)) {
        Item item;
        item.kind = Kind::LinesRemoved;
        item.pos = from;
        item.length = count;
        item.blockPart = true;
        item.origin = newLines();
        removeLines(from, count, lines_.back(), false);
        append(item);
        return;
    }
    std::vector<qsizetype> lineEnds;
    const qsizetype paragraph = store_.paragraphAt(from);
    for (qsizetype next = paragraph + 1; next < store_.paragraphCount(); ++next) {
        const qsizetype end = store_.paragraphStart(next) - 1;
        if (end >= from + count)
            break;
        lineEnds.push_back(end - from);
    }
    const std::vector<TextStore::Span> spans = store_.spans(from, count);
    auto lineEnd = lineEnds.begin();
    qsizetype offset = 0;
    for (TextStore::Span span : spans) {
        while (span.length > 0) {
            if (lineEnd != lineEnds.end() && *lineEnd == offset) {
                removeBreak(from);
                ++lineEnd;
                ++offset;
                ++span.origin;
                --span.length;
                continue;
            }
            const qsizetype upTo = lineEnd == lineEnds.end() ? offset + span.length : *lineEnd;
            Item item;
            item.kind = Kind::Removed;
            item.pos = from;
            item.origin = span.origin;
            item.length = std::min(span.length, upTo - offset);
            item.blockPart = editBlock_ > 0;
            store_.remove(from, item.length);
            append(item);
            offset += item.length;
            span.origin += item.length;
            span.length -= item.length;
        }
    }
}

// Text with line breaks in it, as one insertion: a text given to
// insertText, or a plain fragment. Up to its last line break it is one
// item; what follows is typed on, so it stays an item of its own.
qsizetype EditHistory::insertPlain(qsizetype at, QStringView text, int newAlignment, bool fragment)
{
    qsizetype lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isBreak(text[i]))
            lines = i + 1;
    }
    if (lines == 0)
        return text.isEmpty() ? at : at + insertSegment(at, text);
    if (!fragment)
        beginBlock();
    const qsizetype paragraph = store_.paragraphAt(at);
    const qsizetype paragraphs = store_.paragraphCount();
    Item item;
    item.kind = Kind::LinesAdded;
    item.pos = at;
    item.blockPart = true;
    item.origin = newLines();
    item.length = store_.insert(at, text.first(lines));
    alignments_.insert(paragraph + 1, store_.paragraphCount() - paragraphs, newAlignment);
    append(item);
    at += item.length;
    if (lines < text.size())
        at += insertSegment(at, text.sliced(lines));
    if (!fragment) {
        // insertText keeps the text and then a separator for each break:
        // what comes after no longer runs on from it.
        seams_.push_back(store_.nextOrigin());
        endBlock();
    }
    return at;
}

qsizetype EditHistory::insertText(qsizetype anchor, qsizetype position, QStringView text)
{
    const Settle settle(*this);
    const bool selection = anchor != position;
    if (selection) {
        beginBlock();
        removeRange(std::min(anchor, position), std::abs(anchor - position));
    }
    qsizetype at = std::min(anchor, position);
    if (!text.isEmpty())
        at = insertPlain(at, text, alignments_.at(store_.paragraphAt(at)), false);
    if (selection)
        endBlock();
    return at;
}

qsizetype EditHistory::insertCommitted(qsizetype anchor, qsizetype position, QStringView text)
{
    const Settle settle(*this);
    beginBlock();
    removeSelection(anchor, position);
    const qsizetype at = insertText(std::min(anchor, position), std::min(anchor, position), text);
    endBlock();
    return at;
}

qsizetype EditHistory::insertFragment(qsizetype anchor, qsizetype position, QStringView text)
{
    const Settle settle(*this);
    if (text.isEmpty())
        return position;
    beginBlock();
    removeRange(std::min(anchor, position), std::abs(anchor - position));
    const qsizetype at = std::min(anchor, position);
    // A fragment that goes in at the very start gives the first paragraph
    // its own (no) alignment, unless it starts with a line break: plainly
    // odd, but what pasting at the start does in the text area.
    if (at == 0 && !isBreak(text.front()))
        setAlignment(0, 0, 0);
    const qsizetype end = insertPlain(at, text, 0, true);
    endBlock();
    return end;
}

qsizetype EditHistory::moveText(qsizetype anchor, qsizetype position, qsizetype to,
                                QStringView text)
{
    const Settle settle(*this);
    beginBlock();
    const qsizetype start = std::min(anchor, position);
    const qsizetype length = std::abs(anchor - position);
    if (to != start) {
        Item moved;
        moved.kind = Kind::CursorMoved;
        moved.pos = to;
        moved.blockPart = true;
        append(moved);
    }
    removeSelection(anchor, position);
    // The drop's place moves with the text before it that left.
    if (to > start + length)
        to -= length;
    else if (to > start)
        to = start;
    const qsizetype end = insertFragment(to, to, text);
    endBlock();
    return end;
}

// The end of the piece that starts at `from`: never inside a CR LF pair
// or a surrogate pair.
static qsizetype pieceEnd(QStringView text, qsizetype from, qsizetype pieceChars)
{
    qsizetype end = std::min(text.size(), from + pieceChars);
    if (end < text.size() && end > from) {
        const QChar last = text[end - 1];
        if ((last == u'\r' && text[end] == u'\n') || last.isHighSurrogate())
            ++end;
    }
    return end;
}

qsizetype EditHistory::insertInPieces(qsizetype anchor, qsizetype position, QStringView text,
                                      qsizetype pieceChars)
{
    const Settle settle(*this);
    qsizetype from = 0;
    do {
        const qsizetype end = pieceEnd(text, from, pieceChars);
        if (from == 0)
            beginBlock();
        else
            joinPreviousBlock();
        position = insertText(anchor, position, text.sliced(from, end - from));
        anchor = position;
        endBlock();
        from = end;
    } while (from < text.size());
    return position;
}

qsizetype EditHistory::insertBlock(qsizetype anchor, qsizetype position)
{
    const Settle settle(*this);
    // The new paragraph takes the caret's paragraph's alignment, as it was
    // before the selection went.
    const qsizetype paragraph = store_.paragraphAt(position);
    int alignment = alignments_.at(paragraph);
    if (store_.paragraphLength(paragraph) == 0) {
        // The area's Enter on an empty paragraph (a second Enter for a
        // blank line) first sets the paragraphs of the selection to no
        // alignment, and a selection to the plain character format: steps
        // of their own even where nothing changes. Plainly odd, but what
        // the area does. Where the alignment did change, that is all.
        setAlignment(anchor, position, 0);
        if (anchor != position)
            formatChars(std::min(anchor, position), std::max(anchor, position));
        if (alignment != 0)
            return position;
    }
    beginBlock();
    const qsizetype at = std::min(anchor, position);
    removeRange(at, std::abs(anchor - position));
    insertBreak(at, alignment);
    endBlock();
    return at + 1;
}

// A step that changes no text: undo leaves the caret at the end of the
// selection's first run of text (QTextDocument's first fragment, taken as
// the first run of consecutive origins within a paragraph), redo at its end.
void EditHistory::formatChars(qsizetype from, qsizetype to)
{
    const qsizetype firstEnd = store_.paragraphStart(store_.paragraphAt(from)) +
                               store_.paragraphLength(store_.paragraphAt(from));
    Item item;
    item.kind = Kind::CharsFormatted;
    item.pos = from;
    item.length = firstEnd == from
                      ? 1
                      : std::min(store_.spans(from, to - from).front().length, firstEnd - from);
    item.origin = to;
    item.blockPart = true;
    beginBlock();
    append(item);
    endBlock();
}

void EditHistory::removeChars(qsizetype from, qsizetype count)
{
    const Settle settle(*this);
    removeRange(from, count);
}

void EditHistory::removeSelection(qsizetype anchor, qsizetype position)
{
    const Settle settle(*this);
    if (anchor == position)
        return;
    beginBlock();
    removeRange(std::min(anchor, position), std::abs(anchor - position));
    endBlock();
}

void EditHistory::setAlignment(qsizetype anchor, qsizetype position, int alignment)
{
    const Settle settle(*this);
    const qsizetype first = store_.paragraphAt(std::min(anchor, position));
    const qsizetype last = store_.paragraphAt(std::max(anchor, position));
    beginBlock();
    for (const ParagraphAlignments::Run &run : alignments_.runs(first, last - first + 1)) {
        Item item;
        item.kind = Kind::Aligned;
        item.pos = run.first;
        item.length = run.count;
        item.alignment = quint8(run.alignment);
        item.other = quint8(alignment);
        item.blockPart = true;
        append(item);
    }
    alignments_.set(first, last - first + 1, alignment);
    endBlock();
}

qsizetype EditHistory::undoRedo(bool undo)
{
    const Settle settle(*this);
    const qsizetype size = qsizetype(items_.size());
    if ((undo && state_ == 0) || (!undo && state_ == size))
        return -1;
    change_ = Change();
    qsizetype editPos = -1;
    qsizetype editLength = -1;
    // A step is the items from one that ends a block back to the one
    // after the previous end, or a single item outside any block.
    while (true) {
        if (undo)
            --state_;
        apply(items_[size_t(state_)], editPos, editLength);
        if (!undo)
            ++state_;
        const bool inBlock = state_ > 0 && state_ < size && items_[size_t(state_)].blockPart &&
                             items_[size_t(state_ - 1)].blockPart &&
                             !items_[size_t(state_ - 1)].blockEnd;
        if (!inBlock)
            break;
    }
    if (editPos >= 0)
        return editPos + editLength;
    // An alignment step: the end of the paragraphs it changed.
    if (change_.from >= 0)
        return std::min(change_.from + change_.length, store_.length());
    return -1;
}

void EditHistory::apply(Item &item, qsizetype &editPos, qsizetype &editLength)
{
    switch (item.kind) {
    case Kind::Inserted:
        store_.remove(item.pos, item.length);
        changed(item.pos, -item.length);
        item.kind = Kind::Removed;
        editPos = item.pos;
        editLength = 0;
        break;
    case Kind::Removed:
        store_.insertSpan(item.pos, {item.origin, item.length});
        changed(item.pos, item.length);
        item.kind = Kind::Inserted;
        if (editPos != item.pos)
            editLength = 0;
        editPos = item.pos;
        editLength += item.length;
        break;
    case Kind::LinesRemoved:
    case Kind::LinesTaken:
        insertLines(item.pos, lines_[size_t(item.origin)]);
        changed(item.pos, item.length);
        item.kind = item.kind == Kind::LinesTaken ? Kind::LinesAdded : Kind::LinesInserted;
        if (editPos != item.pos)
            editLength = 0;
        editPos = item.pos;
        editLength += item.length;
        break;
    case Kind::LinesInserted:
    case Kind::LinesAdded:
        removeLines(item.pos, item.length, lines_[size_t(item.origin)],
                    item.kind == Kind::LinesAdded);
        changed(item.pos, -item.length);
        item.kind = item.kind == Kind::LinesAdded ? Kind::LinesTaken : Kind::LinesRemoved;
        editPos = item.pos;
        editLength = 0;
        break;
    case Kind::Aligned:
        applyAlignment(item);
        editPos = -1;
        break;
    case Kind::CharsFormatted:
        if (editPos != item.pos)
            editLength = 0;
        editPos = item.pos;
        editLength += item.length;
        item.kind = Kind::CharsUnformatted;
        break;
    case Kind::CharsUnformatted:
        editPos = item.origin;
        editLength = 0;
        item.kind = Kind::CharsFormatted;
        break;
    case Kind::CursorMoved:
        editPos = item.pos;
        editLength = 0;
        break;
    default:
        applyBreak(item, editPos, editLength);
        break;
    }
}

void EditHistory::applyBreak(Item &item, qsizetype &editPos, qsizetype &editLength)
{
    const qsizetype paragraph = store_.paragraphAt(item.pos);
    if (item.kind == Kind::BlockInserted || item.kind == Kind::BlockAdded) {
        const bool empty = store_.paragraphStart(paragraph) == item.pos;
        const qsizetype gone = empty && item.kind == Kind::BlockAdded ? paragraph : paragraph + 1;
        const int kept = alignments_.at(gone);
        alignments_.remove(gone, 1);
        item.alignment = quint8(kept);
        store_.remove(item.pos, 1);
        changed(item.pos, -1);
        item.kind = item.kind == Kind::BlockInserted ? Kind::BlockRemoved : Kind::BlockDeleted;
        editPos = item.pos;
        editLength = 0;
        return;
    }
    store_.insertSpan(item.pos, {item.origin, 1});
    alignments_.insert(item.kind == Kind::BlockRemoved ? paragraph + 1 : paragraph, 1,
                       item.alignment);
    changed(item.pos, 1);
    item.kind = item.kind == Kind::BlockRemoved ? Kind::BlockInserted : Kind::BlockAdded;
    if (editPos != item.pos)
        editLength = 0;
    editPos = item.pos;
    editLength += 1;
}

void EditHistory::applyAlignment(Item &item)
{
    alignments_.set(item.pos, item.length, item.alignment);
    std::swap(item.alignment, item.other);
    const qsizetype last = item.pos + item.length - 1;
    const qsizetype from = store_.paragraphStart(item.pos);
    const qsizetype end = store_.paragraphStart(last) + store_.paragraphLength(last) + 1;
    changedFormat(from, end - from);
}

// The stretch a text change touched, summed up as QTextDocument does to
// place the caret after an undo that changed formats only.
void EditHistory::changed(qsizetype from, qsizetype addedOrRemoved)
{
    const qsizetype added = std::max<qsizetype>(0, addedOrRemoved);
    const qsizetype removed = std::max<qsizetype>(0, -addedOrRemoved);
    Change &c = change_;
    if (c.from < 0) {
        c = Change{from, removed, added};
        return;
    }
    qsizetype diff = 0;
    if (from + removed < c.from)
        diff = c.from - from - removed;
    else if (from > c.from + c.length)
        diff = from - (c.from + c.length);
    const qsizetype overlapStart = std::max(from, c.from);
    const qsizetype overlapEnd = std::min(from + removed, c.from + c.length);
    const qsizetype removedInside = std::max<qsizetype>(0, overlapEnd - overlapStart);
    c.from = std::min(c.from, from);
    c.oldLength += removed - removedInside + diff;
    c.length += added - removedInside + diff;
}

void EditHistory::changedFormat(qsizetype from, qsizetype length)
{
    Change &c = change_;
    if (c.from < 0) {
        c = Change{from, length, length};
        return;
    }
    const qsizetype start = std::min(from, c.from);
    const qsizetype end = std::max(from + length, c.from + c.length);
    const qsizetype diff = std::max<qsizetype>(0, end - start - c.length);
    c.from = start;
    c.oldLength += diff;
    c.length += diff;
}

qsizetype EditHistory::memoryBytes() const
{
    size_t bytes = sizeof *this + items_.capacity() * sizeof(Item) +
                   seams_.capacity() * sizeof(qsizetype) + lines_.capacity() * sizeof(Lines);
    for (const Lines &lines : lines_) {
        bytes += lines.spans.capacity() * sizeof(TextStore::Span) +
                 lines.alignments.capacity() * sizeof(ParagraphAlignments::Run);
    }
    return qsizetype(bytes);
}

} // namespace velmorath
