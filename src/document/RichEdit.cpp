#include "document/RichEdit.h"

#include "common/LongWork.h"
#include "document/DisplayLineIndex.h"
#include "document/ScreenLayout.h"
#include "document/TextPieces.h"

#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>

namespace velmorath {

RichEdit::RichEdit(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("RichE"));
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(false);
    viewport()->setCursor(Qt::IBeamCursor);

    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Qt::black);
    // The selection is hidden while the area has no focus.
    colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(colours);

    installScreenLayout();
    lines_ = std::make_unique<DisplayLineIndex>(document());
}

RichEdit::~RichEdit() = default;

void RichEdit::installScreenLayout()
{
    QTextDocument *text = document();
    text->setDefaultFont(RowBreaker::engineFont(font()));
    // The document deletes the standard layout and the lines it made.
    layout_ = new ScreenLayout(text);
    text->setDocumentLayout(layout_);
}

// The document gets the widget's font without kerning or shaping, which
// lets the layout count rows from tabled advances (see RowBreaker). The
// widget keeps the font as set, for everyone who reads it back.
void RichEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        QAbstractScrollArea::changeEvent(event);
        document()->setDefaultFont(RowBreaker::engineFont(font()));
        return;
    }
    QTextEdit::changeEvent(event);
}

void RichEdit::setColour(QPalette::ColorRole role, const QColor &colour)
{
    QPalette colours = palette();
    colours.setColor(role, colour);
    // An unfocused selection looks like the rest of the text.
    if (role == QPalette::Text)
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colour);
    setPalette(colours);
}

bool RichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void RichEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    const QString text = source->text();
    QTextCursor cursor = textCursor();
    if (text.size() <= TextPieces::PieceChars) {
        cursor.insertText(text);
        return;
    }
    // A long text goes in piece by piece, the window painting in between,
    // and raises one change event like any paste.
    LongWork work(this, LongWork::Pasting, text.size());
    {
        const QSignalBlocker oneChange(this);
        TextPieces::insert(cursor, text, [&](qint64 done) { work.step(done); });
    }
    emit textChanged();
}

} // namespace velmorath
