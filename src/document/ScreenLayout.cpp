#include "document/ScreenLayout.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>

namespace velmorath {

namespace {

// Paragraphs whose layouts are kept; beyond this the least recently used
// half is dropped. A screen holds far fewer.
constexpr size_t KeptLayouts = 512;
// An edit touching no more paragraphs than this clears their layouts itself
// instead of relying on the document to have invalidated them.
constexpr int ClearedByEdit = 16;
constexpr qreal Far = 1e9;
// Characters read at once while counting rows.
constexpr int ChunkChars = 1 << 20;

QTextOption rowOption(const QTextDocument *document)
{
    QTextOption option = document->defaultTextOption();
    // Every row is cut at exactly the counted glyphs; alignment is placed by
    // hand, so the layout itself aligns nothing.
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

} // namespace

ScreenLayout::ScreenLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document) {}

ScreenLayout::~ScreenLayout() = default;

ScreenLayout::Key ScreenLayout::currentKey() const
{
    const QTextDocument *doc = document();
    return {doc->defaultFont(), doc->textWidth(), doc->documentMargin(),
            doc->defaultTextOption().tabStopDistance()};
}

qreal ScreenLayout::rowWidth() const
{
    const qreal width = document()->textWidth();
    if (width < 0)
        return Far;
    return std::max<qreal>(0, width - 2 * document()->documentMargin());
}

qreal ScreenLayout::rowHeight() const
{
    return breaker_ ? breaker_->rowHeight() : 1;
}

int ScreenLayout::totalRows() const
{
    const QTextBlock last = document()->lastBlock();
    return last.firstLineNumber() + last.lineCount();
}

qreal ScreenLayout::blockTop(const QTextBlock &block) const
{
    return document()->documentMargin() + block.firstLineNumber() * rowHeight();
}

QSizeF ScreenLayout::documentSize() const
{
    const qreal margin = document()->documentMargin();
    const qreal width = document()->textWidth() < 0 ? rowWidth() : document()->textWidth();
    return {width, 2 * margin + totalRows() * rowHeight()};
}

QRectF ScreenLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame())
        return {};
    return {QPointF(0, 0), documentSize()};
}

// ---- counting --------------------------------------------------------------

// Recounts the rows of first..last (to the end when last is invalid); true
// when any count changed. The text is read a run of paragraphs at a time,
// which costs far less than asking each paragraph for its own.
bool ScreenLayout::recount(QTextBlock block, const QTextBlock &last) const
{
    bool changed = false;
    const int end = last.isValid() ? last.blockNumber() : INT_MAX;
    int number = block.blockNumber();
    QTextCursor reader(document());
    while (block.isValid() && number <= end) {
        const int start = block.position();
        int length = 0;
        int chunkEnd = number;
        for (QTextBlock next = block; next.isValid() && chunkEnd <= end && length < ChunkChars;
             next = next.next(), ++chunkEnd)
            length += next.length();
        // A cursor asks the layout for the paragraph it lands in; reading
        // needs no layout.
        reading_ = true;
        reader.setPosition(start);
        reader.setPosition(start + length - 1, QTextCursor::KeepAnchor);
        reading_ = false;
        const QString text = reader.selectedText();
        qsizetype offset = 0;
        for (; number < chunkEnd; block = block.next(), ++number) {
            const int size = block.length() - 1;
            const int rows = breaker_->countRows(QStringView(text).mid(offset, size));
            offset += size + 1;
            if (block.lineCount() != rows) {
                block.setLineCount(rows);
                changed = true;
            }
        }
    }
    return changed;
}

void ScreenLayout::recountAll()
{
    revision_ = document()->revision();
    length_ = document()->characterCount();
    forget(true);
    const Key key = currentKey();
    if (breaker_ && key.font == key_.font && key.tabStop == key_.tabStop)
        breaker_->setWidth(rowWidth());
    else
        breaker_ = std::make_unique<RowBreaker>(key.font, rowWidth());
    key_ = key;
    recount(document()->begin(), QTextBlock());
}

void ScreenLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    if (!breaker_ || currentKey() != key_) {
        recountAll();
        emit documentSizeChanged(documentSize());
        emit update(QRectF(0, 0, Far, Far));
        return;
    }
    // A request to lay everything out again (the widget resized, say) while
    // neither the text nor the key changed: no row moves.
    const int revision = doc->revision();
    const int length = doc->characterCount();
    const bool sameText = revision == revision_ && length == length_;
    revision_ = revision;
    length_ = length;
    if (sameText && from == 0 && charsRemoved == 0 && charsAdded == length) {
        emit update(QRectF(0, 0, Far, Far));
        return;
    }
    shiftRemembered(from, charsRemoved, charsAdded);
    const QTextBlock first = doc->findBlock(from);
    QTextBlock last = doc->findBlock(from + charsAdded);
    if (!last.isValid())
        last = doc->lastBlock();
    if (!first.isValid())
        return;
    if (last.blockNumber() - first.blockNumber() < ClearedByEdit) {
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            block.layout()->clearLayout();
            if (block == last)
                break;
        }
    }
    const int rowsBefore = totalRows();
    const bool moved = recount(first, last);
    if (totalRows() != rowsBefore)
        emit documentSizeChanged(documentSize());
    const qreal top = blockTop(first);
    const qreal bottom = moved ? Far : blockTop(last) + last.lineCount() * rowHeight();
    emit update(QRectF(0, top, Far, bottom - top));
}

// ---- laying out ------------------------------------------------------------

void ScreenLayout::layOut(const QTextBlock &block) const
{
    if (reading_)
        return;
    if (!breaker_)
        const_cast<ScreenLayout *>(this)->recountAll();
    QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0) {
        breaker_->breakRows(block.text(), rows_);
        placeLines(block, layout);
    }
    layout->setPosition(QPointF(document()->documentMargin(), blockTop(block)));
    remember(block);
}

// Builds the block's lines at the counted breaks. Should Qt cut a row
// elsewhere (a script it shapes into clusters, say), its own breaks are
// taken and the block's count follows them.
void ScreenLayout::placeLines(const QTextBlock &block, QTextLayout *layout) const
{
    const qreal width = rowWidth();
    const qreal height = rowHeight();
    const Qt::Alignment alignment = block.blockFormat().alignment();
    layout->setTextOption(rowOption(document()));
    layout->beginLayout();
    int start = 0;
    bool agrees = true;
    for (size_t i = 0; i < rows_.size(); ++i) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            agrees = false;
            break;
        }
        const RowBreaker::Row &row = rows_[i];
        if (row.spacesOnly)
            line.setNumColumns(row.glyphs, 0);
        else
            line.setNumColumns(row.glyphs);
        if (line.textStart() != start || line.textLength() != row.length)
            agrees = false;
        start += row.length;
        qreal x = 0;
        if (alignment & Qt::AlignRight)
            x = width - line.horizontalAdvance();
        else if (alignment & Qt::AlignHCenter)
            x = (width - line.horizontalAdvance()) / 2;
        line.setPosition(QPointF(std::max<qreal>(0, x), qreal(i) * height));
    }
    layout->endLayout();
    if (!agrees)
        layOutByQt(block, layout);
}

void ScreenLayout::layOutByQt(const QTextBlock &block, QTextLayout *layout) const
{
    QTextOption option = rowOption(document());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(block.blockFormat().alignment());
    layout->setTextOption(option);
    layout->beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rowWidth());
        line.setPosition(QPointF(0, i * rowHeight()));
    }
    layout->endLayout();
    if (block.lineCount() != layout->lineCount()) {
        QTextBlock(block).setLineCount(layout->lineCount());
        auto *self = const_cast<ScreenLayout *>(this);
        emit self->documentSizeChanged(documentSize());
        emit self->update(QRectF(0, blockTop(block), Far, Far));
    }
}

