#include "RichEdit.h"

#include "DisplayLineIndex.h"
#include "LongWork.h"
#include "TextPieces.h"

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

    lines_ = new DisplayLineIndex(document(), this);
}

void RichEdit::setColour(QPalette::ColorRole role, const QColor &colour)
{
    QPalette colours = palette();
    colours.setColor(role, colour);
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
