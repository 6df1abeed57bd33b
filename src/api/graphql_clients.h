#pragma once

#include "platform/graphql/graphql_client.h"

#include <QObject>
#include <QUrl>
#include <memory>

namespace kv {

// The server address followed by "/graphql".
QUrl buildGraphqlEndpoint(const QString &serverAddress);
// The endpoint with its scheme replaced: "wss" for "https", else "ws".
QUrl buildSocketUrl(const QUrl &endpoint);
// {"authorization": "Bearer " followed by the session's access token}.
QJsonObject socketAuthPayload();

// Builds the main client for the current server address and makes it the process-wide
// client; later calls use it, calls already running finish on the old one. Call it at start,
// when the server address changes and after every online sign-in.
std::shared_ptr<GraphQLClient> buildGraphQLClient();
// The process-wide main client; built on first use.
std::shared_ptr<GraphQLClient> currentGraphQLClient();

// Tells listeners that buildGraphQLClient replaced the main client.
class GraphQLClientNotifier : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void clientChanged();
};
GraphQLClientNotifier &graphQLClientNotifier();

// The main client's socket states: logs "Socket connected" / "Socket lost" once per change and
// keeps socketConnected up to date.
void onSocketStateChanged(SocketState state);

// The session client, which serves the calendar-event calls: the session endpoint recorded at
// sign-in, the same token holder as the main client, a 5 s request time-out and a "graphql-ws"
// socket that it never opens.
void setSessionEndpoint(const QUrl &endpoint);
std::shared_ptr<GraphQLClient> buildSessionGraphQLClient();
// The session client; nullptr before the first sign-in has recorded the session endpoint.
std::shared_ptr<GraphQLClient> sessionGraphQLClient();

// The server address followed by "/api", fixed at first use.
QString restApiBase();

// True once per server address for a server reached over plain "http" that is not a loopback
// address: the sign-in warns before the first sign-in there, since the password and the
// token would travel unencrypted.
bool shouldWarnInsecureServer(const QString &serverAddress);
bool isInsecureServer(const QString &serverAddress);

} // namespace kv
