#include "document/ScreenLayout.h"

#include <QPainter>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#if __has_include(<QtGui/private/qtextengine_p.h>)
#include <QtGui/private/qtextengine_p.h>
#define VELMORATH_TEXT_ENGINE 1
#endif

namespace velmorath {

namespace {

// Paragraphs whose layouts are kept; beyond this the least recently used
// half is dropped. A screen holds far fewer.
constexpr size_t KeptLayouts = 512;
// A remembered paragraph whose place an edit lost: its lines are not used.
constexpr int Unplaced = -1;
// Characters read at once while counting rows.
constexpr int ChunkChars = 1 << 20;

// Characters read around a run of rows of a long paragraph: break
// opportunities depend on the text next to them.
constexpr int Context = 256;
// Characters first read when an edit re-breaks the rows of a long paragraph.
constexpr int FirstWindow = 4096;
// Characters looked at for a cluster of characters that move as one.
constexpr int ClusterReach = 64;
// Characters first read on each side of a double-click for its word.
constexpr int WordReach = 256;

// A long paragraph's row starts, kept with it by the document. When the
// document deletes the paragraph (joining it to another), its rows go to
// the layout, which may still use them.
class LongRows : public QTextBlockUserData, public ScreenLayout::KeptRows {
public:
    explicit LongRows(ScreenLayout *owner) : owner_(owner) {}
    ~LongRows() override
    {
        if (owner_)
            owner_->keepOrphan(std::move(*this));
    }

private:
    QPointer<ScreenLayout> owner_;
};

LongRows *longRowsOf(const QTextBlock &block)
{
    return dynamic_cast<LongRows *>(block.userData());
}

// Qt's cursor asks a paragraph's layout which of its lines holds a position
// after every edit, and a layout that has not analysed its text first
// analyses the scripts and directions of the whole paragraph: a tenth of a
// second per megabyte, on every key. A long paragraph's own layout never
// gets lines, so it is given its text with a finished analysis of one run
// instead; the answer (no line) comes at once, and what reads the analysis
// further (word moves) still gets the paragraph's real text.
void skipAnalysis(const QTextBlock &block)
{
#ifdef VELMORATH_TEXT_ENGINE
    const QTextEngine *engine = block.layout()->engine();
    if (engine->layoutData && !engine->layoutData->items.isEmpty())
        return;
    engine->validate();
    QScriptAnalysis analysis{};
    analysis.script = QChar::Script_Common;
    engine->layoutData->items.append(QScriptItem(0, analysis));
#else
    Q_UNUSED(block);
#endif
}

// Where an aligned row starts, as Qt's layout aligns a line: in 26.6 fixed
// point, the width truncated and the room halved by truncating, so that
// glyphs land on the same fractions of a pixel.
qreal alignedX(Qt::Alignment alignment, qreal width, qreal advance)
{
    const qint64 room = qint64(width * 64) - qint64(advance * 64);
    qint64 x = 0;
    if (alignment & Qt::AlignRight)
        x = room;
    else if (alignment & Qt::AlignHCenter)
        x = room / 2;
    return qreal(std::max<qint64>(0, x)) / 64;
}

// The width by which Qt aligns a row of `size` characters from `from` of the
// line's text. White space that ends a row is left out: spaces always, a tab
// (and the spaces before it) only where it passes the edge. The paragraph's
// last row keeps all of it where it fits.
qreal alignedAdvance(const QTextLine &line, QStringView text, int from, int size, bool lastRow,
                     qreal width)
{
    qreal advance = line.horizontalAdvance();
    if (lastRow && advance <= width)
        return advance;
    int end = size;
    for (bool tab = false; end > 0; --end) {
        const QChar c = text[from + end - 1];
        if (!c.isSpace() || c.decompositionTag() == QChar::NoBreak)
            break;
        tab = tab || c == QLatin1Char('\t');
        if (tab && line.cursorToX(from + end) <= width)
            break;
    }
    if (end > 0 && end < size)
        advance = line.cursorToX(from + end);
    return advance;
}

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
    while (block.isValid() && number <= end) {
        const int start = block.position();
        int length = 0;
        int chunkEnd = number;
        for (QTextBlock next = block; next.isValid() && chunkEnd <= end && length < ChunkChars;
             next = next.next(), ++chunkEnd)
            length += next.length();
        const QString text = textAt(start, length - 1);
        qsizetype offset = 0;
        for (; number < chunkEnd; block = block.next(), ++number) {
            const int size = block.length() - 1;
            const QStringView paragraph = QStringView(text).mid(offset, size);
            int rows;
            std::int32_t needed = -1;
            if (size >= longParagraph_) {
                rows = countLong(block, paragraph);
            } else {
                rows = breaker_->countRows(paragraph, &needed);
                if (block.userData())
                    block.setUserData(nullptr);
            }
            // The width a one-row paragraph needs: another width that holds
            // it needs no text read again.
            block.setUserState(needed);
            offset += size + 1;
            if (block.lineCount() != rows) {
                block.setLineCount(rows);
                changed = true;
            }
        }
    }
    return changed;
}

int ScreenLayout::countLong(const QTextBlock &block, QStringView text) const
{
    std::vector<RowBreaker::Row> rows;
    breaker_->breakRows(text, rows);
    auto data = std::make_unique<LongRows>(const_cast<ScreenLayout *>(this));
    data->starts.reserve(rows.size());
    int start = 0;
    for (const RowBreaker::Row &row : rows) {
        data->starts.push_back(start);
        start += row.length;
    }
    data->length = int(text.size());
    QTextBlock(block).setUserData(data.release());
    skipAnalysis(block);
    return int(rows.size());
}

// Re-breaks the rows of a long paragraph after an edit, from the row above
// the edit until a row starts where a row started before it (past the
// changed text); the rows after it are the old ones, moved. `old` describes
// the paragraph's text before the edit, which replaced `removed` characters
// at `from` by `added` ones. False when it cannot describe it.
bool ScreenLayout::rebreakLong(const QTextBlock &block, const KeptRows &old, int from, int removed,
                               int added) const
{
    const int length = block.length() - 1;
    if (length < longParagraph_ || old.starts.empty() || old.length != length - added + removed)
        return false;
    const std::vector<int> &starts = old.starts;
    const int shift = added - removed;
    const int changedEnd = from + added;
    const auto above = std::upper_bound(starts.begin(), starts.end(), from) - starts.begin() - 2;
    const size_t kept = size_t(std::max<std::ptrdiff_t>(0, above));
    std::vector<int> fresh;
    size_t resume = starts.size();
    int start = starts[kept];
    int window = FirstWindow;
    std::vector<RowBreaker::Row> rows;
    for (bool done = false; !done;) {
        const int begin = std::max(0, start - Context);
        const int end = int(std::min<qint64>(length, qint64(start) + window));
        const bool last = end == length;
        const QString text = textAt(block.position() + begin, end - begin);
        rows.clear();
        breaker_->breakRowsFrom(text, start - begin, last ? end - begin : end - begin - Context,
                                last, rows);
        // The last row may end differently once more text is read.
        if (!last && !rows.empty())
            rows.pop_back();
        if (rows.empty()) {
            window *= 2;
            continue;
        }
        for (const RowBreaker::Row &row : rows) {
            if (start >= changedEnd + Context) {
                const auto same =
                    std::lower_bound(starts.begin() + kept, starts.end(), start - shift);
                if (same != starts.end() && *same == start - shift) {
                    resume = size_t(same - starts.begin());
                    done = true;
                    break;
                }
            }
            fresh.push_back(start);
            start += row.length;
        }
        done = done || last;
    }
    auto data = std::make_unique<LongRows>(const_cast<ScreenLayout *>(this));
    data->starts.reserve(kept + fresh.size() + (starts.size() - resume));
    data->starts.insert(data->starts.end(), starts.begin(), starts.begin() + kept);
    data->starts.insert(data->starts.end(), fresh.begin(), fresh.end());
    for (size_t i = resume; i < starts.size(); ++i)
        data->starts.push_back(starts[i] + shift);
    data->length = length;
    QTextBlock(block).setLineCount(int(data->starts.size()));
    QTextBlock(block).setUserState(-1);
    // The old rows may be the block's own: replaced last.
    QTextBlock(block).setUserData(data.release());
    skipAnalysis(block);
    return true;
}

// Row starts of a part of a paragraph that was a paragraph of its own before
// an edit joined them: its kept rows, or found again when it was short.
bool ScreenLayout::partRows(const QTextBlock &block, int offset, int length, KeptRows &rows) const
{
    if (rows.length == length && !rows.starts.empty())
        return true;
    if (length >= longParagraph_)
        return false;
    std::vector<RowBreaker::Row> shapes;
    breaker_->breakRows(textAt(block.position() + offset, length), shapes);
    rows.starts.clear();
    int start = 0;
    for (const RowBreaker::Row &row : shapes) {
        rows.starts.push_back(start);
        start += row.length;
    }
    rows.length = length;
    return true;
}

// Edits that touch long paragraphs: inside one, splitting one (a paragraph
// break typed into it) and joining two (the break between them deleted).
// False leaves the edit to a plain recount.
bool ScreenLayout::recountLong(const QTextBlock &first, const QTextBlock &last, int from,
                               int removed, int added, bool *moved) const
{
    const int offset = from - first.position();
    const int rowsBefore = totalRows();
    LongRows *own = longRowsOf(first);
    if (first == last) {
        const int length = first.length() - 1;
        if (own && own->length == length - added + removed) {
            if (!rebreakLong(first, *own, offset, removed, added))
                return false;
            *moved = totalRows() != rowsBefore;
            return true;
        }
        // Two paragraphs joined: one's rows stayed with the paragraph, the
        // other's went to the orphan.
        if (removed != 1 || added != 0 || length < longParagraph_)
            return false;
        const KeptRows kept = own ? KeptRows{own->starts, own->length} : KeptRows{};
        KeptRows head, tail;
        for (const KeptRows *rows : {&kept, &orphan_}) {
            if (rows->length == offset && head.length < 0)
                head = *rows;
            else if (rows->length == length - offset)
                tail = *rows;
        }
        // Two halves of one length: which rows are whose is not known.
        if (offset == length - offset)
            return false;
        if (!partRows(first, 0, offset, head) || !partRows(first, offset, length - offset, tail))
            return false;
        KeptRows joined = std::move(head);
        for (const int start : tail.starts)
            joined.starts.push_back(offset + start);
        joined.length = length;
        *moved = true;
        return rebreakLong(first, joined, offset, 0, 0);
    }
    // A paragraph split: the first part keeps the old rows.
    const int span = last.position() + last.length() - 1 - first.position();
    if (!own || own->length != span - added + removed)
        return false;
    const KeptRows old{own->starts, own->length};
    const int firstLength = first.length() - 1;
    const int lastLength = last.length() - 1;
    const int tailAdded = lastLength - (old.length - offset - removed);
    if (!rebreakLong(first, old, offset, old.length - offset, firstLength - offset))
        recount(first, first);
    if (first.next() != last)
        recount(first.next(), last.previous());
    if (!rebreakLong(last, old, 0, offset + removed, tailAdded))
        recount(last, last);
    *moved = true;
    return true;
}

// Text of the document, read without laying anything out.
QString ScreenLayout::textAt(int position, int length) const
{
    // A cursor asks the layout for the paragraph it lands in, and that
    // paragraph's own layout for the line; reading needs neither.
    for (const int end : {position, position + length}) {
        const QTextBlock block = document()->findBlock(end);
        if (block.length() - 1 >= longParagraph_)
            skipAnalysis(block);
    }
    QTextCursor reader(document());
    reading_ = true;
    reader.setPosition(position);
    reader.setPosition(position + length, QTextCursor::KeepAnchor);
    reading_ = false;
    return reader.selectedText();
}

void ScreenLayout::countAhead(QStringView piece)
{
    if (!breaker_)
        recountAll();
    if (!ahead_)
        ahead_ = std::make_unique<CountedAhead>(CountedAhead{currentKey(), {}, {}, false});
    // Where the document's cursor starts a new paragraph in inserted text.
    qsizetype start = 0;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator && c != 0xfdd0 &&
            c != 0xfdd1)
            continue;
        const QStringView text = piece.sliced(start, i - start);
        if (ahead_->carry.isEmpty() && !ahead_->carryIsLong) {
            countAheadParagraph(text);
        } else {
            ahead_->carry += text;
            countAheadParagraph(ahead_->carry);
        }
        ahead_->carry.clear();
        ahead_->carryIsLong = false;
        if (c == u'\r' && i + 1 < piece.size() && piece[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A paragraph too long to be counted ahead is not kept either.
    if (!ahead_->carryIsLong) {
        ahead_->carry += piece.sliced(start);
        if (ahead_->carry.size() >= longParagraph_) {
            ahead_->carry.clear();
            ahead_->carryIsLong = true;
        }
    }
}

void ScreenLayout::forgetCountsAhead()
{
    ahead_.reset();
}

void ScreenLayout::countAheadParagraph(QStringView text)
{
    if (ahead_->carryIsLong || text.size() >= longParagraph_) {
        ahead_->counts.emplace_back(-1, -1);
        return;
    }
    std::int32_t needed = -1;
    const int rows = breaker_->countRows(text, &needed);
    ahead_->counts.emplace_back(rows, needed);
}

// After a load counted ahead: its counts for the whole document, when they
// were counted for this layout and cover every paragraph.
// With anyWidth, counts made at another width of the same font are taken
// too: what they say of one-row paragraphs (the width each needs) still
// holds, and a recount at the new width follows.
bool ScreenLayout::takeCountsAhead(bool anyWidth)
{
    if (!ahead_)
        return false;
    countedAhead_ = 0;
    // The last paragraph has no separator after it.
    countAheadParagraph(ahead_->carry);
    const std::unique_ptr<CountedAhead> ahead = std::move(ahead_);
    QTextDocument *doc = document();
    const auto sameBut = [](Key a, const Key &b, bool width) {
        if (width)
            a.width = b.width;
        return a == b;
    };
    if (!sameBut(ahead->key, key_, anyWidth) || !sameBut(currentKey(), key_, anyWidth) ||
        int(ahead->counts.size()) != doc->blockCount())
        return false;
    size_t i = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++i) {
        const auto [rows, needed] = ahead->counts[i];
        if (rows < 0) {
            recount(block, block);
            continue;
        }
        if (block.userData())
            block.setUserData(nullptr);
        block.setLineCount(rows);
        block.setUserState(needed);
    }
    countedAhead_ = int(ahead->counts.size());
    return true;
}

void ScreenLayout::recountAll()
{
    revision_ = document()->revision();
    length_ = document()->characterCount();
    forget(true);
    const Key key = currentKey();
    const bool widthOnly = breaker_ && key.font == key_.font && key.tabStop == key_.tabStop;
    key_ = key;
    if (!widthOnly) {
        breaker_ = std::make_unique<RowBreaker>(key.font, rowWidth());
        recount(document()->begin(), QTextBlock());
        return;
    }
    breaker_->setWidth(rowWidth());
    // Paragraphs known to fit one row at the new width keep one row; runs
    // of the others are counted again.
    for (QTextBlock block = document()->begin(); block.isValid();) {
        if (breaker_->fitsWidth(block.userState())) {
            if (block.lineCount() != 1)
                block.setLineCount(1);
            block = block.next();
            continue;
        }
        QTextBlock last = block;
        for (QTextBlock next = block.next();
             next.isValid() && !breaker_->fitsWidth(next.userState()); next = next.next())
            last = next;
        recount(block, last);
        block = last.next();
    }
}

void ScreenLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    if (!breaker_ || currentKey() != key_) {
        // A load whose end finds the scroll bar shown: its counts ahead hold
        // what the new width needs. Otherwise the width a changed paragraph
        // needed was measured on its old text.
        const bool wholeText = from == 0 && !doc->findBlock(charsAdded).next().isValid();
        if (!(breaker_ && wholeText && takeCountsAhead(true))) {
            for (QTextBlock block = doc->findBlock(from);
                 block.isValid() && block.position() <= from + charsAdded; block = block.next())
                block.setUserState(-1);
        }
        ahead_.reset();
        recountAll();
        // Rows replaced by the recount were left as an orphan: they are
        // another key's.
        orphan_ = {};
        reportSize(true);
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
    // The document keeps a changed paragraph's lines; the ones between these
    // two are new or lost their remembered place.
    first.layout()->clearLayout();
    last.layout()->clearLayout();
    bool moved = false;
    if (first == doc->begin() && last == doc->lastBlock() && takeCountsAhead())
        moved = true;
    else if (!recountLong(first, last, from, charsRemoved, charsAdded, &moved))
        moved = recount(first, last);
    orphan_ = {};
    ahead_.reset();
    // Paragraphs inserted or deleted move the rows below them too.
    moved = moved || totalRows() != reportedRows_;
    reportSize();
    const qreal top = blockTop(first);
    const qreal bottom = moved ? Far : blockTop(last) + last.lineCount() * rowHeight();
    emit update(QRectF(0, top, Far, bottom - top));
}

// Tells the view of a new height. The rows before an edit are no guide:
// the document gives a paragraph it inserts one row before the layout hears
// of it, and takes a deleted one's rows away.
void ScreenLayout::reportSize(bool always) const
{
    const int rows = totalRows();
    if (rows == reportedRows_ && !always)
        return;
    reportedRows_ = rows;
    emit const_cast<ScreenLayout *>(this)->documentSizeChanged(documentSize());
}

// ---- laying out ------------------------------------------------------------

void ScreenLayout::setLongParagraph(int characters)
{
    longParagraph_ = std::max(1, characters);
    breaker_.reset();
    documentChanged(0, 0, document()->characterCount());
}

bool ScreenLayout::isLong(const QTextBlock &block) const
{
    if (!breaker_ && !reading_)
        const_cast<ScreenLayout *>(this)->recountAll();
    const LongRows *data = longRowsOf(block);
    return data && data->length == block.length() - 1 && data->length >= longParagraph_;
}

void ScreenLayout::layOut(const QTextBlock &block) const
{
    if (reading_)
        return;
    if (!breaker_)
        const_cast<ScreenLayout *>(this)->recountAll();
    // A long paragraph not counted yet (the document tells of edits only
    // at the end of an edit block) is laid out as little as a counted one.
    if (block.length() - 1 >= longParagraph_)
        return;
    QTextLayout *layout = block.layout();
    // Lines are trusted only where this layout placed them and no edit has
    // touched the paragraph since: the document keeps an edited paragraph's
    // old lines.
    const auto known = laidOut_.find(block.fragmentIndex());
    const bool placed = known != laidOut_.end() && known->second.position == block.position();
    if (!placed || layout->lineCount() == 0)
        placeLines(block, layout);
    layout->setPosition(QPointF(document()->documentMargin(), blockTop(block)));
    remember(block);
}

// Builds the block's lines at the counted breaks, for paragraphs with rows
// cut at RowBreaker::MaxRowChars, where Qt's own breaks would differ on
// purpose. Should Qt cut a row elsewhere, its own breaks are taken.
void ScreenLayout::placeCountedLines(const QTextBlock &block, QTextLayout *layout) const
{
    std::vector<RowBreaker::Row> rows;
    const QString text = block.text();
    breaker_->breakRows(text, rows);
    const qreal width = rowWidth();
    const qreal height = rowHeight();
    const Qt::Alignment alignment = block.blockFormat().alignment();
    layout->setTextOption(rowOption(document()));
    layout->beginLayout();
    int start = 0;
    bool agrees = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            agrees = false;
            break;
        }
        line.setLeadingIncluded(true);
        const RowBreaker::Row &row = rows[i];
        if (row.spacesOnly)
            line.setNumColumns(row.glyphs, 0);
        else
            line.setNumColumns(row.glyphs);
        if (line.textStart() != start || line.textLength() != row.length)
            agrees = false;
        const qreal advance =
            alignedAdvance(line, text, start, row.length, i + 1 == rows.size(), width);
        start += row.length;
        line.setPosition(QPointF(alignedX(alignment, width, advance), qreal(i) * height));
    }
    layout->endLayout();
    if (!agrees)
        placeLines(block, layout, false);
}

