/*
 * Writes a moment as the locale's short date plus its long time without the zone, leaving the time
 * out at midnight.
 */
#include "ClockText.h"

namespace velmorath::ClockText {

QString timeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // A quoted t is literal text and stays.
        if (quoted || c != QLatin1Char('t'))
            result += c;
    }
    return result.simplified();
}

QString format(const QDateTime &moment, const QLocale &locale)
{
    QString text = locale.toString(moment.date(), QLocale::ShortFormat);
    const QTime time = moment.time();
    // Milliseconds are ignored: 00:00:00.500 still counts as midnight.
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QLatin1Char(' ') + locale.toString(time, timeFormatWithoutZone(locale));
    return text;
}

} // namespace velmorath::ClockText
