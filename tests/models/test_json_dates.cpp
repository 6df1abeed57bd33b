// The quick reading of ISO dates gives what the full reader gives, for every form.

#include "models/json_io.h"

#include <QJsonDocument>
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
        // Longer than a date's text: read by way of a QString of it.
        QTest::newRow("long fraction") << u"2024-01-01T10:00:00.123456789012345678"_s;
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

    // The readers read a date where the parsed document holds its text (as US-ASCII bytes, or
    // UTF-16 when it has other letters): the same date, or the same failure, as from a QString.
    void readFromTheDocument_data() { sameAsTheFullReader_data(); }
    void readFromTheDocument()
    {
        QFETCH(QString, text);
        QJsonObject source;
        source.insert(u"d"_s, text);
        const QJsonObject json
            = QJsonDocument::fromJson(QJsonDocument(source).toJson()).object();
        const std::optional<DateTime> expected = DateTime::fromIso(text);

        JsonIn tolerant(json, u"T");
        QCOMPARE(tolerant.optDate(u"d"_s), expected);

        JsonIn strict(json, u"T");
        const DateTime got = strict.reqDate(u"d"_s);
        QCOMPARE(strict.failed(), !expected.has_value());
        if (expected)
            QCOMPARE(got, *expected);
        else
            QCOMPARE(strict.error(), u"T: key \"d\" is not a date: "_s + text);

        JsonIn defaulted(json, u"T");
        QCOMPARE(defaulted.dateOr(u"d"_s, u"2000-01-01"_s), expected.value_or(DateTime()));
        QCOMPARE(defaulted.failed(), !expected.has_value());
    }

    // An absent date is the default text's, whichever default each call gives.
    void defaultText()
    {
        const QJsonObject json = QJsonDocument::fromJson(R"({"a":1})").object();
        JsonIn in(json, u"T");
        QCOMPARE(in.dateOr(u"d"_s, u"2000-01-01"_s), DateTime(2000, 1, 1));
        QCOMPARE(in.dateOr(u"d"_s, u"2024-05-06T07:08:09"_s), DateTime(2024, 5, 6, 7, 8, 9));
        QCOMPARE(in.dateOr(u"d"_s, u"2000-01-01"_s), DateTime(2000, 1, 1));
        QCOMPARE(in.dateOr(u"d"_s, u"bad"_s), DateTime());
        QVERIFY(!in.failed());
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
