#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace velmorath::ClockText {

// The clock panel's text: the date in the locale's short format, then, unless
// the time is exactly midnight to the second, a blank and the time in the
// locale's long format without its time-zone name.
QString format(const QDateTime &moment, const QLocale &locale);

// The locale's long time format with every time-zone field taken out.
QString timeFormatWithoutZone(const QLocale &locale);

// A time format without its time-zone field and what only joined the field
// to the rest: enclosing brackets, a list comma, blanks. "H:mm:ss (t)" gives
// "H:mm:ss"; words such as "'ч'." or "秒" stay.
QString withoutZone(QString format);

} // namespace velmorath::ClockText
