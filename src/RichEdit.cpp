/*
 * Sets up a plain-text editing area and ties a display-line index to its document. The constructor
 * fixes wrapping, font and palette, and the mime-data methods reduce incoming content to its text.
 */
#include "RichEdit.h"

#include "DisplayLineIndex.h"

#include <QMimeData>
#include <QScrollBar>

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
    // With a transparent highlight, selected text must also have the ordinary text colour, or the
    // hidden selection would still show.
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(colours);

    // Parented to this widget, which therefore deletes it.
    lines_ = new DisplayLineIndex(document(), this);
}

void RichEdit::setColour(QPalette::ColorRole role, const QColor &colour)
{
    QPalette colours = palette();
    // Without a colour group, this sets the role for active, inactive and disabled alike.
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
    // insertText replaces any selection and uses the cursor's character format, so the source's
    // formatting is not consulted.
    if (source->hasText())
        textCursor().insertText(source->text());
}

} // namespace velmorath
