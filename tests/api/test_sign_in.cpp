// Signing in against the development server with a real credential store, local database
// and preferences file: what is loaded before the status turns signed in, the refusals, the
// confirmations, the automatic sign-in, and where the password and the token never end up.

#include "../support/peer_credential.h"
#include "../support/peer_server.h"

#include "api/access_rights.h"
#include "api/auth_operations.h"
#include "api/connection_health.h"
#include "api/error_decoding.h"
#include "api/graphql_clients.h"
#include "api/secret_store.h"
#include "api/session.h"
#include "api/session_token.h"
#include "api/sign_in.h"
#include "core/app_settings.h"
#include "core/app_settings_auth.h"
#include "core/app_settings_file.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "localdb/backup.h"
#include "localdb/local_database.h"
#include "localdb/local_store.h"
#include "models/order.h"
#include "models/connection_state.h"
#include "models/model_context.h"
#include "platform/log/logger.h"
#include "platform/prefs/preferences_store.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDirIterator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
// Signs in through the real flow against a development server, with preferences, local database
// and backups in one temporary directory, and checks what each step leaves behind. A sign-in
// passes the confirmations, the login, the role check and the loading of rights and settings
// before the status changes; without the server it is decided by the stored credential. The
// database and the preferences live for the whole run, while init() resets the session, the rights
// and the server before each test. This list gathers what Qt's message handler receives, so that
// the log tests can search it for secrets.
QStringList &capturedMessages()
{
    static QStringList messages;
    return messages;
}

// Stands in for Qt's own handler while the tests run and keeps the text alone; level and source
// position are dropped.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages().append(message);
}

// What the operating system's store holds under the key, read past our own wrapper.
std::optional<QString> storedSecret(const QString &key)
{
    // The job deletes itself after it has finished, so its result is copied inside the finished
    // handler and the pointer is not touched after the loop.
    auto *job = new QKeychain::ReadPasswordJob(secretStore().service());
    job->setAutoDelete(true);
    job->setKey(key);
    QEventLoop loop;
    std::optional<QString> value;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        // Any error, a missing entry included, leaves the optional empty, so a caller can compare
        // with std::nullopt to see that a key is gone.
        if (job->error() == QKeychain::NoError)
            value = job->textData();
        loop.quit();
    });
    // Started after the connection is made, so that the finished signal cannot be missed; the loop
    // then blocks until the handler quits it.
    job->start();
    loop.exec();
    return value;
}

// The server's message or the flow's own text, untranslated.
QString reasonOf(const ApiResult<Token> &result)
{
    // The result's own text wins; the first GraphQL error is used when there is none. A success,
    // or an exception without GraphQL errors, gives an empty string.
    if (result.errorText())
        return *result.errorText();
    if (result.exception() && !result.exception()->graphqlErrors.isEmpty())
        return result.exception()->graphqlErrors.first().message;
    return {};
}

// The tests take a session bus as the sign that a credential store can be reached. With it they
// expect the secrets in the store, without it a session that is kept in memory only.
bool secretServiceExpected()
{
    return qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
}
} // namespace

