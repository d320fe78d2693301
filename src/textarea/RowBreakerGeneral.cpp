// The general path of RowBreaker: a paragraph's rows found as Qt's line
// layout finds them, from its break opportunities (the quick rule or Qt's
// own), for any text the one pass leaves.
#include "textarea/RowBreaker.h"

#include "textarea/RowBreakerChars.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace velmorath {

using namespace rowchars;

void RowBreaker::findBreaks(QStringView text)
{
    const int size = int(text.size());
    breaks_.assign(size + 1, 0);
    if (!simpleBreaks(text, breaks_)) {
        std::fill(breaks_.begin(), breaks_.end(), 0);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), size);
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
            breaks_[at] = 1;
    }
    breaks_[size] = 1;
}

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
    std::int64_t lineWidth = 0, wordWidth = 0, spaceWidth = 0, hyphenWidth = 0;
    int lineLength = 0, wordLength = 0, spaceLength = 0;
    int lineGlyphs = 0, wordGlyphs = 0, spaceGlyphs = 0;
    std::int32_t acceptedOverhang = 0;
    int pos = from;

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
        return LineEnd{from + lineLength + spaceLength, lineGlyphs + spaceGlyphs, spacesOnly,
                       overflow};
    };

    while (pos < size) {
        hyphenWidth = 0;
        const char16_t c = text[pos].unicode();
        if (c == Tab) {
            if (fullOtherwiseTake(0))
                return finish(false);
            // The ink of the word before reaches into the tab, not past the
            // row: Qt no longer counts it once a tab follows.
            acceptedOverhang = 0;
            const std::int64_t x = lineWidth + wordWidth + spaceWidth;
            const std::int32_t tabWidth = std::int32_t(nextTabStop(x) - x);
            spaceWidth += tabWidth;
            ++spaceLength;
            ++pos;
            spaceGlyphs += tabGlyphs(tabWidth);
            if (fullOtherwiseTake(0))
                return finish(false);
            // The ink of the word before reaches into the tab, not past the
            // row: Qt no longer counts it once a tab follows.
            acceptedOverhang = 0;
        } else if (c == LineSeparator) {
            ++wordLength;
            ++pos;
            lineLength += wordLength;
            lineWidth += wordWidth;
            lineGlyphs += wordGlyphs;
            wordLength = wordGlyphs = 0;
            wordWidth = 0;
            return finish(false);
        } else if (isBreakingSpace(c)) {
            // Spaces that hang past the edge; a no-break space starts or
            // carries on a word instead, as in Qt.
            while (pos < size && isBreakingSpace(text[pos].unicode()) && text[pos] != QChar(Tab) &&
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
                if (pos >= size || isBreakingSpace(text[pos].unicode()) || breaks[pos]) {
                    atBreak = true;
                    break;
                }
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
                acceptedOverhang = lastOverhang;
            }
        }
    }
    fullOtherwiseTake(0);
    return finish(false);
}

} // namespace velmorath
