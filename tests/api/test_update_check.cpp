// The application information check against the development server.

#include "../support/event_turns.h"
#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/session_token.h"
#include "api/update_check.h"
#include "models/connection_state.h"

#include <QCoroTask>
#include <QtTest>

// Runs the application information check against a local test server and judges it by two things:
// how many "appinfo" requests that server counted and which title and contact companyInfo() holds
// afterwards. The tests share one server and the process-wide connection state, environment and
// company texts, so init() puts these back before each test. Some tests call the check directly,
// others start the watch and then change the connection flags in a chosen order.
Q_DECLARE_METATYPE(kv::WorkMode)

using namespace Qt::StringLiterals;
using namespace kv;

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;
    // The environment's callback reads this member on each call, so a test switches the mode by
    // plain assignment, without building the client again.
    WorkMode m_mode = WorkMode::Both;

    // Wraps the value as data.appinfo of a GraphQL answer, so a test passes only the inner value.
    void answerAppInfo(const QJsonValue &appinfo)
    {
        m_peer.control(
            {{u"fault"_s,
              QJsonObject {
                  {u"kind"_s, u"answer"_s},
                  {u"operation"_s, u"appinfo"_s},
                  {u"body"_s, QJsonObject {{u"data"_s, QJsonObject {{u"appinfo"_s, appinfo}}}}}}}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip every test of the class.
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        apiEnvironment().serverAddress = [this] { return m_peer.address(); };
        apiEnvironment().workMode = [this] { return m_mode; };
        sessionToken().clear(); // the information is asked before sign-in
        buildGraphQLClient();
    }

    void init()
    {
        m_peer.reset();
        m_mode = WorkMode::Both;
        connectionState().serverReachable.setValue(true);
        connectionState().offlineFlag.setValue(false);
        companyInfo().set({}, {});
    }

    void remoteInfoOfThePlatform()
    {
        const auto result = QCoro::waitFor(remoteAppInfo());
        QVERIFY(apiResultHasNoError(result));
        // The seed answers only the key "kelvoran_windows".
        QCOMPARE(result.data()->toObject().value(u"ver"_s).toString(), u"1.0.0"_s);
    }

    void checkSetsTitleAndContact()
    {
        QCoro::waitFor(checkAppVersion());
        QCOMPARE(companyInfo().title(), u"فروشگاه نمونه"_s);
        QCOMPARE(companyInfo().contact(), u"021-00000000"_s);
    }

    void missingContactIsEmpty()
    {
        // Non-empty texts come first: an empty contact at the end then proves that the check
        // overwrote it, not that init() had left it empty.
        companyInfo().set(u"old"_s, u"old"_s);
        answerAppInfo(QJsonObject {{u"ver"_s, u"2"_s},
                                   {u"infojson"_s, QJsonObject {{u"company_titel"_s, u"T"_s}}}});
        QCoro::waitFor(checkAppVersion());
        QCOMPARE(companyInfo().title(), u"T"_s);
        QCOMPARE(companyInfo().contact(), QString());
    }

    void failuresLeaveTheTexts_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("server error")
            << QJsonObject {{u"kind"_s, u"graphqlError"_s}, {u"operation"_s, u"appinfo"_s}};
        // The GraphQL answer is well formed, but appinfo is the string "x" instead of an object.
        QTest::newRow("no map") << QJsonObject {
            {u"kind"_s, u"answer"_s},
            {u"operation"_s, u"appinfo"_s},
            {u"body"_s, QJsonObject {{u"data"_s, QJsonObject {{u"appinfo"_s, u"x"_s}}}}}};
    }
    void failuresLeaveTheTexts()
    {
        QFETCH(QJsonObject, fault);
        companyInfo().set(u"kept"_s, u"kept too"_s);
        m_peer.control({{u"fault"_s, fault}});
        QCoro::waitFor(checkAppVersion());
        // Shows that the check did ask, so the kept texts are the result of a failed answer and
        // not of a check that never ran.
        QCOMPARE(m_peer.requestCount(u"appinfo"_s), 1);
        QCOMPARE(companyInfo().title(), u"kept"_s);
        QCOMPARE(companyInfo().contact(), u"kept too"_s);
    }

    void offlineModeAsksNothing()
    {
        m_mode = WorkMode::Offline;
        const auto info = QCoro::waitFor(loadAppInfo());
        QCOMPARE(info.data()->toObject().value(u"ver"_s).toInt(), 0);
        QVERIFY(!info.data()->toObject().contains(u"infojson"_s));
        QCoro::waitFor(checkAppVersion());
        // Covers both calls above, loadAppInfo() and checkAppVersion().
        QCOMPARE(m_peer.requestCount(u"appinfo"_s), 0);
        QCOMPARE(companyInfo().title(), QString());
        QCOMPARE(companyInfo().contact(), QString());
    }

    void eachFlagChangeWhileReachableAsksAgain()
    {
        // Starting the watch while the server is reachable asks once, before any flag changes.
        startAppInfoWatch();
        QTRY_COMPARE(m_peer.requestCount(u"appinfo"_s), 1);
        connectionState().offlineFlag.setValue(true);
        QTRY_COMPARE(m_peer.requestCount(u"appinfo"_s), 2);
        // Reachability must fall first. With the two lines swapped the flag would change while the
        // server is still reachable, which asks a third time.
        connectionState().serverReachable.setValue(false);
        connectionState().offlineFlag.setValue(false);
        kv::test::letTurnsPass();
        QTest::qWait(100); // a while in which nothing may be asked
        QCOMPARE(m_peer.requestCount(u"appinfo"_s), 2);
    }

    // The server coming back (the reconnect marks it reachable, then lowers the flag) asks
    // once, unless the work mode is Offline.
    void serverComingBackAsksOnce_data()
    {
        // A test data column of this type needs the metatype declaration at the top.
        QTest::addColumn<WorkMode>("mode");
        QTest::addColumn<int>("asked");
        QTest::newRow("Both") << WorkMode::Both << 1;
        QTest::newRow("Offline") << WorkMode::Offline << 0;
    }
    void serverComingBackAsksOnce()
    {
        QFETCH(WorkMode, mode);
        QFETCH(int, asked);
        // Set before the watch starts, because a start with the server reachable would already ask
        // once and spoil the count of 0 below.
        connectionState().serverReachable.setValue(false);
        startAppInfoWatch();
        connectionState().offlineFlag.setValue(true);
        kv::test::letTurnsPass();
        QTest::qWait(100); // a while in which nothing may be asked
        QCOMPARE(m_peer.requestCount(u"appinfo"_s), 0);
        // The mode has to be in place before the connection changes that set off the request.
        m_mode = mode;
        connectionState().serverReachable.setValue(true);
        connectionState().offlineFlag.setValue(false);
        // In the Offline row this passes at once with 0, so the wait below does the proving; in
        // the Both row it waits for the first request, and the wait below rules out a second one.
        QTRY_COMPARE(m_peer.requestCount(u"appinfo"_s), asked);
        kv::test::letTurnsPass();
        QTest::qWait(100); // a while in which nothing more may be asked
        QCOMPARE(m_peer.requestCount(u"appinfo"_s), asked);
        if (asked)
            QCOMPARE(companyInfo().title(), u"فروشگاه نمونه"_s);
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
