#include "textarea/RowBreaker.h"

#include "document/DocumentCodec.h"
#include "textarea/RowBreakerChars.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace velmorath {

using namespace rowchars;

namespace {

// Qt's QFixed::fromReal.
std::int32_t toFixed(qreal value)
{
    return std::int32_t(value * 64 + (value < 0 ? -0.5 : 0.5));
}

// Qt's QFixed division, rounded to the nearest integer as qRound(QFixed).
int roundedQuotient(std::int64_t numerator, std::int64_t denominator)
{
    if (denominator <= 0)
        return 0;
    const std::int64_t quotient = ((numerator << 6) + (denominator >> 1)) / denominator;
    return int(((quotient + 32) & ~std::int64_t(63)) >> 6);
}

constexpr std::int32_t Unmeasured = INT32_MIN;

constexpr bool isLatinLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           (c >= 0xc0 && c <= 0xff && c != 0xd7 && c != 0xf7);
}

constexpr bool isInfixSeparator(char16_t c)
{
    return c == u',' || c == u'.' || c == u';' || c == u':';
}

// No break before them; one after them where a letter or digit follows.
constexpr bool isExclamation(char16_t c)
{
    return c == u'!' || c == u'?';
}

// No break on either side of them within a word.
constexpr bool isQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

// What the one-pass path makes of a character below U+0100 (and of a byte,
// as every character it reads is its own Windows-1252 byte).
enum SimpleClass : std::uint8_t {
    NotSimple,
    Letter,
    Digit,
    Separator,
    Exclamation,
    HyphenChar,
    Quote,
    Blank,
    TabChar
};
constexpr int SimpleClassCount = TabChar + 1;

constexpr std::array<SimpleClass, 256> makeSimpleClasses()
{
    std::array<SimpleClass, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const char16_t code = char16_t(c);
        if (code >= u'0' && code <= u'9')
            classes[c] = Digit;
        else if (isLatinLetterOrDigit(code))
            classes[c] = Letter;
        else if (isInfixSeparator(code))
            classes[c] = Separator;
        else if (isExclamation(code))
            classes[c] = Exclamation;
        else if (code == Hyphen)
            classes[c] = HyphenChar;
        else if (isQuote(code))
            classes[c] = Quote;
        else if (code == u' ')
            classes[c] = Blank;
        else if (code == Tab)
            classes[c] = TabChar;
    }
    return classes;
}

constexpr std::array<SimpleClass, 256> SimpleClasses = makeSimpleClasses();

template <typename Char> SimpleClass simpleClass(Char c)
{
    if constexpr (sizeof(Char) > 1) {
        if (c > 0xff)
            return NotSimple;
    }
    return SimpleClasses[std::uint8_t(c)];
}

// simpleBreaks' look at numbers as steps of a table: a state holds whether
// the last letter or digit was a digit, whether spaces or separators came
// since, and whether the character before was a separator.
constexpr std::uint8_t DigitBefore = 1, Gap = 2, AfterSeparator = 4, NumberFail = 8;

constexpr std::array<std::array<std::uint8_t, SimpleClassCount>, 9> makeNumberSteps()
{
    std::array<std::array<std::uint8_t, SimpleClassCount>, 9> steps{};
    for (int state = 0; state < 9; ++state) {
        const bool digitBefore = state & DigitBefore;
        const bool gap = state & Gap;
        const bool afterSeparator = state & AfterSeparator;
        auto &to = steps[state];
        to[NotSimple] = NumberFail;
        to[Letter] = 0;
        to[Digit] = afterSeparator || (gap && digitBefore) ? NumberFail : DigitBefore;
        to[Separator] = std::uint8_t((digitBefore ? DigitBefore : 0) | Gap | AfterSeparator);
        to[Exclamation] = std::uint8_t((digitBefore ? DigitBefore : 0) | Gap);
        // A hyphen may be a minus sign: a digit after it, spaces between or
        // not, is left to Qt.
        to[HyphenChar] = DigitBefore | Gap | AfterSeparator;
        to[Quote] = to[Separator];
        to[Blank] = std::uint8_t((digitBefore ? DigitBefore : 0) | Gap);
        to[TabChar] = 0;
        if (state == NumberFail)
            to.fill(NumberFail);
    }
    return steps;
}

