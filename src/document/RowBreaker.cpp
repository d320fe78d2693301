/*
 * Splits a paragraph of plain text in one font into display rows by adding up advances in 1/64
 * pixel. Text that surely fits is settled by a quick sum; the rest has its break opportunities
 * marked in breaks_ and is filled row by row, each starting where the last one ended. A row whose
 * first word is too wide is filled a second time with breaks allowed between clusters. Advances
 * are measured on first use and kept; they depend on the font but not on the width, so the width
 * may change between calls.
 */
#include "document/RowBreaker.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>

namespace velmorath {

namespace {

constexpr char16_t Tab = u'\t';
constexpr char16_t LineSeparator = 0x2028;
constexpr char16_t SoftHyphen = 0x00ad;

// Qt's QFixed::fromReal.
std::int32_t toFixed(qreal value)
{
    // The cast truncates toward zero, so the half is added away from zero first: 0.51 gives 32.64
    // + 0.5 and becomes 33.
    return std::int32_t(value * 64 + (value < 0 ? -0.5 : 0.5));
}

// Qt's QFixed division, rounded to the nearest integer as qRound(QFixed).
int roundedQuotient(std::int64_t numerator, std::int64_t denominator)
{
    if (denominator <= 0)
        return 0;
    // The quotient is held in 1/64 before it is rounded: 100 / 40 gives 160, that is 2.5, and (160
    // + 32) with its fraction bits cleared is 192, so 3.
    const std::int64_t quotient = ((numerator << 6) + (denominator >> 1)) / denominator;
    return int(((quotient + 32) & ~std::int64_t(63)) >> 6);
}

// Zero is a real advance (tabs, line separators), so the mark for an empty table entry has to lie
// outside the range of widths.
constexpr std::int32_t Unmeasured = INT32_MIN;

bool isSpace(char16_t c)
{
    // This also accepts tabs, line separators and no-break spaces, so layoutRow tests for the
    // first two before it and for glue separately.
    return QChar::isSpace(c);
}

// A space that does not allow a break after it: it joins the word it ends.
bool isGlueSpace(char16_t c)
{
    // U+00A0 is one: its decomposition is tagged as no-break.
    return QChar(c).decompositionTag() == QChar::NoBreak;
}

bool isLatinLetterOrDigit(char16_t c)
{
    // The two exceptions are the multiplication and division signs, which sit among the Latin-1
    // letters.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           (c >= 0xc0 && c <= 0xff && c != 0xd7 && c != 0xf7);
}

bool isInfixSeparator(char16_t c)
{
    return c == u',' || c == u'.' || c == u';' || c == u':';
}

} // namespace

// Marks breaks for text of Latin letters, digits, spaces, tabs and a few separators, where a word
// can start a row only after a space or tab. The caller passes zeroed entries; on false some may
// already be set, so they must be cleared before another search.
bool RowBreaker::simpleBreaks(QStringView text, std::vector<std::uint8_t> &breaks)
{
    bool digitBefore = false; // the last letter or digit was a digit
    bool gap = false;         // spaces or separators since then
    for (qsizetype p = 0; p < text.size(); ++p) {
        const char16_t c = text[p].unicode();
        const char16_t previous = p > 0 ? text[p - 1].unicode() : 0;
        if (c == u' ' || isInfixSeparator(c)) {
            gap = true;
            continue;
        }
        if (c == Tab) {
            breaks[p] = previous == u' ';
            digitBefore = false;
            gap = false;
            continue;
        }
        if (!isLatinLetterOrDigit(c))
            return false;
        const bool digit = c <= u'9' && c >= u'0';
        // Numbers joined by separators or spaces are left to the full search: "3, 4" and "a,4"
        // give up here, while "a 4" does not, as no digit came before the gap.
        if (digit && (isInfixSeparator(previous) || (gap && digitBefore)))
            return false;
        breaks[p] = previous == u' ' || previous == Tab;
        digitBefore = digit;
        gap = false;
    }
    return true;
}

// Tells whether a row may be cut before this position without parting a surrogate pair or a mark
// from its base. Both ends of the text count as starts.
bool RowBreaker::startsCluster(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return true;
    const QChar c = text[at];
    if (c.isLowSurrogate() && text[at - 1].isHighSurrogate())
        return false;
    return !c.isMark();
}

// Without kerning and shaping a character's advance does not depend on its neighbours, which is
// what lets the row widths be plain sums.
QFont RowBreaker::engineFont(const QFont &font)
{
    QFont plain(font);
    plain.setKerning(false);
    plain.setStyleStrategy(QFont::StyleStrategy(plain.styleStrategy() | QFont::PreferNoShaping));
    return plain;
}

RowBreaker::RowBreaker(const QFont &font, qreal width)
    : font_(engineFont(font)), width_(0), plane_(0x10000, Metrics{Unmeasured, 0})
{
    setWidth(width);
    const QFontMetricsF metrics(font_);
    // At least 1, because tabGlyphs divides by it.
    averageChar_ = std::max(1, toFixed(metrics.averageCharWidth()));
    // A negative bearing means ink past the advance, so the sign is turned: -1.5 pixels becomes an
    // overhang of 96.
    widestOverhang_ = std::max(0, -toFixed(metrics.minRightBearing()));
    for (int code = 0; code < 256; ++code)
        plane_[code] = measure(char32_t(code));
    softHyphen_ = toFixed(metrics.horizontalAdvance(QChar(SoftHyphen)));

    QTextLayout probe(QStringLiteral("x"), font_);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setNumColumns(1);
    probe.endLayout();
    // As Qt's document layout steps from row to row: the font's leading
    // included, rounded up to whole pixels.
    rowHeight_ = std::ceil(line.ascent() + line.descent() + line.leading());
    // Unlike the row height this is not rounded, and negative leading is ignored: ascent 11.2,
    // descent 3.1 and leading -0.5 give 14.3 here but 14 above.
    lineHeight_ = line.ascent() + line.descent() + std::max<qreal>(0, line.leading());
}

// The advance as Qt's layout adds it up (characters it does not print count
// nothing), measured through a one-character layout.
RowBreaker::Metrics RowBreaker::measure(char32_t code) const
{
    // A tab's width depends on where it starts, so nextTabStop supplies it instead.
    if (code == Tab || code == LineSeparator)
        return {0, 0};
    const QString text = QString::fromUcs4(&code, 1);
    QTextLayout probe(text, font_);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setNumColumns(INT_MAX);
    probe.endLayout();
    // The end is taken from the string's size, since a code above 0xffff takes two units in it.
    const std::int32_t advance = toFixed(line.cursorToX(int(text.size())) - line.cursorToX(0));
    std::int32_t overhang = 0;
    // The bearing is asked for a single QChar, so characters beyond 16 bits keep an overhang of 0.
    if (code < 0x10000) {
        const qreal bearing = QFontMetricsF(font_).rightBearing(QChar(char16_t(code)));
        overhang = std::max(0, -toFixed(bearing));
    }
    return {advance, overhang};
}

void RowBreaker::setWidth(qreal width)
{
    width_ = toFixed(std::max<qreal>(0, width));
}

// Looks up 16-bit codes by index and the rest in others_, measuring on a miss. It returns a copy,
// so a later insertion cannot disturb a result still in use.
RowBreaker::Metrics RowBreaker::metricsOf(char32_t code)
{
    if (code < 0x10000) {
        Metrics &known = plane_[code];
        if (known.advance == Unmeasured)
            known = measure(code);
        return known;
    }
    const auto known = others_.constFind(code);
    if (known != others_.constEnd())
        return *known;
    const Metrics measured = measure(code);
    others_.insert(code, measured);
    return measured;
}

// As Qt finds it: its fixed-point division rounds x / stop to 1/64 before
// truncating, so a stop less than 1/128 of the distance ahead is passed.
std::int32_t RowBreaker::nextTabStop(std::int64_t x) const
{
    // tabStop_ is a divisor and must not be zero. With stops every 5120, x = 5079 gives 63 / 64 =
    // 0 and goes to 5120, while 5080 gives 64 / 64 = 1 and goes on to 10240, as does 5120 itself.
    const std::int64_t stops = (x * 64 + tabStop_ / 2) / tabStop_ / 64;
    return std::int32_t((stops + 1) * tabStop_);
}

int RowBreaker::tabGlyphs(std::int32_t tabWidth) const
{
    // A tab counts as the number of average characters it spans: 5120 wide with an average of 448
    // is 11.4, so 11 glyphs.
    return roundedQuotient(tabWidth, averageChar_);
}

// A paragraph whose whole width, with the widest overhang any glyph of the
// font has, fits the row needs no break search.
bool RowBreaker::fitsOneRow(QStringView text, std::int32_t *needed)
{
    if (text.size() > MaxRowChars)
        return false;
    std::int64_t x = 0;
    // The limit can be negative in a very narrow row, yet empty text still fits, as the test is
    // made only after a character.
    const std::int64_t limit = width_ - widestOverhang_;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == Tab) {
            x = nextTabStop(x);
        } else if (c == LineSeparator) {
            return false;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            x += metricsOf(QChar::surrogateToUcs4(c, text[i + 1].unicode())).advance;
            ++i;
        } else {
            const Metrics known = plane_[c];
            x += known.advance != Unmeasured ? known.advance : metricsOf(c).advance;
        }
        if (x > limit)
            return false;
    }
    // This is the smallest width at which the same test succeeds: a sum of 6400 and an overhang of
    // 64 need 6464. Tab stops do not move with the width, so it stays valid after setWidth.
    if (needed)
        *needed = std::int32_t(std::min<std::int64_t>(x + widestOverhang_, INT32_MAX));
    return true;
}

