#pragma once

#include "platform/Memory.h"

#include <QByteArray>
#include <QString>

namespace velmorath::OpenLimit {

// What the text area takes to hold a file: address space and memory in use,
// per byte of the file and per paragraph. The area keeps the file's bytes
// and about 11 to 14 bytes a paragraph (its index, row counts, alignment
// runs), measured with lines of 8 and of 98 characters; the rest is room to
// edit, undo and save in.
struct Cost {
    qint64 perByte;
    qint64 perParagraph;
};
inline constexpr Cost AddressSpace{2, 24};
inline constexpr Cost InUse{2, 16};

// Positions in the text area are int: a file must stay below that many
// characters, one per byte at most.
inline constexpr qint64 MaxBytes = 0x7fffffff - 1;

// The largest file of the same make (paragraphs per byte) that the room and
// the area's positions can hold.
qint64 largest(qint64 bytes, qint64 paragraphs, const Memory::Room &room);

// Paragraphs a file's bytes make, near enough for the limit: its line ends
// of the commoner kind. Given a piece at a time: counted as each piece is
// read, while its bytes are still in the processor's cache, it costs a
// fraction of a pass over the whole file afterwards.
class ParagraphCount {
public:
    void add(const QByteArray &piece);
    qint64 paragraphs() const;

private:
    qint64 feeds_ = 0;
    qint64 returns_ = 0;
};

// Refuses a file the text area cannot hold: raises CommandError with the
// file's size and the limit, in Portuguese.
void check(const QString &fileName, qint64 bytes, qint64 paragraphs, const Memory::Room &room);

} // namespace velmorath::OpenLimit
