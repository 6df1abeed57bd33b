// Access rights: the default table, the server's rows over it at each sign-in, and what a
// failed load leaves; the role check of the sign-in.

#include "api/access_rights.h"
#include "api/session.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Drives the process-wide access table and the current user, then asks hasAccess and
// isAllowedAppRole for their verdicts. Each access case starts from the default table, lays rows
// over it with applyAccessRows or denies it with denyAllAccess, and signs a user in with the role
// under test. The verdict depends on that table and on the current user together, so init rebuilds
// the first and cleanup puts the guest back. The sign-in cases use the session's token role as
// well, and the current user's role counts when the token has none.
Q_DECLARE_METATYPE(kv::AppRoles)
Q_DECLARE_METATYPE(kv::TransType)
Q_DECLARE_METATYPE(kv::Act)

namespace {
// Starts from the guest profile, so only the name and the role differ from a guest. It sets the
// current user directly and leaves the session token alone.
void signInAs(AppRoles role)
{
    Profile user = guestProfile();
    user.username = u"user"_s;
    user.appRole = role;
    setCurrentUser(user);
}
} // namespace

class TestAccessRights : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row too. Without it, rows applied or rights denied by one case would
    // still decide the next.
    void init() { initDefaultAccessMap(); }
    void cleanup() { setCurrentUser(guestProfile()); }

    void hasAccess_data()
    {
        QTest::addColumn<QList<Access>>("rows");
        QTest::addColumn<AppRoles>("role");
        QTest::addColumn<TransType>("part");
        QTest::addColumn<Act>("act");
        QTest::addColumn<bool>("adminOnly");
        QTest::addColumn<bool>("granted");
        using R = AppRoles;
        using T = TransType;
        const QList<Access> none;
        // The last number is a set of permission bits. 32 grants Create and not Update, as the two
        // cases that use this row show.
        const QList<Access> visitorSells {{1, R::VISITOR, T::Sell, 32}};
        QTest::newRow("customer creates a pre-invoice")
            << none << R::CUSTOMER << T::PreSell << Act::CreateOwner << false << true;
        QTest::newRow("customer may not sell")
            << none << R::CUSTOMER << T::Sell << Act::Create << false << false;
        QTest::newRow("FishRecDoc: casher no")
            << none << R::CASHER << T::FishRecDoc << Act::Create << false << false;
        QTest::newRow("FishRecDoc: manager yes")
            << none << R::MANAGER << T::FishRecDoc << Act::Create << false << true;
        QTest::newRow("row 3/3/32: visitor sells")
            << visitorSells << R::VISITOR << T::Sell << Act::Create << false << true;
        QTest::newRow("row 3/3/32 grants no update")
            << visitorSells << R::VISITOR << T::Sell << Act::Update << false << false;
        QTest::newRow("no row: visitor buys nothing")
            << visitorSells << R::VISITOR << T::Buy << Act::Create << false << false;
        // Replacing leaves 16, which has no Create. If the rows were merged, 32 | 16 = 48 would
        // still hold the 32 bit and Create would pass.
        QTest::newRow("later row replaces the earlier")
            << QList<Access> {{1, R::VISITOR, T::Sell, 32}, {2, R::VISITOR, T::Sell, 16}}
            << R::VISITOR << T::Sell << Act::Create << false << false;
        QTest::newRow("manager sees profit")
            << none << R::MANAGER << T::Flags << Act::Read << true << true;
        QTest::newRow("manager may not edit prices")
            << none << R::MANAGER << T::Flags << Act::Create << true << false;
        QTest::newRow("admin edits prices") << none << R::ADMIN << T::Flags << Act::Create << true
                                            << true;
        QTest::newRow("FULLOWNER passes Read")
            << none << R::SELLER << T::PreSell << Act::Read << false << true;
        QTest::newRow("Read does not pass FULLOWNER")
            << none << R::SELLER << T::Product << Act::FULLOWNER << false << false;
        // Asking for NON needs no particular bit, yet it still needs an entry for the role under
        // that part. The next case asks the same act for a role without an entry and is refused.
        QTest::newRow("NON passes where an entry exists")
            << none << R::GUEST << T::Sell << Act::NON << false << true;
        QTest::newRow("role NON has no entry")
            << none << R::NON << T::Product << Act::NON << false << false;
        // The row offers 32, which would grant Create, but the table has no entry to lay it on.
        // The answer stays the one the casher gets without rows.
        QTest::newRow("row for a part outside the table is skipped")
            << QList<Access> {{9, R::CASHER, T::FishRecDoc, 32}} << R::CASHER << T::FishRecDoc
            << Act::Create << false << false;
    }
    void hasAccess()
    {
        QFETCH(QList<Access>, rows);
        QFETCH(AppRoles, role);
        QFETCH(TransType, part);
        QFETCH(Act, act);
        QFETCH(bool, adminOnly);
        applyAccessRows(rows);
        signInAs(role);
        // The kv qualifier is needed: inside this class the plain name finds the test slot, which
        // takes no arguments.
        QTEST(kv::hasAccess(part, act, adminOnly), "granted");
    }

    void actBits()
    {
        // 31 is the five lowest bits, 268435455 is 2^28 - 1, so 28 bits, and 512 is the single bit
        // 2^9.
        QCOMPARE(ActBits(Act::FULLOWNER), 31);
        QCOMPARE(ActBits(Act::FULL), 268435455);
        QCOMPARE(ActBits(Act::REFER), 512);
        QCOMPARE(defaultAccessMap().size(), 16);
    }

    // Each sign-in's rows start from the defaults: what the last user's server granted does
    // not carry over to the next.
    void rowsOfAnEarlierSignInDoNotCarryOver()
    {
        applyAccessRows({{1, AppRoles::VISITOR, TransType::Sell, 32}});
        signInAs(AppRoles::VISITOR);
        QVERIFY(kv::hasAccess(TransType::Sell, Act::Create));
        // The visitor stays signed in and only the table changes. These rows say nothing about a
        // visitor selling, so the earlier grant has to be gone.
        applyAccessRows({{5, AppRoles::SELLER, TransType::Buy, 32}});
        QVERIFY(!kv::hasAccess(TransType::Sell, Act::Create));
        QCOMPARE(accessMap(), [] {
            AccessMap m = defaultAccessMap();
            m[TransType::Buy][AppRoles::SELLER] = 32;
            return m;
        }());
        // Rows of one part never change another's, though they start equal.
        QCOMPARE(accessMap()[TransType::CashPayDoc], defaultAccessMap()[TransType::CashPayDoc]);
    }

    // A failed load leaves every right of the table unknown: refused, for every role the
    // table decides; owners still pass.
    void failedLoadRefusesWhatItLeavesUnknown()
    {
        // The customer's pre-invoice right is granted by the default table, so its refusal below
        // comes from the denial and not from a missing default.
        denyAllAccess();
        QCOMPARE(accessRightsState(), AccessRightsState::Failed);
        signInAs(AppRoles::CUSTOMER);
        QVERIFY(!kv::hasAccess(TransType::PreSell, Act::CreateOwner));
        signInAs(AppRoles::STOREKEEPER);
        QVERIFY(!kv::hasAccess(TransType::Product, Act::Read));
        signInAs(AppRoles::MANAGER);
        QVERIFY(kv::hasAccess(TransType::Sell, Act::Create));
        // An empty list of rows is a successful load: it brings the defaults back and clears the
        // failed state.
        applyAccessRows({});
        QCOMPARE(accessRightsState(), AccessRightsState::Loaded);
        QCOMPARE(accessMap(), defaultAccessMap());
    }

    void roles_data()
    {
        QTest::addColumn<QString>("tokenRole");
        QTest::addColumn<AppRoles>("userBefore");
        QTest::addColumn<bool>("allowed");
        using R = AppRoles;
        // The token's role is matched exactly: lower case or a trailing blank is refused, even
        // when the user before was an admin. A role that is present decides alone, so CUSTOMER is
        // refused after a manager. Only an empty one falls back to the current user's role, which
        // lets a manager in and keeps a guest out.
        QTest::newRow("ADMIN") << u"ADMIN"_s << R::GUEST << true;
        QTest::newRow("admin") << u"admin"_s << R::ADMIN << false;
        QTest::newRow("DISTRIBUTOR") << u"DISTRIBUTOR"_s << R::GUEST << false;
        QTest::newRow("CUSTOMER") << u"CUSTOMER"_s << R::MANAGER << false;
        QTest::newRow("SELLER") << u"SELLER"_s << R::GUEST << true;
        QTest::newRow("ADMIN with blank") << u"ADMIN "_s << R::GUEST << false;
        QTest::newRow("empty, guest before") << QString() << R::GUEST << false;
        QTest::newRow("empty, manager before") << QString() << R::MANAGER << true;
    }
    void roles()
    {
        QFETCH(QString, tokenRole);
        QFETCH(AppRoles, userBefore);
        signInAs(userBefore);
        Token token;
        token.role = tokenRole;
        Session::instance().setToken(token);
        QTEST(isAllowedAppRole(), "allowed");
        Session::instance().reset();
    }
};

QTEST_GUILESS_MAIN(TestAccessRights)
#include "test_access_rights.moc"