// Lays a paragraph on screen out as Qt's document layout does, so that its
// lines are Qt's to the pixel (trailing spaces, tabs, selections). Should
// Qt break it into other rows than were counted, its count follows. A line
// longer than a row may hold (characters without width) is cut as counted.
void ScreenLayout::placeLines(const QTextBlock &block, QTextLayout *layout, bool capRows) const
{
    QTextOption option = rowOption(document());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A paragraph without an alignment of its own is left-aligned, as Qt's
    // document layout takes it; a layout without one lays tabs out as
    // characters without width.
    Qt::Alignment alignment = block.blockFormat().alignment();
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= Qt::AlignLeft;
    option.setAlignment(alignment);
    layout->setTextOption(option);
    layout->beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(rowWidth());
        if (line.naturalTextWidth() > rowWidth()) {
            // As Qt's document layout takes a line wider than the row (a tab
            // at its end past the edge): again breaking anywhere, then as
            // wide as it is; and from there on, breaking at words only.
            option.setWrapMode(QTextOption::WrapAnywhere);
            layout->setTextOption(option);
            line.setLineWidth(std::max(line.naturalTextWidth(), rowWidth()));
            option.setWrapMode(QTextOption::WordWrap);
            layout->setTextOption(option);
        }
        line.setPosition(QPointF(0, i * rowHeight()));
        if (capRows && line.textLength() > RowBreaker::MaxRowChars) {
            layout->endLayout();
            placeCountedLines(block, layout);
            return;
        }
    }
    layout->endLayout();
    if (block.lineCount() != layout->lineCount()) {
        QTextBlock(block).setLineCount(layout->lineCount());
        QTextBlock(block).setUserState(-1);
        // Told once the caller is done: the view answers a new height by
        // showing its scroll bar, which lays everything out again at a new
        // width, and this paragraph with it.
        auto *self = const_cast<ScreenLayout *>(this);
        QMetaObject::invokeMethod(
            self,
            [self] {
                self->reportSize();
                emit self->update(QRectF(0, 0, Far, Far));
            },
            Qt::QueuedConnection);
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

// ---- rows of long paragraphs ----------------------------------------------

std::vector<int> ScreenLayout::rowStarts(const QTextBlock &block) const
{
    if (isLong(block))
        return longRowsOf(block)->starts;
    if (block.length() - 1 >= longParagraph_)
        return {0};
    layOut(block);
    std::vector<int> starts;
    const QTextLayout *layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i)
        starts.push_back(layout->lineAt(i).textStart());
    return starts;
}

