#include "textarea/TextAreaAccessible.h"

#include "textarea/TextArea.h"
#include "textarea/TextBoundaries.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

namespace velmorath {

namespace {

// Characters first read on each side of an offset for its word or
// sentence; a boundary this close to the window's cut is looked for again
// in a wider one, as boundaries depend on the characters around them.
constexpr qsizetype Reach = 256;
constexpr qsizetype Margin = 16;

// A change of more characters than this is not put in an event: the text
// would not pass the accessibility bus in one message, and a load of a
// large file would be copied whole for nothing. Readers still hear the
// caret move and read the text from the area.
constexpr qsizetype ReportedChars = 1 << 20;

// The text as QTextCursor::selectedText gives it: paragraphs end in U+2029.
QString asSelected(QString text)
{
    text.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
    return text;
}

// Tells screen readers what changed in an area: the text an edit or an
// undo put in or took out, as QTextDocument sums it up for the step, the
// caret and the selection. What an edit changed comes from the store's own
// reports (TextArea::takeChange), so that the area's many edit functions
// need no report of their own and an edit costs the same in any text.
class ChangeReporter : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT

    using Change = ChangedRange::Change;

public:
    explicit ChangeReporter(TextArea *area) : QObject(area), area_(area)
    {
        setObjectName(QStringLiteral("velmorath_accessible_reporter"));
        connect(area, &TextArea::cursorPositionChanged, this, &ChangeReporter::caretMoved);
        connect(area, &TextArea::selectionChanged, this, &ChangeReporter::selectionMoved);
        connect(area, &TextArea::textChanged, this, &ChangeReporter::realign);
        QAccessible::installActivationObserver(this);
        remember();
    }
    ~ChangeReporter() override { QAccessible::removeActivationObserver(this); }

    void accessibilityActiveChanged(bool) override { remember(); }

    void replaced()
    {
        if (!tracking_ || !QAccessible::isActive()) {
            remember();
            return;
        }
        const qsizetype was = length_;
        remember();
        // As QTextEdit's setPlainText tells it: the old text and its end
        // out, the new one in; an empty one as QTextDocument::clear, an
        // empty insert first.
        const qsizetype now = area_->length();
        if (now == 0) {
            QAccessibleTextInsertEvent event(area_, 0, QString());
            QAccessible::updateAccessibility(&event);
        }
        if (was < ReportedChars) {
            QAccessibleTextRemoveEvent event(area_, 0, QString(was + 1, QLatin1Char(' ')));
            QAccessible::updateAccessibility(&event);
        }
        if (now > 0 && now <= ReportedChars) {
            QAccessibleTextInsertEvent event(area_, 0, asSelected(area_->text(0, now)));
            QAccessible::updateAccessibility(&event);
        }
        QAccessibleTextCursorEvent caret(area_, int(area_->position()));
        QAccessible::updateAccessibility(&caret);
    }

    // After an edit or an undo, before the caret it moved is told, as Qt
    // tells them.
    void edited()
    {
        if (!tracking_) {
            remember();
            return;
        }
        Change change = area_->takeChange();
        length_ = area_->length();
        std::vector<ParagraphAlignments::Run> aligned = alignments();
        // An undone alignment command changed no text.
        if (change.removed == 0 && change.added == 0)
            change = realigned(aligned_, aligned);
        aligned_ = std::move(aligned);
        report(change);
    }

private:
    void remember()
    {
        // What was edited before is no change to tell.
        area_->takeChange();
        tracking_ = QAccessible::isActive();
        if (tracking_) {
            length_ = area_->length();
            aligned_ = alignments();
        }
    }

    std::vector<ParagraphAlignments::Run> alignments() const
    {
        const ParagraphAlignments &alignments = area_->alignments();
        return alignments.runs(0, alignments.count());
    }

    void caretMoved()
    {
        QAccessibleTextCursorEvent event(area_, int(area_->position()));
        QAccessible::updateAccessibility(&event);
    }

