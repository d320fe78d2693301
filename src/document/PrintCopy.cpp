/*
 * Builds a separate document for printing, so that added break opportunities, font and colours
 * leave the edited text untouched; the caller owns it.
 */
#include "document/PrintCopy.h"

#include "document/PrintBreaks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace velmorath {

namespace {

void addBreakOpportunities(QTextDocument &copy)
{
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        // length() counts the paragraph separator too, hence the minus one.
        if (block.length() - 1 <= PrintBreaks::LongRun)
            continue;
        const QString text = block.text();
        const QString broken = PrintBreaks::withBreakOpportunities(text);
        if (broken.size() == text.size())
            continue;
        // EndOfBlock stops before the separator, so replacing the text neither joins this
        // paragraph to the next nor upsets the walk.
        QTextCursor paragraph(block);
        paragraph.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        paragraph.insertText(broken);
    }
}

} // namespace

std::unique_ptr<QTextDocument> printableCopy(const QTextDocument &text, const QFont &font,
                                             const QColor &ink, const QColor &paper)
{
    std::unique_ptr<QTextDocument> copy(text.clone());
    copy->setDefaultFont(font);
    addBreakOpportunities(*copy);
    // Only the text's start is tested: a foreground there keeps all colours, otherwise ink is
    // merged over everything.
    if (!QTextCursor(copy->begin()).charFormat().hasProperty(QTextFormat::ForegroundBrush)) {
        QTextCursor all(copy.get());
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setForeground(ink);
        all.mergeCharFormat(format);
    }
    QTextFrameFormat page = copy->rootFrame()->frameFormat();
    page.setBackground(paper);
    copy->rootFrame()->setFrameFormat(page);
    return copy;
}

} // namespace velmorath
