/*
 * Checks how a DateRange turns its bounds into JSON variables and how the start and end of a day
 * are computed. The range's type decides the output: all sends null for both bounds, while range
 * sends ISO text for each bound that is set. Qt Test runs each slot separately, and a slot with a
 * _data partner runs once per row of the table that partner fills. Ranges built from the current
 * date are checked by their properties, since the expected day isn't fixed.
 */
#include "core/date_range.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// QFETCH reads its values back through QVariant, so DateTime must be a declared metatype before
// the test tables use it.
Q_DECLARE_METATYPE(kv::DateTime)

class TestDateRange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        const DateRange range;
        QCOMPARE(range.type, DateRangeType::all);
        QVERIFY(!range.from && !range.to);
        const QJsonObject vars = range.dateRangeVariables();
        QCOMPARE(vars.size(), 2);
        QVERIFY(vars.value(u"from"_s).isNull());
        QVERIFY(vars.value(u"to"_s).isNull());
    }

    void allSendsNullBounds()
    {
        // Passing both bounds leaves the type at all, so they are stored but still sent as null.
        const DateRange range(DateTime(2024, 1, 1), DateTime(2024, 1, 31));
        QCOMPARE(range.type, DateRangeType::all);
        QVERIFY(range.from);
        const QJsonObject vars = range.dateRangeVariables(u"expireyDate"_s);
        // The argument is a prefix to which From and To are appended; QJsonObject returns its keys
        // sorted.
        QCOMPARE(vars.keys(), (QStringList {u"expireyDateFrom"_s, u"expireyDateTo"_s}));
        QVERIFY(vars.value(u"expireyDateFrom"_s).isNull());
        QVERIFY(vars.value(u"expireyDateTo"_s).isNull());
    }

    void isoText_data()
    {
        QTest::addColumn<DateTime>("from");
        QTest::addColumn<DateTime>("to");
        QTest::addColumn<QString>("fromText");
        QTest::addColumn<QString>("toText");
        QTest::newRow("milliseconds only")
            << DateTime(2024, 3, 5, 0, 0) << DateTime(2024, 3, 5, 23, 59, 59)
            << u"2024-03-05T00:00:00.000"_s << u"2024-03-05T23:59:59.000"_s;
        // The fraction has three digits when the microsecond part is zero and six otherwise: 4 ms
        // and 50 us give .004050.
        QTest::newRow("microseconds")
            << DateTime(2024, 3, 5, 8, 7, 6, 5) << computeEndOfDay(QDate(2024, 3, 5))
            << u"2024-03-05T08:07:06.005"_s << u"2024-03-05T23:59:59.999999"_s;
        QTest::newRow("early year")
            << DateTime(987, 1, 2) << DateTime(2024, 12, 31, 1, 2, 3, 4, 50)
            << u"0987-01-02T00:00:00.000"_s << u"2024-12-31T01:02:03.004050"_s;
    }
    void isoText()
    {
        QFETCH(DateTime, from);
        QFETCH(DateTime, to);
        QFETCH(QString, fromText);
        QFETCH(QString, toText);
        DateRange range(from, to);
        // Without this the type would stay all and both values would be null.
        range.type = DateRangeType::range;
        const QJsonObject vars = range.dateRangeVariables();
        QCOMPARE(vars.value(u"from"_s).toString(), fromText);
        QCOMPARE(vars.value(u"to"_s).toString(), toText);
        // An absent bound alone is null.
        range.to.reset();
        QVERIFY(range.dateRangeVariables().value(u"to"_s).isNull());
        QCOMPARE(range.dateRangeVariables().value(u"from"_s).toString(), fromText);
    }

    void thisDayIgnoresBounds()
    {
        const DateRange range(DateTime(2000, 1, 1), DateTime(2000, 1, 2),
                              DateRangeArgsType::thisDay);
        QCOMPARE(range.type, DateRangeType::day);
        const QDate today = QDate::currentDate();
        // The day may turn between the two reads; accept either side of midnight.
        QVERIFY(range.from->date() == today || range.from->date() == today.addDays(-1));
        QCOMPARE(range.from->usecOfDay(), 0);
        QCOMPARE(range.to->date(), range.from->date());
        // A day has 24 * 3600 * 1,000,000 = 86,400,000,000 microseconds, so the last one is
        // 23:59:59.999999.
        QCOMPARE(range.to->usecOfDay(), 86'400'000'000LL - 1);
        QCOMPARE(DateRange::thisDay().type, DateRangeType::day);
    }

    void thisMonth()
    {
        const DateRange range({}, {}, DateRangeArgsType::thisMonth);
        QCOMPARE(range.type, DateRangeType::month);
        QCOMPARE(range.from->date().day(), 1);
        QCOMPARE(range.from->usecOfDay(), 0);
        // Works for any month length: 2024-02-01 plus a month is 2024-03-01, less a day is
        // 2024-02-29.
        QCOMPARE(range.to->date(), range.from->date().addMonths(1).addDays(-1));
        QCOMPARE(range.to->usecOfDay(), 86'400'000'000LL - 1);
    }

    void endOfDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::newRow("31 january") << QDate(2024, 1, 31);
        QTest::newRow("31 december") << QDate(2023, 12, 31);
        QTest::newRow("leap day") << QDate(2024, 2, 29);
    }
    void endOfDay()
    {
        QFETCH(QDate, date);
        const DateTime end = computeEndOfDay(DateTime(date, 12'345));
        QCOMPARE(end.date(), date);
        QCOMPARE(end.toIso(), date.toString(u"yyyy-MM-dd"_s) + u"T23:59:59.999999"_s);
    }

    void today()
    {
        const DateTime start = computeStartOfToday();
        const DateTime end = computeEndOfToday();
        QCOMPARE(start.usecOfDay(), 0);
        // Midnight may pass between the two clock reads, putting the end one day later.
        QVERIFY(end.date() == start.date() || end.date() == start.date().addDays(1));
        QCOMPARE(end.microsecond(), 999);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDateRange)
#include "test_date_range.moc"