    void selectionMoved()
    {
        QAccessibleTextSelectionEvent event(area_, int(area_->anchor()), int(area_->position()));
        QAccessible::updateAccessibility(&event);
    }

    // An alignment command changes no text and is no edit of the text.
    void realign()
    {
        if (!tracking_)
            return;
        std::vector<ParagraphAlignments::Run> aligned = alignments();
        const Change change = realigned(aligned_, aligned);
        aligned_ = std::move(aligned);
        report(change);
    }

    void report(const Change &change)
    {
        if (change.removed == 0 && change.added == 0)
            return;
        if (std::max(change.removed, change.added) > ReportedChars)
            return;
        const int at = int(change.from);
        const QString removed(change.removed, QLatin1Char(' '));
        const QString added = asSelected(area_->text(change.from, change.added));
        if (change.removed == 0) {
            QAccessibleTextInsertEvent event(area_, at, added);
            QAccessible::updateAccessibility(&event);
        } else if (change.added == 0) {
            QAccessibleTextRemoveEvent event(area_, at, removed);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextUpdateEvent event(area_, at, removed, added);
            QAccessible::updateAccessibility(&event);
        }
    }

    // Paragraphs that took another alignment, with their ends, as
    // QTextDocument tells a change of their format: their text went out
    // and came in again.
    Change realigned(const std::vector<ParagraphAlignments::Run> &before,
                     const std::vector<ParagraphAlignments::Run> &after) const
    {
        const qsizetype first =
            firstDifference(before.begin(), before.end(), after.begin(), after.end());
        if (first < 0)
            return {};
        const qsizetype paragraphs = area_->alignments().count();
        const qsizetype last =
            paragraphs - 1 -
            firstDifference(before.rbegin(), before.rend(), after.rbegin(), after.rend());
        const TextStore &store = area_->store();
        const qsizetype from = store.paragraphStart(first);
        const qsizetype end = store.paragraphStart(last) + store.paragraphLength(last) + 1;
        return {from, end - from, std::min(end, store.length()) - from};
    }

    // The first paragraph, counted from one end, whose alignment differs;
    // -1 when none does.
    template <typename It> static qsizetype firstDifference(It a, It aEnd, It b, It bEnd)
    {
        qsizetype at = 0, intoA = 0, intoB = 0;
        while (a != aEnd && b != bEnd) {
            if (a->alignment != b->alignment)
                return at;
            const qsizetype step = std::min(a->count - intoA, b->count - intoB);
            at += step;
            intoA += step;
            intoB += step;
            if (intoA == a->count)
                ++a, intoA = 0;
            if (intoB == b->count)
                ++b, intoB = 0;
        }
        return -1;
    }

    TextArea *area_;
    // Whether edits are being told: only while a screen reader listens.
    bool tracking_ = false;
    qsizetype length_ = 0; // the text's length when last told
    std::vector<ParagraphAlignments::Run> aligned_;
};

QAccessibleInterface *makeAccessible(const QString &, QObject *object)
{
    if (auto *area = qobject_cast<TextArea *>(object))
        return new TextAreaAccessible(area);
    return nullptr;
}

} // namespace

TextAreaAccessible::TextAreaAccessible(TextArea *area)
    : QAccessibleWidget(area, QAccessible::EditableText)
{
}

void TextAreaAccessible::attach(TextArea *area)
{
    static const bool installed = [] {
        QAccessible::installFactory(&makeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    new ChangeReporter(area);
}

void TextAreaAccessible::edited(TextArea *area)
{
    auto *reporter = area->findChild<ChangeReporter *>(QString(), Qt::FindDirectChildrenOnly);
    if (reporter)
        reporter->edited();
}

void TextAreaAccessible::textReplaced(TextArea *area)
{
    auto *reporter = area->findChild<ChangeReporter *>(QString(), Qt::FindDirectChildrenOnly);
    if (reporter)
        reporter->replaced();
}

TextArea *TextAreaAccessible::area() const
{
    return static_cast<TextArea *>(widget());
}

QAccessible::State TextAreaAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectableText = true;
    state.multiLine = true;
    state.editable = true;
    return state;
}

QString TextAreaAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return area()->toPlainText();
    return QAccessibleWidget::text(type);
}

