// The sales reports against the development server: the profit-and-loss grid of invoices and
// the two order-line reports, their columns over the profit right, their rows, what a
// confirmed filter asks, the aggregation each page sets as it opens, the connection failure
// with Retry where the lines have no local copy, and Edit from an invoice's card or row.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/grid_row_click.h"
#include "api/access_rights.h"
#include "api/catalogue_cache.h"
#include "api/list_variables.h"
#include "api/repository_rule.h"
#include "api/session_token.h"
#include "core/app_settings.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/lists/order_rows.h"
#include "features/navigation.h"
#include "features/reports/cardex_report.h"
#include "features/reports/order_items_reports.h"
#include "features/reports/orders_report.h"
#include "features/reports/report_card_list.h"
#include "features/reports/sales_report_cards.h"
#include "features/reports/stock_report.h"
#include "localdb/stores/customers_local_service.h"
#include "models/invoice_math.h"
#include "models/market.h"
#include "models/trans_type.h"
#include "models/user.h"
#include "widgets/async_value_view.h"
#include "widgets/entity_picker_field.h"
#include "widgets/item_list_sheet.h"
#include "widgets/menu_tile.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"
#include "widgets/setting_tiles.h"

#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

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

// A page source of n records numbered from `first`, counting what it is asked.
struct CountingPages
{
    QList<int> asked;
    QList<int> sizes; // the size of each page answered, in order
    bool fail = false;
    ReportRowPageFetch<int> fetch()
    {
        return [this](int page, int take) -> QCoro::Task<ApiResult<QList<int>>> {
            asked.append(page);
            if (fail)
                co_return ApiResultFailure<QList<int>>(u"down"_s);
            QList<int> out;
            const int n = sizes.value(page - 1, 0);
            for (int i = 0; i < n; ++i)
                out.append((page - 1) * take + i);
            co_return ApiResultData<QList<int>>(out);
        };
    }
};

// A token of the user, signed in on the development server.
QString signInOnServer(const QString &address, const QString &user, const QString &password)
{
    const QJsonObject body {
        {u"query"_s, u"query { login(data: {username: \"%1\", password: \"%2\"}) { accessToken } }"_s
                         .arg(user, password)}};
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(address + u"/graphql"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer.value(u"data"_s).toObject().value(u"login"_s).toObject().value(u"accessToken"_s).toString();
}

QString local(const QString &text)
{
    return toLocalDigits(currentProfile(), text);
}

// A named child of the dialog shown over the tests' window.
template<typename W> W *openDialogChild(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QDialog *>(top))
            if (W *w = top->findChild<W *>(name))
                return w;
    return nullptr;
}

QString toneOf(const QWidget *w)
{
    return w ? w->property("tone").toString() : QString();
}

