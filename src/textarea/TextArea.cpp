#include "textarea/TextArea.h"

#include "textarea/TextAreaAccessible.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <cmath>

namespace velmorath {

namespace {

// Characters whose rows a change of font or width counts at once.
constexpr qsizetype CountAtOnce = 1 << 19;

} // namespace

TextArea::TextArea(QWidget *parent)
    : QAbstractScrollArea(parent), history_(store_, alignments_), counter_(store_),
      view_(store_, counter_, alignments_), boundaries_(store_)
{
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_KeyCompression);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // The area shows its vertical bar itself, where the text needs it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows counted in the background move the scroll bar and the rows
    // below the top; the caret's line may become exact.
    // Once the event that changed them is over: an edit changes rows more
    // than once on its way (undo takes text out and puts other text in).
    connect(&counter_, &RowCounter::rowsChanged, this, &TextArea::scheduleFollowTop);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TextArea::keepTop);
    connect(&counter_, &RowCounter::countingDone, this, &TextArea::rowsCounted);
    layoutChanged();
    TextAreaAccessible::attach(this);
}

struct TextArea::SetAside {
    TextStore store;
    ParagraphAlignments alignments;
    std::unique_ptr<EditHistory::Kept> history;
    qsizetype anchor = 0;
    qsizetype position = 0;
};

TextArea::~TextArea() = default;

// ---- the text --------------------------------------------------------------

void TextArea::setPlainText(QStringView text)
{
    setStore(TextStore(text));
}

void TextArea::setStore(TextStore &&store)
{
    // The counter and the history follow the store they were given.
    store_ = std::move(store);
    history_.reset();
    counter_.reset();
    textReplaced();
}

void TextArea::beginLoad(TextStore &&firstPiece)
{
    auto aside = std::make_unique<SetAside>();
    aside->store = std::exchange(store_, TextStore());
    aside->alignments = alignments_;
    aside->history = history_.keep();
    aside->anchor = anchor_;
    aside->position = position_;
    setAside_ = std::move(aside);
    setStore(std::move(firstPiece));
    counter_.holdBackground(true);
}

void TextArea::appendLoaded(QByteArray piece)
{
    Q_ASSERT(isLoading());
    const qsizetype paragraphs = store_.paragraphCount();
    const qsizetype end = store_.length();
    // Observers hear it as an insertion at the end: the rows are counted in
    // the background, marks and the caret stay where they are.
    {
        const RowCounter::LoadInsert asLoad(counter_);
        store_.appendFilePiece(std::move(piece));
    }
    alignments_.insert(paragraphs, store_.paragraphCount() - paragraphs, 0);
    history_.fileGrew();
    TextAreaAccessible::edited(this);
    updateScrollBars();
    // Most pieces go in far below the view: painting it again would only
    // lay its rows out again.
    if (end <= view_.paintedEnd())
        viewport()->update();
}

void TextArea::endLoad()
{
    setAside_.reset();
    counter_.holdBackground(false);
}

void TextArea::abandonLoad()
{
    Q_ASSERT(isLoading());
    const std::unique_ptr<SetAside> aside = std::move(setAside_);
    store_ = std::move(aside->store);
    alignments_ = std::move(aside->alignments);
    history_.restore(std::move(aside->history));
    counter_.reset();
    counter_.holdBackground(false);
    textReplaced();
    setSelection(aside->anchor, aside->position);
}

// The whole text is new: the caret at its start, the view at its top.
void TextArea::textReplaced()
{
    position_ = anchor_ = 0;
    verticalX_ = -1;
    wordStart_ = wordEnd_ = lineStart_ = lineEnd_ = -1;
    TextAreaAccessible::textReplaced(this);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    edited(position_, position_);
}

QString TextArea::toPlainText() const
{
    QString text = store_.text();
    for (QChar &c : text) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('\n');
        else if (c == QChar::Nbsp)
            c = QLatin1Char(' ');
    }
    return text;
}

QString TextArea::selectedText() const
{
    QString text = store_.text(selectionStart(), selectionEnd() - selectionStart());
    // As QTextCursor::selectedText gives it: paragraphs end in U+2029.
    text.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
    return text;
}

// ---- caret and selection -----------------------------------------------------

void TextArea::setSelection(qsizetype anchor, qsizetype position)
{
    placeSelection(anchor, position);
    ensureCaretVisible();
}

void TextArea::selectAll()
{
    placeSelection(0, store_.length());
}

