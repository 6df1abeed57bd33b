// The statistics figures loaded from the development server: the visibility preferences, the
// list they replace, and what a load without the server says.

#include "../support/peer_server.h"
#include "api/api_environment.h"
#include "api/error_decoding.h"
#include "api/graphql_clients.h"
#include "api/repository_rule.h"
#include "api/session_token.h"
#include "api/statistics_loader.h"
#include "core/app_settings.h"
#include "models/connection_state.h"
#include "platform/prefs/preferences_store.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Runs loadStatistics() against a local peer server and checks both the result it returns and the
// shared statisticsList() it publishes to. The peer, its address, the work mode and the token are
// set up once for the whole run, while init() gives each test a reset peer, a reachable
// connection, its own preferences and an empty list. Failed loads are checked from both ends: the
// caller gets an error, and the list keeps the items of the last good load.
class TestStatisticsLoader : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;
    QTemporaryDir m_dir;
    std::shared_ptr<AppSettings> m_settings;

    // Returns a copy of the first item of that kind, or nullopt when the list has none.
    std::optional<StatisticsItem> itemOf(const QList<StatisticsItem> &items, InfoType kind)
    {
        for (const StatisticsItem &item : items)
            if (item.kind == kind)
                return item;
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        // A callback rather than a fixed text: the address is read from the peer whenever it is
        // asked for.
        apiEnvironment().serverAddress = [this] { return m_peer.address(); };
        apiEnvironment().workMode = [] { return WorkMode::Both; };
        sessionToken().setAccessToken(test::PeerServer::token());
        buildGraphQLClient();
    }
    void init()
    {
        m_peer.reset();
        connectionState().serverReachable.setValue(true);
        // The file is named after the running test, such as visibilityFromThePreferences.json, so
        // a key written by one test is not read by the next.
        m_settings = std::make_shared<AppSettings>(PreferencesStore::createEmpty(
            m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u".json"_s)));
        // The list outlives a test, so it is emptied here, before a test attaches its spy and
        // starts counting changes.
        statisticsList().setItems({});
    }

    void visibilityFromThePreferences()
    {
        QVERIFY(m_settings->writeBool(u"InfoType.Sell"_s, false));
        const auto result = QCoro::waitFor(loadStatistics(initStatisticsFilter(), m_settings));
        QVERIFY(apiResultHasNoError(result));
        const QList<StatisticsItem> items = *result.data();
        QCOMPARE(items.size(), 3);
        QCOMPARE(itemOf(items, InfoType::Sell)->visible, false); // kept, not shown
        QCOMPARE(itemOf(items, InfoType::Pay)->visible, true); // no key: shown
        QCOMPARE(statisticsList().state(), items);
    }

    void theCustomerChangesTheFigures()
    {
        StatisticsFilter filter = initStatisticsFilter();
        // With this customer the answer shrinks from the three figures of the plain filter to one.
        filter.customerRef = 4;
        const auto result = QCoro::waitFor(loadStatistics(filter, m_settings));
        QVERIFY(apiResultHasNoError(result));
        QCOMPARE(result.data()->size(), 1);
        QCOMPARE(result.data()->first().valueStr, u"300,000"_s);
    }

    void twoLoadsPublishTwoLists()
    {
        QSignalSpy told(&statisticsList(), &NotifierBase::changed);
        StatisticsFilter first = initStatisticsFilter(DateRangeArgsType::non, {InfoType::Pay});
        // Both loads are called before either is waited for, so the second cannot rely on the
        // first having finished.
        auto a = loadStatistics(first, m_settings);
        auto b = loadStatistics(initStatisticsFilter(), m_settings);
        QCoro::waitFor(std::move(a));
        QCoro::waitFor(std::move(b));
        // One change for each load: the earlier one is neither dropped nor merged into the later.
        QCOMPARE(told.size(), 2);
        QCOMPARE(statisticsList().state().size(), 3); // the later one
    }

    void withoutTheServerTheListStays()
    {
        QVERIFY(apiResultHasNoError(QCoro::waitFor(loadStatistics(initStatisticsFilter(), m_settings))));
        const QList<StatisticsItem> before = statisticsList().state();
        // The peer is still running here and only the flag is turned off, so an unchanged count
        // proves that the load was refused before a request went out.
        const int asked = m_peer.requestCount(u"Statistics"_s);
        connectionState().serverReachable.setValue(false);
        const auto result = QCoro::waitFor(loadStatistics(initStatisticsFilter(), m_settings));
        QVERIFY(!apiResultHasNoError(result));
        QCOMPARE(result.errorText(), std::optional<QString>(connectionRefusalText().str()));
        // Two empty texts would also pass the comparison above.
        QVERIFY(!result.errorText()->isEmpty());
        QCOMPARE(statisticsList().state(), before);
        QCOMPARE(m_peer.requestCount(u"Statistics"_s), asked);

        // The server answering with an error: handed on, and the list stays too.
        connectionState().serverReachable.setValue(true);
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                  {u"operation"_s, u"Statistics"_s},
                                                  {u"message"_s, u"boom"_s}}}});
        const auto failed = QCoro::waitFor(loadStatistics(initStatisticsFilter(), m_settings));
        QVERIFY(failed.exception());
        QCOMPARE(statisticsList().state(), before);

        // The server stopped while the program still counts it as reachable: the request
        // fails on the link, told as the connection text, and the list stays.
        m_peer.reset();
        m_peer.stop();
        const auto stopped = QCoro::waitFor(loadStatistics(initStatisticsFilter(), m_settings));
        QVERIFY(!apiResultHasNoError(stopped));
        QCOMPARE(errorMessageOf(stopped), connectionRefusalText().str());
        QCOMPARE(statisticsList().state(), before);
        // Back on the same port, because the client is built only once and init() of the next test
        // needs a running peer.
        QVERIFY2(m_peer.start(m_peer.port()), qPrintable(m_peer.errorText()));
    }

    void updateItemOnAnEmptyList()
    {
        QSignalSpy told(&statisticsList(), &NotifierBase::changed);
        // No item of this kind is there to replace: listeners are still told once, but the item is
        // not added.
        statisticsList().updateItem(StatisticsItem {InfoType::Sell, 1, u"1"_s, 1, u"Sell"_s, true});
        QCOMPARE(told.size(), 1);
        QVERIFY(statisticsList().state().isEmpty());
    }
};

QTEST_MAIN(TestStatisticsLoader)
#include "test_statistics_loader.moc"
