/*
 * Maps dates to the page numbers of the day, week and month views and back, and builds the month
 * grid, header titles and load range. Page 0 of each view holds 1 January 1970. Month pages step
 * through Gregorian months even under the Jalali calendar, where a page shows the Jalali month
 * that holds the first day of its Gregorian month. The functions keep no state, so the same
 * calendar flag must be passed to all calls for one view.
 */
#include "features/events/calendar/calendar_dates.h"

#include "core/jalali_date.h"

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

YearMonthDay jalaliOf(QDate d)
{
    return gregorianToJalali(d.year(), d.month(), d.day());
}

// The first day of the Jalali month that holds the date.
QDate jalaliMonthStart(QDate d)
{
    const YearMonthDay j = jalaliOf(d);
    return jalaliToQDate(j.year, j.month, 1);
}

} // namespace

QDate calendarMinDate()
{
    return {1970, 1, 1};
}

QDate calendarMaxDate()
{
    return {2050, 1, 1};
}

QString invalidDateText()
{
    return u"Invalid date selected."_s;
}

qint64 daysBetween(QDate a, QDate b)
{
    return std::llabs(a.daysTo(b));
}

QDate weekStartOf(QDate d)
{
    // Days to go back to Saturday (6): Sunday 7 gives 1, Monday 1 gives 2, Friday 5 gives 6. C++
    // keeps the sign in %, so 7 is added before the second %.
    const int back = ((d.dayOfWeek() - 6) % 7 + 7) % 7;
    return d.addDays(-back);
}

QDate weekEndOf(QDate d)
{
    return weekStartOf(d).addDays(6);
}

std::array<QDate, 7> weekDatesOf(QDate d)
{
    std::array<QDate, 7> out;
    const QDate start = weekStartOf(d);
    for (int i = 0; i < 7; ++i)
        out[size_t(i)] = start.addDays(i);
    return out;
}

qint64 weeksBetween(QDate a, QDate b)
{
    // Both ends are moved to their Saturdays first, so two days apart can be a week apart:
    // Thursday 1 to Saturday 3 January 1970 gives 1.
    const qint64 days = daysBetween(weekStartOf(a), weekStartOf(b));
    return (days + 6) / 7;
}

int monthsSpanned(QDate a, QDate b, bool jalali)
{
    if (jalali) {
        const YearMonthDay ja = jalaliOf(a);
        const YearMonthDay jb = jalaliOf(b);
        // The year gap loses its sign but the month gap does not, so a must not lie in a later
        // month than b, unless both have the same month number.
        return (std::abs(jb.year - ja.year) - 1) * 12 + jb.month + 13 - ja.month;
    }
    if (a.year() == b.year())
        return std::abs(b.month() - a.month()) + 1;
    // November 2023 to February 2024: no whole year between, then 2 + 13 - 11 = 4 months, both
    // ends counted.
    const int whole = (std::abs(b.year() - a.year()) - 1) * 12;
    return b.year() >= a.year() ? whole + b.month() + 13 - a.month()
                                : whole + a.month() + 13 - b.month();
}

QString weekdayLetter(int dayOfWeek)
{
    static const char16_t *const letters[] = {u"د", u"س", u"چ", u"پ", u"ج", u"ش", u"ی"};
    return QString::fromUtf16(letters[(dayOfWeek - 1 + 7) % 7]);
}

int dayPageCount()
{
    // Both end dates have a page, hence the 1: 29220 days apart make 29221 pages.
    return int(daysBetween(calendarMinDate(), calendarMaxDate())) + 1;
}

qint64 dayPageOf(QDate d)
{
    // The distance has no sign, so a date before the minimum would get the page of a later day;
    // keep dates within the span.
    return daysBetween(calendarMinDate(), d);
}

QDate weekFirstDate()
{
    return weekStartOf(calendarMinDate());
}

QDate weekLastDate()
{
    return weekEndOf(calendarMaxDate());
}

int weekPageCount()
{
    return int(weeksBetween(weekFirstDate(), weekLastDate())) + 1;
}

qint64 weekPageOf(QDate d)
{
    return weeksBetween(weekFirstDate(), d);
}

int monthPageCount(bool jalali)
{
    // Counted from the last date back, as the view counts it; the same either way round.
    return monthsSpanned(calendarMaxDate(), calendarMinDate(), jalali);
}