ScreenLayout::RowPlace ScreenLayout::rowPlace(const QTextBlock &block, int offset) const
{
    if (isLong(block)) {
        const std::vector<int> &starts = longRowsOf(block)->starts;
        const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
        const int row = int(std::max<std::ptrdiff_t>(0, after - starts.begin() - 1));
        return {row, starts[size_t(row)], after == starts.end() ? block.length() - 1 : *after};
    }
    if (block.length() - 1 >= longParagraph_)
        return {0, 0, block.length() - 1};
    layOut(block);
    const QTextLine line = block.layout()->lineForTextPosition(offset);
    if (!line.isValid())
        return {0, 0, block.length() - 1};
    return {line.lineNumber(), line.textStart(), line.textStart() + line.textLength()};
}

// The text and breaks of rows first..end-1 of a long paragraph.
std::vector<ScreenLayout::RowText> ScreenLayout::rowsOf(const QTextBlock &block, int first,
                                                        int end) const
{
    const std::vector<int> &starts = longRowsOf(block)->starts;
    const int length = block.length() - 1;
    auto startOf = [&](int row) { return row < int(starts.size()) ? starts[size_t(row)] : length; };
    const int from = startOf(first);
    const int to = startOf(end);
    const int begin = std::max(0, from - Context);
    const int stop = std::min(length, to + Context);
    const QString text = textAt(block.position() + begin, stop - begin);
    std::vector<RowBreaker::Row> shapes;
    breaker_->breakRowsFrom(text, from - begin, to - begin, stop == length, shapes);
    std::vector<RowText> rows;
    for (int row = first; row < end; ++row) {
        const int start = startOf(row);
        const int size = startOf(row + 1) - start;
        RowBreaker::Row shape{size, INT_MAX, false};
        const size_t i = size_t(row - first);
        // Rows are found again the way they were counted; should they
        // differ, the kept starts rule and the row is shown whole.
        if (i < shapes.size() && shapes[i].length == size)
            shape = shapes[i];
        const bool last = row + 1 >= int(starts.size());
        rows.push_back({row, start, size, text.mid(start - begin, size + (last ? 0 : 1)), shape});
    }
    return rows;
}

