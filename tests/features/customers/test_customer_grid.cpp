// The customer table against the development server and the real local database: its columns
// and rows, the pages of 1 000, the fitting of narrow screens, a row saved when the user
// leaves it or presses Enter twice on the last column, what it does with saves made elsewhere,
// and a row the checks refuse.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "core/language_profile.h"
#include "features/customers/customer_data.h"
#include "features/customers/customer_grid.h"
#include "features/customers/customer_list_screen.h"
#include "features/invoices/lists/order_lists.h"
#include "features/money_forms.h"
#include "platform/router/router.h"

#include <QHeaderView>
#include <QJsonObject>
#include <QListView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

Profile userOf(AppRoles role)
{
    Profile user = guestProfile();
    user.username = u"someone"_s;
    user.appRole = role;
    return user;
}

QList<Customer> manyCustomers(int count)
{
    QList<Customer> out;
    for (int i = 1; i <= count; ++i) {
        Customer c = createCustomer({.id = i, .name = u"Customer %1"_s.arg(i)});
        c.accountRef = 110300000 + i;
        out << c;
    }
    return out;
}

int rowOf(DataGrid *grid, qint64 id)
{
    for (int r = 0; r < grid->model()->displayedCount(); ++r) {
        if (qint64(gridCellNumber(grid->model()->displayedRow(r).value(u"id"_s))) == id)
            return r;
    }
    return -1;
}

QJsonObject serverCustomer(const test::RepositoryFixture &server, qint64 id)
{
    for (const QJsonValue &row : test::serverRows(server.peer, u"customers"_s)) {
        if (row[u"id"_s].toInteger() == id)
            return row.toObject();
    }
    return {};
}

CustomerGridOptions gridOptions()
{
    CustomerGridOptions options;
    options.refreshMs = 0;
    options.layoutSaveMs = 50;
    return options;
}

CustomerGridScreen *openGrid(test::FeatureFixture &f)
{
    auto *grid = f.show(new CustomerGridScreen(f.context(), gridOptions()));
    if (!QTest::qWaitFor([grid] { return !grid->screen()->isLoading()
                                         && grid->grid()->model()->displayedCount() > 0; },
                         10000))
        return nullptr;
    return grid;
}

} // namespace