QRectF ScreenLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid())
        return {};
    layOut(block);
    return {QPointF(document()->documentMargin(), blockTop(block)),
            QSizeF(rowWidth(), block.lineCount() * rowHeight())};
}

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
    const int firstRow = std::max(0, int((clip.top() - doc->documentMargin()) / rowHeight()));
    QTextBlock block = doc->findBlockByLineNumber(std::min(firstRow, totalRows() - 1));
    if (!block.isValid())
        block = doc->begin();
    bool ok = false;
    int cursorWidth = property("cursorWidth").toInt(&ok);
    if (!ok)
        cursorWidth = 1;

    painter->save();
    for (; block.isValid(); block = block.next()) {
        if (blockTop(block) > clip.bottom())
            break;
        if (!block.isVisible())
            continue;
        layOut(block);
        QTextLayout *layout = block.layout();
        painter->setPen(context.palette.color(QPalette::Text));
        layout->draw(painter, QPointF(0, 0), selectionsIn(block, layout, context), clip);
        const int cursor = context.cursorPosition;
        if (cursor >= block.position() && cursor < block.position() + block.length())
            layout->drawCursor(painter, QPointF(0, 0), cursor - block.position(), cursorWidth);
    }
    painter->restore();
    dropOldLayouts();
}

int ScreenLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    const int rows = totalRows();
    int row = int(std::floor((point.y() - document()->documentMargin()) / rowHeight()));
    if (row < 0 || row >= rows) {
        if (accuracy == Qt::ExactHit)
            return -1;
        row = std::clamp(row, 0, rows - 1);
    }
    const QTextBlock block = document()->findBlockByLineNumber(row);
    if (!block.isValid())
        return -1;
    layOut(block);
    QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineAt(row - block.firstLineNumber());
    if (!line.isValid())
        return block.position();
    const qreal x = point.x() - layout->position().x();
    if (accuracy == Qt::ExactHit && (x < line.x() || x > line.x() + line.naturalTextWidth()))
        return -1;
    return block.position() + line.xToCursor(x);
}

// ---- keeping few layouts ---------------------------------------------------

void ScreenLayout::remember(const QTextBlock &block) const
{
    laidOut_[block.fragmentIndex()] = {block.position(), ++clock_};
    if (laidOut_.size() > 2 * KeptLayouts)
        dropOldLayouts();
}

// Keeps the remembered positions in step with an edit. Paragraphs inside the
// changed text may be gone; the document has invalidated their layouts if
// not, so they are only forgotten.
void ScreenLayout::shiftRemembered(int from, int removed, int added)
{
    for (auto it = laidOut_.begin(); it != laidOut_.end();) {
        int &position = it->second.position;
        if (position > from + removed) {
            position += added - removed;
        } else if (removed > 0 && position >= from) {
            it = laidOut_.erase(it);
            continue;
        } else if (removed == 0 && position > from) {
            position += added;
        }
        ++it;
    }
}

// Clears (when asked) the layouts of remembered paragraphs still alive, and
// forgets them all.
void ScreenLayout::forget(bool clearLayouts) const
{
    if (clearLayouts) {
        for (const auto &[index, remembered] : laidOut_) {
            const QTextBlock block = document()->findBlock(remembered.position);
            if (block.isValid() && block.fragmentIndex() == index &&
                block.position() == remembered.position)
                block.layout()->clearLayout();
        }
    }
    laidOut_.clear();
}

void ScreenLayout::dropOldLayouts() const
{
    if (laidOut_.size() <= KeptLayouts)
        return;
    std::vector<quint64> ages;
    ages.reserve(laidOut_.size());
    for (const auto &entry : laidOut_)
        ages.push_back(entry.second.used);
    std::nth_element(ages.begin(), ages.begin() + KeptLayouts / 2, ages.end());
    const quint64 oldest = ages[KeptLayouts / 2];
    for (auto it = laidOut_.begin(); it != laidOut_.end();) {
        if (it->second.used >= oldest) {
            ++it;
            continue;
        }
        const QTextBlock block = document()->findBlock(it->second.position);
        if (block.isValid() && block.fragmentIndex() == it->first &&
            block.position() == it->second.position)
            block.layout()->clearLayout();
        it = laidOut_.erase(it);
    }
}

} // namespace velmorath
