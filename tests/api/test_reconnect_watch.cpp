// The reconnect watch on a clock the test moves by hand, against the development server:
// a check at once and then every 3 s, one check in flight, one synchronisation after the
// first success, a growing wait after a refused sign-in, and a stop when the server refuses
// the credentials until the user signs in.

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

// Takes ReconnectWatch through going offline, failing, backing off and recovering, with FakeClock
// supplying the waits and a PeerServer answering the health checks. initTestCase() installs
// environment lambdas that read the fixture's members when called, so a test scripts the mode, the
// signed-in state and the sign-in outcomes by changing those members. A test attaches a watch,
// calls goOffline(), then alternates clock.advance() with settle(). Both are needed: the waits
// between checks pass only on the fake clock, while a health answer arrives in real time through
// the event loop.
Q_DECLARE_METATYPE(kv::AutoSignInOutcome)

namespace {
// Fires what is due when the test moves it on.
class FakeClock : public WatchClock
{
public:
    void schedule(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        // There is one slot, held as an absolute time: a second schedule() replaces the first.
        m_due = m_now + delay;
        m_fire = std::move(fire);
    }
    void cancel() override { m_fire = nullptr; }

    void advance(std::chrono::milliseconds step)
    {
        const auto until = m_now + step;
        // A callback that schedules again at once can fire again within the same step. One that
        // schedules only after an answer from the server waits for a later advance().
        while (m_fire && m_due <= until) {
            // The clock stands at the due time during the callback, so a new delay counts from
            // there: due at 3 s in a step of 10 s, another 3 s falls due at 6 s, not 13 s.
            m_now = m_due;
            // The slot is emptied before the call, because the callback may fill it again through
            // schedule(); clearing it afterwards would drop that new entry.
            auto fire = std::move(m_fire);
            m_fire = nullptr;
            fire();
        }
        m_now = until;
    }
    bool pending() const { return bool(m_fire); }
    // Meaningful only while pending() is true, since cancel() and firing leave m_due as it was.
    std::chrono::milliseconds dueIn() const { return m_due - m_now; }

private:
    std::chrono::milliseconds m_now {0};
    std::chrono::milliseconds m_due {0};
    std::function<void()> m_fire;
};
} // namespace

