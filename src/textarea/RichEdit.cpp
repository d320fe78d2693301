#include "textarea/RichEdit.h"

namespace velmorath {

RichEdit::RichEdit(QWidget *parent) : TextArea(parent)
{
    setObjectName(QStringLiteral("RichE"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Qt::black);
    // The selection is hidden while the area has no focus.
    colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(colours);
}

} // namespace velmorath
