/*
 * Sends each operation over one of two links, chosen by the kind read from its text. Queries and
 * mutations share one route, so a subscription passed to either still goes to the socket;
 * subscribe goes there directly, without reading the text.
 */
#include "platform/graphql/graphql_client.h"

#include "platform/graphql/graphql_document.h"

namespace kv {

// The options are moved into m_options first, and both links are built from that member, not from
// the emptied parameter.
GraphQLClient::GraphQLClient(GraphQLClientOptions options)
    : m_options(std::move(options))
    , m_http(&m_network, m_options.http)
    , m_socket(new WebSocketLink(m_options.socket, this))
{
    restrictRedirectsToOrigin(&m_network);
}

QCoro::Task<GraphQLResponse> GraphQLClient::route(GraphQLRequest request)
{
    // Named tasks: GCC 12 mishandles temporaries inside co_await expressions.
    QCoro::Task<GraphQLResponse> task = operationKind(request.query) == OperationKind::Subscription
        ? m_socket->execute(std::move(request))
        : m_http.execute(std::move(request));
    GraphQLResponse response = co_await task;
    co_return response;
}

QCoro::Task<GraphQLResponse> GraphQLClient::query(GraphQLRequest request)
{
    return route(std::move(request));
}

QCoro::Task<GraphQLResponse> GraphQLClient::mutate(GraphQLRequest request)
{
    return route(std::move(request));
}

GraphQLSubscription *GraphQLClient::subscribe(GraphQLRequest request, QObject *owner)
{
    return m_socket->subscribe(std::move(request), owner);
}

} // namespace kv
