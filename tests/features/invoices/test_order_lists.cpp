// The order lists against the development server and the real local SQLite file: the card
// lists' paging (next key, the end, a page asked twice), a failed query that says so and loads
// on "Retry", the report grid's pages with all rows after two pages, the offline list that
// follows the filter as the server does, and the grid and card rows of orders and lines.

#include "../../api/repository_fixture.h"
#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "features/invoices/lists/order_lists.h"
#include "features/invoices/lists/order_rows.h"
#include "models/invoice_math.h"
#include "platform/state/provider_container.h"
#include "widgets/async_value_view.h"
#include "widgets/data_grid.h"
#include "widgets/report_page.h"

#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Runs the event loop until the task is done, so the server's replies are delivered while the test
// waits. The task is moved in because it cannot be copied.
template<typename T> T waited(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
void waited(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

// The text has to be a date and time that fromIso() can read, as the literals in this file are,
// since the result is dereferenced directly.
DateTime at(const QString &iso)
{
    return *DateTime::fromIso(iso);
}

// The sample customers the orders are made for; each holds a number of its own.
constexpr qint64 manyOrders = 3; // 45
// Exactly one page of 20, so a full page is received although nothing follows it.
constexpr qint64 twentyOrders = 5; // 20
// One short of a page of 20, the smallest shortfall that ends a list after its first page.
constexpr qint64 nineteenOrders = 4; // 19
const Itemgroup paid = [] {
    Itemgroup s;
    s.id = 9;
    s.name = u"Paid"_s;
    s.part = ItemgroupPart::Factors;
    return s;
}();

// Makes the n-th order of a customer, the same one on each run. The remainders of n choose its
// features independently: n = 0 is a Sell with visitor and status, n = 1 a Sell with neither, n =
// 4 a Buy with the status and no visitor. The filter tests rely on this spread.
Order orderFor(qint64 customer, int n)
{
    Customer c;
    c.id = customer;
    c.name = u"C%1"_s.arg(customer);
    Order o = createOrder({.customer = c, .type = n % 5 == 4 ? TransType::Buy : TransType::Sell});
    // Orders of one customer lie an hour apart, and customers are shifted by 100000 seconds each.
    // For customer 3, n = 0 falls on 4 February 19:20. As 100000 is no multiple of 3600, the
    // sample customers' orders never share a moment, so sorting by date leaves no ties. The factor
    // turns seconds into microseconds in 64 bits.
    o.date = at(u"2026-02-01T08:00:00"_s).addUSecs((qint64(customer) * 100000 + n * 3600) * 1000000LL);
    if (n % 3 == 0)
        o.visitorRef = 2;
    if (n % 4 == 0)
        o.orderStatus = paid;
    Product p;
    p.id = 1;
    p.name = u"Tea"_s;
    p.price = 10 + n;
    std::optional<OrderItem> line = newOrderLine(o, p, 1);
    appendOrderLine(o, *line, {});
    // Totals come last because they are worked out from the line just appended.
    return recalcOrderTotals(o, {});
}

// Keeps the list's order, so comparing two results checks their sorting as well as their contents.
QList<qint64> idsOf(const QList<Order> &orders)
{
    QList<qint64> ids;
    for (const Order &o : orders)
        ids << o.id;
    return ids;
}

// One column is enough for the grid tests: its field "id" is the key under which a row carries the
// order's id, by which recordOf() is checked.
GridColumn idColumn()
{
    GridColumn c;
    c.field = u"id"_s;
    c.title = u"id"_s;
    c.type = GridColumnType::Number;
    return c;
}

OrderListFilter forCustomer(qint64 customer, int take = 20)
{
    OrderListFilter f(take);
    f.customerRef = customer;
    return f;
}

} // namespace

// The server's orders are made once in initTestCase() and shared by the tests, which count on them
// outliving the freshDatabase() in init(). A test must not add server orders for the three sample
// customers, or the counts of 45, 20 and 19 no longer hold; the orders made inside tests are
// created offline.
class TestOrderLists : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

    // Queues a failure for one "Orders" query; the query after it is answered normally, which the
    // retry checks depend on. The message "boom" is what they look for in the error shown.
    void failNextOrders() const
    {
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                         {u"operation"_s, u"Orders"_s},
                                                         {u"message"_s, u"boom"_s}}}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        m_server.freshDatabase();
        // The remote source is used directly, so the orders are sent to the server without going
        // through the repository's choice between server and local file.
        const OrderRemoteSource server;
        for (const auto &[customer, count] :
             {std::pair {manyOrders, 45}, {twentyOrders, 20}, {nineteenOrders, 19}}) {
            for (int n = 0; n < count; ++n) {
                const auto made = waited(server.create(orderFor(customer, n)));
                QVERIFY2(made.data(), qPrintable(made.errorText().value_or(QString())));
            }
        }
    }
    void init() { m_server.freshDatabase(); }
    void cleanup() { closeLocalDatabase(); }

    // ---- The card lists ----

    void aFullPageAsksForTheNextOneAShortPageEnds_data()
    {
        QTest::addColumn<qint64>("customer");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("next"); // 0: the list ends
        // A full page cannot tell whether more follows, so page 2 is named as next even though
        // this customer has exactly 20 orders.
        QTest::newRow("20 of 20") << twentyOrders << 20 << 2;
        QTest::newRow("19 of 20") << nineteenOrders << 19 << 0;
        QTest::newRow("none") << qint64(1) << 0 << 0;
    }
    void aFullPageAsksForTheNextOneAShortPageEnds()
    {
        QFETCH(qint64, customer);
        QFETCH(int, received);
        QFETCH(int, next);
        // This notifier stands alone with its own filter and no provider container, so the test
        // sets the filter on the notifier itself.
        OrdersPagedNotifier list(nullptr, &listOrderPage);
        list.filter().customerRef = customer;
        waited(list.fetchPage(1, 20));
        // An empty result still counts as loaded: records holds an empty list in the "none" row,
        // while a list that was not fetched has no value at all.
        QVERIFY(list.state().records);
        QCOMPARE(list.state().records->size(), received);
        QCOMPARE(list.state().nextPageKey.value_or(0), next);
        QVERIFY(!list.state().error);
        QCOMPARE(list.state().fetchedPageKeys, QList<int> {1});
    }

    void laterPagesAppendAndAPageAskedTwiceSendsOneQuery()
    {
        ProviderContainer scope;
        scope.notifier(orderListFilterProvider)->value.customerRef = manyOrders;
        OrdersPagedNotifier *list = scope.notifier(pagedOrdersProvider);
        // The peer counts requests over a longer time than this test, so the checks compare with
        // the count taken here.
        const int before = m_server.peer.requestCount(u"Orders"_s);
        waited(ordersPageFetch(scope, 1, 20));
        waited(ordersPageFetch(scope, 2, 20));
        QCOMPARE(m_server.peer.requestCount(u"Orders"_s), before + 2);
        const QList<qint64> loaded = idsOf(*list->state().records);
        QCOMPARE(loaded.size(), 40);
        // Forty distinct ids among forty rows show that page 2 brought new orders and repeated
        // none of page 1.
        QCOMPARE(QSet<qint64>(loaded.begin(), loaded.end()).size(), 40);
        // Page 2 again: the loaded records, no query.
        waited(ordersPageFetch(scope, 2, 20));
        QCOMPARE(m_server.peer.requestCount(u"Orders"_s), before + 2);
        QCOMPARE(idsOf(*list->state().records), loaded);
        QCOMPARE(list->state().fetchedPageKeys, (QList<int> {1, 2}));
        // The shared filter carries the last page asked for.
        QCOMPARE(scope.notifier(orderListFilterProvider)->value.page, 2);
    }

    void aSearchStartsTheListAgainAtPageOne()
    {
        ProviderContainer scope;
        scope.notifier(orderListFilterProvider)->value.customerRef = manyOrders;
        waited(ordersPageFetch(scope, 1, 20));
        waited(ordersPageFetch(scope, 2, 20));
        QCOMPARE(scope.notifier(pagedOrdersProvider)->state().records->size(), 40);
        searchOrders(scope, u"Cab"_s);
        // A reference to the shared filter, not a copy, so the customer check at the end reads the
        // filter as it stands after the search and the fetch.
        const OrderListFilter &filter = scope.notifier(orderListFilterProvider)->value;
        QCOMPARE(filter.contain, u"Cab"_s);
        QCOMPARE(filter.page, 1);
        // A new list: nothing loaded, page 1 first.
        QVERIFY(!scope.notifier(pagedOrdersProvider)->state().records);
        QVERIFY(scope.notifier(pagedOrdersProvider)->state().fetchedPageKeys.isEmpty());
        waited(ordersPageFetch(scope, 1, 20));
        QCOMPARE(scope.notifier(pagedOrdersProvider)->state().records->size(), 20);
        // The shared filter keeps what the screen set.
        QCOMPARE(filter.customerRef, manyOrders);
    }

    void aFailedQueryKeepsTheRecordsAndSaysWhy()
    {
        OrdersPagedNotifier list(nullptr, &listOrderPage);
        list.filter().customerRef = manyOrders;
        waited(list.fetchPage(1, 20));
        failNextOrders();
        waited(list.fetchPage(2, 20));
        QVERIFY(list.state().error);
        QVERIFY2(list.state().error->contains(u"boom"_s), qPrintable(*list.state().error));
        QCOMPARE(list.state().records->size(), 20);
        // It is not the end of the list: the page is asked again.
        QCOMPARE(list.state().nextPageKey, std::optional<int>(2));
        // The queued failure is used up, so asking for the same page again works and its 20
        // records are appended to the 20 kept from page 1.
        waited(list.fetchPage(2, 20));
        QVERIFY(!list.state().error);
        QCOMPARE(list.state().records->size(), 40);
    }

    // ---- The report grid ----

    void theGridShowsAFailedQueryWithRetry()
    {
        // The grid fetches through this object, so it is declared first and outlives the grid.
        OrderGridPages pages(nullptr);
        pages.filter() = forCustomer(twentyOrders);
        ReportPageOptions options;
        options.reportKey = u"ordersReportTest"_s;
        options.columns = {idColumn()};
        options.fetch = pages.fetcher();
        // Queued before the grid exists, because the grid asks for its first page on its own and
        // that query has to meet the failure.
        failNextOrders();
        PagedGridView grid(options);
        grid.resize(800, 600);
        grid.show();
        QTRY_VERIFY(!grid.errorPanel()->errorText().isEmpty());
        QVERIFY(grid.errorPanel()->errorText().contains(u"boom"_s));
        QVERIFY(grid.errorPanel()->retryButton()->isVisible());
        QCOMPARE(grid.loadedRows(), 0);
        QTest::mouseClick(grid.errorPanel()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(grid.loadedRows(), 20);
        QVERIFY(grid.errorPanel()->errorText().isEmpty());
        QCOMPARE(pages.records().size(), 20);
    }

    void allRowsAfterTwoPagesGivesEachOrderOnce()
    {
        OrderGridPages pages(nullptr);
        pages.filter() = forCustomer(manyOrders);
        ReportPageOptions options;
        options.reportKey = u"ordersReportTest"_s;
        options.columns = {idColumn()};
        options.fetch = pages.fetcher();
        PagedGridView grid(options);
        grid.resize(800, 600);
        grid.show();
        QTRY_COMPARE(grid.loadedRows(), 20);
        // The row count can be reached while the fetch is still being finished, so the test waits
        // for both before it asks for the next page.
        QTRY_VERIFY(!grid.isFetching());
        grid.fetchNextPage();
        QTRY_COMPARE(grid.loadedRows(), 40);
        QTRY_VERIFY(!grid.isFetching());
        QCOMPARE(pages.nextPage(), 3);
        // Forty rows are loaded and five are missing. Loading all uses a larger page size, so its
        // answer can overlap with the rows already there; the 45 distinct ids below show that none
        // is doubled.
        grid.loadAllRows();
        QTRY_VERIFY(grid.reachedLastPage());
        QCOMPARE(grid.loadedRows(), 45);
        QCOMPARE(pages.records().size(), 45);
        const QList<qint64> ids = idsOf(pages.records());
        QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), 45);
        QCOMPARE(grid.grid()->model()->rowCount(), 45);
        // The page size stays in the shared filter; a tapped row finds its record.
        QCOMPARE(pages.filter().take, qint64(reportLoadAllTake));
        const GridRowData row = grid.grid()->model()->displayedRow(7);
        QCOMPARE(pages.recordOf(row)->id, row.value(u"id"_s).toLongLong());
    }

    // ---- Offline ----

    // With every server invoice kept locally, each filter gives offline what the server gives.
    void offlineTheFilterSelectsAsTheServerDoes()
    {
        OrderListFilter every(1000);
        const ApiResult<QList<Order>> all = waited(OrderRepository().list(every));
        QVERIFY(all.data());
        QVERIFY(all.data()->size() >= 84);
        const OrdersLocalService local;
        for (Order o : *all.data()) {
            o.syncFlag = SyncFlag::NON;
            local.collection().put(o);
        }
        // A local invoice of another customer, made offline and waiting to be sent; none of the
        // filters but its customer's selects it.
        m_server.setRoad(WorkMode::Offline, false);
        // n = 98 is picked to miss the other filters: 98 % 5 = 3 makes a Sell, 98 % 3 = 2 leaves
        // out the visitor, 98 % 4 = 2 leaves out the status. Its date is 452800 seconds after the
        // start, 6 February 13:46:40, past the end of the date range below.
        const auto stored = waited(OrderRepository().create(orderFor(1, 98)));
        QVERIFY(stored.data());

        const auto filterOf = [](auto change) {
            // A take of 200 is more than the sample orders together, so each case fits on one page
            // unless its change sets another size.
            OrderListFilter f(200);
            change(f);
            return f;
        };
        // The range cuts through the samples: customer 3 lies inside it from n = 5 (5 February
        // 00:20) to n = 40 (6 February 11:20), customer 4 from n = 0 to n = 12, and customer 5
        // starts after it on 7 February.
        DateRange feb(at(u"2026-02-05T00:00:00"_s), at(u"2026-02-06T12:00:00"_s));
        feb.type = DateRangeType::range;
        const QList<std::pair<const char *, OrderListFilter>> cases {
            {"customer", filterOf([](OrderListFilter &f) { f.customerRef = twentyOrders; })},
            {"visitor", filterOf([](OrderListFilter &f) { f.visitorRef = 2; })},
            {"types", filterOf([](OrderListFilter &f) { f.typeRefs = {TransType::Buy}; })},
            {"date range", filterOf([feb](OrderListFilter &f) { f.dateRange = feb; })},
            {"a page of five", filterOf([](OrderListFilter &f) {
                 f.customerRef = manyOrders;
                 f.take = 5;
                 // The third page of five skips ten orders and takes the 11th to the 15th, so it
                 // matches only when both sides sort alike.
                 f.page = 3;
             })},
        };
        for (const auto &[name, filter] : cases) {
            // Each case is asked twice, first from the server and then from the local file, so the
            // mode is switched back and forth inside the loop.
            m_server.setRoad(WorkMode::Both, true);
            const ApiResult<QList<Order>> server = waited(OrderRepository().list(filter));
            QVERIFY2(server.data(), name);
            m_server.setRoad(WorkMode::Offline, false);
            const ApiResult<QList<Order>> here = waited(OrderRepository().list(filter));
            QVERIFY2(here.data(), name);
            // A filter that selects nothing, or one that is ignored and selects everything, could
            // make both sides agree without proving anything; such a case fails here.
            QVERIFY2(!server.data()->isEmpty() && server.data()->size() < all.data()->size(),
                     name);
            QVERIFY2(idsOf(*here.data()) == idsOf(*server.data()),
                     qPrintable(u"%1: offline %2, server %3"_s.arg(QString::fromLatin1(name),
                                                                   QDebug::toString(idsOf(*here.data())),
                                                                   QDebug::toString(idsOf(*server.data())))));
        }
        // The status, which the server's list does not take, selects locally.
        m_server.setRoad(WorkMode::Offline, false);
        // A take of 100 is above the customer's 45 orders, so the count below is not cut off by
        // the page size.
        OrderListFilter byStatus = forCustomer(manyOrders, 100);
        byStatus.statusId = paid.id;
        const ApiResult<QList<Order>> statused = waited(OrderRepository().list(byStatus));
        QCOMPARE(statused.data()->size(), 12); // every fourth of 45
        for (const Order &o : *statused.data())
            QCOMPARE(o.orderStatus.id, paid.id);
        // The invoice made offline is the only one of its customer.
        const ApiResult<QList<Order>> mine = waited(OrderRepository().list(forCustomer(1)));
        QCOMPARE(idsOf(*mine.data()), QList<qint64> {stored.data()->id});
    }

    void offlineACustomersListThroughTheCardList()
    {
        m_server.setRoad(WorkMode::Offline, false);
        // The local file is empty at this point. Two orders go to the customer asked for and one
        // to another, so a list that ignored the filter would show three.
        for (const qint64 customer : {twentyOrders, nineteenOrders, twentyOrders})
            QVERIFY(waited(OrderRepository().create(orderFor(customer, 1))).data());
        ProviderContainer scope;
        scope.notifier(orderListFilterProvider)->value.customerRef = twentyOrders;
        waited(ordersPageFetch(scope, 1, 20));
        const OrderPagedState &state = scope.notifier(pagedOrdersProvider)->state();
        QCOMPARE(state.records->size(), 2);
        for (const Order &o : *state.records)
            QCOMPARE(o.customerRef, twentyOrders);
        // Two records are fewer than the 20 asked for, so the offline list ends just as a short
        // page from the server does.
        QCOMPARE(state.nextPageKey, std::optional<int>());
    }

    void theSumCoversTheFilteredOrdersAndNothingOffline()
    {
        ProviderContainer scope;
        scope.notifier(orderListFilterProvider)->value.customerRef = twentyOrders;
        const ApiResult<Order> sum = waited(ordersSum(scope));
        QVERIFY2(sum.data(), qPrintable(errorMessageOf(sum)));
        OrderListFilter all = forCustomer(twentyOrders, 100);
        // The expected sum is added up from the listed orders, with a take of 100 so that all 20
        // fit on one page.
        double realsum = 0;
        const ApiResult<QList<Order>> listed = waited(OrderRepository().list(all));
        for (const Order &o : *listed.data())
            realsum += o.realsum;
        // Keeps the comparison below from passing as zero against zero.
        QVERIFY(realsum > 0);
        QCOMPARE(sum.data()->realsum, realsum);
        // The second argument is true, as it is with WorkMode::Both above, so the missing sum
        // comes from the mode alone.
        m_server.setRoad(WorkMode::Offline, true);
        const ApiResult<Order> offline = waited(ordersSum(scope));
        QVERIFY(!offline.data());
        // The error text is present but empty: the call counts as failed, yet there is no message
        // to show.
        QCOMPARE(offline.errorText(), std::optional<QString>(QString()));
    }

    // ---- Rows ----

    void profitAndLossCells_data()
    {
        // One signed profit is split over two columns, and the one that does not apply shows 0. A
        // loss keeps its sign: -12.5 gives profit 0 and loss -12.5.
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("loss");
        QTest::newRow("none") << 0.0 << 0.0 << 0.0;
        QTest::newRow("loss") << -12.5 << 0.0 << -12.5;
        QTest::newRow("gain") << 7.25 << 7.25 << 0.0;
    }
    void profitAndLossCells()
    {
        QFETCH(double, profit);
        QFETCH(double, gain);
        QFETCH(double, loss);
        Order o = orderFor(twentyOrders, 1);
        o.id = 31;
        o.profit = profit;
        const GridRowData row = buildOrderGridRow(o);
        QCOMPARE(row.value(u"profit"_s).toDouble(), gain);
        QCOMPARE(row.value(u"loss"_s).toDouble(), loss);
        QCOMPARE(row.value(u"id"_s).toLongLong(), qint64(31));
        QCOMPARE(row.value(u"customerId"_s).toLongLong(), twentyOrders);
        QCOMPARE(row.value(u"settlementDate"_s).toString(), QString());
        QVERIFY(row.contains(u""_s));
        OrderItem line = o.items.first();
        line.id = 77;
        // A line keeps its profit in its productQuantity, unlike the order, which has it directly;
        // both rows split it in the same way.
        line.productQuantity.profit = profit;
        const GridRowData lineRow = buildOrderItemGridRow(line);
        QCOMPARE(lineRow.value(u"profit"_s).toDouble(), gain);
        QCOMPARE(lineRow.value(u"loss"_s).toDouble(), loss);
    }

    void aLineWithoutItsOrderHasEmptyOrderCells()
    {
        OrderItem line = orderFor(twentyOrders, 1).items.first();
        line.id = 5;
        const GridRowData bare = buildOrderItemGridRow(line);
        for (const QString &key : {u"orderId"_s, u"orderDate"_s, u"orderCustomerName"_s,
                                   u"orderStatus"_s, u"orderType"_s, u"visitorName"_s})
            QVERIFY2(bare.value(key).toString().isEmpty(), qPrintable(key));
        // The card row says "no order" with an empty optional, where the grid row has empty text
        // in its cells.
        QVERIFY(!buildOrderItemCardRow(line).orderId);
        // n = 4 gives a Buy with the paid status, so the type and status cells both have something
        // to show. The id is set before the order is wrapped, so the nested order carries it.
        Order o = orderFor(twentyOrders, 4);
        o.id = 12;
        line.order = Nested<Order>(o);
        const GridRowData carried = buildOrderItemGridRow(line);
        QCOMPARE(carried.value(u"orderId"_s).toLongLong(), qint64(12));
        QCOMPARE(carried.value(u"orderStatus"_s).toString(), paid.name);
        QCOMPARE(carried.value(u"orderType"_s).toString(), transTypeName(TransType::Buy));
        QCOMPARE(buildOrderItemCardRow(line).orderId, std::optional<qint64>(12));
    }

    void theOrderCardIsWrittenInTheProfilesDigits()
    {
        selectLanguageProfile(u"fa"_s);
        Order o = orderFor(twentyOrders, 4);
        o.id = 123;
        o.recAmount = 4;
        const OrderCardRow card = buildOrderCardRow(o);
        QCOMPARE(card.number, toLocalDigits(currentProfile(), u"#123"_s));
        // Guards the check above: if the profile left the digits unchanged, both sides there would
        // be equal without any conversion.
        QVERIFY(card.number != u"#123"_s);
        QCOMPARE(card.status, paid.name);
        QCOMPARE(card.kind, transTypeName(TransType::Buy));
        // The card shows the received amount without a currency symbol, so the expected text is
        // formatted that way too, and its digits are converted afterwards.
        AmountOptions plain;
        plain.symbol = false;
        QCOMPARE(card.received, toLocalDigits(currentProfile(), formatAmount(4, plain)));
    }
};

QTEST_MAIN(TestOrderLists)
#include "test_order_lists.moc"