// The tests share one server, one directory and one database, so whatever a test changes beyond
// what init() resets, such as the work mode or a password on the server, it has to put back
// itself.
class TestSignIn : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;
    QTemporaryDir m_dir;
    std::unique_ptr<AppSettings> m_settings;
    // Counts the calls to the clearing service, so a test can tell that no clearing was even
    // tried.
    int m_clearings = 0;

    Credential credential(const QString &user, const QString &password) const
    {
        return test::peerCredential(m_peer, user, password);
    }

    // Runs the whole sign-in to its end before returning, with the event loop turning meanwhile.
    // With the default ask neither question has a handler, which the flow treats as a refusal when
    // it has to ask about another server.
    ApiResult<Token> signInAs(const QString &user, const QString &password,
                              SignInConfirmations ask = {})
    {
        return QCoro::waitFor(signIn(credential(user, password), std::move(ask)));
    }

    // Answers yes to both questions. The lambdas capture nothing, so their coroutines do not
    // depend on the lambda objects staying alive.
    static SignInConfirmations agreeToAll()
    {
        SignInConfirmations ask;
        ask.serverChange = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
        ask.clearLocalData = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
        return ask;
    }

    int requests(const QString &field) const { return m_peer.requestCount(field); }

    // The parts of the rights table that grant the cashier's role anything.
    static int grantedToCashier()
    {
        // A row counts once when its value for the role is not zero, whatever the number, so the
        // result is a number of parts and not of single rights.
        int parts = 0;
        for (const AccessRow &row : std::as_const(accessMap()))
            parts += row.value(AppRoles::CASHER) != 0 ? 1 : 0;
        return parts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        // The texts are loaded before any sign-in because the tests compare refusals with
        // translated texts such as roleRefusedText().
        QVERIFY(selectLanguageProfile(u"en"_s));
        QVERIFY(loadLocalizedTexts(u"en"_s));
        m_settings = std::make_unique<AppSettings>(loadPreferencesSafely(m_dir.path()));
        storeAuthPreferences(m_settings->storePtr());
        openLocalDatabase(m_dir.path());
        SignInServices &services = signInServices();
        // The services hold a plain pointer; m_settings keeps the ownership and has to outlive
        // every sign-in.
        services.settings = m_settings.get();
        // The counter goes up before the clearing is tried, so a clearing that fails is counted
        // too. The flow gets true only for the outcome Cleared. The backup goes below m_dir, where
        // secretsStayInTheCredentialStore() searches it.
        services.clearLocalDatabase = [this](const QString &server) {
            ++m_clearings;
            return clearLocalDatabase(localDatabase(), server, {}, [](qint64) { return false; },
                                      m_dir.filePath(u"backup"_s), QDateTime::currentDateTime())
                       .outcome
                == ClearOutcome::Cleared;
        };
        qInstallMessageHandler(captureMessage);
    }

    void cleanupTestCase()
    {
        // A null handler gives Qt its default one back, so messages after this point are printed
        // and no longer collected.
        qInstallMessageHandler(nullptr);
        closeLocalDatabase();
    }

    // Puts memory and server back to a signed-out start. The database and the credential store are
    // left alone, so rows and secrets of an earlier test can still be there.
    void init()
    {
        m_peer.reset();
        Session::instance().reset();
        setCurrentUser(guestProfile());
        initDefaultAccessMap();
        serverSettings() = defaultServerSettings();
        connectionState().serverReachable.setValue(true);
        connectionState().offlineFlag.setValue(false);
        // With no saved user and no saved server there is nothing to compare with, so the first
        // sign-in of a test asks no question. That is why automaticSignIn() can begin as the
        // storekeeper without passing any answers.
        m_settings->store().remove(u"userName"_s);
        m_settings->store().remove(u"server"_s);
        m_clearings = 0;
    }

    // Profile, settings and rights are all in place when the status turns signed in; the
    // token is the clients' bearer and sits in the credential store.
    void onlineSignInLoadsEverythingFirst()
    {
        // A snapshot taken inside the signal handler. Reading the same values after signInAs() has
        // returned would also pass if they had been loaded too late.
        struct Seen
        {
            QString user;
            AppRoles role = AppRoles::NON;
            bool sells = false;
            QString company;
            QString bearer;
        };
        std::optional<Seen> seen;
        // The notifier is a singleton that outlives this test, and the handler refers to the local
        // variable seen, so the connection is kept and cut as soon as the sign-in is over.
        QMetaObject::Connection watch = connect(
            &AuthStatusNotifier::instance(), &AuthStatusNotifier::changed, this,
            [&](AuthenticateStatus status) {
                if (status == AuthenticateStatus::authenticated)
                    seen = Seen {currentUser().username, currentUser().appRole,
                                 hasAccess(TransType::Sell, Act::Create),
                                 serverSettings().companyName, bearerFromSession()};
            });
        const ApiResult<Token> result = signInAs(u"visitor"_s, u"visitor-pass-26"_s);
        disconnect(watch);
        QVERIFY2(apiResultHasNoError(result), qPrintable(errorMessageOf(result)));
        QVERIFY(seen);
        QCOMPARE(seen->user, u"visitor"_s);
        QCOMPARE(seen->role, AppRoles::VISITOR);
        QVERIFY(seen->sells); // the server's row 3/3/32
        QCOMPARE(seen->company, u"فروشگاه نمونه"_s);
        const QString token = result.data()->accessToken;
        QCOMPARE(seen->bearer, u"Bearer "_s + token);
        QCOMPARE(Session::instance().token().accessToken, token);
        QVERIFY(!Session::instance().signingIn());
        // The company name of the server is also carried over into the local setting values, not
        // just into serverSettings().
        QCOMPARE(settingValues().companyName, u"فروشگاه نمونه"_s);
        QCOMPARE(m_settings->readString(u"userName"_s), u"visitor"_s);

        // The server takes the new token for calls that need one.
        const auto own = QCoro::waitFor(getProfileByUserName(u"visitor"_s));
        QVERIFY(apiResultHasNoError(own));
        QCOMPARE(own.data()->customerId, 2);

        if (secretServiceExpected()) {
            QVERIFY(!Session::instance().isSessionOnly());
            QCOMPARE(storedSecret(u"token"_s), std::optional<QString>(token));
            QCOMPARE(storedSecret(u"password"_s), std::optional<QString>(u"visitor-pass-26"_s));
        } else {
            // Without a store the sign-in still succeeds, but the session is marked as lasting for
            // this run only and there is a text to tell the user so.
            QVERIFY(Session::instance().isSessionOnly());
            QVERIFY(!sessionOnlyText().isEmpty());
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("failingOperation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrongCredentials");
        QTest::newRow("wrong password") << u"admin"_s << u"admin-pass-27"_s << QString()
                                        << u"Invalid username or password"_s << true;
        // The user name is compared with its case: Admin with admin's right password counts as
        // wrong credentials.
        QTest::newRow("user name in other case") << u"Admin"_s << u"admin-pass-26"_s << QString()
                                                 << u"Invalid username or password"_s << true;
        // The two role rows use right passwords, so the refusal comes from the role and must not
        // be reported as wrong credentials. Their text, role, is a placeholder that the test
        // replaces.
        QTest::newRow("customer role") << u"customer"_s << u"customer-pass-26"_s << QString()
                                       << u"role"_s << false;
        QTest::newRow("distributor role") << u"distributor"_s << u"distributor-pass-26"_s
                                          << QString() << u"role"_s << false;
        // Here the login is accepted and a later step fails: without the access rows the sign-in
        // as a whole is refused, with the server's message as the reason.
        QTest::newRow("access rows fail") << u"manager"_s << u"manager-pass-26"_s
                                          << u"Accesses"_s << u"rights unavailable"_s << false;
    }
    // A refused sign-in leaves the status, clears the signing-in flag, and keeps no token.
    void refusals()
    {
        QFETCH(QString, failingOperation);
        QFETCH(QString, text);
        // The refusal text depends on the loaded language, so it is asked for here rather than
        // written into the table.
        if (text == u"role"_s)
            text = roleRefusedText();
        if (!failingOperation.isEmpty())
            m_peer.control({{u"fault"_s,
                             QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                          {u"operation"_s, failingOperation},
                                          {u"message"_s, text}}}});
        QFETCH(QString, user);
        QFETCH(QString, password);
        // Counts status changes during the attempt; a refusal has to cause none, not even one that
        // is taken back at once.
        QSignalSpy status(&AuthStatusNotifier::instance(), &AuthStatusNotifier::changed);
        const ApiResult<Token> result = signInAs(user, password);
        QVERIFY(!apiResultHasNoError(result));
        QCOMPARE(reasonOf(result), text);
        QTEST(isWrongCredentials(result), "wrongCredentials");
        QCOMPARE(status.count(), 0);
        QVERIFY(!Session::instance().signingIn());
        // The session keeps the last result as well, and it has to give the same reason as the one
        // returned to the caller.
        QCOMPARE(reasonOf(Session::instance().loginResult()), text);
        if (failingOperation.isEmpty()) {
            QCOMPARE(Session::instance().token(), Token());
            QCOMPARE(bearerFromSession(), u"Bearer "_s);
        } else {
            // Failed tells a table that could not be read from one that was read and grants
            // nothing.
            QCOMPARE(accessRightsState(), AccessRightsState::Failed);
        }
        // The next sign-in is not refused by the flag.
        QVERIFY(apiResultHasNoError(signInAs(u"seller"_s, u"seller-pass-26"_s, agreeToAll())));
    }

    // Without the server, only the exact user name and password of the last online sign-in
    // get in; the profile and the rights come from the local stores, nothing is sent.
    void offlineSignIn_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("exact") << u"admin"_s << u"admin-pass-26"_s << true;
        QTest::newRow("user name in other case") << u"Admin"_s << u"admin-pass-26"_s << false;
        QTest::newRow("wrong password") << u"admin"_s << u"admin-pass-2"_s << false;
        // The blank at the end counts: the password is compared as typed, without trimming.
        QTest::newRow("password with a blank") << u"admin"_s << u"admin-pass-26 "_s << false;
        // The server would accept this pair, but the stored credential is admin's, so it is of no
        // use offline.
        QTest::newRow("another user's right password")
            << u"manager"_s << u"manager-pass-26"_s << false;
    }
    void offlineSignIn()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, signsIn);
        // This sign-in stores the credential, the profile and the rights that the offline attempt
        // then relies on.
        const auto online = signInAs(u"admin"_s, u"admin-pass-26"_s);
        QVERIFY(apiResultHasNoError(online));
        // Profile, session and rights in memory are emptied, so whatever the offline sign-in
        // brings back must come from the local stores. The server is reset as well, which lets its
        // request table start empty.
        setCurrentUser(guestProfile());
        Session::instance().reset();
        initDefaultAccessMap();
        m_peer.reset();
        settingValues().workMode = int(WorkMode::Both);
        connectionState().serverReachable.setValue(false);

        const auto result = signInAs(user, password, agreeToAll());
        // Put back before the first comparison, because a failing QCOMPARE returns from the
        // function and the next test would inherit the offline state.
        settingValues().workMode = int(WorkMode::Online);
        connectionState().serverReachable.setValue(true);
        QCOMPARE(apiResultHasNoError(result), signsIn);
        // Compares the whole request table with an empty object, so a request of any kind fails
        // the test and not just a login.
        QCOMPARE(m_peer.stats().value(u"requests"_s).toObject(), QJsonObject());
        if (!signsIn) {
            QCOMPARE(reasonOf(result), offlineSignInFailedText());
            QCOMPARE(AuthStatusNotifier::instance().status(), AuthenticateStatus::unauthenticated);
            return;
        }
        QCOMPARE(AuthStatusNotifier::instance().status(), AuthenticateStatus::authenticated);
        QCOMPARE(currentUser().appRole, AppRoles::ADMIN);
        QCOMPARE(accessRightsState(), AccessRightsState::Loaded);
        // With a credential store the token of the online sign-in is taken up again, so both
        // results carry the same one.
        if (secretServiceExpected())
            QCOMPARE(result.data()->accessToken, online.data()->accessToken);
    }

    // The work mode Offline alone does not keep a reachable server out: a user who never
    // signed in on this machine gets in.
    void offlineWorkModeSignsInOnlineWhenReachable()
    {
        // The mode is set back before the checks, so a failing one does not leave it changed for
        // the next test.
        settingValues().workMode = int(WorkMode::Offline);
        const auto result = signInAs(u"admin"_s, u"admin-pass-26"_s);
        settingValues().workMode = int(WorkMode::Online);
        QVERIFY2(apiResultHasNoError(result), qPrintable(reasonOf(result)));
        QCOMPARE(requests(u"login"_s), 1);
        QCOMPARE(AuthStatusNotifier::instance().status(), AuthenticateStatus::authenticated);
    }

    // The other half: after an online sign-in the server stops. Both mode learns it from the
    // health check the sign-in screen runs; the Offline mode sends none and learns it from the
    // login. Either way the stored credential lets the same user in.
    void serverDownSignsInAgainstTheStoredCredential_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("Both") << int(WorkMode::Both);
        QTest::newRow("Offline") << int(WorkMode::Offline);
    }
    void serverDownSignsInAgainstTheStoredCredential()
    {
        QFETCH(int, mode);
        const auto online = signInAs(u"admin"_s, u"admin-pass-26"_s);
        QVERIFY2(apiResultHasNoError(online), qPrintable(reasonOf(online)));
        setCurrentUser(guestProfile());
        Session::instance().reset();
        initDefaultAccessMap();
        // The restarted server has to listen on the same port, since the tests that follow expect
        // it at its old address.
        const int port = m_peer.port();
        m_peer.stop();
        // The guard also runs when a failed check leaves the function early; without it the
        // remaining tests would find no server.
        const auto restart = qScopeGuard([&] {
            settingValues().workMode = int(WorkMode::Online);
            connectionState().serverReachable.setValue(true);
            connectionState().currentSyncState = SyncState::ONLINE;
            QVERIFY2(m_peer.start(port), qPrintable(m_peer.errorText()));
        });
        settingValues().workMode = mode;
        QCoro::waitFor(refreshConnectionState());
        // The Offline mode sends no health check: the server still counts as reachable.
        QCOMPARE(connectionState().serverReachable.value(), mode == int(WorkMode::Offline));

        const auto result = signInAs(u"admin"_s, u"admin-pass-26"_s);
        QVERIFY2(apiResultHasNoError(result), qPrintable(reasonOf(result)));
        QCOMPARE(AuthStatusNotifier::instance().status(), AuthenticateStatus::authenticated);
        QCOMPARE(currentUser().appRole, AppRoles::ADMIN);
        // Now both modes agree. In Offline mode it was the failed login that turned the flag from
        // true to false, after which the stored credential was tried.
        QVERIFY(!connectionState().serverReachable.value());
        if (secretServiceExpected())
            QCOMPARE(result.data()->accessToken, online.data()->accessToken);
        // Another password is still refused without the server.
        setCurrentUser(guestProfile());
        Session::instance().reset();
        const auto wrong = signInAs(u"admin"_s, u"admin-pass-2"_s);
        QCOMPARE(reasonOf(wrong), offlineSignInFailedText());
    }

    void overlappingSignInReturnsAtOnce()
    {
        // A QCoro task starts running when it is called, up to its first suspension, so the first
        // sign-in has already marked itself as under way when the second one begins.
        QCoro::Task<ApiResult<Token>> first = signIn(credential(u"admin"_s, u"admin-pass-26"_s));
        const auto second = QCoro::waitFor(signIn(credential(u"admin"_s, u"admin-pass-26"_s)));
        // The optional holds an empty string rather than nothing: the second call ends as an
        // error, but with no text to show.
        QCOMPARE(second.errorText(), std::optional<QString>(QString()));
        QVERIFY(apiResultHasNoError(QCoro::waitFor(std::move(first))));
        // Two calls, one login: the second returned before sending anything, and the first went on
        // undisturbed.
        QCOMPARE(requests(u"login"_s), 1);
    }

    // Another server than the saved one: nothing is sent to it unless the user agrees.
    void serverChangeIsConfirmed()
    {
        // This address just has to differ from the test server's; it is the saved one that the
        // flow compares with.
        m_settings->writeString(u"server"_s, u"http://127.0.0.1:1"_s);
        QString asked;
        SignInConfirmations no;
        // Remembers the saved address it is asked about and refuses. The reference captures hold
        // because signInAs() finishes before this function goes on.
        no.serverChange = [&](QString saved, QString) -> QCoro::Task<bool> {
            asked = saved;
            co_return false;
        };
        const auto refused = signInAs(u"admin"_s, u"admin-pass-26"_s, no);
        QVERIFY(!apiResultHasNoError(refused));
        QCOMPARE(asked, u"http://127.0.0.1:1"_s);
        QCOMPARE(requests(u"login"_s), 0);
        // The same attempt without any handler: a question that cannot be asked counts as a no,
        // and again no login is sent.
        QVERIFY(!apiResultHasNoError(signInAs(u"admin"_s, u"admin-pass-26"_s)));
        QCOMPARE(requests(u"login"_s), 0);
        QVERIFY(apiResultHasNoError(signInAs(u"admin"_s, u"admin-pass-26"_s, agreeToAll())));
        // After an agreed change the new address is the saved one, so the next sign-in there has
        // nothing to ask.
        QCOMPARE(m_settings->readString(u"server"_s), m_peer.address());
    }

    // Another user: the local data goes only with the user's agreement, never while
    // documents wait to be sent, and only once the server has accepted the sign-in.
    void anotherUserClearsOnlyWhenAgreed()
    {
        QVERIFY(apiResultHasNoError(signInAs(u"admin"_s, u"admin-pass-26"_s)));
        SignInConfirmations no;
        int asked = 0;
        // Says no exactly when it is told that the saved user is admin. If the flow passed another
        // name, it would agree and the refusal checked below would not happen.
        no.clearLocalData = [&](QString savedUser, QString) -> QCoro::Task<bool> {
            ++asked;
            co_return savedUser != u"admin"_s;
        };
        QVERIFY(!apiResultHasNoError(signInAs(u"manager"_s, u"manager-pass-26"_s, no)));
        QCOMPARE(asked, 1);
        QCOMPARE(m_clearings, 0);
        // A document made offline waits: nothing is cleared, nothing is sent.
        const LocalStore<Order> orders(u"Order"_s);
        // The flag Added marks the order as made here and not yet sent, which is what blocks a
        // clearing.
        Order waiting;
        waiting.syncFlag = SyncFlag::Added;
        const auto added = orders.add(waiting);
        QVERIFY(apiResultHasNoError(added));
        // Noted beforehand, because earlier sign-ins of this test have been counted already; what
        // matters is that the number does not grow.
        const int logins = requests(u"login"_s);
        // Agreement to everything does not help while the order waits, and the reason names admin,
        // whose data it is.
        const auto blocked = signInAs(u"manager"_s, u"manager-pass-26"_s, agreeToAll());
        QVERIFY(!apiResultHasNoError(blocked));
        QVERIFY(reasonOf(blocked).contains(u"admin"_s));
        QCOMPARE(requests(u"login"_s), logins);
        QCOMPARE(orders.count(), 1);
        // With the waiting order gone, the attempts below get past that check and can show the
        // later conditions.
        QVERIFY(apiResultHasNoError(orders.del(*added.data())));
        // Wrong password of the new user: agreed, but nothing is cleared.
        QVERIFY(!apiResultHasNoError(signInAs(u"manager"_s, u"wrong"_s, agreeToAll())));
        QCOMPARE(m_clearings, 0);
        // The saved user name stays too; had it changed to manager, the next attempt as manager
        // would no longer count as another user.
        QCOMPARE(m_settings->readString(u"userName"_s), u"admin"_s);
        // A user whose role this application refuses: accepted by the server, agreed, and
        // still nothing of the last user is cleared or replaced.
        QCOMPARE(reasonOf(signInAs(u"customer"_s, u"customer-pass-26"_s, agreeToAll())),
                 roleRefusedText());
        QCOMPARE(m_clearings, 0);
        QCOMPARE(m_settings->readString(u"userName"_s), u"admin"_s);
        QVERIFY(apiResultHasNoError(signInAs(u"manager"_s, u"manager-pass-26"_s, agreeToAll())));
        // Exactly one clearing in the whole test, made by the one attempt that was agreed,
        // accepted by the server and allowed by its role.
        QCOMPARE(m_clearings, 1);
        QCOMPARE(m_settings->readString(u"userName"_s), u"manager"_s);
        // The same user again asks nothing.
        QVERIFY(apiResultHasNoError(signInAs(u"manager"_s, u"manager-pass-26"_s, no)));
        QCOMPARE(asked, 1);
    }

    void signOutClearsTheToken()
    {
        const auto result = signInAs(u"casher"_s, u"casher-pass-26"_s);
        QVERIFY(apiResultHasNoError(result));
        setSignedOut();
        // Signing out by hand has a status of its own, distinct from the plain unauthenticated one
        // that a refused sign-in leaves.
        QCOMPARE(AuthStatusNotifier::instance().status(),
                 AuthenticateStatus::unauthenticatedFromSignout);
        QCOMPARE(Session::instance().token(), Token());
        QCOMPARE(bearerFromSession(), u"Bearer "_s);
        QCOMPARE(authPreferences()->token(), QString());
        if (secretServiceExpected()) {
            // Removed from the secret service, which answers in its own time.
            QTRY_COMPARE_WITH_TIMEOUT(storedSecret(u"token"_s), std::nullopt, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(storedSecret(u"password"_s), std::nullopt, 10000);
        }
        // No saved password, no automatic sign-in.
        QCOMPARE(QCoro::waitFor(autoSignInWithSavedSecret()), AutoSignInOutcome::NoSavedSecret);
        // The one login is the sign-in at the top; the automatic attempt stopped before the
        // network.
        QCOMPARE(requests(u"login"_s), 1);
    }

    // A server that quotes the token or the password back, in whatever shape, puts neither
    // in the log: not in its history, not in what goes to standard error.
    void echoedSecretsStayOutOfTheLog()
    {
        // Holds a quote, a non-ASCII letter, a slash, a blank, an ampersand and a backslash, so
        // that its plain, JSON and URL forms all differ and each has to be masked by itself.
        const QString password = u"p\"ä/ss w&rd\\1"_s;
        const auto setAdminPassword = [this](const QString &to) {
            m_peer.control({{u"setPassword"_s,
                             QJsonObject {{u"username"_s, u"admin"_s}, {u"password"_s, to}}}});
        };
        setAdminPassword(password);
        // Later tests sign in as admin with the usual password, so it is set back even when a
        // check fails.
        const auto restore = qScopeGuard([&] { setAdminPassword(u"admin-pass-26"_s); });
        // Takes the object by value, since it adds the operation name before sending it. Faults
        // for one operation line up and are used up one by one: the two login faults below meet
        // the first two sign-ins, and the third gets through.
        const auto fault = [this](const QString &operation, QJsonObject f) {
            f.insert(u"operation"_s, operation);
            m_peer.control({{u"fault"_s, f}});
        };
        // Builds a GraphQL answer with one error and null data. The parts in double braces are
        // filled in by the server with the secret it received, in the shape named after the colon.
        const auto echoedErrors = [](const QString &message, const QJsonObject &extensions) {
            return QJsonObject {
                {u"errors"_s,
                 QJsonArray {QJsonObject {{u"message"_s, message}, {u"extensions"_s, extensions}}}},
                {u"data"_s, QJsonValue::Null}};
        };
        // Both places are emptied, so the checks at the end see nothing but the messages of this
        // test.
        capturedMessages().clear();
        AppLogger::instance().clearHistory();

        // Two refusals that quote the password the sign-in sent.
        fault(u"login"_s,
              {{u"kind"_s, u"graphqlError"_s},
               {u"message"_s, u"no account for {{password}} ({{password:url}})"_s},
               {u"extensions"_s, QJsonObject {{u"sent"_s, u"{{password:json}}"_s}}}});
        // The same echo in the body of an HTTP 500, which reaches the client as a failed request
        // and not as an ordinary GraphQL answer.
        fault(u"login"_s,
              {{u"kind"_s, u"status"_s},
               {u"status"_s, 500},
               {u"body"_s, echoedErrors(u"login {\"pw\":\"{{password:json}}\"} failed"_s,
                                        {{u"pw"_s, u"{{password:upper}}"_s}})}});
        QVERIFY(!apiResultHasNoError(signInAs(u"admin"_s, password)));
        QVERIFY(!apiResultHasNoError(signInAs(u"admin"_s, password)));
        // Both faults are used up, so this sign-in succeeds and yields the token that the next
        // faults quote.
        const ApiResult<Token> result = signInAs(u"admin"_s, password);
        QVERIFY(apiResultHasNoError(result));
        const QString token = result.data()->accessToken;

        // Calls with the new token that the server turns down, quoting it.
        fault(u"Profile"_s, {{u"kind"_s, u"graphqlError"_s},
                             {u"message"_s, u"token {{token}} expired"_s}});
        fault(u"Profile"_s,
              {{u"kind"_s, u"status"_s},
               {u"status"_s, 401},
               {u"body"_s, echoedErrors(u"session {{token:upper}} ended"_s,
                                        {{u"t"_s, u"{{token}}"_s}})}});
        // An ordinary answer whose error quotes the token once in a URL and once in JSON.
        fault(u"Profile"_s,
              {{u"kind"_s, u"answer"_s},
               {u"body"_s, echoedErrors(u"see /s?t={{token:url}}&v={\"t\":\"{{token:json}}\"}"_s,
                                        {})}});
        // One read for each of the three Profile faults.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!apiResultHasNoError(QCoro::waitFor(loadCurrentProfile())));

        // The handler's messages and the logger's history are searched together, since a secret
        // could appear in one and be masked in the other.
        QStringList log = capturedMessages();
        for (const LogEntry &entry : AppLogger::instance().history())
            log.append(entry.message);
        // The errors were logged, with their secrets masked.
        const QString all = log.join(u'\n');
        // Shows that the errors did reach the log. Without this the search below would also pass
        // on a log in which nothing was written.
        QVERIFY2(all.contains(u"no account for ***"_s), qPrintable(all));
        QVERIFY2(all.contains(u"token *** expired"_s), qPrintable(all));
        // The forms to look for: the token, the password as typed, its URL form
        // p%22%C3%A4%2Fss%20w%26rd%5C1, and its JSON form with the quote and the backslash
        // escaped. Comparing without regard to case covers the upper-case echoes as well.
        const QStringList shapes {token, password, QString::fromLatin1(QUrl::toPercentEncoding(password)),
                                  u"p\\\"ä/ss w&rd\\\\1"_s};
        for (const QString &line : std::as_const(log)) {
            for (const QString &shape : shapes)
                QVERIFY2(!line.contains(shape, Qt::CaseInsensitive), qPrintable(line));
        }
    }

    // Signed in, the line drops again while the session is read anew (on reconnecting, or by
    // the automatic sign-in itself): the rights and the settings in force stay, so the
    // cashier can still save; before, every right was refused and the settings went back to
    // the defaults until the next sign-in.
    void aFailedReadAgainKeepsTheSessionInForce_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("failing");
        QTest::newRow("read anew, rights") << false << u"Accesses"_s;
        QTest::newRow("read anew, settings") << false << u"Settings"_s;
        QTest::newRow("signed in again, rights") << true << u"Accesses"_s;
        QTest::newRow("signed in again, settings") << true << u"Settings"_s;
    }
    void aFailedReadAgainKeepsTheSessionInForce()
    {
        QFETCH(bool, automatic);
        QFETCH(QString, failing);
        // Without a store there is no saved password to sign in with, so these rows could not
        // reach the step they test.
        if (automatic && !secretServiceExpected())
            QSKIP("the automatic sign-in needs the credential store");
        QVERIFY(apiResultHasNoError(signInAs(u"casher"_s, u"casher-pass-26"_s, agreeToAll())));
        QVERIFY(AuthStatusNotifier::instance().isAuthenticated());
        // At least one part must be granted here, otherwise the comparison after the failed read
        // would hold for an empty table too.
        QVERIFY(grantedToCashier() > 0);
        const int granted = grantedToCashier();
        // Copies, not references: the failed read could change the tables in force, and these are
        // what they are compared with.
        const ServerSettings before = serverSettings();
        QCOMPARE(before.factorTax, 9.0);
        const AccessMap rights = accessMap();
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, failing},
                                                  {u"message"_s, u"line down"_s}}}});
        if (automatic) {
            // A sign-in whose rights cannot be read is refused; the session in force goes on.
            QCOMPARE(QCoro::waitFor(autoSignInWithSavedSecret()),
                     failing == u"Accesses"_s ? AutoSignInOutcome::Failed
                                              : AutoSignInOutcome::SignedIn);
        } else {
            QCoro::waitFor(reloadSessionFromServer());
        }
        QCOMPARE(m_peer.requestCount(failing) > 0, true);
        QCOMPARE(accessRightsState(), AccessRightsState::Loaded);
        QCOMPARE(accessMap(), rights);
        QCOMPARE(grantedToCashier(), granted);
        QCOMPARE(serverSettings(), before);

        // A first sign-in still refuses what it could not read.
        Session::instance().reset();
        AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticated);
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"Accesses"_s},
                                                  {u"message"_s, u"line down"_s}}}});
        QVERIFY(!apiResultHasNoError(signInAs(u"casher"_s, u"casher-pass-26"_s, agreeToAll())));
        QCOMPARE(accessRightsState(), AccessRightsState::Failed);
        QCOMPARE(grantedToCashier(), 0);
    }

    void automaticSignIn()
    {
        QVERIFY(apiResultHasNoError(signInAs(u"storekeeper"_s, u"storekeeper-pass-26"_s)));
        QCOMPARE(QCoro::waitFor(autoSignInWithSavedSecret()), AutoSignInOutcome::SignedIn);
        // Overwrites the stored password behind the flow's back, as if it had been changed on the
        // server since.
        QCoro::waitFor(secretStore().write(secretPasswordKey(), u"changed"_s));
        QCOMPARE(QCoro::waitFor(autoSignInWithSavedSecret()),
                 AutoSignInOutcome::WrongCredentials);
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"status"_s},
                                                  {u"operation"_s, u"login"_s},
                                                  {u"status"_s, 503}}}});
        // The wrong password is still stored, but a 503 says nothing about it, so the outcome is
        // Failed and not WrongCredentials.
        QCOMPARE(QCoro::waitFor(autoSignInWithSavedSecret()), AutoSignInOutcome::Failed);
    }

    // The password and the token never reach the preferences, the database file, a backup
    // or the log.
    void secretsStayInTheCredentialStore()
    {
        const QString password = u"visitor-pass-26"_s;
        // Makes the first sign-in fail after its login was accepted, so that the path of a refused
        // sign-in is searched for secrets as well.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"Accesses"_s},
                                                  {u"message"_s, u"once"_s}}}});
        QVERIFY(!apiResultHasNoError(signInAs(u"visitor"_s, password, agreeToAll())));
        // Switched on so that the search covers the case in which the user wants the password
        // remembered.
        m_settings->writeBool(u"savePassword"_s, true);
        const auto result = signInAs(u"visitor"_s, password, agreeToAll());
        QVERIFY(apiResultHasNoError(result));
        const QString token = result.data()->accessToken;
        // An empty token would be found in any file, and a very short one by chance, so the search
        // needs one of some length.
        QVERIFY(token.size() > 20);
        // Written after the sign-in, so the backup holds the database as the sign-in left it.
        const BackupOutcome backup = backupLocalDatabase(localDatabase(), u"secrets"_s,
                                                         m_dir.filePath(u"backup"_s),
                                                         QDateTime::currentDateTime());
        QVERIFY(backup.written);

        QStringList files;
        QDirIterator it(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        // Makes sure that the walk over the directory met the backup, the database and a JSON
        // file; a search that missed them would pass without showing anything.
        QVERIFY(files.contains(backup.path));
        QVERIFY(files.contains(localDatabase().filePath()));
        QVERIFY(std::any_of(files.begin(), files.end(),
                            [](const QString &f) { return f.endsWith(u".json"_s); }));
        for (const QString &file : files) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The raw bytes are searched, whatever the file's format, for the UTF-8 form of both
            // secrets.
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains(token.toUtf8()), qPrintable(file));
            QVERIFY2(!bytes.contains(password.toUtf8()), qPrintable(file));
        }
        // The list reaches back to the tests since it was last emptied, so the search covers more
        // sign-ins than the two made here.
        QStringList log = capturedMessages();
        for (const LogEntry &entry : AppLogger::instance().history())
            log.append(entry.message);
        QVERIFY(!log.isEmpty());
        for (const QString &line : log) {
            QVERIFY2(!line.contains(token), qPrintable(line));
            QVERIFY2(!line.contains(password), qPrintable(line));
        }
    }
};

// Provides a QCoreApplication without a GUI; the awaited tasks and the credential store jobs need
// its event loop.
QTEST_GUILESS_MAIN(TestSignIn)
#include "test_sign_in.moc"
