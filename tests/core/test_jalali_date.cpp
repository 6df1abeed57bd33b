/*
 * Checks the Jalali calendar code: conversion to and from Gregorian dates, PHP-style patterns, the
 * reading of typed dates and the date texts of the language profiles. Each function ending in
 * _data fills a table, and Qt Test runs the function of the same name once per row. The day-by-day
 * test measures the arithmetic against QDate and a separate table of month lengths. The chosen
 * language profile is state shared by the whole process, so tests that change it depend on cleanup
 * to put Persian back. The toString overloads print the values of a failed comparison.
 */
#include "core/date_format.h"
#include "core/jalali_date.h"
#include "core/language_profile.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace kv;

// Lets the two types travel in a QVariant, which is how addColumn stores a cell and QFETCH reads
// it back. The macro specializes a Qt template and so must stand outside namespace kv.
Q_DECLARE_METATYPE(kv::YearMonthDay)
Q_DECLARE_METATYPE(kv::DateTime)

namespace kv {
// QCOMPARE finds this overload by argument-dependent lookup, so it must live in the namespace of
// DateTime. The returned buffer is allocated by QTest::toString and released by Qt Test.
char *toString(const DateTime &d)
{
    return QTest::toString(d.toIso());
}
// Prints the parts without zero padding, so 1403/1/1 shows as 1403-1-1.
char *toString(const YearMonthDay &d)
{
    return QTest::toString(u"%1-%2-%3"_s.arg(d.year).arg(d.month).arg(d.day));
}
} // namespace kv