void TextAreaAccessible::setText(QAccessible::Text type, const QString &text)
{
    if (type == QAccessible::Value)
        area()->setPlainText(text);
    else
        QAccessibleWidget::setText(type, text);
}

void *TextAreaAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// ---- caret and selection ---------------------------------------------------

// QTextCursor::setPosition leaves a cursor where it was for an offset out of
// the text; answers then come from the caret, as QTextEdit's do.
bool TextAreaAccessible::isOffset(qsizetype offset) const
{
    return offset >= 0 && offset <= area()->length();
}

int TextAreaAccessible::selectionCount() const
{
    return area()->hasSelection() ? 1 : 0;
}

void TextAreaAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !area()->hasSelection())
        return;
    *startOffset = int(area()->selectionStart());
    *endOffset = int(area()->selectionEnd());
}

void TextAreaAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TextAreaAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        area()->setCaret(area()->position());
}

void TextAreaAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    qsizetype anchor = area()->anchor(), position = area()->position();
    if (isOffset(startOffset))
        anchor = position = startOffset;
    if (isOffset(endOffset))
        position = endOffset;
    area()->setSelection(anchor, position);
}

int TextAreaAccessible::cursorPosition() const
{
    return int(area()->position());
}

void TextAreaAccessible::setCursorPosition(int position)
{
    if (isOffset(position))
        area()->setCaret(position);
}

int TextAreaAccessible::characterCount() const
{
    return int(area()->length());
}

// ---- text and its boundaries -----------------------------------------------

QString TextAreaAccessible::text(int startOffset, int endOffset) const
{
    qsizetype anchor = area()->anchor(), position = area()->position();
    if (isOffset(startOffset))
        anchor = position = startOffset;
    if (isOffset(endOffset))
        position = endOffset;
    const qsizetype from = std::min(anchor, position);
    return area()->text(from, std::max(anchor, position) - from);
}

QString TextAreaAccessible::textOf(Range range, int *startOffset, int *endOffset) const
{
    *startOffset = int(range.first);
    *endOffset = int(range.second);
    return text(*startOffset, *endOffset);
}

QString TextAreaAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    const qsizetype at = isOffset(offset) ? offset : area()->position();
    return textOf(boundaries(at, boundaryType), startOffset, endOffset);
}

QString TextAreaAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const
{
    const qsizetype at = isOffset(offset) ? offset : area()->position();
    const qsizetype before = boundaries(at, boundaryType).first - 1;
    return textOf(boundaries(isOffset(before) ? before : at, boundaryType), startOffset, endOffset);
}

QString TextAreaAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const
{
    const qsizetype at = isOffset(offset) ? offset : area()->position();
    return textOf(boundaries(boundaries(at, boundaryType).second, boundaryType), startOffset,
                  endOffset);
}

// As QAccessible::qAccessibleTextBoundaryHelper finds them with a cursor in
// a QTextEdit holding the same text.
TextAreaAccessible::Range TextAreaAccessible::boundaries(qsizetype offset,
                                                         QAccessible::TextBoundaryType type) const
{
    const TextStore &store = area()->store();
    switch (type) {
    case QAccessible::CharBoundary:
        return {offset, TextBoundaries(store).nextCharacter(offset)};
    case QAccessible::WordBoundary: {
        // QTextCursor's StartOfWord and then EndOfWord, as a double-click.
        const auto [first, second] = TextBoundaries(store).wordAt(offset);
        return {first, second};
    }
    case QAccessible::SentenceBoundary:
        return sentenceAt(offset);
    case QAccessible::LineBoundary:
        return lineAt(offset);
    case QAccessible::ParagraphBoundary: {
        const qsizetype paragraph = store.paragraphAt(offset);
        const qsizetype start = store.paragraphStart(paragraph);
        return {start, start + store.paragraphLength(paragraph)};
    }
    case QAccessible::NoBoundary:
        break;
    }
    return {0, store.length()};
}

