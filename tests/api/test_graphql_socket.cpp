// The clients' set-up and the web-socket link against the reference graphql-transport-ws
// server: connection_init with the bearer payload, subscribe, next, complete, ping/pong,
// reconnection and the socket state log.

#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/session_token.h"
#include "models/connection_state.h"
#include "platform/log/logger.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace kv;

namespace {
const QString chatAdded
    = u"subscription ChatAdded {\n  ChatAdded {\n    id\n    type\n    createdAt\n    status\n    titel\n  }\n}\n"_s;
}

// Most tests build a client with quickClient, subscribe, and wait with the QTRY macros until the
// server's own counters show the wanted state. Waiting on these counters gives the order of steps:
// an event is published only once the server knows of the subscription. Tests whose link would go
// on reconnecting close it at the end.
class TestGraphQLSocket : public QObject
{
    Q_OBJECT

private:
    test::PeerServer m_peer;

    // The main client's wiring with short delays, so that a test need not wait 5 s.
    std::shared_ptr<GraphQLClient> quickClient(std::chrono::milliseconds inactivity = 30s,
                                               qint64 maxMessageBytes = 32 * 1024 * 1024)
    {
        GraphQLClientOptions options;
        options.socket.maxMessageBytes = maxMessageBytes;
        // Set before the socket address further down, which is derived from it.
        options.http.endpoint = buildGraphqlEndpoint(m_peer.address());
        options.http.authorization = bearerFromSession;
        options.socket.url = buildSocketUrl(options.http.endpoint);
        options.socket.reconnectDelay = 100ms;
        options.socket.inactivityTimeout = inactivity;
        // Bounds an operation sent over the socket with query(); operationOverTheSocketTimesOut
        // waits for it to pass.
        options.socket.queryTimeout = 300ms;
        // A function, not a value: it is asked at each connection, so a renewed token is used when
        // the link reconnects.
        options.socket.connectionPayload = socketAuthPayload;
        auto client = std::make_shared<GraphQLClient>(options);
        // The same handler that keeps connectionState() and the log. The client is passed as a
        // plain pointer, only to end the connection with it; holding a shared one here would keep
        // the client alive.
        connect(client->socketLink(), &WebSocketLink::stateChanged, client.get(),
                &onSocketStateChanged);
        return client;
    }

    // Asks the server anew at each call, so it can stand inside a QTRY macro. A counter that is
    // missing reads as 0.
    int stat(const QString &key) { return m_peer.stats().value(key).toInt(); }

    void publishChat(int id)
    {
        m_peer.control(
            {{u"publish"_s,
              QJsonObject {{u"topic"_s, u"ChatAdded"_s},
                           {u"payload"_s, QJsonObject {{u"id"_s, id}, {u"titel"_s, u"test"_s}}}}}});
    }

