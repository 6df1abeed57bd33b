// Earlier order lines and the statistics figures, against the development server.

#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/order_lines.h"
#include "api/session_token.h"
#include "api/statistics_source.h"
#include "core/number_format.h"
#include "models/connection_state.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

// Checks the read side of the client: earlier order lines, the last price taken from them, and the
// statistics figures with their provider. The API environment asks the test object for the server
// address and work mode through callbacks, so a test switches mode by setting m_mode. Expected
// values come from the development server's own rows, which init() restores before every test and
// data row. Failures are planted with control() before the call under test, and request counts
// show whether the server was asked at all.
Q_DECLARE_METATYPE(kv::WorkMode)

class TestOrderLines : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;
    // Read through the callback set in initTestCase() whenever the environment is asked, so an
    // assignment takes effect without rebuilding the client.
    WorkMode m_mode = WorkMode::Both;

    // Plants a failure for the named operation. It has to be called before the request it is meant
    // for, and init() clears what is left of it.
    void fault(const QString &operation, const QString &kind)
    {
        m_peer.control(
            {{u"fault"_s,
              QJsonObject {
                  {u"kind"_s, kind}, {u"operation"_s, operation}, {u"message"_s, u"boom"_s}}}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText()));
        apiEnvironment().serverAddress = [this] { return m_peer.address(); };
        apiEnvironment().workMode = [this] { return m_mode; };
        sessionToken().setAccessToken(test::PeerServer::token());
        buildGraphQLClient();
    }

    void init()
    {
        // Also brings the request counters back to zero; the rows of lastPrice() each expect
        // exactly one request.
        m_peer.reset();
        m_mode = WorkMode::Both;
        connectionState().serverReachable.setValue(true);
    }

    void linesOfCustomerAndProductNewestFirst()
    {
        // The filter takes the customer first and the product second: customer 2, product 7. The
        // expected ids 2 and then 1 show the newer line in front.
        const auto result = QCoro::waitFor(repoGetOrderItem(OrderItemsReportFilter(2, 7)));
        QVERIFY(apiResultHasNoError(result));
        const QList<OrderItem> &lines = *result.data();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].id, 2);
        QCOMPARE(lines[0].productQuantity.per, 125500.0);
        QCOMPARE(lines[0].product.name, u"چای"_s);
        QCOMPARE(lines[0].type, TransType::NON);
        // The order is checked for presence first, because the next two lines read through it.
        QVERIFY(lines[0].order);
        QCOMPARE(lines[0].order->id, 11);
        QCOMPARE(lines[0].order->customer.name, u"کاوە ئەحمەد"_s);
        QCOMPARE(lines[1].id, 1);
    }

    void lastPrice_data()
    {
        QTest::addColumn<qint64>("customer");
        QTest::addColumn<qint64>("product");
        QTest::addColumn<QString>("faultKind");
        QTest::addColumn<bool>("latest");
        QTest::newRow("bought before") << qint64(2) << qint64(7) << QString() << true;
        QTest::newRow("never bought") << qint64(3) << qint64(8) << QString() << false;
        QTest::newRow("server error") << qint64(2) << qint64(7) << u"graphqlError"_s << false;
        QTest::newRow("bad answer") << qint64(2) << qint64(7) << u"status"_s << false;
    }
    // The price lookup has no error result: no earlier line, a server error and a bad status all
    // give the text "0". With customer 2 and product 7 it is 125500, the price of the newest line
    // in the test above.
    void lastPrice()
    {
        QFETCH(qint64, customer);
        QFETCH(qint64, product);
        QFETCH(QString, faultKind);
        QFETCH(bool, latest);
        if (!faultKind.isEmpty())
            fault(u"OrderItem"_s, faultKind);
        const QString text = QCoro::waitFor(lastPriceText(customer, product));
        QCOMPARE(text, latest ? formatAmount(125500) : u"0"_s);
        // One request even when it fails, so a failed lookup is not repeated.
        QCOMPARE(m_peer.requestCount(u"OrderItem"_s), 1);
    }

    void noServerNoLookup_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<WorkMode>("mode");
        QTest::newRow("unreachable") << false << WorkMode::Both;
        QTest::newRow("offline mode") << true << WorkMode::Offline;
    }
    // Either condition alone is enough to skip the server. The result is then a success with an
    // empty list, not an error, and the price text falls back to "0".
    void noServerNoLookup()
    {
        QFETCH(bool, reachable);
        QFETCH(WorkMode, mode);
        connectionState().serverReachable.setValue(reachable);
        m_mode = mode;
        const auto result = QCoro::waitFor(repoGetOrderItem(OrderItemsReportFilter(2, 7)));
        QVERIFY(apiResultHasNoError(result));
        QVERIFY(result.data() && result.data()->isEmpty());
        QCOMPARE(QCoro::waitFor(lastPriceText(2, 7)), u"0"_s);
        // Covers both calls above, the list and the price.
        QCOMPARE(m_peer.requestCount(u"OrderItem"_s), 0);
    }

    void statisticsOfTheAskedKinds()
    {
        // Two kinds are asked for, and exactly those two come back, in the order they were given.
        const StatisticsFilter filter
            = initStatisticsFilter(DateRangeArgsType::thisDay, {InfoType::Recive, InfoType::Pay});
        const auto result = QCoro::waitFor(remoteStatistics(filter));
        QVERIFY(apiResultHasNoError(result));
        const QList<StatisticsItem> &items = *result.data();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].kind, InfoType::Recive);
        QCOMPARE(items[0].value, 1800000.0);
        QCOMPARE(items[0].count, 9);
        QCOMPARE(items[0].label, infoTypeLabels(InfoType::Recive));
        // Guards the line above, which would also pass if both labels were empty.
        QVERIFY(!items[0].label.isEmpty());
        QCOMPARE(items[1].kind, InfoType::Pay);
    }

    void statisticsProviderKeepsFailuresAndReloads()
    {
        ProviderContainer container;
        QObject screen;
        const StatisticsFilter filter
            = initStatisticsFilter(DateRangeArgsType::non, {InfoType::Sell});
        const auto &provider = statisticsResultProvider()(filter);
        // Planted before watch(), which starts the first load.
        fault(u"Statistics"_s, u"graphqlError"_s);
        container.watch(provider, &screen, [](const auto &) {});
        QTRY_VERIFY(!container.read(provider).isLoading());
        // The failure is kept as the provider's value: an ApiResult that holds the exception, with
        // the server's message still readable.
        const auto failed = *container.read(provider).value();
        QVERIFY(failed.exception());
        QCOMPARE(failed.exception()->graphqlErrors.first().message, u"boom"_s);

        // Confirming a filter dialog invalidates the provider: the report loads again.
        container.invalidate(provider);
        // Waits for a value and for the end of loading together, as the next line dereferences the
        // value and must not read it in the middle of a reload.
        QTRY_VERIFY(container.read(provider).value().has_value()
                    && !container.read(provider).isLoading());
        const auto loaded = *container.read(provider).value();
        QVERIFY(apiResultHasNoError(loaded));
        QCOMPARE(loaded.data()->size(), 1);
        QCOMPARE(loaded.data()->first().valueStr, u"2,500,000"_s);
        // One request for the failed load and one for the reload; reading the provider in between
        // sends nothing.
        QCOMPARE(m_peer.requestCount(u"Statistics"_s), 2);
    }

    void unreadableFigureIsAFailure()
    {
        // The answer is well formed and arrives normally, but its type 99 matches no known kind.
        // It has to become an error that names the 99, rather than an item of a wrong kind or an
        // empty list.
        m_peer.control(
            {{u"fault"_s,
              QJsonObject {
                  {u"kind"_s, u"answer"_s},
                  {u"operation"_s, u"Statistics"_s},
                  {u"body"_s,
                   QJsonObject {{u"data"_s,
                                 QJsonObject {{u"Statistics"_s,
                                               QJsonArray {QJsonObject {{u"type"_s, 99}}}}}}}}}}});
        const auto result = QCoro::waitFor(remoteStatistics(initStatisticsFilter()));
        QVERIFY(result.errorText());
        QVERIFY2(result.errorText()->contains(u"99"_s), qPrintable(*result.errorText()));
    }
};

QTEST_GUILESS_MAIN(TestOrderLines)
#include "test_order_lines.moc"
