/*
 * Converts dates between the Gregorian and Jalali calendars and turns them into and out of text.
 * Both conversions go through a plain count of days, so days past the end of a month carry into
 * the next one. buildJalali fills the JalaliDateTime values: both jalaliFromDateTime overloads and
 * parseJalaliDateText end there, and the formatters read the fields it set. Months count from 1 in
 * those fields but from 0 in the name tables, while weekdays count from 0 in both.
 */
#include "core/jalali_date.h"

#include "core/number_words.h"
#include "core/local_zone.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <string_view>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Division and remainder that round towards minus infinity, so dates before the epochs of
// the arithmetic stay correct.
constexpr qint64 jalaliFloorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // C++ division rounds towards zero, so a negative quotient with a remainder comes out one too
    // high: -1 / 4 gives 0 and is lowered to -1. jalaliFloorMod(-1, 4) is then -1 + 4 = 3, so
    // remainders stay non-negative for a positive divisor.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
constexpr qint64 jalaliFloorMod(qint64 a, qint64 b)
{
    return a - jalaliFloorDiv(a, b) * b;
}

constexpr int gregorianMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The twelfth month has its ordinary length; the leap day is handled where the table is used.
constexpr int jalaliMonthDays[12] = {31, 31, 31, 31, 31, 31, 30, 30, 30, 30, 30, 29};

QString pad2(int value)
{
    return u"%1"_s.arg(value, 2, 10, QChar(u'0'));
}

} // namespace

// Counts days, then takes off 33-year cycles, four-year blocks, years and months. For 2024-03-20
// the count is 154863: 12 cycles of 12053 days leave 10227, which is exactly 7 blocks of 1461, so
// the year is 979 + 396 + 28 = 1403 and the date is 1403/1/1.
YearMonthDay gregorianToJalali(int gy, int gm, int gd)
{
    const qint64 y = gy - 1600;
    // The three quotients count the leap days of the years from 1600 up to, but not including, gy:
    // 0 for 1600, and 1 - 1 + 1 = 1 for 1601. The leap day of gy itself is added below, once
    // February has passed.
    qint64 days
        = 365 * y + jalaliFloorDiv(gy - 1597, 4) - jalaliFloorDiv(gy - 1501, 100) + jalaliFloorDiv(gy - 1201, 400);
    for (int i = 0; i < gm - 1 && i < 12; ++i)
        days += gregorianMonthDays[i];
    const bool leap = (jalaliFloorMod(gy, 4) == 0 && jalaliFloorMod(y, 100) != 0) || jalaliFloorMod(y, 400) == 0;
    if (gm > 2 && leap)
        ++days;
    // Moves day 0 to 20 March 1600, which is 979/1/1: 60 days of January and February, plus 20,
    // minus 80.
    days = days + gd - 80;
    const qint64 n = jalaliFloorDiv(days, 12053);
    days = jalaliFloorMod(days, 12053);
    qint64 jy = 979 + 33 * n + 4 * jalaliFloorDiv(days, 1461);
    days = jalaliFloorMod(days, 1461);
    // The first year of a four-year block is the one with 366 days, so a remainder up to 365 stays
    // in it. Past that, dropping its extra day lets the rest divide evenly by 365.
    if (days > 365) {
        days -= 1;
        jy += jalaliFloorDiv(days, 365);
        days = jalaliFloorMod(days, 365);
    }
    int jm = 1;
    // Stops after eleven months so that the twelfth keeps whatever is left. Day 365 of a leap year
    // minus 336 leaves 29, which becomes day 30.
    for (int i = 0; i < 11 && days >= jalaliMonthDays[i]; ++i) {
        days -= jalaliMonthDays[i];
        ++jm;
    }
    return {int(jy), jm, int(days + 1)};
}

