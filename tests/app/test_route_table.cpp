#include "app/route_table.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

class TestRouteTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticated);
    }

    void table()
    {
        const auto routes = appRouteTable();
        QCOMPARE(routes.size(), 61);
        QCOMPARE(routes.first().name, u"root"_s);
        QCOMPARE(routes.last().name, u"calendar"_s);
        QSet<QString> names;
        for (const auto &r : routes)
            names.insert(r.name);
        QCOMPARE(names.size(), 61);
    }

    void resolve_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("error");
        QTest::newRow("out, root") << false << u"/"_s << u"/login"_s << u"login"_s << false;
        QTest::newRow("out, signUpInfo")
            << false << u"/signUpInfo"_s << u"/login"_s << u"login"_s << false;
        QTest::newRow("out, signUp stays")
            << false << u"/signUp"_s << u"/signUp"_s << u"signUp"_s << false;
        QTest::newRow("out, login with query")
            << false << u"/login?x=1"_s << u"/login?x=1"_s << u"login"_s << false;
        QTest::newRow("in, login goes root") << true << u"/login"_s << u"/"_s << u"root"_s << false;
        QTest::newRow("in, signUp stays")
            << true << u"/signUp"_s << u"/signUp"_s << u"signUp"_s << false;
        QTest::newRow("in, home entry tab")
            << true << u"/home/entry"_s << u"/home/entry"_s << u"home"_s << false;
        QTest::newRow("in, home bad tab")
            << true << u"/home/settings"_s << u"/home/settings"_s << QString() << true;
        QTest::newRow("in, wrong case")
            << true << u"/chequeRec"_s << u"/chequeRec"_s << QString() << true;
        QTest::newRow("in, right case")
            << true << u"/chequerec"_s << u"/chequerec"_s << u"chequeRec"_s << false;
        QTest::newRow("in, agg report")
            << true << u"/OrderItemsAggReport"_s << u"/OrderItemsAggReport"_s
            << u"orderItemsAggReport"_s << false;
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

    void signingInAndOutMovesThePage()
    {
        std::unique_ptr<Router> router(buildAppRouter());
        QCOMPARE(router->current().location, u"/login"_s);
        QSignalSpy spy(router.get(), &Router::stackChanged);
        setAuthenticated();
        QCOMPARE(router->current().location, u"/"_s);
        router->push(u"/orders"_s);
        QCOMPARE(router->stack().size(), 2);
        setSignedOut();
        QCOMPARE(router->current().location, u"/login"_s);
        QCOMPARE(router->stack().size(), 1);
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
        QCOMPARE(router->current().name, u"signUpInfo"_s);
        router->go(u"/home/entry"_s);
        QCOMPARE(router->current().name, u"signUpInfo"_s);
        user.mustChangePassword = false;
        setCurrentUser(user);
        router->goNamed(u"root"_s);
        QCOMPARE(router->current().name, u"root"_s);
        setCurrentUser(guestProfile());
    }

    void namedLocations()
    {
        std::unique_ptr<Router> router(buildAppRouter());
        QCOMPARE(router->namedLocation(u"login"_s), std::optional<QString>(u"/login"_s));
        QCOMPARE(router->namedLocation(u"home"_s, {{u"tab"_s, u"home"_s}}),
                 std::optional<QString>(u"/home/home"_s));
        QCOMPARE(router->namedLocation(u"nothing"_s), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestRouteTable)
#include "test_route_table.moc"