std::unique_ptr<QTextLayout> ScreenLayout::rowLayout(const QTextBlock &block, const RowText &row,
                                                     qreal *advanceOut) const
{
    auto layout = std::make_unique<QTextLayout>(row.text, breaker_->font());
    layout->setTextOption(rowOption(document()));
    layout->setCacheEnabled(true);
    layout->beginLayout();
    const auto cut = [&](int columns) {
        QTextLine line = layout->createLine();
        line.setLeadingIncluded(true);
        if (row.shape.spacesOnly)
            line.setNumColumns(columns, 0);
        else
            line.setNumColumns(columns);
        return line;
    };
    QTextLine line = cut(row.shape.glyphs);
    // A tab counts as many columns as its width holds; one that follows a
    // row ending in white space is taken in as well when its columns
    // overflow. Fewer columns then cut the row where it was counted.
    for (int columns = row.shape.glyphs, tries = 0; line.textLength() != row.size && tries < 32;
         ++tries) {
        columns += line.textLength() > row.size ? -1 : row.size - line.textLength();
        layout->endLayout();
        layout->beginLayout();
        line = cut(std::max(1, columns));
    }
    const qreal width = rowWidth();
    const Qt::Alignment alignment = block.blockFormat().alignment();
    const qreal advance =
        alignedAdvance(line, row.text, 0, row.size, row.text.size() <= row.size, width);
    line.setPosition(QPointF(alignedX(alignment, width, advance), 0));
    if (advanceOut)
        *advanceOut = advance;
    // The character after the row, below any clip. QTextLayout keeps line
    // places in 26.6 fixed point, which holds up to about 3.3e7.
    QTextLine after = layout->createLine();
    if (after.isValid()) {
        after.setNumColumns(INT_MAX);
        after.setPosition(QPointF(0, 3.0e7));
    }
    layout->endLayout();
    layout->setPosition(
        QPointF(document()->documentMargin(), blockTop(block) + row.row * rowHeight()));
    return layout;
}