// The displayed row of the grid showing the invoice, or -1.
int rowOfOrder(DataGrid *grid, qint64 id)
{
    for (int r = 0; r < grid->model()->displayedCount(); ++r)
        if (grid->model()->displayedRow(r).value(u"id"_s).toLongLong() == id)
            return r;
    return -1;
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

    // Load-all asks the ledger 1 000 lines at a time and shows each line once: the lines past
    // the first 1 000 come, and the In column sums every line one time.
    void cardexLoadAllShowsEachLineOnce()
    {
        constexpr int count = 1250;
        QJsonArray lines;
        for (int i = 0; i < count; ++i)
            lines.append(QJsonObject {
                {u"id"_s, 10000 + i}, {u"date"_s, QDateTime(QDate(2026, 3, 1), QTime(8, 0))
                                                      .addSecs(-60 * i)
                                                      .toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s)},
                {u"refTable"_s, 1}, {u"value"_s, 1}, {u"fee"_s, 10}, {u"productRef"_s, 1},
                {u"refId"_s, 300 + i}, {u"incDec"_s, true}, {u"sum"_s, 10}, {u"valueR"_s, 1},
                {u"feeR"_s, 10}, {u"sumR"_s, 10}, {u"currencyRef"_s, 1},
                {u"currencyRatioM"_s, 1}, {u"currencyRatioD"_s, 1}});
        m_server.peer.control({{u"reports"_s, QJsonObject {{u"cardex"_s, lines}}}});
        const auto restore = qScopeGuard([this] { m_server.peer.control({{u"reset"_s, true}}); });
        test::FeatureFixture f;
        f.scope->notifier(cardexFilterProvider)->value.productRef = 1;
        auto *page = f.show(new CardexReportPage(f.context()));
        QTRY_VERIFY_WITH_TIMEOUT(page->frame()->grid()->model()->rowCount() > 0, 10000);
        page->frame()->loadAllRows();
        QTRY_COMPARE_WITH_TIMEOUT(page->frame()->grid()->model()->rowCount(), 1000, 20000);
        // At the foot of the first 1 000, the next page.
        page->frame()->loadAllRows();
        QTRY_COMPARE_WITH_TIMEOUT(page->frame()->grid()->model()->rowCount(), count, 20000);
        QSet<qint64> ids;
        double in = 0;
        for (int r = 0; r < count; ++r) {
            const GridRowData row = page->frame()->grid()->model()->displayedRow(r);
            ids.insert(row.value(u"id"_s).toLongLong());
            in += gridCellNumber(row.value(u"valueIn"_s));
        }
        QCOMPARE(ids.size(), count);
        QCOMPARE(in, double(count));
        QCOMPARE(page->loadedRecords().size(), count);
    }

    // The paged state of the card lists: a page fetched before is not asked again, a short
    // first page ends the list and a full one asks the next, a failure keeps the records, and
    // a copy with new records keeps the rest.
    void pagedStateOfTheCards_data()
    {
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<bool>("ends");
        QTest::newRow("19 ends") << 19 << true;
        QTest::newRow("20 asks page 2") << 20 << false;
        QTest::newRow("empty ends") << 0 << true;
    }
    void pagedStateOfTheCards()
    {
        QFETCH(int, firstPage);
        QFETCH(bool, ends);
        CountingPages source;
        source.sizes = {firstPage, 5};
        ReportRowPagedState<int> state
            = waited(fetchReportRowPage<int>({}, 1, 20, source.fetch()));
        QCOMPARE(state.items->size(), firstPage);
        QCOMPARE(state.nextPage.has_value(), !ends);
        if (!ends)
            QCOMPARE(*state.nextPage, 2);
        QCOMPARE(state.fetchedPages, QList<int> {1});
        // Page 1 again: nothing asked, nothing added.
        state = waited(fetchReportRowPage<int>(state, 1, 20, source.fetch()));
        QCOMPARE(source.asked, QList<int> {1});
        QCOMPARE(state.items->size(), firstPage);
        if (ends)
            return;
        // A failed page 2 keeps page 1's records; then page 2 adds its own.
        source.fail = true;
        state = waited(fetchReportRowPage<int>(state, 2, 20, source.fetch()));
        QCOMPARE(state.errorText, std::optional<QString>(u"down"_s));
        QCOMPARE(state.items->size(), 20);
        QCOMPARE(state.nextPage, std::optional<int>(2));
        source.fail = false;
        state = waited(fetchReportRowPage<int>(state.copyWith({.errorText = std::optional<QString>()}),
                                               2, 20, source.fetch()));
        QCOMPARE(state.items->size(), 25);
        QVERIFY(!state.nextPage);
        QCOMPARE(state.fetchedPages, (QList<int> {1, 2}));
        // A copy with new records keeps the error, the next page and the pages fetched.
        ReportRowPagedState<int> failed = state.copyWith({.errorText = std::optional<QString>(u"x"_s)});
        const ReportRowPagedState<int> copy = failed.copyWith({.items = QList<int> {7}});
        QCOMPARE(*copy.items, QList<int> {7});
        QCOMPARE(copy.errorText, failed.errorText);
        QCOMPARE(copy.nextPage, failed.nextPage);
        QCOMPARE(copy.fetchedPages, failed.fetchedPages);
    }

    // The per-product card: the profit box green with "Profit" at 0 or more, red with "loss"
    // below, its value in plain decimals, the prices coloured the same; without the right no
    // box and no colour.
    void aggregatedCards_data()
    {
        QTest::addColumn<double>("profit");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("gain");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tone");
        QTest::newRow("loss") << -300.0 << true << false << u"-300.0"_s << u"red"_s;
        QTest::newRow("even") << 0.0 << true << true << u"0.0"_s << u"green"_s;
        QTest::newRow("gain") << 1250.0 << true << true << u"1250.0"_s << u"green"_s;
        QTest::newRow("no right") << -300.0 << false << false << QString() << QString();
    }
    void aggregatedCards()
    {
        QFETCH(double, profit);
        QFETCH(bool, right);
        QFETCH(bool, gain);
        QFETCH(QString, value);
        QFETCH(QString, tone);
        test::useProfile(u"en"_s);
        OrderItem line;
        line.id = 7;
        line.productQuantity.profit = profit;
        line.productQuantity.quantity = 3;
        line.productQuantity.per = 100;
        line.productQuantity.sum = 300;
        line.productQuantity.visitorPrice = 12.5;
        line.productQuantity.description = u"Tea"_s;
        OrderItemsAggRowCard card(line, right);
        QCOMPARE(card.text(u"heading"_s)->text(), u"Tea"_s);
        QCOMPARE(card.text(u"visitorValue"_s)->text(), u"12.5"_s);
        QCOMPARE(bool(card.profitBox()), right);
        QCOMPARE(toneOf(card.text(u"perValue"_s)), tone);
        QCOMPARE(toneOf(card.text(u"sumValue"_s)), tone);
        if (!right)
            return;
        const QString caption = gain ? Tr {u"قازانج"_s, u"سود"_s, u"Profit"_s}.str()
                                     : Tr {u"زەرەر"_s, u" ضرر"_s, u"loss"_s}.str();
        QCOMPARE(card.text(u"profitCaption"_s)->text(), caption);
        QCOMPARE(card.text(u"profitValue"_s)->text(), value);
        QCOMPARE(toneOf(card.profitBox()), tone);
    }

    // The line card names its invoice (57) in the profile's digits and colours the price by
    // the profit only with the right; a line without an invoice leaves its buttons idle.
    void lineCards()
    {
        test::useProfile(u"fa"_s);
        Order order;
        order.id = 57;
        order.type = TransType::Sell;
        OrderItem line;
        line.id = 3;
        line.product.id = 9;
        line.product.name = u"Rice"_s;
        line.productQuantity.profit = -1;
        line.order = order;
        OrderItemReportRowCard withRight(line, true);
        QCOMPARE(withRight.text(u"orderChip"_s)->text(), u"۵۷"_s);
        QCOMPARE(withRight.text(u"productChip"_s)->text(), u"#۹"_s);
        QCOMPARE(toneOf(withRight.text(u"perValue"_s)), u"red"_s);
        QCOMPARE(withRight.buttonNames(), (QStringList {u"view"_s, u"edit"_s, u"print"_s}));
        OrderItemReportRowCard without(line, false);
        QCOMPARE(toneOf(without.text(u"perValue"_s)), QString());
        // The date chip: a calendar icon before the invoice's date.
        auto *calendar = withRight.findChild<QLabel *>(u"dateChipIcon"_s);
        QVERIFY(calendar && !calendar->pixmap().isNull());
        QCOMPARE(withRight.text(u"dateChip"_s)->text(), local(formatDate(order.date)));
        QVERIFY(withRight.text(u"dateChip"_s)->font().bold());
        test::useProfile(u"en"_s);
    }

    // The ledger card: an increase of 12 reads "12+" in green, a decrease "12-" in red, the
    // remain "=" in blue.
    void cardexCards_data()
    {
        QTest::addColumn<bool>("increase");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tone");
        QTest::newRow("increase") << true << u"12+"_s << u"green"_s;
        QTest::newRow("decrease") << false << u"12-"_s << u"red"_s;
    }
    void cardexCards()
    {
        QFETCH(bool, increase);
        QFETCH(QString, value);
        QFETCH(QString, tone);
        test::useProfile(u"en"_s);
        CardexRow l;
        l.refTable = int(TransType::Buy);
        l.refId = 301;
        l.incDec = increase;
        l.value = 12;
        l.valueR = 30;
        CardexRowCard card(l);
        card.show();
        QVERIFY(card.text(u"movementValue"_s)->isVisible());
        QVERIFY(card.text(u"remainValue"_s)->isVisible());
        QCOMPARE(card.text(u"movementValue"_s)->text(), local(value));
        QCOMPARE(toneOf(card.movementBox()), tone);
        QCOMPARE(card.text(u"remainValue"_s)->text(), local(u"30="_s));
        QCOMPARE(toneOf(card.remainBox()), u"blue"_s);
        QCOMPARE(card.text(u"refBadge"_s)->text(), u"#"_s + local(u"301"_s));
    }

    // What a ledger line opens: invoices in view and edit, wastage entries (20 to 24, 26,
    // 28) in edit only, nothing for any other kind (25 among them).
    void cardexLineTargets_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("edit");
        using T = CardexLineTarget;
        for (const TransType k : {TransType::Buy, TransType::Sell, TransType::RevertSell,
                                  TransType::RevertBuy, TransType::PreSell})
            QTest::newRow(qPrintable(u"invoice %1"_s.arg(int(k))))
                << int(k) << int(T::InvoiceDetail) << int(T::InvoiceEdit);
        for (const int k : {20, 21, 22, 23, 24, 26, 28})
            QTest::newRow(qPrintable(u"wastage %1"_s.arg(k))) << k << int(T::None) << int(T::Wastage);
        for (const int k : {25, 1, 13, 999})
            QTest::newRow(qPrintable(u"other %1"_s.arg(k))) << k << int(T::None) << int(T::None);
    }
    void cardexLineTargets()
    {
        QFETCH(int, kind);
        QFETCH(int, view);
        QFETCH(int, edit);
        CardexRow l;
        l.refTable = kind;
        QCOMPARE(int(cardexLineTarget(l, CardexLineCommand::View)), view);
        QCOMPARE(int(cardexLineTarget(l, CardexLineCommand::Edit)), edit);
    }

    // The filter views offer the invoice kinds as "Type": a kind chosen is sent as its index
    // alone, none as an empty list.
    void theTypeChoiceOfTheFilterViews()
    {
        const QStringList kinds = invoiceKindChoices();
        QCOMPARE(kinds.size(), 6);
        QString sell;
        for (const QString &label : kinds)
            if (transTypeByLabel().value(label) == TransType::Sell)
                sell = label;
        QVERIFY(!sell.isEmpty());
        ReportFilter filter = orderItemsReportFilter();
        QVERIFY(filter.offersKindChoice());
        ReportViewOptions o;
        o.filter = &filter;
        o.typeLabels = kinds;
        ReportView view(o);
        QVERIFY(view.fieldRoles().contains(u"type"_s));
        OrderItemsReportFilter asked;
        applyReportFilterToOrderItems(filter, asked, 0);
        QCOMPARE(orderItemListVariables(asked).toObject().value(u"factorType"_s).toArray(),
                 QJsonArray());
        view.chooseType(sell);
        applyReportFilterToOrderItems(filter, asked, 0);
        QCOMPARE(orderItemListVariables(asked).toObject().value(u"factorType"_s).toArray(),
                 QJsonArray {int(TransType::Sell)});
        QVERIFY(ordersReportFilter().offersKindChoice());
    }

    // The status tile: a filter that never had a status sends none; cleared, "status" 0.
    void theStatusTile()
    {
        test::FeatureFixture f;
        f.scope->notifier(orderListFilterProvider)->value.statusId.reset();
        auto *page = f.show(new OrdersReportPage(f.context()));
        QVERIFY(page->statusTile());
        QVERIFY(!orderListVariables(page->pages().filter()).toObject().contains(u"status"_s));
        Itemgroup status;
        status.id = 4;
        status.name = u"Sent"_s;
        page->chooseStatus(status);
        QCOMPARE(orderListVariables(page->pages().filter()).toObject().value(u"status"_s).toInteger(), 4);
        QVERIFY(page->statusTile()->text().contains(u"Sent"_s));
        page->chooseStatus(std::nullopt);
        QCOMPARE(orderListVariables(page->pages().filter()).toObject().value(u"status"_s).toInteger(), 0);
        QVERIFY(!page->statusTile()->text().contains(u"Sent"_s));
        // Tapped: the invoice statuses of the server, one of them chosen.
        QTest::mouseClick(page->statusTile(), Qt::LeftButton);
        MenuTile *choice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(ItemListSheet::current()
                                     && (choice = ItemListSheet::current()->findChild<MenuTile *>(
                                             u"orderStatusChoice"_s)),
                                 10000);
        QCOMPARE(choice->options().title, u"تحویل شده"_s);
        QTest::mouseClick(choice, Qt::LeftButton);
        QTRY_COMPARE(page->pages().filter().statusId, std::optional<qint64>(5));
        QTRY_VERIFY(page->statusTile() && page->statusTile()->text().contains(u"تحویل شده"_s));
        QTRY_VERIFY(!ItemListSheet::current());
        // The server takes the status: the grid loads again without a failure.
        QTRY_VERIFY_WITH_TIMEOUT(!page->frame()->isFetching(), 10000);
        QVERIFY(page->frame()->errorPanel()->errorText().isEmpty());
        delete page;
        f.scope->notifier(orderListFilterProvider)->value.statusId.reset();
    }

    // The bar's customer field searches the device's copy of the customers in place: a name
    // typed while the copy is still empty finds nothing, and is found once the customer cache
    // has stored it; the choice sets the filter's customer and account.
    void barCustomerFieldFollowsTheCustomerCopy()
    {
        test::FeatureFixture f;
        auto *page = f.show(new OrdersReportPage(f.context()));
        EntityPickerField *field = page->filterBar()->customerPicker();
        QVERIFY2(field, "the bar's customer field searches in place");
        QCOMPARE(CustomersLocalService().count(), 0);
        field->bar()->setFocus();
        for (const QChar c : u"مریم"_s)
            QTest::sendKeyEvent(QTest::Click, field->bar(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTRY_VERIFY(field->isPanelOpen());
        const auto rowOf = [field](const QString &name) {
            const QAbstractItemModel *m = field->panelList()->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                if (m->index(r, 0).data().toString().contains(name))
                    return r;
            }
            return -1;
        };
        QCOMPARE(rowOf(u"مریم رضایی"_s), -1);

        CustomerCache cache(f.settings);
        QVERIFY(QCoro::waitFor(cache.cacheCustomersIncrementally()).stored > 0);
        QTRY_VERIFY(rowOf(u"مریم رضایی"_s) >= 0);
        const Customer stored = [] {
            CustomerListFilter all;
            all.contain = u"مریم رضایی"_s;
            return CustomersLocalService().gets(all).data()->constFirst();
        }();
        const QModelIndex row = field->panelList()->model()->index(rowOf(u"مریم رضایی"_s), 0);
        QTest::mouseClick(field->panelList()->viewport(), Qt::LeftButton, {},
                          field->panelList()->visualRect(row).center());
        QTRY_COMPARE(page->filterBar()->filter().customerId, std::optional<qint64>(stored.id));
        QCOMPARE(page->filterBar()->filter().customerAccountRef,
                 std::optional<qint64>(stored.accountRef));
    }

    // Opened from its route the report has its title, Filters and View; inside a host's frame
    // none of them, while the status tile and the filter bar stay, in both views.
    void embeddedOrdersReport_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("from its route") << false;
        QTest::newRow("inside a host") << true;
    }
    void embeddedOrdersReport()
    {
        QFETCH(bool, embedded);
        test::FeatureFixture f;
        auto *page
            = f.show(new OrdersReportPage(f.context(), OrdersReportOptions {.embedded = embedded}));
        QCOMPARE(page->frame()->title().isEmpty(), embedded);
        QCOMPARE(page->titleBar() && page->titleBar()->isVisible(), !embedded);
        QCOMPARE(page->frame()->menu()->isVisible(), !embedded);
        QCOMPARE(page->frame()->menuCommands().contains(ReportMenuCommand::Filters), true);
        QVERIFY(page->statusTile()->isVisible());
        QVERIFY(page->filterBar()->isVisible());
        if (page->showsGrid())
            page->toggleView();
        QCOMPARE(page->cardPage()->menu()->isVisible(), !embedded);
        QCOMPARE(page->cardPage()->heading()->isVisible(), !embedded);
        QVERIFY(page->cardStatusTile()->isVisible());
        page->toggleView();
        delete page;
    }

    // The invoices a screen narrowed the line report to are asked while it is open, and
    // forgotten by the shared filter once it closes.
    void invoicesOfAScreenLastWithTheReport()
    {
        test::FeatureFixture f;
        f.scope->notifier(orderItemsFilterProvider)->value.factorIds = {100, 101};
        auto *lines = f.show(new OrderItemsReportPage(f.context()));
        QCOMPARE(orderItemListVariables(lines->pages().filter())
                     .toObject()
                     .value(u"factorIds"_s)
                     .toArray(),
                 (QJsonArray {100, 101}));
        delete lines;
        QVERIFY(f.scope->read(orderItemsFilterProvider)->value.factorIds.isEmpty());
    }

    // The per-product filter view carries its "aggregation Products" tile, on at first; turned
    // off it keeps its choice and the report still asks for lines added up per product. The
    // line report's view has no such tile.
    void theAggregationTile()
    {
        test::FeatureFixture f;
        auto *agg = f.show(new OrderItemsAggReportPage(f.context()));
        QVERIFY(agg->frame()->menu()->press(Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}.str()));
        SwitchSettingTile *tile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tile = openDialogChild<SwitchSettingTile>(u"aggregationTile"_s)),
                                 5000);
        const QString title = Tr {u"تجمیع"_s, u"تجمیع"_s, u"aggregation"_s}.str() + u' '
            + Tr {u"بەرهەمەکان"_s, u"محصولات"_s, u"Products"_s}.str();
        QCOMPARE(tile->label(), title);
        QVERIFY(tile->value());
        tile->toggle()->click();
        QVERIFY(!tile->value());
        ReportView *form = openDialogChild<ReportView>(u"reportFilterForm"_s);
        QVERIFY(form);
        QTest::mouseClick(form->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(!openDialogChild<ReportView>(u"reportFilterForm"_s));
        // The report reads the form's answer from the event loop after the form hides.
        QTRY_COMPARE(orderItemListVariables(agg->pages().filter())
                         .toObject()
                         .value(u"aggregation"_s)
                         .toInt(),
                     1);
        // Opened again, the tile shows the choice it kept.
        QVERIFY(agg->frame()->menu()->press(Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}.str()));
        QTRY_VERIFY_WITH_TIMEOUT((tile = openDialogChild<SwitchSettingTile>(u"aggregationTile"_s)),
                                 5000);
        QVERIFY(!tile->value());
        tile->window()->close();
        delete agg;
        auto *lines = f.show(new OrderItemsReportPage(f.context()));
        QVERIFY(lines->frame()->menu()->press(Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}.str()));
        ReportView *linesForm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((linesForm = openDialogChild<ReportView>(u"reportFilterForm"_s)),
                                 5000);
        QVERIFY(!linesForm->window()->findChild<SwitchSettingTile *>());
        linesForm->window()->close();
        delete lines;
    }

    // The orders report as cards against the server: the day's figures above them; in
    // picker mode no buttons, the confirm button first, and two ticked cards come back as
    // two invoices.
    void ordersCardsAndPicking()
    {
        const Product tea = product(1, u"Tea"_s, 10);
        for (int i = 0; i < 3; ++i)
            QVERIFY(waited(OrderRepository().create(saleOf(4, {{tea, 1.0 + i}}))).data());
        settingValues().transListView = int(ListViewMode::TILE);
        test::FeatureFixture f;
        auto *page = f.show(new OrdersReportPage(f.context(), OrdersReportOptions {.pickerMode = true}));
        settingValues().transListView = int(ListViewMode::TABLE);
        QVERIFY(!page->showsGrid());
        QTRY_VERIFY_WITH_TIMEOUT(page->orderCards().size() >= 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->summary()->findChildren<ReportSummaryTile *>().isEmpty()
                                     || page->summary()->findChild<QLabel *>(u"ordersSummaryFailed"_s),
                                 10000);
        QVERIFY(!page->summary()->findChild<QLabel *>(u"ordersSummaryFailed"_s));
        for (OrderReportRowCard *card : page->orderCards()) {
            QVERIFY(card->buttonNames().isEmpty());
            QVERIFY(card->tick());
        }
        QWidget *foot = page->cardPage()->footRow();
        QCOMPARE(foot->layout()->itemAt(0)->widget(), page->cardPage()->confirmButton());
        QList<Order> picked;
        connect(page, &OrdersReportPage::ordersPicked, this,
                [&picked](const QList<Order> &orders) { picked = orders; });
        page->orderCards().at(0)->tick()->setChecked(true);
        page->orderCards().at(2)->tick()->setChecked(true);
        QTest::mouseClick(page->cardPage()->confirmButton(), Qt::LeftButton);
        QCOMPARE(picked.size(), 2);
        QCOMPARE(picked.at(0).id, page->orderCards().at(0)->order().id);
        QCOMPARE(picked.at(1).id, page->orderCards().at(2)->order().id);
        // Back to the grid through View; out of picker mode the cards offer their buttons.
        page->toggleView();
        QVERIFY(page->showsGrid());
        delete page;
        settingValues().transListView = int(ListViewMode::TILE);
        auto *plain = f.show(new OrdersReportPage(f.context()));
        settingValues().transListView = int(ListViewMode::TABLE);
        if (plain->showsGrid())
            plain->toggleView();
        QTRY_VERIFY_WITH_TIMEOUT(!plain->orderCards().isEmpty(), 10000);
        QVERIFY(!plain->cardPage()->confirmButton());
        QCOMPARE(plain->orderCards().at(0)->buttonNames(),
                 (QStringList {u"details"_s, u"edit"_s, u"print"_s, u"delete"_s}));
        // The page built again for its key (a new language) shows the view it showed.
        plain->toggleView();
        auto *rebuilt = f.show(new OrdersReportPage(f.context()));
        QVERIFY(rebuilt->showsGrid());
        rebuilt->toggleView();
        auto *again = f.show(new OrdersReportPage(f.context()));
        QVERIFY(!again->showsGrid());
        delete again;
        delete rebuilt;
        delete plain;
    }

    // The report's Edit, pressed on an invoice's card or on its grid row, opens that invoice on
    // the desk; the invoice that was open there with a line not yet saved is kept among the
    // open invoices, with that line, rather than replaced.
    void editKeepsTheUnsavedOpenInvoice_data()
    {
        QTest::addColumn<bool>("cards");
        QTest::newRow("card") << true;
        QTest::newRow("grid row") << false;
    }
    void editKeepsTheUnsavedOpenInvoice()
    {
        QFETCH(bool, cards);
        Product tea = product(1, u"Tea"_s, 10);
        const ApiResult<Order> stored = waited(OrderRepository().create(saleOf(4, {{tea, 2}})));
        QVERIFY(stored.data());
        const qint64 saleId = stored.data()->id;
        test::FeatureFixture f;
        InvoiceController &desk = invoiceController(*f.scope);
        desk.setRules({});
        Customer other;
        other.id = 5;
        desk.setOrderAndRefresh(createOrder({.customer = other, .type = TransType::Sell}), true);
        Product coffee = product(2, u"Coffee"_s, 250);
        coffee.value = 100; // in stock
        waited(desk.addProduct(coffee));
        QCOMPARE(desk.order().items.size(), qsizetype(1));
        QVERIFY(desk.order().change);
        const qint64 unsaved = invoiceKey(desk.order());

        settingValues().transListView = int(cards ? ListViewMode::TILE : ListViewMode::TABLE);
        auto *page = f.show(new OrdersReportPage(f.context()));
        settingValues().transListView = int(ListViewMode::TABLE);
        QCOMPARE(page->showsGrid(), !cards);
        if (cards) {
            OrderReportRowCard *card = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (OrderReportRowCard *c : page->orderCards())
                        if (c->order().id == saleId)
                            card = c;
                    return card != nullptr;
                }(),
                10000);
            QVERIFY(card->button(u"edit"_s));
            QTest::mouseClick(card->button(u"edit"_s), Qt::LeftButton);
        } else {
            DataGrid *grid = page->frame()->grid();
            int row = -1;
            QTRY_VERIFY_WITH_TIMEOUT((row = rowOfOrder(grid, saleId)) >= 0, 10000);
            QVERIFY(test::clickRowAction(grid, GridRowAction::Edit, row));
        }
        QTRY_COMPARE_WITH_TIMEOUT(desk.order().id, saleId, 10000);
        QCOMPARE(desk.order().items.size(), qsizetype(1));
        QCOMPARE(desk.order().items.constFirst().product.id, tea.id);
        QCOMPARE(f.scope->notifier(navigationStackProvider)->state(), u"entry"_s);
        // The earlier invoice is still open, marked changed, and comes back with its line.
        QVERIFY(desk.holdsUnsaved(unsaved));
        const QList<OpenTab> open = f.scope->notifier(openTabsProvider)->getOpenTabs();
        const auto kept = std::find_if(open.cbegin(), open.cend(),
                                       [unsaved](const OpenTab &t) { return t.id == unsaved; });
        QVERIFY(kept != open.cend());
        QCOMPARE(kept->changed, std::optional<bool>(true));
        QVERIFY(!kept->closed);
        waited(desk.loadOrderForEdit(unsaved));
        QCOMPARE(invoiceKey(desk.order()), unsaved);
        QVERIFY(desk.order().change);
        QCOMPARE(desk.order().items.size(), qsizetype(1));
        QCOMPARE(desk.order().items.constFirst().product.id, coffee.id);
        delete page;
    }

    // The ledger's cards: the product's lines, again for another product; without the server
    // the connection text with Retry, which then loads.
    void cardexCardsFollowTheProduct()
    {
        test::FeatureFixture f;
        f.scope->notifier(cardexFilterProvider)->value.productRef = 1;
        settingValues().transListView = int(ListViewMode::TILE);
        auto *page = f.show(new CardexReportPage(f.context()));
        QVERIFY(!page->showsGrid());
        QTRY_COMPARE_WITH_TIMEOUT(page->cards()->cardWidgets().size(), 2, 10000);
        QVERIFY(page->cards()->atEnd());
        QCOMPARE(page->cardexFilter().take, 20);
        delete page;
        f.scope->notifier(cardexFilterProvider)->value.productRef = 2;
        page = f.show(new CardexReportPage(f.context()));
        QTRY_COMPARE_WITH_TIMEOUT(page->cards()->cardWidgets().size(), 1, 10000);
        QCOMPARE(page->cards()->items().constFirst().productRef, 2);
        delete page;

        m_server.setRoad(WorkMode::Both, false);
        page = f.show(new CardexReportPage(f.context()));
        settingValues().transListView = int(ListViewMode::TABLE);
        QTRY_COMPARE(page->cards()->errorPanel()->errorText(), connectionRefusalText().str());
        QVERIFY(page->cards()->cardWidgets().isEmpty());
        m_server.setRoad(WorkMode::Both, true);
        QTest::mouseClick(page->cards()->errorPanel()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->cards()->cardWidgets().size(), 1, 10000);
        QVERIFY(page->cards()->errorPanel()->errorText().isEmpty());
        delete page;
    }

    // The order-line cards: the line page's cards carry their invoice, the per-product page's
    // one card per product; without the server a failure with Retry, never an empty list.
    void orderLineCards()
    {
        const Product tea = product(1, u"Tea"_s, 10);
        const Product rice = product(2, u"Rice"_s, 20);
        QVERIFY(waited(OrderRepository().create(saleOf(4, {{tea, 2}, {rice, 1}}))).data());
        QVERIFY(waited(OrderRepository().create(saleOf(4, {{tea, 3}}))).data());
        test::FeatureFixture f;
        f.scope->notifier(orderItemsFilterProvider)->value.customerRef = 4;
        settingValues().transListView = int(ListViewMode::TILE);
        auto *agg = f.show(new OrderItemsAggReportPage(f.context()));
        QTRY_COMPARE_WITH_TIMEOUT(agg->cards()->cardWidgets().size(), 2, 10000);
        QVERIFY(qobject_cast<OrderItemsAggRowCard *>(agg->cards()->cardWidgets().at(0)));
        delete agg;
        auto *lines = f.show(new OrderItemsReportPage(f.context()));
        // Every line of the customer's sales so far (other cases sold to them too).
        QTRY_VERIFY_WITH_TIMEOUT(lines->cards()->atEnd() && !lines->cards()->isLoading(), 10000);
        QVERIFY(lines->cards()->cardWidgets().size() >= 3);
        for (QWidget *w : lines->cards()->cardWidgets()) {
            auto *card = qobject_cast<OrderItemReportRowCard *>(w);
            QVERIFY(card);
            QCOMPARE(card->text(u"orderChip"_s)->text(), local(QString::number(card->line().order->id)));
        }
        delete lines;
        m_server.setRoad(WorkMode::Offline, true);
        lines = f.show(new OrderItemsReportPage(f.context()));
        settingValues().transListView = int(ListViewMode::TABLE);
        QTRY_COMPARE(lines->cards()->errorPanel()->errorText(), connectionRefusalText().str());
        QVERIFY(lines->cards()->errorPanel()->retryButton()->isVisibleTo(lines));
        QVERIFY(lines->cards()->cardWidgets().isEmpty());
        QVERIFY(!lines->cards()->emptyLabel()->isVisibleTo(lines));
        delete lines;
        f.scope->notifier(orderItemsFilterProvider)->value.customerRef = 0;
    }

    // The server answers profit as 0 to a user without the profit right, and keeps the stored
    // profit when such a user saves the invoice with the 0 they were shown.
    void theServerShowsProfitOnlyWithTheRight()
    {
        const Product tea = product(1, u"Tea"_s, 10);
        Order sale = saleOf(4, {{tea, 2}});
        sale.profit = 500;
        for (OrderItem &line : sale.items)
            line.productQuantity.profit = 500;
        const auto made = waited(OrderRepository().create(sale));
        QVERIFY(made.data());
        const qint64 id = made.data()->id;
        OrderItemsReportFilter lines;
        lines.customerRef = 4;
        const auto profitOfLines = [&] {
            double sum = 0;
            const ApiResult<QList<OrderItem>> got = waited(listOrderItemPage(lines));
            for (const OrderItem &l : *got.data())
                sum += l.productQuantity.profit;
            return sum;
        };
        const double stored = profitOfLines();
        QVERIFY(stored >= 500);

        const QString token = signInOnServer(m_server.peer.address(), u"storekeeper"_s,
                                             u"storekeeper-pass-26"_s);
        QVERIFY(!token.isEmpty());
        sessionToken().setAccessToken(token);
        QCOMPARE(profitOfLines(), 0.0);
        // Saved by the storekeeper with the 0 shown: the server keeps the lines' profit.
        Order shown = *waited(OrderRepository().get(id)).data();
        QCOMPARE(shown.items.constFirst().productQuantity.profit, 0.0);
        shown.description = u"checked"_s;
        QVERIFY(waited(OrderRepository().update(shown)).data());
        sessionToken().setAccessToken(test::PeerServer::token());
        QCOMPARE(profitOfLines(), stored);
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
        test::letTurnsPass();
        QTest::qWait(200); // a while in which no failure may show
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

        // An empty answer: no tile, and no failure either.
        const int asked = m_server.peer.requestCount(u"Statistics"_s);
        m_server.peer.control(
            {{u"fault"_s,
              QJsonObject {
                  {u"kind"_s, u"answer"_s},
                  {u"operation"_s, u"Statistics"_s},
                  {u"body"_s,
                   QJsonObject {{u"data"_s, QJsonObject {{u"Statistics"_s, QJsonArray()}}}}}}}});
        page = f.show(new StockReportPage(f.context()));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.peer.requestCount(u"Statistics"_s) > asked, 10000);
        test::letTurnsPass();
        QTest::qWait(300); // a while in which no summary may show
        QVERIFY(!page->summary()->findChild<ReportSummaryTile *>());
        QVERIFY(!page->summary()->findChild<QLabel *>(u"stockSummaryFailed"_s));
        delete page;
    }

    // The stock report's menu: Refresh asks the shared product list again from its first
    // page; Filters shows a view without a date range and starts the list again; a failed
    // page says why with Retry, which asks again.
    void stockCommands()
    {
        m_server.setRoad(WorkMode::Online, true);
        test::FeatureFixture f;
        auto *page = f.show(new StockReportPage(f.context()));
        const QString filters = Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s};
        const QString print = Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s};
        const QString refresh = Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s};
        const QString view = Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s};
        QCOMPARE(page->menu()->labels(), (QStringList {filters, print, refresh, view}));
        QTRY_VERIFY_WITH_TIMEOUT(!page->cards().isEmpty(), 10000);
        const int cards = int(page->cards().size());
        int asked = m_server.peer.requestCount(u"Products"_s);
        QVERIFY(page->menu()->press(refresh));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.peer.requestCount(u"Products"_s) > asked, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(int(page->cards().size()), cards, 10000);
        QVERIFY(page->menu()->press(print));
        QCOMPARE(int(page->cards().size()), cards);
        const ListViewMode before = page->mode();
        QVERIFY(page->menu()->press(view));
        QCOMPARE(page->mode(), toggledListViewMode(before));
        QCOMPARE(int(page->cards().size()), cards);

        asked = m_server.peer.requestCount(u"Products"_s);
        QVERIFY(page->menu()->press(filters));
        ReportView *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = openDialogChild<ReportView>(u"reportFilterForm"_s)), 5000);
        QVERIFY(!form->fieldRoles().contains(u"dateRange"_s));
        QTest::mouseClick(form->applyButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.peer.requestCount(u"Products"_s) > asked, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(int(page->cards().size()), cards, 10000);

        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                             {u"operation"_s, u"Products"_s},
                                             {u"message"_s, u"boom"_s}}}});
        QVERIFY(page->menu()->press(refresh));
        QTRY_VERIFY_WITH_TIMEOUT(!page->errorPanel()->errorText().isEmpty(), 10000);
        QVERIFY(page->errorPanel()->retryButton()->isVisibleTo(page));
        asked = m_server.peer.requestCount(u"Products"_s);
        QTest::mouseClick(page->errorPanel()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.peer.requestCount(u"Products"_s) > asked, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(int(page->cards().size()), cards, 10000);
        QVERIFY(page->errorPanel()->errorText().isEmpty());
        delete page;
    }
};

QTEST_MAIN(TestSalesReports)
#include "test_sales_reports.moc"