// Places the caret and the anchor, telling what changed, as Qt's control
// does; a placed caret takes its x for vertical moves anew.
void TextArea::placeSelection(qsizetype anchor, qsizetype position, bool takeX)
{
    const qsizetype end = store_.length();
    anchor = std::clamp<qsizetype>(anchor, 0, end);
    position = std::clamp<qsizetype>(position, 0, end);
    const bool moved = position != position_;
    const bool selectionMoved =
        (anchor != anchor_ || moved) && (anchor != position || hasSelection());
    anchor_ = anchor;
    position_ = position;
    // Taken at once, as Qt's cursor takes it: a later resize or font
    // leaves it as it was.
    if (takeX)
        verticalX_ = view_.cursorX(position_);
    restartBlinking();
    viewport()->update();
    if (moved)
        emit cursorPositionChanged();
    if (selectionMoved)
        emit selectionChanged();
    if (hasSelection() != copyWas_) {
        copyWas_ = hasSelection();
        emit copyAvailable(copyWas_);
    }
    QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

QRect TextArea::cursorRect() const
{
    return view_.caretRect(position_).translated(-QPointF(scrollOffset())).toRect();
}

QPoint TextArea::scrollOffset() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QPointF TextArea::toText(const QPointF &viewportPoint) const
{
    return viewportPoint + QPointF(scrollOffset());
}

// As QTextEdit shows its caret: its rectangle five pixels wider each side,
// scrolled to the nearest edge it was past.
void TextArea::ensureCaretVisible()
{
    countAround(store_.paragraphAt(position_));
    updateScrollBars();
    const QRect rect = view_.caretRect(position_).adjusted(-5, 0, 5, 0).toRect();
    QScrollBar *bar = verticalScrollBar();
    if (rect.y() < bar->value())
        bar->setValue(rect.y());
    else if (rect.y() + rect.height() > bar->value() + viewport()->height())
        bar->setValue(rect.y() + rect.height() - viewport()->height());
    QScrollBar *across = horizontalScrollBar();
    if (rect.x() < across->value())
        across->setValue(rect.x());
    else if (rect.x() + rect.width() > across->value() + viewport()->width())
        across->setValue(rect.x() + rect.width() - viewport()->width());
    // Rows above the caret's paragraph still to be counted move the view
    // with the caret: it stays where it was shown.
    topKept_ = true;
    const qsizetype paragraph = store_.paragraphAt(position_);
    topParagraph_ = paragraph;
    topOffset_ = bar->value() -
                 (RowView::Margin + qreal(counter_.firstRowOf(paragraph)) * view_.rowHeight());
    counter_.setFocusParagraph(paragraph);
}

TextArea::DisplayPlace TextArea::displayPlace(qsizetype position) const
{
    const qsizetype row = view_.rowOf(position);
    return {row, position - view_.rowStart(row)};
}

bool TextArea::displayPlaceExact(qsizetype position) const
{
    const qsizetype paragraph = store_.paragraphAt(position);
    return paragraph == 0 || counter_.countedThrough(paragraph - 1);
}

// ---- edits -------------------------------------------------------------------

void TextArea::insertText(QStringView text)
{
    edited(position_, history_.insertText(anchor_, position_, text));
}

void TextArea::replaceRange(qsizetype from, qsizetype to, QStringView text)
{
    const qsizetype end = store_.length();
    from = std::clamp<qsizetype>(from, 0, end);
    to = std::clamp<qsizetype>(to, from, end);
    // A place at the edit's start goes after what is put in, as Qt's
    // cursors move.
    const auto follow = [](qsizetype place, qsizetype at, qsizetype removed, qsizetype added) {
        if (place < at)
            return place;
        return place < at + removed ? at + added : place - removed + added;
    };
    // Placed first, as edited() takes an anchor at the old caret for none,
    // and the edit told first, as Qt tells it before the caret.
    const auto place = [&](qsizetype anchor, qsizetype position) {
        TextAreaAccessible::edited(this);
        placeSelection(anchor, position);
        edited(anchor, position);
    };
    if (to > from) {
        history_.removeSelection(from, to);
        place(follow(anchor_, from, to - from, 0), follow(position_, from, to - from, 0));
    }
    if (!text.isEmpty()) {
        const qsizetype added = history_.insertText(from, from, text) - from;
        place(follow(anchor_, from, 0, added), follow(position_, from, 0, added));
    }
}

// After an edit: the caret where the edit left it, and what an edit tells.
void TextArea::edited(qsizetype anchor, qsizetype position)
{
    TextAreaAccessible::edited(this);
    updateScrollBars();
    // An edit leaves the view where it was in pixels, as in QTextEdit,
    // whatever paragraphs came or went above it.
    if (topKept_)
        recordTop();
    placeSelection(anchor == position_ ? position : anchor, position);
    ensureCaretVisible();
    emit textChanged();
    if (isUndoAvailable() != undoWas_)
        emit undoAvailable(undoWas_ = isUndoAvailable());
    if (isRedoAvailable() != redoWas_)
        emit redoAvailable(redoWas_ = isRedoAvailable());
    if (isModified() != modifiedWas_)
        emit modificationChanged(modifiedWas_ = isModified());
}

void TextArea::undo()
{
    const qsizetype caret = history_.undo();
    if (caret >= 0)
        edited(caret, caret);
}

void TextArea::redo()
{
    const qsizetype caret = history_.redo();
    if (caret >= 0)
        edited(caret, caret);
}

void TextArea::setModified(bool modified)
{
    history_.setModified(modified);
    if (isModified() != modifiedWas_)
        emit modificationChanged(modifiedWas_ = isModified());
}

void TextArea::copy()
{
    if (!hasSelection())
        return;
    auto *data = new QMimeData;
    data->setText(store_.text(selectionStart(), selectionEnd() - selectionStart()));
    QGuiApplication::clipboard()->setMimeData(data);
}

void TextArea::cut()
{
    if (!hasSelection())
        return;
    copy();
    const qsizetype start = selectionStart();
    history_.removeSelection(anchor_, position_);
    edited(start, start);
}

void TextArea::paste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data)
        insertMimeData(data, -1);
}

