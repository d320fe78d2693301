#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace velmorath {

// A run of an opened file's bytes, kept as read, with the place of every line
// end in it, so that a stretch of its bytes knows its length in characters
// and its line ends without being decoded again.
//
// Bytes are Windows-1252, one character each (DocumentCodec's table: the
// five undefined bytes and NUL stand for the code points of the same value).
// A line end is one character wherever it stands: CR LF, a lone CR, a lone
// LF; LF CR is two. A run that follows one ending in CR and starts with LF
// leaves that LF out: the pair is one line end, the CR's.
class TextStoreBytes {
public:
    // `bytes` is shared, not copied. Offsets are 32-bit: a document file is
    // below 2 GiB (OpenLimit).
    TextStoreBytes(const QByteArray &bytes, bool afterCr);

    // The first byte that is text: 1 when a leading LF completes the
    // previous run's CR.
    qsizetype firstByte() const { return qsizetype(lineByte_.front()); }
    qsizetype byteCount() const { return bytes_.size(); }
    bool endsInCr() const { return bytes_.endsWith('\r'); }
    // Line ends in the run, plus one.
    qsizetype lineCount() const { return qsizetype(lineByte_.size()); }

    // Lines count from 0; line n > 0 starts after the n-th line end. A byte
    // given must start a character (never the LF of a CR LF pair).
    qsizetype lineOfByte(qsizetype byte) const;
    qsizetype lineOfChar(qsizetype character) const;
    // The line's first byte.
    qsizetype lineStartByte(qsizetype line) const { return qsizetype(lineByte_[size_t(line)]); }
    // Characters before the line's first byte.
    qsizetype lineStartChar(qsizetype line) const { return qsizetype(lineChar_[size_t(line)]); }
    // Characters before byte `byte` of line `line`; the inverse of byteOf.
    qsizetype charOf(qsizetype byte, qsizetype line) const;
    qsizetype charOf(qsizetype byte) const { return charOf(byte, lineOfByte(byte)); }
    qsizetype byteOf(qsizetype character) const;

    // Appends the text of [from, to), each line end as '\n'.
    void decode(qsizetype from, qsizetype to, QString &out) const { decode(bytes_, from, to, out); }
    // The same for any such bytes (a copy of the run's, on another thread).
    static void decode(const QByteArray &bytes, qsizetype from, qsizetype to, QString &out);
    const QByteArray &bytes() const { return bytes_; }
    QChar charAt(qsizetype byte) const;

    qsizetype memoryBytes() const;

private:
    void index();

    QByteArray bytes_;
    // The byte that starts each line and the characters before it; the
    // first entry is firstByte() and 0.
    std::vector<quint32> lineByte_;
    std::vector<quint32> lineChar_;
};

} // namespace velmorath
