/*
 * Keeps the rows of each paragraph as 16-bit values in chunks and turns paragraphs into rows and
 * back: a binary search over per-chunk prefix sums, then a scan inside one chunk. A value is
 * uncounted (one row), an estimate or a count; one too large for the slot has its rows in big_,
 * keyed by paragraph number, with row starts if it was given them. Changes adjust the chunk's own
 * totals at once and mark the sums stale from that chunk on; the next look-up rebuilds them from
 * there. Slot, big_ entry, chunk totals and uncounted_ have to change together, and old rows are
 * read before their big_ entry goes.
 */
#include "textarea/RowCounts.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace velmorath {

namespace {

// Paragraphs a chunk is made with; it splits at twice as many. A few
// thousand chunks for millions of paragraphs keep both searches short.
constexpr qsizetype ChunkParagraphs = 1024;

} // namespace

// Starts with one paragraph, since the look-ups need at least one chunk and one row to land on.
RowCounts::RowCounts()
{
    reset(1);
}

// Forgets all counts and estimates. For 3000 paragraphs it makes chunks of 1024, 1024 and 952,
// whose rows equal their sizes because an uncounted paragraph stands for one row.
void RowCounts::reset(qsizetype paragraphs)
{
    chunks_.clear();
    big_.clear();
    paragraphs_ = paragraphs;
    uncounted_ = paragraphs;
    for (qsizetype at = 0; at < paragraphs; at += ChunkParagraphs) {
        Chunk chunk;
        const qsizetype size = std::min(ChunkParagraphs, paragraphs - at);
        chunk.counts.assign(size_t(size), Uncounted);
        chunk.rows = size;
        chunk.uncounted = size;
        chunks_.push_back(std::move(chunk));
    }
    dirtyFrom_ = 0;
}

// Keeps the lowest changed chunk, so one call for the first of several changed chunks covers those
// after it too.
void RowCounts::touched(size_t chunk) const
{
    dirtyFrom_ = std::min(dirtyFrom_, chunk);
}

// Rebuilds the prefix sums from the first stale chunk. Both arrays have one entry more than there
// are chunks, the last being the total.
void RowCounts::refresh() const
{
    if (dirtyFrom_ >= chunks_.size() && firstParagraph_.size() == chunks_.size() + 1)
        return;
    firstParagraph_.resize(chunks_.size() + 1);
    firstRow_.resize(chunks_.size() + 1);
    // The entry at `from` itself still holds, as it sums only the chunks before it; for chunk 0
    // there is nothing before it, so its zeros are written here.
    size_t from = std::min(dirtyFrom_, chunks_.size());
    if (from == 0) {
        firstParagraph_[0] = 0;
        firstRow_[0] = 0;
    }
    for (size_t i = from; i < chunks_.size(); ++i) {
        firstParagraph_[i + 1] = firstParagraph_[i] + qsizetype(chunks_[i].counts.size());
        firstRow_[i + 1] = firstRow_[i] + chunks_[i].rows;
    }
    dirtyFrom_ = chunks_.size();
}

qsizetype RowCounts::totalRows() const
{
    refresh();
    return firstRow_.back();
}

// Gives the chunk and the index in it. With chunks of 1024, 1024 and 952 the starts are 0, 1024,
// 2048 and the total 3000; paragraph 1500 finds 2048 as the first start after it, steps back to
// chunk 1 and gets index 476.
std::pair<size_t, qsizetype> RowCounts::locate(qsizetype paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph < paragraphs_);
    refresh();
    const auto after =
        std::upper_bound(firstParagraph_.begin(), firstParagraph_.end() - 1, paragraph);
    const size_t chunk = size_t(after - firstParagraph_.begin()) - 1;
    return {chunk, paragraph - firstParagraph_[chunk]};
}

// The paragraph number matters only for big values, whose rows are in big_. at() throws if the
// entry is absent, so slot and map must agree, under the current numbering, whenever this is
// called.
int RowCounts::valueRows(quint16 value, qsizetype paragraph) const
{
    if (value == Uncounted)
        return 1;
    const int rows = value & ~Estimated;
    return rows == BigCount ? big_.at(paragraph).rows : rows;
}

