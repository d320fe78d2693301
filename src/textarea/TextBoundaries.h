#pragma once

#include <QtGlobal>
#include <utility>

namespace velmorath {

class TextStore;

// Where the caret stops in a TextStore's text, as QTextCursor finds it in
// the same text: after a character (a letter and its marks, a surrogate
// pair, as one), after a word, and the word a double-click selects. Only a
// few hundred characters around the caret are read, whatever the
// paragraph's length.
class TextBoundaries {
public:
    explicit TextBoundaries(const TextStore &store) : store_(store) {}

    // The caret positions next to `position` (QTextCursor's NextCharacter
    // and PreviousCharacter): a paragraph's end steps to the next one's
    // start; the text's ends stay where they are.
    qsizetype nextCharacter(qsizetype position) const;
    qsizetype previousCharacter(qsizetype position) const;
    // NextWord and PreviousWord (Ctrl with the arrows).
    qsizetype nextWord(qsizetype position) const;
    qsizetype previousWord(qsizetype position) const;
    // The word under a position, as QTextCursor::WordUnderCursor selects it.
    std::pair<qsizetype, qsizetype> wordAt(qsizetype position) const;

private:
    qsizetype step(qsizetype position, bool forward, bool words) const;

    const TextStore &store_;
};

} // namespace velmorath
