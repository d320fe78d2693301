#include "document/OpenLimit.h"

#include "common/ErrorBox.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmorath::OpenLimit {

namespace {

qint64 fitting(qint64 bytes, qint64 paragraphs, qint64 room, Cost cost)
{
    const double perByte =
        double(cost.perByte) +
        (bytes > 0 ? double(cost.perParagraph) * double(paragraphs) / double(bytes) : 0.0);
    return qint64(std::min(double(MaxBytes), std::floor(double(room) / perByte)));
}

constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t Ones = 0x0101010101010101ull;

// A 1 in each byte of eight that equals `c`: a byte's high bit ends up set
// exactly where it was zero after the exclusive or.
std::uint64_t marksOf(std::uint64_t word, unsigned char c)
{
    const std::uint64_t x = word ^ (Ones * c);
    return ~(((x & Low7) + Low7) | x | Low7) >> 7;
}

// The sum of eight byte-wide counts of at most 255 each.
qint64 sumOfLanes(std::uint64_t lanes)
{
    constexpr std::uint64_t Even = 0x00FF00FF00FF00FFull;
    const std::uint64_t pairs = (lanes & Even) + ((lanes >> 8) & Even);
    return qint64((pairs * 0x0001000100010001ull) >> 48);
}

// Line feeds and carriage returns of a piece in one pass, eight bytes at a
// time, counted in byte lanes: two passes of std::count took about four
// times as long.
void countLineEnds(const QByteArray &piece, qint64 &feeds, qint64 &returns)
{
    const char *at = piece.constData();
    const char *const end = at + piece.size();
    while (end - at >= 8) {
        std::uint64_t feedLanes = 0, returnLanes = 0;
        for (int word = 0; word < 255 && end - at >= 8; ++word, at += 8) {
            std::uint64_t bytes;
            std::memcpy(&bytes, at, sizeof bytes);
            feedLanes += marksOf(bytes, '\n');
            returnLanes += marksOf(bytes, '\r');
        }
        feeds += sumOfLanes(feedLanes);
        returns += sumOfLanes(returnLanes);
    }
    for (; at < end; ++at) {
        feeds += *at == '\n';
        returns += *at == '\r';
    }
}

} // namespace

qint64 largest(qint64 bytes, qint64 paragraphs, const Memory::Room &room)
{
    return std::min({MaxBytes, fitting(bytes, paragraphs, room.addressSpace, AddressSpace),
                     fitting(bytes, paragraphs, room.system, InUse)});
}

void ParagraphCount::add(const QByteArray &piece)
{
    countLineEnds(piece, feeds_, returns_);
}

qint64 ParagraphCount::paragraphs() const
{
    return 1 + std::max(feeds_, returns_);
}

void check(const QString &fileName, qint64 bytes, qint64 paragraphs, const Memory::Room &room)
{
    const qint64 limit = largest(bytes, paragraphs, room);
    if (bytes <= limit)
        return;
    constexpr double Megabyte = 1024.0 * 1024.0;
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    throw CommandError(
        QString::fromUtf8("O arquivo %1 é grande demais para ser aberto: tem %2 MB, e o limite "
                          "neste computador agora é de %3 MB. O texto não foi alterado.")
            .arg(fileName, portuguese.toString(double(bytes) / Megabyte, 'f', 1),
                 portuguese.toString(double(limit) / Megabyte, 'f', 1)));
}

} // namespace velmorath::OpenLimit