bool RowCounts::isCounted(qsizetype paragraph) const
{
    const auto [chunk, index] = locate(paragraph);
    return counted(chunks_[chunk].counts[size_t(index)]);
}

int RowCounts::rowsOf(qsizetype paragraph) const
{
    const auto [chunk, index] = locate(paragraph);
    return valueRows(chunks_[chunk].counts[size_t(index)], paragraph);
}

// The one-paragraph change behind set, setLong and forget: swaps the value and carries the
// difference into the totals.
void RowCounts::assign(qsizetype paragraph, quint16 value, int rows, std::vector<int> starts)
{
    const auto [chunk, index] = locate(paragraph);
    Chunk &owner = chunks_[chunk];
    quint16 &slot = owner.counts[size_t(index)];
    // Read before big_ is written or erased below, since the old rows may be held there.
    const int before = valueRows(slot, paragraph);
    if (!counted(slot) && counted(value)) {
        --owner.uncounted;
        --uncounted_;
    } else if (counted(slot) && !counted(value)) {
        ++owner.uncounted;
        ++uncounted_;
    }
    // Replacing a big entry also replaces its row starts, so a plain set() on a long paragraph
    // discards them.
    if ((value & ~Estimated) == BigCount)
        big_[paragraph] = Big{rows, std::move(starts)};
    else if ((slot & ~Estimated) == BigCount)
        big_.erase(paragraph);
    slot = value;
    owner.rows += rows - before;
    touched(chunk);
}

// A count above MostRows goes to big_ without row starts, so longStarts() returns null for it.
void RowCounts::set(qsizetype paragraph, int rows)
{
    Q_ASSERT(rows >= 1);
    assign(paragraph, rows <= MostRows ? quint16(rows) : BigCount, rows);
}

// Stored as big even when the rows would fit a slot, because only big_ has room for the starts.
void RowCounts::setLong(qsizetype paragraph, std::vector<int> starts)
{
    Q_ASSERT(!starts.empty());
    const int rows = int(starts.size());
    assign(paragraph, BigCount, rows, std::move(starts));
}

const std::vector<int> *RowCounts::longStarts(qsizetype paragraph) const
{
    const auto found = big_.find(paragraph);
    if (found == big_.end() || found->second.starts.empty())
        return nullptr;
    return &found->second.starts;
}

void RowCounts::forget(qsizetype paragraph)
{
    assign(paragraph, Uncounted, 1);
}

// Takes in a job's counts, locating only the first paragraph and walking on from it. Paragraphs
// counted meanwhile keep their count. An entry of zero or less leaves its paragraph uncounted;
// RowCounter::arrived then gives setLong the row starts of those still uncounted.
void RowCounts::fill(qsizetype first, const std::vector<int> &rows)
{
    if (rows.empty())
        return;
    auto [chunk, index] = locate(first);
    touched(chunk);
    for (size_t i = 0; i < rows.size(); ++i, ++index) {
        while (index >= qsizetype(chunks_[chunk].counts.size())) {
            ++chunk;
            index = 0;
        }
        Chunk &owner = chunks_[chunk];
        quint16 &slot = owner.counts[size_t(index)];
        const int count = rows[i];
        if (counted(slot) || count <= 0)
            continue;
        const qsizetype paragraph = first + qsizetype(i);
        // These need big_ changed as well, which set() does. It also refreshes the sums on the
        // way, then marks this chunk stale again, which covers the later iterations.
        if (count > MostRows || slot == BigEstimate) {
            set(paragraph, count);
            continue;
        }
        owner.rows += count - valueRows(slot, paragraph);
        slot = quint16(count);
        --owner.uncounted;
        --uncounted_;
    }
}

// ---- estimates ---------------------------------------------------------------

// The paragraph at the cursor, unless counted, is estimated at `rows`.
void RowCounts::setEstimate(Cursor &at, int rows)
{
    Chunk &owner = chunks_[at.chunk];
    quint16 &slot = owner.counts[size_t(at.index)];
    if (counted(slot))
        return;
    // Neither this nor spread() marks the sums stale; their callers do. The uncounted totals stay
    // as they are, since an estimate is still uncounted.
    owner.rows += rows - valueRows(slot, at.paragraph);
    if (rows <= MostRows) {
        if (slot == BigEstimate)
            big_.erase(at.paragraph);
        slot = quint16(Estimated | rows);
    } else {
        big_[at.paragraph] = Big{rows, {}};
        slot = BigEstimate;
    }
}