namespace {
// The lengths of the Jalali months as the cycle of leap years gives them.
int referenceMonthLength(int year, int month)
{
    // Months 1 to 6 have 31 days and 7 to 11 have 30; only month 12 depends on the year.
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    // The second remainder keeps r within 0 to 32 for negative years as well: -1 % 33 is -1 in
    // C++, and (-1 + 33) % 33 gives 32.
    const int r = ((year % 33) + 33) % 33;
    // Eight leap years in each 33. For example 1403 % 33 is 17, which is listed, so its last month
    // has 30 days; 1402 gives 16, which is not, so 29.
    static const int leap[] = {1, 5, 9, 13, 17, 22, 26, 30};
    return std::find(std::begin(leap), std::end(leap), r) != std::end(leap) ? 30 : 29;
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and keeps cleanup and the names
// ending in _data for its own use.
class TestJalaliDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and after each row of a table, even when a check failed, so an
    // English profile chosen in one test cannot leak into the next.
    void cleanup() { selectLanguageProfile(u"fa"_s); }

    void conversions_data()
    {
        QTest::addColumn<YearMonthDay>("gregorian");
        QTest::addColumn<YearMonthDay>("jalali");
        QTest::newRow("new year 1403") << YearMonthDay {2024, 3, 20} << YearMonthDay {1403, 1, 1};
        // 1402 is no leap year, so its month 12 ends on day 29, the day before the row above.
        QTest::newRow("last day of 1402")
            << YearMonthDay {2024, 3, 19} << YearMonthDay {1402, 12, 29};
        QTest::newRow("leap day of 1403")
            << YearMonthDay {2025, 3, 20} << YearMonthDay {1403, 12, 30};
        QTest::newRow("leap day of 1399")
            << YearMonthDay {2021, 3, 20} << YearMonthDay {1399, 12, 30};
        QTest::newRow("1402/2/31") << YearMonthDay {2023, 5, 21} << YearMonthDay {1402, 2, 31};
        QTest::newRow("1402/1/1") << YearMonthDay {2023, 3, 21} << YearMonthDay {1402, 1, 1};
        // Past 1436 our arithmetic and Qt's Jalali calendar part ways; ours holds.
        QTest::newRow("2058-03-20") << YearMonthDay {2058, 3, 20} << YearMonthDay {1436, 12, 30};
        QTest::newRow("1300/1/1") << YearMonthDay {1921, 3, 21} << YearMonthDay {1300, 1, 1};
        // Month 12 of 1402 starts on 2024-02-20, so the Gregorian leap day nine days later is its
        // day 10.
        QTest::newRow("leap february") << YearMonthDay {2024, 2, 29} << YearMonthDay {1402, 12, 10};
    }
    void conversions()
    {
        QFETCH(YearMonthDay, gregorian);
        QFETCH(YearMonthDay, jalali);
        // One row proves both directions, so an error in one conversion cannot be hidden by the
        // opposite error in the other.
        QCOMPARE(gregorianToJalali(gregorian.year, gregorian.month, gregorian.day), jalali);
        QCOMPARE(jalaliToGregorian(jalali.year, jalali.month, jalali.day), gregorian);
    }

    // Every day from 1300 to 1450: one Gregorian day after the other, with the month lengths
    // of the leap cycle, and back again.
    void everyDayRoundTrips()
    {
        // The Gregorian date of 1300/1/1. It moves on by one for each Jalali day visited, so a
        // single month of the wrong length would shift all the days after it and fail.
        QDate expected(1921, 3, 21);
        for (int y = 1300; y <= 1450; ++y) {
            QCOMPARE(isJalaliLeapYear(y), referenceMonthLength(y, 12) == 30);
            for (int m = 1; m <= 12; ++m) {
                QCOMPARE(jalaliMonthLength(y, m), referenceMonthLength(y, m));
                // Bounded by the reference length, not by jalaliMonthLength, so the walk does not
                // lean on the code under test.
                for (int d = 1; d <= referenceMonthLength(y, m); ++d) {
                    const YearMonthDay g = jalaliToGregorian(y, m, d);
                    // An impossible Gregorian date makes an invalid QDate, which differs from
                    // expected and so fails here too. QFAIL returns at the first bad day, with the
                    // Jalali day in its message.
                    if (QDate(g.year, g.month, g.day) != expected)
                        QFAIL(qPrintable(u"%1/%2/%3"_s.arg(y).arg(m).arg(d)));
                    const YearMonthDay j = gregorianToJalali(g.year, g.month, g.day);
                    if (!(j == YearMonthDay {y, m, d}))
                        QFAIL(qPrintable(u"back %1/%2/%3"_s.arg(y).arg(m).arg(d)));
                    expected = expected.addDays(1);
                }
            }
        }
    }

    // Month 13 is month 1 of the next year, and a day past the end of its month runs into the
    // following one. Day 30 of 1402/12 is the first day of 1403 because that month has 29 days; in
    // 1403 it would be a real day.
    void outOfRangePartsCarryOver()
    {
        QCOMPARE(jalaliToGregorian(1402, 13, 1), jalaliToGregorian(1403, 1, 1));
        QCOMPARE(jalaliToGregorian(1402, 1, 32), jalaliToGregorian(1402, 2, 1));
        QCOMPARE(jalaliToGregorian(1402, 12, 30), jalaliToGregorian(1403, 1, 1));
    }

    // Years of the 1300s lose their century, so 1305 becomes the number 5 and 1300 becomes 0. The
    // rows 1299 and 1403, on either side, stay whole.
    void shortYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("expected");
        QTest::newRow("1403") << 1403 << 1403;
        QTest::newRow("1399") << 1399 << 99;
        QTest::newRow("1305") << 1305 << 5;
        QTest::newRow("1300") << 1300 << 0;
        QTest::newRow("1299") << 1299 << 1299;
    }
    void shortYear()
    {
        QFETCH(int, year);
        QFETCH(int, expected);
        QCOMPARE(jalaliShortYear(year), expected);
    }

