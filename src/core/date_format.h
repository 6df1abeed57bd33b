#pragma once

#include "core/date_time.h"

#include <QDateTime>
#include <QString>

namespace kv {

// "Y/m/d" in the Jalali calendar under the Persian edition, else "yyyy-MM-dd"; local time.
QString formatDate(const DateTime &date);
QString formatDate(const QDateTime &date);
// "Y/m/d H:i" (Jalali) under the Persian edition, else "yyyy-MM-dd H:mm": the hour without a
// leading zero, the minutes always two digits (10:05).
QString formatDateTime(const DateTime &date);
QString formatDateTime(const QDateTime &date);
// The time a printout is made: the Jalali "Y/m/d H:i:s" under the Persian edition, else
// "yyyy-MM-dd H:m:s" (hours, minutes and seconds without leading zeros).
QString formatPrintDateTime(const QDateTime &time);

// "dd/MM/yyyy" and "h:mm a" (Latin digits, "AM"/"PM").
QString formatDayMonthYear(const DateTime &date);
QString formatTime12h(const DateTime &date);

QString padTwoDigits(int value);

// The process-wide Jalali calendar flag: the "jalali" preference, copied in after sign-in.
// The event calendar's month ranges follow it.
bool jalaliCalendarFlag();
void setJalaliCalendarFlag(bool on);

} // namespace kv