constexpr std::array<std::array<std::uint8_t, SimpleClassCount>, 9> NumberSteps = makeNumberSteps();

// Whether a row may start at a character of one class after one of another
// (NotSimple standing for the paragraph's start): after a space a letter, a
// digit, a hyphen, a quote or a tab; after a tab a letter or a digit; after
// ! or ? a letter or a digit; after a hyphen a letter.
constexpr std::array<std::array<bool, SimpleClassCount>, SimpleClassCount> makeBreaksBefore()
{
    std::array<std::array<bool, SimpleClassCount>, SimpleClassCount> before{};
    for (SimpleClass after : {Blank, TabChar, Exclamation}) {
        before[after][Letter] = true;
        before[after][Digit] = true;
    }
    before[Blank][HyphenChar] = before[Blank][Quote] = before[Blank][TabChar] = true;
    before[HyphenChar][Letter] = true;
    return before;
}

constexpr std::array<std::array<bool, SimpleClassCount>, SimpleClassCount> BreaksBefore =
    makeBreaksBefore();

// The plain sum of tabled advances, false at a character outside the table
// or one the table sends elsewhere.
template <typename Char>
bool sumAdvances(const Char *text, int size, const std::int32_t *sums, std::int64_t &x)
{
    std::int64_t sum = 0;
    for (int i = 0; i < size; ++i) {
        if constexpr (sizeof(Char) > 1) {
            if (text[i] > 0xff)
                return false;
        }
        const std::int32_t advance = sums[std::uint8_t(text[i])];
        if (advance < 0)
            return false;
        sum += advance;
    }
    x = sum;
    return true;
}

// Where the one-pass path puts the rows it finds.
struct RowCounter {
    int rows = 0;
    void add(int, int, bool) { ++rows; }
};

struct RowList {
    std::vector<RowBreaker::Row> &rows;
    void add(int length, int glyphs, bool spacesOnly)
    {
        rows.push_back({length, glyphs, spacesOnly});
    }
};

// A paragraph's bytes as its text, for the general path.
void decodeInto(QByteArrayView bytes, QString &text)
{
    text.resize(bytes.size());
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char byte : bytes)
        *out++ = DocumentCodec::charOf(static_cast<unsigned char>(byte));
}

} // namespace

bool RowBreaker::simpleBreaks(QStringView text, std::vector<std::uint8_t> &breaks)
{
    std::uint8_t numbers = 0;
    SimpleClass previous = NotSimple;
    for (qsizetype p = 0; p < text.size(); ++p) {
        const SimpleClass kind = simpleClass(text[p].unicode());
        numbers = NumberSteps[numbers][kind];
        if (numbers == NumberFail)
            return false;
        breaks[size_t(p)] = BreaksBefore[previous][kind];
        previous = kind;
    }
    return true;
}

bool RowBreaker::startsCluster(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return true;
    const QChar c = text[at];
    if (c.isLowSurrogate() && text[at - 1].isHighSurrogate())
        return false;
    return !c.isMark();
}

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
    averageChar_ = std::max(1, toFixed(metrics.averageCharWidth()));
    widestOverhang_ = std::max(0, -toFixed(metrics.minRightBearing()));
    for (int code = 0; code < 256; ++code) {
        plane_[code] = measure(char32_t(code));
        latin_[code] = plane_[code];
        // The one pass relies on widths that only grow.
        if (plane_[code].advance < 0 && SimpleClasses[code] != NotSimple)
            latinGrows_ = false;
    }
    // -1 sends a paragraph past the plain sum: tabs stop, and a sum that
    // may shrink cannot stop at the edge.
    for (int code = 0; code < 256; ++code) {
        const std::int32_t advance = plane_[code].advance;
        latinSums_[code] = code == Tab || advance < 0 ? -1 : advance;
        const char16_t decoded = DocumentCodec::charOf(static_cast<unsigned char>(code));
        const std::int32_t byteAdvance = metricsOf(decoded).advance;
        byteSums_[code] =
            decoded == Tab || decoded == LineSeparator || byteAdvance < 0 ? -1 : byteAdvance;
    }
    softHyphen_ = toFixed(metrics.horizontalAdvance(QChar(SoftHyphen)));

    QTextLayout probe(QStringLiteral("x"), font_);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setNumColumns(1);
    probe.endLayout();
    // As Qt's document layout steps from row to row: the font's leading
    // included, rounded up to whole pixels.
    rowHeight_ = std::ceil(line.ascent() + line.descent() + line.leading());
    lineHeight_ = line.ascent() + line.descent() + std::max<qreal>(0, line.leading());
}

