// The open invoice: the controller's line operations, opening, setting aside and reloading
// invoices, the type change, the last-price lookup; the open tabs; storing through the order
// repository (locally when the server cannot take it, on the development server otherwise);
// and the rights and commands of the desk over roles.

#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "api/order_repository.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_rights.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/core/open_tabs.h"
#include "features/shared_providers.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Tests the invoice core from the controller down to storage, with one test server for the whole
// class and a new database and feature fixture for each run of a test. A typical test builds an
// order, makes it the open one through setOrderAndRefresh or loadOrderForEdit, adds lines through
// awaited tasks, then reads back the open order, its saved snapshot or the tabs. Tests that store
// must set the road first, because it decides whether an order goes to the local store or to the
// server. The tab trimming, copying, rights and command tests work on plain values and leave the
// controller's order alone.
Q_DECLARE_METATYPE(kv::AppRoles)
Q_DECLARE_METATYPE(kv::TransType)
Q_DECLARE_METATYPE(QList<kv::TransType>)

namespace {

// The cost goes into lastPurchasePrice, which a line takes over as its buyPrice: the type change
// test gives 60 here and expects 60 on the line.
Product productOf(qint64 id, double price, double cost = 0)
{
    Product p;
    p.id = id;
    p.name = u"P%1"_s.arg(id);
    p.price = price;
    p.lastPurchasePrice = cost;
    // More than any quantity used in these tests, so a stock check has no reason to refuse a line.
    p.value = 100;
    return p;
}

Customer customerOf(qint64 id)
{
    Customer c;
    c.id = id;
    c.name = u"C%1"_s.arg(id);
    return c;
}

// Runs the event loop until the coroutine has finished, so the line after a waited() call sees its
// result. A task can't be copied, hence the move.
template<typename T> T waited(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// index stands for how recent the entry is: trimming drops the unchanged entry with the lowest one
// first.
OpenTab tabOf(qint64 id, qint64 index, bool changed)
{
    OpenTab t;
    t.id = id;
    t.index = index;
    t.changed = changed;
    return t;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills a table, and the test of
// the same name then runs once for each row, with init() before it and cleanup() after it.
class TestInvoiceCore : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;
    // Owns the scope in which the controller and the notifiers are found, so references taken from
    // it end with the test.
    std::unique_ptr<test::FeatureFixture> m_f;

    // Asks the current scope at each call instead of keeping a reference, which init() would leave
    // dangling when it replaces the fixture.
    InvoiceController &controller() { return invoiceController(*m_f->scope); }

    // An invoice of lines stored locally, as an offline save keeps it.
    Order storedLocally(TransType type, QList<std::pair<Product, double>> lines)
    {
        // The road is not put back afterwards, so what a test loads after this helper is looked
        // for in the local store too.
        m_server.setRoad(WorkMode::Offline, false);
        Order o = createOrder({.customer = customerOf(7), .type = type});
        for (const auto &[p, q] : lines) {
            std::optional<OrderItem> line = newOrderLine(o, p, q);
            appendOrderLine(o, *line, {});
        }
        // Totals are worked out once, when all the lines are on the order.
        o = recalcOrderTotals(o, {});
        const ApiResult<Order> stored = waited(OrderRepository().create(o));
        // QVERIFY works by a plain return and can't be used in a function that returns an Order.
        // qFatal ends the whole run instead.
        if (!stored.data())
            qFatal("not stored: %s", qPrintable(stored.errorText().value_or(QString())));
        // Hands back the stored order and not the one built above, since the tests go on to load
        // it by the id that storing gave it.
        return *stored.data();
    }

private Q_SLOTS:
    // Started once for all tests. If this fails, QtTest runs none of the others.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }

    void init()
    {
        // Emptied before the fixture is made, so that the new controller finds nothing an earlier
        // test has stored.
        m_server.freshDatabase();
        m_f = std::make_unique<test::FeatureFixture>();
        // Empty rules, so quantities and totals follow from the products of the test alone.
        controller().setRules({});
    }

    // Assigning a new fixture in init() would build it before destroying the old one. Releasing it
    // here keeps two from living side by side, and it runs after a failed test as well.
    void cleanup() { m_f.reset(); }

    // ---- Lines ----

    void addingAProduct_data()
    {
        QTest::addColumn<bool>("separate");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("firstQuantity");
        QTest::addColumn<qint64>("lastRow");
        // Both rows come to 40 in the end: one line of 2 at 20, or two lines of 1 at 20. The
        // quantity and the row number tell them apart.
        QTest::newRow("twice: one line of 2") << false << 1 << 2.0 << qint64(1);
        QTest::newRow("twice, with Shift: two lines") << true << 2 << 1.0 << qint64(2);
    }
    void addingAProduct()
    {
        QFETCH(int, lines);
        QFETCH(double, firstQuantity);
        QFETCH(qint64, lastRow);
        QFETCH(bool, separate);
        const Product p = productOf(1, 20);
        waited(controller().addProduct(p));
        // The second argument asks for one less, the third for a line of its own even when the
        // product already has one.
        waited(controller().addProduct(p, false, separate));
        QTRY_COMPARE(controller().order().items.size(), qsizetype(lines));
        QCOMPARE(controller().order().items.first().productQuantity.quantity, firstQuantity);
        // Row numbers start at 1, so the last one equals the number of lines.
        QCOMPARE(controller().order().items.last().row, lastRow);
        QTRY_COMPARE(controller().order().sumPrice, 40.0);
    }

    void decreaseNeverAddsAndStopsAtOne()
    {
        const Product p = productOf(1, 20);
        waited(controller().addProduct(p, true));
        // Taking one off a product that has no line must not create that line.
        QVERIFY(controller().order().items.isEmpty());
        waited(controller().addProduct(p));
        waited(controller().addProduct(p, true));
        // At quantity 1 a decrease neither goes to 0 nor takes the line out.
        QCOMPARE(controller().order().items.first().productQuantity.quantity, 1.0);
    }

    void removingAndMovingNumberRowsAgain()
    {
        for (qint64 id : {1, 2, 3})
            waited(controller().addProduct(productOf(id, 10.0 * id), false, true));
        // A copy, because removing the line changes the list a reference would point into.
        const OrderItem second = controller().order().items.at(1);
        controller().removeOrderLine(second);
        QList<qint64> ids, rows;
        for (const OrderItem &i : controller().order().items)
            ids << i.product.id, rows << i.row;
        QCOMPARE(ids, (QList<qint64> {1, 3}));
        QCOMPARE(rows, (QList<qint64> {1, 2}));
        // The lines cost 10, 20 and 30. Without the second, 10 + 30 = 40 is left, so the total has
        // followed the removal.
        QCOMPARE(controller().order().sumPrice, 40.0);
        waited(controller().addProduct(productOf(4, 5), false, true));
        // The arguments are list positions from 0, unlike the row numbers from 1: the line at
        // position 2, product 4, goes to the front and all the rows are numbered anew.
        controller().moveOrderLine(2, 0);
        ids.clear(), rows.clear();
        for (const OrderItem &i : controller().order().items)
            ids << i.product.id, rows << i.row;
        QCOMPARE(ids, (QList<qint64> {4, 1, 3}));
        QCOMPARE(rows, (QList<qint64> {1, 2, 3}));
    }

    // A change of type takes each line's cost from its product, whatever the type was.
    void typeChangeKeepsTheCosts_data()
    {
        QTest::addColumn<TransType>("from");
        QTest::addColumn<TransType>("to");
        QTest::newRow("PreSell to Sell") << TransType::PreSell << TransType::Sell;
        QTest::newRow("Sell to PreSell") << TransType::Sell << TransType::PreSell;
        QTest::newRow("Buy to Sell") << TransType::Buy << TransType::Sell;
    }
    void typeChangeKeepsTheCosts()
    {
        QFETCH(TransType, to);
        QFETCH(TransType, from);
        // The order gets its starting type before the product is added, so the line is first
        // priced under that type.
        controller().setOrderAndRefresh(createOrder({.type = from}), true);
        waited(controller().addProduct(productOf(1, 100, 60)));
        controller().setOrderType(to);
        const OrderItem line = controller().order().items.first();
        QCOMPARE(line.productQuantity.buyPrice, 60.0);
        QCOMPARE(controller().order().type, to);
        QVERIFY(controller().order().change);
        // Only the PreSell to Sell row gets here: one piece at 100 with a cost of 60 gives 40. A
        // line begun on a purchase is not held to this figure, as its price need not be the sale
        // price.
        if (to == TransType::Sell && from != TransType::Buy)
            QCOMPARE(controller().order().profit, 100.0 - 60.0);
    }

    // ---- Opening invoices ----

    void aSetAsideInvoiceComesBackWithItsSnapshot()
    {
        const Order a = storedLocally(TransType::Sell, {{productOf(1, 10), 2}});
        const Order b = storedLocally(TransType::Sell, {{productOf(2, 30), 1}});
        waited(controller().loadOrderForEdit(a.id));
        QCOMPARE(controller().order().id, a.id);
        // Unsaved: one more line on A.
        waited(controller().addProduct(productOf(3, 5)));
        QVERIFY(controller().order().change);
        // Opening B while A has unsaved changes puts A aside with them. Nothing is stored and
        // nothing is asked.
        waited(controller().loadOrderForEdit(b.id));
        QCOMPARE(controller().order().id, b.id);
        QVERIFY(controller().holdsUnsaved(a.id));
        // The snapshot belongs to whichever invoice is open, so it has to change together with it.
        QCOMPARE(controller().savedOrderSnapshot().id, b.id);
        waited(controller().loadOrderForEdit(a.id));
        // Two lines show that the state set aside came back; the stored A has only one.
        QCOMPARE(controller().order().items.size(), qsizetype(2));
        // The snapshot is A as stored, not the state it was left in.
        QCOMPARE(controller().savedOrderSnapshot().id, a.id);
        // If the snapshot were taken from the state set aside, the added line would no longer
        // count as a difference from what is stored.
        QCOMPARE(controller().savedOrderSnapshot().items.size(), qsizetype(1));
        const QList<OpenTab> tabs = m_f->scope->notifier(openTabsProvider)->getOpenTabs();
        QVERIFY(
            std::any_of(tabs.begin(), tabs.end(), [&](const OpenTab &t) { return t.id == a.id; }));
    }

    void reloadReplacesLocalEdits()
    {
        const Order a = storedLocally(TransType::Sell, {{productOf(1, 10), 2}});
        waited(controller().loadOrderForEdit(a.id));
        waited(controller().addProduct(productOf(3, 5)));
        QCOMPARE(controller().order().items.size(), qsizetype(2));
        // Without reload nothing happens.
        waited(controller().loadOrderForEdit(a.id));
        QCOMPARE(controller().order().items.size(), qsizetype(2));
        // With true the stored state is read again and the added line is lost, so the changed mark
        // goes as well.
        waited(controller().loadOrderForEdit(a.id, true));
        QCOMPARE(controller().order().items.size(), qsizetype(1));
        QVERIFY(!controller().order().change);
    }

    void anUnchangedInvoiceLeftDropsItsChangedMark()
    {
        const Order a = storedLocally(TransType::Sell, {{productOf(1, 10), 2}});
        const Order b = storedLocally(TransType::Sell, {{productOf(2, 30), 1}});
        waited(controller().loadOrderForEdit(a.id));
        waited(controller().loadOrderForEdit(b.id));
        // A was opened and left without an edit, so there is nothing to hold for it.
        QVERIFY(!controller().holdsUnsaved(a.id));
        const QList<OpenTab> tabs = m_f->scope->notifier(openTabsProvider)->getOpenTabs();
        for (const OpenTab &t : tabs)
            if (t.id == a.id)
                QCOMPARE(t.changed, std::optional<bool>(false));
    }

    // The history tab posts a trade line; the desk opens its invoice.
    void aHistoryLineOpensItsInvoice()
    {
        const Order a = storedLocally(TransType::Sell, {{productOf(1, 10), 2}});
        controller();
        Trans line;
        line.type = TransType::Sell;
        // idRef carries the id of the invoice the line belongs to, and it is what the desk opens.
        line.idRef = a.id;
        openLineDocument(*m_f->scope, line, SourceType::List2);
        // The test has no task to wait for here, so it polls until the invoice is open.
        QTRY_COMPARE(controller().order().id, a.id);
    }

    // ---- The last price ----

    void lastPriceLookup_data()
    {
        QTest::addColumn<qint64>("customer");
        QTest::addColumn<int>("daysAway");
        QTest::addColumn<bool>("columnHidden");
        QTest::addColumn<int>("lookups");
        // The one row with a lookup. Each row below changes a single condition of it and expects
        // none.
        QTest::newRow("customer, today, column shown") << qint64(7) << 0 << false << 1;
        QTest::newRow("no customer") << qint64(0) << 0 << false << 0;
        QTest::newRow("a day away") << qint64(7) << 1 << false << 0;
        QTest::newRow("column hidden") << qint64(7) << 0 << true << 0;
    }
    void lastPriceLookup()
    {
        QFETCH(int, daysAway);
        QFETCH(bool, columnHidden);
        QFETCH(int, lookups);
        QFETCH(qint64, customer);
        Order o = createOrder({.type = TransType::Sell});
        if (customer)
            o = orderCopyWith(o, {.customer = customerOf(customer)});
        // For one day away this adds a day and one minute (60,000,000 microseconds), which keeps
        // the date clear of the edge of exactly one day. For 0 both parts are zero and the date is
        // now.
        o.date = DateTime::currentDateTime().addDays(daysAway).addUSecs(60000000LL * daysAway);
        controller().setOrderAndRefresh(o, true);
        // Written before the product is added, as the layout is consulted then. In this stored
        // layout a true "show" goes with the hidden column: the row that writes it expects no
        // lookup.
        if (columnHidden)
            m_f->settings.writeJsonSetting(
                u"state.cartListdec"_s,
                QJsonObject {{u"lastCustomerPer"_s, QJsonObject {{u"show"_s, true}}}});
        // Answers at once with a single earlier line at 17, so the test needs no server and the
        // expected price is known.
        controller().setLinesLookup(
            [](OrderItemsReportFilter) -> QCoro::Task<ApiResult<QList<OrderItem>>> {
                OrderItem earlier;
                earlier.productQuantity.per = 17;
                co_return ApiResultData<QList<OrderItem>>(QList<OrderItem> {earlier});
            });
        waited(controller().addProduct(productOf(5, 20)));
        QCOMPARE(controller().linesLookups(), lookups);
        // Prices are kept under customer id and product id joined by an underscore: customer 7 and
        // product 5 give "7_5".
        if (controller().linesLookups())
            QCOMPARE(controller().lastCustomerPrices().value(u"7_5"_s), std::optional<double>(17));
    }

    // ---- Tabs ----

    void tabsTrim_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("kept");
        // With 21 entries ids 19 to 21 are changed and 1 to 18 are not. One entry is too many, and
        // the oldest unchanged one is id 1.
        QTest::newRow("21, 3 changed: the oldest unchanged goes") << 21 << 3 << 20;
        // Trimming is not a plain cut to 20: here ids 1 to 5 are unchanged and stay all the same.
        QTest::newRow("25, 20 changed: all stay") << 25 << 20 << 25;
        QTest::newRow("20, none changed") << 20 << 0 << 20;
    }
    void tabsTrim()
    {
        QFETCH(int, kept);
        QFETCH(int, entries);
        QFETCH(int, changed);
        // Used without a scope, so only the notifier's own handling of the list is tested.
        OpenTabsNotifier tabs;
        QList<OpenTab> list;
        // Ids 1.. with index = id; the last `changed` ones are changed.
        for (int i = 1; i <= entries; ++i)
            list.append(tabOf(i, i, i > entries - changed));
        tabs.setOpenTabs(list);
        tabs.trimOpenTabs();
        QCOMPARE(tabs.getOpenTabs().size(), qsizetype(kept));
        if (entries == 21) {
            for (const OpenTab &t : tabs.getOpenTabs())
                QVERIFY(t.id != 1);
            // The list went in with its unchanged entries first. A changed one at the front shows
            // that trimming also reorders it.
            QCOMPARE(tabs.getOpenTabs().first().changed, std::optional<bool>(true));
        }
    }

    void laterUpdateSortsFirstAndClosedFollowsTheRemainder()
    {
        OpenTabsNotifier tabs;
        Order a = createOrder({.customer = customerOf(1), .type = TransType::Sell});
        a.id = 11;
        a.change = false;
        a.remainAmount = 5;
        Order b = a;
        // b keeps a's tempID and all else, so only the id tells the two entries apart.
        b.id = 12;
        tabs.upsertInvoiceTab(a);
        tabs.upsertInvoiceTab(b);
        // Two updates in a row: the later is the more recent.
        b.remainAmount = 0;
        tabs.addInvoiceTab(b);
        // a is refreshed after b although it was added before it. It must therefore come first:
        // the last update decides, not the order of adding.
        tabs.addInvoiceTab(a);
        tabs.trimOpenTabs();
        QCOMPARE(tabs.getOpenTabs().first().id, qint64(11));
        QVERIFY(!tabs.getOpenTabs().first().closed);
        // Nothing remains on b, so its entry is closed; a still has 5 left and stays open.
        QVERIFY(tabs.getOpenTabs().last().closed);
        QCOMPARE(tabs.getOpenTabs().first().title, u"C1 - "_s + transTypeName(TransType::Sell));
        // An invoice with no entry is not added by a refresh.
        Order c = a;
        c.id = 13;
        tabs.addInvoiceTab(c);
        QCOMPARE(tabs.getOpenTabs().size(), qsizetype(2));
        tabs.removeOpenTab(11);
        QCOMPARE(tabs.getOpenTabs().size(), qsizetype(1));
    }

    // ---- Storing ----

    void storingWhileTheServerIsAway()
    {
        // This mode would use the server, but it can't be reached, so storing has to fall back to
        // the local store.
        m_server.setRoad(WorkMode::Both, false);
        Order o = createOrder({.customer = customerOf(7), .type = TransType::Sell});
        controller().setOrderAndRefresh(o, true);
        waited(controller().addProduct(productOf(1, 25)));
        // Read before storing, because the invoice is known by another key once it has an id.
        const qint64 tempKey = invoiceKey(controller().order());
        // Creates the held entry under the temporary key that storing must later take away.
        // Without it the checks at the end would prove nothing.
        controller().setOpenOrderAside();
        // Set up after the preparations and before the store, so it counts only what storeOrder
        // publishes.
        QSignalSpy published(m_f->scope->notifier(orderResultProvider), &NotifierBase::changed);
        const ApiResult<Order> stored = waited(storeOrder(*m_f->scope, controller().order()));
        QVERIFY2(apiResultHasNoError(stored), qPrintable(stored.errorText().value_or(QString())));
        QCOMPARE(stored.actionType, ActionType::ADD);
        QCOMPARE(published.size(), 1);
        // Only asks that there is an id. The online test below is stricter and wants a positive
        // one.
        QVERIFY(stored.data()->id != 0);
        QCOMPARE(controller().order().id, stored.data()->id);
        QVERIFY(!controller().order().change);
        QCOMPARE(controller().savedOrderSnapshot().id, stored.data()->id);
        // Kept locally, queued for the synchronisation.
        const ApiResult<Order> local = OrdersLocalService().get(stored.data()->id);
        QVERIFY(local.data());
        // Added marks the order as one the server has yet to receive as new.
        QCOMPARE(local.data()->syncFlag, SyncFlag::Added);
        QCOMPARE(local.data()->items.size(), qsizetype(1));
        // The entry of the unstored invoice gave way to the stored one's.
        QVERIFY(!controller().holdsUnsaved(tempKey));
        const QList<OpenTab> tabs = m_f->scope->notifier(openTabsProvider)->getOpenTabs();
        // One entry, not two: the stored invoice has replaced the unstored one in the tabs.
        QCOMPARE(tabs.size(), qsizetype(1));
        QCOMPARE(tabs.first().id, stored.data()->id);
    }

    void storingOnTheServerThenUpdating()
    {
        m_server.setRoad(WorkMode::Online, true);
        controller().setOrderAndRefresh(
            createOrder({.customer = customerOf(1), .type = TransType::Sell}), true);
        waited(controller().addProduct(productOf(1, 25)));
        // The server lives as long as the class, so the request is checked as a difference from
        // the count before.
        const int creates = m_server.peer.requestCount(u"OrderCreate"_s);
        const ApiResult<Order> stored = waited(storeOrder(*m_f->scope, controller().order()));
        QVERIFY2(apiResultHasNoError(stored), qPrintable(stored.errorText().value_or(QString())));
        QCOMPARE(m_server.peer.requestCount(u"OrderCreate"_s), creates + 1);
        // Read from the controller, not from the result: storing also has to put the stored
        // invoice in place of the open one.
        const qint64 id = controller().order().id;
        QVERIFY(id > 0);
        waited(controller().addProduct(productOf(1, 25)));
        QTRY_VERIFY(controller().order().change);
        const ApiResult<Order> updated = waited(storeOrder(*m_f->scope, controller().order()));
        QVERIFY2(apiResultHasNoError(updated), qPrintable(updated.errorText().value_or(QString())));
        // The same call now updates, as the open invoice already has an id. It must keep that id
        // and not become a second invoice.
        QCOMPARE(updated.actionType, ActionType::UPDATE);
        QCOMPARE(controller().order().id, id);
        // No other test here stores an invoice twice, so the count can be held to 1 outright.
        QCOMPARE(m_server.peer.requestCount(u"OrderUpdate"_s), 1);
        QVERIFY(!controller().order().change);
    }

    void aRefusedStoreLeavesTheInvoiceOpen()
    {
        m_server.setRoad(WorkMode::Online, true);
        // The development server refuses an invoice without customer.
        controller().setOrderAndRefresh(createOrder({.type = TransType::Sell}), true);
        waited(controller().addProduct(productOf(1, 25)));
        // The key of the unstored invoice. It must be the same after the refusal, or the entered
        // lines would be found under another one.
        const qint64 key = invoiceKey(controller().order());
        const ApiResult<Order> refused = waited(storeOrder(*m_f->scope, controller().order()));
        QVERIFY(!apiResultHasNoError(refused));
        QCOMPARE(refused.actionType, ActionType::ADD);
        QCOMPARE(invoiceKey(controller().order()), key);
        // Still marked as changed, so the clerk can complete the invoice and store it again.
        QVERIFY(controller().order().change);
    }

    void aCopyIsANewInvoiceOfItsOwn()
    {
        Order source = createOrder({.customer = customerOf(7), .type = TransType::Sell});
        appendOrderLine(source, *newOrderLine(source, productOf(1, 10), 2), {});
        source = recalcOrderTotals(source, {});
        // From here the source is dressed as a stored and partly paid invoice. These are the
        // values a copy must not carry over.
        source.id = 31;
        source.docRef = 9;
        source.recAmount = 5;
        source.syncFlag = SyncFlag::Updated;
        source.change = false;
        source.items[0].id = 77;
        source.items[0].orderId = 31;
        // A full copy for the comparison below, which also catches changes to fields this test
        // does not name.
        const Order before = source;
        QVERIFY(mayCopyOrder(source));
        Order copy = orderCopyForNew(source, {});
        QCOMPARE(copy.id, qint64(0));
        QCOMPARE(copy.customerRef, qint64(0));
        QCOMPARE(copy.recAmount, 0.0);
        QCOMPARE(copy.docRef, qint64(0));
        QCOMPARE(copy.syncFlag, SyncFlag::NON);
        QVERIFY(copy.change);
        // An idempotency key marks one request. If both shared it, storing the copy could be taken
        // for a repeat of storing the source.
        QVERIFY(copy.idempotencyKey != source.idempotencyKey);
        QVERIFY(copy.tempID != source.tempID);
        QCOMPARE(copy.items.size(), qsizetype(1));
        QCOMPARE(copy.items[0].id, qint64(0));
        QCOMPARE(copy.items[0].orderId, qint64(0));
        // Two at 10 with nothing received: the 5 received on the source must not lower what is
        // left on the copy.
        QCOMPARE(copy.remainAmount, 20.0);
        // Editing the copy leaves the source as it was.
        setLineQuantity(copy.items[0].productQuantity, 5);
        // A QList shares its data until one side writes to it. The new quantity of 5 must reach
        // only the copy's line, and the source stays at 2.
        QCOMPARE(source.items[0].productQuantity.quantity, 2.0);
        QVERIFY(source == before);
        // Offered on an unchanged stored invoice and an empty new one, not a new one with lines.
        QVERIFY(!mayCopyOrder(copy));
        QVERIFY(mayCopyOrder(createOrder()));
        source.change = true;
        QVERIFY(!mayCopyOrder(source));
    }

    // ---- Rights over roles ----

    void rights_data()
    {
        QTest::addColumn<AppRoles>("role");
        QTest::addColumn<bool>("flagsRight");
        QTest::addColumn<bool>("prices");
        QTest::addColumn<bool>("openSell");
        QTest::addColumn<int>("offeredTypes");
        // ADMIN and MANAGER are granted nothing in the test below, so their five types come from
        // the role alone.
        QTest::newRow("ADMIN") << AppRoles::ADMIN << false << true << true << 5;
        QTest::newRow("MANAGER") << AppRoles::MANAGER << false << false << true << 5;
        // The same role as the row above plus Create on Flags, and only the price right differs:
        // that grant is what gives it.
        QTest::newRow("MANAGER granted Flags") << AppRoles::MANAGER << true << true << true << 5;
        // Two types from two grants: Create on Sell and CreateOwner on PreSell. The Read grant on
        // Sell lets the seller open a sale.
        QTest::newRow("SELLER") << AppRoles::SELLER << false << false << true << 2;
        // CreateOwner on PreSell is enough to be offered that type, but without a grant on Sell a
        // sale can't be opened.
        QTest::newRow("VISITOR") << AppRoles::VISITOR << false << false << false << 1;
    }
    void rights()
    {
        QFETCH(bool, flagsRight);
        QFETCH(bool, prices);
        QFETCH(bool, openSell);
        QFETCH(int, offeredTypes);
        QFETCH(AppRoles, role);
        QList<std::pair<TransType, Act>> granted;
        if (role == AppRoles::SELLER)
            granted = {{TransType::Sell, Act::Read},
                       {TransType::Sell, Act::Create},
                       {TransType::PreSell, Act::CreateOwner}};
        if (role == AppRoles::VISITOR)
            granted = {{TransType::PreSell, Act::CreateOwner}};
        if (flagsRight)
            granted.append({TransType::Flags, Act::Create});
        const UserAccess access = test::accessOf(u"ku"_s, role, granted);
        QCOMPARE(mayChangePrices(access), prices);
        QCOMPARE(mayOpenInvoice(access, TransType::Sell), openSell);
        QCOMPARE(offeredInvoiceTypes(access).size(), qsizetype(offeredTypes));
    }

    // Cash (F6) and card only on a stored invoice without unsaved changes and with something
    // left, for a user who may make the document taken: a receipt on goods out, a payment on
    // goods in; the card in the Persian edition, cash in the Kurdish one.
    void commands_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("tempID");
        QTest::addColumn<bool>("change");
        QTest::addColumn<double>("remain");
        QTest::addColumn<TransType>("type");
        QTest::addColumn<QList<TransType>>("documents"); // Create granted on these
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("expected"); // save, cancel, cash, card, toSell as S C $ K T
        using T = TransType;
        const QList<T> receipts {T::CashRecDoc, T::CardRecDoc};
        const QList<T> payments {T::CashPayDoc, T::CardPayDoc};
        const QString ku = u"ku"_s, fa = u"fa"_s;
        QTest::newRow("new, unsaved")
            << qint64(0) << qint64(5) << true << 10.0 << T::Sell << receipts << ku << u"SC"_s;
        // Differs from the row above only in its tempID of 0, and that alone takes the cancel
        // command away.
        QTest::newRow("new without tempID")
            << qint64(0) << qint64(0) << true << 10.0 << T::Sell << receipts << ku << u"S"_s;
        QTest::newRow("stored, unchanged, owing")
            << qint64(3) << qint64(5) << false << 10.0 << T::Sell << receipts << ku << u"$"_s;
        QTest::newRow("stored, owing, no cash right")
            << qint64(3) << qint64(5) << false << 10.0 << T::Sell << QList<T> {} << ku << u""_s;
        QTest::newRow("stored, changed: no cash")
            << qint64(3) << qint64(5) << true << 10.0 << T::Sell << receipts << ku << u"SC"_s;
        QTest::newRow("stored, paid")
            << qint64(3) << qint64(5) << false << 0.0 << T::Sell << receipts << ku << u""_s;
        QTest::newRow("stored PreSell")
            << qint64(3) << qint64(5) << false << 0.0 << T::PreSell << receipts << ku << u"T"_s;
        // In the Persian edition the card comes in addition to cash, not in its place. The rows of
        // the Kurdish edition show no card.
        QTest::newRow("sale, receipts right: card in Persian")
            << qint64(3) << qint64(5) << false << 10.0 << T::Sell << receipts << fa << u"$K"_s;
        QTest::newRow("purchase, receipts right only: nothing")
            << qint64(3) << qint64(5) << false << 10.0 << T::Buy << receipts << fa << u""_s;
        QTest::newRow("purchase, payments right")
            << qint64(3) << qint64(5) << false << 10.0 << T::Buy << payments << fa << u"$K"_s;
        // On a returned sale the goods come in and the money goes out, so the right to payments
        // decides and not the one to receipts.
        QTest::newRow("returned sale pays out")
            << qint64(3) << qint64(5) << false << 10.0 << T::RevertSell << payments << ku << u"$"_s;
        QTest::newRow("sale, payments right only: nothing")
            << qint64(3) << qint64(5) << false << 10.0 << T::Sell << payments << fa << u""_s;
    }
    void commands()
    {
        QFETCH(TransType, type);
        QFETCH(qint64, id);
        QFETCH(qint64, tempID);
        QFETCH(bool, change);
        QFETCH(double, remain);
        QFETCH(QList<TransType>, documents);
        QFETCH(QString, edition);
        QFETCH(QString, expected);
        Order o = createOrder({.type = type});
        o.id = id;
        o.tempID = tempID;
        o.change = change;
        o.remainAmount = remain;
        // Create on the invoice's own type and on Sell holds in every row, so the money documents
        // are the only grants that differ.
        QList<std::pair<TransType, Act>> granted {{type, Act::Create},
                                                  {TransType::Sell, Act::Create}};
        for (TransType d : documents)
            granted.append({d, Act::Create});
        const UserAccess access = test::accessOf(edition, AppRoles::SELLER, granted);
        const InvoiceCommands c = invoiceCommandsFor(o, access);
        // One letter for each command, in a fixed order. A single comparison then catches a
        // command that is lacking as well as one too many.
        QString shown;
        if (c.save)
            shown += u'S';
        if (c.cancel)
            shown += u'C';
        if (c.cash)
            shown += u'$';
        if (c.card)
            shown += u'K';
        if (c.toSell)
            shown += u'T';
        QCOMPARE(shown, expected);
        QVERIFY(c.newInvoice);
        // The rule the keys and the narrow received field ask is the same.
        QCOMPARE(mayTakeCash(access, o), c.cash);
        // Compared only in this edition: in the Kurdish one the card stays hidden even for a user
        // who holds the receipts right, as the row "stored, unchanged, owing" shows.
        if (edition == u"fa"_s)
            QCOMPARE(mayTakeCard(access, o), c.card);
    }
};

// Supplies main() with the application object and runs the slots. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestInvoiceCore)
#include "test_invoice_core.moc"
