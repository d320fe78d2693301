#pragma once

#include <QColor>
#include <QFont>
#include <memory>

class QTextDocument;

namespace velmorath {

class ParagraphAlignments;
class TextStore;

// A copy of a text for the printer. The screen keeps the font and the
// colours in the text area rather than in the text: the copy gets the font
// (with the kerning the screen drops to count rows), the ink for text without
// a colour of its own, the paper as the page's background, and break
// opportunities in runs too long to lay out quickly (PrintBreaks). The text
// itself is left as it was.
std::unique_ptr<QTextDocument> printableCopy(const QTextDocument &text, const QFont &font,
                                             const QColor &ink, const QColor &paper);
// The same for a text store and its paragraphs' alignments, read a run at a
// time; the store's text has no colour of its own.
std::unique_ptr<QTextDocument> printableCopy(const TextStore &text,
                                             const ParagraphAlignments &alignments,
                                             const QFont &font, const QColor &ink,
                                             const QColor &paper);

} // namespace velmorath
