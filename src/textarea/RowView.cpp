#include "textarea/RowView.h"

#include "textarea/ParagraphAlignments.h"
#include "textarea/TextStore.h"

#include <QPainter>
#include <QTextCharFormat>
#include <algorithm>
#include <climits>
#include <cmath>

namespace velmorath {

namespace {

// Far beyond any text: a whole width to paint.
constexpr qreal Far = 1e9;

// Where an aligned row starts, as Qt's layout aligns a line: in 26.6 fixed
// point, the width truncated and the room halved by truncating, so that
// glyphs land on the same fractions of a pixel.
qreal alignedX(int alignment, qreal width, qreal advance)
{
    const qint64 room = qint64(width * 64) - qint64(advance * 64);
    qint64 x = 0;
    if (alignment & Qt::AlignRight)
        x = room;
    else if (alignment & Qt::AlignHCenter)
        x = room / 2;
    return qreal(std::max<qint64>(0, x)) / 64;
}

// The width by which Qt aligns a row of `size` characters. White space that
// ends a row is left out: spaces always, a tab (and the spaces before it)
// only where it passes the edge. The paragraph's last row keeps all of it
// where it fits.
qreal alignedAdvance(const QTextLine &line, QStringView text, int size, bool lastRow, qreal width)
{
    qreal advance = line.horizontalAdvance();
    if (lastRow && advance <= width)
        return advance;
    int end = size;
    for (bool tab = false; end > 0; --end) {
        const QChar c = text[end - 1];
        if (!c.isSpace() || c.decompositionTag() == QChar::NoBreak)
            break;
        tab = tab || c == QLatin1Char('\t');
        if (tab && line.cursorToX(end) <= width)
            break;
    }
    if (end > 0 && end < size)
        advance = line.cursorToX(end);
    return advance;
}

QTextOption rowOption()
{
    QTextOption option;
    // Every row is cut at exactly the counted glyphs; alignment is placed by
    // hand, so the layout itself aligns nothing.
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

} // namespace

RowView::RowView(const TextStore &store, RowCounter &rows, const ParagraphAlignments &alignments)
    : store_(store), rows_(rows), alignments_(alignments)
{
}

qreal RowView::rowHeight() const
{
    return rows_.breaker().rowHeight();
}

qreal RowView::rowWidth() const
{
    return std::max<qreal>(0, areaWidth_ - 2 * Margin);
}

qreal RowView::height() const
{
    return 2 * Margin + qreal(rows_.totalRows()) * rowHeight();
}

RowView::LaidRow RowView::layRow(qsizetype paragraph, int row) const
{
    const RowCounter::Row place = rows_.rows(paragraph, row, row + 1).front();
    const int rowCount = rows_.rowsOf(paragraph);
    LaidRow laid;
    laid.paragraph = paragraph;
    laid.row = row;
    laid.start = store_.paragraphStart(paragraph) + place.start;
    laid.size = place.shape.length;
    laid.last = row + 1 >= rowCount;
    laid.top = Margin + qreal(rows_.firstRowOf(paragraph) + row) * rowHeight();
    // The character after the row goes with it: Qt treats a layout's last
    // line differently (trailing spaces, the caret past the end).
    // (An empty last row after a line separator has none.)
    const qsizetype paragraphEnd =
        store_.paragraphStart(paragraph) + store_.paragraphLength(paragraph);
    const QString text =
        store_.text(laid.start, std::min<qsizetype>(laid.size + (laid.last ? 0 : 1),
                                                    paragraphEnd - laid.start));
    laid.layout = std::make_unique<QTextLayout>(text, rows_.breaker().font());
    QTextLayout &layout = *laid.layout;
    layout.setTextOption(rowOption());
    layout.setCacheEnabled(true);
    if (holdsPreedit(laid)) {
        layPreeditRow(laid, text);
        return laid;
    }
    layout.beginLayout();
    const auto cut = [&](int columns) {
        QTextLine line = layout.createLine();
        line.setLeadingIncluded(true);
        if (place.shape.spacesOnly)
            line.setNumColumns(columns, 0);
        else
            line.setNumColumns(columns);
        return line;
    };
    QTextLine line = cut(place.shape.glyphs);
    // A tab counts as many columns as its width holds; one that follows a
    // row ending in white space is taken in as well when its columns
    // overflow. Fewer columns then cut the row where it was counted.
    for (int columns = place.shape.glyphs, tries = 0; line.textLength() != laid.size && tries < 32;
         ++tries) {
        columns += line.textLength() > laid.size ? -1 : laid.size - line.textLength();
        layout.endLayout();
        layout.beginLayout();
        line = cut(std::max(1, columns));
    }
    const qreal width = rowWidth();
    laid.advance = alignedAdvance(line, text, laid.size, laid.last, width);
    line.setPosition(QPointF(alignedX(alignments_.at(paragraph), width, laid.advance), 0));
    // The character after the row, below any clip.
    QTextLine after = layout.createLine();
    if (after.isValid()) {
        after.setNumColumns(INT_MAX);
        after.setPosition(QPointF(0, 3.0e7));
    }
    layout.endLayout();
    layout.setPosition(QPointF(Margin, laid.top));
    return laid;
}

bool RowView::holdsPreedit(const LaidRow &row) const
{
    const qsizetype at = preedit_.position;
    return !preedit_.text.isEmpty() && at >= row.start &&
           (at < row.start + row.size || (row.last && at == row.start + row.size));
}

// The row that holds text being composed, with that text in it, on one
// line however wide: the composition is the user's for a moment only.
void RowView::layPreeditRow(LaidRow &row, const QString &text) const
{
    QTextLayout &layout = *row.layout;
    const int at = int(preedit_.position - row.start);
    layout.setText(text.left(row.size));
    layout.setPreeditArea(at, preedit_.text);
    QList<QTextLayout::FormatRange> formats;
    for (QTextLayout::FormatRange range : preedit_.formats) {
        range.start += at;
        formats.append(range);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setNumColumns(INT_MAX);
    row.advance = line.horizontalAdvance();
    line.setPosition(QPointF(alignedX(alignments_.at(row.paragraph), rowWidth(), row.advance), 0));
    layout.endLayout();
    layout.setPosition(QPointF(Margin, row.top));
}

RowView::LaidRow RowView::layRowAt(qsizetype row) const
{
    const RowCounter::RowAt at = rows_.paragraphAtRow(row);
    return layRow(at.paragraph, at.row);
}

// Qt's line keeps the caret between its edges (after a tab that runs past
// the right one, say); a row laid out alone has no edge of its own.
qreal RowView::caretXInRow(qreal x) const
{
    return std::clamp(x, qreal(0), rowWidth());
}

void RowView::paint(QPainter *painter, const QRectF &clip, const Paint &paint) const
{
    const qreal step = rowHeight();
    const qsizetype total = rows_.totalRows();
    const qsizetype first =
        std::clamp<qsizetype>(qsizetype(std::floor((clip.top() - Margin) / step)), 0, total - 1);
    const qsizetype end = std::clamp<qsizetype>(
        qsizetype(std::ceil((clip.bottom() - Margin) / step)) + 1, first + 1, total);
    RowCounter::RowAt at = rows_.paragraphAtRow(first);
    rows_.countNow(at.paragraph, rows_.paragraphAtRow(end - 1).paragraph);
    at = rows_.paragraphAtRow(first);
    // Nothing is painted in the side margins, the selection's mark of a
    // paragraph's end included, as in Qt's layout.
    const QRectF textClip = clip & QRectF(Margin, clip.top(), std::min(rowWidth(), Far), Far);
    painter->save();
    for (qsizetype row = first; row < end; ++row) {
        const LaidRow laid = layRow(at.paragraph, at.row);
        paintRow(painter, laid, textClip, paint);
        paintedEnd_ = laid.start + laid.size;
        if (laid.last)
            at = {at.paragraph + 1, 0};
        else
            ++at.row;
        if (at.paragraph >= store_.paragraphCount())
            break;
    }
    painter->restore();
}

void RowView::paintRow(QPainter *painter, const LaidRow &row, const QRectF &clip,
                       const Paint &paint) const
{
    const qsizetype start = row.start;
    // The paragraph's end counts as a character, for the selection.
    const qsizetype stop = start + row.size + 1;
    QList<QTextLayout::FormatRange> ranges;
    const qsizetype from = std::max(paint.selectionStart, start);
    const qsizetype to = std::min(paint.selectionEnd, stop);
    if (to > from) {
        const QPalette::ColorGroup group = paint.active ? QPalette::Active : QPalette::Inactive;
        QTextCharFormat format;
        format.setBackground(paint.palette.brush(group, QPalette::Highlight));
        format.setForeground(paint.palette.brush(group, QPalette::HighlightedText));
        if (paint.fullWidthSelection)
            format.setProperty(QTextFormat::FullWidthSelection, true);
        ranges.append({int(from - start), int(to - from), format});
    }
    painter->setPen(paint.palette.color(QPalette::Text));
    row.layout->setPosition(row.layout->position() - paint.scroll);
    // Qt's line leaves white space past the edge (a trailing tab) out of its
    // width, and so out of its selection.
    QRectF rowClip = clip.translated(-paint.scroll);
    const QTextLine line = row.line();
    if (row.advance < line.horizontalAdvance())
        rowClip.setRight(
            std::min(rowClip.right(), row.layout->position().x() + line.x() + row.advance));
    row.layout->draw(painter, QPointF(0, 0), ranges, rowClip);
    const qsizetype caret = paint.caret;
    const qsizetype nextStart = start + row.size;
    if (caret >= start && (caret < nextStart || (row.last && caret == nextStart))) {
        // Moved to where the row's edge holds it, as Qt's line does; in
        // text being composed, where the input method puts it.
        const int offset = int(caret - start) + (holdsPreedit(row) ? preedit_.caret : 0);
        const qreal x = line.cursorToX(offset);
        row.layout->drawCursor(painter, QPointF(caretXInRow(x) - x, 0), offset, caretWidth_);
    }
}

qsizetype RowView::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    const qsizetype rows = rows_.totalRows();
    const qsizetype end = store_.length();
    const qreal y = point.y() - Margin;
    const qreal step = rowHeight();
    // How far each row's line reaches down, and its paragraph's box.
    const qreal reach = rows_.breaker().lineHeight();
    const qreal box = std::ceil(reach);
    const bool exact = accuracy == Qt::ExactHit;
    qsizetype row = qsizetype(std::floor(y / step));
    const auto startsParagraph = [&](qsizetype r) { return rows_.paragraphAtRow(r).row == 0; };
    // As Qt's layout finds it: the first paragraph whose box holds the point
    // and in it the first row whose line does, or else the end of the row
    // above the point; above all rows the text's start.
    if (row < 0)
        return exact ? -1 : 0;
    if (row >= 1 && row <= rows && y < qreal(row - 1) * step + reach) {
        --row;
    } else if (row >= 1 && row < rows && startsParagraph(row) && y <= qreal(row - 1) * step + box) {
        // The box of the paragraph above reaches the top of this row.
        return exact ? -1 : rowStart(row) - 1;
    }
    if (row >= rows)
        return exact ? -1 : end;
    if (y >= qreal(row) * step + reach) {
        if (exact)
            return -1;
        if (row + 1 >= rows)
            return end;
        return rowStart(row + 1) - (startsParagraph(row + 1) ? 1 : 0);
    }
    return hitInRow(layRowAt(row), point.x(), accuracy);
}

qsizetype RowView::hitInRow(const LaidRow &row, qreal x, Qt::HitTestAccuracy accuracy) const
{
    const QTextLine line = row.line();
    x -= row.layout->position().x();
    // Exact where Qt's layout finds it so: on the row's text, aligned.
    const QRectF onText = line.naturalTextRect();
    if (accuracy == Qt::ExactHit && (x < onText.left() || x > onText.right()))
        return -1;
    // White space Qt leaves out of a row's width (a tab past the edge) is
    // no target: right of the rest is the row's end, and on a row that is
    // not the paragraph's last, before the character that ends it.
    if (row.advance < line.horizontalAdvance() && x >= line.x() + row.advance) {
        const qsizetype end = row.start + row.size;
        return row.last ? end : end - 1;
    }
    // An exact hit is the character under the point, as Qt's layout finds
    // it for anchors; any other the nearest caret place.
    return row.start + line.xToCursor(x, accuracy == Qt::ExactHit
                                             ? QTextLine::CursorOnCharacter
                                             : QTextLine::CursorBetweenCharacters);
}

QRectF RowView::caretRect(qsizetype position) const
{
    const qsizetype paragraph = store_.paragraphAt(position);
    const int offset = int(position - store_.paragraphStart(paragraph));
    const LaidRow row = layRow(paragraph, rows_.rowOfOffset(paragraph, offset));
    const int inPreedit = holdsPreedit(row) && position == preedit_.position ? preedit_.caret : 0;
    const qreal x = row.line().cursorToX(int(position - row.start) + inPreedit);
    return {row.layout->position().x() + caretXInRow(x), row.top, qreal(caretWidth_), rowHeight()};
}

qreal RowView::cursorX(qsizetype position) const
{
    const qsizetype paragraph = store_.paragraphAt(position);
    const int offset = int(position - store_.paragraphStart(paragraph));
    const LaidRow row = layRow(paragraph, rows_.rowOfOffset(paragraph, offset));
    return row.line().cursorToX(int(position - row.start));
}

qsizetype RowView::positionAtX(qsizetype row, qreal x) const
{
    const LaidRow laid = layRowAt(row);
    return laid.start + laid.line().xToCursor(x);
}

qsizetype RowView::rowOf(qsizetype position) const
{
    const qsizetype paragraph = store_.paragraphAt(position);
    const int offset = int(position - store_.paragraphStart(paragraph));
    return rows_.firstRowOf(paragraph) + rows_.rowOfOffset(paragraph, offset);
}

qsizetype RowView::rowStart(qsizetype row) const
{
    const RowCounter::RowAt at = rows_.paragraphAtRow(row);
    return store_.paragraphStart(at.paragraph) +
           rows_.rows(at.paragraph, at.row, at.row + 1)[0].start;
}

qsizetype RowView::endOfRow(qsizetype position) const
{
    const qsizetype paragraph = store_.paragraphAt(position);
    const qsizetype paragraphStart = store_.paragraphStart(paragraph);
    const int row = rows_.rowOfOffset(paragraph, int(position - paragraphStart));
    if (row + 1 >= rows_.rowsOf(paragraph))
        return paragraphStart + store_.paragraphLength(paragraph);
    qsizetype end = paragraphStart + rows_.rows(paragraph, row + 1, row + 2)[0].start;
    if (store_.at(end - 1).isSpace())
        --end;
    return end;
}

} // namespace velmorath