bool ScreenLayout::startsParagraph(int row) const
{
    return document()->findBlockByLineNumber(row).firstLineNumber() == row;
}

// The position of a display row's first character.
int ScreenLayout::rowStart(int row) const
{
    const QTextBlock block = document()->findBlockByLineNumber(row);
    const int inBlock = row - block.firstLineNumber();
    if (inBlock <= 0)
        return block.position();
    if (isLong(block))
        return block.position() + longRowsOf(block)->starts[size_t(inBlock)];
    layOut(block);
    const QTextLine line = block.layout()->lineAt(inBlock);
    return block.position() + (line.isValid() ? line.textStart() : 0);
}

QRectF ScreenLayout::caretRect(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {};
    const int offset = position - block.position();
    if (!isLong(block) && block.length() - 1 >= longParagraph_)
        return {QPointF(document()->documentMargin(), blockTop(block)),
                QSizeF(cursorWidth(), rowHeight())};
    if (!isLong(block)) {
        layOut(block);
        const QTextLayout *layout = block.layout();
        const QTextLine line = layout->lineForTextPosition(offset);
        if (!line.isValid())
            return {layout->position(), QSizeF(cursorWidth(), rowHeight())};
        return {layout->position().x() + line.cursorToX(offset), layout->position().y() + line.y(),
                qreal(cursorWidth()), line.height()};
    }
    const RowPlace place = rowPlace(block, offset);
    const auto layout = rowLayout(block, rowsOf(block, place.row, place.row + 1).front());
    const QTextLine line = layout->lineAt(0);
    return {layout->position().x() + caretXInRow(line.cursorToX(offset - place.start)),
            layout->position().y(), qreal(cursorWidth()), rowHeight()};
}

