/*
 * Builds the document to print in one of two ways. A QTextDocument is cloned and then adjusted in
 * place, which keeps its formatting; a TextStore is read piece by piece into a new document, a
 * paragraph at a time, with its alignment looked up on the way.
 */
#include "textarea/PrintCopy.h"

#include "textarea/ParagraphAlignments.h"
#include "textarea/PrintBreaks.h"
#include "textarea/TextStore.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace velmorath {

namespace {

void addBreakOpportunities(QTextDocument &copy)
{
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        // A block's length counts its paragraph separator, which the text does not have.
        if (block.length() - 1 <= PrintBreaks::LongRun)
            continue;
        const QString text = block.text();
        const QString broken = PrintBreaks::withBreakOpportunities(text);
        // Breaks are only ever added, so an equal size means unchanged text and the paragraph need
        // not be rewritten.
        if (broken.size() == text.size())
            continue;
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
    if (!QTextCursor(copy->begin()).charFormat().hasProperty(QTextFormat::ForegroundBrush)) {
        QTextCursor all(copy.get());
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setForeground(ink);
        // Merging sets the foreground and leaves the other character properties as they are.
        all.mergeCharFormat(format);
    }
    // Starts from the frame's present format, so that its margins and other properties survive.
    QTextFrameFormat page = copy->rootFrame()->frameFormat();
    page.setBackground(paper);
    copy->rootFrame()->setFrameFormat(page);
    return copy;
}

std::unique_ptr<QTextDocument> printableCopy(const TextStore &text,
                                             const ParagraphAlignments &alignments,
                                             const QFont &font, const QColor &ink,
                                             const QColor &paper)
{
    auto copy = std::make_unique<QTextDocument>();
    copy->setUndoRedoEnabled(false);
    copy->setDefaultFont(font);
    QTextFrameFormat page = copy->rootFrame()->frameFormat();
    page.setBackground(paper);
    copy->rootFrame()->setFrameFormat(page);
    QTextCharFormat inked;
    inked.setForeground(ink);
    const std::vector<ParagraphAlignments::Run> runs = alignments.runs(0, alignments.count());
    auto run = runs.begin();
    qsizetype paragraph = 0;
    QTextCursor cursor(copy.get());
    QString line;
    // Writes the collected line as one paragraph. Paragraphs come in order, so `run` only moves
    // forward. A new document already has one block, which the first paragraph takes; the later
    // ones insert theirs.
    const auto endParagraph = [&] {
        while (run != runs.end() && paragraph >= run->first + run->count)
            ++run;
        QTextBlockFormat format;
        if (run != runs.end() && run->alignment != 0)
            format.setAlignment(Qt::Alignment(run->alignment));
        if (paragraph == 0)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format, inked);
        cursor.insertText(
            line.size() > PrintBreaks::LongRun ? PrintBreaks::withBreakOpportunities(line) : line,
            inked);
        line.clear();
        ++paragraph;
    };
    // A piece may end in the middle of a line, so `line` gathers text across pieces until a
    // newline ends the paragraph.
    text.visit([&](QStringView piece) {
        for (qsizetype from = 0;;) {
            const qsizetype end = piece.indexOf(QLatin1Char('\n'), from);
            line += piece.sliced(from, (end < 0 ? piece.size() : end) - from);
            if (end < 0)
                break;
            endParagraph();
            from = end + 1;
        }
    });
    // The last paragraph has no newline after it: "a\n" gives two paragraphs, the second empty,
    // and an empty store gives one.
    endParagraph();
    return copy;
}

} // namespace velmorath
