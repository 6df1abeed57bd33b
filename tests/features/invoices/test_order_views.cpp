// The order detail view and the order commands, in the program's window and router against
// the development server: an order without lines, the totals, a dialog from 600 pixels wide
// and the route below, the way back and Escape, "Edit" through the desk (an invoice with
// unsaved changes set aside), "Print" to the preview, a load that fails with "Retry", the
// commands on the rows of the orders and order-lines grids and on the cards; and pictures of
// the dialog and the page under both profiles.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "api/access_rights.h"
#include "api/session.h"
#include "app/main_window.h"
#include "app/route_table.h"
#include "core/number_format.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/lists/order_commands.h"
#include "features/invoices/lists/order_rows.h"
#include "features/invoices/screens/order_detail_page.h"
#include "features/navigation.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "models/invoice_math.h"
#include "models/user.h"
#include "widgets/choice_dialog.h"
#include "widgets/error_message_dialog.h"
#include "widgets/label_value_text.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

template<typename T> T waited(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

Product productOf(qint64 id, const QString &name, double price)
{
    Product p;
    p.id = id;
    p.name = name;
    p.price = price;
    p.value = 100;
    return p;
}

// A sale stored on the server with the lines given (name, quantity, price).
Order storedSale(QList<std::tuple<QString, double, double>> lines, const QString &about = {})
{
    Customer c;
    c.id = 4;
    c.name = u"Cab Traders"_s;
    Order o = createOrder({.customer = c, .type = TransType::Sell});
    qint64 id = 1;
    for (const auto &[name, quantity, price] : lines) {
        std::optional<OrderItem> line = newOrderLine(o, productOf(id++, name, price), quantity);
        appendOrderLine(o, *line, {});
    }
    o = recalcOrderTotals(o, {});
    o.description = about;
    const ApiResult<Order> made = waited(OrderRemoteSource().create(o));
    return made.data().value_or(Order {});
}

template<typename W> W *shownTopLevel(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<W *>(top); w && w->isVisible()
            && (name.isEmpty() || w->objectName() == name))
            return w;
    return nullptr;
}

QDialog *detailDialog()
{
    return shownTopLevel<QDialog>(u"orderDetailDialog"_s);
}

QString labelText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : u"<none>"_s;
}

QString digits(const QString &text)
{
    return toLocalDigits(currentProfile(), text);
}

// The row-actions column of the commands, then the "id" a row's record is found by.
QList<GridColumn> actionAndIdColumns(const OrderCommands &commands)
{
    GridColumn actions;
    actions.rowActions = commands.gridActions();
    GridColumn id;
    id.field = u"id"_s;
    id.type = GridColumnType::Number;
    return {actions, id};
}

} // namespace