// The reverse count. 1403/1/1 gives 154863 + 1 + 78 = 154942; one 400-year span leaves 8845, six
// four-year blocks leave 79, so the year is 2024, and 79 - 31 - 29 = 19 makes it 20 March.
YearMonthDay jalaliToGregorian(int jy, int jm, int jd)
{
    const qint64 y = jy - 979;
    // A 33-year cycle counted from 979 has leap years at offsets 0, 4, ... 28. Adding 3 before
    // dividing by 4 counts only those already completed: offset 0 gives 0, offset 1 gives 1.
    qint64 days = 365 * y + 8 * jalaliFloorDiv(y, 33) + jalaliFloorDiv(jalaliFloorMod(y, 33) + 3, 4);
    // Months past the twelfth carry on into the next year with the same lengths.
    for (int i = 0; i < jm - 1; ++i)
        days += jalaliMonthDays[i % 12];
    days = days + jd + 78;
    qint64 gy = 1600 + 400 * jalaliFloorDiv(days, 146097);
    days = jalaliFloorMod(days, 146097);
    bool leap = true;
    // Only the first century of a 400-year span has 36525 days; the others open with an ordinary
    // year and have 36524. After their first year the dropped day is put back, because the
    // four-year step below expects a first year of 366 days.
    if (days >= 36525) {
        days -= 1;
        gy += 100 * jalaliFloorDiv(days, 36524);
        days = jalaliFloorMod(days, 36524);
        if (days < 365)
            leap = false;
        else
            days += 1;
    }
    gy += 4 * jalaliFloorDiv(days, 1461);
    days = jalaliFloorMod(days, 1461);
    if (days > 365) {
        leap = false;
        days -= 1;
        gy += jalaliFloorDiv(days, 365);
        days = jalaliFloorMod(days, 365);
    }
    int gm = 1;
    for (int i = 0; i < 12; ++i) {
        const int length = gregorianMonthDays[i] + (i == 1 && leap ? 1 : 0);
        if (days < length)
            break;
        days -= length;
        ++gm;
    }
    return {int(gy), gm, int(days + 1)};
}

// True for the remainders 1, 5, 9, 13 and 17, where the right side is 1, and for 22, 26 and 30,
// where it is 2. 1403 leaves 17, and 17 % 4 = 1, so it is leap. These are the years the
// conversions give 366 days, so the rule and their day counts must change together.
bool isJalaliLeapYear(int year)
{
    const qint64 r = jalaliFloorMod(year, 33);
    return (r % 4) == qint64(double(r) * 0.05) + 1;
}

// 1399 gives 99 and 1305 gives 5, with no leading zero; 1400 stays 1400.
int jalaliShortYear(int year)
{
    return year >= 1300 && year <= 1399 ? year % 100 : year;
}

// The month is not checked: anything below 1 counts as 31 days and anything above 12 as the last
// month. Check the range first, as parseMaskedJalaliDate does.
int jalaliMonthLength(int year, int month)
{
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return isJalaliLeapYear(year) ? 30 : 29;
}

// A month of 13 carries over: 1402/13/1 is the same day as 1403/1/1. The result is invalid when
// the conversion lands on year 0, which QDate does not have.
QDate jalaliToQDate(int jy, int jm, int jd)
{
    const YearMonthDay g = jalaliToGregorian(jy, jm, jd);
    return QDate(g.year, g.month, g.day);
}