    void fromDateTime()
    {
        // 2023-09-27 was a Wednesday: weekday 4 counting from Saturday.
        const JalaliDateTime j = jalaliFromDateTime(DateTime(2023, 9, 27, 9, 4, 5, 6, 7));
        QCOMPARE(j.year, 1402);
        QCOMPARE(j.month, 7);
        QCOMPARE(j.day, 5);
        // Saturday counts as 0, so Sunday is 1 and Wednesday 4; QDate::dayOfWeek, which starts
        // with Monday as 1, would give 3.
        QCOMPARE(j.weekday, 4);
        QCOMPARE(j.hour, 9);
        QCOMPARE(j.minute, 4);
        QCOMPARE(j.second, 5);
        QCOMPARE(j.millisecond, 6);
        QCOMPARE(j.microsecond, 7);
        QVERIFY(!j.isUtc);
        // The way back must lose nothing, down to the 7 microseconds.
        QCOMPARE(j.toDateTime(), DateTime(2023, 9, 27, 9, 4, 5, 6, 7));

        // A QDateTime in UTC is read in UTC, not in local time: 23:00 on 20 March is still
        // 1403/1/1, while clocks in Tehran already show the next day.
        const JalaliDateTime utc
            = jalaliFromDateTime(QDateTime(QDate(2024, 3, 20), QTime(23, 0), QTimeZone::utc()));
        QVERIFY(utc.isUtc);
        QCOMPARE(utc.timeZoneName, u"UTC"_s);
        QCOMPARE(utc.day, 1);
        QVERIFY(jalaliFromDateTime(DateTime(2024, 3, 20))
                < jalaliFromDateTime(DateTime(2024, 3, 21)));
    }

    void phpStyle_data()
    {
        QTest::addColumn<DateTime>("date");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        const DateTime mehr5(2023, 9, 27, 9, 4, 7, 25);
        QTest::newRow("date and time") << mehr5 << u"Y/m/d H:i"_s << u"1402/07/05 09:04"_s;
        QTest::newRow("seconds") << mehr5 << u"Y/m/d H:i:s"_s << u"1402/07/05 09:04:07"_s;
        // The letters without padding. y gives 1402 whole, in line with the shortYear rows, u
        // gives the 25 milliseconds and w the weekday counted from Saturday.
        QTest::newRow("no zeros") << mehr5 << u"j-n-G-y-u-w-b"_s << u"5-7-9-1402-25-4-2"_s;
        // The short names end in a zero-width joiner (U+200D), which keeps the last letter in its
        // joined shape. It is invisible in most editors but part of the expected text.
        QTest::newRow("names") << mehr5 << u"l F D M f"_s
                               << u"چهارشنبه مهر چه\u200d مه\u200d پاییز"_s;
        QTest::newRow("morning") << mehr5 << u"a A"_s << u"ق.ظ قبل از ظهر"_s;
        QTest::newRow("afternoon") << DateTime(2023, 9, 27, 15, 30) << u"a g h"_s << u"ب.ظ 3 03"_s;
        // Twelve stays 12; a plain remainder by 12 would print 0.
        QTest::newRow("noon is not reduced") << DateTime(2023, 9, 27, 12, 0) << u"g"_s << u"12"_s;
        QTest::newRow("words") << mehr5 << u"J"_s << u"پنج"_s;
        // 2021-03-20 is 1399/12/30, so the year is put into words from its short form, 99.
        QTest::newRow("year words") << DateTime(2021, 3, 20) << u"v"_s << u"نود و نه"_s;
        // t is the length of the month and L tells whether the year is leap. Both dates fall on
        // day 11 of month 12, in 1402 and then in the leap year 1403.
        QTest::newRow("esfand 1402") << DateTime(2024, 3, 1) << u"t L"_s << u"29 false"_s;
        QTest::newRow("esfand 1403") << DateTime(2025, 3, 1) << u"t L"_s << u"30 true"_s;
        // Thirty days before 1402/7/5 is 1402/6/6, in one of the months of 31 days.
        QTest::newRow("first half") << mehr5.addDays(-30) << u"t"_s << u"31"_s;
        QTest::newRow("other characters") << mehr5 << u"[Y]"_s << u"[1402]"_s;
    }
    void phpStyle()
    {
        QFETCH(DateTime, date);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(formatJalaliPhpStyle(jalaliFromDateTime(date), pattern), expected);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<DateTime>("gregorian");
        QTest::newRow("persian digits") << u"۱۴۰۲/۰۲/۳۱"_s << true << DateTime(2023, 5, 21);
        QTest::newRow("arabic-indic digits") << u"١٤٠٢/٠٢/٣١"_s << true << DateTime(2023, 5, 21);
        QTest::newRow("backslashes and time")
            << u"۱۴۰۲\\۰۲\\۳۱ 10:30"_s << true << DateTime(2023, 5, 21, 10, 30);
        // Six fraction digits split into 123 milliseconds and 456 microseconds.
        QTest::newRow("T and fraction") << u"1402-02-31T10:30:15.123456"_s << true
                                        << DateTime(2023, 5, 21, 10, 30, 15, 123, 456);
        QTest::newRow("no separators") << u"14020231"_s << true << DateTime(2023, 5, 21);
        // The carry of outOfRangePartsCarryOver holds for typed text too: month 13 of 1402 is
        // 1403/1/1.
        QTest::newRow("month 13 carries") << u"1402/13/01"_s << true << DateTime(2024, 3, 20);
        // Without two digits for the month the text is refused, not guessed at. The DateTime() in
        // refused rows only fills the column; parse() does not compare it.
        QTest::newRow("one-digit month") << u"1402/2/5"_s << false << DateTime();
        QTest::newRow("empty") << QString() << false << DateTime();
        QTest::newRow("letters") << u"abcd/ef/gh"_s << false << DateTime();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(DateTime, gregorian);
        const auto j = parseJalaliDateText(text);
        QCOMPARE(j.has_value(), valid);
        if (valid)
            QCOMPARE(j->toDateTime(), gregorian);
    }

