#pragma once

#include <QtGlobal>
#include <map>
#include <vector>

namespace velmorath {

// The display rows of every paragraph, two bytes each, in chunks that know
// their sums, so that a paragraph's first row and the paragraph of a row are
// found by a binary search over the chunks and a scan of one. A paragraph not
// counted yet counts one row. Paragraphs with more rows than two bytes hold,
// and long ones (whose row starts are kept), live in a map beside.
class RowCounts {
public:
    RowCounts();

    // `paragraphs` paragraphs, none counted.
    void reset(qsizetype paragraphs);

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
    // Counts of paragraphs from `first` on where they are not counted yet;
    // a count of 0 leaves its paragraph as it is.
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

    qsizetype memoryBytes() const;

private:
    struct Chunk {
        std::vector<quint16> counts; // 0: not counted; Big: in big_
        qsizetype rows = 0;
        qsizetype uncounted = 0;
    };
    struct Big {
        int rows = 0;
        std::vector<int> starts; // empty unless long
    };
    static constexpr quint16 Uncounted = 0;
    static constexpr quint16 BigCount = 0xFFFF;

    // The chunk holding a paragraph and the paragraph's index in it.
    std::pair<size_t, qsizetype> locate(qsizetype paragraph) const;
    int valueRows(quint16 value, qsizetype paragraph) const;
    void assign(qsizetype paragraph, quint16 value, int rows, std::vector<int> starts = {});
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
