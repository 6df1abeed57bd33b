#pragma once

#include "platform/graphql/http_link.h"
#include "platform/graphql/web_socket_link.h"

#include <QNetworkAccessManager>
#include <QObject>

namespace kv {

// How queries treat a cache. Only NoCache is used: every query goes to the server, so the
// client keeps no cache at all.
enum class FetchPolicy { NoCache, NetworkOnly };
// GraphQL errors of an answer make it the operation's exception; its data is not used.
enum class ErrorPolicy { None };

struct GraphQLClientOptions
{
    HttpLinkOptions http;
    WebSocketLinkOptions socket;
    FetchPolicy queryFetchPolicy = FetchPolicy::NoCache;
    ErrorPolicy errorPolicy = ErrorPolicy::None;
};

// A GraphQL client: subscriptions go to the web-socket link, every other operation to the
// HTTP link behind the authorisation getter. Hold it by shared_ptr for the whole of a call:
// a call started on a client that is replaced meanwhile finishes on it.
class GraphQLClient : public QObject
{
    Q_OBJECT

public:
    explicit GraphQLClient(GraphQLClientOptions options);

    // Throws GraphQLDocumentError for a text that holds no operation.
    QCoro::Task<GraphQLResponse> query(GraphQLRequest request);
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request);
    GraphQLSubscription *subscribe(GraphQLRequest request, QObject *owner);

    const GraphQLClientOptions &options() const { return m_options; }
    WebSocketLink *socketLink() { return m_socket; }
    QNetworkAccessManager *network() { return &m_network; }

private:
    QCoro::Task<GraphQLResponse> route(GraphQLRequest request);

    GraphQLClientOptions m_options;
    QNetworkAccessManager m_network;
    HttpLink m_http;
    WebSocketLink *m_socket;
};

} // namespace kv