// One object runs all the tests, so whatever a test changes in these members lasts until init()
// sets it back; a new scripted member needs its reset there.
class TestReconnectWatch : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;
    bool m_signedIn = true;
    QList<AutoSignInOutcome> m_answers; // the next sign-in outcomes; SignedIn once they run out
    int m_signIns = 0;
    int m_syncs = 0;
    WorkMode m_mode = WorkMode::Both;

    void failHealth(int count)
    {
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                      {u"operation"_s, u"health"_s},
                                      {u"message"_s, u"maintenance"_s},
                                      {u"count"_s, count}}}});
    }
    int healthChecks() const { return m_peer.requestCount(u"health"_s); }

    // Waits until the check in flight has come back.
    static bool settle(QSignalSpy &ticks, int expected)
    {
        // The count runs from the creation of the spy, so expected is a running total, not the
        // number of new ticks. Gives false after 10 real seconds.
        return QTest::qWaitFor([&] { return ticks.count() >= expected; }, 10000);
    }

    static void goOffline()
    {
        ConnectionState &s = connectionState();
        s.serverReachable.setValue(false);
        s.currentSyncState = SyncState::OFFLINE;
        // The flag is set last, so whatever reacts to it finds the other two values already
        // offline.
        s.offlineFlag.setValue(true);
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
            // Counted before the outcome is chosen, so refused attempts count too.
            ++m_signIns;
            co_return m_answers.isEmpty() ? AutoSignInOutcome::SignedIn : m_answers.takeFirst();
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
        m_signedIn = true;
        m_answers.clear();
        m_signIns = 0;
        m_syncs = 0;
        m_mode = WorkMode::Both;
        ConnectionState &s = connectionState();
        // Some tests end offline; starting from online makes goOffline() a real change in each of
        // them.
        s.offlineFlag.setValue(false);
        s.serverReachable.setValue(true);
        s.currentSyncState = SyncState::ONLINE;
    }

    void ticksEveryThreeSecondsAndStopsAfterTheFirstSuccess()
    {
        FakeClock clock;
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);
        failHealth(2);
        goOffline();
        QVERIFY(watch.isRunning());
        QVERIFY(settle(ticks, 1)); // the first check runs at once
        QCOMPARE(healthChecks(), 1);
        QCOMPARE(clock.dueIn(), 3s);

        // One millisecond short of the period; the 1 ms step below reaches it exactly, and
        // advance() fires at equality.
        clock.advance(2999ms);
        // Real time for an unwanted check to reach the server and be counted.
        QTest::qWait(50);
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
        QTest::qWait(50);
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
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"delay"_s},
                                                  {u"operation"_s, u"health"_s},
                                                  {u"ms"_s, 600}}}});
        goOffline();
        // 12 s pass on the fake clock without a turn of the event loop, so the answer delayed by
        // 600 ms cannot arrive in between.
        for (int i = 0; i < 4; ++i)
            clock.advance(3s);
        QVERIFY(settle(ticks, 1));
        QTest::qWait(100);
        QCOMPARE(ticks.count(), 1);
        QCOMPARE(healthChecks(), 1);
        QCOMPARE(m_syncs, 1);
        QVERIFY(!watch.isRunning());
    }

    void signedOutUsersAreNotSynchronised()
    {
        FakeClock clock;
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);
        m_signedIn = false;
        goOffline();
        QVERIFY(settle(ticks, 1));
        // The server's answer alone ends the offline state here; no sign-in is needed for it.
        QVERIFY(!connectionState().offlineFlag.value());
        QCOMPARE(m_signIns, 0);
        QCOMPARE(m_syncs, 0);
    }

    // Refused sign-ins: 3 s doubling, up to the cap; then a success.
    void backsOffAfterARefusedSignIn()
    {
        FakeClock clock;
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);
        for (int i = 0; i < 8; ++i)
            m_answers.append(AutoSignInOutcome::Failed);
        goOffline();
        QVERIFY(settle(ticks, 1));
        QList<std::chrono::milliseconds> waits;
        // Tick 1 used the first refusal, ticks 2 to 8 use the other seven, and tick 9 finds the
        // list empty and signs in.
        for (int i = 2; i <= 9; ++i) {
            waits.append(clock.dueIn());
            clock.advance(clock.dueIn());
            QVERIFY(settle(ticks, i));
        }
        // The first refusal already doubles 3 s to 6 s; after 96 s the next doubling would be 192
        // s, which the cap holds at 180 s.
        const QList<std::chrono::milliseconds> expected {6s,   12s,  24s,  48s,
                                                         96s,  180s, 180s, 180s};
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
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        QSignalSpy ticks(&watch, &ReconnectWatch::tickFinished);
        QSignalSpy needed(&watch, &ReconnectWatch::signInNeeded);
        // A single answer: the attempt after resumeAfterSignIn() finds the list empty and
        // succeeds.
        m_answers = {outcome};
        goOffline();
        QVERIFY(settle(ticks, 1));
        QVERIFY(!watch.isRunning());
        QVERIFY(watch.isWaitingForSignIn());
        QCOMPARE(needed.count(), 1);
        // Longer than the 180 s cap, so a watch that was merely backing off would have checked
        // again.
        clock.advance(10min);
        QTest::qWait(50);
        QCOMPARE(m_signIns, 1);
        QCOMPARE(healthChecks(), 1);
        // The health check was answered, yet the state stays offline until a sign-in succeeds.
        QVERIFY(connectionState().offlineFlag.value());

        watch.resumeAfterSignIn();
        QVERIFY(settle(ticks, 2));
        QCOMPARE(m_signIns, 2);
        QVERIFY(!watch.isRunning());
        QVERIFY(!connectionState().offlineFlag.value());
    }

    void offlineModeStartsNoWatch()
    {
        FakeClock clock;
        ReconnectWatch watch(3s, &clock);
        watch.attach();
        // Set before goOffline(), because the watch would start on the loss itself.
        m_mode = WorkMode::Offline;
        goOffline();
        QVERIFY(!watch.isRunning());
        QVERIFY(!clock.pending());
    }

    // The other tests pass their own 3 s, so only this one notices a change to the shared watch's
    // period.
    void mainWatchTicksEveryThreeSeconds() { QCOMPARE(reconnectWatch().interval(), 3s); }
};

QTEST_GUILESS_MAIN(TestReconnectWatch)
#include "test_reconnect_watch.moc"
