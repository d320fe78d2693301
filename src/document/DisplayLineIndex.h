#pragma once

#include <QString>

class QTextDocument;

namespace velmorath {

// Display-line numbers of the text area's document: a wrapped paragraph
// counts one line per row. The document's layout keeps every paragraph's
// row count in the block tree, which sums them in O(log n), so a query lays
// out one paragraph at most and nothing runs between queries.
class DisplayLineIndex {
public:
    explicit DisplayLineIndex(QTextDocument *document) : document_(document) {}

    struct Position {
        int line;   // display line, from 0
        int column; // characters from the line's first one, from 0
    };
    Position positionOf(int characterIndex) const;

    // The indicator's text: "Linha: " line "  " "Caracter: " column.
    static QString caretText(int line, int column);

private:
    QTextDocument *document_;
};

} // namespace velmorath
