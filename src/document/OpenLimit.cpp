#include "document/OpenLimit.h"

#include "common/ErrorBox.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace velmorath::OpenLimit {

namespace {

qint64 fitting(qint64 bytes, qint64 paragraphs, qint64 room, Cost cost)
{
    const double perByte =
        double(cost.perByte) +
        (bytes > 0 ? double(cost.perParagraph) * double(paragraphs) / double(bytes) : 0.0);
    return qint64(std::min(double(MaxBytes), std::floor(double(room) / perByte)));
}

} // namespace

qint64 largest(qint64 bytes, qint64 paragraphs, const Memory::Room &room)
{
    return std::min({MaxBytes, fitting(bytes, paragraphs, room.addressSpace, AddressSpace),
                     fitting(bytes, paragraphs, room.system, InUse)});
}

qint64 paragraphsIn(const QList<QByteArray> &pieces)
{
    qint64 feeds = 0, returns = 0;
    for (const QByteArray &piece : pieces) {
        feeds += std::count(piece.begin(), piece.end(), '\n');
        returns += std::count(piece.begin(), piece.end(), '\r');
    }
    return 1 + std::max(feeds, returns);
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
