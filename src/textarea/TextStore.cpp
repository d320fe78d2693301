/*
 * Keeps the text as pieces in tree order, each pointing into a run of file bytes or into the added
 * buffer. Edits split the tree at a position, put nodes in or drop them, and merge the parts
 * again; text already in either source is not rewritten. Lookups descend by the character and line
 * end sums of the subtrees, then ask the piece's source for the exact place. Characters also get
 * origins from one counter shared by both sources, by which spans() describes text and
 * insertSpan() brings it back.
 */
#include "textarea/TextStore.h"

#include <algorithm>
#include <utility>

namespace velmorath {

namespace {

// Added text goes into pieces of at most this many units, so that splitting
// one (counting its line ends) costs little whatever was pasted.
constexpr qsizetype MaxAddedPiece = 4096;
// The longest run visit() hands over at once.
constexpr qsizetype MaxVisitRun = 16384;
// Negative, so that it cannot be mistaken for an index into file_.
constexpr int Added = -1;

} // namespace

// A stretch of one source: file bytes [start, end) of file_[source], or
// units [start, end) of added_ (source Added). A file piece keeps the line
// its start is in and the characters before it, so that finding a line end
// or a character in it is one look into the line index.
struct TextStore::Piece {
    int source = Added;
    qsizetype start = 0;
    qsizetype end = 0;
    // Equals end - start for added text only: in a file piece start and end are bytes, and a CR LF
    // there is two bytes but one character.
    qsizetype chars = 0;
    qsizetype lineEnds = 0;
    // This and startChar are set for file pieces only and stay 0 in added ones.
    qsizetype line = 0;
    qsizetype startChar = 0;
};

struct TextStore::Node {
    Piece piece;
    // Children are indexes into nodes_, -1 for none, as the vector may move its nodes when it
    // grows.
    int left = -1;
    int right = -1;
    // merge() puts the root with the higher priority on top.
    quint32 priority = 0;
    qsizetype chars = 0;    // of the subtree
    qsizetype lineEnds = 0; // of the subtree
};

// A piece found by position or line end, with what comes before it.
struct TextStore::Found {
    // Stays -1 when the target lies past the last piece, as position length() does; the two counts
    // before it then cover the whole text.
    int node = -1;
    qsizetype charsBefore = 0;
    qsizetype lineEndsBefore = 0;
    qsizetype within = 0; // characters or line ends into the piece
};

// Defaulted here and not in the header, because destroying or moving the vector of nodes needs the
// complete Node.
TextStore::TextStore() = default;
TextStore::~TextStore() = default;
TextStore::TextStore(TextStore &&) noexcept = default;
TextStore &TextStore::operator=(TextStore &&) noexcept = default;

TextStore::TextStore(QByteArray fileBytes)
{
    loadBytes({std::move(fileBytes)});
}

TextStore::TextStore(const QList<QByteArray> &filePieces)
{
    loadBytes(filePieces);
}

TextStore::TextStore(QStringView text)
{
    insert(0, text);
}

void TextStore::loadBytes(const QList<QByteArray> &pieces)
{
    bool afterCr = false;
    file_.reserve(size_t(pieces.size()));
    for (const QByteArray &bytes : pieces) {
        addFileRun(bytes, afterCr);
        // addFileRun() adds an entry to file_ even for a run without characters, so back() is the
        // run just read.
        afterCr = file_.back().endsInCr();
    }
}

// A run of the file's bytes as the text's last piece; the characters added.
qsizetype TextStore::addFileRun(QByteArray bytes, bool afterCr)
{
    file_.emplace_back(std::move(bytes), afterCr);
    const TextStoreBytes &run = file_.back();
    // file_, fileOrigin_ and fileChars_ share their indexes, so each run gets an entry in all
    // three before the early return for a run that adds no character.
    fileOrigin_.push_back(originEnd_);
    fileChars_.push_back(0);
    if (run.firstByte() == run.byteCount())
        return 0;
    const Piece whole = piece(int(file_.size() - 1), run.firstByte(), run.byteCount());
    fileChars_.back() = whole.chars;
    originEnd_ += whole.chars;
    // The next added text must open a new stretch, since its origins no longer follow those of the
    // earlier added text.
    addingOn_ = false;
    root_ = merge(root_, newNode(whole));
    return whole.chars;
}

qsizetype TextStore::appendFilePiece(QByteArray bytes)
{
    const qsizetype end = length();
    // The CR that ends the file so far still ends the text: an LF that
    // follows it makes one line end with it.
    const bool afterCr =
        !file_.empty() && file_.back().endsInCr() && end > 0 &&
        spans(end - 1, 1).front().origin == fileOrigin_.back() + fileChars_.back() - 1;
    // afterCr has to be worked out before this call, which makes the new run the back() of the
    // lists it is read from. It compares origins: after typing behind the CR, the text's last
    // character has another origin, and a leading LF becomes a line end of its own.
    const qsizetype added = addFileRun(std::move(bytes), afterCr);
    if (added > 0) {
        for (Observer *observer : observers_.list)
            observer->inserted(end, added);
    }
    return added;
}

TextStore::Span TextStore::filePieceSpan(qsizetype piece) const
{
    return {fileOrigin_[size_t(piece)], fileChars_[size_t(piece)]};
}

bool TextStore::filePieceHasLineEnd(qsizetype piece) const
{
    return file_[size_t(piece)].lineCount() > 1;
}

TextStore::Piece TextStore::piece(int source, qsizetype start, qsizetype end) const
{
    Piece made{source, start, end, end - start, 0, 0, 0};
    if (source == Added) {
        made.lineEnds = QStringView(added_).sliced(start, end - start).count(u'\n');
    } else {
        const TextStoreBytes &bytes = file_[size_t(source)];
        made.line = bytes.lineOfByte(start);
        made.startChar = bytes.charOf(start, made.line);
        const qsizetype endLine = bytes.lineOfByte(end);
        made.chars = bytes.charOf(end, endLine) - made.startChar;
        made.lineEnds = endLine - made.line;
    }
    return made;
}

int TextStore::newNode(const Piece &piece)
{
    // xorshift: priorities only need to look random to keep the tree flat.
    seed_ ^= seed_ << 13;
    // The seed starts nonzero and these shifts never bring it to zero, where it would stay.
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    int index;
    if (freeNodes_.empty()) {
        index = int(nodes_.size());
        nodes_.emplace_back();
    } else {
        // A removed piece's slot is used again before nodes_ grows, so pieceCount() can be taken
        // from the two sizes.
        index = freeNodes_.back();
        freeNodes_.pop_back();
    }
    Node &node = nodes_[size_t(index)];
    node = Node{piece, -1, -1, seed_, piece.chars, piece.lineEnds};
    return index;
}

// Gives a subtree's slots back with a list of pending nodes instead of recursion. The text stays
// in its source, so its origins remain good for insertSpan().
void TextStore::freeTree(int root)
{
    std::vector<int> pending;
    if (root >= 0)
        pending.push_back(root);
    while (!pending.empty()) {
        const int index = pending.back();
        pending.pop_back();
        const Node &node = nodes_[size_t(index)];
        for (int child : {node.left, node.right}) {
            if (child >= 0)
                pending.push_back(child);
        }
        freeNodes_.push_back(index);
    }
}

// Recomputes a node's sums from its own piece and its direct children, whose sums must already be
// right; callers therefore update from the bottom up.
void TextStore::update(int index)
{
    Node &node = nodes_[size_t(index)];
    node.chars = node.piece.chars;
    node.lineEnds = node.piece.lineEnds;
    for (int child : {node.left, node.right}) {
        if (child >= 0) {
            node.chars += nodes_[size_t(child)].chars;
            node.lineEnds += nodes_[size_t(child)].lineEnds;
        }
    }
}

// Joins two trees, all of `left` coming before all of `right` in the text. The root with the
// higher priority stays on top and the other tree is merged into its facing side, so the text's
// order is kept whatever the priorities are.
int TextStore::merge(int left, int right)
{
    if (left < 0)
        return right;
    if (right < 0)
        return left;
    if (nodes_[size_t(left)].priority > nodes_[size_t(right)].priority) {
        const int merged = merge(nodes_[size_t(left)].right, right);
        nodes_[size_t(left)].right = merged;
        update(left);
        return left;
    }
    const int merged = merge(left, nodes_[size_t(right)].left);
    nodes_[size_t(right)].left = merged;
    update(right);
    return right;
}

// Parts the tree so that `left` holds the first `position` characters and `right` the rest. A
// position on a border between pieces cuts none: with pieces of 5 and 4 characters, 5 only
// separates them, while 7 cuts the second into 2 and 2.
void TextStore::split(int root, qsizetype position, int &left, int &right)
{
    if (root < 0) {
        left = right = -1;
        return;
    }
    const int leftChild = nodes_[size_t(root)].left;
    const qsizetype leftChars = leftChild < 0 ? 0 : nodes_[size_t(leftChild)].chars;
    const qsizetype ownChars = nodes_[size_t(root)].piece.chars;
    if (position <= leftChars) {
        int inner;
        split(leftChild, position, left, inner);
        nodes_[size_t(root)].left = inner;
        update(root);
        right = root;
    } else if (position >= leftChars + ownChars) {
        int inner;
        split(nodes_[size_t(root)].right, position - leftChars - ownChars, inner, right);
        nodes_[size_t(root)].right = inner;
        update(root);
        left = root;
    } else {
        int tail;
        splitPiece(root, position - leftChars, left, tail);
        // The old right subtree is joined behind the tail before the node lets go of it; update()
        // then drops both from the node's sums.
        right = merge(tail, nodes_[size_t(root)].right);
        nodes_[size_t(root)].right = -1;
        update(root);
    }
}

// Cuts a node's piece after `chars` characters: the node keeps the head and
// its left subtree (returned as `left`); a new node holds the tail.
void TextStore::splitPiece(int index, qsizetype chars, int &left, int &right)
{
    // A copy, not a reference: newNode() below may grow nodes_ and move the node this piece is in.
    // For the same reason the node is looked up again afterwards.
    const Piece whole = nodes_[size_t(index)].piece;
    Piece head, tail;
    if (whole.source == Added) {
        // Line ends are counted on the shorter side only, and not at all in
        // a piece without any (typed words).
        const qsizetype cut = whole.start + chars;
        head = Piece{Added, whole.start, cut, chars, 0, 0, 0};
        tail = Piece{Added, cut, whole.end, whole.chars - chars, 0, 0, 0};
        if (whole.lineEnds > 0) {
            Piece &counted = head.chars <= tail.chars ? head : tail;
            Piece &other = head.chars <= tail.chars ? tail : head;
            counted.lineEnds =
                QStringView(added_).sliced(counted.start, counted.chars).count(u'\n');
            other.lineEnds = whole.lineEnds - counted.lineEnds;
        }
    } else {
        // A cut is given in characters but a file piece is bounded by bytes, so the run's index
        // translates it, and piece() counts both halves anew.
        const qsizetype cut = file_[size_t(whole.source)].byteOf(whole.startChar + chars);
        head = piece(whole.source, whole.start, cut);
        tail = piece(whole.source, cut, whole.end);
    }
    right = newNode(tail);
    nodes_[size_t(index)].piece = head;
    left = index;
}

int TextStore::lastNode(int root) const
{
    while (root >= 0 && nodes_[size_t(root)].right >= 0)
        root = nodes_[size_t(root)].right;
    return root;
}

// Lengthens the last piece of the tree when it ends where the added text
// starts and has room: typing then adds no piece.
bool TextStore::extendLast(int root, qsizetype start, qsizetype units, qsizetype lineEnds)
{
    const int last = lastNode(root);
    if (last < 0)
        return false;
    const Piece &piece = nodes_[size_t(last)].piece;
    // Takes all of the new text or none: a piece of 4000 units is not lengthened by 200. Text that
    // has just opened a stretch is refused too, even where the buffer is contiguous, because
    // originOf() derives a piece's origins from the one stretch its start is in.
    if (piece.source != Added || piece.end != start || piece.chars + units > MaxAddedPiece ||
        addedStretches_.back().start == start)
        return false;
    // The last piece counts in the sums of every node on the right edge, so all of them grow, the
    // last one included.
    for (int index = root; index >= 0; index = nodes_[size_t(index)].right) {
        nodes_[size_t(index)].chars += units;
        nodes_[size_t(index)].lineEnds += lineEnds;
    }
    Piece &grown = nodes_[size_t(last)].piece;
    grown.end += units;
    grown.chars += units;
    grown.lineEnds += lineEnds;
    return true;
}

// Appends text to the added buffer with every line end made one '\n', as
// QTextCursor::insertText makes one paragraph break of each.
qsizetype TextStore::appendAdded(QStringView text, qsizetype &lineEnds)
{
    // The text must not be a view into added_ itself, such as a run from visit(), as the resize
    // below may move the buffer.
    const qsizetype start = added_.size();
    // Opens a stretch for the first added text and for the first after a file run that brought
    // characters. Text is never empty here, so no two stretches share a start.
    if (!std::exchange(addingOn_, true))
        addedStretches_.push_back({originEnd_, start});
    // Room for the longest result; line ends can only shorten it. "a\r\nb" takes 4 units, is
    // written as "a\nb" and trimmed to 3. A pair is seen within one call only: a CR and an LF
    // inserted separately make two line ends.
    added_.resize(start + text.size());
    char16_t *const begin = reinterpret_cast<char16_t *>(added_.data()) + start;
    char16_t *out = begin;
    lineEnds = 0;
    const auto *chars = reinterpret_cast<const char16_t *>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = chars[i];
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) {
            if (c == u'\r' && i + 1 < text.size() && chars[i + 1] == u'\n')
                ++i;
            *out++ = u'\n';
            ++lineEnds;
        } else {
            *out++ = c;
        }
    }
    added_.resize(start + (out - begin));
    // Origins advance by exactly the units kept, so that within a stretch an origin and its place
    // in added_ differ by a constant.
    originEnd_ += out - begin;
    return out - begin;
}