// The sentence QTextBoundaryFinder finds around the offset in its paragraph,
// looked for in a window of it.
TextAreaAccessible::Range TextAreaAccessible::sentenceAt(qsizetype offset) const
{
    const TextStore &store = area()->store();
    const qsizetype paragraph = store.paragraphAt(offset);
    const qsizetype start = store.paragraphStart(paragraph);
    const qsizetype length = store.paragraphLength(paragraph);
    const qsizetype at = offset - start;
    for (qsizetype reach = Reach;; reach *= 2) {
        const qsizetype begin = std::max<qsizetype>(0, at - reach);
        const qsizetype end = std::min(length, at + reach);
        const QString text = store.text(start + begin, end - begin);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
        finder.setPosition(at - begin);
        qsizetype previous = at - begin;
        if (!(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
            previous = finder.toPreviousBoundary();
        const qsizetype next = finder.toNextBoundary();
        const bool startClear = begin == 0 || previous >= Margin;
        const bool endClear = end == length || (next >= 0 && next <= end - begin - Margin);
        if (startClear && endClear)
            return {start + (previous >= 0 ? begin + previous : 0),
                    start + (next >= 0 ? begin + next : length)};
    }
}

// QTextCursor's StartOfLine and EndOfLine: the display row, without the
// space it breaks after.
TextAreaAccessible::Range TextAreaAccessible::lineAt(qsizetype offset) const
{
    const RowView &view = area()->rowView();
    const qsizetype first = view.rowStart(view.rowOf(offset));
    return {first, view.endOfRow(first)};
}

// ---- places on screen --------------------------------------------------------

QRect TextAreaAccessible::characterRect(int offset) const
{
    if (!isOffset(offset))
        return {};
    TextArea *area = this->area();
    const TextStore &store = area->store();
    const qsizetype paragraph = store.paragraphAt(offset);
    const int inParagraph = int(offset - store.paragraphStart(paragraph));
    const RowView::LaidRow row =
        area->rowView().layRow(paragraph, area->rowCounter().rowOfOffset(paragraph, inParagraph));
    const QTextLine line = row.line();
    QRect rect;
    const QString character = text(offset, offset + 1);
    if (!character.isEmpty()) {
        const QFontMetrics metrics(row.layout->font());
        const qreal x = line.cursorToX(int(offset - row.start));
        const int height = metrics.height();
        const QPointF place = row.layout->position();
        rect = QRect(int(place.x() + x),
                     int(place.y() + line.y() + line.ascent() + metrics.descent() - height),
                     metrics.horizontalAdvance(character), height);
        rect.moveTo(area->viewport()->mapToGlobal(rect.topLeft()));
    }
    rect.translate(-area->horizontalScrollBar()->value(), -area->verticalScrollBar()->value());
    return rect;
}

int TextAreaAccessible::offsetAtPoint(const QPoint &point) const
{
    TextArea *area = this->area();
    const QPoint scroll(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    const QPoint inText = area->viewport()->mapFromGlobal(point) + scroll;
    return int(area->rowView().hitTest(QPointF(inText), Qt::ExactHit));
}

// The caret's rectangles at both ends brought into view, as QTextEdit's
// ensureVisible brings them.
void TextAreaAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    TextArea *area = this->area();
    const qsizetype start = isOffset(startIndex) ? startIndex : area->position();
    const qsizetype end = isOffset(endIndex) ? endIndex : start;
    QRect rect = area->rowView().caretRect(start).toRect();
    rect.setBottomRight(area->rowView().caretRect(end).toRect().bottomRight());
    const QSize visible = area->viewport()->size();
    QScrollBar *across = area->horizontalScrollBar();
    if (rect.x() < across->value())
        across->setValue(rect.x());
    else if (rect.x() + rect.width() > across->value() + visible.width())
        across->setValue(rect.x() + rect.width() - visible.width());
    QScrollBar *down = area->verticalScrollBar();
    if (rect.y() < down->value())
        down->setValue(rect.y());
    else if (rect.y() + rect.height() > down->value() + visible.height())
        down->setValue(rect.y() + rect.height() - visible.height());
}

// ---- attributes --------------------------------------------------------------

// The attributes of QAccessibleTextEdit, in its order and form, for the
// area's one font and colours; the run is the paragraph's text, or its end
// alone, as QTextEdit reports a text of one format. Underline and
// strike-out come from the font, which QTextEdit reads only in part.
QString TextAreaAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    TextArea *area = this->area();
    const TextStore &store = area->store();
    if (offset == -2)
        offset = cursorPosition();
    const int count = characterCount();
    if (offset == -1 || offset == count)
        offset = count - 1;
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const qsizetype paragraph = store.paragraphAt(offset);
    const qsizetype start = store.paragraphStart(paragraph);
    const qsizetype end = start + store.paragraphLength(paragraph);
    *startOffset = int(offset < end ? start : end);
    *endOffset = int(offset < end ? end : end + 1);

    QString attributes;
    const auto add = [&](const char *key, const QString &value) {
        attributes += QLatin1String(key) + QLatin1Char(':') + value + QLatin1Char(';');
    };
    const QFont font = area->font();
    QString family = font.families().value(0);
    if (!family.isEmpty()) {
        for (const char *special : {"\\", ":", ",", "=", ";", "\""})
            family.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
        add("font-family", QLatin1Char('"') + family + QLatin1Char('"'));
    }
    if (const int size = int(font.pointSize()); size != 0)
        add("font-size", QStringLiteral("%1pt").arg(size));
    add("font-weight", QLatin1String(font.weight() > QFont::Normal ? "bold" : "normal"));
    const QFont::Style style = font.style();
    add("font-style", QLatin1String(style == QFont::StyleItalic    ? "italic"
                                    : style == QFont::StyleOblique ? "oblique"
                                                                   : "normal"));
    if (font.underline()) {
        add("text-underline-style", QStringLiteral("solid"));
        add("text-underline-type", QStringLiteral("single"));
    }
    if (font.strikeOut()) {
        add("text-line-through-style", QStringLiteral("solid"));
        add("text-line-through-type", QStringLiteral("single"));
    }
    add("text-position", QStringLiteral("baseline"));
    const auto rgb = [](const QColor &colour) {
        return QStringLiteral("rgb(%1,%2,%3)")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue());
    };
    add("background-color", rgb(area->palette().color(QPalette::Base)));
    add("color", rgb(area->palette().color(QPalette::Text)));
    int alignment = area->alignmentAt(offset);
    if (alignment == 0)
        alignment = Qt::AlignLeft;
    switch (alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) {
    case Qt::AlignLeft:
        add("text-align", QStringLiteral("left"));
        break;
    case Qt::AlignRight:
        add("text-align", QStringLiteral("right"));
        break;
    case Qt::AlignHCenter:
        add("text-align", QStringLiteral("center"));
        break;
    case Qt::AlignJustify:
        add("text-align", QStringLiteral("justify"));
        break;
    }
    return attributes;
}

// ---- edits -------------------------------------------------------------------

// Each as a QTextCursor of its own makes it, so that undo takes it back.
void TextAreaAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TextAreaAccessible::insertText(int offset, const QString &text)
{
    if (isOffset(offset))
        area()->replaceRange(offset, offset, text);
    else
        area()->replaceRange(area()->selectionStart(), area()->selectionEnd(), text);
}

void TextAreaAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    qsizetype anchor = area()->anchor(), position = area()->position();
    if (isOffset(startOffset))
        anchor = position = startOffset;
    if (isOffset(endOffset))
        position = endOffset;
    area()->replaceRange(std::min(anchor, position), std::max(anchor, position), text);
}

} // namespace velmorath

#include "TextAreaAccessible.moc"