    // Day 31 of month 2 exists in the Jalali calendar but not in the Gregorian one, so the parts
    // must come through as typed. A trailing Z marks the time as UTC and leaves the hour at 10.
    void parseKeepsJalaliDay()
    {
        const auto j = parseJalaliDateText(u"۱۴۰۲/۰۲/۳۱"_s);
        QVERIFY(j);
        QCOMPARE(j->year, 1402);
        QCOMPARE(j->month, 2);
        QCOMPARE(j->day, 31);
        const auto zoned = parseJalaliDateText(u"1402-02-31 10:30Z"_s);
        QVERIFY(zoned);
        QVERIFY(zoned->isUtc);
        QCOMPARE(zoned->hour, 10);
        // instant counts microseconds since the epoch, hence the factor of 1000 on Qt's
        // milliseconds.
        QCOMPARE(zoned->instant,
                 QDateTime(QDate(2023, 5, 21), QTime(10, 30), QTimeZone::utc()).toMSecsSinceEpoch()
                     * 1000);
    }

    void labelTexts()
    {
        const DateTime date(2023, 9, 27);
        QCOMPARE(formatJalaliLongDateFa(date), u"5 مهر 1402"_s);
        QCOMPARE(formatJalaliMonthYearFa(date), u"مهر 1402"_s);
        QCOMPARE(formatJalaliLongDateKu(date), u"5 ڕەزبەر 1402"_s);
        QCOMPARE(formatJalaliMonthYearKu(date), u"ڕەزبەر 1402"_s);
        QCOMPARE(formatJalaliCompactDate(date), u"5/7/1402"_s);
        // Twelve distinct Kurdish names, so no two months of a year print alike.
        const QStringList ku = kurdishJalaliMonthNames();
        QCOMPARE(ku.size(), 12);
        QCOMPARE(QSet<QString>(ku.begin(), ku.end()).size(), 12);
    }

    void formatDateByProfile()
    {
        const DateTime date(2023, 9, 27, 9, 4, 30);
        QCOMPARE(formatDate(date), u"1402/07/05"_s);
        QCOMPARE(formatDateTime(date), u"1402/07/05 09:04"_s);
        // The same date under the other profile: Gregorian, with an hour that is not padded, 9:04
        // in place of 09:04.
        QVERIFY(selectLanguageProfile(u"en"_s));
        QCOMPARE(formatDate(date), u"2023-09-27"_s);
        QCOMPARE(formatDateTime(date), u"2023-09-27 9:04"_s);
        // A UTC date-time shows its local date.
        const QDateTime utc(QDate(2023, 9, 27), QTime(23, 30), QTimeZone::utc());
        // The expected date goes through Qt's own local time, so the check holds in whatever zone
        // the machine runs.
        QCOMPARE(formatDate(utc), utc.toLocalTime().date().toString(u"yyyy-MM-dd"_s));
    }