qsizetype TextStore::insert(qsizetype position, QStringView text)
{
    Q_ASSERT(position >= 0 && position <= length());
    if (text.isEmpty())
        return 0;
    // Noted before appendAdded() grows the buffer, as the new units lie in [start, start + units).
    const qsizetype start = added_.size();
    qsizetype lineEnds = 0;
    const qsizetype units = appendAdded(text, lineEnds);
    int left, right;
    split(root_, position, left, right);
    if (!extendLast(left, start, units, lineEnds)) {
        // 10,000 units become pieces of 4096, 4096 and 1808, each merged behind the one before.
        for (qsizetype from = start; from < start + units; from += MaxAddedPiece) {
            const qsizetype end = std::min(from + MaxAddedPiece, start + units);
            left = merge(left, newNode(piece(Added, from, end)));
        }
    }
    root_ = merge(left, right);
    // Called once root_ is whole again, so an observer can read the new text.
    for (Observer *observer : observers_.list)
        observer->inserted(position, units);
    return units;
}

void TextStore::remove(qsizetype position, qsizetype count)
{
    Q_ASSERT(position >= 0 && count >= 0 && position + count <= length());
    if (count <= 0)
        return;
    // The text is still in place here, so an observer can take its spans() for a later
    // insertSpan().
    for (Observer *observer : observers_.list)
        observer->aboutToRemove(position, count);
    int left, rest, removed, right;
    // Two cuts isolate the range: the second counts from the start of `rest`, hence `count` and
    // not position + count.
    split(root_, position, left, rest);
    split(rest, count, removed, right);
    freeTree(removed);
    root_ = merge(left, right);
    for (Observer *observer : observers_.list)
        observer->removed(position, count);
}