void RowCounts::spread(Cursor &at, qsizetype count, qsizetype rows)
{
    // At least one row per paragraph, so that no share below comes out as zero.
    rows = std::max(rows, count);
    for (qsizetype i = 0; i < count; ++i, ++at.index, ++at.paragraph) {
        while (at.index >= qsizetype(chunks_[at.chunk].counts.size())) {
            ++at.chunk;
            at.index = 0;
        }
        // Rows before each paragraph rounded down: the remainder spreads
        // evenly.
        const qsizetype share = (i + 1) * rows / count - i * rows / count;
        // With 7 rows over 3 paragraphs the shares are 2, 2 and 3. The share of a counted
        // paragraph is dropped, not passed on to the others.
        setEstimate(at, int(std::min<qsizetype>(share, INT_MAX / 2)));
    }
}

// Cuts the range off at the last paragraph and ignores an empty one or a negative start.
void RowCounts::estimate(qsizetype first, qsizetype count, qsizetype rows)
{
    count = std::min(count, paragraphs_ - first);
    if (first < 0 || count <= 0)
        return;
    const auto [chunk, index] = locate(first);
    touched(chunk);
    Cursor at{chunk, index, first};
    spread(at, count, rows);
}

// Each entry of `rows` covers the next `run` paragraphs, the last run possibly fewer; entries past
// the last paragraph are ignored.
void RowCounts::estimateRuns(qsizetype run, const std::vector<qsizetype> &rows)
{
    touched(0);
    Cursor at;
    for (const qsizetype runRows : rows) {
        const qsizetype count = std::min(run, paragraphs_ - at.paragraph);
        if (count <= 0)
            break;
        spread(at, count, runRows);
    }
}

// A paragraph of n rows fills n - 1/2 of them on average: it takes about
// (n - 1/2) * ratio + 1/2 at the new width. The parts of a row each rounding
// leaves are carried on, so that the rows before any paragraph are as near
// as can be; one row, the least, is not rounded up to.
void RowCounts::rescale(double ratio)
{
    // At ratio 2, two paragraphs of 3 rows scale to 5.5 each: the first rounds to 6 and carries
    // -0.5, the second becomes 5, and the total is the exact 11.
    double carried = 0;
    Cursor at;
    for (; at.chunk < chunks_.size(); ++at.chunk, at.index = 0) {
        Chunk &chunk = chunks_[at.chunk];
        for (; at.index < qsizetype(chunk.counts.size()); ++at.index, ++at.paragraph) {
            quint16 &slot = chunk.counts[size_t(at.index)];
            if (slot == Uncounted)
                continue;
            // A count from the old layout turns into an estimate, so the paragraph is due for
            // counting again.
            if (counted(slot)) {
                ++chunk.uncounted;
                ++uncounted_;
            }
            const int rows = valueRows(slot, at.paragraph);
            const double scaled = (rows - 0.5) * ratio + 0.5;
            qint64 estimate = 1;
            if (scaled >= 1) {
                const double wanted = scaled + carried;
                estimate = std::clamp<qint64>(std::llround(wanted), 1, INT_MAX / 2);
                carried = wanted - double(estimate);
            }
            // Now an estimate one row long, then the scaled one (the map
            // holding big ones, without row starts).
            if ((slot & ~Estimated) == BigCount)
                big_.erase(at.paragraph);
            // setEstimate() skips counted slots and reads the old rows through the slot, so the
            // slot has to be an estimate that needs no big_ entry, with the chunk's rows lowered
            // to match.
            slot = quint16(Estimated | 1);
            chunk.rows -= rows - 1;
            setEstimate(at, int(estimate));
        }
    }
    dirtyFrom_ = 0;
}

// Renumbers the big entries from `from` on. They are all taken out before any goes back, as a
// moved key could otherwise meet one not yet moved.
void RowCounts::shiftBig(qsizetype from, qsizetype by)
{
    std::vector<std::pair<qsizetype, Big>> moved;
    for (auto it = big_.lower_bound(from); it != big_.end();) {
        moved.emplace_back(it->first + by, std::move(it->second));
        it = big_.erase(it);
    }
    for (auto &[paragraph, big] : moved)
        big_.emplace(paragraph, std::move(big));
}