int monthPageOf(QDate d, bool jalali)
{
    // monthsSpanned counts both months, so 1 is taken off to make the first page 0. In Jalali
    // months 21 March 1970 is 1 Farvardin 1349: 1 + 13 - 10 - 1 = page 3, whose date, 1 April,
    // lies in that month.
    return monthsSpanned(calendarMinDate(), d, jalali) - 1;
}

QDate monthPageDate(int page)
{
    return calendarMinDate().addMonths(page);
}

QDate monthPageReportedDate(int page, bool jalali)
{
    const QDate gregorian = monthPageDate(page);
    return jalali ? jalaliMonthStart(gregorian) : gregorian;
}

QList<QDate> monthPageDates(QDate pageDate, bool jalali)
{
    QList<QDate> out;
    out.reserve(42);
    const QDate first(pageDate.year(), pageDate.month(), 1);
    // Up to 6 leading days and 31 month days need 37 cells, so six weeks hold the month. For May
    // 2024 the Jalali anchor is 20 April, 1 Ordibehesht 1403.
    const QDate anchor = jalali ? jalaliMonthStart(first) : first;
    for (int k = 0; k < 6; ++k)
        for (const QDate &d : weekDatesOf(anchor.addDays(7 * k)))
            out << d;
    return out;
}

bool inShownMonth(QDate day, QDate pageDate, bool jalali)
{
    if (!jalali)
        return day.year() == pageDate.year() && day.month() == pageDate.month();
    // Repeats the anchor step of monthPageDates, so pass both the same monthPageDate. The reported
    // date would not do: 20 April 2024 is first moved to 1 April, which lies in the Jalali month
    // before.
    const YearMonthDay shown = jalaliOf(jalaliMonthStart(QDate(pageDate.year(), pageDate.month(), 1)));
    const YearMonthDay j = jalaliOf(day);
    return j.year == shown.year && j.month == shown.month;
}

int dayNumber(QDate d, bool jalali)
{
    return jalali ? jalaliOf(d).day : d.day();
}

QString dayHeaderTitle(QDate d, bool jalali)
{
    if (jalali) {
        const YearMonthDay j = jalaliOf(d);
        return u"%1 - %2 - %3"_s.arg(j.day).arg(jalaliMonthNames().value(j.month - 1)).arg(j.year);
    }
    return u"%1 - %2 - %3"_s.arg(d.day()).arg(d.month()).arg(d.year());
}

QString monthHeaderTitle(QDate d, bool jalali)
{
    static const char16_t *const english[]
        = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
           u"July",    u"August",   u"September", u"October", u"November", u"December"};
    if (jalali) {
        const YearMonthDay j = jalaliOf(d);
        return jalaliMonthNames().value(j.month - 1) + u' ' + u"%1"_s.arg(j.year, 4, 10, QLatin1Char('0'));
    }
    // Needs a valid date: an invalid QDate has month 0, which would index before the table.
    return QString::fromUtf16(english[d.month() - 1]) + u' ' + u"%1"_s.arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString weekHeaderTitle(QDate start, std::optional<QDate> end, bool jalali)
{
    const auto form = [jalali](QDate d) {
        if (jalali) {
            const YearMonthDay j = jalaliOf(d);
            return u"%1 / %2 / %3"_s.arg(j.day).arg(j.month).arg(j.year);
        }
        return u"%1 / %2 / %3"_s.arg(d.day()).arg(d.month()).arg(d.year());
    };
    const QString arrow = jalali ? u" --> "_s : u" to "_s;
    // Without an end the arrow still stands after the start, with nothing behind it.
    return form(start) + arrow + (end ? form(*end) : QString());
}

std::pair<DateTime, DateTime> monthRangeOf(QDate selected, bool jalali)
{
    if (jalali) {
        const YearMonthDay j = jalaliOf(selected);
        const QDate first = jalaliToQDate(j.year, j.month, 1);
        const QDate last = jalaliToQDate(j.year, j.month, jalaliMonthLength(j.year, j.month));
        return {DateTime(first, 0), computeEndOfDay(last)};
    }
    const QDate first(selected.year(), selected.month(), 1);
    // One month on and one day back finds the last day whatever the month's length: February 2024
    // goes to 1 March, then 29 February.
    return {DateTime(first, 0), computeEndOfDay(first.addMonths(1).addDays(-1))};
}

} // namespace kv