qsizetype TextStore::length() const
{
    return root_ < 0 ? 0 : nodes_[size_t(root_)].chars;
}

qsizetype TextStore::paragraphCount() const
{
    // Line ends separate paragraphs, so even an empty text has one.
    return (root_ < 0 ? 0 : nodes_[size_t(root_)].lineEnds) + 1;
}

// Walks down to the piece holding the target: the position-th character, or
// the n-th line end when byLineEnds.
TextStore::Found TextStore::descend(qsizetype target, bool byLineEnds) const
{
    Found found;
    int index = root_;
    while (index >= 0) {
        const Node &node = nodes_[size_t(index)];
        const qsizetype leftChars = node.left < 0 ? 0 : nodes_[size_t(node.left)].chars;
        const qsizetype leftEnds = node.left < 0 ? 0 : nodes_[size_t(node.left)].lineEnds;
        const qsizetype leftCount = byLineEnds ? leftEnds : leftChars;
        // Strictly less, so a target on a border goes to the later piece: with pieces of 5 and 4
        // characters, position 5 is the second one's character 0, and position 9 finds no node.
        if (target < leftCount) {
            index = node.left;
            continue;
        }
        target -= leftCount;
        // Both counts are kept whichever one steers the descent, as paragraphStart() searches by
        // line ends but needs characters, and paragraphAt() the reverse.
        found.charsBefore += leftChars;
        found.lineEndsBefore += leftEnds;
        const qsizetype ownCount = byLineEnds ? node.piece.lineEnds : node.piece.chars;
        if (target < ownCount) {
            found.node = index;
            found.within = target;
            return found;
        }
        target -= ownCount;
        found.charsBefore += node.piece.chars;
        found.lineEndsBefore += node.piece.lineEnds;
        index = node.right;
    }
    return found;
}