// New paragraphs start uncounted at one row each, all in one chunk, which is split afterwards if
// it grew too large.
void RowCounts::insert(qsizetype at, qsizetype count)
{
    Q_ASSERT(at >= 0 && at <= paragraphs_ && count >= 0);
    if (count == 0)
        return;
    // splitChunk() reads this chunk's first paragraph from the sums; inserting into the chunk
    // leaves that entry right.
    refresh();
    shiftBig(at, count);
    size_t chunk;
    qsizetype index;
    // locate() takes only existing paragraphs, so appending goes to the end of the last chunk.
    if (at == paragraphs_) {
        chunk = chunks_.size() - 1;
        index = qsizetype(chunks_[chunk].counts.size());
    } else {
        std::tie(chunk, index) = locate(at);
    }
    Chunk &owner = chunks_[chunk];
    owner.counts.insert(owner.counts.begin() + index, size_t(count), Uncounted);
    owner.rows += count;
    owner.uncounted += count;
    paragraphs_ += count;
    uncounted_ += count;
    touched(chunk);
    splitChunk(chunk);
}

// A chunk of 2048 stays whole; one of 2049 becomes 1024, 1024 and 1. The big entries must already
// have their new numbers, because the rows of each piece are summed through them.
void RowCounts::splitChunk(size_t chunk)
{
    if (qsizetype(chunks_[chunk].counts.size()) <= 2 * ChunkParagraphs)
        return;
    std::vector<Chunk> pieces;
    const std::vector<quint16> counts = std::move(chunks_[chunk].counts);
    const qsizetype first = firstParagraph_[chunk];
    for (size_t at = 0; at < counts.size(); at += size_t(ChunkParagraphs)) {
        Chunk piece;
        const size_t end = std::min(counts.size(), at + size_t(ChunkParagraphs));
        piece.counts.assign(counts.begin() + qsizetype(at), counts.begin() + qsizetype(end));
        for (size_t i = at; i < end; ++i) {
            piece.rows += valueRows(counts[i], first + qsizetype(i));
            piece.uncounted += counted(counts[i]) ? 0 : 1;
        }
        pieces.push_back(std::move(piece));
    }
    chunks_.erase(chunks_.begin() + qsizetype(chunk));
    chunks_.insert(chunks_.begin() + qsizetype(chunk), std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
    touched(chunk);
}

// At least one paragraph must stay. The range may span chunks: removing 1100 from paragraph 1000
// on, in full chunks, takes 24, then 1024, then 52.
void RowCounts::remove(qsizetype at, qsizetype count)
{
    Q_ASSERT(at >= 0 && count >= 0 && at + count <= paragraphs_ && count < paragraphs_);
    if (count == 0)
        return;
    auto [chunk, index] = locate(at);
    touched(chunk);
    qsizetype paragraph = at;
    for (qsizetype left = count; left > 0; ++chunk, index = 0) {
        Chunk &owner = chunks_[chunk];
        const qsizetype taken = std::min(left, qsizetype(owner.counts.size()) - index);
        for (qsizetype i = index; i < index + taken; ++i, ++paragraph) {
            const quint16 value = owner.counts[size_t(i)];
            // `paragraph` runs in the old numbering, so big_ is erased and shifted only after this
            // loop.
            owner.rows -= valueRows(value, paragraph);
            if (!counted(value)) {
                --owner.uncounted;
                --uncounted_;
            }
        }
        owner.counts.erase(owner.counts.begin() + index, owner.counts.begin() + index + taken);
        left -= taken;
    }
    paragraphs_ -= count;
    big_.erase(big_.lower_bound(at), big_.lower_bound(at + count));
    shiftBig(at + count, -count);
    dropEmptyChunks();
}

// Chunks left small are not merged, only empty ones go. Erasing them renumbers those behind, so
// the sums are rebuilt from the start.
void RowCounts::dropEmptyChunks()
{
    chunks_.erase(std::remove_if(chunks_.begin(), chunks_.end(),
                                 [](const Chunk &chunk) { return chunk.counts.empty(); }),
                  chunks_.end());
    dirtyFrom_ = 0;
}

// The chunk's first row plus the rows before the paragraph in it, at most about two thousand
// values. Any paragraph past the last gives the total.
qsizetype RowCounts::firstRowOf(qsizetype paragraph) const
{
    if (paragraph >= paragraphs_)
        return totalRows();
    const auto [chunk, index] = locate(paragraph);
    qsizetype row = firstRow_[chunk];
    const std::vector<quint16> &counts = chunks_[chunk].counts;
    const qsizetype first = firstParagraph_[chunk];
    for (qsizetype i = 0; i < index; ++i)
        row += valueRows(counts[size_t(i)], first + i);
    return row;
}

qsizetype RowCounts::paragraphAtRow(qsizetype row, qsizetype *firstRow) const
{
    refresh();
    // Rows out of range go to the first or last row; the total is at least one, as a paragraph
    // always remains.
    row = std::clamp<qsizetype>(row, 0, firstRow_.back() - 1);
    const auto after = std::upper_bound(firstRow_.begin(), firstRow_.end() - 1, row);
    size_t chunk = size_t(after - firstRow_.begin()) - 1;
    // Chunks with no rows do not exist: every paragraph has one.
    qsizetype at = firstRow_[chunk];
    const std::vector<quint16> &counts = chunks_[chunk].counts;
    const qsizetype first = firstParagraph_[chunk];
    for (size_t i = 0; i < counts.size(); ++i) {
        const int rows = valueRows(counts[i], first + qsizetype(i));
        // With paragraphs of 2, 3 and 1 rows, row 4 is not below 2 but is below 2 + 3: the second
        // paragraph, whose first row is 2.
        if (row < at + rows) {
            if (firstRow)
                *firstRow = at;
            return first + qsizetype(i);
        }
        at += rows;
    }
    Q_UNREACHABLE();
    return paragraphs_ - 1;
}

// Searches from `from` itself on, a negative one meaning the start, and returns -1 if nothing is
// left. Estimates count as uncounted; fully counted chunks are skipped by their total.
qsizetype RowCounts::firstUncounted(qsizetype from) const
{
    if (uncounted_ == 0 || from >= paragraphs_)
        return -1;
    auto [chunk, index] = locate(std::max<qsizetype>(0, from));
    for (; chunk < chunks_.size(); ++chunk, index = 0) {
        const Chunk &owner = chunks_[chunk];
        if (owner.uncounted == 0)
            continue;
        for (size_t i = size_t(index); i < owner.counts.size(); ++i) {
            if (!counted(owner.counts[i]))
                return firstParagraph_[chunk] + qsizetype(i);
        }
    }
    return -1;
}

// The mirror of firstUncounted(), but `before` itself is excluded.
qsizetype RowCounts::lastUncounted(qsizetype before) const
{
    before = std::min(before, paragraphs_);
    if (uncounted_ == 0 || before <= 0)
        return -1;
    const auto [last, lastIndex] = locate(before - 1);
    // The index is unsigned, so it is tested before it is lowered and the loop still visits chunk
    // 0.
    for (size_t chunk = last + 1; chunk-- > 0;) {
        const Chunk &owner = chunks_[chunk];
        if (owner.uncounted == 0)
            continue;
        qsizetype i = chunk == last ? lastIndex : qsizetype(owner.counts.size()) - 1;
        for (; i >= 0; --i) {
            if (!counted(owner.counts[size_t(i)]))
                return firstParagraph_[chunk] + i;
        }
    }
    return -1;
}

// Counts reserved capacity rather than used size, and a flat 64 bytes for each big entry besides
// its row starts.
qsizetype RowCounts::memoryBytes() const
{
    qsizetype total = qsizetype(sizeof *this);
    for (const Chunk &chunk : chunks_)
        total += qsizetype(sizeof chunk + chunk.counts.capacity() * sizeof(quint16));
    total += qsizetype((chunks_.capacity() - chunks_.size()) * sizeof(Chunk));
    total += qsizetype((firstParagraph_.capacity() + firstRow_.capacity()) * sizeof(qsizetype));
    for (const auto &[paragraph, big] : big_)
        total += qsizetype(64 + big.starts.capacity() * sizeof(int));
    return total;
}

} // namespace velmorath