namespace {
JalaliDateTime buildJalali(QDate date, qint64 usecOfDay, bool utc)
{
    JalaliDateTime j;
    const YearMonthDay ymd = gregorianToJalali(date.year(), date.month(), date.day());
    j.year = ymd.year;
    j.month = ymd.month;
    j.day = ymd.day;
    j.hour = int(usecOfDay / 3'600'000'000LL);
    j.minute = int(usecOfDay / 60'000'000LL % 60);
    j.second = int(usecOfDay / 1'000'000LL % 60);
    j.millisecond = int(usecOfDay / 1000 % 1000);
    // Only the part below a millisecond, 0 to 999: 1.234567 seconds splits into 1, 234 and 567.
    // The instant therefore adds it to the scaled milliseconds.
    j.microsecond = int(usecOfDay % 1000);
    // QDate counts Monday as 1 and Sunday as 7, so Saturday gives (6 + 1) % 7 = 0, Sunday 1 and
    // Friday 6.
    j.weekday = (date.dayOfWeek() + 1) % 7;
    j.isUtc = utc;
    // Valid local times take this path. UTC times, invalid dates and times outside one day fall
    // through to QDateTime below.
    if (!utc && date.isValid() && usecOfDay >= 0 && usecOfDay < 86'400'000'000LL) {
        // The zone's answers are remembered: a report formats thousands of dates a page.
        const qint64 msecs = DateTime(date, usecOfDay).toMSecsSinceEpoch();
        j.instant = msecs * 1000 + j.microsecond;
        j.timeZoneOffset = localZoneOffsetAt(msecs);
        j.timeZoneName = localZoneAbbreviationAt(msecs);
        return j;
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(usecOfDay / 1000));
    const QDateTime source = utc ? QDateTime(date, time, QTimeZone::utc()) : QDateTime(date, time);
    j.instant = source.toMSecsSinceEpoch() * 1000 + j.microsecond;
    j.timeZoneOffset = source.offsetFromUtc();
    j.timeZoneName = utc ? u"UTC"_s : source.timeZoneAbbreviation();
    return j;
}
} // namespace

JalaliDateTime jalaliFromDateTime(const DateTime &local)
{
    return buildJalali(local.date(), local.usecOfDay(), false);
}

JalaliDateTime jalaliFromDateTime(const QDateTime &dateTime)
{
    // UTC can be set as a time spec or as a zone object, so both are tested. Other sources go
    // through DateTime and come out as local time.
    const bool utc = dateTime.timeSpec() == Qt::UTC
        || (dateTime.timeSpec() == Qt::TimeZone && dateTime.timeZone() == QTimeZone::utc());
    // Widened before the multiplication: the last millisecond of a day, 86399999, times 1000 does
    // not fit in 32 bits.
    if (utc)
        return buildJalali(dateTime.date(), qint64(dateTime.time().msecsSinceStartOfDay()) * 1000,
                           true);
    return jalaliFromDateTime(DateTime::fromQDateTime(dateTime));
}

const QStringList &jalaliMonthNames()
{
    static const QStringList names
        = {u"فروردین"_s, u"اردیبهشت"_s, u"خرداد"_s, u"تیر"_s, u"مرداد"_s, u"شهریور"_s,
           u"مهر"_s,     u"آبان"_s,     u"آذر"_s,   u"دی"_s,  u"بهمن"_s,  u"اسفند"_s};
    return names;
}

const QStringList &jalaliMonthShortNames()
{
    // The trailing zero-width joiner (U+200D) keeps the last letter in its joined shape, although
    // the word is cut there.
    static const QStringList names
        = {u"فر"_s,       u"ار"_s,       u"خر"_s,  u"تی\u200d"_s, u"مر"_s,       u"شه\u200d"_s,
           u"مه\u200d"_s, u"آب\u200d"_s, u"آذر"_s, u"دی"_s,       u"به\u200d"_s, u"اس\u200d"_s};
    return names;
}

const QStringList &jalaliWeekdayNames()
{
    // Indexed directly by JalaliDateTime::weekday, so Saturday must stay first.
    static const QStringList names
        = {u"شنبه"_s,     u"یکشنبه"_s,        u"دوشنبه"_s, u"سه\u200cشنبه"_s,
           u"چهارشنبه"_s, u"پنج\u200cشنبه"_s, u"جمعه"_s};
    return names;
}

const QStringList &jalaliWeekdayShortNames()
{
    static const QStringList names
        = {u"شن\u200d"_s, u"یک"_s, u"دو"_s, u"سه"_s, u"چه\u200d"_s, u"پن\u200d"_s, u"جم\u200d"_s};
    return names;
}

const QStringList &jalaliSeasonNames()
{
    static const QStringList names = {u"بهار"_s, u"تابستان"_s, u"پاییز"_s, u"زمستان"_s};
    return names;
}

const QStringList &kurdishJalaliMonthNames()
{
    // Twelve distinct names: an older list repeated three pairs, so two months of one year
    // printed alike.
    static const QStringList names = {u"خاکەلێوە"_s, u"گوڵان"_s,     u"جۆزەردان"_s, u"پووشپەڕ"_s,
                                      u"گەلاوێژ"_s,  u"خەرمانان"_s,  u"ڕەزبەر"_s,   u"گەڵاڕێزان"_s,
                                      u"سەرماوەز"_s, u"بەفرانبار"_s, u"ڕێبەندان"_s, u"ڕەشەمێ"_s};
    return names;
}

// "Y/m/d H:i" for 1403/1/1 at 09:05 gives "1403/01/01 09:05". There is no escape: any of the
// listed letters in the pattern is replaced, even inside a literal Latin word.
QString formatJalaliPhpStyle(const JalaliDateTime &d, const QString &pattern)
{
    // Dividing by 3.1 keeps the third month of a season inside it: month 3 gives 0, month 4 gives
    // 1 and month 12 gives 3.
    const int season = int(double(d.month) / 3.1);
    // 13 becomes 1, noon stays 12 and midnight stays 0.
    const int hour12 = d.hour > 12 ? d.hour - 12 : d.hour;
    const bool leap = isJalaliLeapYear(d.year);
    const QString number = u"%1"_s;
    // Each letter is replaced in the whole current text, in this order; a later step also
    // sees what an earlier one inserted. A value is made only when its letter is in the text
    // (a report formats thousands of dates, most with five letters of the 28).
    const auto value = [&](char16_t letter) -> QString {
        switch (letter) {
        case u'a':
            return d.hour > 11 ? u"ب.ظ"_s : u"ق.ظ"_s;
        case u'b':
            return number.arg(season);
        case u'd':
            return pad2(d.day);
        case u'f':
            return jalaliSeasonNames().value(season);
        case u'g':
            return number.arg(hour12);
        case u'h':
            return pad2(hour12);
        case u'i':
            return pad2(d.minute);
        case u'j':
            return number.arg(d.day);
        case u'l':
            return jalaliWeekdayNames().value(d.weekday);
        case u'm':
            return pad2(d.month);
        case u'n':
            return number.arg(d.month);
        case u's':
            return pad2(d.second);
        case u't':
            return number.arg(jalaliMonthLength(d.year, d.month));
        case u'u':
            return number.arg(d.millisecond);
        case u'v':
            return persianNumberToWords(jalaliShortYear(d.year));
        case u'w':
            return number.arg(d.weekday);
        case u'y':
            return number.arg(jalaliShortYear(d.year));
        case u'A':
            return d.hour > 11 ? u"بعد از ظهر"_s : u"قبل از ظهر"_s;
        case u'D':
            return jalaliWeekdayShortNames().value(d.weekday);
        case u'F':
            // value() gives an empty string for an index outside the list, such as the -1 of a
            // default JalaliDateTime whose month is 0.
            return jalaliMonthNames().value(d.month - 1);
        case u'G':
            return number.arg(d.hour);
        case u'H':
            return pad2(d.hour);
        case u'J':
            return persianNumberToWords(d.day);
        case u'L':
            return leap ? u"true"_s : u"false"_s;
        case u'M':
            return jalaliMonthShortNames().value(d.month - 1);
        case u'O':
            return d.timeZoneName;
        case u'V':
            return persianNumberToWords(d.year);
        case u'Y':
            return number.arg(d.year);
        }
        return {};
    };
    QString text = pattern;
    // The order matters: "L" comes after the lower-case letters, so the "t" and "u" of an inserted
    // "true" are not replaced in turn.
    for (const char16_t letter : std::u16string_view(u"abdfghijlmnstuvwyADFGHJLMOVY")) {
        if (text.contains(QChar(letter)))
            text.replace(QChar(letter), value(letter));
    }
    return text;
}

std::optional<JalaliDateTime> parseJalaliDateText(const QString &input)
{
    QString text = input;
    // toInt() and the pattern's \d read only Latin digits, so both other scripts are converted
    // first.
    for (char16_t v = 0; v < 10; ++v) {
        text.replace(QChar(char16_t(u'۰' + v)), QChar(char16_t(u'0' + v)));
        text.replace(QChar(char16_t(u'٠' + v)), QChar(char16_t(u'0' + v)));
    }
    text.replace(u'/', u'-');
    text.replace(u'\\', u'-');

    // Separators are optional: "14020231" still splits into 1402, 02 and 31, as the year gives
    // back digits until two pairs remain. A zone is accepted only after a time. Absent groups are
    // captured empty and read as 0.
    static const QRegularExpression re(
        uR"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)? ?([zZ]|[+-]\d\d(?::?\d\d)?)?)?$)"_s);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const qint64 hour = m.captured(4).toInt();
    const qint64 minute = m.captured(5).toInt();
    const qint64 second = m.captured(6).toInt();
    // Pads or cuts the fraction to six digits: "5" becomes 500000, and "1234567" becomes 123456
    // without rounding.
    const qint64 micros = m.captured(7).left(6).leftJustified(6, u'0').toInt();
    const QString zone = m.captured(8);

    const YearMonthDay g = jalaliToGregorian(year, month, day);
    const QDate date(g.year, g.month, g.day);
    if (!date.isValid())
        return std::nullopt;
    // Time parts are taken as written; an hour of 24 carries into the next day.
    const qint64 usec = ((hour * 60 + minute) * 60 + second) * 1'000'000LL + micros;
    const DateTime wall = DateTime(date, 0).addUSecs(usec);
    if (zone.isEmpty())
        return jalaliFromDateTime(wall);
    int offsetSeconds = 0;
    // "+03:30" and "+0330" both give 3 * 3600 + 30 * 60 = 12600 seconds; "+03" has no minute
    // digits and gives 10800.
    if (zone.compare(u"Z", Qt::CaseInsensitive) != 0) {
        const int sign = zone.startsWith(u'-') ? -1 : 1;
        QString digits = zone.mid(1);
        digits.remove(u':');
        offsetSeconds = sign * (digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60);
    }
    // The text names a zone: the result is the same instant in UTC.
    const DateTime utc = wall.addUSecs(-qint64(offsetSeconds) * 1'000'000LL);
    // Calls buildJalali directly, since the DateTime overload would mark the value as local. 10:30
    // at +03:30 arrives here as 07:00.
    return buildJalali(utc.date(), utc.usecOfDay(), true);
}

// Stricter than parseJalaliDateText: nothing carries over, and the digits are not converted from
// other scripts first. An empty part, as in "1402//1", fails in toInt().
std::optional<YearMonthDay> parseMaskedJalaliDate(const QString &text)
{
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const YearMonthDay date {numbers[0], numbers[1], numbers[2]};
    // The day limit follows the year: 1403/12/30 passes because 1403 is leap, while 1402/12/30 is
    // refused.
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1
        || date.day > jalaliMonthLength(date.year, date.month))
        return std::nullopt;
    return date;
}

