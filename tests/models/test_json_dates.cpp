// The quick reading of ISO dates gives what the full reader gives, for every form.

#include "models/json_io.h"

#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

class TestJsonDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsTheFullReader_data()
    {
        QTest::addColumn<QString>("text");
        for (const QString &text :
             {u"2024-01-01T10:00:00.123"_s, u"2024-01-01T10:00:00.123456"_s,
              u"2024-01-01T10:00:00.1234567"_s, u"2024-01-01 23:59:59"_s,
              u"2024-02-29T00:00:00.000"_s, u"2023-02-29T00:00:00"_s, u"2024-13-01T00:00:00"_s,
              u"2024-01-01T24:00:00"_s, u"2024-01-01T10:00:00."_s, u"2024-01-01T10:00:00,5"_s,
              u"2024-01-01T10:00:00Z"_s, u"2024-01-01T10:00:00.5+03:30"_s, u"2024-01-01T10:00"_s,
              u"2024-01-01"_s, u"2000-01-01"_s, u"2023-02-29"_s, u"2024-1a-01"_s, u"2024-01-01 "_s,
              u"+12024-01-01T00:00:00"_s, u"۲۰۲۴-۰۱-۰۱T10:00:00"_s,
              u"2024-01-01T1a:00:00"_s, u"2024-01-01T10:00:00.12x"_s, u""_s}) {
            QTest::newRow(qPrintable(text.isEmpty() ? u"empty"_s : text)) << text;
        }
    }
    void sameAsTheFullReader()
    {
        QFETCH(QString, text);
        QCOMPARE(dateFromIso(text), DateTime::fromIso(text));
    }

    // The local clock is made once per millisecond: it must still follow the system clock.
    void clockOfTheMillisecond()
    {
        const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
        const DateTime now = DateTime::currentDateTime();
        const qint64 after = QDateTime::currentMSecsSinceEpoch() * 1000;
        QVERIFY(now.toUSecsSinceEpoch() >= before && now.toUSecsSinceEpoch() <= after);
        QCOMPARE(now.toUSecsSinceEpoch() % 1000, 0);
        QTest::qSleep(3);
        QVERIFY(DateTime::currentDateTime().toUSecsSinceEpoch() >= now.toUSecsSinceEpoch() + 2000);
    }
};

QTEST_GUILESS_MAIN(TestJsonDates)
#include "test_json_dates.moc"