    // Keeps only the lines about the socket's state, in order, so that whole sequences can be
    // compared.
    static QStringList socketLog()
    {
        QStringList lines;
        for (const LogEntry &e : AppLogger::instance().history()) {
            if (e.message.startsWith(u"Socket "_s))
                lines << e.message;
        }
        return lines;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_peer.start(), qPrintable(m_peer.errorText())); }

    void init()
    {
        m_peer.reset();
        // Set again each time, as some tests leave another token behind.
        sessionToken().setAccessToken(test::PeerServer::token());
        apiEnvironment().serverAddress = [this] { return m_peer.address(); };
        AppLogger::instance().clearHistory();
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("socket");
        // The socket address follows the scheme of the endpoint: https gives wss and http gives
        // ws, with host, port and path unchanged.
        QTest::newRow("https") << u"https://shop.example:8443"_s
                               << u"https://shop.example:8443/graphql"_s
                               << u"wss://shop.example:8443/graphql"_s;
        QTest::newRow("http") << u"http://127.0.0.1:4000"_s << u"http://127.0.0.1:4000/graphql"_s
                              << u"ws://127.0.0.1:4000/graphql"_s;
        // The slash at the end must not lead to a double one before graphql.
        QTest::newRow("trailing slash")
            << u"http://10.1.1.1/"_s << u"http://10.1.1.1/graphql"_s << u"ws://10.1.1.1/graphql"_s;
    }
    void addresses()
    {
        QFETCH(QString, server);
        QFETCH(QString, endpoint);
        QFETCH(QString, socket);
        QCOMPARE(buildGraphqlEndpoint(server).toString(), endpoint);
        QCOMPARE(buildSocketUrl(buildGraphqlEndpoint(server)).toString(), socket);
    }

    // Plain http is fine on this machine; any other host over http warns once per server.
    void insecureServerWarning_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("warns");
        // Each row needs a server of its own, because the function remembers those it has warned
        // about.
        QTest::newRow("loopback") << u"http://127.0.0.1:4000"_s << false;
        QTest::newRow("localhost") << u"http://localhost:4000"_s << false;
        QTest::newRow("ipv6 loopback") << u"http://[::1]:4000"_s << false;
        QTest::newRow("https") << u"https://shop.example"_s << false;
        QTest::newRow("lan over http") << u"http://192.0.2.10:4000"_s << true;
        QTest::newRow("name over http") << u"http://shop.example"_s << true;
    }
    void insecureServerWarning()
    {
        QFETCH(QString, server);
        QFETCH(bool, warns);
        QCOMPARE(shouldWarnInsecureServer(server), warns);
        // The second question gives false in both kinds of row: either there was no reason to
        // warn, or the warning has been given.
        QVERIFY(!shouldWarnInsecureServer(server)); // once per server
    }

    void mainClientSettings()
    {
        // Only the settings are looked at; no request is sent, so the long delays cost no time.
        const auto client = buildGraphQLClient();
        QCOMPARE(currentGraphQLClient(), client);
        // A reference to the options inside the client, so the call with the next token further
        // down asks the same client.
        const GraphQLClientOptions &o = client->options();
        QCOMPARE(o.http.endpoint, buildGraphqlEndpoint(m_peer.address()));
        QCOMPARE(o.http.timeout, 40s);
        QCOMPARE(o.http.authorization(), u"Bearer dev-token"_s);
        QCOMPARE(o.socket.subProtocol, u"graphql-transport-ws"_s);
        QVERIFY(o.socket.reconnect);
        QCOMPARE(o.socket.inactivityTimeout, 30s);
        QCOMPARE(o.socket.queryTimeout, 10s);
        QCOMPARE(o.socket.reconnectDelay, 5s);
        // The extra parentheses keep the commas of the braces from being read as separate macro
        // arguments.
        QCOMPARE(o.socket.connectionPayload(),
                 (QJsonObject {{u"authorization"_s, u"Bearer dev-token"_s}}));
        QCOMPARE(o.queryFetchPolicy, FetchPolicy::NoCache);
        // The token is read per request: a new sign-in needs no rebuild.
        sessionToken().setAccessToken(u"next"_s);
        QCOMPARE(o.http.authorization(), u"Bearer next"_s);
    }

    void sessionClientRunsOverHttp()
    {
        // An empty endpoint means there is no session server, and then no client is built.
        setSessionEndpoint(QUrl());
        QVERIFY(!buildSessionGraphQLClient());
        setSessionEndpoint(buildGraphqlEndpoint(m_peer.address()));
        const auto client = buildSessionGraphQLClient();
        QVERIFY(client);
        QCOMPARE(client->options().http.timeout, 5s);
        QCOMPARE(client->options().socket.subProtocol, u"graphql-ws"_s);
        // The socket address is the plain http endpoint, not turned into ws as for the main
        // client.
        QCOMPARE(client->options().socket.url, buildGraphqlEndpoint(m_peer.address()));
        const GraphQLResponse response = QCoro::waitFor(
            client->query({u"query Customer($id: Int!) { Customer(id: $id) { id } }"_s,
                           {{u"id"_s, 1}},
                           u"Customer"_s,
                           {}}));
        QVERIFY(!response.exception);
        QCOMPARE(response.data->value(u"Customer"_s).toObject().value(u"id"_s).toInt(), 1);
        // The query went over HTTP alone, so the socket was never opened.
        QVERIFY(!client->socketLink()->wasOpened());
    }

    void subscriptionDeliversEventsAndEndsWithItsOwner()
    {
        auto client = quickClient();
        // Held by a pointer, so that the test can destroy it at a chosen moment.
        auto owner = std::make_unique<QObject>();
        GraphQLSubscription *subscription
            = client->subscribe({chatAdded, {}, u"ChatAdded"_s, {}}, owner.get());
        QSignalSpy events(subscription, &GraphQLSubscription::next);
        // Waits until the server has the subscription; an event published earlier would reach
        // nobody.
        QTRY_COMPARE(stat(u"activeSubscriptions"_s), 1);
        QCOMPARE(stat(u"wsAuthorized"_s), 1);

        publishChat(7);
        QTRY_COMPARE(events.count(), 1);
        // The spy keeps the arguments of the signal as variants, so the response is taken out by
        // its type.
        const auto response = events.first().first().value<GraphQLResponse>();
        QVERIFY(!response.exception);
        QCOMPARE(response.data->value(u"ChatAdded"_s).toObject().value(u"id"_s).toInt(), 7);

        owner.reset(); // the owner goes: the server is told to complete
        QTRY_COMPARE(stat(u"activeSubscriptions"_s), 0);
    }

    // A message over the bound is not taken in: the connection closes, is made anew, and the
    // next ordinary event arrives.
    void oversizedMessageIsRefused()
    {
        // The bound is 4096 bytes, and the title sent below has 20000 characters.
        auto client = quickClient(30s, 4096);
        QObject owner;
        GraphQLSubscription *subscription
            = client->subscribe({chatAdded, {}, u"ChatAdded"_s, {}}, &owner);
        QSignalSpy events(subscription, &GraphQLSubscription::next);
        QTRY_COMPARE(stat(u"activeSubscriptions"_s), 1);
        m_peer.control(
            {{u"publish"_s,
              QJsonObject {{u"topic"_s, u"ChatAdded"_s},
                           {u"payload"_s,
                            QJsonObject {{u"id"_s, 1}, {u"titel"_s, QString(20000, u'x')}}}}}});
        // At least two, since the exact number of attempts does not matter here.
        QTRY_VERIFY(stat(u"wsConnections"_s) >= 2);
        QTRY_VERIFY(stat(u"subscriptions"_s) >= 2); // subscribed anew
        publishChat(2);
        // Exactly one event, with the id 2: the oversized message never reached the subscription.
        QTRY_COMPARE(events.count(), 1);
        const auto response = events.first().first().value<GraphQLResponse>();
        QCOMPARE(response.data->value(u"ChatAdded"_s).toObject().value(u"id"_s).toInt(), 2);
        client->socketLink()->close();
    }

    void badTokenIsRefused()
    {
        sessionToken().setAccessToken(u"stolen"_s);
        auto client = quickClient();
        QObject owner;
        client->subscribe({chatAdded, {}, u"ChatAdded"_s, {}}, &owner);
        // A refused link tries again, so the count may already have passed 1 when it is read.
        QTRY_VERIFY(stat(u"wsRejected"_s) >= 1);
        QCOMPARE(stat(u"activeSubscriptions"_s), 0);
        // Ends the attempts, which would otherwise go on with the bad token.
        client->socketLink()->close();
    }

    void reconnectsAfterTheServerDropsIt()
    {
        // Starts from not connected, so that the first connection counts as a change and is
        // logged.
        connectionState().socketConnected.setValue(false);
        auto client = quickClient();
        QObject owner;
        GraphQLSubscription *subscription
            = client->subscribe({chatAdded, {}, u"ChatAdded"_s, {}}, &owner);
        QSignalSpy events(subscription, &GraphQLSubscription::next);
        QTRY_COMPARE(stat(u"activeSubscriptions"_s), 1);
        QTRY_VERIFY(connectionState().socketConnected.value());

        // A token obtained meanwhile goes into the new connection_init.
        const QString renewed
            = m_peer.control({{u"chatToken"_s, u"admin"_s}}).value(u"token"_s).toString();
        // An empty token would lead to a refusal later on, so it is ruled out here, where the
        // cause is clear.
        QVERIFY(!renewed.isEmpty());
        // Has to come before the sockets are dropped, because the link reads the token when it
        // reconnects.
        sessionToken().setAccessToken(renewed);
        m_peer.control({{u"dropSockets"_s, true}});
        QTRY_VERIFY(!connectionState().socketConnected.value());
        QTRY_COMPARE(stat(u"wsConnections"_s), 2);
        QTRY_COMPARE(stat(u"activeSubscriptions"_s), 1);
        QTRY_VERIFY(connectionState().socketConnected.value());
        // The second connection was authorised too, so the renewed token was accepted.
        QCOMPARE(stat(u"wsAuthorized"_s), 2);

        publishChat(8);
        QTRY_COMPARE(events.count(), 1);
        // The steps between, such as connecting and handshake, leave no lines of their own.
        QCOMPARE(socketLog(),
                 (QStringList {u"Socket connected"_s, u"Socket lost"_s, u"Socket connected"_s}));
        client->socketLink()->close();
    }

    void socketStatesLogOncePerChange()
    {
        // Starts from connected, so the first call changes nothing. The seven calls hold one loss
        // and one return, which gives two lines; states repeated or passed through on the way add
        // none.
        connectionState().socketConnected.setValue(true);
        onSocketStateChanged(SocketState::Connected);
        onSocketStateChanged(SocketState::Handshake);
        onSocketStateChanged(SocketState::NotConnected);
        onSocketStateChanged(SocketState::NotConnected);
        onSocketStateChanged(SocketState::Connecting);
        onSocketStateChanged(SocketState::Connected);
        onSocketStateChanged(SocketState::Connected);
        QCOMPARE(socketLog(), (QStringList {u"Socket lost"_s, u"Socket connected"_s}));
    }

    void pingsAfterInactivity()
    {
        // With an inactivity limit of 150 ms, two pings come well within the time that QTRY waits.
        auto client = quickClient(150ms);
        QObject owner;
        client->subscribe({chatAdded, {}, u"ChatAdded"_s, {}}, &owner);
        QTRY_VERIFY(stat(u"wsPings"_s) >= 2);
        // The server's pongs keep the connection: no new connection was needed.
        QCOMPARE(stat(u"wsConnections"_s), 1);
        client->socketLink()->close();
    }

    void operationOverTheSocketTimesOut()
    {
        // Queries over the socket end after 300 ms here.
        auto client = quickClient();
        // A subscription text given to query() goes over the socket and waits for its first event.
        // Nothing is published, so it must time out.
        const GraphQLResponse response
            = QCoro::waitFor(client->query({chatAdded, {}, u"ChatAdded"_s, {}}));
        QVERIFY(response.exception);
        QCOMPARE(response.exception->linkException->kind, LinkException::Kind::Timeout);
        // After the timeout the server is told to stop as well, so no subscription is left open
        // there.
        QTRY_COMPARE(stat(u"activeSubscriptions"_s), 0);
        client->socketLink()->close();
    }

    void serverErrorEndsTheSubscription()
    {
        auto client = quickClient();
        QObject owner;
        // The field does not exist, so the server answers the subscribe message with an error and
        // no events follow.
        GraphQLSubscription *subscription
            = client->subscribe({u"subscription { NoSuchField { id } }"_s, {}, {}, {}}, &owner);
        QSignalSpy events(subscription, &GraphQLSubscription::next);
        QSignalSpy completed(subscription, &GraphQLSubscription::completed);
        QTRY_COMPARE(completed.count(), 1);
        // The error is delivered through next, like an ordinary event, and completed follows from
        // the same answer. An owner that listens to next alone still learns of it.
        QCOMPARE(events.count(), 1);
        QVERIFY(events.first().first().value<GraphQLResponse>().exception);
        client->socketLink()->close();
    }

    // A server that refuses the connection ("connection_error" of the older protocol) is
    // tried again less and less often, and the refusal is reported once, not at every try.
    void refusedConnectionBacksOffAndReportsOnce()
    {
        // A small server in the test itself, which speaks the older protocol and accepts nobody.
        QWebSocketServer server(u"legacy"_s, QWebSocketServer::NonSecureMode);
        server.setSupportedSubprotocols({u"graphql-ws"_s});
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        connect(&server, &QWebSocketServer::newConnection, &server, [&] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QWebSocket *socket = server.nextPendingConnection()) {
                ++connections;
                // Whatever the client sends first is answered with the refusal, whose message is
                // the one expected below.
                connect(socket, &QWebSocket::textMessageReceived, socket, [socket] {
                    socket->sendTextMessage(QString::fromUtf8(
                        R"({"type":"connection_error","payload":{"message":"bad token"}})"));
                });
                // The sockets are children of the server and would otherwise stay until it is
                // destroyed.
                connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // The link is used without a client around it, as only its attempts to connect are of
        // interest.
        WebSocketLinkOptions options;
        options.url = QUrl(u"ws://127.0.0.1:%1/graphql"_s.arg(server.serverPort()));
        options.subProtocol = u"graphql-ws"_s;
        options.reconnectDelay = 50ms;
        WebSocketLink link(options);
        QSignalSpy refused(&link, &WebSocketLink::connectionRefused);
        QObject owner;
        QElapsedTimer since;
        // Started before the subscription, which opens the first connection, so the measured time
        // covers all the waits.
        since.start();
        link.subscribe({chatAdded, {}, u"ChatAdded"_s, {}}, &owner);
        // Tried again three times, each refused.
        QTRY_VERIFY_WITH_TIMEOUT(connections >= 4, 20000);
        const qint64 elapsed = since.elapsed();
        // Four refusals but one report: the repeated ones stay silent.
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toString(), u"bad token"_s);
        // 50 ms apart the fourth try would come after 150 ms; doubling (100, 200, 400) puts it
        // after 700 (a coarse timer may fire a little early).
        QVERIFY2(elapsed >= 600, qPrintable(QString::number(elapsed)));
    }
};

QTEST_GUILESS_MAIN(TestGraphQLSocket)
#include "test_graphql_socket.moc"
