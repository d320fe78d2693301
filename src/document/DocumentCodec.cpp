/*
 * Converts between single-byte file content and UTF-16 text, using a 256-entry table one way and a
 * range test plus a short search the other way. Decoder and Encoder carry line state from piece to
 * piece, so the pieces of one text must go through one object in order. Each feed grows its buffer
 * for the worst case, writes through a raw pointer and then records how much was really used.
 */
#include "document/DocumentCodec.h"

#include "platform/Memory.h"

#include <QList>
#include <array>
#include <utility>

namespace velmorath {

namespace {

// Code points of bytes 0x80 to 0x9F; the undefined bytes keep their value.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Evaluated at compile time. Byte 0x80 takes HighControls[0], 0x20AC, while 0x41 and 0xE9 keep
// their own value.
constexpr std::array<char16_t, 256> makeDecodeTable()
{
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : char16_t(byte);
    return table;
}

constexpr std::array<char16_t, 256> DecodeTable = makeDecodeTable();

constexpr char16_t Lf = u'\n';
constexpr char16_t Cr = u'\r';

bool isLineEnd(char16_t c)
{
    return c == Lf || c == 0x2029 || c == 0x2028;
}

} // namespace

char16_t DocumentCodec::charOf(unsigned char byte)
{
    return DecodeTable[byte];
}

// Inverts the decode table. 0x20AC is found at index 0 and gives 0x80; 0x81 is found at index 1
// and gives itself; 0x85 is in neither range nor table, so it gives -1.
int DocumentCodec::byteOf(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return int(codePoint);
    for (int i = 0; i < int(HighControls.size()); ++i) {
        if (HighControls[i] == codePoint)
            return 0x80 + i;
    }
    return -1;
}

DocumentCodec::Decoder::Decoder(qsizetype expectedBytes)
{
    text_.reserve(expectedBytes);
    // Page faults would dominate decoding a big document.
    Memory::preferHugePages(text_.data(), std::size_t(text_.capacity()) * sizeof(char16_t));
}

void DocumentCodec::Decoder::feed(const char *bytes, qsizetype size)
{
    // A byte gives at most one character, so this room suffices; the last resize drops what
    // swallowed LFs left unused.
    const qsizetype start = text_.size();
    text_.resize(start + size);
    char16_t *out = reinterpret_cast<char16_t *>(text_.data()) + start;
    char16_t *const begin = out;
    bool afterCr = afterCr_;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        // One comparison settles every byte above CR, sparing ordinary text the line-end tests.
        if (byte > '\r') {
            *out++ = DecodeTable[byte];
            afterCr = false;
        } else if (byte == '\n') {
            // The LF of a CR LF pair: the CR already ended the line.
            if (!afterCr)
                *out++ = Lf;
            afterCr = false;
        } else if (byte == '\r') {
            *out++ = Lf;
            afterCr = true;
        } else {
            *out++ = DecodeTable[byte];
            afterCr = false;
        }
    }
    // Kept for the next piece: "a\r" followed by "\nb" gives "a\n" and then "b", not an empty line
    // between them.
    afterCr_ = afterCr;
    text_.resize(start + (out - begin));
}

// Moves the text out, so this is the last call on a decoder; takeText is the one to use between
// pieces.
QString DocumentCodec::Decoder::finish()
{
    text_.squeeze();
    return std::move(text_);
}

QString DocumentCodec::Decoder::takeText()
{
    // afterCr_ is left as it is, or an LF opening the next piece would count as a second line end.
    return std::exchange(text_, QString());
}

QString DocumentCodec::decode(const QByteArray &bytes)
{
    Decoder decoder(bytes.size());
    decoder.feed(bytes.constData(), bytes.size());
    return decoder.finish();
}

DocumentCodec::Encoder::Encoder(qsizetype expectedChars)
{
    // Room for the text and one CR per line of about a hundred characters;
    // more is found when needed.
    out_.reserve(expectedChars + expectedChars / 64 + 16);
    Memory::preferHugePages(out_.data(), std::size_t(out_.capacity()));
}

bool DocumentCodec::Encoder::feed(QStringView piece)
{
    if (problem_)
        return false;
    const auto *chars = reinterpret_cast<const char16_t *>(piece.data());
    const qsizetype size = piece.size();
    // Each character gives at most two bytes (a line end).
    out_.resize(written_ + 2 * size);
    char *const begin = out_.data() + written_;
    char *bytes = begin;
    // Negative when the line began in an earlier piece. With 5 units already in the line,
    // lineStart is -5, and a bad character at i = 2 is reported in column 2 + 5 + 1 = 8.
    qsizetype lineStart = -unitsInLine_;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80 && c != Lf) {
            *bytes++ = char(c);
            continue;
        }
        if (isLineEnd(c)) {
            *bytes++ = '\r';
            *bytes++ = '\n';
            ++line_;
            lineStart = i + 1;
            continue;
        }
        char32_t codePoint = c;
        // Joining the pair matters only for the report, since no code point above U+FFFF has a
        // byte. A half without its partner is refused under its own value.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1]))
            codePoint = QChar::surrogateToUcs4(c, chars[i + 1]);
        const int byte = byteOf(codePoint);
        if (byte < 0) {
            // Every character before it in its line was encodable, so none
            // was a surrogate pair: units and characters agree.
            problem_ = Unrepresentable{codePoint, line_, i - lineStart + 1};
            return false;
        }
        *bytes++ = char(byte);
    }
    // Without a line end in this piece, this adds its size to the units carried in, because
    // lineStart is still negative.
    unitsInLine_ = size - lineStart;
    written_ += bytes - begin;
    return true;
}

bool DocumentCodec::Encoder::lineEnd()
{
    return feed(u"\n");
}

QByteArray DocumentCodec::Encoder::finish()
{
    // Cuts off the spare room from feed, or everything after a problem, so a partly encoded text
    // never leaves the encoder.
    out_.resize(problem_ ? 0 : written_);
    return std::move(out_);
}

QByteArray DocumentCodec::Encoder::takeBytes()
{
    QByteArray bytes = finish();
    // Only the buffer starts afresh; line_ and unitsInLine_ go on, so a later problem is still
    // placed within the whole text.
    out_ = QByteArray();
    written_ = 0;
    return bytes;
}

std::optional<DocumentCodec::Unrepresentable> DocumentCodec::encode(const QString &text,
                                                                    QByteArray &out)
{
    Encoder encoder(text.size());
    // The result can be ignored: a failure stays in the encoder, empties out and is returned
    // below.
    encoder.feed(text);
    out = encoder.finish();
    return encoder.problem();
}

} // namespace velmorath