namespace {
// months must hold twelve names in Jalali order. The numbers are written in Latin digits without
// padding.
QString longDate(const DateTime &date, const QStringList &months)
{
    const JalaliDateTime j = jalaliFromDateTime(date);
    return u"%1 %2 %3"_s.arg(j.day).arg(months.value(j.month - 1)).arg(j.year);
}
QString monthYear(const DateTime &date, const QStringList &months)
{
    const JalaliDateTime j = jalaliFromDateTime(date);
    return u"%1 %2"_s.arg(months.value(j.month - 1)).arg(j.year);
}
} // namespace

QString formatJalaliLongDateFa(const DateTime &date)
{
    return longDate(date, jalaliMonthNames());
}

QString formatJalaliLongDateKu(const DateTime &date)
{
    return longDate(date, kurdishJalaliMonthNames());
}

QString formatJalaliMonthYearFa(const DateTime &date)
{
    return monthYear(date, jalaliMonthNames());
}

QString formatJalaliMonthYearKu(const DateTime &date)
{
    return monthYear(date, kurdishJalaliMonthNames());
}

// Day first and unpadded: 2024-03-20 gives "1/1/1403".
QString formatJalaliCompactDate(const DateTime &date)
{
    const JalaliDateTime j = jalaliFromDateTime(date);
    return u"%1/%2/%3"_s.arg(j.day).arg(j.month).arg(j.year);
}

} // namespace kv
