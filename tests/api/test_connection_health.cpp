// The health check, the connection refresh and the reconnect watch against the development
// server, with a sign-in that succeeds or fails on demand. The watch runs on a clock the test
// moves by hand: a check at once and then every 3 s, one check in flight, one synchronisation
// after the first success, a growing wait after a refused sign-in, and a stop when the server
// refuses the credentials until the user signs in.

#include "../support/event_turns.h"
#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/connection_health.h"
#include "api/graphql_clients.h"
#include "api/session_token.h"
#include "models/connection_state.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace kv;

Q_DECLARE_METATYPE(kv::SyncState)
Q_DECLARE_METATYPE(kv::AutoSignInOutcome)

namespace {
// Fires what is due when the test moves it on.
class FakeClock : public WatchClock
{
public:
    void schedule(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        m_due = m_now + delay;
        m_fire = std::move(fire);
    }
    void cancel() override { m_fire = nullptr; }

    void advance(std::chrono::milliseconds step)
    {
        const auto until = m_now + step;
        while (m_fire && m_due <= until) {
            m_now = m_due;
            auto fire = std::move(m_fire);
            m_fire = nullptr;
            fire();
        }
        m_now = until;
    }
    bool pending() const { return bool(m_fire); }
    std::chrono::milliseconds dueIn() const { return m_due - m_now; }

private:
    std::chrono::milliseconds m_now {0};
    std::chrono::milliseconds m_due {0};
    std::function<void()> m_fire;
};
} // namespace