// Plain text dropped or pasted, at the selection (`at` -1) or at a place.
void TextArea::insertMimeData(const QMimeData *source, qsizetype at)
{
    if (!source->hasText())
        return;
    const QString text = source->text();
    if (at >= 0)
        placeSelection(at, at);
    const qsizetype caret = history_.insertFragment(anchor_, position_, text);
    edited(caret, caret);
}

void TextArea::setAlignment(int alignment)
{
    history_.setAlignment(anchor_, position_, alignment);
    viewport()->update();
    emit textChanged();
    if (isUndoAvailable() != undoWas_)
        emit undoAvailable(undoWas_ = isUndoAvailable());
    if (isModified() != modifiedWas_)
        emit modificationChanged(modifiedWas_ = isModified());
}

int TextArea::alignmentAt(qsizetype position) const
{
    return alignments_.at(store_.paragraphAt(position));
}

// ---- look --------------------------------------------------------------------

void TextArea::setColour(QPalette::ColorRole role, const QColor &colour)
{
    QPalette colours = palette();
    colours.setColor(role, colour);
    // An unfocused selection looks like the rest of the text.
    if (role == QPalette::Text)
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colour);
    setPalette(colours);
}

void TextArea::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        layoutChanged();
    else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ActivationChange)
        viewport()->update();
}

// The rows follow the area's font and width.
void TextArea::layoutChanged()
{
    // As in QTextEdit, the view keeps its place in pixels, not its text,
    // while the rows are counted again.
    if (topKept_)
        keptValue_ = verticalScrollBar()->value();
    topKept_ = false;
    view_.setAreaWidth(viewport()->width());
    counter_.setLayout(RowBreaker::engineFont(font()), view_.rowWidth());
    // A short text is counted at once, as QTextEdit lays it out; a long
    // one in the background.
    if (store_.length() <= CountAtOnce)
        counter_.countNow(0, store_.paragraphCount() - 1);
    updateScrollBars();
    viewport()->update();
}

void TextArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() != view_.rowWidth() + 2 * RowView::Margin)
        layoutChanged();
    else
        updateScrollBars();
}

// As QTextEdit sizes its bars: the text's height against the viewport's.
// Showing or hiding the bar changes the width, which counts rows again.
void TextArea::updateScrollBars()
{
    QScrollBar *bar = verticalScrollBar();
    const qreal height = std::ceil(view_.height());
    const int viewport = this->viewport()->height();
    // A value the new range cuts is no scroll of the user's.
    const bool following = std::exchange(followingTop_, true);
    const int value = bar->value();
    rowsShown_ = counter_.totalRows();
    int maximum = int(std::min<qreal>(INT_MAX, std::max<qreal>(0, height - viewport)));
    // Rows not counted yet never hide the bar: hidden, it would widen the
    // area, which counts every row again, which could show it again.
    if (maximum == 0 && bar->maximum() > 0 && !counter_.allCounted())
        maximum = 1;
    bar->setRange(0, maximum);
    bar->setPageStep(viewport);
    horizontalScrollBar()->setRange(0, 0);
    followingTop_ = following;
    showBarAsNeeded(maximum > 0);
    // A shorter text moved the view up: it stays where it went.
    if (bar->value() != value && topKept_)
        recordTop();
}