int RowBreaker::countRows(QStringView text, std::int32_t *needed)
{
    // Stays -1 unless the quick sum succeeds, even if hanging spaces let the full search end up
    // with one row; fitsWidth then answers false.
    if (needed)
        *needed = -1;
    if (fitsOneRow(text, needed))
        return 1;
    std::vector<Row> rows;
    breakRows(text, rows);
    return int(rows.size());
}

bool RowBreaker::fitsWidth(std::int32_t needed) const
{
    return needed >= 0 && needed <= width_;
}

void RowBreaker::breakRows(QStringView text, std::vector<Row> &rows)
{
    rows.clear();
    const int size = int(text.size());
    if (fitsOneRow(text)) {
        int glyphs = 0;
        for (int i = 0; i < size; ++i) {
            if (text[i] == QChar(Tab)) {
                // Rebuilt below through the general path: tabs count glyphs
                // by their width.
                glyphs = -1;
                break;
            }
            // A surrogate pair counts as one glyph, a lone half as one of its own, matching the
            // count in layoutRow.
            if (!text[i].isLowSurrogate() || i == 0 || !text[i - 1].isHighSurrogate())
                ++glyphs;
        }
        if (glyphs >= 0) {
            rows.push_back({size, glyphs, false});
            return;
        }
    }

    breakRowsFrom(text, 0, size, true, rows);
}

