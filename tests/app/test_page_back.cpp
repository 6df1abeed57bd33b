// Every routed page can be left with the mouse: its back control leads where Escape does.

#include "../support/feature_fixture.h"
#include "api/access_rights.h"
#include "api/session.h"
#include "app/main_window.h"
#include "app/route_error_page.h"
#include "app/route_table.h"
#include "features/access_refused_page.h"
#include "features/feature_page.h"
#include "features/home/home_page.h"
#include "features/more/more_menu.h"
#include "features/navigation.h"
#include "features/signin/sign_in_page.h"
#include "features/pending_page.h"
#include "features/route_extras.h"
#include "models/order.h"
#include "models/user.h"
#include "platform/notify/received_action.h"

#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

class TestPageBack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        test::useProfile(u"fa"_s);
        initDefaultAccessMap();
        Profile owner = guestProfile();
        owner.username = u"owner"_s;
        owner.appRole = AppRoles::ADMIN;
        setCurrentUser(owner);
        setAuthenticated();
    }
    void cleanup()
    {
        setSignedOut();
        setCurrentUser(guestProfile());
    }

    void backControlLeavesThePage_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("extra");
        QTest::newRow("settings") << u"setting"_s << QVariant();
        QTest::newRow("about") << u"about"_s << QVariant();
        QTest::newRow("pending route") << u"cashrec"_s << QVariant();
        QTest::newRow("access editor, first step") << u"roles"_s << QVariant();
        QTest::newRow("print settings") << u"invoceSettings"_s << QVariant();
        QTest::newRow("new customer") << u"customerForm"_s << QVariant();
        QTest::newRow("a customer's page")
            << u"customerDetail"_s
            << QVariant::fromValue(createCustomer({.id = 3, .name = u"Three"_s}));
        // No server answers here: the account loads, then shows its error.
        QTest::newRow("existing account, loading or failed")
            << u"signUpInfo"_s << QVariant::fromValue([] {
                   Customer c;
                   c.id = 3;
                   return c;
               }());
    }
    void backControlLeavesThePage()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, extra);
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services);
        std::unique_ptr<Router> router(buildAppRouter());
        MainWindow window(router.get(), f.scope.get(), appPages());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        router->pushNamed(route, {}, extra);
        QCOMPARE(router->current().name, route);
        auto *back = window.currentPage()->findChild<QToolButton *>(u"back"_s);
        QVERIFY(back);
        QVERIFY(back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        // The print settings leave once their save has the server's answer.
        QTRY_COMPARE(router->current().name, u"root"_s);
        QCOMPARE(router->stack().size(), 1);
    }

    // The pages with nothing behind them and the home page's panes stand on the same base,
    // untitled: no back control, the base's body, busy and error states. Escape on the
    // sign-in page with nothing below it leaves it where it is.
    void rootPagesAndPanesStandOnTheBase()
    {
        FeatureServices services;
        services.userAccess = [] { return test::accessOf(u"fa"_s, AppRoles::ADMIN); };
        test::FeatureFixture f(services, 1280);
        std::unique_ptr<Router> router(buildAppRouter());
        MainWindow window(router.get(), f.scope.get(), appPages());
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first window fits the test screen (800 × 600), so its home page was laid out
        // narrow: the home page made again, now that the window is 1 280 wide.
        window.resize(1280, 800);
        QTRY_COMPARE(window.width(), 1280);
        router->go(u"/login"_s);
        router->go(u"/"_s);
        auto *home = qobject_cast<HomePage *>(window.currentPage());
        QVERIFY(home);
        QVERIFY(!home->titleBar());
        for (const QToolButton *back : home->findChildren<QToolButton *>(u"back"_s))
            QVERIFY(!back->isVisibleTo(home));
        // Every pane of the wide set-up, the other features' ones included.
        QStringList panes = home->state()->paneKeys();
        panes.removeAt(HomePageState::connectionIndex());
        panes.move(0, panes.size() - 1);
        for (const QString &key : std::as_const(panes)) {
            setCurrentPage(*f.scope, key);
            QCOMPARE(home->state()->tabName(), key);
            auto *pane = qobject_cast<FeaturePage *>(home->currentPane());
            QVERIFY2(pane, qPrintable(key + u": "_s + QString::fromLatin1(home->currentPane()->metaObject()->className())));
            QVERIFY2(!pane->titleBar() || !pane->titleBar()->isVisibleTo(home), qPrintable(key));
        }
        MoreMenuPage *more = nullptr;
        QTRY_VERIFY((more = home->findChild<MoreMenuPage *>()));
        QVERIFY(!more->titleBar());
        QVERIFY(!more->tiles().isEmpty());

        setSignedOut();
        router->go(u"/login"_s);
        auto *signIn = qobject_cast<SignInPage *>(window.currentPage());
        QVERIFY(signIn);
        QVERIFY(!signIn->titleBar());
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(window.currentPage(), signIn);
        QCOMPARE(router->current().name, u"login"_s);
    }

    // Every declared route, opened through the router, shows a FeaturePage with its back
    // control: for the owner a route that builds a page of its own shows that page, not the
    // pending or the error page; for a seller the refusals too. The home page and the
    // sign-in page have nothing behind them.
    void everyRoutedPageIsAFeaturePage_data()
    {
        QTest::addColumn<AppRoles>("role");
        QTest::newRow("owner") << AppRoles::ADMIN;
        QTest::newRow("seller") << AppRoles::SELLER;
    }
    void everyRoutedPageIsAFeaturePage()
    {
        QFETCH(AppRoles, role);
        FeatureServices services;
        services.userAccess = [role] { return test::accessOf(u"fa"_s, role); };
        test::FeatureFixture f(services);
        std::unique_ptr<Router> router(buildAppRouter());
        MainWindow window(router.get(), f.scope.get(), appPages());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The routes whose page needs the value it is opened with.
        const QHash<QString, QVariant> extras = {
            {u"notificationPage"_s, QVariant::fromValue(ReceivedAction {})},
            {u"imagePicker"_s, QVariant::fromValue(UploadRequest {})},
            {u"catalog"_s, QVariant::fromValue(QList<Product> {})},
            {u"barcode"_s, QVariant::fromValue(QList<Product> {})},
            {u"productDetail"_s, QVariant::fromValue(Product {})},
            {u"productForm"_s, QVariant::fromValue(Product {})},
            {u"printViewer"_s, QVariant::fromValue(PrintRequest {})},
            {u"trackmap"_s, QVariant::fromValue(Customer {})},
            {u"orderDetail"_s, QVariant::fromValue(Order {})},
            {u"sms"_s, QVariant::fromValue(QList<Customer> {})},
            {u"galleryViewer"_s, QVariant::fromValue(QList<Imagex> {})},
        };
        int built = 0;
        int refused = 0;
        for (const RouteDeclaration &route : appRoutes()) {
            if (route.name == u"root"_s || route.name == u"home"_s || route.name == u"login"_s)
                continue;
            router->go(u"/"_s);
            router->pushNamed(route.name, {}, extras.value(route.name));
            QCOMPARE(router->current().name, route.name);
            QWidget *shown = window.currentPage();
            auto *page = qobject_cast<FeaturePage *>(shown);
            QVERIFY2(page, qPrintable(route.name));
            auto *back = page->titleBar()->findChild<QToolButton *>(u"back"_s);
            QVERIFY2(back && back->isVisible(), qPrintable(route.name));
            if (qobject_cast<AccessRefusedPage *>(page)) {
                ++refused;
            } else if (route.page) {
                QVERIFY2(!qobject_cast<RouteErrorPage *>(page), qPrintable(route.name));
                QVERIFY2(!qobject_cast<PendingPage *>(page), qPrintable(route.name));
                ++built;
            }
        }
        if (role == AppRoles::ADMIN) {
            QCOMPARE(refused, 0);
            // Settings, print settings, the two account pages, the access editor, About, the
            // notification, the scanner and the uploader at least.
            QVERIFY(built >= 9);
        } else {
            QVERIFY(refused > 0);
        }
    }
};

QTEST_MAIN(TestPageBack)
#include "test_page_back.moc"