TextStore::Found TextStore::find(qsizetype position) const
{
    return descend(position, false);
}

TextStore::Found TextStore::findLineEnd(qsizetype n) const
{
    return descend(n, true);
}

// Line ends among the first `chars` characters of a piece. Added text is scanned, which the size
// limit on its pieces keeps short; a file run looks the line up.
qsizetype TextStore::lineEndsBefore(const Piece &piece, qsizetype chars) const
{
    if (piece.source == Added)
        return QStringView(added_).sliced(piece.start, chars).count(u'\n');
    return file_[size_t(piece.source)].lineOfChar(piece.startChar + chars) - piece.line;
}

// The characters of a piece up to and including its n-th line end (from 0).
qsizetype TextStore::charsBeforeLineEnd(const Piece &piece, qsizetype n) const
{
    if (piece.source != Added)
        return file_[size_t(piece.source)].lineStartChar(piece.line + 1 + n) - piece.startChar;
    const QStringView units = QStringView(added_).sliced(piece.start, piece.chars);
    qsizetype at = -1;
    for (qsizetype i = 0; i <= n; ++i)
        at = units.indexOf(u'\n', at + 1);
    return at + 1;
}

qsizetype TextStore::paragraphStart(qsizetype paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph < paragraphCount());
    if (paragraph == 0)
        return 0;
    // Paragraph p starts right behind line end p - 1: in "ab\ncd" paragraph 1 follows line end 0
    // and starts at 3.
    const Found found = findLineEnd(paragraph - 1);
    return found.charsBefore + charsBeforeLineEnd(nodes_[size_t(found.node)].piece, found.within);
}

