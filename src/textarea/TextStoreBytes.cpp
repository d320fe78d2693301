/*
 * Indexes the line ends of a byte run once, at construction, into two parallel tables: the byte
 * that starts each line and the number of characters before it. Conversions between bytes,
 * characters and lines are then a binary search in one table plus an offset within the line. That
 * offset is the same in both units because a CR LF pair, the one place where two bytes make one
 * character, ends its line. Decoding works from the bytes alone and needs no index.
 */
#include "textarea/TextStoreBytes.h"

#include "document/DocumentCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace velmorath {

namespace {

const std::array<char16_t, 256> &decodeTable()
{
    // Built on first use. C++ makes this initialisation thread-safe, which matters because the
    // static decode may run on another thread.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> made{};
        for (int byte = 0; byte < 256; ++byte)
            made[byte] = DocumentCodec::charOf(static_cast<unsigned char>(byte));
        made['\r'] = u'\n';
        return made;
    }();
    return table;
}

// The entry before the first greater one is the last at or below the value: in {0, 5, 9}, both 5
// and 8 give 1. A value below the first entry gives -1.
template <typename List, typename Value> qsizetype lastAtOrBefore(const List &list, Value value)
{
    return qsizetype(std::upper_bound(list.begin(), list.end(), value) - list.begin()) - 1;
}

} // namespace

TextStoreBytes::TextStoreBytes(const QByteArray &bytes, bool afterCr) : bytes_(bytes)
{
    Q_ASSERT(quint64(bytes.size()) <= std::numeric_limits<quint32>::max());
    const quint32 first = afterCr && bytes.startsWith('\n') ? 1 : 0;
    lineByte_.push_back(first);
    lineChar_.push_back(0);
    // Both tables need their first entry by now, as index() reads it through firstByte().
    index();
}

void TextStoreBytes::index()
{
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes_.constData());
    const auto *const end = begin + bytes_.size();
    const qsizetype first = firstByte();
    // About a line in a hundred bytes; more is found when needed.
    lineByte_.reserve(size_t(bytes_.size() / 96 + 16));
    lineChar_.reserve(lineByte_.capacity());
    // The next CR and the next LF, each found by memchr (the C library's
    // widest scan), so that most bytes are looked at once, a word at a time.
    const auto next = [end](const unsigned char *from, int byte) {
        const void *found = std::memchr(from, byte, size_t(end - from));
        return found ? static_cast<const unsigned char *>(found) : end;
    };
    const unsigned char *cr = next(begin + first, '\r');
    const unsigned char *lf = next(begin + first, '\n');
    qsizetype pairs = 0;
    while (cr != end || lf != end) {
        const unsigned char *after;
        if (cr < lf) {
            after = cr + 1;
            // When CR is the last byte, after and lf are both end; without the second test that
            // would count as a pair.
            if (after == lf && lf != end) {
                ++after;
                ++pairs;
                lf = next(after, '\n');
            }
            cr = next(after, '\r');
        } else {
            after = lf + 1;
            lf = next(after, '\n');
        }
        lineByte_.push_back(quint32(after - begin));
        lineChar_.push_back(quint32(after - begin - first - pairs));
    }
    if (lineByte_.capacity() > lineByte_.size() + lineByte_.size() / 4 + 16) {
        lineByte_.shrink_to_fit();
        lineChar_.shrink_to_fit();
    }
}

qsizetype TextStoreBytes::lineOfByte(qsizetype byte) const
{
    return lastAtOrBefore(lineByte_, quint32(byte));
}

qsizetype TextStoreBytes::lineOfChar(qsizetype character) const
{
    return lastAtOrBefore(lineChar_, quint32(character));
}

qsizetype TextStoreBytes::charOf(qsizetype byte, qsizetype line) const
{
    return qsizetype(lineChar_[size_t(line)]) + (byte - qsizetype(lineByte_[size_t(line)]));
}

qsizetype TextStoreBytes::byteOf(qsizetype character) const
{
    const qsizetype line = lineOfChar(character);
    return qsizetype(lineByte_[size_t(line)]) + (character - qsizetype(lineChar_[size_t(line)]));
}

void TextStoreBytes::decode(const QByteArray &source, qsizetype from, qsizetype to, QString &out)
{
    const auto &table = decodeTable();
    const auto *bytes = reinterpret_cast<const unsigned char *>(source.constData());
    const qsizetype start = out.size();
    // Room for one character a byte, the most there can be; the resize at the end cuts off what
    // the pairs left over.
    out.resize(start + (to - from));
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data()) + start;
    char16_t *written = begin;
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
