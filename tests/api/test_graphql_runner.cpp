// The runners against the development server: data, failures, errors, socket failures and
// what each does to the offline flag.

#include "../support/event_turns.h"
#include "../support/other_origin.h"
#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/error_decoding.h"
#include "api/graphql_clients.h"
#include "api/graphql_runner.h"
#include "api/session_token.h"
#include "core/language_profile.h"
#include "models/connection_state.h"
#include "platform/log/logger.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// A port where no connection is ever made, as over a line that is down: its listening
// socket's queue is kept full and nothing accepts, so the kernel leaves a new connection's
// handshake unanswered.
class UnansweredPort
{
public:
    // Binds to port 0 on loopback, so the kernel picks a free port, then fills the queue of
    // waiting connections. When a step fails the constructor returns early with m_full still
    // false, which the user of the class learns from isFull().
    UnansweredPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The order matters: getsockname comes last because the port is known only after bind, and
        // it overwrites address with the real one. The length serves as input to bind and as both
        // input and output to getsockname.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_fd, 0) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        // The kernel reports the port in network byte order, while Qt and the URL need it in host
        // order.
        m_port = ntohs(address.sin_port);
        // Connections until one is no longer taken: the queue is full from then on.
        for (int i = 0; i < 8; ++i) {
            // Kept in a member so that the connections stay open as long as the object lives.
            auto &filler = m_fillers.emplace_back(std::make_unique<QTcpSocket>());
            filler->connectToHost(QHostAddress::LocalHost, m_port);
            // On loopback a connection that is taken completes almost at once, so 300 ms without
            // one means the queue is full. Should all eight be taken, m_full stays false.
            if (!filler->waitForConnected(300)) {
                m_full = true;
                break;
            }
        }
    }
    // The waiting sockets go first, then the listening one. The descriptor is still -1 when
    // socket() failed, and then there is nothing to close.
    ~UnansweredPort()
    {
        m_fillers.clear();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // To be checked before endpoint() is used: without a full queue a connection would be made,
    // and the test would meet a different failure.
    bool isFull() const { return m_full; }
    QUrl endpoint() const { return QUrl(u"http://127.0.0.1:%1/graphql"_s.arg(m_port)); }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    bool m_full = false;
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};


struct TestCustomer
{
    qint64 id = 0;
    QString name;
};

// A small reader in the manner of the record readers: nullopt and a message on a missing key.
std::optional<TestCustomer> readCustomer(const QJsonObject &o, QString *error)
{
    // A missing key reads as an undefined value, which is neither a number nor a string, so this
    // one check covers both absent keys and values of the wrong type.
    if (!o.value(u"id"_s).isDouble() || !o.value(u"name"_s).isString()) {
        // The message is optional: a caller that passes null still gets nullopt.
        if (error)
            *error = u"Customer: missing required key \"id\" or \"name\""_s;
        return std::nullopt;
    }
    // The number passes through a double, which is exact for whole numbers up to 2^53.
    return TestCustomer {qint64(o.value(u"id"_s).toDouble()), o.value(u"name"_s).toString()};
}

const QString customerQuery
    = u"query Customer($id: Int!) {\n  Customer(id: $id) {\n    id\n    name\n  }\n}\n"_s;
// Only orderbyField is required by the operation. The others may be left out, as
// listGivesRecordsInOrder does with contain in its first call.
const QString customersQuery = u"query Customers($page: Int, $take: Int, $orderbyField: "
                               u"CustomerField!, $contain: String) {\n"
                               u"  Customers(pagination: {page: $page, take: $take}, orderby: "
                               u"{field: $orderbyField}, filter: {contain: $contain}) {\n"
                               u"    id\n    name\n  }\n}\n"_s;

