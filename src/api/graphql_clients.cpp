/*
 * Builds and holds two GraphQL clients, a main one for the configured server and a session one for
 * an endpoint set at run time. Both are created on first request and kept in function statics,
 * which a new build replaces. The main client's socket state is copied into the shared connection
 * state, and its replacement is announced through a notifier. The session client needs
 * setSessionEndpoint first. Address helpers derive the URLs and decide when to warn about an
 * unencrypted server.
 */
#include "api/graphql_clients.h"

#include "api/api_environment.h"
#include "api/session_token.h"
#include "models/connection_state.h"
#include "platform/graphql/redaction.h"
#include "platform/log/logger.h"

#include <QHostAddress>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kv {

namespace {
std::shared_ptr<GraphQLClient> &mainClient()
{
    static std::shared_ptr<GraphQLClient> client;
    return client;
}
std::shared_ptr<GraphQLClient> &sessionClient()
{
    static std::shared_ptr<GraphQLClient> client;
    return client;
}
QUrl &sessionEndpoint()
{
    static QUrl endpoint;
    return endpoint;
}
} // namespace

QUrl buildGraphqlEndpoint(const QString &serverAddress)
{
    QString address = serverAddress;
    while (address.endsWith(u'/'))
        address.chop(1);
    return QUrl(address + u"/graphql"_s);
}

QUrl buildSocketUrl(const QUrl &endpoint)
{
    QUrl url = endpoint;
    // Only https becomes wss; every other scheme becomes ws. Host, port and path stay the same.
    url.setScheme(endpoint.scheme() == u"https"_s ? u"wss"_s : u"ws"_s);
    return url;
}

QJsonObject socketAuthPayload()
{
    return {{u"authorization"_s, bearerFromSession()}};
}

std::shared_ptr<GraphQLClient> buildGraphQLClient()
{
    const QUrl endpoint = buildGraphqlEndpoint(serverAddress());
    GraphQLClientOptions options;
    options.http.endpoint = endpoint;
    options.http.timeout = 40s;
    // The function itself is stored, not its result, so the token is read when it is called and
    // not fixed at build time.
    options.http.authorization = bearerFromSession;
    options.socket.url = buildSocketUrl(endpoint);
    options.socket.subProtocol = u"graphql-transport-ws"_s;
    options.socket.reconnect = true;
    options.socket.inactivityTimeout = 30s;
    options.socket.queryTimeout = 10s;
    options.socket.reconnectDelay = 5s;
    options.socket.connectionPayload = socketAuthPayload;
    options.queryFetchPolicy = FetchPolicy::NoCache;

    auto client = std::make_shared<GraphQLClient>(std::move(options));
    QObject::connect(client->socketLink(), &WebSocketLink::stateChanged, client.get(),
                     &onSocketStateChanged);
    // The holder is set before the signal, so a listener that calls currentGraphQLClient gets the
    // new client. Code still holding the old pointer keeps the old client alive.
    mainClient() = client;
    Q_EMIT graphQLClientNotifier().clientChanged();
    return client;
}

std::shared_ptr<GraphQLClient> currentGraphQLClient()
{
    if (!mainClient())
        buildGraphQLClient();
    return mainClient();
}

GraphQLClientNotifier &graphQLClientNotifier()
{
    static GraphQLClientNotifier notifier;
    return notifier;
}

void onSocketStateChanged(SocketState state)
{
    ObservableBool &connected = connectionState().socketConnected;
    // Only a change is logged and published. States other than Connected and NotConnected leave
    // the flag as it was.
    if (state == SocketState::Connected && !connected.value()) {
        logError(u"Socket connected"_s);
        connected.setValue(true);
    } else if (state == SocketState::NotConnected && connected.value()) {
        logError(u"Socket lost"_s);
        connected.setValue(false);
    }
}

void setSessionEndpoint(const QUrl &endpoint)
{
    // Only stores the address: a session client already built keeps its old endpoint until
    // buildSessionGraphQLClient runs again.
    sessionEndpoint() = endpoint;
}

std::shared_ptr<GraphQLClient> buildSessionGraphQLClient()
{
    if (sessionEndpoint().isEmpty())
        return nullptr;
    GraphQLClientOptions options;
    options.http.endpoint = sessionEndpoint();
    options.http.timeout = 5s;
    options.http.authorization = bearerFromSession;
    options.socket.url = sessionEndpoint();
    options.socket.subProtocol = u"graphql-ws"_s;
    options.socket.reconnect = true;
    options.socket.inactivityTimeout = 30s;
    options.socket.queryTimeout = 10s;
    options.socket.reconnectDelay = 5s;
    options.socket.connectionPayload = socketAuthPayload;
    // Unlike the payload function, this header value is read once, here; a later token reaches it
    // only through a new build.
    options.socket.headers = {{"authorization", bearerFromSession().toUtf8()}};
    options.queryFetchPolicy = FetchPolicy::NetworkOnly;
    sessionClient() = std::make_shared<GraphQLClient>(std::move(options));
    // The link backs off on its own; the refusal is worth one line, not one every few seconds.
    QObject::connect(sessionClient()->socketLink(), &WebSocketLink::connectionRefused,
                     sessionClient().get(), [](const QString &reason) {
                         logError(u"Session socket refused: "_s + redactSecrets(reason));
                     });
    return sessionClient();
}

std::shared_ptr<GraphQLClient> sessionGraphQLClient()
{
    // A null result is not remembered, so a call made after the endpoint is set builds the client.
    if (!sessionClient())
        return buildSessionGraphQLClient();
    return sessionClient();
}

QString restApiBase()
{
    // Worked out on the first call and kept for the whole run, so the server address must be
    // settled before then.
    static const QString base = [] {
        QString address = serverAddress();
        while (address.endsWith(u'/'))
            address.chop(1);
        return address + u"/api"_s;
    }();
    return base;
}

bool isInsecureServer(const QString &serverAddress)
{
    const QUrl url(serverAddress);
    if (url.scheme() != u"http"_s && url.scheme() != u"ws"_s)
        return false;
    const QString host = url.host();
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return false;
    const QHostAddress address(host);
    // A host name does not parse as an IP address, so it is null and counts as remote; no lookup
    // is made.
    return address.isNull() || !address.isLoopback();
}

bool shouldWarnInsecureServer(const QString &serverAddress)
{
    static QSet<QString> warned;
    if (!isInsecureServer(serverAddress))
        return false;
    const QString key = QUrl(serverAddress).adjusted(QUrl::StripTrailingSlash).toString();
    if (warned.contains(key))
        return false;
    warned.insert(key);
    return true;
}

} // namespace kv
