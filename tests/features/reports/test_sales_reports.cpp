// The sales reports against the development server: the profit-and-loss grid of invoices and
// the two order-line reports, their columns over the profit right, their rows, what a
// confirmed filter asks, the aggregation each page sets as it opens, and the connection
// failure with Retry where the lines have no local copy.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "api/access_rights.h"
#include "api/repository_rule.h"
#include "features/invoices/lists/order_rows.h"
#include "features/reports/cardex_report.h"
#include "features/reports/order_items_reports.h"
#include "models/market.h"
#include "features/reports/orders_report.h"
#include "features/reports/stock_report.h"
#include "models/invoice_math.h"
#include "models/user.h"
#include "widgets/async_value_view.h"
#include "widgets/report_page.h"

#include <QLabel>
#include <QLayout>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

template<typename T> T waited(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

void signInAs(AppRoles role)
{
    Profile user = guestProfile();
    user.username = u"user"_s;
    user.appRole = role;
    setCurrentUser(user);
}

QStringList fieldsOf(const QList<GridColumn> &columns)
{
    QStringList out;
    for (const GridColumn &c : columns)
        out << c.field;
    return out;
}

Product product(qint64 id, const QString &name, double price)
{
    Product p;
    p.id = id;
    p.name = name;
    p.price = price;
    return p;
}

// A sale to the customer with a line of `count` of each product.
Order saleOf(qint64 customer, const QList<std::pair<Product, double>> &lines)
{
    Customer c;
    c.id = customer;
    c.name = u"C%1"_s.arg(customer);
    Order o = createOrder({.customer = c, .type = TransType::Sell});
    for (const auto &[p, count] : lines) {
        std::optional<OrderItem> line = newOrderLine(o, p, count);
        appendOrderLine(o, *line, {});
    }
    return recalcOrderTotals(o, {});
}

} // namespace

