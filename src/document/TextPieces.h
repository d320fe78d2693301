#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>
#include <functional>

class QTextCursor;
class QTextEdit;

namespace velmorath {

// Long insertions into a document, made a piece at a time so that the caller
// can let the window paint between pieces, and so that no second whole copy
// of the text is made on the way.
namespace TextPieces {

// About a megabyte of text: a piece takes a few milliseconds to insert.
inline constexpr qsizetype PieceChars = 1 << 20;

// Called after each piece with the amount done: bytes for a file, characters
// for a text.
using Step = std::function<void(qint64 done)>;

// Replaces the whole text of the edit with a file's bytes, decoding and
// inserting one piece at a time and dropping each piece once inserted, the
// caret left at the start. The edit shows the old text until the new one is
// whole, and its layout then starts from the top as after setPlainText. Undo
// is off meanwhile and its history is gone afterwards, as after any load.
// `ahead` sees each piece's text just before it goes in. Should anything
// fail or `step` throw, the new text is taken out again and the old one,
// its formats and the caret are as they were (the undo history is gone).
// `abandoned` hears of a load that did not finish, before the document
// tells of its change.
using Ahead = std::function<void(QStringView text)>;
void replaceWithFile(QTextEdit *edit, QList<QByteArray> &pieces, const Step &step = {},
                     const Ahead &ahead = {}, const std::function<void()> &abandoned = {});

// The end of insert()'s piece that starts at `from`.
qsizetype pieceEnd(QStringView text, qsizetype from, qsizetype pieceChars);

// Inserts the text at the cursor (replacing its selection) in pieces of at
// most pieceChars that never split a CR LF pair or a surrogate pair; the
// whole insertion is one undo step.
void insert(QTextCursor &cursor, QStringView text, const Step &step = {},
            qsizetype pieceChars = PieceChars);

} // namespace TextPieces

} // namespace velmorath