// Gives a port where a connection is refused at once: the probe is destroyed on return, so nothing
// listens there any more. This is the opposite of UnansweredPort, where a connection hangs. It
// holds as long as no other process takes the port in between.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Most tests set a fault on the server through m_peer.control, run one call to its end with
// QCoro::waitFor, and then look at the result, the offline flag and the log. The flag, token, log
// and current client are shared by the whole process, so init() puts them back before each row.
// Tests that need their own deadline or size bound build a GraphQLClient directly and leave the
// current one alone.
class TestGraphQLRunner : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;

    void useServer(const QString &address)
    {
        // The address is captured by value, since the function stays in the environment after this
        // call returns. It is set before the build, so that the new current client points to it.
        apiEnvironment().serverAddress = [address] { return address; };
        buildGraphQLClient();
    }

    // Searches the whole history for a part of a message. A check that something is absent
    // therefore depends on the history having been cleared in init().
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
        // Also sets the request counts back: queriesAreNotCached expects exactly 2, though other
        // tests send the same query.
        m_peer.reset();
        sessionToken().setAccessToken(test::PeerServer::token());
        useServer(m_peer.address());
        // Lowered for each row because the socket failure tests leave it raised.
        connectionState().offlineFlag.setValue(false);
        AppLogger::instance().clearHistory();
    }

    void queryGivesData()
    {
        // waitFor runs the event loop until the call has finished, so the test can be written as
        // plain steps although the runner is a coroutine.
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
        // In the server's order: by creation date, oldest first.
        QCOMPARE(all.data()->size(), 3);
        QCOMPARE(all.data()->at(0).id, 4);
        QCOMPARE(all.data()->at(1).id, 1);
        QCOMPARE(all.data()->at(2).id, 2);

        // The same variables with a filter that matches nobody, sent by the same operation.
        QJsonObject none = vars;
        none.insert(u"contain"_s, u"no such name"_s);
        const auto empty = QCoro::waitFor(
            runGraphQLListOperation(u"Customers"_s, customersQuery, none, readCustomer));
        QVERIFY(apiResultHasNoError(empty));
        // An empty list is an answer: data is present and holds no records, unlike the null
        // payload in the next test, which is a failure.
        QVERIFY(empty.data());
        QVERIFY(empty.data()->isEmpty());
    }

    void nullPayloadIsFailure()
    {
        // No customer has the id 999, so the server answers with null under the data key.
        const auto result = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 999}}, readCustomer));
        QVERIFY(!apiResultHasNoError(result));
        QCOMPARE(result.variant(), ApiResult<TestCustomer>::Variant::Failure);
        QVERIFY(!result.data());
        // The text names the operation, so the message tells which call came back empty.
        QVERIFY(result.errorText()->contains(u"Customer"_s));
        // The server did answer, so this says nothing against the connection.
        QVERIFY(!connectionState().offlineFlag.value());
    }

    // A wrong data key, an unreadable record, a text with no operation: failures, not throws.
    void failuresOfTheCall_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The text asks for Customer while the runner is told to look under Customers, so it finds
        // nothing beneath that key.
        QTest::newRow("wrong data key")
            << u"Customers"_s << u"query Customers($id: Int!) { Customer(id: $id) { id name } }"_s
            << u"no object"_s;
        // The selection leaves out name, so an object does arrive but readCustomer turns it down
        // with its own message.
        QTest::newRow("reader fails")
            << u"Customer"_s << u"query Customer($id: Int!) { Customer(id: $id) { id } }"_s
            << u"missing required key"_s;
        // Holds nothing but a GraphQL comment, so there is no operation to run.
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
        // The same words must be in the result and in the log.
        QVERIFY(logHas(expected));
    }

    void errorListGivesErrorAndKeepsFlagDown()
    {
        // The server turns the token down inside an ordinary GraphQL answer, so the outcome is a
        // list of errors.
        sessionToken().setAccessToken(u"wrong"_s);
        const auto result = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        // Error carries an exception with the server's details, whereas Failure, as in the tests
        // above, carries a text.
        QCOMPARE(result.variant(), ApiResult<TestCustomer>::Variant::Error);
        QVERIFY(result.exception());
        QCOMPARE(result.exception()->graphqlErrors.size(), 1);
        QCOMPARE(result.exception()->graphqlErrors.first().extensions.value(u"code"_s).toString(),
                 u"UNAUTHENTICATED"_s);
        // The exchange itself worked, so there is no link exception, and for the same reason the
        // flag stays down.
        QVERIFY(!result.exception()->linkException);
        QVERIFY(!connectionState().offlineFlag.value());
        QVERIFY(logHas(u"GraphQL Customer failed"_s));
    }

    void invalidOperationIsRejectedByTheServer()
    {
        // Declares $id as String! where the field takes an Int, so the operation is rejected
        // before it is run.
        const auto result = QCoro::waitFor(runGraphQLOperation(
            u"Customer"_s, u"query Customer($id: String!) { Customer(id: $id) { id name } }"_s,
            {{u"id"_s, u"2"_s}}, readCustomer));
        QCOMPARE(result.variant(), ApiResult<TestCustomer>::Variant::Error);
        // This rejection comes with HTTP status 400, so it arrives as a link exception, not only
        // as an error list like the bad token above.
        QCOMPARE(result.exception()->linkException->kind, LinkException::Kind::ServerResponse);
        QCOMPARE(result.exception()->linkException->statusCode, 400);
        // The server's own explanation is still read out of the body of the 400 answer.
        QVERIFY(errorMessageOf(result).contains(u"String!"_s));
    }

    void refusedConnectionRaisesFlag()
    {
        useServer(u"http://127.0.0.1:%1"_s.arg(freePort()));
        // Set up before the call, so that the change of the flag is counted.
        QSignalSpy raised(&connectionState().offlineFlag, &ObservableBool::changed);
        const auto result = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        QCOMPARE(result.variant(), ApiResult<TestCustomer>::Variant::Error);
        QVERIFY(result.exception()->isSocketFailure());
        QVERIFY(connectionState().offlineFlag.value());
        // Exactly one notification, although the flag could have been set from more than one place
        // on the way.
        QCOMPARE(raised.count(), 1);

        // A second such result while the flag is up logs again and notifies nobody.
        AppLogger::instance().clearHistory();
        const auto again = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        QVERIFY(again.exception()->isSocketFailure());
        // Setting the flag to the value it already has notifies nobody, so the count stays at 1.
        QCOMPARE(raised.count(), 1);
        QVERIFY(logHas(u"link socket"_s));

        // A copy of the failed result raises the flag again once it was lowered.
        connectionState().offlineFlag.setValue(false);
        // The copy is made from the stored result without a new request. Making an error result is
        // itself what raises the flag, so even an old failure raises it.
        const auto copy = copyApiResultWithActionType(again, ActionType::UPDATE);
        QCOMPARE(copy.actionType, ActionType::UPDATE);
        QVERIFY(connectionState().offlineFlag.value());
        QCOMPARE(errorMessageOf(copy), translateErrorKey(u"No internet connection"_s));
    }

    void droppedConnectionIsSocketFailure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("query") << u"Customer"_s << customerQuery;
        // A mutation's body is sent once: Qt's own second send, after the kept-alive
        // connection closed under it, fails instead of carrying the mutation out twice.
        QTest::newRow("mutation")
            << u"CustomerRemove"_s
            << u"mutation CustomerRemove($id: Int!) {\n  CustomerRemove(id: $id) {\n    id\n    name\n  }\n}\n"_s;
    }
    void droppedConnectionIsSocketFailure()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        // A first call leaves the connection kept alive, so the next one goes over it.
        const auto warm = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        QVERIFY(apiResultHasNoError(warm));
        // Qt sends a request again once when a kept-alive connection closes under it.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"drop"_s}, {u"count"_s, 3}}}});
        // Three drops cover the first send and Qt's one repeat, with one to spare. With a single
        // drop the repeated query would reach a working server and succeed.
        const auto result
            = QCoro::waitFor(runGraphQLOperation(name, text, {{u"id"_s, 2}}, readCustomer));
        QVERIFY(result.exception());
        QVERIFY2(result.exception()->isSocketFailure(), qPrintable(result.exception()->describe()));
        // Both rows raise the flag: a connection lost in the middle counts the same as one that
        // was refused.
        QVERIFY(connectionState().offlineFlag.value());
    }

    void httpStatusCarriesServerPayload()
    {
        // The answer has an HTTP error status and a GraphQL error list in its body. The details of
        // the error stand in extensions.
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
        // The payload is dug out of the body kept with the link exception, so the status and the
        // server's details are both available.
        const ServerErrorPayload payload = serverErrorPayloadOf(result.exception());
        QCOMPARE(payload.type, u"stock"_s);
        QCOMPARE(payload.statusCode, 409);
        // The server sends data as an array holding one object, and the payload gives that object
        // itself: [{id: 5}] becomes {id: 5}.
        QCOMPARE(payload.data, (QJsonObject {{u"id"_s, 5}}));
        QCOMPARE(errorMessageOf(result), u"stock too low"_s);
        // A status of 409 is an answer, so the server is there and the flag stays down.
        QVERIFY(!connectionState().offlineFlag.value());
    }

    void timeoutIsNotASocketFailure()
    {
        // A client of its own, so that the short deadline does not affect the current one.
        GraphQLClientOptions options;
        options.http.endpoint = buildGraphqlEndpoint(m_peer.address());
        options.http.timeout = std::chrono::milliseconds(300);
        GraphQLClient client(options);
        // The answer is held back for 3000 ms against a deadline of 300 ms. The connection was
        // made, and that is what sets this case apart from the next test.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"delay"_s}, {u"ms"_s, 3000}}}});
        const GraphQLResponse response
            = QCoro::waitFor(client.query({u"{ health }"_s, {}, {}, {}}));
        QVERIFY(response.exception);
        QCOMPARE(response.exception->linkException->kind, LinkException::Kind::Timeout);
    }

    // No connection made within the deadline: the request never left, so the server is
    // counted gone (the offline flag rises) and a mutation cannot have been carried out.
    void noConnectionWithinTheDeadlineIsASocketFailure_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("query") << u"{ health }"_s;
        QTest::newRow("mutation")
            << u"mutation CustomerRemove($id: Int!) { CustomerRemove(id: $id) { id } }"_s;
    }
    void noConnectionWithinTheDeadlineIsASocketFailure()
    {
        QFETCH(QString, text);
        // Made anew for each row and kept until the end of it, since its destructor would free the
        // port.
        UnansweredPort port;
        QVERIFY(port.isFull());
        GraphQLClientOptions options;
        options.http.endpoint = port.endpoint();
        options.http.timeout = std::chrono::milliseconds(500);
        GraphQLClient client(options);
        // The query row is sent without variables, as its text declares none; only the mutation
        // takes an id.
        const GraphQLResponse response = QCoro::waitFor(
            text.startsWith(u"mutation"_s) ? client.mutate({text, {{u"id"_s, 2}}, {}, {}})
                                           : client.query({text, {}, {}, {}}));
        // Checked first because the lines below dereference the exception.
        QVERIFY(response.exception && response.exception->linkException);
        QVERIFY2(response.exception->isSocketFailure(),
                 qPrintable(response.exception->describe()));
        // Making the error result raises the flag, as copying one does in
        // refusedConnectionRaisesFlag. The result itself is not needed further.
        const ApiResult<QJsonValue> result = ApiResultError<QJsonValue>(*response.exception);
        QVERIFY(connectionState().offlineFlag.value());
    }

    // Queries never read a cache: the same query twice reaches the server twice.
    void queriesAreNotCached()
    {
        for (int i = 0; i < 2; ++i)
            QCoro::waitFor(
                runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        // Counted by the server, so an answer given from a cache could not pass unnoticed.
        QCOMPARE(m_peer.requestCount(u"Customer"_s), 2);
        QCOMPARE(currentGraphQLClient()->options().queryFetchPolicy, FetchPolicy::NoCache);
    }

    // Passwords and tokens in variables never reach the log.
    void failedAnswersAreLoggedRedacted()
    {
        m_peer.control(
            {{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s}, {u"message"_s, u"bad"_s}}}});
        // One secret stands at the top level and one inside a nested object, so masking only the
        // outer keys would let abc123 through.
        QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery,
                                {{u"id"_s, 2},
                                 {u"password"_s, u"hunter2"_s},
                                 {u"info"_s, QJsonObject {{u"refreshToken"_s, u"abc123"_s}}}},
                                readCustomer));
        // Shows first that the failure was logged at all; without this the two checks below would
        // pass on an empty log.
        QVERIFY(logHas(u"GraphQL Customer failed"_s));
        QVERIFY(!logHas(u"hunter2"_s));
        QVERIFY(!logHas(u"abc123"_s));
    }

    // Options for a client built by hand: the server's address, the given deadline and the bearer
    // token. The token comes from a function, as in the current client, and not from the session.
    GraphQLClientOptions directOptions(std::chrono::milliseconds deadline) const
    {
        GraphQLClientOptions options;
        options.http.endpoint = buildGraphqlEndpoint(m_peer.address());
        options.http.timeout = deadline;
        options.http.authorization = [] { return u"Bearer "_s + test::PeerServer::token(); };
        return options;
    }

    // A redirect to another origin (a second loopback address) is not followed: the other
    // host sees neither the bearer token nor the body with its password.
    void redirectToAnotherOriginIsNotFollowed()
    {
        // Has to be listening before the fault is set, as its URL is the target of the redirect.
        test::OtherOrigin other;
        QVERIFY(other.isListening());
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"redirect"_s},
                                      {u"location"_s, other.url(u"/graphql"_s)}}}});
        GraphQLClient client(directOptions(std::chrono::seconds(3)));
        const GraphQLResponse response = QCoro::waitFor(
            client.query({u"{ health }"_s, {{u"password"_s, u"hunter2"_s}}, {}, {}}));
        // Gives pending events their turn before the wait, so that a followed redirect would have
        // time to show up in received().
        kv::test::letTurnsPass();
        QTest::qWait(300); // room for a request that should not come
        QVERIFY(response.exception);
        QVERIFY(response.exception->linkException);
        // On failure the bytes that arrived are printed, which shows what was sent to the other
        // host.
        QVERIFY2(other.received().isEmpty(), other.received().constData());
        // The text for the user must not be the internal description, which would name the
        // exception.
        QVERIFY(!errorMessageOf(response.exception, std::nullopt).contains(u"Exception"_s));
    }

    // The deadline is for the whole request: a server that sends a byte every 200 ms still
    // times out at 1.5 s, and so does one that sends its headers and then nothing.
    void slowAnswersTimeOutAtTheDeadline_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("drip-fed") << u"drip"_s;
        QTest::newRow("headers, then silence") << u"headersOnly"_s;
    }
    void slowAnswersTimeOutAtTheDeadline()
    {
        QFETCH(QString, kind);
        // The drip would last 100 spaces at 200 ms each, so 20 s in all, far beyond the deadline
        // of 1500 ms.
        m_peer.control(
            {{u"fault"_s,
              QJsonObject {{u"kind"_s, kind}, {u"everyMs"_s, 200}, {u"spaces"_s, 100}}}});
        GraphQLClient client(directOptions(std::chrono::milliseconds(1500)));
        QElapsedTimer clock;
        clock.start();
        const GraphQLResponse response
            = QCoro::waitFor(client.query({u"{ health }"_s, {}, {}, {}}));
        // A wide bound for slow machines that still tells the cases apart: a timer started anew at
        // each byte would let the drip run for its 20 s, twice this limit.
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(response.exception && response.exception->linkException);
        QCOMPARE(response.exception->linkException->kind, LinkException::Kind::Timeout);
        QVERIFY(response.exception->linkException->message.contains(u"timed out"_s));
        // The message is translated when it is asked for, so the language can be chosen after the
        // failure. The choice holds for the whole process, and init() does not change it back.
        selectLanguageProfile(u"fa"_s);
        QCOMPARE(errorMessageOf(response.exception, std::nullopt),
                 u"سرور در زمان مقرر پاسخ نداد"_s);
    }

    // An answer over the bound is cut off with an error of its own.
    void oversizedAnswerIsRefused()
    {
        // The deadline is long, so that only the size can end this call.
        GraphQLClientOptions options = directOptions(std::chrono::seconds(10));
        options.http.maxAnswerBytes = 1024;
        GraphQLClient client(options);
        m_peer.control(
            {{u"fault"_s,
              QJsonObject {
                  {u"kind"_s, u"answer"_s},
                  {u"body"_s,
                   QJsonObject {{u"data"_s, QJsonObject {{u"health"_s, QString(4096, u'x')}}}}}}}});
        // The text alone has 4096 characters against a bound of 1024 bytes. This answer uses up
        // the fault, which is why the next request gets the ordinary one.
        const GraphQLResponse big = QCoro::waitFor(client.query({u"{ health }"_s, {}, {}, {}}));
        QVERIFY(big.exception && big.exception->linkException);
        QCOMPARE(big.exception->linkException->kind, LinkException::Kind::TooLarge);
        // An ordinary answer under the bound passes.
        const GraphQLResponse small = QCoro::waitFor(client.query({u"{ health }"_s, {}, {}, {}}));
        QVERIFY(!small.exception);
    }

    // What a user reads of a failure is a sentence of the profile's language, never the
    // internal description or an empty text.
    void userMessagesOfFailures_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("persian");
        // The status is 200, so the failure is found only when the body is read as JSON.
        QTest::newRow("not JSON") << QJsonObject {{u"kind"_s, u"status"_s},
                                                  {u"status"_s, 200},
                                                  {u"body"_s, u"<html>"_s}}
                                  << u"پاسخ سرور قابل خواندن نیست"_s;
        // The body is valid JSON but message is an object, so there is no sentence to show and a
        // general one takes its place.
        QTest::newRow("message not a text")
            << QJsonObject {{u"kind"_s, u"answer"_s},
                            {u"body"_s,
                             QJsonObject {{u"errors"_s,
                                           QJsonArray {QJsonObject {
                                               {u"message"_s, QJsonObject {{u"a"_s, 1}}}}}},
                                          {u"data"_s, QJsonValue::Null}}}}
            << u"پیام خطا"_s;
    }
    void userMessagesOfFailures()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, persian);
        m_peer.control({{u"fault"_s, fault}});
        selectLanguageProfile(u"fa"_s);
        const auto result = QCoro::waitFor(
            runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 2}}, readCustomer));
        // Asks only whether the call failed, not in which way, since the point here is the text
        // that the user reads.
        QVERIFY(!apiResultHasNoError(result));
        QCOMPARE(errorMessageOf(result), persian);
    }

    // A secret the server echoes in its message is masked in the log wherever it stands.
    void echoedSecretsAreMaskedInTheLog()
    {
        // The quote inside the password is deliberate: written as JSON it gains a backslash, so a
        // search for the plain spelling alone would miss it there.
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                      {u"message"_s, u"wrong password s3cr\"et-pw"_s}}}});
        QCoro::waitFor(runGraphQLOperation(u"Customer"_s, customerQuery,
                                           {{u"id"_s, 2}, {u"password"_s, u"s3cr\"et-pw"_s}},
                                           readCustomer));
        QVERIFY(logHas(u"GraphQL Customer failed"_s));
        QVERIFY(logHas(u"wrong password ***"_s));
        // Looks for the part before the quote, which is the same in both spellings, so a remnant
        // of either one is found.
        QVERIFY(!logHas(u"s3cr"_s));
    }

    // A call started on a client that is then replaced finishes on the old one.
    void rebuildLeavesRunningCallsAlone()
    {
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"delay"_s}, {u"ms"_s, 300}}}});
        // The call begins on the current client and is not awaited yet; the delay of 300 ms keeps
        // it open while the client is replaced.
        auto running
            = runGraphQLOperation(u"Customer"_s, customerQuery, {{u"id"_s, 3}}, readCustomer);
        // Nothing listens at the new address, so the call would fail if it moved over to the new
        // client.
        useServer(u"http://127.0.0.1:%1"_s.arg(freePort()));
        // A task can be awaited by one owner only, so it is moved into waitFor.
        const auto result = QCoro::waitFor(std::move(running));
        QVERIFY(apiResultHasNoError(result));
        QCOMPARE(result.data()->id, 3);
    }
};

QTEST_GUILESS_MAIN(TestGraphQLRunner)
#include "test_graphql_runner.moc"