class TestSalesReports : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }
    void init()
    {
        m_server.freshDatabase();
        initDefaultAccessMap();
        signInAs(AppRoles::ADMIN);
    }
    void cleanup() { setCurrentUser(guestProfile()); }

    // One right governs profit and loss: with it the columns are there, without it they are
    // not, in all three grids; the line grid never has a "Buy Price".
    void profitColumnsFollowTheRight_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("profit");
        QTest::addColumn<int>("aggColumns");
        QTest::addColumn<int>("lineColumns");
        QTest::newRow("admin") << int(AppRoles::ADMIN) << true << 12 << 23;
        QTest::newRow("storekeeper") << int(AppRoles::STOREKEEPER) << false << 10 << 21;
        QTest::newRow("seller") << int(AppRoles::SELLER) << false << 10 << 21;
    }
    void profitColumnsFollowTheRight()
    {
        QFETCH(int, role);
        QFETCH(bool, profit);
        QFETCH(int, aggColumns);
        QFETCH(int, lineColumns);
        signInAs(AppRoles(role));
        QCOMPARE(mayReadProfit(), profit);
        const QStringList agg = fieldsOf(orderItemsAggColumns(mayReadProfit()));
        const QStringList lines = fieldsOf(orderItemsColumns(mayReadProfit()));
        const QStringList orders = fieldsOf(ordersReportColumns(mayReadProfit()));
        QCOMPARE(agg.size(), aggColumns);
        QCOMPARE(lines.size(), lineColumns);
        QVERIFY(!lines.contains(u"buyPrice"_s));
        for (const QStringList &grid : {agg, lines, orders}) {
            QCOMPARE(grid.contains(u"profit"_s), profit);
            QCOMPARE(grid.contains(u"loss"_s), profit);
        }
    }

    // Profit above 0 under "profit", below 0 under "loss", the other 0.
    void profitAndLossCells_data()
    {
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("loss");
        QTest::newRow("loss") << -300.0 << 0.0 << -300.0;
        QTest::newRow("even") << 0.0 << 0.0 << 0.0;
        QTest::newRow("gain") << 1250.0 << 1250.0 << 0.0;
        QTest::newRow("order loss") << -50.0 << 0.0 << -50.0;
    }
    void profitAndLossCells()
    {
        QFETCH(double, profit);
        QFETCH(double, gain);
        QFETCH(double, loss);
        OrderItem line;
        line.id = 7;
        line.productRef = 987654; // not in the local store
        line.productQuantity.profit = profit;
        line.productQuantity.quantity = 25;
        line.productQuantity.description = u"Tea"_s;
        const GridRowData row = buildOrderItemsAggGridRow(line);
        QCOMPARE(row.value(u"profit"_s).toDouble(), gain);
        QCOMPARE(row.value(u"loss"_s).toDouble(), loss);
        QCOMPARE(row.value(u"unitsStr"_s).toString(), QString());
        QCOMPARE(row.value(u"productName"_s).toString(), u"Tea"_s);
        QCOMPARE(row.value(u"visitorAmount"_s).toString(), QString());
        Order order;
        order.id = 3;
        order.profit = profit;
        const GridRowData orderRow = buildOrderGridRow(order);
        QCOMPARE(orderRow.value(u"profit"_s).toDouble(), gain);
        QCOMPARE(orderRow.value(u"loss"_s).toDouble(), loss);
    }

    // A confirmed filter view: page 0, its choices (0 where none), its kinds, no factor ids,
    // and the page's own aggregation.
    void aConfirmedFilterAsks()
    {
        ReportFilter view = orderItemsReportFilter();
        view.customerId = 4;
        view.productId = 2;
        view.kinds = {int(TransType::Sell)};
        OrderItemsReportFilter asked;
        asked.page = 5;
        asked.visitorRef = 9;
        asked.factorIds = {1, 2};
        applyReportFilterToOrderItems(view, asked, 1);
        QCOMPARE(asked.page, 0);
        QCOMPARE(asked.customerRef, 4);
        QCOMPARE(asked.productRef, 2);
        QCOMPARE(asked.visitorRef, 0);
        QCOMPARE(asked.factorType, QList<TransType> {TransType::Sell});
        QVERIFY(asked.factorIds.isEmpty());
        QCOMPARE(asked.aggregation, 1);
        applyReportFilterToOrderItems(view, asked, 0);
        QCOMPARE(asked.aggregation, 0);

        ReportFilter ordersView = ordersReportFilter();
        ordersView.visitorId = 2;
        OrderListFilter orders;
        orders.page = 3;
        orders.customerRef = 8;
        applyReportFilterToOrders(ordersView, orders);
        QCOMPARE(orders.page, 0);
        QCOMPARE(orders.customerRef, 0);
        QCOMPARE(orders.visitorRef, 2);
    }

    // Delete is offered on an invoice only with the delete right on its kind.
    void deleteFollowsTheRightOnTheKind()
    {
        const GridRowActions all = GridRowAction::View | GridRowAction::Edit
                                   | GridRowAction::Delete | GridRowAction::Print;
        Order sale;
        sale.type = TransType::Sell;
        QVERIFY(ordersReportRowActions(sale, all).testFlag(GridRowAction::Delete));
        signInAs(AppRoles::SELLER);
        denyAllAccess();
        const GridRowActions offered = ordersReportRowActions(sale, all);
        QVERIFY(!offered.testFlag(GridRowAction::Delete));
        QVERIFY(offered.testFlag(GridRowAction::View));
    }

    // Three lines of two products: the per-product page shows two rows from its first request,
    // though the shared filter held 0; the line page three, each with its invoice and customer.
    void eachPageSetsItsAggregationAsItOpens()
    {
        const Product tea = product(1, u"Tea"_s, 10);
        const Product rice = product(2, u"Rice"_s, 20);
        const auto first = waited(OrderRepository().create(saleOf(4, {{tea, 2}, {rice, 1}})));
        QVERIFY(first.data());
        const auto second = waited(OrderRepository().create(saleOf(4, {{tea, 3}})));
        QVERIFY(second.data());

        test::FeatureFixture f;
        f.scope->notifier(orderItemsFilterProvider)->value.aggregation = 0;
        f.scope->notifier(orderItemsFilterProvider)->value.customerRef = 4;
        auto *agg = f.show(new OrderItemsAggReportPage(f.context()));
        // The page opened for one customer keeps it in its filter view.
        QCOMPARE(agg->reportFilter().customerId, std::optional<qint64>(4));
        QCOMPARE(f.scope->notifier(orderItemsFilterProvider)->value.aggregation, 1);
        QTRY_COMPARE_WITH_TIMEOUT(agg->frame()->grid()->model()->rowCount(), 2, 10000);
        QCOMPARE(m_server.peer.requestCount(u"OrderItems"_s), 1);
        QSet<qint64> products;
        for (int r = 0; r < 2; ++r)
            products << agg->frame()->grid()->model()->displayedRow(r).value(u"productRef"_s)
                            .toLongLong();
        QCOMPARE(products, (QSet<qint64> {1, 2}));
        delete agg;

        auto *lines = f.show(new OrderItemsReportPage(f.context()));
        QCOMPARE(f.scope->notifier(orderItemsFilterProvider)->value.aggregation, 0);
        QTRY_COMPARE_WITH_TIMEOUT(lines->frame()->grid()->model()->rowCount(), 3, 10000);
        for (int r = 0; r < 3; ++r) {
            const GridRowData row = lines->frame()->grid()->model()->displayedRow(r);
            QVERIFY(row.value(u"orderId"_s).toLongLong() > 0);
            QCOMPARE(row.value(u"orderCustomerId"_s).toLongLong(), 4);
        }
        // "Group": one row a product with its count, the product's column first and 400 wide.
        lines->frame()->run(ReportMenuCommand::Group);
        DataGrid *grid = lines->frame()->grid();
        const int productColumn = grid->columnOf(u"productName"_s);
        QCOMPARE(grid->columnOrder().constFirst(), productColumn);
        QCOMPARE(grid->columnWidth(productColumn), 400.0);
        QCOMPARE(grid->model()->rowCount(), 2);
        QList<int> counts;
        for (int r = 0; r < 2; ++r) {
            const GridRowData group = grid->model()->displayedRow(r);
            counts << group.value(u"__groupCount"_s).toInt();
            QVERIFY(group.value(u"productName"_s).toString().endsWith(
                u" ("_s + QLocale().toString(counts.last()) + u')'));
        }
        std::sort(counts.begin(), counts.end());
        QCOMPARE(counts, (QList<int> {1, 2})); // Tea twice, Rice once
        delete lines;
    }

    // Without the server, or in the Offline mode, the lines say so with Retry: never an
    // empty list that reads as "no sales".
    void noServerIsAFailureWithRetry_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("unreachable") << int(WorkMode::Both) << false;
        QTest::newRow("offline mode") << int(WorkMode::Offline) << true;
    }
    void noServerIsAFailureWithRetry()
    {
        QFETCH(int, mode);
        QFETCH(bool, reachable);
        m_server.setRoad(WorkMode(mode), reachable);
        test::FeatureFixture f;
        auto *page = f.show(new OrderItemsReportPage(f.context()));
        QTRY_VERIFY(!page->frame()->errorPanel()->errorText().isEmpty());
        QCOMPARE(page->frame()->errorPanel()->errorText(), connectionRefusalText().str());
        QCOMPARE(page->frame()->grid()->model()->rowCount(), 0);
        QVERIFY(page->frame()->errorPanel()->retryButton()->isVisibleTo(page));
        QCOMPARE(m_server.peer.requestCount(u"OrderItems"_s), 0);
        // Back: Retry asks the server.
        m_server.setRoad(WorkMode::Both, true);
        QTest::mouseClick(page->frame()->errorPanel()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.peer.requestCount(u"OrderItems"_s), 1, 10000);
        QTRY_VERIFY(page->frame()->errorPanel()->errorText().isEmpty());
        delete page;
    }

    // A ledger line as a row: out puts the movement in the "Out" cells and 0 in the "In"
    // ones, the remain cells either way; missing parts leave their cells empty.
    void cardexRows()
    {
        setCurrencyTable({});
        CardexRow out;
        out.id = 5;
        out.refTable = int(TransType::Sell);
        out.incDec = false;
        out.value = 4;
        out.fee = 1000;
        out.sum = 4000;
        out.valueR = 6;
        out.feeR = 900;
        out.sumR = 5400;
        out.currencyRef = 77; // not in the table
        const GridRowData row = buildCardexGridRow(out);
        QCOMPARE(row.size(), 23);
        for (const QString &k : {u"valueIn"_s, u"feeIn"_s, u"sumIn"_s})
            QCOMPARE(row.value(k).toDouble(), 0.0);
        QCOMPARE(row.value(u"valueOut"_s).toDouble(), 4.0);
        QCOMPARE(row.value(u"feeOut"_s).toDouble(), 1000.0);
        QCOMPARE(row.value(u"sumOut"_s).toDouble(), 4000.0);
        QCOMPARE(row.value(u"valueR"_s).toDouble(), 6.0);
        QCOMPARE(row.value(u"sumR"_s).toDouble(), 5400.0);
        QCOMPARE(row.value(u"incDec"_s).toInt(), 0);
        QCOMPARE(row.value(u"currency"_s).toString(), QString());
        QCOMPARE(row.value(u"unitName"_s).toString(), QString());
        QVERIFY(row.value(u"customerName"_s).toString().isEmpty());
        QCOMPARE(row.value(u"refTable"_s).toString(), transTypeName(TransType::Sell));
        out.refTable = 999;
        QCOMPARE(buildCardexGridRow(out).value(u"refTable"_s).toString(), QString());
        QVERIFY(cardexLineIsInvoice([] { CardexRow r; r.refTable = int(TransType::PreSell); return r; }()));
        QVERIFY(!cardexLineIsInvoice([] { CardexRow r; r.refTable = int(TransType::Wastages); return r; }()));
        QCOMPARE(findCardexRecordForRow({out}, row)->id, 5);

        QCOMPARE(cardexReportColumns(false).size(), 20);
        QCOMPARE(cardexReportColumns(true).size(), 23);
    }

    // Opened for a product and re-filtered by dates, the cardex keeps that product; the
    // server's lines of it, newest first; without the server a failure with Retry.
    void cardexOfOneProduct()
    {
        test::FeatureFixture f;
        f.scope->notifier(cardexFilterProvider)->value.productRef = 1;
        auto *page = f.show(new CardexReportPage(f.context()));
        QCOMPARE(page->reportFilter().productId, std::optional<qint64>(1));
        QTRY_COMPARE_WITH_TIMEOUT(page->frame()->grid()->model()->rowCount(), 2, 10000);
        QCOMPARE(page->loadedRecords().size(), 2);
        QCOMPARE(page->frame()->grid()->model()->displayedRow(0).value(u"id"_s).toLongLong(), 502);
        // A new date range confirmed without touching the product keeps it.
        page->reportFilter().dateRange = DateRange {};
        applyReportFilterToCardex(page->reportFilter(), page->cardexFilter());
        QCOMPARE(page->cardexFilter().productRef, std::optional<qint64>(1));
        QCOMPARE(page->cardexFilter().page, 0);
        delete page;

        m_server.setRoad(WorkMode::Both, false);
        auto *offline = f.show(new CardexReportPage(f.context()));
        QTRY_COMPARE(offline->frame()->errorPanel()->errorText(), connectionRefusalText().str());
        QCOMPARE(offline->frame()->grid()->model()->rowCount(), 0);
        m_server.setRoad(WorkMode::Both, true);
        QTest::mouseClick(offline->frame()->errorPanel()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(offline->frame()->grid()->model()->rowCount(), 2, 10000);
        delete offline;
    }

    // The two stock values: price times stock and purchase price times stock.
    void stockValues_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("atPrice");
        QTest::addColumn<double>("atPurchase");
        QTest::newRow("stock") << 3.0 << 30.0 << 24.0;
        QTest::newRow("none") << 0.0 << 0.0 << 0.0;
    }
    void stockValues()
    {
        QFETCH(double, stock);
        QFETCH(double, atPrice);
        QFETCH(double, atPurchase);
        Product p = product(1, u"Tea"_s, 10);
        p.lastPurchasePrice = 8;
        p.value = stock;
        QCOMPARE(stockValuesOf(p).atPrice, atPrice);
        QCOMPARE(stockValuesOf(p).atPurchasePrice, atPurchase);
        // Its filter view offers no date range: a range there would reach nothing.
        QVERIFY(!stockReportFilter().showDateRange);
    }

    // The stock cards are the shared product list's products; a failed statistics answer
    // shows "Faild" and leaves the list.
    void stockCardsOfTheProductList()
    {
        m_server.setRoad(WorkMode::Online, true); // the products of the server
        test::FeatureFixture f;
        auto *page = f.show(new StockReportPage(f.context()));
        QTRY_VERIFY_WITH_TIMEOUT(!page->cards().isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.peer.requestCount(u"Statistics"_s), 1, 10000);
        QTest::qWait(200);
        QVERIFY(!page->summary()->findChild<QLabel *>(u"stockSummaryFailed"_s));
        delete page;

        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                         {u"operation"_s, u"Statistics"_s},
                                                         {u"message"_s, u"boom"_s}}}});
        page = f.show(new StockReportPage(f.context()));
        QTRY_VERIFY_WITH_TIMEOUT(page->summary()->findChild<QLabel *>(u"stockSummaryFailed"_s),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->cards().isEmpty(), 10000);
        delete page;
    }
};

QTEST_MAIN(TestSalesReports)
#include "test_sales_reports.moc"
