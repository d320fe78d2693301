#pragma once

#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

namespace velmorath {

// Where a paragraph's display rows end, for one font and one width, without
// building a QTextLayout. It follows the rules of Qt's line breaker for
// WrapAtWordBoundaryOrAnywhere: a row ends at a line-break opportunity,
// spaces after the last word hang past the edge, tabs stop at the default
// tab stops, and a word wider than the row is broken anywhere. Widths are
// sums of tabled advances in Qt's 26.6 fixed point, so the font is used
// without kerning or shaping (engineFont) and the sums are exact.
class RowBreaker {
public:
    RowBreaker(const QFont &font, qreal width);

    // The font that makes advances context free: kerning off, no shaping
    // where the script does not need it.
    static QFont engineFont(const QFont &font);

    // Whether a cluster of characters that move as one (a surrogate pair, a
    // letter and its combining marks) starts at `at`.
    static bool startsCluster(QStringView text, qsizetype at);

    // Break opportunities of a paragraph made only of Latin letters, digits,
    // spaces, tabs, , . ; : ! ? - " and ' found without the full Unicode
    // rules: a break follows a space or tab run, comes between ! or ? and a
    // letter or digit and between a hyphen and a letter; a tab, a hyphen or a
    // quote breaks only after a space.
    // `breaks` holds one zero per character and one more; a 1 goes before
    // each character a row may start at. Numbers with separators or spaces
    // between digits ("1.000", "1 000", "-1") follow other rules: for them, and for
    // any other character, this returns false and QTextBoundaryFinder decides.
    static bool simpleBreaks(QStringView text, std::vector<std::uint8_t> &breaks);

    // Characters a row holds at most. Only characters that take no room
    // (NUL bytes, say) reach it; a megabyte of them would otherwise be one
    // row that every paint and every caret move lays out whole.
    static constexpr int MaxRowChars = 4096;

    struct Row {
        int length;      // characters, trailing spaces included
        int glyphs;      // what QTextLine::setNumColumns counts for them
        bool spacesOnly; // a run of spaces wider than the row, alone
    };

    // Rows of one paragraph (without its separator); at least one. When it
    // fits one row, `needed` gets the width it needs (26.6), else -1: a
    // paragraph that fits one row at one width fits one row at any width
    // at least that.
    int countRows(QStringView text, std::int32_t *needed = nullptr);
    // The same for a paragraph in the file's bytes (see DocumentCodec),
    // without its line end: most paragraphs are counted without decoding.
    int countRows(QByteArrayView bytes, std::int32_t *needed = nullptr);
    bool fitsWidth(std::int32_t needed) const;
    void breakRows(QStringView text, std::vector<Row> &rows);
    // The same for a paragraph in the file's bytes: decoded only where the
    // one pass cannot answer.
    void breakRows(QByteArrayView bytes, std::vector<Row> &rows);

    // Rows of part of a paragraph, from the offset `from` of `window` (a row
    // start) up to the first row that reaches `until`. Break opportunities
    // depend on the text around them, so the window should hold some text
    // before `from` and after `until` unless it starts or ends the paragraph
    // (endsParagraph). Rows are appended to `rows`.
    void breakRowsFrom(QStringView window, int from, int until, bool endsParagraph,
                       std::vector<Row> &rows);

    // Another width for the same font keeps the measured advances.
    void setWidth(qreal width);

    // Paragraphs made only of what simpleBreaks reads are counted in one
    // pass over tabled Latin-1 advances. Off, every paragraph takes the
    // general path, which tests and benchmarks compare the quick one with.
    void setFastPath(bool on) { fastPath_ = on; }

    qreal rowHeight() const { return rowHeight_; }
    // How far a row's own line reaches down: more than the row where the
    // font's leading is negative, a little less otherwise.
    qreal lineHeight() const { return lineHeight_; }
    const QFont &font() const { return font_; }

private:
    struct Metrics {
        std::int32_t advance;  // 26.6
        std::int32_t overhang; // how far the ink passes the advance, 26.6, >= 0
    };
    Metrics metricsOf(char32_t code);
    Metrics measure(char32_t code) const;
    std::int32_t nextTabStop(std::int64_t x) const;
    int tabGlyphs(std::int32_t tabWidth) const;
    bool fitsOneRow(QStringView text, std::int32_t *needed = nullptr);
    int countRowsGeneral(QStringView text, std::int32_t *needed);
    template <typename Char>
    int quickRows(const Char *text, int size, const std::int32_t *sums, std::int32_t *needed) const;
    template <typename Char, typename Sink>
    bool simpleRows(const Char *text, int size, Sink &sink, std::int32_t *needed) const;
    void findBreaks(QStringView text);

    struct LineEnd {
        int end;
        int glyphs;
        bool spacesOnly;
        bool overflow;
    };
    LineEnd layoutRow(QStringView text, const std::vector<std::uint8_t> &breaks, int from,
                      bool anywhere);

    QFont font_;
    std::int64_t width_;
    std::int32_t averageChar_ = 64;
    std::int32_t tabStop_ = 80 * 64;
    std::int32_t widestOverhang_ = 0;
    std::int32_t softHyphen_ = 0;
    qreal rowHeight_ = 0;
    qreal lineHeight_ = 0;
    // Advances of the Basic Multilingual Plane, measured when first met
    // (Latin-1 at once); the other planes by code.
    std::vector<Metrics> plane_;
    QHash<char32_t, Metrics> others_;
    std::vector<std::uint8_t> breaks_;
    // Copies of the first 256 entries of plane_ for the one-pass path;
    // advances to sum by character below U+0100 and by byte, -1 where a
    // plain sum cannot go.
    std::array<Metrics, 256> latin_{};
    std::array<std::int32_t, 256> latinSums_{};
    std::array<std::int32_t, 256> byteSums_{};
    bool fastPath_ = true;
    bool latinGrows_ = true; // no simple character has a negative advance
    std::vector<Row> counted_;
    QString decoded_;
};

} // namespace velmorath