// The advance as Qt's layout adds it up (characters it does not print count
// nothing), measured through a one-character layout.
RowBreaker::Metrics RowBreaker::measure(char32_t code) const
{
    if (code == Tab || code == LineSeparator)
        return {0, 0};
    const QString text = QString::fromUcs4(&code, 1);
    QTextLayout probe(text, font_);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setNumColumns(INT_MAX);
    probe.endLayout();
    const std::int32_t advance = toFixed(line.cursorToX(int(text.size())) - line.cursorToX(0));
    std::int32_t overhang = 0;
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
    const std::int64_t stops = (x * 64 + tabStop_ / 2) / tabStop_ / 64;
    return std::int32_t((stops + 1) * tabStop_);
}

int RowBreaker::tabGlyphs(std::int32_t tabWidth) const
{
    return roundedQuotient(tabWidth, averageChar_);
}

// A paragraph whose whole width, with the widest overhang any glyph of the
// font has, fits the row needs no break search.
bool RowBreaker::fitsOneRow(QStringView text, std::int32_t *needed)
{
    if (text.size() > MaxRowChars)
        return false;
    std::int64_t x = 0;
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
    if (needed)
        *needed = std::int32_t(std::min<std::int64_t>(x + widestOverhang_, INT32_MAX));
    return true;
}

int RowBreaker::countRows(QStringView text, std::int32_t *needed)
{
    if (fastPath_ && text.size() < INT_MAX) {
        const auto *chars = reinterpret_cast<const char16_t *>(text.data());
        if (const int rows = quickRows(chars, int(text.size()), latinSums_.data(), needed))
            return rows;
    }
    return countRowsGeneral(text, needed);
}

int RowBreaker::countRows(QByteArrayView bytes, std::int32_t *needed)
{
    if (fastPath_ && bytes.size() < INT_MAX) {
        const auto *chars = reinterpret_cast<const unsigned char *>(bytes.data());
        if (const int rows = quickRows(chars, int(bytes.size()), byteSums_.data(), needed))
            return rows;
    }
    decodeInto(bytes, decoded_);
    return countRowsGeneral(decoded_, needed);
}

// A paragraph that should fit one row by the font's average is summed
// first, as fitsOneRow would: the sum alone answers it. The others go
// through the one pass. Zero where neither could answer.
template <typename Char>
int RowBreaker::quickRows(const Char *text, int size, const std::int32_t *sums,
                          std::int32_t *needed) const
{
    const std::int64_t oneRowLimit = width_ - widestOverhang_;
    if (size <= MaxRowChars && std::int64_t(size) * averageChar_ <= oneRowLimit) {
        std::int64_t x = 0;
        if (sumAdvances(text, size, sums, x) && x <= oneRowLimit) {
            if (needed)
                *needed = std::int32_t(std::min<std::int64_t>(x + widestOverhang_, INT32_MAX));
            return 1;
        }
    }
    if (!latinGrows_)
        return 0;
    RowCounter counter;
    return simpleRows(text, size, counter, needed) ? counter.rows : 0;
}

int RowBreaker::countRowsGeneral(QStringView text, std::int32_t *needed)
{
    if (needed)
        *needed = -1;
    if (fitsOneRow(text, needed))
        return 1;
    counted_.clear();
    breakRowsFrom(text, 0, int(text.size()), true, counted_);
    return int(counted_.size());
}

bool RowBreaker::fitsWidth(std::int32_t needed) const
{
    return needed >= 0 && needed <= width_;
}

void RowBreaker::breakRows(QStringView text, std::vector<Row> &rows)
{
    rows.clear();
    if (fastPath_ && latinGrows_ && text.size() < INT_MAX) {
        RowList list{rows};
        if (simpleRows(reinterpret_cast<const char16_t *>(text.data()), int(text.size()), list,
                       nullptr))
            return;
        rows.clear();
    }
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

void RowBreaker::breakRows(QByteArrayView bytes, std::vector<Row> &rows)
{
    rows.clear();
    if (fastPath_ && latinGrows_ && bytes.size() < INT_MAX) {
        RowList list{rows};
        if (simpleRows(reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()),
                       list, nullptr))
            return;
        rows.clear();
    }
    QString text;
    decodeInto(bytes, text);
    breakRows(text, rows);
}

} // namespace velmorath

