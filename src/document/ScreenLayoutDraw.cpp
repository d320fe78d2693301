#include "document/ScreenLayout.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

// The text area's painting and hit tests: paragraphs on screen as laid out,
// long ones a row at a time.
namespace velmorath {

// ---- painting and hit tests ------------------------------------------------

namespace {

QList<QTextLayout::FormatRange>
selectionsIn(const QTextBlock &block, QTextLayout *layout,
             const QAbstractTextDocumentLayout::PaintContext &context)
{
    QList<QTextLayout::FormatRange> ranges;
    const int position = block.position();
    const int length = block.length();
    for (const auto &selection : context.selections) {
        const int start = selection.cursor.selectionStart() - position;
        const int end = selection.cursor.selectionEnd() - position;
        if (start < length && end > 0 && end > start) {
            ranges.append({start, end - start, selection.format});
        } else if (!selection.cursor.hasSelection() &&
                   selection.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   block.contains(selection.cursor.position())) {
            const QTextLine line =
                layout->lineForTextPosition(selection.cursor.position() - position);
            int rangeLength = line.textLength();
            if (line.textStart() + rangeLength == length - 1)
                ++rangeLength;
            ranges.append({line.textStart(), rangeLength, selection.format});
        }
    }
    return ranges;
}

} // namespace

void ScreenLayout::draw(QPainter *painter, const PaintContext &context)
{
    QTextDocument *doc = document();
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(0, 0, Far, Far);
    // Nothing is painted in the side margins, the selection's mark of a
    // paragraph's end included, as in Qt's layout.
    const QRectF textClip = clip & QRectF(doc->documentMargin(), 0, std::min(rowWidth(), Far), Far);
    const int firstRow = std::max(0, int((clip.top() - doc->documentMargin()) / rowHeight()));
    QTextBlock block = doc->findBlockByLineNumber(std::min(firstRow, totalRows() - 1));
    if (!block.isValid())
        block = doc->begin();
    const int caretWidth = cursorWidth();

    painter->save();
    for (; block.isValid(); block = block.next()) {
        if (blockTop(block) > clip.bottom())
            break;
        if (!block.isVisible())
            continue;
        if (isLong(block)) {
            drawLong(painter, block, context, textClip, caretWidth);
            continue;
        }
        if (block.length() - 1 >= longParagraph_)
            continue;
        layOut(block);
        QTextLayout *layout = block.layout();
        painter->setPen(context.palette.color(QPalette::Text));
        layout->draw(painter, QPointF(0, 0), selectionsIn(block, layout, context), textClip);
        const int cursor = context.cursorPosition;
        if (cursor >= block.position() && cursor < block.position() + block.length())
            layout->drawCursor(painter, QPointF(0, 0), cursor - block.position(), caretWidth);
    }
    painter->restore();
    dropOldLayouts();
}

// The rows of a long paragraph that meet the clip, each laid out alone.
void ScreenLayout::drawLong(QPainter *painter, const QTextBlock &block, const PaintContext &context,
                            const QRectF &clip, int caretWidth) const
{
    const int rows = block.lineCount();
    const qreal top = blockTop(block);
    const int first = std::clamp(int(std::floor((clip.top() - top) / rowHeight())), 0, rows - 1);
    const int end =
        std::clamp(int(std::ceil((clip.bottom() - top) / rowHeight())) + 1, first + 1, rows);
    for (const RowText &row : rowsOf(block, first, end)) {
        qreal advance = 0;
        const auto layout = rowLayout(block, row, &advance);
        const int start = block.position() + row.start;
        const bool lastRow = row.row == rows - 1;
        // The paragraph's end counts as a character, for the selection.
        const int stop = start + row.size + 1;
        QList<QTextLayout::FormatRange> ranges;
        for (const auto &selection : context.selections) {
            const int from = std::max(selection.cursor.selectionStart(), start);
            const int to = std::min(selection.cursor.selectionEnd(), stop);
            if (to > from) {
                ranges.append({from - start, to - from, selection.format});
            } else if (!selection.cursor.hasSelection() &&
                       selection.format.hasProperty(QTextFormat::FullWidthSelection) &&
                       selection.cursor.position() >= start &&
                       selection.cursor.position() < stop - (lastRow ? 0 : 1)) {
                ranges.append({0, row.size + (lastRow ? 1 : 0), selection.format});
            }
        }
        painter->setPen(context.palette.color(QPalette::Text));
        // Qt's line leaves white space past the edge (a trailing tab) out
        // of its width, and so out of its selection.
        QRectF rowClip = clip;
        const QTextLine line = layout->lineAt(0);
        if (advance < line.horizontalAdvance())
            rowClip.setRight(std::min(clip.right(), layout->position().x() + line.x() + advance));
        layout->draw(painter, QPointF(0, 0), ranges, rowClip);
        const int cursor = context.cursorPosition;
        const int nextStart = start + row.size;
        if (cursor >= start && (cursor < nextStart || (lastRow && cursor == nextStart))) {
            // Moved to where the row's edge holds it, as Qt's line does.
            const qreal x = layout->lineAt(0).cursorToX(cursor - start);
            layout->drawCursor(painter, QPointF(caretXInRow(x) - x, 0), cursor - start, caretWidth);
        }
    }
}

int ScreenLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    const int rows = totalRows();
    const int end = document()->characterCount() - 1;
    const qreal y = point.y() - document()->documentMargin();
    const qreal step = rowHeight();
    // How far each row's line reaches down, and its paragraph's box.
    const qreal reach = breaker_ ? breaker_->lineHeight() : step;
    const qreal box = std::ceil(reach);
    int row = int(std::floor(y / step));
    // As Qt's layout finds it: the first paragraph whose box holds the point
    // and in it the first row whose line does, or else the end of the row
    // above the point; above all rows the text's start.
    if (row < 0)
        return accuracy == Qt::ExactHit ? -1 : 0;
    if (row >= 1 && y < (row - 1) * step + reach) {
        --row;
    } else if (row >= 1 && startsParagraph(row) && y <= (row - 1) * step + box) {
        // The box of the paragraph above reaches the top of this row.
        return accuracy == Qt::ExactHit ? -1 : (row < rows ? rowStart(row) - 1 : end);
    }
    if (row >= rows)
        return accuracy == Qt::ExactHit ? -1 : end;
    if (y >= row * step + reach) {
        if (accuracy == Qt::ExactHit)
            return -1;
        if (row + 1 >= rows)
            return end;
        return rowStart(row + 1) - (startsParagraph(row + 1) ? 1 : 0);
    }
    const QTextBlock block = document()->findBlockByLineNumber(row);
    if (!block.isValid())
        return -1;
    if (isLong(block))
        return hitLong(block, row - block.firstLineNumber(), point.x(), accuracy);
    layOut(block);
    QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineAt(row - block.firstLineNumber());
    if (!line.isValid())
        return block.position();
    const qreal x = point.x() - layout->position().x();
    // Exact where Qt's layout finds it so: on the row's text, aligned.
    const QRectF onText = line.naturalTextRect();
    if (accuracy == Qt::ExactHit && (x < onText.left() || x > onText.right()))
        return -1;
    return block.position() + line.xToCursor(x);
}

int ScreenLayout::hitLong(const QTextBlock &block, int row, qreal x,
                          Qt::HitTestAccuracy accuracy) const
{
    const RowText text = rowsOf(block, row, row + 1).front();
    qreal advance = 0;
    const auto layout = rowLayout(block, text, &advance);
    const QTextLine line = layout->lineAt(0);
    x -= layout->position().x();
    // Exact where Qt's layout finds it so: on the row's text, aligned.
    const QRectF onText = line.naturalTextRect();
    if (accuracy == Qt::ExactHit && (x < onText.left() || x > onText.right()))
        return -1;
    // White space Qt leaves out of a row's width (a tab past the edge) is
    // no target: right of the rest is the row's end, and on a row that is
    // not the paragraph's last, before the character that ends it.
    if (advance < line.horizontalAdvance() && x >= line.x() + advance) {
        const bool lastRow = text.text.size() <= text.size;
        const int end = block.position() + text.start + text.size;
        return lastRow ? end : previousCharacter(end);
    }
    return block.position() + text.start + line.xToCursor(x);
}

} // namespace velmorath