    // The texts a long list of lines gets, one after another, are those each date gets alone:
    // lines of one minute, of one day, the next day, the profile changed between two lines of
    // the same minute, and hours of one and two digits.
    void formatDateTimeInSequence()
    {
        // Builds the expected text from the separate formatting functions. Comparing it with
        // formatDateTime shows whether anything from the line before slipped into this one.
        const auto alone = [](const DateTime &d) {
            if (currentProfile().editionCode == u"fa"_s)
                return formatJalaliPhpStyle(jalaliFromDateTime(d), u"Y/m/d H:i"_s);
            return formatDate(d) + u" %1:%2"_s.arg(d.hour()).arg(padTwoDigits(d.minute()));
        };
        struct Step
        {
            const char16_t *profile;
            DateTime date;
        };
        // The order matters, as each step differs from the one before in a chosen part: seconds,
        // day, minute, profile or hour. Midnight after 2025-03-20 also changes the Jalali year,
        // from 1403/12/30 to 1404/01/01.
        const Step steps[] = {
            {u"fa", DateTime(2025, 3, 20, 23, 59, 10)}, {u"fa", DateTime(2025, 3, 20, 23, 59, 50)},
            {u"fa", DateTime(2025, 3, 21, 0, 0)},       {u"fa", DateTime(2025, 3, 21, 0, 1)},
            {u"en", DateTime(2025, 3, 21, 0, 1)},       {u"en", DateTime(2025, 3, 21, 9, 5)},
            {u"en", DateTime(2025, 3, 21, 10, 5)},      {u"fa", DateTime(2025, 3, 21, 10, 5)},
            {u"fa", DateTime(2025, 3, 21, 9, 5)},       {u"en", DateTime(2025, 3, 21, 9, 5)},
            {u"fa", DateTime(1999, 12, 31, 12, 30)},    {u"fa", DateTime(2025, 3, 21, 9, 5)},
        };
        for (const Step &step : steps) {
            QVERIFY(selectLanguageProfile(QString::fromUtf16(step.profile)));
            QCOMPARE(formatDateTime(step.date), alone(step.date));
        }
        // Fixed texts as well, so a mistake shared by alone and formatDateTime would still show.
        QVERIFY(selectLanguageProfile(u"fa"_s));
        QCOMPARE(formatDateTime(DateTime(2025, 3, 20, 23, 59)), u"1403/12/30 23:59"_s);
        QCOMPARE(formatDateTime(DateTime(2025, 3, 21, 0, 0)), u"1404/01/01 00:00"_s);
        QVERIFY(selectLanguageProfile(u"en"_s));
        QCOMPARE(formatDateTime(DateTime(2025, 3, 21, 0, 7)), u"2025-03-21 0:07"_s);
        QCOMPARE(formatDateTime(DateTime(2025, 3, 21, 14, 7)), u"2025-03-21 14:07"_s);
        // A time outside its day keeps the form it had.
        const DateTime late(QDate(2025, 3, 21), 25LL * 3'600'000'000LL);
        // The time lies 25 hours after midnight, one more than a day holds, and both ways must
        // print it alike.
        QCOMPARE(formatDateTime(late), alone(late));
    }

    void smallDateTexts()
    {
        QCOMPARE(formatDayMonthYear(DateTime(2024, 3, 5)), u"05/03/2024"_s);
        // Hour 0 prints as 12 AM, and 13 as 1 PM.
        QCOMPARE(formatTime12h(DateTime(2024, 3, 5, 0, 7)), u"12:07 AM"_s);
        QCOMPARE(formatTime12h(DateTime(2024, 3, 5, 13, 45)), u"1:45 PM"_s);
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJalaliDate)
#include "test_jalali_date.moc"
