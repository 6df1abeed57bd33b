#pragma once

#include "core/date_time.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <compare>
#include <optional>

namespace kv {

// A calendar date as three plain numbers; used for both calendars.
struct YearMonthDay
{
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const YearMonthDay &) const = default;
};

// Our own Jalali arithmetic. Qt's Jalali calendar disagrees with it after 1436 and refuses
// out-of-range months and days, which this arithmetic carries into the following months.
YearMonthDay gregorianToJalali(int gy, int gm, int gd);
YearMonthDay jalaliToGregorian(int jy, int jm, int jd);
bool isJalaliLeapYear(int year);
// 1300 to 1399 give their last two digits; every other year stays whole.
int jalaliShortYear(int year);
// 31 for months 1 to 6, 30 for 7 to 11, 30 or 29 for the last month.
int jalaliMonthLength(int year, int month);
// The Gregorian date of a Jalali date, or an invalid QDate.
QDate jalaliToQDate(int jy, int jm, int jd);

// A date-time seen in the Jalali calendar. Immutable; compares by instant.
struct JalaliDateTime
{
    qint64 instant = 0; // microseconds since the epoch
    int microsecond = 0;
    int millisecond = 0;
    int second = 0;
    int minute = 0;
    int hour = 0;
    int day = 0;
    int month = 0;
    int year = 0;
    int timeZoneOffset = 0; // seconds east of UTC
    QString timeZoneName;
    int weekday = 0; // 0 Saturday ... 6 Friday
    bool isUtc = false;

    // The Gregorian date-time it was built from, in local time.
    DateTime toDateTime() const { return DateTime::fromUSecsSinceEpoch(instant); }

    bool operator==(const JalaliDateTime &other) const { return instant == other.instant; }
    std::strong_ordering operator<=>(const JalaliDateTime &other) const
    {
        return instant <=> other.instant;
    }
};

JalaliDateTime jalaliFromDateTime(const DateTime &local);
// Keeps a UTC date-time in UTC, as the source says.
JalaliDateTime jalaliFromDateTime(const QDateTime &dateTime);

// PHP-style letters ("Y/m/d H:i"); see the table in the source.
QString formatJalaliPhpStyle(const JalaliDateTime &date, const QString &pattern);

// Reads a typed Jalali date ("1402/02/31", "۱۴۰۲\\۰۲\\۳۱ 10:30", ISO-like forms). Persian
// and Arabic-Indic digits are both read. Nothing on a text of another form.
std::optional<JalaliDateTime> parseJalaliDateText(const QString &text);

// A typed "yyyy/mm/dd" as a real Jalali date: three numeric parts, month 1 to 12 and a day
// the month has. Nothing otherwise.
std::optional<YearMonthDay> parseMaskedJalaliDate(const QString &text);

// Name tables.
const QStringList &jalaliMonthNames(); // "فروردین" ...
const QStringList &jalaliMonthShortNames(); // "فر" ...
const QStringList &jalaliWeekdayNames(); // from Saturday
const QStringList &jalaliWeekdayShortNames();
const QStringList &jalaliSeasonNames();
// The Sorani names of the solar months, in Jalali order.
const QStringList &kurdishJalaliMonthNames();

// The label objects' date texts: day, month name and year; month name and year; d/m/y.
QString formatJalaliLongDateFa(const DateTime &date);
QString formatJalaliLongDateKu(const DateTime &date);
QString formatJalaliMonthYearFa(const DateTime &date);
QString formatJalaliMonthYearKu(const DateTime &date);
QString formatJalaliCompactDate(const DateTime &date);

} // namespace kv