void RowBreaker::findBreaks(QStringView text)
{
    const int size = int(text.size());
    breaks_.assign(size + 1, 0);
    if (!simpleBreaks(text, breaks_)) {
        // The quick scan may have set entries before it gave up.
        std::fill(breaks_.begin(), breaks_.end(), 0);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), size);
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
            breaks_[at] = 1;
    }
    // The extra entry lets layoutRow read the position just past the text, which counts as a
    // break.
    breaks_[size] = 1;
}

// Appends the rows that start in [from, until); the last may run past until. Positions are
// relative to the window, and endsParagraph allows the closing empty row, which a window cut from
// the middle must not add.
void RowBreaker::breakRowsFrom(QStringView window, int from, int until, bool endsParagraph,
                               std::vector<Row> &rows)
{
    const int size = int(window.size());
    findBreaks(window);
    while (from < size && from < until) {
        LineEnd line = layoutRow(window, breaks_, from, false);
        if (line.overflow)
            line = layoutRow(window, breaks_, from, true);
        rows.push_back({line.end - from, line.glyphs, line.spacesOnly});
        from = line.end;
    }
    if (!endsParagraph)
        return;
    // An empty paragraph still takes up one row.
    if (size == 0)
        rows.push_back({0, 0, false});
    // A line separator at the very end opens one more, empty row.
    else if (from >= size && window[size - 1] == QChar(LineSeparator))
        rows.push_back({0, 0, false});
}