class TestOrderViews : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;
    std::unique_ptr<test::FeatureFixture> m_f;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<MainWindow> m_window;

    // The program's window and router, and a window of the width the commands measure, over a
    // scope whose user is the admin.
    void openWindow(int width, UserAccess access = test::accessOf(u"ku"_s, AppRoles::ADMIN))
    {
        m_window.reset();
        m_router.reset();
        m_f.reset();
        FeatureServices services;
        services.userAccess = [access] { return access; };
        m_f = std::make_unique<test::FeatureFixture>(services, width);
        invoiceController(*m_f->scope).setRules({});
        m_router.reset(buildAppRouter());
        m_window = std::make_unique<MainWindow>(m_router.get(), m_f->scope.get(), appPages());
        m_window->resize(qMax(width, 1280), 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_window->currentPage());
        // A home page built for a wide window holds the program's window wider than 600: the
        // width that decides is that of a window of its own.
        m_f->window->resize(width, 800);
        m_f->window->show();
    }

    PageContext context() const
    {
        return {m_f->scope.get(), m_router.get(), m_router->current(), m_f->window.get(),
                m_f->window.get()};
    }

    InvoiceController &desk() { return invoiceController(*m_f->scope); }

    OrderDetailPage *routedDetail() const
    {
        return qobject_cast<OrderDetailPage *>(m_window->currentPage());
    }

    // The detail's content once the invoice has loaded.
    static bool loaded(OrderDetailPage *page)
    {
        return page && page->menuButton()->isEnabled();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::applyApplicationLook();
    }
    void init()
    {
        m_server.freshDatabase();
        test::useProfile(u"en"_s); // the Kurdish profile
        initDefaultAccessMap();
        Profile owner = guestProfile();
        owner.username = u"owner"_s;
        owner.appRole = AppRoles::ADMIN;
        setCurrentUser(owner);
        setAuthenticated();
        // Signing out at the end of a test leaves the client without the session.
        sessionToken().setAccessToken(test::PeerServer::token());
        buildGraphQLClient();
    }
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible())
                d->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_window.reset();
        m_router.reset();
        m_f.reset();
        setSignedOut();
        setCurrentUser(guestProfile());
    }

    // ---- The view ----

    void anOrderWithoutLinesShowsZeroItems()
    {
        const Order empty = storedSale({});
        QVERIFY(empty.id > 0);
        openWindow(1280);
        pushRoute(*m_router, routes::orderDetail, empty);
        QTRY_VERIFY(loaded(routedDetail()));
        OrderDetailPage *page = routedDetail();
        QCOMPARE(labelText(page, u"orderLineCount"_s), digits(u"0"_s));
        QCOMPARE(labelText(page, u"orderLineWord"_s), (Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s}.str()));
        QVERIFY(page->findChildren<QWidget *>(u"orderDetailLine"_s).isEmpty());
        QCOMPARE(labelText(page, u"orderDescription"_s), QString());
        QVERIFY(!page->inDialog());
    }

    void theLinesAndTotalsAsStored()
    {
        const Order sale = storedSale({{u"Tea"_s, 3, 100}, {u"Coffee"_s, 1, 250}},
                                      u"Deliver before noon"_s);
        openWindow(1280);
        pushRoute(*m_router, routes::orderDetail, sale);
        QTRY_VERIFY(loaded(routedDetail()));
        OrderDetailPage *page = routedDetail();
        QCOMPARE(labelText(page, u"orderLineCount"_s), digits(u"2"_s));
        QCOMPARE(page->findChildren<QWidget *>(u"orderDetailLine"_s).size(), 2);
        QVERIFY(labelText(page, u"orderNumber"_s).endsWith(u"    #"_s + digits(QString::number(sale.id))));
        QCOMPARE(labelText(page, u"orderCustomer"_s), u"Cab Traders"_s);
        QCOMPARE(labelText(page, u"orderDescription"_s), u"Deliver before noon"_s);
        const QList<std::pair<QString, double>> totals {{u"sumBox"_s, sale.sumPrice},
                                                         {u"realSumBox"_s, sale.realsum},
                                                         {u"remainBox"_s, sale.remainAmount}};
        QCOMPARE(sale.sumPrice, 550.0);
        for (const auto &[name, value] : totals) {
            auto *box = page->findChild<LabelValueText *>(name);
            QVERIFY2(box, qPrintable(name));
            QCOMPARE(box->value(), digits(formatAmount(value)));
        }
        QCOMPARE(page->menuButton()->toolTip(), (Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s}.str()));
    }

    void aLoadThatFailsShowsWhyWithRetry()
    {
        const Order sale = storedSale({{u"Tea"_s, 1, 100}});
        openWindow(1280);
        m_server.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                         {u"operation"_s, u"Order"_s},
                                                         {u"message"_s, u"boom"_s}}}});
        pushRoute(*m_router, routes::orderDetail, sale);
        OrderDetailPage *page = nullptr;
        QTRY_VERIFY((page = routedDetail()));
        const auto shownPanel = [page]() -> LoadErrorPanel * {
            for (LoadErrorPanel *p : page->findChildren<LoadErrorPanel *>())
                if (p->isVisible() && !p->errorText().isEmpty())
                    return p;
            return nullptr;
        };
        LoadErrorPanel *panel = nullptr;
        QTRY_VERIFY((panel = shownPanel()));
        QVERIFY(panel->errorText().contains(u"boom"_s));
        QVERIFY(!page->menuButton()->isEnabled());
        QTest::mouseClick(panel->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(loaded(routedDetail()));
        QCOMPARE(labelText(routedDetail(), u"orderLineCount"_s), digits(u"1"_s));
    }

    // ---- Where it opens ----

    void aDialogFrom600WideTheRouteBelow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("dialogWidth"); // 0: the route
        QTest::newRow("600") << 600 << 600;
        QTest::newRow("599") << 599 << 0;
        QTest::newRow("1000") << 1000 << 700;
    }
    void aDialogFrom600WideTheRouteBelow()
    {
        QFETCH(int, width);
        QFETCH(int, dialogWidth);
        const Order sale = storedSale({{u"Tea"_s, 2, 100}});
        openWindow(width);
        // From the row of an orders grid, as a report shows it.
        OrderGridPages pages(nullptr);
        pages.filter().customerRef = 4;
        const ReportPageResult rows = waited(pages.loadNext());
        QVERIFY(!rows.error);
        DataGrid grid;
        const OrderCommands commands = orderCommands(context(), &grid, OrderCommandSurface::OrdersGrid);
        QCOMPARE(commands.gridActions(), GridRowActions(GridRowAction::View) | GridRowAction::Edit
                     | GridRowAction::Delete | GridRowAction::Print);
        grid.setColumns(actionAndIdColumns(commands));
        grid.model()->setRows(rows.rows);
        connectOrderGridCommands(&grid, &pages, commands);
        int row = -1;
        for (int i = 0; i < grid.model()->rowCount(); ++i)
            if (grid.model()->displayedRow(i).value(u"id"_s).toLongLong() == sale.id)
                row = i;
        QVERIFY(row >= 0);
        QVERIFY(grid.triggerRowAction(GridRowAction::View, row));
        if (dialogWidth) {
            QDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = detailDialog()));
            QCOMPARE(dialog->width(), dialogWidth);
            auto *page = dialog->findChild<OrderDetailPage *>();
            QTRY_VERIFY(loaded(page));
            QVERIFY(page->inDialog());
            QCOMPARE(m_router->current().name, u"root"_s);
            // The way back closes the dialog, and nothing else.
            QTest::mouseClick(page->findChild<QToolButton *>(u"back"_s), Qt::LeftButton);
            QTRY_VERIFY(!detailDialog());
            QCOMPARE(m_router->current().name, u"root"_s);
            // Escape does too.
            QVERIFY(grid.triggerRowAction(GridRowAction::View, row));
            QTRY_VERIFY((dialog = detailDialog()));
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTRY_VERIFY(!detailDialog());
        } else {
            QTRY_COMPARE(m_router->current().name, u"orderDetail"_s);
            QTRY_VERIFY(loaded(routedDetail()));
            QVERIFY(!detailDialog());
            QCOMPARE(routedDetail()->state().orderId, sale.id);
            QTest::mouseClick(routedDetail()->findChild<QToolButton *>(u"back"_s), Qt::LeftButton);
            QTRY_COMPARE(m_router->current().name, u"root"_s);
            QVERIFY(grid.triggerRowAction(GridRowAction::View, row));
            QTRY_COMPARE(m_router->current().name, u"orderDetail"_s);
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
            QTRY_COMPARE(m_router->current().name, u"root"_s);
        }
    }

    void aUserWhoMayNotReadTheKindIsShownNothing()
    {
        const Order sale = storedSale({{u"Tea"_s, 1, 100}});
        // A seller who may read pre-invoices only.
        openWindow(1280, test::accessOf(u"ku"_s, AppRoles::SELLER,
                                        {{TransType::PreSell, Act::ReadOwner}}));
        QVERIFY(!showOrderDetail(context(), sale));
        QVERIFY(!detailDialog());
    }

    // ---- Edit and print ----

    void editSetsAnUnsavedInvoiceAside()
    {
        const Order sale = storedSale({{u"Tea"_s, 3, 100}});
        openWindow(1280);
        // An invoice open on the desk with a line not yet saved.
        Customer c;
        c.id = 5;
        desk().setOrderAndRefresh(createOrder({.customer = c, .type = TransType::Sell}), true);
        waited(desk().addProduct(productOf(2, u"Coffee"_s, 250)));
        const qint64 unsaved = invoiceKey(desk().order());
        QVERIFY(desk().order().change);

        QDialog *dialog = showOrderDetail(context(), sale);
        QVERIFY(dialog);
        auto *page = dialog->findChild<OrderDetailPage *>();
        QTRY_VERIFY(loaded(page));
        QTest::mouseClick(page->menuButton(), Qt::LeftButton);
        QDialog *sheet = nullptr;
        QTRY_VERIFY((sheet = shownTopLevel<QDialog>(u"orderDetailSheet"_s)));
        QVERIFY(sheet->findChild<QPushButton *>(u"sheetPrint"_s));
        QTest::mouseClick(sheet->findChild<QPushButton *>(u"sheetEdit"_s), Qt::LeftButton);
        QTRY_COMPARE(desk().order().id, sale.id);
        QVERIFY(desk().holdsUnsaved(unsaved));
        QCOMPARE(desk().order().items.size(), qsizetype(1));
        QCOMPARE(m_f->scope->notifier(navigationStackProvider)->state(), u"entry"_s);
        // The sheet closed; the detail stays where it was.
        QTRY_VERIFY(!shownTopLevel<QDialog>(u"orderDetailSheet"_s));
        QVERIFY(detailDialog());
    }

    void printFromTheDetailDialogOpensThePreview()
    {
        const Order sale = storedSale({{u"Tea"_s, 2, 100}});
        openWindow(1280);
        QDialog *dialog = showOrderDetail(context(), sale);
        QVERIFY(dialog);
        auto *page = dialog->findChild<OrderDetailPage *>();
        QTRY_VERIFY(loaded(page));
        QDialog *sheet = page->openSheet();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->findChild<QPushButton *>(u"sheetPrint"_s), Qt::LeftButton);
        // The preview is a route of the window: the dialog steps aside for it.
        QTRY_VERIFY(!detailDialog());
        QTRY_COMPARE_WITH_TIMEOUT(m_router->current().name, u"printViewer"_s, 10000);
    }

    // The detail's delete goes through the invoices' one removal path: offered only with the
    // delete right on the invoice's type; once the invoice is gone the view closes.
    void deleteFromTheDetailRemovesTheInvoiceAndCloses()
    {
        const Order sale = storedSale({{u"Tea"_s, 2, 100}});
        openWindow(1280, test::accessOf(u"ku"_s, AppRoles::SELLER,
                                        {{TransType::Sell, Act::Read}}));
        QDialog *dialog = showOrderDetail(context(), sale);
        QVERIFY(dialog);
        auto *page = dialog->findChild<OrderDetailPage *>();
        QTRY_VERIFY(loaded(page));
        QDialog *sheet = page->openSheet();
        QVERIFY(sheet);
        QVERIFY(!sheet->findChild<QPushButton *>(u"sheetDelete"_s));
        sheet->reject();
        dialog->reject();

        openWindow(1280);
        dialog = showOrderDetail(context(), sale);
        QVERIFY(dialog);
        page = dialog->findChild<OrderDetailPage *>();
        QTRY_VERIFY(loaded(page));
        sheet = page->openSheet();
        QVERIFY(sheet);
        auto *remove = sheet->findChild<QPushButton *>(u"sheetDelete"_s);
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        ChoiceDialog *asked = nullptr;
        QTRY_VERIFY((asked = shownTopLevel<ChoiceDialog>(QString())));
        asked->button(ChoiceDialog::Yes)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!detailDialog(), 10000);
        QCOMPARE(test::serverCount(m_server.peer, u"orders"_s, u"id"_s, QJsonValue(sale.id)), 0);
    }

    void theCardsEditPublishesTheLoadAndTheGridClosesItsReport()
    {
        const Order sale = storedSale({{u"Tea"_s, 1, 100}});
        openWindow(1280);
        // The card way: the load goes out on the desk's result.
        const OrderCommands cards = orderCommands(context(), m_window.get(), OrderCommandSurface::OrderCard);
        cards.edit(sale);
        QTRY_COMPARE(desk().order().id, sale.id);
        const ApiResult<Order> published = m_f->scope->notifier(orderResultProvider)->state();
        QCOMPARE(published.actionType, ActionType::GET);
        QCOMPARE(published.data()->id, sale.id);

        // The grid way from a report on top: the report closes, the page beneath does not.
        const Order other = storedSale({{u"Coffee"_s, 1, 250}});
        m_router->pushNamed(u"about"_s, {}, {});
        QTRY_COMPARE(m_router->current().name, u"about"_s);
        const OrderCommands grid = orderCommands(context(), m_window.get(), OrderCommandSurface::OrdersGrid);
        grid.edit(other);
        QTRY_COMPARE(desk().order().id, other.id);
        QTRY_COMPARE(m_router->current().name, u"root"_s);
        grid.edit(sale);
        QTRY_COMPARE(desk().order().id, sale.id);
        QCOMPARE(m_router->stack().size(), 1);
    }

    void printOpensThePreviewAFailureSaysWhy()
    {
        const Order sale = storedSale({{u"Tea"_s, 1, 100}});
        openWindow(1280);
        const OrderCommands grid = orderCommands(context(), m_window.get(), OrderCommandSurface::OrdersGrid);
        grid.print(sale);
        QTRY_COMPARE_WITH_TIMEOUT(m_router->current().name, u"printViewer"_s, 10000);
        m_router->pop();
        QTRY_COMPARE(m_router->current().name, u"root"_s);
        // An invoice the server no longer has: the error, and no preview.
        Order gone = sale;
        gone.id = 987654;
        grid.print(gone);
        ErrorMessageDialog *error = nullptr;
        QTRY_VERIFY((error = shownTopLevel<ErrorMessageDialog>({})));
        QVERIFY(!error->message().isEmpty());
        error->reject();
        QCOMPARE(m_router->current().name, u"root"_s);
        // The lines grid offers no print and no delete.
        const OrderCommands lines = orderCommands(context(), m_window.get(), OrderCommandSurface::OrderLinesGrid);
        QCOMPARE(lines.gridActions(), GridRowActions(GridRowAction::View) | GridRowAction::Edit);
    }

    void theLinesGridAndCardsActOnTheLinesOrder()
    {
        const Order sale = storedSale({{u"Tea"_s, 1, 100}});
        openWindow(1280);
        // The lines of the sale as the order-lines report loads them, each with its order.
        OrderItemGridPages pages(nullptr);
        pages.filter().factorIds = {sale.id};
        const ReportPageResult rows = waited(pages.loadNext());
        QVERIFY(!rows.error);
        QCOMPARE(rows.rows.size(), qsizetype(1));
        QCOMPARE(pages.filter().aggregation, 0);
        DataGrid grid;
        const OrderCommands commands
            = orderCommands(context(), &grid, OrderCommandSurface::OrderLinesGrid);
        grid.setColumns(actionAndIdColumns(commands));
        grid.model()->setRows(rows.rows);
        connectOrderItemGridCommands(&grid, &pages, commands);
        QVERIFY(grid.triggerRowAction(GridRowAction::View, 0));
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = detailDialog()));
        QCOMPARE(dialog->findChild<OrderDetailPage *>()->state().orderId, sale.id);
        dialog->reject();
        QTRY_VERIFY(!detailDialog());
        // A card's line without its order does nothing; with it, the order's detail.
        OrderItem bare = sale.items.first();
        runOnLineOrder(commands.view, bare);
        test::letTurnsPass();
        QTest::qWait(300); // a while in which no detail may open
        QVERIFY(!detailDialog());
        bare.order = Nested<Order>(sale);
        runOnLineOrder(commands.view, bare);
        QTRY_VERIFY(detailDialog());
    }

    // ---- Pictures ----

    void pictures_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("width");
        // The Kurdish profile is the one of locale "en".
        for (const QString &p : {u"en"_s, u"fa"_s}) {
            QTest::newRow(qPrintable(p + u" 600 dialog"_s)) << p << 600;
            QTest::newRow(qPrintable(p + u" 599 page"_s)) << p << 599;
        }
    }
    void pictures()
    {
        QFETCH(QString, profile);
        QFETCH(int, width);
        const Order sale = storedSale({{u"چای سبز"_s, 3, 1250}, {u"قهوه"_s, 1, 42000}},
                                      u"تحویل پیش از ظهر"_s);
        openWindow(width);
        // After the window, which takes the language of the stored preferences.
        test::useProfile(profile);
        test::applyApplicationLook();
        QDialog *dialog = showOrderDetail(context(), sale);
        QWidget *shot = nullptr;
        if (width >= kOrderDetailDialogMinWidth) {
            QVERIFY(dialog);
            QTRY_VERIFY(loaded(dialog->findChild<OrderDetailPage *>()));
            shot = dialog;
        } else {
            QVERIFY(!dialog);
            QTRY_VERIFY(loaded(routedDetail()));
            // The page as a window of 599 shows it.
            m_router->pop();
            PageContext narrow = context();
            auto *page = m_f->show(new OrderDetailPage(narrow, sale));
            QTRY_VERIFY(loaded(page));
            QCOMPARE(m_f->window->width(), width);
            shot = m_f->window.get();
        }
        test::letTurnsPass();
        QCOMPARE(shot->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(currentProfile().localeCode, profile);
        const QString name = u"order_detail_%1_%2"_s.arg(width >= 600 ? u"dialog"_s : u"page"_s,
                                                          currentProfile().editionCode);
        QVERIFY(shot->grab().save(test::screenshotPath(name)));
        KV_VERIFY_LOOK(shot, {.dataTexts = {u"Cab Traders"_s}});
    }
};

QTEST_MAIN(TestOrderViews)
#include "test_order_views.moc"
