#include "DisplayLineIndex.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace velmorath {

namespace {

// A change touching more blocks than this lowers the mark instead of being
// counted at once: a load or a whole-text format change is counted lazily.
constexpr int DirectRecountLimit = 64;
constexpr int IdleBudgetMs = 4;

// Lays the block out if the document has not yet, and returns its rows.
int rowsOf(QTextDocument *document, const QTextBlock &block)
{
    QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        document->documentLayout()->blockBoundingRect(block);
    return std::max(1, layout->lineCount());
}

} // namespace

DisplayLineIndex::DisplayLineIndex(QTextDocument *document, QObject *parent)
    : QObject(parent), document_(document), blockCount_(document->blockCount())
{
    connect(document, &QTextDocument::contentsChange, this, &DisplayLineIndex::contentsChange);
    idle_.setInterval(20);
    connect(&idle_, &QTimer::timeout, this, &DisplayLineIndex::countWhileIdle);
}

QString DisplayLineIndex::caretText(int line, int column)
{
    return QStringLiteral("Linha: %1  Caracter: %2").arg(line).arg(column);
}

void DisplayLineIndex::contentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    const int newCount = document_->blockCount();
    const int delta = newCount - blockCount_;
    blockCount_ = newCount;
    if (!idle_.isActive())
        idle_.start();

    const int first = document_->findBlock(position).blockNumber();
    if (first >= counted_)
        return;
    const int last = std::max(first, document_->findBlock(position + added).blockNumber());
    const int oldLast = last - delta;
    if (pendingFirst_ >= 0) {
        // A second change before the first was counted: count both lazily.
        counted_ = std::min(first, pendingFirst_);
        pendingFirst_ = pendingLast_ = -1;
    } else if (counted_ <= oldLast || last - first > DirectRecountLimit) {
        counted_ = first;
    } else {
        // Blocks after the change keep their rows; only their numbers shift.
        counted_ += delta;
        pendingFirst_ = first;
        pendingLast_ = last;
    }
}

void DisplayLineIndex::checkLayoutKey()
{
    const qreal width = document_->textWidth();
    const QFont font = document_->defaultFont();
    if (width != width_ || font != font_ || document_->blockCount() != blockCount_) {
        width_ = width;
        font_ = font;
        blockCount_ = document_->blockCount();
        counted_ = 0;
        pendingFirst_ = pendingLast_ = -1;
        idle_.start();
    }
}

void DisplayLineIndex::recountPending()
{
    if (pendingFirst_ < 0)
        return;
    QTextBlock block = document_->findBlockByNumber(pendingFirst_);
    for (int n = pendingFirst_; n <= pendingLast_ && block.isValid(); ++n, block = block.next())
        block.setLineCount(rowsOf(document_, block));
    pendingFirst_ = pendingLast_ = -1;
}

void DisplayLineIndex::countUpTo(int blockNumber)
{
    if (counted_ > blockNumber)
        return;
    QTextBlock block = document_->findBlockByNumber(counted_);
    for (; block.isValid() && counted_ <= blockNumber; block = block.next(), ++counted_)
        block.setLineCount(rowsOf(document_, block));
}

DisplayLineIndex::Position DisplayLineIndex::positionOf(int characterIndex)
{
    checkLayoutKey();
    recountPending();
    const QTextBlock block = document_->findBlock(characterIndex);
    if (!block.isValid())
        return {0, 0};
    countUpTo(block.blockNumber());
    const int inBlock = characterIndex - block.position();
    const QTextLine row = block.layout()->lineForTextPosition(inBlock);
    if (!row.isValid())
        return {block.firstLineNumber(), inBlock};
    return {block.firstLineNumber() + row.lineNumber(), inBlock - row.textStart()};
}

// Counts the blocks the document has laid out in the meantime, so that a
// query far down the text seldom has to wait for them.
void DisplayLineIndex::countWhileIdle()
{
    checkLayoutKey();
    recountPending();
    QElapsedTimer budget;
    budget.start();
    QTextBlock block = document_->findBlockByNumber(counted_);
    while (block.isValid() && block.layout()->lineCount() > 0) {
        block.setLineCount(block.layout()->lineCount());
        block = block.next();
        ++counted_;
        if ((counted_ & 1023) == 0 && budget.elapsed() >= IdleBudgetMs)
            return;
    }
    if (!block.isValid())
        idle_.stop();
}

} // namespace velmorath
