/*
 * Checks the application's routes from their declarations to the built pages. The router turns a
 * location into a stack of states and redirects by the sign-in status; routeScreen() then decides
 * from a state and the user's rights whether a screen opens, is refused or fails, and with which
 * arguments; appPages() gives the builder that makes the widget. The tests enter at each of these
 * steps, some with a real router and window, others with a state made by hand. Current user,
 * rights table and sign-in status are shared by the whole process, so a test sets what it needs
 * first and puts the guest back after signing someone in.
 */
#include "app/route_table.h"

#include "app/main_window.h"
#include "features/routes.h"

#include "../support/feature_fixture.h"
#include "api/access_rights.h"
#include "features/access_refused_page.h"
#include "features/more/more_menu.h"
#include "features/pending_page.h"
#include "features/route_extras.h"
#include "features/route_screens.h"
#include "features/shared_providers.h"
#include "models/order.h"
#include "models/product.h"
#include "models/production.h"
#include "models/settle.h"
#include "platform/notify/received_action.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Sets the current user only. The sign-in status stays as it is, so a test that goes through the
// router calls setAuthenticated() as well. Starting from the guest's profile keeps fields of an
// earlier user, such as mustChangePassword, from carrying over.
void signInAs(AppRoles role)
{
    Profile user = guestProfile();
    user.username = u"user"_s;
    user.appRole = role;
    setCurrentUser(user);
}

// accessByRole() and accessOfAScopeFollowsTheSession() loop over this list, so a role missing here
// is not tested by them.
const QList<AppRoles> allRoles {AppRoles::GUEST,       AppRoles::CUSTOMER, AppRoles::VISITOR,
                                AppRoles::SELLER,      AppRoles::STOREKEEPER,
                                AppRoles::DISTRIBUTOR, AppRoles::CASHER,   AppRoles::MANAGER,
                                AppRoles::ADMIN};

// Makes by hand the state that routeScreen() takes, without a router. The location is simply the
// name after a slash, which is not always the path in the table: notificationPage has the path
// /notification-page.
RouterState stateOf(const QString &route, const QVariant &extra = {})
{
    RouterState state;
    state.name = route;
    state.location = u"/"_s + route;
    state.extra = extra;
    // The home route carries a tab in its path, and "entry" is one that the route accepts.
    if (route == u"home"_s)
        state.pathParameters.insert(u"tab"_s, u"entry"_s);
    return state;
}

// The fixed id 12 is what the orderDetail row of screenArguments_data() expects as its orderId.
Order orderOf(TransType type)
{
    Order order;
    order.id = 12;
    order.type = type;
    return order;
}

// Whether a value of type V can be pushed to the route: a push with a value of another type
// does not compile.
template<typename R, typename V>
constexpr bool pushes = requires(Router &router, const R &route, V value)
{
    // The requires-expression only asks whether the call is well formed; nothing is pushed. The
    // answer can be false, instead of a compile error, only as long as pushRoute() turns wrong
    // types away in its declaration and not inside its body.
    pushRoute(router, route, value);
};
template<typename R> constexpr bool pushesNothing = requires(Router &router, const R &route)
{
    // The same question for a push without a value, which is right only for routes that can open
    // with nothing.
    pushRoute(router, route);
};

using AccountRoute = decltype(routes::signUpInfo);
using AboutRoute = decltype(routes::about);
using NotificationRoute = decltype(routes::notificationPage);
using DocRoute = decltype(routes::doc);
// These checks run at compile time, so a broken one stops the build of this test before a single
// function runs.
static_assert(pushes<AccountRoute, Customer>);
static_assert(pushes<AccountRoute, std::optional<Customer>>);
static_assert(!pushes<AccountRoute, Product>);
// A QVariant can hold a value of any type, so accepting it here would get round the type check of
// the typed push.
static_assert(!pushes<AccountRoute, QVariant>);
static_assert(pushesNothing<AboutRoute>);
static_assert(!pushes<AboutRoute, Customer>);
// The notification page cannot open without its action, so a push that leaves it out must not
// compile.
static_assert(!pushesNothing<NotificationRoute>);
static_assert(!pushes<NotificationRoute, QString>);
// The doc route takes two kinds of value, a whole document or just its id, and still refuses a
// record of another type.
static_assert(pushes<DocRoute, Doc>);
static_assert(pushes<DocRoute, qint64>);
static_assert(!pushes<DocRoute, Customer>);

} // namespace