// One row from `from`, the way QTextLine::layout_helper fills it: words go
// to a pending run, spaces to a hanging run, and a run is taken into the row
// at a break opportunity if it still fits.
RowBreaker::LineEnd RowBreaker::layoutRow(QStringView text, const std::vector<std::uint8_t> &breaks,
                                          int from, bool anywhere)
{
    const int size = int(text.size());
    // Lengths count UTF-16 units and make up the row's end; glyphs count characters. Pending
    // spaces stand before the pending word.
    std::int64_t lineWidth = 0, wordWidth = 0, spaceWidth = 0, hyphenWidth = 0;
    int lineLength = 0, wordLength = 0, spaceLength = 0;
    int lineGlyphs = 0, wordGlyphs = 0, spaceGlyphs = 0;
    std::int32_t acceptedOverhang = 0;
    int pos = from;

    // Returns true and leaves the runs alone if they do not fit; otherwise moves them into the
    // row. The first run is taken whatever its width, so that a row is not left empty, and finish
    // reports the overflow.
    auto fullOtherwiseTake = [&](std::int64_t overhang) {
        const std::int64_t wanted = lineWidth + wordWidth + spaceWidth + hyphenWidth + overhang;
        if (lineLength > 0 && wanted > width_)
            return true;
        lineWidth += wordWidth + spaceWidth;
        lineLength += wordLength + spaceLength;
        lineGlyphs += wordGlyphs + spaceGlyphs;
        wordWidth = spaceWidth = 0;
        wordLength = spaceLength = 0;
        wordGlyphs = spaceGlyphs = 0;
        return false;
    };
    auto finish = [&](bool spacesOnly) {
        if (lineLength == 0) {
            lineLength += wordLength;
            lineWidth += wordWidth;
            lineGlyphs += wordGlyphs;
        }
        const bool overflow = !anywhere && lineWidth + acceptedOverhang > width_;
        // The pending word is left for the next row but the spaces before it stay. With 10 pixels
        // a character and a width of 35, "ab cd" takes "ab", rejects 50 for "cd" and ends after
        // the space, at length 3.
        return LineEnd{from + lineLength + spaceLength, lineGlyphs + spaceGlyphs, spacesOnly,
                       overflow};
    };

    while (pos < size) {
        hyphenWidth = 0;
        const char16_t c = text[pos].unicode();
        if (c == Tab) {
            // Pending spaces are settled first, so that the tab is measured from its true x.
            if (fullOtherwiseTake(0))
                return finish(false);
            const std::int64_t x = lineWidth + wordWidth + spaceWidth;
            const std::int32_t tabWidth = std::int32_t(nextTabStop(x) - x);
            spaceWidth += tabWidth;
            ++spaceLength;
            ++pos;
            spaceGlyphs += tabGlyphs(tabWidth);
            // A tab reaching past the edge hangs at the end of this row, as spaces do, instead of
            // opening the next one.
            if (fullOtherwiseTake(0))
                return finish(false);
            acceptedOverhang = 0;
        } else if (c == LineSeparator) {
            // The separator belongs to the row it ends: it adds to the length but not to the
            // glyphs.
            ++wordLength;
            ++pos;
            lineLength += wordLength;
            lineWidth += wordWidth;
            lineGlyphs += wordGlyphs;
            wordLength = wordGlyphs = 0;
            wordWidth = 0;
            return finish(false);
        } else if (isSpace(c)) {
            while (pos < size && isSpace(text[pos].unicode()) && text[pos] != QChar(Tab) &&
                   text[pos] != QChar(LineSeparator)) {
                spaceWidth += metricsOf(text[pos].unicode()).advance;
                ++spaceLength;
                ++spaceGlyphs;
                ++pos;
            }
            acceptedOverhang = 0;
            if (spaceWidth > width_) {
                spaceWidth = width_;
                return finish(lineLength == 0 && wordLength == 0);
            }
        } else {
            bool atBreak = false;
            std::int32_t lastOverhang = 0;
            do {
                char32_t code = text[pos].unicode();
                int units = 1;
                if (QChar::isHighSurrogate(code) && pos + 1 < size &&
                    text[pos + 1].isLowSurrogate()) {
                    code = QChar::surrogateToUcs4(char16_t(code), text[pos + 1].unicode());
                    units = 2;
                }
                const Metrics m = metricsOf(code);
                wordWidth += m.advance;
                wordLength += units;
                lastOverhang = m.overhang;
                pos += units;
                ++wordGlyphs;
                if (pos >= size ||
                    (isSpace(text[pos].unicode()) && !isGlueSpace(text[pos].unicode())) ||
                    breaks[pos]) {
                    atBreak = true;
                    break;
                }
                // Each cluster becomes a run of its own here, so the row fills up to the last one
                // that fits.
                if (anywhere && startsCluster(text, pos))
                    break;
                if (lineLength + spaceLength + wordLength >= MaxRowChars &&
                    startsCluster(text, pos)) {
                    lineLength += spaceLength + wordLength;
                    lineGlyphs += spaceGlyphs + wordGlyphs;
                    return LineEnd{pos, lineGlyphs, false, false};
                }
                // Past the edge already: the run cannot be taken whole, and
                // a first run that overflows is broken anywhere instead.
                if (!anywhere && lineWidth + spaceWidth + wordWidth > width_) {
                    if (lineLength == 0)
                        return LineEnd{pos, 0, false, true};
                    return finish(false);
                }
            } while (pos < size);

            if (pos > 0 && pos < size && breaks[pos] && text[pos - 1] == QChar(SoftHyphen)) {
                // The hyphen shows only if the row ends here, so it counts in the fit test but not
                // in a row that goes on: 40 + 30 with a hyphen of 5 is refused at width 72.
                if (lineLength > 0)
                    hyphenWidth = softHyphen_;
                else if (anywhere)
                    wordWidth += softHyphen_;
            }
            if (atBreak || anywhere) {
                if (fullOtherwiseTake(lastOverhang)) {
                    if (!anywhere)
                        lineWidth += hyphenWidth;
                    return finish(false);
                }
                // Kept for the overflow test in finish; spaces or a tab after the word reset it,
                // as its ink then no longer ends the row.
                acceptedOverhang = lastOverhang;
            }
        }
    }
    // Trailing spaces that do not fit are refused here, and finish still counts them in this row.
    fullOtherwiseTake(0);
    return finish(false);
}

} // namespace velmorath