qsizetype TextStore::paragraphLength(qsizetype paragraph) const
{
    // The 1 taken off is the paragraph's own line end, one character in either source; the last
    // paragraph has none and runs to length().
    const qsizetype end =
        paragraph + 1 < paragraphCount() ? paragraphStart(paragraph + 1) - 1 : length();
    return end - paragraphStart(paragraph);
}

qsizetype TextStore::paragraphAt(qsizetype position) const
{
    Q_ASSERT(position >= 0 && position <= length());
    const Found found = find(position);
    if (found.node < 0)
        return paragraphCount() - 1;
    // Only line ends before the position count, so a position on a line end belongs to the
    // paragraph it closes.
    return found.lineEndsBefore + lineEndsBefore(nodes_[size_t(found.node)].piece, found.within);
}

QChar TextStore::at(qsizetype position) const
{
    Q_ASSERT(position >= 0 && position < length());
    const Found found = find(position);
    const Piece &piece = nodes_[size_t(found.node)].piece;
    if (piece.source == Added)
        return added_[piece.start + found.within];
    const TextStoreBytes &bytes = file_[size_t(piece.source)];
    return bytes.charAt(bytes.byteOf(piece.startChar + found.within));
}

QString TextStore::text(qsizetype from, qsizetype count) const
{
    QString out;
    out.reserve(count);
    visit(from, count, [&out](QStringView run) { out.append(run); });
    return out;
}

