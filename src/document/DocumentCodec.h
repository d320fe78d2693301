#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmorath {

// The document file format: one byte per character in Windows-1252, lines
// separated by CR LF. The five bytes that Windows-1252 leaves undefined and
// the byte 0x00 map to the code points of the same value, so every byte of a
// file survives reading and writing back; only line ends are normalised.
class DocumentCodec {
public:
    // Decodes a whole file in pieces; CR LF, a lone CR and a lone LF each end
    // one line, also when a CR LF pair is split between two pieces.
    class Decoder {
    public:
        explicit Decoder(qsizetype expectedBytes = 0);
        void feed(const char *bytes, qsizetype size);
        QString finish();
        // The text decoded since the last call; a CR at the end of one piece
        // and an LF at the start of the next still make one line end.
        QString takeText();

    private:
        QString text_;
        bool afterCr_ = false;
    };

    static QString decode(const QByteArray &bytes);

    // Where the first character that Windows-1252 cannot hold stands: line and
    // column counted from 1, the column in characters (a surrogate pair is one).
    struct Unrepresentable {
        char32_t character;
        qsizetype line;
        qsizetype column;
    };

    // Encodes text given in pieces (lines or parts of lines), stopping at the
    // first character that Windows-1252 cannot hold.
    class Encoder {
    public:
        explicit Encoder(qsizetype expectedChars = 0);
        // LF, U+2029 and U+2028 in a piece end a line. False once a character
        // could not be encoded; later pieces are ignored.
        bool feed(QStringView piece);
        bool lineEnd();
        const std::optional<Unrepresentable> &problem() const { return problem_; }
        // The bytes, or nothing when a character could not be encoded.
        QByteArray finish();
        // The bytes encoded since the last call, so that a long text can be
        // written (or counted) piece by piece; nothing after a problem.
        QByteArray takeBytes();

    private:
        QByteArray out_;
        qsizetype written_ = 0;
        qsizetype line_ = 1;
        qsizetype unitsInLine_ = 0;
        std::optional<Unrepresentable> problem_;
    };

    // Encodes text whose lines are separated by LF, U+2029 or U+2028; writes
    // CR LF between lines and no line end after the last. Returns the first
    // unrepresentable character instead of guessing a replacement.
    static std::optional<Unrepresentable> encode(const QString &text, QByteArray &out);

    // The Windows-1252 byte of a code point, or -1 when it has none.
    static int byteOf(char32_t codePoint);
    static char16_t charOf(unsigned char byte);
};

} // namespace velmorath
