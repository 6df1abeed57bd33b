// Instants read back as local date and time: the same answer as Qt's own conversion, with the
// microseconds kept, before the epoch, and on both sides of the zone's offset changes (a zone
// of half-hour offsets that kept summer time until 2022).

#include "core/date_time.h"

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
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "test_date_time.moc"