// `take` must not change this store: `piece` refers into nodes_ and a run of added text is a view
// of added_, both of which an edit may move.
void TextStore::visit(qsizetype from, qsizetype count, const Take &take) const
{
    Q_ASSERT(from >= 0 && count >= 0 && from + count <= length());
    QString buffer;
    // In order, from the piece holding `from`: each step finds the next
    // piece by position, O(log n) per piece.
    for (qsizetype position = from, end = from + count; position < end;) {
        const Found found = find(position);
        const Piece &piece = nodes_[size_t(found.node)].piece;
        // Where the wanted part of this piece stops. 40,000 characters from a single piece are
        // handed over as 16,384, 16,384 and 7232.
        const qsizetype upTo = std::min(piece.chars, found.within + (end - position));
        for (qsizetype at = found.within; at < upTo;) {
            const qsizetype runEnd = std::min(upTo, at + MaxVisitRun);
            if (piece.source == Added) {
                take(QStringView(added_).sliced(piece.start + at, runEnd - at));
            } else {
                const TextStoreBytes &bytes = file_[size_t(piece.source)];
                const qsizetype base = piece.startChar;
                buffer.clear();
                bytes.decode(bytes.byteOf(base + at), bytes.byteOf(base + runEnd), buffer);
                take(buffer);
            }
            at = runEnd;
        }
        position += upTo - found.within;
    }
}

qsizetype TextStore::originOf(const Piece &piece) const
{
    if (piece.source == Added) {
        const auto after = std::upper_bound(
            addedStretches_.begin(), addedStretches_.end(), piece.start,
            [](qsizetype start, const AddedStretch &stretch) { return start < stretch.start; });
        // The last stretch starting at or before the piece; there is one, as the first starts at
        // 0. With stretches of origin 100 at 0 and origin 153 at 3, a piece starting at 5 has
        // origin 155.
        const AddedStretch &stretch = *(after - 1);
        return stretch.origin + piece.start - stretch.start;
    }
    return fileOrigin_[size_t(piece.source)] + piece.startChar;
}

std::vector<TextStore::Span> TextStore::spans(qsizetype from, qsizetype count) const
{
    Q_ASSERT(from >= 0 && count >= 0 && from + count <= length());
    std::vector<Span> out;
    for (qsizetype position = from, end = from + count; position < end;) {
        const Found found = find(position);
        const Piece &piece = nodes_[size_t(found.node)].piece;
        const qsizetype taken = std::min(piece.chars - found.within, end - position);
        const qsizetype origin = originOf(piece) + found.within;
        // Neighbours with consecutive origins become one span, so a piece that was cut for an
        // insertion reads as one run once that insertion is removed. A span can even pass from
        // file text into added text; insertSpan() takes it apart again.
        if (!out.empty() && out.back().origin + out.back().length == origin)
            out.back().length += taken;
        else
            out.push_back({origin, taken});
        position += taken;
    }
    return out;
}

// The longest piece of added text that starts at `origin` within one
// stretch, at most `length` characters; nothing when a file's piece is
// there.
std::optional<TextStore::Piece> TextStore::addedPieceAt(qsizetype origin, qsizetype length) const
{
    const auto after = std::upper_bound(
        addedStretches_.begin(), addedStretches_.end(), origin,
        [](qsizetype origin, const AddedStretch &stretch) { return origin < stretch.origin; });
    if (after == addedStretches_.begin())
        return std::nullopt;
    const AddedStretch &stretch = *(after - 1);
    const qsizetype end = after == addedStretches_.end() ? added_.size() : after->start;
    const qsizetype start = stretch.start + (origin - stretch.origin);
    // The origin lies past this stretch, thus in a file run read after it. With 100 file
    // characters, 3 added and 50 more from the file, origin 110 gives start 10 against end 3.
    if (start >= end)
        return std::nullopt;
    return piece(Added, start, start + std::min({length, MaxAddedPiece, end - start}));
}

