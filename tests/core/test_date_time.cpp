// Instants read back as local date and time, and local times turned into instants: the same
// answer as Qt's own conversion, with the microseconds kept, before the epoch, and on both
// sides of the zone's offset changes (a zone of half-hour offsets that kept summer time until
// 2022).

#include "core/date_time.h"
#include "core/local_zone.h"

#include <QTest>

#include <ctime>

using namespace kv;

class TestDateTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Tehran");
        tzset();
    }

    void localFromInstant_data()
    {
        QTest::addColumn<qint64>("usecs");
        const auto utc = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch()
                   * 1000;
        };
        QTest::newRow("epoch") << qint64(0);
        QTest::newRow("before the epoch") << qint64(-1);
        QTest::newRow("a day before, odd microseconds") << qint64(-86'400'000'123LL);
        QTest::newRow("summer time starts, before") << utc(2021, 3, 21, 20, 29) + 999'999;
        QTest::newRow("summer time starts, at") << utc(2021, 3, 21, 20, 30);
        QTest::newRow("summer time ends, before") << utc(2021, 9, 21, 19, 29) + 999'999;
        QTest::newRow("summer time ends, at") << utc(2021, 9, 21, 19, 30);
        QTest::newRow("late evening, next local day") << utc(2024, 10, 5, 21, 0) + 5;
        QTest::newRow("2050") << utc(2050, 1, 1, 0, 0) + 42;
    }

    void localFromInstant()
    {
        QFETCH(qint64, usecs);
        const qint64 ms = usecs >= 0 ? usecs / 1000 : -((-usecs + 999) / 1000);
        const QDateTime expected = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
        // Twice: the second answer comes from what the first remembered.
        for (int pass = 0; pass < 2; ++pass) {
            const DateTime got = DateTime::fromUSecsSinceEpoch(usecs);
            QCOMPARE(got.date(), expected.date());
            QCOMPARE(got.usecOfDay(),
                     qint64(expected.time().msecsSinceStartOfDay()) * 1000 + (usecs - ms * 1000));
        }
        QCOMPARE(DateTime::fromMSecsSinceEpoch(ms).date(), expected.date());
    }

    // Local wall times turned into instants: the same as Qt's own conversion, times the clocks
    // skipped or repeated when summer time started and ended included, and the zone's offset
    // and name at that instant as QDateTime tells them.
    void instantFromLocal_data()
    {
        QTest::addColumn<QDateTime>("wall");
        const auto at = [](int y, int mo, int d, int h, int mi, int s = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
        };
        QTest::newRow("epoch day") << at(1970, 1, 1, 3, 30);
        QTest::newRow("before the epoch") << at(1969, 12, 31, 23, 59, 59);
        QTest::newRow("before summer time") << at(2021, 3, 21, 23, 59, 59);
        QTest::newRow("skipped hour, start") << at(2021, 3, 22, 0, 0);
        QTest::newRow("skipped hour, middle") << at(2021, 3, 22, 0, 44, 10);
        QTest::newRow("after the skipped hour") << at(2021, 3, 22, 1, 0);
        QTest::newRow("repeated hour, start") << at(2021, 9, 21, 23, 0);
        QTest::newRow("repeated hour, middle") << at(2021, 9, 21, 23, 37, 5);
        QTest::newRow("after the repeated hour") << at(2021, 9, 22, 0, 0, 1);
        QTest::newRow("no summer time since 2022") << at(2024, 6, 1, 12, 0);
        QTest::newRow("2050") << at(2050, 1, 1, 0, 0);
    }

    void instantFromLocal()
    {
        QFETCH(QDateTime, wall);
        const qint64 expected = wall.toMSecsSinceEpoch();
        const DateTime local(wall.date(), qint64(wall.time().msecsSinceStartOfDay()) * 1000 + 7);
        // Twice: the second answer comes from what the first remembered.
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(local.toMSecsSinceEpoch(), expected);
            QCOMPARE(local.toUSecsSinceEpoch(), expected * 1000 + 7);
            const QDateTime instant = QDateTime::fromMSecsSinceEpoch(expected);
            QCOMPARE(localZoneOffsetAt(expected), instant.offsetFromUtc());
            QCOMPARE(localZoneAbbreviationAt(expected), instant.timeZoneAbbreviation());
        }
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "test_date_time.moc"
