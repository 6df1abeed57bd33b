// The runners against the development server: data, failures, errors, socket failures and
// what each does to the offline flag.

#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/error_decoding.h"
#include "api/graphql_clients.h"
#include "api/graphql_runner.h"
#include "api/session_token.h"
#include "models/connection_state.h"
#include "platform/log/logger.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

struct TestCustomer
{
    qint64 id = 0;
    QString name;
};

// A small reader in the manner of the record readers: nullopt and a message on a missing key.
std::optional<TestCustomer> readCustomer(const QJsonObject &o, QString *error)
{
    if (!o.value(u"id"_s).isDouble() || !o.value(u"name"_s).isString()) {
        if (error)
            *error = u"Customer: missing required key \"id\" or \"name\""_s;
        return std::nullopt;
    }
    return TestCustomer {qint64(o.value(u"id"_s).toDouble()), o.value(u"name"_s).toString()};
}

const QString customerQuery
    = u"query Customer($id: Int!) {\n  Customer(id: $id) {\n    id\n    name\n  }\n}\n"_s;
const QString customersQuery = u"query Customers($page: Int, $take: Int, $orderbyField: "
                               u"CustomerField!, $contain: String) {\n"
                               u"  Customers(pagination: {page: $page, take: $take}, orderby: "
                               u"{field: $orderbyField}, filter: {contain: $contain}) {\n"
                               u"    id\n    name\n  }\n}\n"_s;

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestGraphQLRunner : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;

    void useServer(const QString &address)
    {
        apiEnvironment().serverAddress = [address] { return address; };
        buildGraphQLClient();
    }

    static bool logHas(const QString &text)
    {
        const auto history = AppLogger::instance().history();
        return std::any_of(history.begin(), history.end(),
                           [&](const LogEntry &e) { return e.message.contains(text); });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText())); }

    void init()
    {
        m_peer.reset();
        sessionToken().setAccessToken(test::PeerServer::token());
        useServer(m_peer.address());
        connectionState().offlineFlag.setValue(false);
        AppLogger::instance().clearHistory();
    }

    void queryGivesData()
    {
        const auto result = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        QVERIFY(apiResultHasNoError(result));
        QCOMPARE(result.variant(), ApiResult<TestCustomer>::Variant::Data);
        QVERIFY(result.data());
        QCOMPARE(result.data()->id, 2);
        QCOMPARE(result.data()->name, u"کاوە ئەحمەد"_s);
    }

    void listGivesRecordsInOrder()
    {
        const QJsonObject vars {{u"page"_s, 1}, {u"take"_s, 3}, {u"orderbyField"_s, u"date"_s}};
        const auto all = QCoro::waitFor(
            runGraphQLListOperation(u"Customers"_s, customersQuery, vars, readCustomer));
        QVERIFY(apiResultHasNoError(all));
        QCOMPARE(all.data()->size(), 3);
        QCOMPARE(all.data()->at(0).id, 1);
        QCOMPARE(all.data()->at(2).id, 3);

        QJsonObject none = vars;
        none.insert(u"contain"_s, u"no such name"_s);
        const auto empty = QCoro::waitFor(
            runGraphQLListOperation(u"Customers"_s, customersQuery, none, readCustomer));
        QVERIFY(apiResultHasNoError(empty));
        QVERIFY(empty.data());
        QVERIFY(empty.data()->isEmpty());
    }

    void nullPayloadIsFailure()
    {
        const auto result = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 999}}, readCustomer));
        QVERIFY(!apiResultHasNoError(result));
        QCOMPARE(result.variant(), ApiResult<TestCustomer>::Variant::Failure);
        QVERIFY(!result.data());
        QVERIFY(result.errorText()->contains(u"Customer"_s));
        QVERIFY(!connectionState().offlineFlag.value());
    }

    // A wrong data key, an unreadable record, a text with no operation: failures, not throws.
    void failuresOfTheCall_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong data key")
            << u"Customers"_s << u"query Customers($id: Int!) { Customer(id: $id) { id name } }"_s
            << u"no object"_s;
        QTest::newRow("reader fails")
            << u"Customer"_s << u"query Customer($id: Int!) { Customer(id: $id) { id } }"_s
            << u"missing required key"_s;
        QTest::newRow("no operation")
            << u"Customer"_s << u"  # nothing here\n"_s << u"no operation"_s;
    }
    void failuresOfTheCall()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto result
            = QCoro::waitFor(runGraphQLOperation(name, text, {{u"id"_s, 2}}, readCustomer));
        QCOMPARE(result.variant(), ApiResult<TestCustomer>::Variant::Failure);
        QVERIFY2(result.errorText()->contains(expected), qPrintable(*result.errorText()));
        QVERIFY(logHas(expected));
    }

    void errorListGivesErrorAndKeepsFlagDown()
    {
        sessionToken().setAccessToken(u"wrong"_s);
        const auto result = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        QCOMPARE(result.variant(), ApiResult<TestCustomer>::Variant::Error);
        QVERIFY(result.exception());
        QCOMPARE(result.exception()->graphqlErrors.size(), 1);
        QCOMPARE(result.exception()->graphqlErrors.first().extensions.value(u"code"_s).toString(),
                 u"UNAUTHENTICATED"_s);
        QVERIFY(!result.exception()->linkException);
        QVERIFY(!connectionState().offlineFlag.value());
        QVERIFY(logHas(u"GraphQL Customer failed"_s));
    }

    void invalidOperationIsRejectedByTheServer()
    {
        const auto result = QCoro::waitFor(runGraphQLOperation(
            u"Customer"_s, u"query Customer($id: String!) { Customer(id: $id) { id name } }"_s,
            {{u"id"_s, u"2"_s}}, readCustomer));
        QCOMPARE(result.variant(), ApiResult<TestCustomer>::Variant::Error);
        QCOMPARE(result.exception()->linkException->kind, LinkException::Kind::ServerResponse);
        QCOMPARE(result.exception()->linkException->statusCode, 400);
        QVERIFY(errorMessageOf(result).contains(u"String!"_s));
    }

    void refusedConnectionRaisesFlag()
    {
        useServer(u"http://127.0.0.1:%1"_s.arg(freePort()));
        QSignalSpy raised(&connectionState().offlineFlag, &ObservableBool::changed);
        const auto result = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        QCOMPARE(result.variant(), ApiResult<TestCustomer>::Variant::Error);
        QVERIFY(result.exception()->isSocketFailure());
        QVERIFY(connectionState().offlineFlag.value());
        QCOMPARE(raised.count(), 1);

        // A second such result while the flag is up logs again and notifies nobody.
        AppLogger::instance().clearHistory();
        const auto again = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        QVERIFY(again.exception()->isSocketFailure());
        QCOMPARE(raised.count(), 1);
        QVERIFY(logHas(u"link socket"_s));

        // A copy of the failed result raises the flag again once it was lowered.
        connectionState().offlineFlag.setValue(false);
        const auto copy = copyApiResultWithActionType(again, ActionType::UPDATE);
        QCOMPARE(copy.actionType, ActionType::UPDATE);
        QVERIFY(connectionState().offlineFlag.value());
        QCOMPARE(errorMessageOf(copy), translateErrorKey(u"No internet connection"_s));
    }

    void droppedConnectionIsSocketFailure()
    {
        // Qt sends a request again once when a kept-alive connection closes under it.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"drop"_s}, {u"count"_s, 3}}}});
        const auto result = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        QVERIFY(result.exception() && result.exception()->isSocketFailure());
        QVERIFY(connectionState().offlineFlag.value());
    }

    void httpStatusCarriesServerPayload()
    {
        const QJsonObject body {
            {u"errors"_s,
             QJsonArray {QJsonObject {
                 {u"message"_s, u"stock too low"_s},
                 {u"extensions"_s,
                  QJsonObject {{u"type"_s, u"stock"_s},
                               {u"message"_s, u"stock too low"_s},
                               {u"statusCode"_s, 409},
                               {u"data"_s, QJsonArray {QJsonObject {{u"id"_s, 5}}}}}}}}}};
        m_peer.control(
            {{u"fault"_s,
              QJsonObject {{u"kind"_s, u"status"_s}, {u"status"_s, 409}, {u"body"_s, body}}}});
        const auto result = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        QCOMPARE(result.variant(), ApiResult<TestCustomer>::Variant::Error);
        const LinkException &link = *result.exception()->linkException;
        QCOMPARE(link.kind, LinkException::Kind::ServerResponse);
        QCOMPARE(link.statusCode, 409);
        const ServerErrorPayload payload = serverErrorPayloadOf(result.exception());
        QCOMPARE(payload.type, u"stock"_s);
        QCOMPARE(payload.statusCode, 409);
        QCOMPARE(payload.data, (QJsonObject {{u"id"_s, 5}}));
        QCOMPARE(errorMessageOf(result), u"stock too low"_s);
        QVERIFY(!connectionState().offlineFlag.value());
    }

    void timeoutIsNotASocketFailure()
    {
        GraphQLClientOptions options;
        options.http.endpoint = buildGraphqlEndpoint(m_peer.address());
        options.http.timeout = std::chrono::milliseconds(300);
        GraphQLClient client(options);
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"delay"_s}, {u"ms"_s, 3000}}}});
        const GraphQLResponse response
            = QCoro::waitFor(client.query({u"{ health }"_s, {}, {}, {}}));
        QVERIFY(response.exception);
        QCOMPARE(response.exception->linkException->kind, LinkException::Kind::Timeout);
    }

    // Queries never read a cache: the same query twice reaches the server twice.
    void queriesAreNotCached()
    {
        for (int i = 0; i < 2; ++i)
            QCoro::waitFor(
                runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        QCOMPARE(m_peer.requestCount(u"Customer"_s), 2);
        QCOMPARE(currentGraphQLClient()->options().queryFetchPolicy, FetchPolicy::NoCache);
    }

    // Passwords and tokens in variables never reach the log.
    void failedAnswersAreLoggedRedacted()
    {
        m_peer.control(
            {{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s}, {u"message"_s, u"bad"_s}}}});
        QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery,
                                {{u"id"_s, 2},
                                 {u"password"_s, u"hunter2"_s},
                                 {u"info"_s, QJsonObject {{u"refreshToken"_s, u"abc123"_s}}}},
                                readCustomer));
        QVERIFY(logHas(u"GraphQL Customer failed"_s));
        QVERIFY(!logHas(u"hunter2"_s));
        QVERIFY(!logHas(u"abc123"_s));
    }

    // A call started on a client that is then replaced finishes on the old one.
    void rebuildLeavesRunningCallsAlone()
    {
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"delay"_s}, {u"ms"_s, 300}}}});
        auto running
            = runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 3}}, readCustomer);
        useServer(u"http://127.0.0.1:%1"_s.arg(freePort()));
        const auto result = QCoro::waitFor(std::move(running));
        QVERIFY(apiResultHasNoError(result));
        QCOMPARE(result.data()->id, 3);
    }
};

QTEST_GUILESS_MAIN(TestGraphQLRunner)
#include "test_graphql_runner.moc"