namespace velmorath {

// The rows of layoutRow for a paragraph of only the characters simpleBreaks
// reads, in one pass and without a list of breaks: a word there ends at a
// space, a tab, the end, or where BreaksBefore puts a break. False where the
// general path may answer otherwise (another character, a word wider than
// the row, a row of MaxRowChars, a paragraph fitsOneRow would take whole);
// what went to `sink` then counts for nothing.
template <typename Char, typename Sink>
bool RowBreaker::simpleRows(const Char *text, int size, Sink &sink, std::int32_t *needed) const
{
    const std::int64_t width = width_;
    const std::int64_t oneRowLimit = width_ - widestOverhang_;
    const Metrics *metrics = latin_.data();
    // The row as layoutRow keeps it: what it took, and spaces pending.
    std::int64_t lineWidth = 0, spaceWidth = 0;
    int lineLength = 0, spaceLength = 0, lineGlyphs = 0, spaceGlyphs = 0;
    std::int32_t acceptedOverhang = 0;
    int rowStart = 0;
    bool firstRow = true;
    std::uint8_t numbers = 0;
    if (needed)
        *needed = -1;

    // `reached`: the width of the paragraph up to where the row was decided.
    auto endRow = [&](int end, bool spacesOnly, std::int64_t reached) {
        if (lineWidth + acceptedOverhang > width)
            return false; // laid out again, broken anywhere
        if (firstRow && end < size && reached <= oneRowLimit && size <= MaxRowChars)
            return false;
        sink.add(end - rowStart, lineGlyphs + spaceGlyphs, spacesOnly);
        firstRow = false;
        rowStart = end;
        lineWidth = spaceWidth = 0;
        lineLength = spaceLength = lineGlyphs = spaceGlyphs = 0;
        acceptedOverhang = 0;
        return true;
    };
    auto takeSpaces = [&]() {
        lineWidth += spaceWidth;
        lineLength += spaceLength;
        lineGlyphs += spaceGlyphs;
        spaceWidth = 0;
        spaceLength = spaceGlyphs = 0;
    };

    // A word wider than the row, [start, end): layoutRow ends the row before
    // it, finds it too wide for a row of its own and lays that row out again
    // broken anywhere, a character taken while it fits with its overhang;
    // so on until the rest fits, which then starts a row as any word does.
    // Where layoutRow would meet MaxRowChars first, or spaces lead the row,
    // the general path answers.
    auto wideWord = [&](int start, int end, std::int64_t wordWidth) {
        if (lineLength == 0 && spaceLength > 0)
            return false;
        if (lineLength > 0) {
            std::int64_t x = lineWidth + spaceWidth;
            int at = start;
            while (x <= width)
                x += metrics[std::uint8_t(text[at++])].advance;
            if (lineLength + spaceLength + (at - start) >= MaxRowChars - 1)
                return false;
            if (!endRow(start, false, lineWidth + spaceWidth + wordWidth))
                return false;
        }
        int at = start;
        while (wordWidth > width) {
            std::int64_t x = metrics[std::uint8_t(text[at])].advance;
            // A character wider than the row takes what follows it along.
            if (x > width)
                return false;
            int taken = 1;
            for (;;) {
                const Metrics next = metrics[std::uint8_t(text[at + taken])];
                if (x + next.advance + next.overhang > width)
                    break;
                x += next.advance;
                ++taken;
            }
            // Where the first pass finds the edge: past MaxRowChars it would
            // have ended the row there instead.
            std::int64_t edge = x;
            int crossing = taken;
            while (edge <= width)
                edge += metrics[std::uint8_t(text[at + crossing++])].advance;
            if (crossing >= MaxRowChars - 1)
                return false;
            sink.add(taken, taken, false);
            firstRow = false;
            at += taken;
            rowStart = at;
            wordWidth -= x;
        }
        if (end - at >= MaxRowChars - 1)
            return false;
        lineWidth = wordWidth;
        lineLength = lineGlyphs = end - at;
        acceptedOverhang = metrics[std::uint8_t(text[end - 1])].overhang;
        return true;
    };

    int pos = 0;
    SimpleClass kind = size > 0 ? simpleClass(text[0]) : NotSimple;
    while (pos < size) {
        if (kind == Blank) {
            const int runStart = pos;
            do
                ++pos;
            while (pos < size && text[pos] == Char(' '));
            const int run = pos - runStart;
            spaceWidth += std::int64_t(run) * metrics[' '].advance;
            spaceLength += run;
            spaceGlyphs += run;
            numbers = NumberSteps[numbers][Blank];
            kind = pos < size ? simpleClass(text[pos]) : NotSimple;
            acceptedOverhang = 0;
            if (spaceWidth > width) {
                const std::int64_t reached = lineWidth + spaceWidth;
                spaceWidth = width;
                if (!endRow(pos, lineLength == 0, reached))
                    return false;
            }
        } else if (kind == TabChar) {
            numbers = NumberSteps[numbers][TabChar];
            if (lineLength > 0 && lineWidth + spaceWidth > width) {
                if (!endRow(pos, false, lineWidth + spaceWidth))
                    return false;
            } else {
                takeSpaces();
            }
            acceptedOverhang = 0;
            const std::int32_t tab = std::int32_t(nextTabStop(lineWidth) - lineWidth);
            const int glyphs = tabGlyphs(tab);
            ++pos;
            if (lineLength > 0 && lineWidth + tab > width) {
                spaceWidth = tab;
                spaceLength = 1;
                spaceGlyphs = glyphs;
                if (!endRow(pos, false, lineWidth + tab))
                    return false;
            } else {
                lineWidth += tab;
                ++lineLength;
                lineGlyphs += glyphs;
            }
            acceptedOverhang = 0;
            kind = pos < size ? simpleClass(text[pos]) : NotSimple;
        } else {
            const int wordStart = pos;
            std::int64_t wordWidth = 0;
            for (;;) {
                // Letters skip the table: a step through it per character
                // would wait on the one before.
                if (kind == Letter) {
                    numbers = 0;
                } else {
                    numbers = NumberSteps[numbers][kind];
                    if (numbers == NumberFail)
                        return false;
                }
                wordWidth += metrics[std::uint8_t(text[pos])].advance;
                const SimpleClass current = kind;
                if (++pos >= size)
                    break;
                kind = simpleClass(text[pos]);
                if (kind == Blank || kind == TabChar)
                    break;
                if (BreaksBefore[current][kind])
                    break;
            }
            if (wordWidth > width) {
                if (!wideWord(wordStart, pos, wordWidth))
                    return false;
                continue;
            }
            const int length = pos - wordStart;
            const Metrics last = metrics[std::uint8_t(text[pos - 1])];
            if (lineLength + spaceLength + length - 1 >= MaxRowChars)
                return false;
            // Where layoutRow finds the edge inside the word, it ends the row
            // before the word as well. A word wider than an empty row is
            // taken, and the row found too wide when it ends (endRow).
            if (lineLength > 0 && lineWidth + wordWidth + spaceWidth + last.overhang > width) {
                if (!endRow(wordStart, false, lineWidth + spaceWidth + wordWidth))
                    return false;
            }
            takeSpaces();
            lineWidth += wordWidth;
            lineLength += length;
            lineGlyphs += length;
            acceptedOverhang = last.overhang;
        }
    }

    if (size == 0) {
        // fitsOneRow finds nothing past the edge, whatever the width.
        sink.add(0, 0, false);
        if (needed)
            *needed = widestOverhang_;
        return true;
    }
    if (rowStart < size) {
        const bool oneRow = firstRow;
        const std::int64_t reached = lineWidth + spaceWidth;
        if (lineLength == 0 || lineWidth + spaceWidth <= width)
            takeSpaces();
        if (!endRow(size, false, reached))
            return false;
        if (needed && oneRow && size <= MaxRowChars && reached <= oneRowLimit)
            *needed = std::int32_t(std::min<std::int64_t>(reached + widestOverhang_, INT32_MAX));
    }
    return true;
}

} // namespace velmorath
