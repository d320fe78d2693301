#pragma once

#include <QtGlobal>
#include <map>
#include <vector>

namespace velmorath {

// The display rows of every paragraph, two bytes each, in chunks that know
// their sums, so that a paragraph's first row and the paragraph of a row are
// found by a binary search over the chunks and a scan of one. A paragraph not
// counted yet counts as many rows as it was estimated at (one if nothing
// estimated it); only counted ones are exact. Paragraphs with more rows than
// fifteen bits hold, and long ones (whose row starts are kept), live in a map
// beside.
class RowCounts {
public:
    RowCounts();

    // `paragraphs` paragraphs, none counted, one row each.
    void reset(qsizetype paragraphs);
    // Every paragraph's rows, counted or estimated, become an estimate scaled
    // by `ratio` (new rows per old row): counted again, the rows are near.
    void rescale(double ratio);
    // Paragraphs [first, first + count) not counted get an even share of
    // `rows` (at least one each) as their estimate.
    void estimate(qsizetype first, qsizetype count, qsizetype rows);
    // Runs of `run` paragraphs from the first get their share of rows[i]:
    // estimate() of the whole, in one pass.
    void estimateRuns(qsizetype run, const std::vector<qsizetype> &rows);

    qsizetype paragraphs() const { return paragraphs_; }
    qsizetype totalRows() const;
    qsizetype uncounted() const { return uncounted_; }

    bool isCounted(qsizetype paragraph) const;
    int rowsOf(qsizetype paragraph) const;
    void set(qsizetype paragraph, int rows);
    // A long paragraph: its row starts (the first is 0).
    void setLong(qsizetype paragraph, std::vector<int> starts);
    // Its row starts, or null when it is not counted as long.
    const std::vector<int> *longStarts(qsizetype paragraph) const;
    void forget(qsizetype paragraph);
    // Counts of paragraphs from `first` on where they are not counted yet
    // (estimated or not); a count of 0 leaves its paragraph as it is.
    void fill(qsizetype first, const std::vector<int> &rows);

    // `count` uncounted paragraphs put before `at`; `count` from `at` taken
    // out.
    void insert(qsizetype at, qsizetype count);
    void remove(qsizetype at, qsizetype count);

    qsizetype firstRowOf(qsizetype paragraph) const;
    // The paragraph holding `row` (clamped to the rows there are) and its
    // first row.
    qsizetype paragraphAtRow(qsizetype row, qsizetype *firstRow) const;
    // The first paragraph not counted at or after `from`; -1 when none.
    qsizetype firstUncounted(qsizetype from) const;
    // The last paragraph not counted before `before`; -1 when none.
    qsizetype lastUncounted(qsizetype before) const;

    qsizetype memoryBytes() const;

private:
    // A value: 0 not counted, one row; rows up to MostRows, counted; those
    // with Estimated set, an estimate of the rows in the other bits. The
    // bits all set (BigCount, BigEstimate) send to big_.
    struct Chunk {
        std::vector<quint16> counts;
        qsizetype rows = 0;
        qsizetype uncounted = 0;
    };
    struct Big {
        int rows = 0;
        std::vector<int> starts; // empty unless long and counted
    };
    static constexpr quint16 Uncounted = 0;
    static constexpr quint16 Estimated = 0x8000;
    static constexpr quint16 BigCount = 0x7FFF;
    static constexpr quint16 BigEstimate = 0xFFFF;
    static constexpr int MostRows = BigCount - 1;
    static bool counted(quint16 value) { return value != Uncounted && !(value & Estimated); }
    // Where walks over the paragraphs stand.
    struct Cursor {
        size_t chunk = 0;
        qsizetype index = 0;
        qsizetype paragraph = 0;
    };

    // The chunk holding a paragraph and the paragraph's index in it.
    std::pair<size_t, qsizetype> locate(qsizetype paragraph) const;
    int valueRows(quint16 value, qsizetype paragraph) const;
    void assign(qsizetype paragraph, quint16 value, int rows, std::vector<int> starts = {});
    void spread(Cursor &at, qsizetype count, qsizetype rows);
    void setEstimate(Cursor &at, int rows);
    void shiftBig(qsizetype from, qsizetype by);
    void splitChunk(size_t chunk);
    void dropEmptyChunks();
    void touched(size_t chunk) const;
    void refresh() const;

    std::vector<Chunk> chunks_;
    std::map<qsizetype, Big> big_;
    qsizetype paragraphs_ = 0;
    qsizetype uncounted_ = 0;
    // Paragraphs and rows before each chunk, valid below dirtyFrom_.
    mutable std::vector<qsizetype> firstParagraph_;
    mutable std::vector<qsizetype> firstRow_;
    mutable size_t dirtyFrom_ = 0;
};

} // namespace velmorath
