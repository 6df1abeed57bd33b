// The calendar's engine without a widget: the span and its pages, weeks from Saturday, the
// titles in both calendars, which days an entry is listed on (repeating ones included, across
// a clock change), the conversion to and from the server's record, and the side-by-side
// arrangement of a day column.

#include "core/date_format.h"
#include "core/jalali_date.h"
#include "features/events/calendar/calendar_arrangement.h"
#include "features/events/calendar/calendar_conversion.h"
#include "features/events/calendar/calendar_dates.h"

#include <QJsonDocument>
#include <ctime>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Builds the time from microseconds since midnight. 9:30 is 34,200 seconds, or 34,200,000,000
// microseconds, which no longer fits 32 bits; the 60LL makes the whole product 64-bit.
DateTime at(QDate d, int h, int m = 0, int s = 0)
{
    return DateTime(d, ((h * 60LL + m) * 60 + s) * 1'000'000LL);
}

// Both times are put on the same date, so an end of 0:00 is the midnight that opens day d, before
// the start, and not the one that closes it. Tests that want an entry "until midnight" rely on
// this form.
CalendarEntry timed(QDate d, int h0, int m0, int h1, int m1, const QString &title = u"x"_s)
{
    CalendarEntry e;
    e.date = d;
    e.startTime = at(d, h0, m0);
    e.endTime = at(d, h1, m1);
    e.title = title;
    e.color = defaultEventColor();
    e.recurrenceSettings.startDate = at(d, h0, m0);
    return e;
}

// An entry from 10:00 to 11:00 whose first occurrence is on d. Weekdays count from Monday as 0 to
// Sunday as 6, unlike Qt's dayOfWeek, which runs from 1 to 7.
CalendarEntry repeating(QDate d, RepeatFrequency f, int step, QList<int> weekdays = {})
{
    CalendarEntry e = timed(d, 10, 0, 11, 0, u"r"_s);
    e.recurrenceSettings.frequency = f;
    e.recurrenceSettings.repeatStep = step;
    e.recurrenceSettings.weekdays = weekdays;
    return e;
}

QStringList titlesOf(const QList<CalendarEntry> &entries)
{
    QStringList out;
    for (const CalendarEntry &e : entries)
        out << e.title;
    return out;
}

} // namespace

using DateList = QList<QDate>;

// Lets the data tables carry these types as column values, to be read back with QFETCH.
Q_DECLARE_METATYPE(kv::CalendarEntry)
Q_DECLARE_METATYPE(kv::RepeatFrequency)

class TestCalendarEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, failed ones too. The calendar
    // flag is global, so a row that turned Jalali on would otherwise change the results of the
    // rows after it.
    void cleanup() { setJalaliCalendarFlag(false); }

    void spanAndPages()
    {
        // 1 January 1970 is a Thursday, so its week begins on the Saturday five days earlier, in
        // the year before.
        QCOMPARE(weekStartOf(QDate(1970, 1, 1)), QDate(1969, 12, 27));
        QCOMPARE(weekEndOf(QDate(2050, 1, 1)), QDate(2050, 1, 7));
        QCOMPARE(weekEndOf(QDate(2050, 1, 1)).dayOfWeek(), 5);
        // From 1 January 1970 to 1 January 2050 are 80 years of 365 days and 20 leap days, 29,220
        // in all; counting both ends gives 29,221.
        QCOMPARE(dayPageCount(), 29221);
        // The weeks are whole ones, from 27 December 1969 to 7 January 2050: 29,232 days, or 4,176
        // weeks.
        QCOMPARE(weekPageCount(), 4176);
        // 80 years of 12 months are 960 pages, and January 2050 adds one more.
        QCOMPARE(monthPageCount(false), 961);
        QCOMPARE(monthPageCount(true), 961);
        QCOMPARE(dayPageOf(QDate(2024, 10, 5)), 20001);
        // Pages count from 0 at January 1970: 54 years of 12 months make 648, and March is two
        // months on, so 650.
        QCOMPARE(monthPageOf(QDate(2024, 3, 15), false), 650);
        QCOMPARE(monthPageOf(QDate(2049, 12, 31), false), 959);
        // The last valid index is one below the page count of 4,176.
        QCOMPARE(weekPageOf(weekLastDate()), 4175);
        QCOMPARE(weekDatesOf(QDate(2024, 10, 10)).front(), QDate(2024, 10, 5));
        // These numbers are Qt's, where 6 is Saturday and 7 is Sunday.
        QCOMPARE(weekdayLetter(6), u"ش"_s);
        QCOMPARE(weekdayLetter(7), u"ی"_s);
    }

    void titles_data()
    {
        QTest::addColumn<bool>("jalali");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("week");
        // 1 Mehr 1403 is 22 September 2024, so 5 October is the 14th. That day is a Saturday, so
        // its week ends six days later, on 20 Mehr or 11 October. The two calendars also differ in
        // the mark between the dates of a week.
        QTest::newRow("jalali") << true << u"14 - مهر - 1403"_s << u"مهر 1403"_s
                                << u"14 / 7 / 1403 --> 20 / 7 / 1403"_s;
        QTest::newRow("gregorian") << false << u"5 - 10 - 2024"_s << u"October 2024"_s
                                   << u"5 / 10 / 2024 to 11 / 10 / 2024"_s;
    }
    void titles()
    {
        QFETCH(bool, jalali);
        const QDate d(2024, 10, 5);
        QTEST(dayHeaderTitle(d, jalali), "day");
        QTEST(monthHeaderTitle(d, jalali), "month");
        QTEST(weekHeaderTitle(d, weekEndOf(d), jalali), "week");
    }

    void monthPages()
    {
        const QList<QDate> jalali = monthPageDates(QDate(2024, 4, 10), true);
        // 42 cells are six weeks of seven days. 10 April 2024 lies in Farvardin 1403, which begins
        // on Wednesday 20 March, so the grid opens on Saturday 16 March.
        QCOMPARE(jalali.size(), 42);
        QCOMPARE(jalali.first(), weekStartOf(QDate(2024, 3, 20)));
        const QList<QDate> feb = monthPageDates(QDate(2023, 2, 1), false);
        QCOMPARE(feb.first(), weekStartOf(QDate(2023, 2, 1)));
        // The grid opens on 28 January, which makes 28 February its 32nd cell, so it has to run on
        // into March to finish that week.
        QCOMPARE(feb.last().month(), 3);
        QVERIFY(inShownMonth(QDate(2024, 3, 20), QDate(2024, 4, 10), true));
        // 19 March is the last day of Esfand 1402, one day before the shown month begins.
        QVERIFY(!inShownMonth(QDate(2024, 3, 19), QDate(2024, 4, 10), true));
        // The reported date of a Jalali page is the first day of the month its grid shows.
        const int page = monthPageOf(QDate(2024, 4, 10), true);
        QCOMPARE(monthPageReportedDate(page, true), QDate(2024, 3, 20));
        QCOMPARE(monthPageReportedDate(650, false), QDate(2024, 3, 1));
    }

    void monthRanges_data()
    {
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<bool>("jalali");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("december") << QDate(2024, 12, 15) << false << QDate(2024, 12, 1)
                                  << QDate(2024, 12, 31);
        QTest::newRow("february leap") << QDate(2024, 2, 29) << false << QDate(2024, 2, 1)
                                       << QDate(2024, 2, 29);
        // Mehr has 30 days, so from 22 September it runs to 21 October, over the border of two
        // Gregorian months.
        QTest::newRow("mehr 1403") << QDate(2024, 10, 5) << true << QDate(2024, 9, 22)
                                   << QDate(2024, 10, 21);
    }
    void monthRanges()
    {
        QFETCH(QDate, selected);
        QFETCH(bool, jalali);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const auto [from, to] = monthRangeOf(selected, jalali);
        QCOMPARE(from, DateTime(first, 0));
        QCOMPARE(to.date(), last);
        // The end is inclusive and lies one microsecond before the next midnight, so an entry late
        // on the last day still belongs to the month and one at the following midnight does not.
        QCOMPARE(to.toIso(), last.toString(Qt::ISODate) + u"T23:59:59.999999"_s);
    }

    void dayLists()
    {
        CalendarEventController c;
        const QDate d(2024, 3, 3);
        c.addEntry(timed(d, 9, 0, 10, 0, u"first"_s));
        c.addEntry(timed(d, 9, 0, 9, 30, u"second"_s));
        CalendarEntry noStart = timed(d, 0, 0, 0, 0, u"untimed"_s);
        // Just the start time is cleared; the end time and the recurrence's start date stay set,
        // and the entry must still be found on its date.
        noStart.startTime.reset();
        c.addEntry(noStart);
        // Its end, 0:00 of the same date, is earlier than its start, yet the entry has to be
        // listed among the timed ones.
        c.addEntry(timed(d, 22, 0, 0, 0, u"late"_s));
        c.addEntry(timed(d, 0, 0, 0, 0, u"allday"_s));
        c.addEntry(timed(d, 9, 0, 10, 0, u"first"_s)); // the same again is kept once
        // Both entries start at 9:00, and the one that ends at 9:30 is expected before the one
        // that ends at 10:00, though it was added later. Passing false leaves the full-day entries
        // out.
        QCOMPARE(titlesOf(c.entriesOnDay(d, false)), (QStringList {u"second"_s, u"first"_s, u"late"_s}));
        // An entry from midnight to midnight and one without a start time both count as full-day.
        QCOMPARE(titlesOf(c.fullDayEntriesOnDay(d)), (QStringList {u"allday"_s, u"untimed"_s}));
        QCOMPARE(c.allEntries().size(), 5);

        CalendarEntry span = timed(d, 10, 0, 11, 0, u"span"_s);
        // The end date is inclusive: the entry is listed on the 3rd, 4th and 5th, and no longer on
        // the 6th.
        span.endDate = QDate(2024, 3, 5);
        QVERIFY(isMultiDay(span));
        c.addEntry(span);
        for (int day : {3, 4, 5})
            QVERIFY(titlesOf(c.entriesOnDay(QDate(2024, 3, day))).contains(u"span"_s));
        QVERIFY(!titlesOf(c.entriesOnDay(QDate(2024, 3, 6))).contains(u"span"_s));
    }

    void repeats_data()
    {
        QTest::addColumn<CalendarEntry>("entry");
        QTest::addColumn<bool>("jalali");
        QTest::addColumn<DateList>("listed");
        QTest::addColumn<DateList>("notListed");
        // Weekday 5 is Saturday and 1 January 2024 is a Monday. The first hit is therefore the
        // 6th, the 13th falls in the week that is passed over, and the 20th is the next hit. The
        // start date itself is not listed, because its weekday is not among the chosen ones.
        QTest::newRow("weekly saturday, every second week")
            << repeating(QDate(2024, 1, 1), RepeatFrequency::weekly, 2, {5}) << false
            << DateList {QDate(2024, 1, 6), QDate(2024, 1, 20)}
            << DateList {QDate(2024, 1, 13), QDate(2024, 1, 1), QDate(2024, 1, 7)};
        CalendarEntry daily = repeating(QDate(2024, 5, 1), RepeatFrequency::daily, 0);
        // This ends the repetition, and the end day itself still counts. The step of 0 must not
        // keep the entry from repeating.
        daily.recurrenceSettings.endDate = QDate(2024, 5, 10);
        QTest::newRow("daily until 10 May") << daily << false
                                            << DateList {QDate(2024, 5, 1), QDate(2024, 5, 10)}
                                            << DateList {QDate(2024, 4, 30), QDate(2024, 5, 11)};
        const QDate fifth = jalaliToQDate(1403, 1, 5);
        // 5 Farvardin is 24 March and 5 Ordibehesht is 24 April, so that date alone would fit a
        // Gregorian count as well. 5 Mehr is 26 September, which just the Jalali count reaches. 5
        // Esfand 1402 lies before the start.
        QTest::newRow("jalali monthly on the 5th")
            << repeating(fifth, RepeatFrequency::monthly, 0) << true
            << DateList {jalaliToQDate(1403, 2, 5), jalaliToQDate(1403, 7, 5), jalaliToQDate(1404, 1, 5)}
            << DateList {QDate(2024, 4, 5), jalaliToQDate(1403, 2, 6), jalaliToQDate(1402, 12, 5)};
        QTest::newRow("yearly on the Gregorian day, Jalali on")
            << repeating(QDate(2024, 3, 10), RepeatFrequency::yearly, 0) << true
            << DateList {QDate(2025, 3, 10), QDate(2030, 3, 10)}
            << DateList {QDate(2025, 3, 9), QDate(2025, 3, 11)};
        // The occurrence is dropped in a month without a 31st, not moved to that month's last day.
        QTest::newRow("monthly on the 31st skips short months")
            << repeating(QDate(2024, 1, 31), RepeatFrequency::monthly, 1) << false
            << DateList {QDate(2024, 3, 31), QDate(2024, 5, 31)}
            << DateList {QDate(2024, 2, 29), QDate(2024, 4, 30)};
        // Months are counted across the turn of the year: January 2025 is 12 months after the
        // start and divides by 2, while February and April 2024 are 1 and 3 months after it.
        QTest::newRow("every second month")
            << repeating(QDate(2024, 1, 15), RepeatFrequency::monthly, 2) << false
            << DateList {QDate(2024, 3, 15), QDate(2025, 1, 15)}
            << DateList {QDate(2024, 2, 15), QDate(2024, 4, 15)};
    }
    void repeats()
    {
        QFETCH(CalendarEntry, entry);
        QFETCH(bool, jalali);
        QFETCH(DateList, listed);
        QFETCH(DateList, notListed);
        // Set before the entry is added, so that adding and looking up both run under the same
        // calendar.
        setJalaliCalendarFlag(jalali);
        CalendarEventController c;
        c.addEntry(entry);
        // The date goes into the failure message, since the row's name alone would not tell which
        // day of the list went wrong.
        for (const QDate &d : listed)
            QVERIFY2(c.entriesOnDay(d).size() == 1, qPrintable(d.toString(Qt::ISODate)));
        for (const QDate &d : notListed)
            QVERIFY2(c.entriesOnDay(d).isEmpty(), qPrintable(d.toString(Qt::ISODate)));
    }

    // In a zone with a clock change an every-second-day entry keeps falling on its days.
    void dailyAcrossClockChange()
    {
        const QByteArray zone = qgetenv("TZ");
        // Berlin's clocks go forward on 31 March 2024, so midnight of 29 March and midnight of 2
        // April are 95 hours apart. Whole days taken from those hours would be 3 instead of 4, and
        // with a step of 2 the entry would be missing on 2 April. tzset makes the C library read
        // the new TZ.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        CalendarEventController c;
        c.addEntry(repeating(QDate(2024, 3, 29), RepeatFrequency::daily, 2));
        const bool before = c.entriesOnDay(QDate(2024, 3, 29)).size() == 1;
        const bool onChange = c.entriesOnDay(QDate(2024, 3, 31)).size() == 1;
        const bool after = c.entriesOnDay(QDate(2024, 4, 2)).size() == 1;
        const bool between = c.entriesOnDay(QDate(2024, 4, 1)).isEmpty();
        qputenv("TZ", zone);
        tzset();
        // The results are checked last because QVERIFY leaves the function on failure, and the
        // lines that set TZ again would then be skipped.
        QVERIFY(before && onChange && after && between);
    }

    void removal()
    {
        CalendarEventController c;
        // Weekdays 0 and 2 are Monday and Wednesday, which 8 and 10 January 2024 are. Removing the
        // entry once has to clear both days and leave the unrelated single entry in place.
        CalendarEntry weekly = repeating(QDate(2024, 1, 1), RepeatFrequency::weekly, 0, {0, 2});
        c.addEntry(weekly);
        c.addEntry(timed(QDate(2024, 1, 1), 9, 0, 10, 0));
        QCOMPARE(c.entriesOnDay(QDate(2024, 1, 8)).size(), 1);
        c.removeEntry(weekly);
        QVERIFY(c.entriesOnDay(QDate(2024, 1, 8)).isEmpty());
        QVERIFY(c.entriesOnDay(QDate(2024, 1, 10)).isEmpty());
        QCOMPARE(c.allEntries().size(), 1);
    }

    void toEntry_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QList<int>>("weekdays");
        QTest::addColumn<RepeatFrequency>("frequency");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("endTime");
        const QJsonObject base {{u"startDate"_s, u"2024-10-05T00:00:00"_s},
                                {u"startTime"_s, u"09:00:00"_s},
                                {u"endTime"_s, u"10:00:00"_s}};
        // Lays the row's own fields over the base record. insert replaces a key that is already
        // there, so a row can change the end time as well as add a field.
        auto with = [&](QJsonObject extra) {
            QJsonObject o = base;
            for (auto it = extra.begin(); it != extra.end(); ++it)
                o.insert(it.key(), it.value());
            return o;
        };
        const QColor blue(33, 150, 243);
        // 200 is 128 + 64 + 8. Bit 7 stands for no weekday and is dropped, which leaves 72, bits 3
        // and 6, for Thursday and Sunday.
        QTest::newRow("weekdays 200 reads as 72")
            << with({{u"weekdays"_s, 200}}) << QList<int> {3, 6} << RepeatFrequency::doNotRepeat
            << blue << u"10:00"_s;
        QTest::newRow("repeat 4 does not repeat") << with({{u"repeat"_s, 4}}) << QList<int> {}
                                                  << RepeatFrequency::doNotRepeat << blue << u"10:00"_s;
        QTest::newRow("repeat 2 weekly") << with({{u"repeat"_s, 2}}) << QList<int> {}
                                         << RepeatFrequency::weekly << blue << u"10:00"_s;
        // The eight digits are alpha, red, green and blue in that order, so the first ff is the
        // opacity and the second is green.
        QTest::newRow("ff00ff00 is opaque green")
            << with({{u"info"_s, QJsonObject {{u"color"_s, u"ff00ff00"_s}}}}) << QList<int> {}
            << RepeatFrequency::doNotRepeat << QColor(0, 255, 0) << u"10:00"_s;
        // A colour text of another length than eight falls back to blue, the same colour a record
        // without one gets.
        QTest::newRow("7 characters give blue")
            << with({{u"info"_s, QJsonObject {{u"color"_s, u"#00FF00"_s}}}}) << QList<int> {}
            << RepeatFrequency::doNotRepeat << blue << u"10:00"_s;
        QTest::newRow("6 characters give blue")
            << with({{u"info"_s, QJsonObject {{u"color"_s, u"00FF00"_s}}}}) << QList<int> {}
            << RepeatFrequency::doNotRepeat << blue << u"10:00"_s;
        QTest::newRow("half an hour keeps its end")
            << with({{u"endTime"_s, u"09:30:00"_s}}) << QList<int> {} << RepeatFrequency::doNotRepeat
            << blue << u"09:30"_s;
        QTest::newRow("an end at midnight ends the day")
            << with({{u"startTime"_s, u"22:00:00"_s}, {u"endTime"_s, u"00:00:00"_s}})
            << QList<int> {} << RepeatFrequency::doNotRepeat << blue << u"00:00"_s;
        QTest::newRow("an end before the start is none")
            << with({{u"endTime"_s, u"08:00:00"_s}}) << QList<int> {}
            << RepeatFrequency::doNotRepeat << blue << QString();
        // The entry still has to end on its start date, as toEntry checks for each row; just the
        // time of day comes from the record.
        QTest::newRow("stored end date two days later")
            << with({{u"endDate"_s, u"2024-10-07T10:00:00"_s}}) << QList<int> {}
            << RepeatFrequency::doNotRepeat << blue << u"10:00"_s;
    }
    void toEntry()
    {
        QFETCH(QJsonObject, record);
        const std::optional<CalendarEvent> event = calendarEventFromJson(record);
        QVERIFY(event);
        const std::optional<CalendarEntry> entry = calendarEventToEntry(*event);
        QVERIFY(entry);
        QCOMPARE(entry->date, QDate(2024, 10, 5));
        QCOMPARE(entry->endDate, std::optional(QDate(2024, 10, 5)));
        QTEST(entry->recurrenceSettings.weekdays, "weekdays");
        QTEST(entry->recurrenceSettings.frequency, "frequency");
        QTEST(entry->color, "color");
        // Characters 11 to 15 of the ISO text are the hours and minutes. An entry without an end
        // time gives a default QString, which is what the row with an end before its start
        // expects.
        QTEST(entry->endTime ? entry->endTime->toIso().mid(11, 5) : QString(), "endTime");
    }

    void toEvent()
    {
        CalendarEntry e = timed(QDate(2024, 10, 5), 9, 0, 9, 30, u"t"_s);
        e.color = QColor(0x11, 0x22, 0x33, 0x80);
        // 7 and -1 are no weekdays and must be left out of the mask: 0 gives bit 1 and 6 gives 64,
        // so 65 is written.
        e.recurrenceSettings.weekdays = {0, 7, -1, 6};
        e.recurrenceSettings.frequency = RepeatFrequency::yearly;
        CalendarEvent stored;
        stored.iDRef = 12;
        stored.tableRef = 3;
        stored.startDate = u"2024-10-05"_s;
        // The entry carries the record it came from as JSON text. The conversion takes iDRef and
        // tableRef from there when no link is given.
        e.event = QString::fromUtf8(calendarEventToJson(stored).toJson());

        const CalendarEvent own = calendarEntryToEvent(e);
        // Alpha is written first, so a half-transparent 0x80 leads the colour digits.
        QCOMPARE(own.info->color, std::optional(u"80112233"_s));
        QCOMPARE(own.weekdays, std::optional<qint64>(1 | 64));
        // A yearly frequency is expected to be written as 0.
        QCOMPARE(own.repeat, std::optional<qint64>(0));
        QCOMPARE(own.iDRef, std::optional<qint64>(12));
        QCOMPARE(own.tableRef, std::optional<qint64>(3));
        // The date comes from the entry, with its start time, and not from the stored record,
        // which held the bare day.
        QCOMPARE(own.startDate, std::optional(u"2024-10-05 09:00:00"_s));
        QCOMPARE(own.endTime, std::optional(u"09:30:00"_s));

        EventWriteOptions link;
        link.documentId = 7;
        const CalendarEvent given = calendarEntryToEvent(e, link);
        QCOMPARE(given.iDRef, std::optional<qint64>(7));
        // A given document replaces the stored link as a whole: the table falls to 0 and does not
        // keep the stored 3.
        QCOMPARE(given.tableRef, std::optional<qint64>(0));

        // Read back, the half hour is still a half hour.
        const CalendarEntry back = *calendarEventToEntry(own);
        QVERIFY(!isFullDay(back));
        QCOMPARE(minutesOfDay(*back.endTime), 9 * 60 + 30);
    }

    void arrangement_data()
    {
        QTest::addColumn<QList<CalendarEntry>>("entries");
        QTest::addColumn<QList<QList<double>>>("boxes"); // left, right, top, bottom
        const QDate d(2024, 1, 1);
        // 1008 is a day of 1440 minutes at 0.7 a minute. Each box value is a distance from its own
        // edge of the column, so a bottom is 1008 less the end's minutes times 0.7. For 9:00 to
        // 12:00 the top is 378 and the bottom 504.
        const double h = 1008;
        // The long entry takes the left half of the 700. The other two touch at 10:00 without
        // overlapping, so they share the right half.
        QTest::newRow("worked example")
            << QList {timed(d, 9, 0, 12, 0), timed(d, 9, 0, 10, 0), timed(d, 10, 0, 11, 0)}
            << QList<QList<double>> {{0, 350, 378, h - 720 * 0.7},
                                     {350, 0, 378, h - 600 * 0.7},
                                     {350, 0, 420, h - 660 * 0.7}};
        QTest::newRow("touching take the full width")
            << QList {timed(d, 9, 0, 10, 0), timed(d, 10, 0, 11, 0)}
            << QList<QList<double>> {{0, 0, 378, h - 420}, {0, 0, 420, h - 462}};
        // The 90-minute entry comes first and goes left although it starts later; its top is 570
        // minutes times 0.7, or 399.
        QTest::newRow("the longer on the left")
            << QList {timed(d, 9, 0, 10, 0), timed(d, 9, 30, 11, 0)}
            << QList<QList<double>> {{0, 350, 399, h - 462}, {350, 0, 378, h - 420}};
        // An end at 0:00 counts as the end of the day, so the bottom is 0. The entry that ends
        // before it starts and the one from midnight to midnight get no box.
        QTest::newRow("to midnight runs to the bottom")
            << QList {timed(d, 23, 0, 0, 0), timed(d, 10, 0, 9, 0), timed(d, 0, 0, 0, 0)}
            << QList<QList<double>> {{0, 0, 1380 * 0.7, 0}};
        QTest::newRow("three of one time, last added on the left")
            << QList {timed(d, 9, 0, 10, 0, u"a"_s), timed(d, 9, 0, 10, 0, u"b"_s),
                      timed(d, 9, 0, 10, 0, u"c"_s)}
            << QList<QList<double>> {{0, 700 - 700.0 / 3, 378, h - 420},
                                     {700.0 / 3, 700.0 / 3, 378, h - 420},
                                     {1400.0 / 3, 0, 378, h - 420}};
    }
    void arrangement()
    {
        QFETCH(QList<CalendarEntry>, entries);
        QFETCH(QList<QList<double>>, boxes);
        const QList<ArrangedEventBox> got = arrangeDayColumn(entries, 1008, 700, 0.7);
        // Compared before the loop, since a differing count would let the indexes below run past
        // the end of the expected boxes.
        QCOMPARE(got.size(), boxes.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            const QString at = u"box %1"_s.arg(i);
            // The small tolerance is for thirds of 700 and multiples of 0.7, which a double cannot
            // hold exactly.
            QVERIFY2(qAbs(got[i].left - boxes[i][0]) < 0.01, qPrintable(at));
            QVERIFY2(qAbs(got[i].right - boxes[i][1]) < 0.01, qPrintable(at));
            QVERIFY2(qAbs(got[i].top - boxes[i][2]) < 0.01, qPrintable(at));
            QVERIFY2(qAbs(got[i].bottom - boxes[i][3]) < 0.01, qPrintable(at));
        }
        // The boxes carry no title in the table, so which of three equal entries lies on the left
        // is checked here. The check hangs on the row's name: renaming the row would silently
        // switch it off.
        if (QByteArray(QTest::currentDataTag()).startsWith("three"))
            QCOMPARE(got.first().entries.first().title, u"c"_s);
    }
};

// The guiless main sets up a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCalendarEngine)
#include "test_calendar_engine.moc"
