#pragma once

// The date arithmetic of the calendar's month, week and day views: the span they page
// through, weeks from Saturday, page numbers, the 42 days of a month page, the header titles
// in the Jalali or the Gregorian calendar, and the range of a month's load.

#include "core/date_range.h"
#include "core/date_time.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>

namespace kv {

QDate calendarMinDate(); // 1 January 1970
QDate calendarMaxDate(); // 1 January 2050

// The text of a refused jump; not translated.
QString invalidDateText();

// Whole days between two dates, never negative (counted on the calendar, so a clock change
// does not alter it).
qint64 daysBetween(QDate a, QDate b);
// The Saturday on or before the date, and the Friday after it.
QDate weekStartOf(QDate d);
QDate weekEndOf(QDate d);
std::array<QDate, 7> weekDatesOf(QDate d);
// Days between the week starts of a and b, divided by 7 and rounded up.
qint64 weeksBetween(QDate a, QDate b);
// Months from a's month to b's, both counted; on Jalali months with the Jalali calendar.
int monthsSpanned(QDate a, QDate b, bool jalali);

// The week-day letter of a day-of-week number (Monday 1 .. Sunday 7).
QString weekdayLetter(int dayOfWeek);

// Pages of each view and the page of a date.
int dayPageCount();
qint64 dayPageOf(QDate d);
QDate weekFirstDate(); // Saturday 27 December 1969
QDate weekLastDate(); // Friday 7 January 2050
int weekPageCount();
qint64 weekPageOf(QDate d);
int monthPageCount(bool jalali);
int monthPageOf(QDate d, bool jalali);
// The Gregorian first day of the month page k shows the grid of.
QDate monthPageDate(int page);
// The date a month page reports: the first day of the month its grid shows (the Jalali
// month under the Jalali calendar), so the month that loads is the month on screen.
QDate monthPageReportedDate(int page, bool jalali);
// The 42 days of a month page, six weeks from Saturday.
QList<QDate> monthPageDates(QDate pageDate, bool jalali);
// Whether a day belongs to the month a page of this date shows.
bool inShownMonth(QDate day, QDate pageDate, bool jalali);
// The day of the month a cell shows.
int dayNumber(QDate d, bool jalali);

// Header titles.
QString dayHeaderTitle(QDate d, bool jalali);
QString monthHeaderTitle(QDate d, bool jalali);
QString weekHeaderTitle(QDate start, std::optional<QDate> end, bool jalali);

// The month of the selected day as the server's range (which includes its end): from the
// first day at 00:00:00 to the last instant of its last day; the Jalali month with the
// Jalali calendar.
std::pair<DateTime, DateTime> monthRangeOf(QDate selected, bool jalali);

} // namespace kv
