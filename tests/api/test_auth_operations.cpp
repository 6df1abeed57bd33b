// The user-side operations against the development server: profiles, registration, account
// removal and access rows, and the changes refused without a connection (nothing would send
// them to the server later).

#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/auth_operations.h"
#include "api/error_decoding.h"
#include "api/graphql_clients.h"
#include "api/session_token.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "models/connection_state.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Makes WorkMode known to the meta-type system, so the table of refusedWithoutConnection can hold
// it as a column and QFETCH can read it back.
Q_DECLARE_METATYPE(kv::WorkMode)

class TestAuthOperations : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;
    // Read through the workMode callback set in initTestCase, so assigning it switches the mode
    // for the next operation without building the client again.
    WorkMode m_mode = WorkMode::Online;

    // Logs in through remoteLogin, then replaces the access token and the current user together,
    // so a second call in one test changes who the later requests come from. It needs a reachable
    // server and Online mode, as init leaves them.
    void signInAs(const QString &user)
    {
        Credential c;
        c.username = user;
        c.password = user + u"-pass-26"_s;
        const auto token = QCoro::waitFor(remoteLogin(c));
        QVERIFY2(apiResultHasNoError(token), qPrintable(errorMessageOf(token)));
        sessionToken().setAccessToken(token.data()->accessToken);
        // Only the username is filled in; the other fields stay those of the guest, and the role
        // in the login reply is not copied here.
        Profile me = guestProfile();
        me.username = user;
        setCurrentUser(me);
    }

    int requests(const QString &field) const { return m_peer.requestCount(field); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        // The Persian refusal text compared in refusedWithoutConnection relies on this language
        // being loaded.
        QVERIFY(selectLanguageProfile(u"fa"_s));
        QVERIFY(loadLocalizedTexts(u"fa"_s));
        apiEnvironment().serverAddress = [this] { return m_peer.address(); };
        apiEnvironment().workMode = [this] { return m_mode; };
        buildGraphQLClient();
    }

    void init()
    {
        // QtTest runs init before each data row too, so the mode and reachability changed by one
        // row of refusedWithoutConnection do not carry over to the next.
        m_peer.reset();
        m_mode = WorkMode::Online;
        connectionState().serverReachable.setValue(true);
        connectionState().currentSyncState = SyncState::ONLINE;
    }

    void profilesAndAccessRows()
    {
        signInAs(u"admin"_s);
        ListQueryArgs args(20);
        const auto users = QCoro::waitFor(repoListProfiles(args));
        QVERIFY2(apiResultHasNoError(users), qPrintable(errorMessageOf(users)));
        // A take of 20 is larger than the nine profiles the server starts with, so one page holds
        // them all.
        QCOMPARE(users.data()->size(), 9);
        const auto visitor = QCoro::waitFor(repoGetProfile(2));
        QVERIFY(apiResultHasNoError(visitor));
        QCOMPARE(visitor.data()->username, u"visitor"_s);
        QCOMPARE(visitor.data()->appRole, AppRoles::VISITOR);

        const auto rows = QCoro::waitFor(repoListAccesses(ListQueryArgs(allRecordsTake)));
        QVERIFY(apiResultHasNoError(rows));
        QCOMPARE(rows.data()->first().groupRef, AppRoles::VISITOR);
        QCOMPARE(rows.data()->first().typeRef, TransType::Sell);
        Access changed = rows.data()->first();
        changed.value = 48;
        const auto stored = QCoro::waitFor(repoUpdateAccess(changed));
        QVERIFY2(apiResultHasNoError(stored), qPrintable(errorMessageOf(stored)));
        QCOMPARE(stored.data()->value, 48);
        // Listing again shows that the server kept 48; the reply to the update alone could be an
        // echo of what was sent.
        const auto again = QCoro::waitFor(repoListAccesses(ListQueryArgs(allRecordsTake)));
        QCOMPARE(again.data()->first().value, 48);

        // Only the owner changes rights.
        signInAs(u"manager"_s);
        // The same row that was accepted a moment ago is sent again. Only the signed-in user
        // differs, so the refusal comes from the user's rights and not from the data.
        const auto refused = QCoro::waitFor(repoUpdateAccess(changed));
        QVERIFY(refused.exception());
    }

    void registrationAndAccountRemoval()
    {
        Profile fresh = guestProfile();
        fresh.username = u"newcomer"_s;
        fresh.name = u"New Comer"_s;
        fresh.password = u"newcomer-pass"_s;
        fresh.role = u"CUSTOMER"_s;
        const auto registered = QCoro::waitFor(repoRegister(fresh));
        QVERIFY2(apiResultHasNoError(registered), qPrintable(errorMessageOf(registered)));
        // A successful registration carries neither an error nor data, so its result must not be
        // dereferenced.
        QVERIFY(!registered.data());
        QVERIFY(QCoro::waitFor(repoRegister(fresh)).exception()); // the name is taken now

        Credential c;
        c.username = u"newcomer"_s;
        c.password = u"newcomer-pass"_s;
        const auto token = QCoro::waitFor(remoteLogin(c));
        QVERIFY(apiResultHasNoError(token));
        QCOMPARE(token.data()->role, u"CUSTOMER"_s);
        // The removal is sent with the newcomer's own token, which is why the login has to come
        // first.
        sessionToken().setAccessToken(token.data()->accessToken);
        const auto removed = QCoro::waitFor(repoDeleteAccount(fresh));
        QVERIFY2(apiResultHasNoError(removed), qPrintable(errorMessageOf(removed)));
        // These credentials worked before the removal. The check asks for the wrong-credentials
        // error in particular, so a connection failure would not pass as a removed account.
        QVERIFY(isWrongCredentials(QCoro::waitFor(remoteLogin(c))));
    }

    // The first two rows show that an unreachable server is enough for a refusal in both Both and
    // Online mode; the third shows that Offline mode is enough although the server answers.
    void refusedWithoutConnection_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<WorkMode>("mode");
        QTest::newRow("unreachable, Both") << false << WorkMode::Both;
        QTest::newRow("unreachable, Online") << false << WorkMode::Online;
        QTest::newRow("reachable, Offline mode") << true << WorkMode::Offline;
    }
    // Profiles, registrations and access rows changed offline would never reach the server
    // and be overwritten at the next sign-in: refused, without a request.
    void refusedWithoutConnection()
    {
        QFETCH(bool, reachable);
        QFETCH(WorkMode, mode);
        // Signing in has to come before the row's values are applied, since it needs the server.
        // The reset after it drops the login from the request counts, which must be empty at the
        // end.
        signInAs(u"admin"_s);
        m_peer.reset();
        connectionState().serverReachable.setValue(reachable);
        m_mode = mode;
        Profile p = guestProfile();
        p.username = u"seller"_s;
        const QString text = u"ارتباط اینترنت را چک کنید!"_s;
        QCOMPARE(QCoro::waitFor(repoUpdateProfile(p)).errorText(), std::optional(text));
        QCOMPARE(QCoro::waitFor(repoRemoveProfile(p)).errorText(), std::optional(text));
        QCOMPARE(QCoro::waitFor(repoRegister(p)).errorText(), std::optional(text));
        QCOMPARE(QCoro::waitFor(repoUpdateAccess(Access {1, AppRoles::SELLER, TransType::Sell,
                                                         32}))
                     .errorText(),
                 std::optional(text));
        // Reading is treated differently from changing: the list succeeds and is empty, where the
        // four changes above return the refusal text.
        const auto users = QCoro::waitFor(repoListProfiles(ListQueryArgs(20)));
        QVERIFY(apiResultHasNoError(users));
        QVERIFY(users.data()->isEmpty());
        // Looks at the counts of all operations at once, so a request from any of the four changes
        // or from the list fails the test, and the message prints which one was counted.
        const QJsonObject counted = m_peer.stats().value(u"requests"_s).toObject();
        QVERIFY2(counted.isEmpty(), QJsonDocument(counted).toJson().constData());
    }
};

QTEST_GUILESS_MAIN(TestAuthOperations)
#include "test_auth_operations.moc"