// Shown or hidden at once, as QTextEdit shows its bar: the rows are then
// counted at the new width before the caret is shown (QAbstractScrollArea
// alone would show the bar only from the event loop).
void TextArea::showBarAsNeeded(bool needed)
{
    const Qt::ScrollBarPolicy policy = needed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy && !placingBar_) {
        const QScopedValueRollback placing(placingBar_, true);
        setVerticalScrollBarPolicy(policy);
    }
}

void TextArea::scheduleFollowTop()
{
    if (!std::exchange(followPending_, true))
        QMetaObject::invokeMethod(this, &TextArea::followTop, Qt::QueuedConnection);
}

void TextArea::keepTop()
{
    if (followingTop_)
        return;
    topKept_ = true;
    recordTop();
}

void TextArea::recordTop()
{
    const qreal y = verticalScrollBar()->value();
    const qsizetype row = qsizetype(std::max<qreal>(0, (y - RowView::Margin) / view_.rowHeight()));
    topParagraph_ = counter_.paragraphAtRow(std::min(row, counter_.totalRows() - 1)).paragraph;
    topOffset_ =
        y - (RowView::Margin + qreal(counter_.firstRowOf(topParagraph_)) * view_.rowHeight());
    // The rows in view and above it are counted first.
    counter_.setFocusParagraph(topParagraph_);
}

// Rows counted or changed: the paragraph at the top stays there.
void TextArea::followTop()
{
    followPending_ = false;
    followingTop_ = true;
    updateScrollBars();
    if (!topKept_) {
        verticalScrollBar()->setValue(keptValue_);
        // Every row counted: the place it came to is the view's.
        if (counter_.allCounted()) {
            topKept_ = true;
            recordTop();
        }
    } else if (verticalScrollBar()->value() > 0) {
        const qreal y = RowView::Margin +
                        qreal(counter_.firstRowOf(topParagraph_)) * view_.rowHeight() + topOffset_;
        verticalScrollBar()->setValue(int(std::lround(y)));
    }
    followingTop_ = false;
    viewport()->update();
}

// The rows a view holding the caret's paragraph at its top or bottom shows
// are counted before the view is placed there.
void TextArea::countAround(qsizetype paragraph)
{
    const qreal need = viewport()->height() + view_.rowHeight();
    qreal above = 0, below = 0;
    for (qsizetype p = paragraph; p >= 0 && above < need; --p)
        above += counter_.rowsOf(p) * view_.rowHeight();
    for (qsizetype p = paragraph + 1; p < store_.paragraphCount() && below < need; ++p)
        below += counter_.rowsOf(p) * view_.rowHeight();
}

void TextArea::scrollContentsBy(int, int)
{
    viewport()->update();
}

// ---- painting and the caret ------------------------------------------------

void TextArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    RowView::Paint paint;
    paint.palette = palette();
    paint.active = hasFocus();
    paint.palette.setCurrentColorGroup(isActiveWindow() ? QPalette::Active : QPalette::Inactive);
    paint.caret = hasFocus() && caretOn_ ? position_ : -1;
    // Where a drag over the area would drop shows as the caret does.
    if (dropCaret_ >= 0)
        paint.caret = dropCaret_;
    paint.selectionStart = selectionStart();
    paint.selectionEnd = selectionEnd();
    QStyleOption option;
    option.initFrom(this);
    paint.fullWidthSelection =
        style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this);
    paint.scroll = QPointF(scrollOffset());
    view_.paint(&painter, QRectF(event->rect()).translated(paint.scroll), paint);
    // Rows the painting counted move the bar, as counts from elsewhere do.
    if (counter_.totalRows() != rowsShown_)
        scheduleFollowTop();
}

void TextArea::restartBlinking()
{
    caretOn_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash >= 2)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    repaintCaret();
}

void TextArea::repaintCaret()
{
    viewport()->update(cursorRect().adjusted(-1, -1, 1, 1));
}

void TextArea::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == blink_.timerId()) {
        caretOn_ = !caretOn_;
        if (hasSelection())
            caretOn_ = caretOn_ && style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected);
        repaintCaret();
    } else if (event->timerId() == autoScroll_.timerId()) {
        autoScroll();
    } else if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TextArea::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlinking();
    viewport()->update();
}

void TextArea::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    caretOn_ = false;
    viewport()->update();
}

} // namespace velmorath
