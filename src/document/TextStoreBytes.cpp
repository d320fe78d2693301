/*
 * Translates between byte and character offsets in text held one byte to a character, where CR, LF
 * and CR LF each count as one character. The constructor scans the bytes once into two parallel
 * sorted tables, giving the byte and the character where each line starts. Lookups search a table
 * for the line and add the distance into it. Decoding reads the bytes directly, without the
 * tables.
 */
#include "document/TextStoreBytes.h"

#include "document/DocumentCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace velmorath {

namespace {

const std::array<char16_t, 256> &decodeTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> made{};
        for (int byte = 0; byte < 256; ++byte)
            made[byte] = DocumentCodec::charOf(static_cast<unsigned char>(byte));
        // A lone CR thus reads as a line feed; decode() drops the second half of a pair.
        made['\r'] = u'\n';
        return made;
    }();
    return table;
}

// Whether any of the eight bytes is below 14, where CR and LF are: most
// words of a text have none, and are passed over whole.
bool hasLowByte(quint64 word)
{
    constexpr quint64 Ones = 0x0101010101010101ull;
    constexpr quint64 Highs = 0x8080808080808080ull;
    // Taking 14 from a smaller byte borrows and sets its top bit; ~word rules out bytes of 0x80
    // and up. A borrow may also flag the next byte, but only when a low one exists.
    return ((word - Ones * 14) & ~word & Highs) != 0;
}

// Gives -1 when value lies before the first entry, so callers must not ask about a position before
// the first line.
template <typename List, typename Value> qsizetype lastAtOrBefore(const List &list, Value value)
{
    return qsizetype(std::upper_bound(list.begin(), list.end(), value) - list.begin()) - 1;
}

} // namespace

TextStoreBytes::TextStoreBytes(const QByteArray &bytes, bool afterCr) : bytes_(bytes)
{
    Q_ASSERT(bytes.size() <= qsizetype(std::numeric_limits<quint32>::max()));
    // After a CR, a leading LF completes a line end already counted, so the first line starts past
    // it.
    const quint32 first = afterCr && bytes.startsWith('\n') ? 1 : 0;
    lineByte_.push_back(first);
    lineChar_.push_back(0);
    index();
}

void TextStoreBytes::index()
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(bytes_.constData());
    const qsizetype first = firstByte();
    const qsizetype size = bytes_.size();
    // About a line in a hundred bytes; more is found when needed.
    lineByte_.reserve(size_t(size / 96 + 16));
    lineChar_.reserve(lineByte_.capacity());
    qsizetype pairs = 0;
    const auto lineEndsBefore = [&](qsizetype at) {
        lineByte_.push_back(quint32(at));
        // In "a\r\nb" the next line starts at byte 3 and, with one pair counted, at character 3 -
        // 0 - 1 = 2.
        lineChar_.push_back(quint32(at - first - pairs));
    };
    qsizetype i = first;
    while (i < size) {
        if (size - i >= 8) {
            quint64 word;
            std::memcpy(&word, bytes + i, sizeof word);
            if (!hasLowByte(word)) {
                i += 8;
                continue;
            }
        }
        const qsizetype stop = std::min(i + 8, size);
        while (i < stop) {
            const unsigned char byte = bytes[i++];
            if (byte == '\n') {
                lineEndsBefore(i);
            } else if (byte == '\r') {
                if (i < size && bytes[i] == '\n') {
                    ++i;
                    ++pairs;
                }
                lineEndsBefore(i);
            }
        }
    }
    if (lineByte_.capacity() > lineByte_.size() + lineByte_.size() / 4 + 16) {
        lineByte_.shrink_to_fit();
        lineChar_.shrink_to_fit();
    }
}

qsizetype TextStoreBytes::charOf(qsizetype byte) const
{
    const qsizetype line = lastAtOrBefore(lineByte_, quint32(byte));
    return qsizetype(lineChar_[line]) + (byte - qsizetype(lineByte_[line]));
}

qsizetype TextStoreBytes::byteOf(qsizetype character) const
{
    const qsizetype line = lastAtOrBefore(lineChar_, quint32(character));
    return qsizetype(lineByte_[line]) + (character - qsizetype(lineChar_[line]));
}

qsizetype TextStoreBytes::lineEndsIn(qsizetype from, qsizetype to) const
{
    // Counts line starts after `from` up to and including `to`, so a pair cut by `to` is not
    // counted.
    return lastAtOrBefore(lineByte_, quint32(to)) - lastAtOrBefore(lineByte_, quint32(from));
}

qsizetype TextStoreBytes::afterLineEnd(qsizetype from, qsizetype n) const
{
    // n is zero-based, and that many line ends must follow `from`.
    return qsizetype(lineByte_[size_t(lastAtOrBefore(lineByte_, quint32(from)) + 1 + n)]);
}

void TextStoreBytes::decode(qsizetype from, qsizetype to, QString &out) const
{
    const auto &table = decodeTable();
    const auto *bytes = reinterpret_cast<const unsigned char *>(bytes_.constData());
    const qsizetype start = out.size();
    out.resize(start + (to - from));
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data()) + start;
    char16_t *written = begin;
    // A range that starts on the LF of a pair still yields a line feed, since `i > from` fails
    // there.
    for (qsizetype i = from; i < to; ++i) {
        // A CR LF pair is one line end: the CR gave it.
        if (bytes[i] == '\n' && i > from && bytes[i - 1] == '\r')
            continue;
        *written++ = table[bytes[i]];
    }
    out.resize(start + (written - begin));
}

QChar TextStoreBytes::charAt(qsizetype byte) const
{
    return QChar(decodeTable()[static_cast<unsigned char>(bytes_.constData()[byte])]);
}

qsizetype TextStoreBytes::memoryBytes() const
{
    return qsizetype(sizeof *this) +
           qsizetype((lineByte_.capacity() + lineChar_.capacity()) * sizeof(quint32));
}

} // namespace velmorath
