/*
 * Turns a character index into a display row and column: the block tree gives the paragraph's
 * first row, and the paragraph's layout gives the row inside it.
 */
#include "document/DisplayLineIndex.h"

#include "document/ScreenLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace velmorath {

QString DisplayLineIndex::caretText(int line, int column)
{
    return QStringLiteral("Linha: %1  Caracter: %2").arg(line).arg(column);
}

DisplayLineIndex::Position DisplayLineIndex::positionOf(int characterIndex) const
{
    const QTextBlock block = document_->findBlock(characterIndex);
    // An index outside the document gives the first position instead of an error.
    if (!block.isValid())
        return {0, 0};
    const int inBlock = characterIndex - block.position();
    if (const auto *screen = qobject_cast<const ScreenLayout *>(document_->documentLayout())) {
        const ScreenLayout::RowPlace place = screen->rowPlace(block, inBlock);
        return {block.firstLineNumber() + place.row, inBlock - place.start};
    }
    // Lays the paragraph out if it is not.
    document_->documentLayout()->blockBoundingRect(block);
    const QTextLine row = block.layout()->lineForTextPosition(inBlock);
    if (!row.isValid())
        return {block.firstLineNumber(), inBlock};
    return {block.firstLineNumber() + row.lineNumber(), inBlock - row.textStart()};
}

} // namespace velmorath