class TestCustomerGrid : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }

    void init()
    {
        m_server.freshDatabase();
        m_server.setRoad(WorkMode::Online, true);
        setCurrentUser(userOf(AppRoles::ADMIN));
    }

    void columnsAndRows()
    {
        const QList<GridColumn> columns = customerGridColumns();
        QStringList fields;
        for (const GridColumn &c : columns)
            fields << c.field;
        QCOMPARE(fields, (QStringList {QString(), u"id"_s, u"name"_s, u"code"_s, u"nationalCode"_s,
                                       u"mobile"_s, u"type"_s, u"group"_s, u"creditor"_s,
                                       u"debtor"_s, u"address"_s, u"description"_s,
                                       u"dateCreate"_s, u"date"_s}));
        QVERIFY(columns.at(2).frozen);
        QVERIFY(columns.at(4).hidden && columns.at(13).hidden);
        QVERIFY(!columns.at(12).editable && !columns.at(13).editable);

        // Both dates in the Persian profile's calendar.
        Customer c = createCustomer({.id = 3, .name = u"Three"_s});
        c.dateCreate = DateTime(2024, 3, 20, 10, 0);
        Trans last;
        last.date = DateTime(2024, 3, 21, 9, 0);
        c.transaction = last;
        const GridRowData row = customerToGridRow(c);
        QCOMPARE(columns.at(12).formatter(row.value(u"dateCreate"_s)),
                 toLocalDigits(currentProfile(), u"1403/01/01"_s));
        QCOMPARE(columns.at(13).formatter(row.value(u"date"_s)),
                 toLocalDigits(currentProfile(), u"1403/01/02"_s));
        // Codes as typed, under either profile: "C-2" in Kurdish digits reads "2-C".
        for (const QString &profile : {u"fa"_s, u"en"_s}) {
            test::useProfile(profile);
            QCOMPARE(customerGridColumns().at(3).formatter(u"C-2"_s), u"C-2"_s);
            QCOMPARE(customerGridColumns().at(4).formatter(u"0012345"_s), u"0012345"_s);
        }
        test::useProfile(u"fa"_s);
    }

    // A blank name refuses the row, a two-letter one saves; a row whose customer is not among
    // the loaded ones gives "No items Found!".
    void rowChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("two letters") << u" Al "_s << qint64(4) << QString();
        QTest::newRow("blank") << u"  "_s << qint64(4) << u"لطفا نام را تعیین کنید"_s;
        QTest::newRow("not loaded") << u"Someone"_s << qint64(99) << u"موردی یافت نشد"_s;
    }
    void rowChecks()
    {
        QFETCH(QString, name);
        QFETCH(qint64, id);
        QFETCH(QString, message);
        Customer four = createCustomer({.id = 4, .name = u"Cab Traders"_s});
        four.mobile = u"0912"_s;
        GridRowData row = customerToGridRow(four);
        row.insert(u"id"_s, id);
        row.insert(u"name"_s, name);
        row.insert(u"mobile"_s, u"0999"_s);
        const GridRowCustomer made = customerFromGridRow(row, {four});
        QCOMPARE(made.message, message);
        QCOMPARE(made.customer.has_value(), message.isEmpty());
        if (made.customer) {
            QCOMPARE(made.customer->name, u"Al"_s);
            QCOMPARE(made.customer->mobile, u"0999"_s);
        }
    }

    // Pages of 1 000: a full page asks the next one, 999 rows end the load.
    void pages_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("1000") << 1000 << QList<int> {1, 2};
        QTest::newRow("999") << 999 << QList<int> {1};
    }
    void pages()
    {
        QFETCH(int, stored);
        QFETCH(QList<int>, pages);
        CustomersLocalService().save(manyCustomers(stored));
        m_server.setRoad(WorkMode::Offline, false);
        test::FeatureFixture f;
        CustomerGridScreen *grid = openGrid(f);
        QVERIFY(grid);
        QCOMPARE(grid->screen()->requestedPages(), pages);
        QCOMPARE(grid->grid()->model()->displayedCount() > 0, true);
        QCOMPARE(grid->loadedCustomers().size(), stored);
    }

    // A failed load tells its reason once and waits for the user: the balance refresh asks the
    // server nothing, and "Refresh" loads again.
    void failedLoad()
    {
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"status"_s},
                                             {u"status"_s, 500},
                                             {u"operation"_s, u"Customers"_s},
                                             {u"count"_s, -1}}}});
        const auto guard = qScopeGuard([this] { m_server.peer.reset(); });
        test::FeatureFixture f;
        CustomerGridOptions options = gridOptions();
        options.refreshMs = 50;
        auto *grid = new CustomerGridScreen(f.context(), options);
        QSignalSpy failed(grid->screen(), &GridScreenController::loadFailed);
        f.show(grid);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QVERIFY(!failed.first().first().toString().isEmpty());
        const int asked = m_server.peer.requestCount(u"Customers"_s);
        test::letTurnsPass();
        QTest::qWait(600); // a while in which no retry may go: longer than the refresh interval
        QCOMPARE(failed.size(), 1);
        QCOMPARE(m_server.peer.requestCount(u"Customers"_s), asked);
        QVERIFY(!grid->screen()->isLoading());
        grid->triggerCommand(u"Refresh"_s);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 2, 10000);
        QVERIFY(m_server.peer.requestCount(u"Customers"_s) > asked);
    }

    // Under 700 wide the columns fit their content after a load; at 700 they keep their widths.
    void narrowFits_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("699") << 699 << true;
        QTest::newRow("700") << 700 << false;
    }
    void narrowFits()
    {
        QFETCH(int, width);
        QFETCH(bool, fitted);
        test::FeatureFixture f({}, width);
        auto *grid = new CustomerGridScreen(f.context(), gridOptions());
        grid->setFixedWidth(width);
        f.show(grid);
        QTRY_VERIFY(!grid->screen()->isLoading() && grid->grid()->model()->displayedCount() > 0);
        const int description = grid->grid()->columnOf(u"description"_s);
        test::letTurnsPass(); // the turns in which the width would change
        QCOMPARE(grid->grid()->view()->columnWidth(description) != 200, fitted);
    }

    // Three column resizes within the saving interval store the layout once, under
    // "customerList", where the next table finds it.
    void layoutSavedOnce()
    {
        test::FeatureFixture f;
        CustomerGridScreen *grid = openGrid(f);
        QVERIFY(grid);
        GridLayoutSaver *saver = grid->screen()->layoutSaver();
        QVERIFY(saver);
        QHeaderView *header = grid->grid()->view()->horizontalHeader();
        const int code = grid->grid()->columnOf(u"code"_s);
        for (const int width : {140, 150, 160})
            header->resizeSection(code, width);
        QTRY_COMPARE(saver->saves(), 1);
        test::letTurnsPass();
        QVERIFY(!saver->timer().isActive()); // no second save on its way
        QCOMPARE(saver->saves(), 1);
        CustomerGridScreen *again = openGrid(f);
        QVERIFY(again);
        QCOMPARE(again->grid()->view()->columnWidth(again->grid()->columnOf(u"code"_s)), 160);
    }

    // Moving from an edited row saves it; Enter twice on the last column saves at once.
    void rowSaves()
    {
        test::FeatureFixture f;
        CustomerGridScreen *grid = openGrid(f);
        QVERIFY(grid);
        grid->triggerCommand(u"Edit"_s);
        QVERIFY(!grid->isLocked());
        QTableView *view = grid->grid()->view();
        const int cab = rowOf(grid->grid(), 4);
        const int mobile = grid->grid()->columnOf(u"mobile"_s);
        view->setFocus();
        view->setCurrentIndex(grid->grid()->model()->index(cab, mobile));
        grid->grid()->model()->setCell(cab, u"mobile"_s, u"0912555"_s, true);
        QVERIFY(grid->editedRow());
        QSignalSpy saved(grid, &CustomerGridScreen::rowSaved);
        view->setCurrentIndex(grid->grid()->model()->index(cab == 0 ? 1 : 0, mobile));
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(serverCustomer(m_server, 4)[u"mobile"_s].toString(), u"0912555"_s);

        // The last visible column: the first Enter only marks it, the second saves.
        int last = -1;
        for (int v = view->horizontalHeader()->count() - 1; v >= 0 && last < 0; --v)
            if (!view->isColumnHidden(view->horizontalHeader()->logicalIndex(v)))
                last = view->horizontalHeader()->logicalIndex(v);
        const int row = rowOf(grid->grid(), 5);
        view->setCurrentIndex(grid->grid()->model()->index(row, last));
        const int updates = m_server.peer.requestCount(u"CustomerUpdate"_s);
        QTest::keyClick(view, Qt::Key_Return);
        test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing may be sent
        QCOMPARE(m_server.peer.requestCount(u"CustomerUpdate"_s), updates);
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(m_server.peer.requestCount(u"CustomerUpdate"_s), updates + 1);
        QTRY_COMPARE(saved.size(), 2);
    }

    // The row's first button opens the account turnover report on the customer's account from
    // its first page; the second, and Enter, the customer's page; the third the products sold
    // to the customer.
    void rowButtons()
    {
        test::FeatureFixture f;
        Router router({{u"root"_s, u"/"_s}, {u"reportTrans"_s, u"/reportTrans"_s},
                       {u"customerDetail"_s, u"/customerDetail"_s},
                       {u"orderItemsReport"_s, u"/orderItemsReport"_s}});
        router.go(u"/"_s);
        PageContext context = f.context();
        context.router = &router;
        auto *grid = f.show(new CustomerGridScreen(context, gridOptions()));
        QTRY_VERIFY(!grid->screen()->isLoading() && grid->grid()->model()->displayedCount() > 0);
        const int cab = rowOf(grid->grid(), 4);
        FilterHolder<TransListFilter> *turnover = f.scope->read(accountTurnoverFilterProvider);
        turnover->value.page = 3;
        turnover->value.accountName = u"Someone else"_s;
        QVERIFY(grid->grid()->triggerRowAction(GridRowAction::View, cab));
        QCOMPARE(router.current().name, u"reportTrans"_s);
        QCOMPARE(turnover->value.page, 1);
        const auto cabTraders = std::find_if(grid->loadedCustomers().cbegin(), grid->loadedCustomers().cend(),
                                             [](const Customer &c) { return c.id == 4; });
        QVERIFY(cabTraders != grid->loadedCustomers().cend());
        QVERIFY(cabTraders->accountRef != 0);
        QCOMPARE(turnover->value.accountRef, cabTraders->accountRef);
        QVERIFY(turnover->value.accountName.isEmpty());

        router.go(u"/"_s);
        QVERIFY(grid->grid()->triggerRowAction(GridRowAction::Edit, cab));
        QCOMPARE(router.current().name, u"customerDetail"_s);
        QCOMPARE(router.current().extra.value<Customer>().id, 4);
        router.go(u"/"_s);
        // The third: the products sold to the customer, whatever the report was set to.
        FilterHolder<OrderItemsReportFilter> *sold = f.scope->notifier(orderItemsFilterProvider);
        sold->value.productRef = 7;
        sold->value.factorIds = {3};
        QVERIFY(grid->grid()->triggerRowAction(GridRowAction::Print, cab));
        QCOMPARE(router.current().name, u"orderItemsReport"_s);
        QCOMPARE(sold->value.customerRef, qint64(4));
        QCOMPARE(sold->value.productRef, qint64(0));
        QVERIFY(sold->value.factorIds.isEmpty());
        router.go(u"/"_s);
        QTableView *view = grid->grid()->view();
        view->setFocus();
        view->setCurrentIndex(grid->grid()->model()->index(cab, grid->grid()->columnOf(u"id"_s)));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(router.current().name, u"customerDetail"_s);
    }

    // ADD reloads the rows; UPDATE writes only the two balance cells of that row; a reload
    // first saves the row being edited.
    void savesElsewhere()
    {
        test::FeatureFixture f;
        CustomerGridScreen *grid = openGrid(f);
        QVERIFY(grid);
        grid->triggerCommand(u"Edit"_s);
        const int cab = rowOf(grid->grid(), 4);
        grid->grid()->model()->setCell(cab, u"description"_s, u"typed in the grid"_s, true);

        Customer changed = grid->loadedCustomers().at(0);
        changed.name = u"A name the grid does not take"_s;
        changed.account.debtor = 4321;
        changed.account.creditor = 12;
        ApiResult<Customer> update = ApiResultData<Customer>(changed);
        update.actionType = ActionType::UPDATE;
        f.scope->notifier(customerResultProvider)->setState(update);
        const int r = rowOf(grid->grid(), changed.id);
        QCOMPARE(gridCellNumber(grid->grid()->model()->displayedRow(r).value(u"debtor"_s)), 4321.0);
        QCOMPARE(gridCellNumber(grid->grid()->model()->displayedRow(r).value(u"creditor"_s)), 12.0);
        QVERIFY(grid->grid()->model()->displayedRow(r).value(u"name"_s).toString() != changed.name);
        QCOMPARE(grid->screen()->isLoading(), false);

        const int lists = m_server.peer.requestCount(u"Customers"_s);
        const ApiResult<Customer> created = QCoro::waitFor(
            createCustomerRecord(f.scope.get(), createCustomer({.id = 0, .name = u"Added elsewhere"_s})));
        QVERIFY(created.data());
        QTRY_COMPARE(m_server.peer.requestCount(u"Customers"_s), lists + 1);
        QTRY_VERIFY(rowOf(grid->grid(), created.data()->id) >= 0);
        // The typed description was saved before the rows were read again.
        QCOMPARE(serverCustomer(m_server, 4)[u"description"_s].toString(), u"typed in the grid"_s);
    }

    // A row the checks refuse keeps what was typed when a save elsewhere asks for a reload;
    // once the row is put right and saved, the reload comes.
    void refusedRowOutlivesReloads()
    {
        test::FeatureFixture f;
        CustomerGridScreen *grid = openGrid(f);
        QVERIFY(grid);
        grid->triggerCommand(u"Edit"_s);
        const int cab = rowOf(grid->grid(), 4);
        grid->grid()->model()->setCell(cab, u"description"_s, u"typed, not saved"_s, true);
        grid->grid()->model()->setCell(cab, u"name"_s, u"  "_s, true);
        QSignalSpy refused(grid, &CustomerGridScreen::rowRefused);

        const int lists = m_server.peer.requestCount(u"Customers"_s);
        const ApiResult<Customer> created = QCoro::waitFor(
            createCustomerRecord(f.scope.get(), createCustomer({.id = 0, .name = u"Added meanwhile"_s})));
        QVERIFY(created.data());
        QTRY_VERIFY(refused.size() >= 1);
        test::letTurnsPass();
        QTest::qWait(50); // what would have been asked by now
        QVERIFY(!grid->screen()->isLoading());
        QCOMPARE(m_server.peer.requestCount(u"Customers"_s), lists);
        const int row = rowOf(grid->grid(), 4);
        QVERIFY(row >= 0);
        QCOMPARE(grid->grid()->model()->displayedRow(row).value(u"description"_s).toString(),
                 u"typed, not saved"_s);
        QCOMPARE(grid->editedRow(), std::optional<int>(row));

        // Put right and left: saved, then the rows are read again with the new customer.
        grid->grid()->model()->setCell(row, u"name"_s, u"Cab Traders"_s, true);
        QVERIFY(QCoro::waitFor(grid->saveRow(row)));
        QCOMPARE(serverCustomer(m_server, 4)[u"description"_s].toString(), u"typed, not saved"_s);
        QTRY_COMPARE(m_server.peer.requestCount(u"Customers"_s), lists + 1);
        QTRY_VERIFY(rowOf(grid->grid(), created.data()->id) >= 0);
    }

    // The list's table view is this grid; "View" leaves it for the cards.
    void inTheList()
    {
        settingValues().customerListView = int(ListViewMode::TABLE);
        test::FeatureFixture f;
        auto *list = f.show(new CustomerListScreen(f.context(), false));
        QTRY_VERIFY(list->gridScreen() && list->gridScreen()->isVisible());
        list->gridScreen()->triggerCommand(u"View"_s);
        QCOMPARE(list->viewMode(), ListViewMode::ITEM);
        QVERIFY(list->list()->isVisible());
        QVERIFY(!list->gridScreen()->isVisible());
    }
};

QTEST_MAIN(TestCustomerGrid)
#include "test_customer_grid.moc"
