#pragma once

#include <QFont>
#include <QObject>
#include <QTimer>

class QTextDocument;

namespace velmorath {

// Display-line numbers of a laid-out text document: a wrapped paragraph
// counts one line per row. Each block's row count is kept in the document's
// own block tree (QTextBlock::setLineCount), which sums them in O(log n), so a
// query costs the blocks changed since the last one, not the whole text.
// Blocks below the "counted" mark hold their current row count; the mark
// drops when the layout width or font changes, and rises again on demand and
// while the program is idle.
class DisplayLineIndex : public QObject {
    Q_OBJECT
public:
    explicit DisplayLineIndex(QTextDocument *document, QObject *parent = nullptr);

    struct Position {
        int line;   // display line, from 0
        int column; // characters from the line's first one, from 0
    };
    Position positionOf(int characterIndex);

    // The indicator's text: "Linha: " line "  " "Caracter: " column.
    static QString caretText(int line, int column);

private:
    void contentsChange(int position, int removed, int added);
    void countUpTo(int blockNumber);
    void recountPending();
    void checkLayoutKey();
    void countWhileIdle();

    QTextDocument *document_;
    int counted_ = 0; // blocks [0, counted_) carry their row counts
    int blockCount_ = 1;
    int pendingFirst_ = -1, pendingLast_ = -1; // counted blocks to recount
    qreal width_ = -1;
    QFont font_;
    QTimer idle_;
};

} // namespace velmorath
