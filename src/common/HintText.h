#pragma once

#include <QString>

namespace velmorath {

// A hint is "short|long": the short part is the tooltip, the long part goes
// to the status line. A hint without "|" serves whole as both.
struct HintText {
    static QString shortPart(const QString &hint)
    {
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        return bar < 0 ? hint : hint.left(bar);
    }
    static QString longPart(const QString &hint)
    {
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        return bar < 0 ? hint : hint.mid(bar + 1);
    }
};

} // namespace velmorath