class TestConnectionHealth : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;
    bool m_signedIn = false;
    QList<bool> m_signInAnswers; // the next answers of the sign-in; false once they run out
    QList<AutoSignInOutcome> m_outcomes; // taken first when set; SignedIn once they run out
    int m_signIns = 0;
    int m_syncs = 0;
    WorkMode m_mode = WorkMode::Both;
    bool m_useOutcomes = false;

    int healthChecks() const { return m_peer.requestCount(u"health"_s); }

    // Waits until the check in flight has come back.
    static bool settle(QSignalSpy &ticks, int expected)
    {
        return QTest::qWaitFor([&] { return ticks.count() >= expected; }, 10000);
    }

    // A network loss of a signed-in session, with the watch's sign-in answered by m_outcomes.
    void goOffline()
    {
        m_useOutcomes = true;
        ConnectionState &s = connectionState();
        s.serverReachable.setValue(false);
        s.currentSyncState = SyncState::OFFLINE;
        s.offlineFlag.setValue(true);
    }

    void failHealth(int count = 1)
    {
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                      {u"operation"_s, u"health"_s},
                                      {u"message"_s, u"maintenance"_s},
                                      {u"count"_s, count}}}});
    }

    static void setState(bool reachable, bool offline, SyncState sync)
    {
        ConnectionState &s = connectionState();
        s.serverReachable.setValue(reachable);
        s.offlineFlag.setValue(offline);
        s.currentSyncState = sync;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        ApiEnvironment &env = apiEnvironment();
        env.serverAddress = [this] { return m_peer.address(); };
        env.workMode = [this] { return m_mode; };
        env.isSignedIn = [this] { return m_signedIn; };
        env.autoSignIn = [this]() -> QCoro::Task<AutoSignInOutcome> {
            ++m_signIns;
            if (m_useOutcomes)
                co_return m_outcomes.isEmpty() ? AutoSignInOutcome::SignedIn
                                               : m_outcomes.takeFirst();
            const bool ok = m_signInAnswers.isEmpty() ? false : m_signInAnswers.takeFirst();
            co_return ok ? AutoSignInOutcome::SignedIn : AutoSignInOutcome::Failed;
        };
        env.syncQueued = [this]() -> QCoro::Task<void> {
            ++m_syncs;
            co_return;
        };
        sessionToken().setAccessToken(test::PeerServer::token());
        buildGraphQLClient();
    }

    void init()
    {
        m_peer.reset();
        m_signedIn = false;
        m_signInAnswers.clear();
        m_outcomes.clear();
        m_useOutcomes = false;
        m_signIns = 0;
        m_syncs = 0;
        m_mode = WorkMode::Both;
        ConnectionState &s = connectionState();
        s.offlineFlag.setValue(false);
        s.serverReachable.setValue(true);
        s.currentSyncState = SyncState::ONLINE;
    }

    void healthCheck()
    {
        const auto ok = QCoro::waitFor(checkServerHealth());
        QVERIFY(apiResultHasNoError(ok));
        QCOMPARE(ok.data()->toString(), u"ok"_s);

        setState(true, false, SyncState::ONLINE);
        failHealth();
        const auto failed = QCoro::waitFor(checkServerHealth());
        QVERIFY(failed.exception());
        QVERIFY(connectionState().offlineFlag.value()); // any exception raises it here

        m_mode = WorkMode::Offline;
        const auto offline = QCoro::waitFor(healthCall());
        QVERIFY(apiResultHasNoError(offline));
        QCOMPARE(offline.data()->toString(), QString());
        QCOMPARE(m_peer.requestCount(u"health"_s), 2);
    }

    void refresh_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<SyncState>("sync");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("healthOk");
        QTest::addColumn<bool>("signInOk");
        QTest::addColumn<bool>("expectReachable");
        QTest::addColumn<bool>("expectOffline");
        QTest::addColumn<SyncState>("expectSync");
        QTest::addColumn<int>("expectSignIns");

        using S = SyncState;
        QTest::newRow("reachable, health ok: nothing changes")
            << true << false << S::ONLINE << true << true << true << true << false << S::ONLINE
            << 0;
        QTest::newRow("unreachable, flag down: reachable without sign-in")
            << false << false << S::OFFLINE << true << true << true << true << false << S::ONLINE
            << 0;
        QTest::newRow("back after offline, signed in, sign-in fails: stays unreachable")
            << false << true << S::OFFLINE << true << true << false << false << true << S::OFFLINE
            << 1;
        QTest::newRow("back after offline, signed in, sign-in ok")
            << false << true << S::OFFLINE << true << true << true << true << true << S::ONLINE
            << 1;
        QTest::newRow("back after offline, nobody signed in")
            << false << true << S::OFFLINE << false << true << true << true << true << S::ONLINE
            << 0;
        QTest::newRow("back while a sync runs: SYNCING is kept")
            << false << false << S::SYNCING << true << true << true << true << false << S::SYNCING
            << 0;
        QTest::newRow("health fails while reachable") << true << false << S::ONLINE << true << false
                                                      << true << false << true << S::OFFLINE << 0;
        QTest::newRow("health fails while unreachable: sync state not touched")
            << false << true << S::SYNCING << true << false << true << false << true << S::SYNCING
            << 0;
    }
    void refresh()
    {
        QFETCH(bool, reachable);
        QFETCH(bool, offline);
        QFETCH(SyncState, sync);
        QFETCH(bool, signedIn);
        QFETCH(bool, healthOk);
        QFETCH(bool, signInOk);
        setState(reachable, offline, sync);
        m_signedIn = signedIn;
        m_signInAnswers = {signInOk};
        if (!healthOk)
            failHealth();

        const auto result = QCoro::waitFor(refreshConnectionState());
        QCOMPARE(apiResultHasNoError(result), healthOk);
        QTEST(connectionState().serverReachable.value(), "expectReachable");
        QTEST(connectionState().offlineFlag.value(), "expectOffline");
        QTEST(connectionState().currentSyncState, "expectSync");
        QTEST(m_signIns, "expectSignIns");
    }

    // A check asked of a server the address no longer names (another server chosen at
    // sign-in, a program before this one in the same process) answers for that server only:
    // neither its failure nor its success moves the state of the server now in use.
    void anAnswerOfAServerNoLongerInUseIsIgnored_data()
    {
        QTest::addColumn<bool>("healthOk");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("a failure leaves the new server reachable") << false << true;
        QTest::newRow("a success leaves the new server unreachable") << true << false;
    }
    void anAnswerOfAServerNoLongerInUseIsIgnored()
    {
        QFETCH(bool, healthOk);
        QFETCH(bool, reachable);
        setState(reachable, false, reachable ? SyncState::ONLINE : SyncState::OFFLINE);
        if (!healthOk)
            failHealth();
        QCoro::Task<ConnectionRefresh> running = refreshConnection();
        // Sent; before its answer is read the program turns to another server.
        ApiEnvironment &env = apiEnvironment();
        const auto before = env.serverAddress;
        env.serverAddress = [] { return u"http://127.0.0.1:9"_s; };
        const ConnectionRefresh outcome = QCoro::waitFor(std::move(running));
        env.serverAddress = before;
        QCOMPARE(apiResultHasNoError(outcome.health), healthOk);
        QCOMPARE(healthChecks(), 1);
        QCOMPARE(connectionState().serverReachable.value(), reachable);
        QCOMPARE(connectionState().currentSyncState,
                 reachable ? SyncState::ONLINE : SyncState::OFFLINE);
        QCOMPARE(m_signIns, 0);
    }

    void offlineModeOnlyEverMakesReachable()
    {
        m_mode = WorkMode::Offline;
        setState(false, false, SyncState::OFFLINE);
        QCoro::waitFor(refreshConnectionState());
        QVERIFY(connectionState().serverReachable.value());
        QCOMPARE(m_peer.requestCount(u"health"_s), 0);
    }

    // The watch keeps running while the server is down and while the sign-in fails, and stops
    // only when both succeed; then it lowers the flag and pushes the queued documents.
    void watchRunsUntilHealthAndSignInSucceed()
    {
        ReconnectWatch watch(20ms);
        watch.attach();
        QVERIFY(!watch.isRunning());
        m_signedIn = true;
        m_signInAnswers = {false, false, true};
        setState(true, false, SyncState::ONLINE);
        failHealth(2);
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);

        connectionState().offlineFlag.setValue(true);
        QVERIFY(watch.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!watch.isRunning(), 10000);

        QCOMPARE(m_signIns, 3);
        QCOMPARE(ticks.count(), 5); // two failed health checks, two failed sign-ins, success
        QCOMPARE(ticks.last().first().toBool(), true);
        QVERIFY(connectionState().serverReachable.value());
        QVERIFY(!connectionState().offlineFlag.value());
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
        QCOMPARE(m_syncs, 1);
    }

    void watchStaysOffInOfflineMode()
    {
        ReconnectWatch watch(20ms);
        watch.attach();
        m_mode = WorkMode::Offline;
        setState(false, false, SyncState::OFFLINE);
        connectionState().offlineFlag.setValue(true);
        QVERIFY(!watch.isRunning());
        connectionState().offlineFlag.setValue(false);
    }

    void ticksEveryThreeSecondsAndStopsAfterTheFirstSuccess()
    {
        FakeClock clock;
        m_signedIn = true;
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);
        failHealth(2);
        goOffline();
        QVERIFY(watch.isRunning());
        QVERIFY(settle(ticks, 1)); // the first check runs at once
        QCOMPARE(healthChecks(), 1);
        QCOMPARE(clock.dueIn(), 3s);

        clock.advance(2999ms);
        kv::test::letTurnsPass();
        QTest::qWait(50); // a while in which no check may go
        QCOMPARE(healthChecks(), 1);
        clock.advance(1ms);
        QVERIFY(settle(ticks, 2));
        QCOMPARE(healthChecks(), 2);
        clock.advance(3s);
        QVERIFY(settle(ticks, 3));
        QCOMPARE(ticks.last().first().toBool(), true);
        QVERIFY(!watch.isRunning());
        QVERIFY(!connectionState().offlineFlag.value());
        QCOMPARE(m_signIns, 1);
        QCOMPARE(m_syncs, 1);

        clock.advance(30s);
        kv::test::letTurnsPass();
        QTest::qWait(50); // a while in which no check may go
        QCOMPARE(healthChecks(), 3);
        QCOMPARE(m_syncs, 1);

        // A new loss starts a new watch.
        goOffline();
        QVERIFY(watch.isRunning());
        QVERIFY(settle(ticks, 4));
        QVERIFY(!watch.isRunning());
        QCOMPARE(m_syncs, 2);
    }

    // A check that takes longer than the period is not joined by a second one.
    void oneCheckInFlight()
    {
        FakeClock clock;
        m_signedIn = true;
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"delay"_s},
                                                  {u"operation"_s, u"health"_s},
                                                  {u"ms"_s, 600}}}});
        goOffline();
        for (int i = 0; i < 4; ++i)
            clock.advance(3s);
        QVERIFY(settle(ticks, 1));
        kv::test::letTurnsPass();
        QTest::qWait(100); // a while in which no second check may go
        QCOMPARE(ticks.count(), 1);
        QCOMPARE(healthChecks(), 1);
        QCOMPARE(m_syncs, 1);
        QVERIFY(!watch.isRunning());
    }

    // The user turns to Offline while the watch runs: the check answered in Offline mode says
    // nothing of the server, so nothing is sent; back in Both the watch looks again.
    void offlineChosenDuringAWatchSendsNothing()
    {
        FakeClock clock;
        m_signedIn = true;
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);
        failHealth(1);
        goOffline();
        QVERIFY(settle(ticks, 1));
        QVERIFY(watch.isRunning());
        m_mode = WorkMode::Offline;
        clock.advance(3s);
        QVERIFY(settle(ticks, 2));
        QCOMPARE(ticks.last().first().toBool(), false);
        QVERIFY(!watch.isRunning());
        QCOMPARE(m_syncs, 0);
        QCOMPARE(m_signIns, 0);

        m_mode = WorkMode::Both;
        watch.startIfNeeded();
        QVERIFY(settle(ticks, 3));
        QCOMPARE(ticks.last().first().toBool(), true);
        QCOMPARE(m_syncs, 1);
    }

    void signedOutUsersAreNotSynchronised()
    {
        FakeClock clock;
        m_signedIn = true;
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);
        m_signedIn = false;
        goOffline();
        QVERIFY(settle(ticks, 1));
        QVERIFY(!connectionState().offlineFlag.value());
        QCOMPARE(m_signIns, 0);
        QCOMPARE(m_syncs, 0);
    }

    // Refused sign-ins: 3 s doubling, up to a cap of 12 s; then a success.
    void backsOffAfterARefusedSignIn()
    {
        FakeClock clock;
        m_signedIn = true;
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);
        for (int i = 0; i < 8; ++i)
            m_outcomes.append(AutoSignInOutcome::Failed);
        goOffline();
        QVERIFY(settle(ticks, 1));
        QList<std::chrono::milliseconds> waits;
        for (int i = 2; i <= 9; ++i) {
            waits.append(clock.dueIn());
            clock.advance(clock.dueIn());
            QVERIFY(settle(ticks, i));
        }
        const QList<std::chrono::milliseconds> expected {6s, 12s, 12s, 12s, 12s, 12s, 12s, 12s};
        QCOMPARE(waits, expected);
        QCOMPARE(m_signIns, 9);
        QVERIFY(!watch.isRunning());
        QCOMPARE(m_syncs, 1);
    }

    void stopsOnWrongCredentialsUntilTheUserSignsIn_data()
    {
        QTest::addColumn<AutoSignInOutcome>("outcome");
        QTest::newRow("wrong credentials") << AutoSignInOutcome::WrongCredentials;
        QTest::newRow("no saved secret") << AutoSignInOutcome::NoSavedSecret;
    }
    void stopsOnWrongCredentialsUntilTheUserSignsIn()
    {
        QFETCH(AutoSignInOutcome, outcome);
        FakeClock clock;
        m_signedIn = true;
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);
        QSignalSpy needed(&watch, &ReconnectWatch::signInNeeded);
        m_outcomes = {outcome};
        goOffline();
        QVERIFY(settle(ticks, 1));
        QVERIFY(!watch.isRunning());
        QVERIFY(watch.isWaitingForSignIn());
        QCOMPARE(needed.count(), 1);
        clock.advance(10min);
        kv::test::letTurnsPass();
        QTest::qWait(50); // a while in which no check may go
        QCOMPARE(m_signIns, 1);
        QCOMPARE(healthChecks(), 1);
        // The server answered: the sign-in the user now makes goes to it, not to the stored
        // credential that may hold the old password.
        QVERIFY(connectionState().serverReachable.value());
        QVERIFY(!connectionState().offlineFlag.value());
        QCOMPARE(m_syncs, 0);

        // Until the user has signed in, a new outage starts no watch; after, it does.
        goOffline();
        QVERIFY(!watch.isRunning());
        watch.resumeAfterSignIn();
        QVERIFY(settle(ticks, 2));
        QCOMPARE(m_signIns, 2);
        QVERIFY(!watch.isRunning());
        QVERIFY(!connectionState().offlineFlag.value());
    }

    void offlineModeStartsNoWatch()
    {
        FakeClock clock;
        m_signedIn = true;
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        m_mode = WorkMode::Offline;
        goOffline();
        QVERIFY(!watch.isRunning());
        QVERIFY(!clock.pending());
    }

    void mainWatchTicksEveryThreeSeconds() { QCOMPARE(reconnectWatch().interval(), 3s); }
};

QTEST_GUILESS_MAIN(TestConnectionHealth)
#include "test_connection_health.moc"
