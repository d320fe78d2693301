// The text area's font and a bare QTextEdit set up as the area is, its
// reference: plain text wrapped at its width at word boundaries or
// anywhere, the area's font without kerning, its frame and palette.
#pragma once

#include "textarea/RowBreaker.h"
#include "textarea/TextArea.h"

#include <QTextEdit>

namespace velmorath::test {

inline QFont areaFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    return font;
}

// Qt shows a horizontal bar of a pixel or two where a tab at a row's end
// runs past the edge, which the area does not (KeptDifferences.h).
inline void setUpAsArea(QTextEdit &twin, const TextArea &area)
{
    twin.setAcceptRichText(false);
    twin.setLineWrapMode(QTextEdit::WidgetWidth);
    twin.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    twin.setFont(RowBreaker::engineFont(area.font()));
    twin.setFrameStyle(area.frameStyle());
    twin.setPalette(area.palette());
    twin.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace velmorath::test
