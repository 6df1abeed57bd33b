/*
 * Checks ReportFilter, which holds what a report can be narrowed by, and ListQueryArgs, whose
 * fields become the variables of a list query. The filter is built from its flags, given a preset
 * date range, filled with choices and cleared again. The query arguments are changed, written out
 * as JSON and reset. Where a clear or a reset is checked, the whole object is compared with a
 * newly built one.
 */
#include "core/list_query_args.h"
#include "core/report_filter.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestReportFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction_data()
    {
        QTest::addColumn<bool>("dateRange");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<bool>("products");
        QTest::addColumn<bool>("visitor");
        QTest::addColumn<int>("section"); // -1 for none
        QTest::addColumn<bool>("profile");
        QTest::newRow("everything") << true << true << true << true << 2 << true;
        QTest::newRow("nothing") << false << false << false << false << -1 << false;
        QTest::newRow("mixed") << true << false << true << false << 0 << true;
    }
    void construction()
    {
        QFETCH(bool, dateRange);
        QFETCH(bool, customer);
        QFETCH(bool, products);
        QFETCH(bool, visitor);
        QFETCH(int, section);
        QFETCH(bool, profile);
        // -1 stands for no section, while 0 is a real one, as the "mixed" row has it.
        const std::optional<int> sec = section < 0 ? std::nullopt : std::optional<int>(section);
        const ReportFilter f(dateRange, customer, products, visitor, sec, profile);
        // The arguments land in their own flags, in the constructor's order.
        QCOMPARE(f.showDateRange, dateRange);
        QCOMPARE(f.showCustomer, customer);
        QCOMPARE(f.showProducts, products);
        QCOMPARE(f.showVisitor, visitor);
        QCOMPARE(f.section, sec);
        QCOMPARE(f.showProfile, profile);
        // The kind choice hangs on the section alone, not on the kinds that are set.
        QCOMPARE(f.offersKindChoice(), sec.has_value());
        QVERIFY(f.kinds.isEmpty());
        QVERIFY(!f.customerId && !f.customerAccountRef && !f.customerName);
        QVERIFY(!f.visitorId && !f.visitorName && !f.profileId && !f.profileName);
        QVERIFY(!f.productId && !f.productName);
        QCOMPARE(f.counter, 0);
        QCOMPARE(f.dateRange, DateRange());
    }

    void presets()
    {
        const ReportFilter today(true, false, false, false, std::nullopt, false,
                                 DateRangeArgsType::thisDay);
        QCOMPARE(today.dateRange.type, DateRangeType::day);
        // The range starts at midnight and ends on the same date; its end time is not compared.
        QCOMPARE(today.dateRange.from->usecOfDay(), 0);
        QCOMPARE(today.dateRange.to->date(), today.dateRange.from->date());
        // Kinds without a section still offer no kind choice.
        ReportFilter noSection(true, true, true, true, std::nullopt, true);
        noSection.kinds = {2, 3};
        QVERIFY(!noSection.offersKindChoice());
    }

    void clearingChoices()
    {
        ReportFilter f(true, true, true, true, 1, true);
        f.customerId = 5;
        f.customerAccountRef = 50;
        f.customerName = u"علی"_s;
        f.visitorId = 7;
        f.visitorName = u"v"_s;
        f.profileId = 8;
        f.profileName = u"p"_s;
        f.productId = 9;
        f.productName = u"x"_s;
        f.clearCustomer();
        QVERIFY(!f.customerId && !f.customerAccountRef && !f.customerName);
        // One choice being cleared must leave the others alone.
        QCOMPARE(f.visitorId, 7);
        f.clearVisitor();
        f.clearProfile();
        f.clearProduct();
        // After all four clears the filter must equal a new one built with the same flags and
        // section, so clearing may not touch those.
        QCOMPARE(f, ReportFilter(true, true, true, true, 1, true));
    }

    void listQueryArgs()
    {
        ListQueryArgs args = createListQueryArgs();
        QCOMPARE(args.page, 1);
        QCOMPARE(args.take, 20);
        args.page = 4;
        args.take = 7;
        args.contain = u"سیب"_s;
        args.type = 11;
        args.categoryId = 3;
        args.refreshFromServer = true;
        const QJsonObject vars = listQueryArgsVariables(args);
        // refreshFromServer is set above but is not among the variables, so it is not sent with
        // the query. The order and the show flag were not set here and go out with their defaults.
        QCOMPARE(vars,
                 (QJsonObject {{u"page"_s, 4},
                               {u"take"_s, 7},
                               {u"type"_s, 11},
                               {u"orderbyType"_s, u"DESC"_s},
                               {u"contain"_s, u"سیب"_s},
                               {u"categoryId"_s, 3},
                               {u"showFlag"_s, 0}}));
        // Resets an object in use: the page, search text, type, category and refresh flag set
        // above must all go back, and the take becomes 100.
        initListQueryArgs(args, 100);
        ListQueryArgs expected(100);
        QCOMPARE(args, expected);
        // Every record: 2^53 - 1 survives the JSON number.
        ListQueryArgs all(allRecordsTake);
        QCOMPARE(qint64(listQueryArgsVariables(all).value(u"take"_s).toDouble()), allRecordsTake);
    }
};

QTEST_GUILESS_MAIN(TestReportFilter)
#include "test_report_filter.moc"