// Qt's line keeps the caret between its edges (after a tab that runs past
// the right one, say); a row laid out alone has no edge of its own.
qreal ScreenLayout::caretXInRow(qreal x) const
{
    return std::clamp(x, qreal(0), rowWidth());
}

int ScreenLayout::nextCharacter(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    const int offset = position - block.position();
    if (!block.isValid() || offset >= block.length() - 1)
        return std::min(position + 1, document()->characterCount() - 1);
    const QString text = textAt(position, std::min(ClusterReach, block.length() - 1 - offset));
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    const qsizetype next = clusters.toNextBoundary();
    return position + int(next > 0 ? next : text.size());
}

int ScreenLayout::previousCharacter(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    const int offset = position - block.position();
    if (!block.isValid() || offset <= 0)
        return std::max(0, position - 1);
    const int reach = std::min(ClusterReach, offset);
    const QString text = textAt(position - reach, reach);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    clusters.toEnd();
    const qsizetype previous = clusters.toPreviousBoundary();
    return position - reach + int(previous >= 0 ? previous : 0);
}

std::pair<int, int> ScreenLayout::wordAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    const int length = block.length() - 1;
    const int offset = position - block.position();
    // Word boundaries depend on a few characters around them: a word that
    // comes this close to a window's cut is looked for in a wider one.
    constexpr int Margin = 16;
    for (qint64 reach = WordReach;; reach *= 2) {
        const int begin = int(std::max<qint64>(0, offset - reach));
        const int end = int(std::min<qint64>(length, offset + reach));
        QTextDocument window;
        window.setPlainText(textAt(block.position() + begin, end - begin));
        QTextCursor word(&window);
        word.setPosition(offset - begin);
        word.select(QTextCursor::WordUnderCursor);
        if ((begin == 0 || word.anchor() >= Margin) &&
            (end == length || word.position() <= end - begin - Margin))
            return {block.position() + begin + word.anchor(),
                    block.position() + begin + word.position()};
    }
}

int ScreenLayout::cursorWidth() const
{
    bool ok = false;
    const int width = property("cursorWidth").toInt(&ok);
    return ok ? width : 1;
}

// ---- keeping few layouts ---------------------------------------------------

void ScreenLayout::remember(const QTextBlock &block) const
{
    laidOut_[block.fragmentIndex()] = {block.position(), ++clock_};
    if (laidOut_.size() > 2 * KeptLayouts)
        dropOldLayouts();
}

// Keeps the remembered positions in step with an edit. Paragraphs inside the
// changed text may be gone or changed; those still alive keep their old
// lines, which layOut then no longer trusts.
void ScreenLayout::shiftRemembered(int from, int removed, int added)
{
    for (auto &[index, remembered] : laidOut_) {
        int &position = remembered.position;
        if (position > from + removed)
            position += added - removed;
        else if (removed > 0 && position >= from)
            position = Unplaced;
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
