// The small records and helpers of the report screens: the statistics figures, the log's
// action letters, the number texts typed by hand and the view switch.

#include "core/number_text.h"
#include "core/texts.h"
#include "models/log_action.h"
#include "models/statistics.h"
#include "widgets/report_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Checks how records are read from JSON, how a filter is written to JSON, and the small text and
// row helpers. Slots ending in _data fill a table, and Qt Test runs the slot of the matching name
// once for each row, which fetches the columns by name and type. The optional number is declared
// as a metatype so that a table column can hold either a parsed number or its absence. The texts
// loaded in initTestCase are shared by the slots after it, so it has to succeed first.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestReportRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The second load is tried only when the first returns false. If both fail, Qt Test runs none
    // of the other slots.
    void initTestCase() { QVERIFY(kv::loadLocalizedTexts(u"en"_s) || kv::loadLocalizedTexts(u"fa"_s)); }

    void statisticsItems_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("value");
        // A null value and a missing one both read as 0, and the record is still accepted.
        QTest::newRow("value null") << uR"({"type":3,"value":null,"valueStr":"0","count":1})"_s << true << 0.0;
        QTest::newRow("value absent") << uR"({"type":3,"valueStr":"0","count":1})"_s << true << 0.0;
        QTest::newRow("value 5") << uR"({"type":3,"value":5,"valueStr":"5","count":1})"_s << true << 5.0;
        // The rows from here on must be refused: an unknown type, then a missing valueStr, then a
        // missing count. Their 0.0 only fills the column, as the slot returns before it compares
        // values.
        QTest::newRow("type 37") << uR"({"type":37,"value":5,"valueStr":"5","count":1})"_s << false << 0.0;
        QTest::newRow("no valueStr") << uR"({"type":3,"value":5,"count":1})"_s << false << 0.0;
        QTest::newRow("no count") << uR"({"type":3,"value":5,"valueStr":"5"})"_s << false << 0.0;
    }
    void statisticsItems()
    {
        QFETCH(QString, json);
        QFETCH(bool, read);
        QFETCH(double, value);
        const std::optional<StatisticsItem> item
            = statisticsItemFromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(item.has_value(), read);
        // A refused record is the expected result here, and reading through an empty optional
        // below would be undefined.
        if (!item)
            return;
        QCOMPARE(item->value, value);
        // Each accepted row has type 3, which must come out as Sell.
        QCOMPARE(item->kind, InfoType::Sell);
        QVERIFY(item->visible);
        QVERIFY(!item->label.isEmpty());
    }

    void statisticsKindsSentByName()
    {
        StatisticsFilter f = initStatisticsFilter(DateRangeArgsType::non, {InfoType::Sell, InfoType::Profit});
        // Shown on the chips, never sent.
        f.customerName = u"Rahim"_s;
        f.visitorName = u"Shirin"_s;
        f.productName = u"Tea"_s;
        QJsonObject o = statisticsFilterToJson(f).toObject();
        // Kinds go out as names, not numbers, and in the order they were given.
        QCOMPARE(o.value(u"types"_s).toArray(), (QJsonArray {u"Sell"_s, u"Profit"_s}));
        const QByteArray sent = QJsonDocument(o).toJson();
        // The whole serialised text is searched, so a name would be found under any key and at any
        // depth.
        QVERIFY(!sent.contains("Rahim") && !sent.contains("Shirin") && !sent.contains("Tea"));
        f.types.clear();
        o = statisticsFilterToJson(f).toObject();
        // toArray() gives an empty array for a missing key too, so both forms of "no kinds" pass.
        QCOMPARE(o.value(u"types"_s).toArray(), QJsonArray());
    }

    void actionCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("en");
        QTest::newRow("I") << u"I"_s << u"Add"_s;
        QTest::newRow("U") << u"U"_s << u"Update"_s;
        QTest::newRow("D") << u"D"_s << u"Delete"_s;
        // Codes are matched whole and by case: "i" is not "I", and "Insert" is not cut down to its
        // first letter. Both get the first balance text.
        QTest::newRow("i") << u"i"_s << u"Customer Account First Balance"_s;
        QTest::newRow("Insert") << u"Insert"_s << u"Customer Account First Balance"_s;
    }
    void actionCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, en);
        // The en column is only a key into this table. Comparing through str() lets the check hold
        // for whichever language initTestCase managed to load.
        const QHash<QString, Tr> texts = {
            {u"Add"_s, {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s}},
            {u"Update"_s, {u"نوێکردنەوە"_s, u"بروزرسانی"_s, u"Update"_s}},
            {u"Delete"_s, {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}},
            {u"Customer Account First Balance"_s,
             {u"بونی دەسپێک"_s, u"اولیه حساب"_s, u"Customer Account First Balance"_s}},
        };
        QCOMPARE(actionCodeText(code), texts.value(en).str());
    }

    void numberTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sanitized");
        QTest::addColumn<std::optional<qint64>>("parsed");
        // The first point is kept and the second dropped, while the digit behind it stays, so
        // "-12.5.3" becomes "-12.53". That still has a fraction, so no whole number is parsed.
        QTest::newRow("two points") << u"-12.5.3"_s << u"-12.53"_s << std::optional<qint64>();
        QTest::newRow("grouping and symbol") << u"1,250 $"_s << u"1250"_s << std::optional<qint64>(1250);
        QTest::newRow("minus not first") << u"5-"_s << u"5"_s << std::optional<qint64>(5);
        // Only Latin digits count: the Persian ones are dropped, which leaves nothing to parse.
        QTest::newRow("Persian digits") << u"۱۲"_s << QString() << std::optional<qint64>();
        QTest::newRow("negative") << u"-12"_s << u"-12"_s << std::optional<qint64>(-12);
        // Sanitizing keeps a fraction but parsing gives no value for it, neither 12 nor 13.
        QTest::newRow("fraction") << u"12.5"_s << u"12.5"_s << std::optional<qint64>();
        QTest::newRow("no digits") << u"abc"_s << QString() << std::optional<qint64>();
    }
    void numberTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, sanitized);
        QFETCH(std::optional<qint64>, parsed);
        QCOMPARE(sanitizeNumberText(text), sanitized);
        QCOMPARE(parseNumberText(text), parsed);
    }

    void idSerialPart()
    {
        // The serial is read from the fifth to the ninth digit: 1103 00057 gives 00057, which is
        // 57.
        QCOMPARE(extractIdSerialPart(110300057), 57);
        QCOMPARE(extractIdSerialPart(1103000571), 57); // a tenth digit is not read
        QCOMPARE(extractIdSerialPart(1103), 0); // too short to carry one
    }

    void viewSwitch()
    {
        // TILE2 leads to TILE, and from there the switch goes back and forth between TILE and
        // TABLE without coming to TILE2 again.
        QCOMPARE(toggleListViewMode(ListViewMode::TILE2), ListViewMode::TILE);
        QCOMPARE(toggleListViewMode(ListViewMode::TILE), ListViewMode::TABLE);
        QCOMPARE(toggleListViewMode(ListViewMode::TABLE), ListViewMode::TILE);
    }

    void dailyHistoryRow()
    {
        const GridRowData row = buildDailyHistoryGridRow(
            {u"2026-03-01T00:00:00.000"_s, 1200000, 200000, 900000, 0, 50000});
        QCOMPARE(row.value(u"key"_s).toString(), u"2026-03-01T00:00:00.000"_s);
        QCOMPARE(row.value(QString()).toDateTime().date(), QDate(2026, 3, 1));
        QVERIFY(!row.value(u"date"_s).toString().isEmpty());
        // The last of the five amounts handed in, 50000, must come back as the outgo.
        QCOMPARE(row.value(u"outgo"_s).toDouble(), 50000.0);
    }
};

// The class is declared in a .cpp file, so moc's output has to be included after it, or its
// meta-object stays undefined at link time.
QTEST_MAIN(TestReportRecords)
#include "test_report_records.moc"
