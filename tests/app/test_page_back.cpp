// Every routed page can be left with the mouse: its back control leads where Escape does.

#include "../support/feature_fixture.h"
#include "api/access_rights.h"
#include "api/session.h"
#include "app/main_window.h"
#include "app/route_table.h"
#include "models/user.h"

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
};

QTEST_MAIN(TestPageBack)
#include "test_page_back.moc"