// cleanup() takes back the sign-in status alone. A test that changes the current user sets the
// guest again itself, and a test that depends on the rights table loads the defaults before it
// starts.
class TestRouteTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A route declared by two features would open whichever comes first.
    void eachRouteDeclaredOnce()
    {
        // The message of the check names the route that was declared twice.
        QSet<QString> names;
        for (const RouteDeclaration &route : appRoutes()) {
            QVERIFY2(!names.contains(route.name), qPrintable(route.name));
            names.insert(route.name);
        }
    }

    // Runs after each data row too. The signed-out rows of resolve() rely on it: they do not sign
    // out themselves.
    void cleanup()
    {
        AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticated);
    }

    // A scope whose services give no access reads the session's user and rights table, as
    // the route check does, so a test that signs a user in sees the same on both.
    void accessOfAScopeFollowsTheSession()
    {
        initDefaultAccessMap();
        // The fixture gets no services, which is the case where the access falls back to the
        // session.
        test::FeatureFixture f;
        for (AppRoles role : allRoles) {
            signInAs(role);
            // Read again for each role, because the session's user has just changed.
            const UserAccess access = currentUserAccess(*f.scope);
            QCOMPARE(access.role, role);
            // hasAccess is a callable held in the value, so it is checked to be set before the
            // loop below calls it.
            QVERIFY(access.hasAccess);
            // Compares the scope's answer with that of the free function hasAccess(), which reads
            // the session. A right that is refused on both sides counts as agreement too.
            for (const auto &[part, act] : {std::pair {TransType::Sell, Act::Create},
                                            std::pair {TransType::Product, Act::FULL}})
                QCOMPARE(access.hasAccess(part, act), hasAccess(part, act));
        }
        signInAs(AppRoles::GUEST);
    }

    // The route check reads the user of the page's scope, as the menus do: a scope whose
    // services say SELLER is refused what only ADMIN opens, whoever currentUser() is, and
    // its "more" menu offers no access editor; a right only ADMIN holds is refused to a
    // manager unless its rights grant it.
    void routeCheckReadsTheScopesUser_data()
    {
        // In each row the session's role would give the opposite answer to the scope's, so a check
        // that read the session by mistake would fail. The first row, for example, has a seller in
        // the scope and an administrator in the session, and the route must stay closed.
        QTest::addColumn<AppRoles>("scopeRole");
        QTest::addColumn<bool>("granted"); // the rights give the admin-only right
        QTest::addColumn<AppRoles>("sessionRole");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("opens");
        QTest::newRow("seller, the owner's route")
            << AppRoles::SELLER << false << AppRoles::ADMIN << u"roles"_s << false;
        QTest::newRow("seller, an admin-only right")
            << AppRoles::SELLER << false << AppRoles::ADMIN << u"reportHistory"_s << false;
        // Under the default rights a manager does open reportHistory, as accessByRole_data()
        // lists. Here the scope brings its own rights with nothing granted, so the route is
        // refused.
        QTest::newRow("manager, an admin-only right")
            << AppRoles::MANAGER << false << AppRoles::ADMIN << u"reportHistory"_s << false;
        // The session's guest could not open this route; the right granted in the scope alone
        // makes the difference.
        QTest::newRow("seller granted the admin-only right")
            << AppRoles::SELLER << true << AppRoles::GUEST << u"reportHistory"_s << true;
        QTest::newRow("owner, the owner's route")
            << AppRoles::ADMIN << false << AppRoles::SELLER << u"roles"_s << true;
        QTest::newRow("owner, an admin-only right")
            << AppRoles::ADMIN << false << AppRoles::SELLER << u"reportHistory"_s << true;
    }
    void routeCheckReadsTheScopesUser()
    {
        QFETCH(AppRoles, scopeRole);
        QFETCH(bool, granted);
        QFETCH(AppRoles, sessionRole);
        QFETCH(QString, route);
        QFETCH(bool, opens);
        initDefaultAccessMap();
        signInAs(sessionRole);
        setAuthenticated();
        FeatureServices services;
        // The values are captured by copy, and the access is worked out whenever the scope asks
        // for it.
        services.userAccess = [scopeRole, granted] {
            // Both branches of the conditional need the same type, so the empty list spells its
            // type out. The one right granted is reading Flags, the right that opens
            // reportHistory.
            return test::accessOf(u"fa"_s, scopeRole,
                                  granted ? QList {std::pair {TransType::Flags, Act::Read}}
                                          : QList<std::pair<TransType, Act>> {});
        };
        test::FeatureFixture f(services);
        std::unique_ptr<Router> router(buildAppRouter());
        MainWindow window(router.get(), f.scope.get(), appPages());
        router->pushNamed(route);
        // A refusal does not redirect: the router stays on the route that was asked for, and only
        // the page shown there differs.
        QCOMPARE(router->current().name, route);
        // The page in the window and the outcome of routeScreen() below must tell the same story
        // for the same scope.
        QCOMPARE(!qobject_cast<AccessRefusedPage *>(window.currentPage()), opens);
        QCOMPARE(
            routeScreen(appRoutes(), router->current(), true, currentUserAccess(*f.scope)).outcome
                == RouteScreen::Outcome::Refused,
            !opens);
        // The menu of the same scope: the access editor is offered to the owner only.
        if (route == u"roles"_s) {
            // The menu is built from the same scope, so it must hide the tile for a route that the
            // check would refuse.
            MoreMenuPage menu(f.context(), true);
            QCOMPARE(menu.tile(MoreEntry::access) != nullptr, opens);
        }
        setCurrentUser(guestProfile());
    }

    // Pins the size of the table and a few of its entries. The root comes first with the path "/".
    void table()
    {
        const auto routes = appRouteTable();
        // A new route changes this number, the count of distinct names below and the number of
        // rows that accessByRole_data() requires.
        QCOMPARE(routes.size(), 66);
        QCOMPARE(routes.first().name, u"root"_s);
        QCOMPARE(routes.first().path, u"/"_s);
        QSet<QString> names;
        QHash<QString, QString> paths;
        for (const auto &r : routes) {
            names.insert(r.name);
            paths.insert(r.name, r.path);
        }
        QCOMPARE(names.size(), 66);
        // Name and path are separate things: this route's path is spelled with a hyphen, while the
        // one below matches its name.
        QCOMPARE(paths.value(u"notificationPage"_s), u"/notification-page"_s);
        QCOMPARE(paths.value(u"about"_s), u"/about"_s);
    }

    // The column "location" is what the router is asked for and "shown" is where it ends up. An
    // empty route name goes with an error, since no route matched.
    void resolve_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("error");
        // Signed out, the root leads to the sign-in page.
        QTest::newRow("out, root") << false << u"/"_s << u"/login"_s << u"login"_s << false;
        QTest::newRow("out, signUpInfo")
            << false << u"/signUpInfo"_s << u"/login"_s << u"login"_s << false;
        // The sign-up page is open both signed out and signed in, so neither status redirects away
        // from it.
        QTest::newRow("out, signUp stays")
            << false << u"/signUp"_s << u"/signUp"_s << u"signUp"_s << false;
        // The query takes no part in the matching but stays in the location shown.
        QTest::newRow("out, login with query")
            << false << u"/login?x=1"_s << u"/login?x=1"_s << u"login"_s << false;
        // Signed in, the sign-in page has no purpose and gives way to the root.
        QTest::newRow("in, login goes root") << true << u"/login"_s << u"/"_s << u"root"_s << false;
        QTest::newRow("in, signUp stays")
            << true << u"/signUp"_s << u"/signUp"_s << u"signUp"_s << false;
        QTest::newRow("in, home entry tab")
            << true << u"/home/entry"_s << u"/home/entry"_s << u"home"_s << false;
        // The tab is checked while the path is matched, so an unknown one gives an error. The
        // location that was asked for is kept.
        QTest::newRow("in, home bad tab")
            << true << u"/home/settings"_s << u"/home/settings"_s << QString() << true;
        // Paths are matched with their case. The route is named chequeRec but its path is
        // /chequerec, so the name used as a path finds nothing.
        QTest::newRow("in, wrong case")
            << true << u"/chequeRec"_s << u"/chequeRec"_s << QString() << true;
        QTest::newRow("in, right case")
            << true << u"/chequerec"_s << u"/chequerec"_s << u"chequeRec"_s << false;
        // Here the path begins with a capital and the name does not, the other way round from what
        // one might type.
        QTest::newRow("in, agg report")
            << true << u"/OrderItemsAggReport"_s << u"/OrderItemsAggReport"_s
            << u"orderItemsAggReport"_s << false;
        // The path /marketform belongs to the route named marketList, so the name cannot be worked
        // out from the path.
        QTest::newRow("in, market form")
            << true << u"/marketform"_s << u"/marketform"_s << u"marketList"_s << false;
    }
    void resolve()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, location);
        QFETCH(QString, shown);
        QFETCH(QString, route);
        QFETCH(bool, error);
        // The status is set before the router is built, so its first location already follows it.
        if (signedIn)
            setAuthenticated();
        std::unique_ptr<Router> router(buildAppRouter());
        router->go(location);
        const RouterState state = router->current();
        QCOMPARE(state.location, shown);
        QCOMPARE(state.name, route);
        QCOMPARE(!state.error.isEmpty(), error);
        if (route == u"home")
            QCOMPARE(state.pathParameters.value(u"tab"_s), u"entry"_s);
    }

    // No call to go() follows the status changes: the router must listen to the sign-in status and
    // move by itself.
    void signingInAndOutMovesThePage()
    {
        std::unique_ptr<Router> router(buildAppRouter());
        // A router built while signed out already stands on the sign-in page.
        QCOMPARE(router->current().location, u"/login"_s);
        QSignalSpy spy(router.get(), &Router::stackChanged);
        setAuthenticated();
        QCOMPARE(router->current().location, u"/"_s);
        // A second page is opened so that signing out has a stack to clear.
        router->push(u"/orders"_s);
        QCOMPARE(router->stack().size(), 2);
        setSignedOut();
        QCOMPARE(router->current().location, u"/login"_s);
        // Signing out drops the whole stack and does not put the sign-in page on top of it, or
        // Back could return to the orders.
        QCOMPARE(router->stack().size(), 1);
        // One signal at least for signing in, for the push and for signing out. It is a lower
        // bound, so a step that emits more than once still passes.
        QVERIFY(spy.count() >= 3);
    }

    // A password someone else chose keeps its user on the own account until it is replaced.
    void passwordToReplaceKeepsTheUserOnTheAccount()
    {
        Profile user = guestProfile();
        user.username = u"newseller"_s;
        user.mustChangePassword = true;
        setCurrentUser(user);
        setAuthenticated();
        std::unique_ptr<Router> router(buildAppRouter());
        // The new router is sent to the account page at once, before any navigation.
        QCOMPARE(router->current().name, u"signUpInfo"_s);
        // Asking for another page while the flag is set leads back to the account.
        router->go(u"/home/entry"_s);
        QCOMPARE(router->current().name, u"signUpInfo"_s);
        // Changing the local copy is not enough: the user has to be set again before the router
        // sees the cleared flag. The next navigation then goes through.
        user.mustChangePassword = false;
        setCurrentUser(user);
        router->goNamed(u"root"_s);
        QCOMPARE(router->current().name, u"root"_s);
        setCurrentUser(guestProfile());
    }

    // Every route of the table has its page builder.
    void everyRouteHasABuilder()
    {
        QStringList names;
        for (const RouteDef &route : appRouteTable())
            names.append(route.name);
        // The page builders come from a hash, which has no fixed order, so both lists are sorted
        // before they are compared. Comparing whole lists finds a route without a builder as well
        // as a builder without a route.
        QStringList built = appPages().keys();
        names.sort();
        built.sort();
        QCOMPARE(built, names);
    }

    // Who may open each route under the default rights: the roles named may, every other
    // role sees the refusal. The extra is one the screen accepts.
    void accessByRole_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("allowed");
        // The role names are written as enumText() ends them, separated by spaces, and
        // accessByRole() splits them again. Each group below names the roles that a set of routes
        // shares.
        const QString all = u"GUEST CUSTOMER VISITOR SELLER STOREKEEPER DISTRIBUTOR CASHER MANAGER ADMIN"_s;
        const QString managers = u"MANAGER ADMIN"_s;
        const QString visitors = u"VISITOR MANAGER ADMIN"_s;
        const QString stock = u"STOREKEEPER DISTRIBUTOR MANAGER ADMIN"_s;
        const QString cashier = u"CASHER MANAGER ADMIN"_s;
        // Everyone but the guest and the cashier.
        const QString invoicing = u"CUSTOMER VISITOR SELLER STOREKEEPER DISTRIBUTOR MANAGER ADMIN"_s;
        const QVariant products = QVariant::fromValue(QList<Product> {Product {}});
        const QVariant customer = QVariant::fromValue(Customer {});
        // A local struct keeps a route to one short line. Routes that cannot open with nothing
        // carry a value in the second field, since otherwise a permitted role would get a failure
        // and not a screen.
        const struct
        {
            const char *route;
            QVariant extra;
            QString allowed;
        } rows[] = {
            {"root", {}, all},
            {"home", {}, all},
            {"login", {}, all},
            {"CategoryList", {}, all},
            {"QRReader", {}, all},
            {"setting", {}, all},
            {"invoceSettings", {}, all},
            {"printViewer", QVariant::fromValue(PrintRequest {}), all},
            {"signUp", {}, all},
            {"signUpInfo", {}, all},
            {"imagePicker", QVariant::fromValue(UploadRequest {}), all},
            {"reportTrans", {}, visitors},
            {"reportLogTrans", {}, managers},
            {"orderItemsReport", {}, stock},
            {"orderItemsAggReport", {}, stock},
            {"ordersReport", {}, stock},
            {"chequeRecReport", {}, managers},
            {"chequePayReport", {}, managers},
            {"reportCardex", {}, stock},
            {"reportStock", {}, stock},
            {"reportHistory", {}, managers},
            {"reportVisit", {}, visitors},
            {"reportTracking", {}, visitors},
            {"reportInOut", {}, visitors},
            {"reportAccountMonthly", {}, managers},
            {"reportStatistics", {}, managers},
            {"catalog", products, all},
            {"imageUploader", {}, all},
            {"settlement", {}, managers},
            {"distribution", {}, managers},
            {"chat", {}, all},
            {"wastage", {}, managers},
            {"distributionList", {}, managers},
            {"instalment", {}, managers},
            {"instalmentlist", {}, managers},
            {"instalmentitemslist", {}, managers},
            {"cash", {}, managers},
            {"cashpay", {}, managers},
            {"cashrec", {}, managers},
            {"inout", {}, cashier},
            {"income", {}, cashier},
            {"outgo", {}, cashier},
            {"doc", {}, managers},
            {"bankAccounts", {}, managers},
            {"cashbox", {}, managers},
            {"roles", {}, u"ADMIN"_s},
            {"barcode", products, all},
            {"sms", QVariant::fromValue(QList<Customer> {}), managers},
            {"trackmap", customer, managers},
            {"assigning", {}, visitors},
            {"about", {}, all},
            {"chequeRec", {}, managers},
            {"chequePay", {}, managers},
            {"marketList", {}, managers},
            {"invoice", {}, invoicing},
            {"orders", {}, invoicing},
            {"productDetail", QVariant::fromValue(Product {}), all},
            {"productForm", QVariant::fromValue(Product {}), all},
            {"customerDetail", customer, invoicing},
            {"customerForm", customer, visitors},
            {"orderDetail", QVariant::fromValue(orderOf(TransType::Sell)), managers},
            {"calendar", {}, managers},
            {"notificationPage", QVariant::fromValue(ReceivedAction {}), all},
            {"customerExcelImport", {}, visitors},
            {"productExcelImport", {}, stock},
            {"galleryViewer", QVariant::fromValue(QList<Imagex> {}), all},
        };
        // Has to match the size checked in table(), so a route added without saying who may open
        // it fails here.
        QCOMPARE(std::size(rows), std::size_t(66));
        for (const auto &row : rows)
            QTest::newRow(row.route) << QString::fromLatin1(row.route) << row.extra << row.allowed;
    }
    void accessByRole()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, extra);
        QFETCH(QString, allowed);
        initDefaultAccessMap();
        // Split into whole names, so a role is looked up as a full entry.
        const QStringList may = allowed.split(u' ');
        for (const AppRoles role : allRoles) {
            signInAs(role);
            const RouteScreen screen = routeScreen(stateOf(route, extra), true);
            // Takes the part after the last dot of the enum's text: a text ending in ".SELLER"
            // gives "SELLER", as the data rows write it.
            const bool expected = may.contains(enumText(role).section(u'.', -1));
            // One row covers all the roles, so the message names the one that failed.
            QVERIFY2((screen.outcome == RouteScreen::Outcome::Screen) == expected,
                     qPrintable(enumText(role)));
            // Not opening is not enough: a screen that failed over its extra would also differ
            // from Screen, and this tells the two apart.
            if (!expected)
                QCOMPARE(screen.outcome, RouteScreen::Outcome::Refused);
        }
        setCurrentUser(guestProfile());
    }

    // A right granted by the server's rows opens the route to a role that lacked it.
    void grantedRightOpensTheRoute()
    {
        initDefaultAccessMap();
        signInAs(AppRoles::SELLER);
        // Refused first, so that the row applied below is shown to be what opens the route.
        QCOMPARE(routeScreen(stateOf(u"cashrec"_s), true).outcome, RouteScreen::Outcome::Refused);
        // The row gives sellers the right to create cash receipt documents, which is what the
        // cashrec route asks for.
        Access row;
        row.typeRef = TransType::CashRecDoc;
        row.groupRef = AppRoles::SELLER;
        row.value = actValue(Act::Create);
        applyAccessRows({row});
        QCOMPARE(routeScreen(stateOf(u"cashrec"_s), true).outcome, RouteScreen::Outcome::Screen);
        // A failed load refuses what only the table grants.
        denyAllAccess();
        QCOMPARE(routeScreen(stateOf(u"catalog"_s, QVariant::fromValue(QList<Product>())), true)
                     .outcome,
                 RouteScreen::Outcome::Refused);
        // The denied table is shared by the process, so the defaults are loaded again for what
        // runs next.
        initDefaultAccessMap();
        setCurrentUser(guestProfile());
    }

    // What each builder reads from its extra and hands to its screen (as the owner, who may
    // open everything).
    void screenArguments_data()
    {
        // Each row gives a route, the value it is opened with and the screen expected. The
        // arguments are compared as a full set, so a key that is absent from a row must also be
        // absent from the result.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("screen"); // empty: the builder fails
        QTest::addColumn<QVariantMap>("arguments");
        Product product;
        product.id = 41;
        Customer customer;
        customer.id = 7;
        Doc doc;
        doc.id = 3;
        doc.type = TransType::CashRecDoc;
        const QVariantMap none;
        // The tab comes from the path parameter that stateOf() fills in, not from the extra.
        QTest::newRow("home tab") << u"home"_s << QVariant() << true << u"HomePage"_s
                                  << QVariantMap {{u"title"_s, u"1"_s}, {u"name"_s, u"home"_s},
                                                  {u"tab"_s, u"entry"_s}};
        QTest::newRow("cash with id") << u"cash"_s << QVariant(qint64(9)) << true << u"CashDocPage"_s
                                      << QVariantMap {{u"documentId"_s, qint64(9)}};
        // cashrec and cashpay open the same page; the receipt flag is what tells them apart.
        QTest::newRow("cashrec") << u"cashrec"_s << QVariant() << true << u"CashDocPage"_s
                                 << QVariantMap {{u"receipt"_s, true}};
        QTest::newRow("cashpay") << u"cashpay"_s << QVariant() << true << u"CashDocPage"_s
                                 << QVariantMap {{u"receipt"_s, false}};
        // The cash route fails on a text even if it looks like a number, while the doc route
        // further down ignores a text and opens without an argument.
        QTest::newRow("cash with text") << u"cash"_s << QVariant(u"9"_s) << true << QString()
                                        << none;
        QTest::newRow("income") << u"income"_s << QVariant() << true << u"InOutPage"_s
                                << QVariantMap {{u"income"_s, true}};
        // Without a direction given, the argument is left out and not set to false.
        QTest::newRow("inout, none") << u"inout"_s << QVariant() << true << u"InOutPage"_s << none;
        // The id is given as an int and must arrive as a 64-bit number, the type that the
        // comparison insists on.
        QTest::newRow("doc with id") << u"doc"_s << QVariant(5) << true << u"DocPage"_s
                                     << QVariantMap {{u"documentId"_s, qint64(5)}};
        QTest::newRow("doc with document")
            << u"doc"_s << QVariant::fromValue(doc) << true << u"DocPage"_s
            << QVariantMap {{u"document"_s, QVariant::fromValue(doc)}};
        QTest::newRow("doc with text reads none")
            << u"doc"_s << QVariant(u"x"_s) << true << u"DocPage"_s << none;
        QTest::newRow("customerDetail") << u"customerDetail"_s << QVariant::fromValue(customer)
                                        << true << u"CustomerPage"_s
                                        << QVariantMap {{u"customerId"_s, qint64(7)},
                                                        {u"flag"_s, false}};
        // The form route opens the same page with the same arguments as customerDetail.
        QTest::newRow("customerForm, same page")
            << u"customerForm"_s << QVariant::fromValue(customer) << true << u"CustomerPage"_s
            << QVariantMap {{u"customerId"_s, qint64(7)}, {u"flag"_s, false}};
        // For a new customer there is no customerId at all, unlike signUpInfo below, which passes
        // 0 when it gets nothing.
        QTest::newRow("customerForm, new") << u"customerForm"_s << QVariant() << true
                                           << u"CustomerPage"_s
                                           << QVariantMap {{u"flag"_s, false}};
        // A record of another type is not treated as missing: the builder fails.
        QTest::newRow("customerDetail, wrong type")
            << u"customerDetail"_s << QVariant::fromValue(product) << true << QString() << none;
        QTest::newRow("productForm, new") << u"productForm"_s << QVariant() << true
                                          << u"ProductEditPageAlt"_s << none;
        QTest::newRow("productForm") << u"productForm"_s << QVariant::fromValue(product) << true
                                     << u"ProductEditPageAlt"_s
                                     << QVariantMap {{u"productId"_s, qint64(41)}};
        QTest::newRow("productDetail, missing") << u"productDetail"_s << QVariant() << true
                                                << QString() << none;
        QTest::newRow("catalog, missing") << u"catalog"_s << QVariant() << true << QString()
                                          << none;
        // One product is not turned into a list of one.
        QTest::newRow("catalog, one product instead of a list")
            << u"catalog"_s << QVariant::fromValue(product) << true << QString() << none;
        QTest::newRow("printViewer, missing") << u"printViewer"_s << QVariant() << true
                                              << QString() << none;
        QTest::newRow("imagePicker, a map instead")
            << u"imagePicker"_s << QVariant(QVariantMap {{u"kind"_s, u"banner"_s}}) << true
            << QString() << none;
        QTest::newRow("sms, missing") << u"sms"_s << QVariant() << true << QString() << none;
        QTest::newRow("trackmap, missing") << u"trackmap"_s << QVariant() << true << QString()
                                           << none;
        // The route needs the customer to open, yet lists no argument for the screen.
        QTest::newRow("trackmap") << u"trackmap"_s << QVariant::fromValue(customer) << true
                                  << u"VisitorMapPage"_s << none;
        QTest::newRow("orderDetail") << u"orderDetail"_s
                                     << QVariant::fromValue(orderOf(TransType::Sell)) << true
                                     << u"OrderDetailPage"_s
                                     << QVariantMap {{u"orderId"_s, qint64(12)}};
        QTest::newRow("orderDetail, missing") << u"orderDetail"_s << QVariant() << true
                                              << QString() << none;
        // Opening with nothing is allowed here, and the screen then gets the id 0.
        QTest::newRow("signUpInfo, none") << u"signUpInfo"_s << QVariant() << true
                                          << u"SignUpInfoPage"_s
                                          << QVariantMap {{u"customerId"_s, qint64(0)}};
        QTest::newRow("chat, new") << u"chat"_s << QVariant() << true << u"ChatPage"_s << none;
        QTest::newRow("chequeRec with id") << u"chequeRec"_s << QVariant(qint64(4)) << true
                                           << u"ChequeRecPage"_s
                                           << QVariantMap {{u"chequeId"_s, qint64(4)}};
        QTest::newRow("instalment with text") << u"instalment"_s << QVariant(u"p-1"_s) << true
                                              << u"InstalmentPage"_s
                                              << QVariantMap {{u"id"_s, u"p-1"_s}};
        // The id of an instalment is a text, so the integer 12 must arrive as "12".
        QTest::newRow("instalment with the history's integer")
            << u"instalment"_s << QVariant(qint64(12)) << true << u"InstalmentPage"_s
            << QVariantMap {{u"id"_s, u"12"_s}};
        // Text and integers are accepted, but a whole record is not.
        QTest::newRow("instalment with a record") << u"instalment"_s << QVariant::fromValue(doc)
                                                  << true << QString() << none;
        QTest::newRow("orderItemsAggReport") << u"orderItemsAggReport"_s << QVariant() << true
                                             << u"OrderItemsAggReportPage"_s
                                             << QVariantMap {{u"standAlone"_s, true},
                                                             {u"view"_s, u"aggregated"_s}};
        QTest::newRow("assigning, wide") << u"assigning"_s << QVariant() << true
                                         << u"AssigningWidePage"_s << none;
        QTest::newRow("calendar") << u"calendar"_s << QVariant() << true << u"CalendarRoutePage"_s
                                  << QVariantMap {{u"view"_s, u"month"_s}};
        // The three texts differ, so a builder that mixed up title, body and payload would be
        // noticed.
        ReceivedAction action;
        action.title = u"t"_s;
        action.body = u"b"_s;
        action.payload = u"p"_s;
        QTest::newRow("notificationPage") << u"notificationPage"_s << QVariant::fromValue(action)
                                          << true << u"NotificationPage"_s
                                          << QVariantMap {{u"title"_s, u"t"_s},
                                                          {u"body"_s, u"b"_s},
                                                          {u"payload"_s, u"p"_s}};
        QTest::newRow("notificationPage, missing") << u"notificationPage"_s << QVariant() << true
                                                   << QString() << none;
        // Only the document's id is given; the holder's is passed as 0 and not left out.
        QTest::newRow("distribution") << u"distribution"_s << QVariant(qint64(8)) << true
                                      << u"DistributionPage"_s
                                      << QVariantMap {{u"documentId"_s, qint64(8)},
                                                      {u"holderId"_s, qint64(0)}};
    }
    void screenArguments()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, extra);
        QFETCH(bool, wide);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, arguments);
        initDefaultAccessMap();
        // The administrator may open every route in the table, so a row cannot end in a refusal
        // and hide what the builder does.
        signInAs(AppRoles::ADMIN);
        const RouteScreen built = routeScreen(stateOf(route, extra), wide);
        // The guest is put back before the checks, because both the early return below and a
        // failed comparison leave the function.
        setCurrentUser(guestProfile());
        // An empty screen name marks a row where the builder has to fail, and it must then also
        // give a reason.
        if (screen.isEmpty()) {
            QCOMPARE(built.outcome, RouteScreen::Outcome::Failed);
            QVERIFY(!built.error.isEmpty());
            return;
        }
        QCOMPARE(built.outcome, RouteScreen::Outcome::Screen);
        QCOMPARE(built.screen, screen);
        // Records compare field by field; the variants hold the same type and id.
        QCOMPARE(built.arguments.keys(), arguments.keys());
        for (auto it = arguments.constBegin(); it != arguments.constEnd(); ++it) {
            const QVariant &got = built.arguments.value(it.key());
            // The types are compared first because QVariant converts numbers when it compares: an
            // int 9 would equal a 64-bit 9 and hide a wrong type.
            QCOMPARE(got.metaType(), it.value().metaType());
            // A document is compared by its id alone.
            if (it.value().metaType() == QMetaType::fromType<Doc>())
                QCOMPARE(got.value<Doc>().id, it.value().value<Doc>().id);
            else
                QCOMPARE(got, it.value());
        }
    }

    // The builders of the special routes.
    void specialRoutes()
    {
        initDefaultAccessMap();
        // Without the right to edit products the form route shows the product's details,
        // and then it needs the product.
        signInAs(AppRoles::SELLER);
        Product product;
        product.id = 41;
        // The seller gets the details page with id 41, where the administrator's row in
        // screenArguments_data() gets the edit page for the same product.
        RouteScreen form = routeScreen(stateOf(u"productForm"_s, QVariant::fromValue(product)), true);
        QCOMPARE(form.screen, u"ProductDetailPage"_s);
        QCOMPARE(form.arguments.value(u"productId"_s), QVariant(qint64(41)));
        // The administrator can open this route with nothing to make a new product. The seller
        // cannot, since the details page has nothing to show.
        QCOMPARE(routeScreen(stateOf(u"productForm"_s), true).outcome,
                 RouteScreen::Outcome::Failed);
        signInAs(AppRoles::ADMIN);
        const RouteScreen settlement = routeScreen(stateOf(u"settlement"_s), true);
        // Opened without a value, the route starts a new settlement, whose id is 0.
        QCOMPARE(settlement.arguments.value(u"settle"_s).value<Settle>().id, 0);
        // The second argument is false for a narrow window, and the route then chooses its other
        // screen.
        const RouteScreen narrow = routeScreen(stateOf(u"assigning"_s), false);
        QCOMPARE(narrow.screen, u"AssigningNarrowPage"_s);
        using Selection = QMap<qint64, Customer>;
        // The selection starts as an empty map of customers by id.
        QVERIFY(narrow.arguments.value(u"selection"_s).value<Selection>().isEmpty());
        const RouteScreen wastage = routeScreen(stateOf(u"wastage"_s), true);
        QVERIFY(!wastage.arguments.value(u"record"_s).value<WastageRecord>().id);
        // A pre-sale order opens for its owner's role; a sale order does not.
        signInAs(AppRoles::SELLER);
        // accessByRole_data() has the same route closed to sellers for an order of type Sell, so
        // the decision depends on the order that is passed and not on the route alone.
        QCOMPARE(routeScreen(stateOf(u"orderDetail"_s, QVariant::fromValue(orderOf(TransType::PreSell))), true)
                     .outcome,
                 RouteScreen::Outcome::Screen);
        // A new document of a kind asks to create that kind.
        signInAs(AppRoles::CASHER);
        // The id is not set, so this counts as a new document. The cashier may create an Income
        // document but not a CashRecDoc, and the same route opens or refuses by that type.
        Doc cashDoc;
        cashDoc.type = TransType::Income;
        QCOMPARE(routeScreen(stateOf(u"doc"_s, QVariant::fromValue(cashDoc)), true).outcome,
                 RouteScreen::Outcome::Screen);
        cashDoc.type = TransType::CashRecDoc;
        QCOMPARE(routeScreen(stateOf(u"doc"_s, QVariant::fromValue(cashDoc)), true).outcome,
                 RouteScreen::Outcome::Refused);
        setCurrentUser(guestProfile());
        // The settlement screens' chosen transaction starts as a new line.
        ProviderContainer scope;
        // A fresh container gives the provider's first value, untouched by other tests.
        const ApiResult<Trans> chosen = scope.read(transResultProvider);
        // Checked before data() is dereferenced below.
        QVERIFY(apiResultHasNoError(chosen));
        QCOMPARE(chosen.data()->id, 0);
    }

    // The page a route's builder gives: the refusal page without the right, the pending page
    // with the screen's arguments for screens still to come, none when the extra is wrong.
    void builtPages()
    {
        initDefaultAccessMap();
        const QHash<QString, PageBuilder> pages = appPages();
        test::FeatureFixture f;
        // The context is reused for several builders. Only its state changes, and it has to be set
        // to the route whose builder is called next.
        PageContext context = f.context();

        signInAs(AppRoles::SELLER);
        context.state = stateOf(u"roles"_s);
        // The builder returns a bare pointer and no parent is given, so the test takes ownership.
        std::unique_ptr<QWidget> refused(pages.value(u"roles"_s)(context));
        QVERIFY(qobject_cast<AccessRefusedPage *>(refused.get()));
        context.state = stateOf(u"cashrec"_s);
        refused.reset(pages.value(u"cashrec"_s)(context));
        QVERIFY(qobject_cast<AccessRefusedPage *>(refused.get()));
        // The refusal page leads home.
        f.router->push(u"/about"_s);
        // The router was moved to /about just before, so reaching "/" shows that the button did
        // it.
        refused->findChild<QPushButton *>(u"home"_s)->click();
        QCOMPARE(f.router->current().location, u"/"_s);

        signInAs(AppRoles::MANAGER);
        // A manager may open this route, so the builder gives the real page, recognised by its
        // object name.
        context.state = stateOf(u"income"_s);
        std::unique_ptr<QWidget> built(pages.value(u"income"_s)(context));
        QCOMPARE(built->objectName(), u"InOutPage"_s);
        // The page is deleted before the user changes, so it does not live on under another role.
        built.reset();
        signInAs(AppRoles::ADMIN);
        context.state = stateOf(u"reportHistory"_s);
        std::unique_ptr<QWidget> history(pages.value(u"reportHistory"_s)(context));
        // Must be the finished page and not the pending one that stands in for screens still to
        // come.
        QVERIFY(history && !qobject_cast<PendingPage *>(history.get()));
        QCOMPARE(history->objectName(), u"DailyHistoryReportPage"_s);
        history.reset();
        signInAs(AppRoles::MANAGER);
        context.state = stateOf(u"printViewer"_s);
        // Without its print request the builder gives no widget at all, so there is nothing to
        // delete. This differs from a refusal, which does give a page.
        QCOMPARE(pages.value(u"printViewer"_s)(context), nullptr);
        setCurrentUser(guestProfile());
    }

    // A typed push hands the route its value; the route reads it back as the screen's.
    void typedPushOpensWithTheValue()
    {
        initDefaultAccessMap();
        signInAs(AppRoles::ADMIN);
        // Without this the router would redirect the pushes to the sign-in page.
        setAuthenticated();
        std::unique_ptr<Router> router(buildAppRouter());
        Customer customer;
        customer.id = 5;
        // The type is checked by the compiler here, as the static assertions above show; the rest
        // of the test follows the value through the router to the screen's arguments.
        pushRoute(*router, routes::signUpInfo, customer);
        QCOMPARE(router->current().name, u"signUpInfo"_s);
        const RouteScreen account = routeScreen(router->current(), true);
        QCOMPARE(account.screen, u"SignUpInfoPage"_s);
        QCOMPARE(account.arguments.value(u"customerId"_s).toLongLong(), 5);
        pushRoute(*router, routes::about);
        QCOMPARE(router->current().name, u"about"_s);
        // A push without a value must leave the extra invalid and not keep the customer of the
        // push before.
        QVERIFY(!router->current().extra.isValid());
        // The id form of the doc route: a bare 64-bit number arrives as the documentId.
        pushRoute(*router, routes::doc, qint64(9));
        QCOMPARE(routeScreen(router->current(), true).arguments.value(u"documentId"_s),
                 QVariant(qint64(9)));
        setCurrentUser(guestProfile());
    }

    // An untyped payload of another type (a notification's) is refused by the route, and the
    // window's error page gives the route's own reason.
    void wrongPayloadShowsTheRoutesReason()
    {
        setAuthenticated();
        std::unique_ptr<Router> router(buildAppRouter());
        ProviderContainer scope;
        MainWindow window(router.get(), &scope, appPages());
        // pushNamed() takes any variant, so the mismatch shows up only at run time. The typed push
        // would not compile with a text.
        router->pushNamed(u"notificationPage"_s, {}, QVariant(u"{\"id\":7}"_s));
        QWidget *page = window.currentPage();
        QCOMPARE(page->objectName(), u"routeErrorPage"_s);
        // The expected text is made by the same function that words the reason, so the test does
        // not depend on the language in use.
        QCOMPARE(page->findChild<QLabel *>(u"error"_s)->text(),
                 routeNeedsText(u"ReceivedAction"_s, u"notificationPage"_s));
        ReceivedAction action;
        action.title = u"t"_s;
        // The same route with the right type must open, which shows that the error came from the
        // value and not from the route.
        router->pushNamed(u"notificationPage"_s, {}, QVariant::fromValue(action));
        QVERIFY(window.currentPage()->objectName() != u"routeErrorPage"_s);
    }

    // Turns route names into locations. The tab is filled into the path, so home with the tab
    // "home" gives /home/home, and a name that is not in the table gives no value.
    void namedLocations()
    {
        std::unique_ptr<Router> router(buildAppRouter());
        QCOMPARE(router->namedLocation(u"login"_s), std::optional<QString>(u"/login"_s));
        QCOMPARE(router->namedLocation(u"home"_s, {{u"tab"_s, u"home"_s}}),
                 std::optional<QString>(u"/home/home"_s));
        QCOMPARE(router->namedLocation(u"nothing"_s), std::nullopt);
    }
};

// A QApplication is needed, since several tests build real pages and windows.
QTEST_MAIN(TestRouteTable)
#include "test_route_table.moc"
