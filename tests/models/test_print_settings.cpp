// The invoice print templates: defaults, page sizes and the stored JSON form.

#include "core/texts.h"
#include "models/invoice_print_settings.h"

#include <QtTest>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace kv;

// Checks the invoice print settings from defaults to stored JSON and back. The tests begin with
// defaultPrintSettings() for a template key or with the shared template list, and
// readPrintSettings() lays a JSON object over settings that already exist, so what the object
// leaves out matters as much as what it holds. The page format follows from the page size and has
// to change with it. The last test alters the shared list and the current index and does not
// restore them.
class TestPrintSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The labels come from the current texts, and defaults() compares
    // a Persian one, so the language has to be set before settings are built.
    void initTestCase() { setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa)); }

    void defaults()
    {
        const InvoicePrintSettings s = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_2);
        QCOMPARE(s.printColumns.size(), 14);
        QCOMPARE(s.printInfosDetails.size(), 15);
        QCOMPARE(s.printInfosHeader.size(), 6);
        QCOMPARE(s.printColumns.first().key, ColumnsPrintNames::rowIndex);
        QCOMPARE(s.printInfosHeader.last().key, InfoPrintNames::distributorName);
        // An entry that is off by default is still in the list, so the size of 6 counts hidden
        // entries too.
        QVERIFY(!s.printInfosHeader.last().show);
        QCOMPARE(s.printColumns.at(10).key, ColumnsPrintNames::discountPercent);
        QVERIFY(!s.printColumns.at(10).show);
        QCOMPARE(s.printInfosHeader.at(3).label, u" تلفن ویزیتور"_s);
        QCOMPARE(s.pageSize, PrintPageSize::a5);
        QCOMPARE(s.heightCalibration, 365.0);
    }

    void pageSizes_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("unbounded");
        QTest::addColumn<double>("margin");
        // The widths are millimetres times 72 / 25.4: 80 gives 226.77 and 210 gives 595.28.
        QTest::newRow("absent is a5") << QJsonObject {} << 419.5275590551181 << false
                                      << 56.69291338582677;
        QTest::newRow("roll 80") << QJsonObject {{u"pageSize"_s, 0}} << 226.7716535433071 << true
                                 << 14.173228346456694;
        QTest::newRow("a4") << QJsonObject {{u"pageSize"_s, 1}} << 595.275590551181 << false
                            << 56.69291338582677;
        QTest::newRow("roll 57") << QJsonObject {{u"pageSize"_s, 3}} << 161.5748031496063 << true
                                 << 14.173228346456694;
        QTest::newRow("out of range is a5") << QJsonObject {{u"pageSize"_s, 9}} << 419.5275590551181
                                            << false << 56.69291338582677;
    }
    void pageSizes()
    {
        QFETCH(QJsonObject, json);
        QFETCH(double, width);
        QFETCH(bool, unbounded);
        QFETCH(double, margin);
        InvoicePrintSettings s = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1);
        // Starting from a4 shows that a missing pageSize sets a5, while a missing rowheight keeps
        // the 41 set below.
        setPrintPageSize(s, PrintPageSize::a4);
        s.rowheight = 41;
        readPrintSettings(s, json);
        QCOMPARE(s.rowheight, 41.0); // absent keys keep their values
        QVERIFY(qFuzzyCompare(s.pageFormat.width, width));
        // A roll has no fixed length, so its height is infinite.
        QCOMPARE(std::isinf(s.pageFormat.height), unbounded);
        QVERIFY(qFuzzyCompare(s.pageFormat.marginLeft, margin));
        // The format must match the size after a read, whatever the settings held before.
        QCOMPARE(s.pageFormat, pageFormatOf(s.pageSize));
    }

    void listsReadOnlyKnownShows()
    {
        InvoicePrintSettings s = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1);
        readPrintSettings(s, QJsonObject {{u"printColumns"_s,
                                           QJsonObject {{u"discountPercent"_s,
                                                         QJsonObject {{u"show"_s, true}}},
                                                        {u"code"_s, QJsonObject {}},
                                                        {u"nothing"_s,
                                                         QJsonObject {{u"show"_s, false}}}}},
                                          {u"rowheight"_s, u"12"_s}});
        // The column was found by its key, and the unknown key "nothing" adds no column, so the
        // size stays 14.
        QVERIFY(s.printColumns.at(10).show);
        QVERIFY(s.printColumns.at(1).show);
        QCOMPARE(s.printColumns.size(), 14);
        QCOMPARE(s.rowheight, 20.0); // a text where a number belongs is not read
    }

    void roundTrip()
    {
        InvoicePrintSettings s = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1);
        s.printInfosHeader[0].show = false;
        s.headerText = u"سلام\nدنیا"_s;
        s.printDirect = 1;
        // JSON has no infinity, so the endless height of a roll can only come back through the
        // page size.
        setPrintPageSize(s, PrintPageSize::roll57);
        InvoicePrintSettings back = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1);
        readPrintSettings(back, writePrintSettings(s));
        QCOMPARE(back, s);
        // The size is stored as a number: a5 is 2, between a4 at 1 and roll 57 at 3.
        QCOMPARE(writePrintSettings(defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1))
                     .value(u"pageSize"_s)
                     .toInt(),
                 2);
    }

    void templatesAreIndependent()
    {
        std::vector<InvoicePrintSettings> &all = invoicePrintTemplates();
        QCOMPARE(all.size(), size_t(4));
        QCOMPARE(all.at(3).templateKey, ServerSettingKeys::invoicePrintTemplate_4);
        // The index counts from zero, so 2 is the third template, and the change below shows
        // through the reference held in all.
        setCurrentPrintTemplate(2);
        currentPrintTemplate().printInfosHeader[5].show = true;
        QVERIFY(all.at(2).printInfosHeader.at(5).show);
        QVERIFY(!all.at(1).printInfosHeader.at(5).show);
        // With four templates the highest index is 3; 7 is ignored and the index stays 2.
        setCurrentPrintTemplate(7);
        QCOMPARE(currentPrintTemplateIndex(), 2);
    }
};

// The class sits in a .cpp file, so its moc output is included below.
QTEST_GUILESS_MAIN(TestPrintSettings)
#include "test_print_settings.moc"
