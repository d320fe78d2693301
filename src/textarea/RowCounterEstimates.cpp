// The row counter's estimates of paragraphs not counted yet: from the length
// of their text after a load or a long paste, from their old counts after a
// new layout (RowCounts::rescale).
#include "textarea/RowCounter.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace velmorath {

namespace {

// Texts of up to this many paragraphs are estimated paragraph by paragraph;
// longer ones in runs of EstimateRun, from the run's length and a few of its
// paragraphs, so that a load stays a few thousand look-ups in the store.
constexpr qsizetype OneByOne = 4096;
constexpr qsizetype EstimateRun = 1024;
constexpr qsizetype Samples = 8;

// Text whose average advance stands for a row's: words of five or six
// letters on average.
constexpr char16_t Sample[] = u"A informação chegou ontem à câmara municipal, mas ninguém soube "
                              u"explicar porque tinha demorado tanto.";
// Characters a row wrapped at a word boundary leaves empty: half a word.
constexpr double WrapLoss = 3;

// Rows of a paragraph of `length` characters: a row holds `perRow`, and the
// last is half full on average.
qsizetype rowsFor(qsizetype length, double perRow)
{
    return std::max<qsizetype>(1, std::llround(double(length) / perRow + 0.5));
}

} // namespace

double RowCounter::charsPerRow(const QFont &font, qreal width)
{
    const QFontMetricsF metrics(RowBreaker::engineFont(font));
    const QString sample = QString::fromUtf16(Sample);
    const qreal average = metrics.horizontalAdvance(sample) / qreal(sample.size());
    return std::max(1.0, width / std::max<qreal>(average, 0.01));
}

// Rows of paragraphs [first, first + count): their characters at a row's
// worth, plus what whole rows add, per paragraph, in a few of them.
qsizetype RowCounter::estimatedRows(qsizetype first, qsizetype count) const
{
    const double perRow = std::max(1.0, charsPerRow_ - WrapLoss);
    if (count <= Samples) {
        qsizetype rows = 0;
        for (qsizetype p = first; p < first + count; ++p)
            rows += rowsFor(store_.paragraphLength(p), perRow);
        return rows;
    }
    const qsizetype end = first + count;
    const qsizetype stop =
        end < store_.paragraphCount() ? store_.paragraphStart(end) - 1 : store_.length();
    const qsizetype chars = stop - store_.paragraphStart(first) - (count - 1);
    double added = 0;
    for (qsizetype k = 0; k < Samples; ++k) {
        const qsizetype length =
            store_.paragraphLength(first + (2 * k + 1) * count / (2 * Samples));
        added += double(rowsFor(length, perRow)) - double(length) / perRow;
    }
    return std::max<qsizetype>(
        count, std::llround(double(chars) / perRow + added * double(count) / Samples));
}

void RowCounter::estimateAll()
{
    const qsizetype paragraphs = counts_.paragraphs();
    const qsizetype run = paragraphs <= OneByOne ? 1 : EstimateRun;
    std::vector<qsizetype> rows;
    rows.reserve(size_t(paragraphs / run + 1));
    for (qsizetype first = 0; first < paragraphs; first += run)
        rows.push_back(estimatedRows(first, std::min(run, paragraphs - first)));
    counts_.estimateRuns(run, rows);
}

void RowCounter::estimateRange(qsizetype first, qsizetype last)
{
    if (first <= last)
        counts_.estimate(first, last - first + 1, estimatedRows(first, last - first + 1));
}

} // namespace velmorath
