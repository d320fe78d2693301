// Where a bare QTextEdit, the text area's reference, lays text out in ways
// the area does not follow on purpose.
#pragma once

#include "textarea/RowBreaker.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace velmorath::test {

// Differences from Qt are kept on purpose; once one shows, what follows
// differs through it. A row holds at most RowBreaker::MaxRowChars, where Qt
// lays a run without break opportunities out as one line of thousands of
// characters (it breaks at words only after a row whose tab passed the edge). Every row is as tall
// as its font's line, so that a row's place is its number times the height, where Qt makes a line
// taller for a character the face lacks taken from a taller face (a C1 control from the bitmap
// window face at 8 points). And rows never widen the text, where Qt lets a tab at a row's end run
// past the edge and shows a horizontal scroll bar of a pixel or two for it; that shows here only
// once the twin scrolls sideways. Names the one that shows, or nothing.
inline QString keptDifference(QTextEdit *twin, qreal rowHeight)
{
    if (twin->horizontalScrollBar()->value() > 0)
        return QStringLiteral("Qt's text, %1 px wider than its area, is scrolled sideways")
            .arg(twin->horizontalScrollBar()->maximum());
    for (QTextBlock block = twin->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            if (layout->lineAt(i).textLength() > RowBreaker::MaxRowChars)
                return QStringLiteral("Qt's row %1 of paragraph %2 holds %3 characters")
                    .arg(i)
                    .arg(block.blockNumber())
                    .arg(layout->lineAt(i).textLength());
            if (layout->lineAt(i).height() != rowHeight)
                return QStringLiteral("Qt's row %1 of paragraph %2 is %3 px tall, the area's %4")
                    .arg(i)
                    .arg(block.blockNumber())
                    .arg(layout->lineAt(i).height())
                    .arg(rowHeight);
        }
    }
    return {};
}

} // namespace velmorath::test