// The longest piece that starts at `origin` within one source, at most
// `length` characters.
TextStore::Piece TextStore::pieceAt(qsizetype origin, qsizetype length) const
{
    // Added text is asked first, because the search below would name some file run for an added
    // origin too.
    if (const std::optional<Piece> added = addedPieceAt(origin, length))
        return *added;
    const auto after = std::upper_bound(fileOrigin_.begin(), fileOrigin_.end(), origin);
    // Of several runs with the same origin this takes the last; those before it brought no
    // characters.
    const size_t source = size_t(after - fileOrigin_.begin()) - 1;
    const TextStoreBytes &bytes = file_[source];
    const qsizetype first = origin - fileOrigin_[source];
    const qsizetype last =
        std::min(origin + length, fileOrigin_[source] + fileChars_[source]) - fileOrigin_[source];
    return piece(int(source), bytes.byteOf(first), bytes.byteOf(last));
}

void TextStore::insertSpan(qsizetype position, Span span)
{
    Q_ASSERT(position >= 0 && position <= length());
    Q_ASSERT(span.origin >= 0 && span.origin + span.length <= nextOrigin());
    // Kept for the observers, as the loop uses span.length up.
    const qsizetype count = span.length;
    int left, right;
    split(root_, position, left, right);
    while (span.length > 0) {
        // Each round takes what one source holds: with 100 file characters followed by 4 added
        // ones, the span of 6 from origin 98 becomes pieces of 2 and 4. Nothing is added to
        // added_, and nextOrigin() stays as it is.
        const Piece made = pieceAt(span.origin, span.length);
        left = merge(left, newNode(made));
        span.origin += made.chars;
        span.length -= made.chars;
    }
    root_ = merge(left, right);
    for (Observer *observer : observers_.list) {
        if (count > 0)
            observer->inserted(position, count);
    }
}

std::optional<TextStore::FileRun> TextStore::fileRun(qsizetype paragraph, qsizetype maxParagraphs,
                                                     qsizetype maxBytes) const
{
    const qsizetype start = paragraphStart(paragraph);
    // An empty last paragraph starts at length(), where no piece holds it.
    if (start >= length() || maxParagraphs <= 0)
        return std::nullopt;
    const Found found = find(start);
    const Piece &piece = nodes_[size_t(found.node)].piece;
    if (piece.source == Added)
        return std::nullopt;
    const TextStoreBytes &bytes = file_[size_t(piece.source)];
    const qsizetype from = bytes.byteOf(piece.startChar + found.within);
    const qsizetype line = bytes.lineOfByte(from);
    // Line ends left in the piece from this paragraph on. With none left, the paragraph runs on
    // into another piece unless the document ends here.
    const qsizetype lineEnds = piece.line + piece.lineEnds - line;
    if (lineEnds == 0) {
        // The document's last paragraph, without a line end.
        if (found.charsBefore + piece.chars != length())
            return std::nullopt;
        return FileRun{bytes.bytes(), from, piece.end, 1};
    }
    // The most paragraphs within maxBytes, one at least.
    qsizetype low = 1;
    // No further than the piece's own line ends, so the run stops before any edit.
    qsizetype high = std::min(lineEnds, maxParagraphs);
    while (low < high) {
        // Rounded up, so that low = middle always advances. With five 40-byte lines and maxBytes
        // 100, three lines (120) are too many and two (80) fit. One paragraph is never tested, so
        // it is given even when longer than maxBytes.
        const qsizetype middle = (low + high + 1) / 2;
        if (bytes.lineStartByte(line + middle) - from <= maxBytes)
            low = middle;
        else
            high = middle - 1;
    }
    return FileRun{bytes.bytes(), from, bytes.lineStartByte(line + low), low};
}

qsizetype TextStore::memoryBytes() const
{
    qsizetype total = qsizetype(sizeof *this);
    for (const TextStoreBytes &bytes : file_)
        total += bytes.memoryBytes();
    total += qsizetype((file_.capacity() - file_.size()) * sizeof(TextStoreBytes));
    // Capacity rather than size, which takes in freed slots and spare room.
    total += qsizetype(nodes_.capacity() * sizeof(Node));
    total += qsizetype(freeNodes_.capacity() * sizeof(int));
    total += qsizetype((fileOrigin_.capacity() + fileChars_.capacity()) * sizeof(qsizetype));
    total += qsizetype(addedStretches_.capacity() * sizeof(AddedStretch));
    total += added_.capacity() * qsizetype(sizeof(QChar));
    return total;
}

qsizetype TextStore::pieceCount() const
{
    return qsizetype(nodes_.size() - freeNodes_.size());
}

} // namespace velmorath
