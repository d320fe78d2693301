#include "accessories/ClockText.h"

#include <utility>

namespace velmorath::ClockText {

namespace {

// The unquoted time-zone field: its first and one-past-last index, or -1.
std::pair<qsizetype, qsizetype> zoneField(const QString &format)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && format[i] == QLatin1Char('t')) {
            qsizetype end = i;
            while (end < format.size() && format[end] == QLatin1Char('t'))
                ++end;
            return {i, end};
        }
    }
    return {-1, -1};
}

bool isBlank(QChar c)
{
    return c.isSpace();
}

// Separators that only join the zone to the rest: a list comma or semicolon.
bool isJoiner(QChar c)
{
    return QStringView(u",;\u060C\u3001\uFF0C").contains(c);
}

qsizetype skipBlanksBack(const QString &format, qsizetype from)
{
    while (from > 0 && isBlank(format[from - 1]))
        --from;
    return from;
}

qsizetype skipBlanksForward(const QString &format, qsizetype from)
{
    while (from < format.size() && isBlank(format[from]))
        ++from;
    return from;
}

// Widens [start, end) over brackets that enclose nothing but the zone, as in
// "(t)" or "[t]".
void takeEnclosingBrackets(const QString &format, qsizetype &start, qsizetype &end)
{
    static const QString Opening = QStringLiteral("([{\uFF08\u3010");
    static const QString Closing = QStringLiteral(")]}\uFF09\u3011");
    const qsizetype before = skipBlanksBack(format, start);
    const qsizetype after = skipBlanksForward(format, end);
    if (before == 0 || after >= format.size())
        return;
    const qsizetype kind = Opening.indexOf(format[before - 1]);
    if (kind >= 0 && format[after] == Closing[kind]) {
        start = before - 1;
        end = after + 1;
    }
}

} // namespace

QString timeFormatWithoutZone(const QLocale &locale)
{
    return withoutZone(locale.timeFormat(QLocale::LongFormat));
}

QString withoutZone(QString format)
{
    for (;;) {
        auto [start, end] = zoneField(format);
        if (start < 0)
            break;
        takeEnclosingBrackets(format, start, end);
        const qsizetype after = skipBlanksForward(format, end);
        if (after < format.size()) {
            // Something follows: the zone leaves with the blanks and the
            // comma that lead to it.
            end = after;
            while (end < format.size() && (isJoiner(format[end]) || isBlank(format[end])))
                ++end;
        } else {
            // The zone ends the format: it leaves with what joined it to the
            // field before.
            end = format.size();
            while (start > 0 && (isJoiner(format[start - 1]) || isBlank(format[start - 1])))
                --start;
        }
        format.remove(start, end - start);
    }
    return format.trimmed();
}

QString format(const QDateTime &moment, const QLocale &locale)
{
    QString text = locale.toString(moment.date(), QLocale::ShortFormat);
    const QTime time = moment.time();
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QLatin1Char(' ') + locale.toString(time, timeFormatWithoutZone(locale));
    return text;
}

} // namespace velmorath::ClockText
