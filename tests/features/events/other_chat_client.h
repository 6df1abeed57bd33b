/*
 * Constructing the client asks the server's control channel for a token for the named user and
 * builds one GraphQL client that presents it over HTTP and the socket alike. After that, run sends
 * a mutation and blocks until its response is there, and createChat and send go through it.
 */
#pragma once

// Another program signed in to the development server as one of its sample users: its own
// HTTP calls and web socket beside the program under test, to write and listen in the chat.

#include "../../support/peer_server.h"

#include "api/graphql_clients.h"
#include "platform/graphql/graphql_client.h"

#include <QCoroTask>
#include <QJsonObject>
#include <memory>

namespace kv::test {

struct OtherChatClient
{
    QString token;
    std::shared_ptr<GraphQLClient> client;

    OtherChatClient(const PeerServer &peer, const QString &username)
    {
        token = peer.control({{QStringLiteral("chatToken"), username}})
                    .value(QStringLiteral("token"))
                    .toString();
        const QUrl endpoint = buildGraphqlEndpoint(peer.address());
        GraphQLClientOptions options;
        options.http.endpoint = endpoint;
        const QString bearer = QStringLiteral("Bearer ") + token;
        // Both lambdas hold their own copy of the bearer text, because they are kept in the
        // options and can be called after the constructor's locals are gone.
        options.http.authorization = [bearer] { return bearer; };
        options.socket.url = buildSocketUrl(endpoint);
        options.socket.subProtocol = QStringLiteral("graphql-transport-ws");
        options.socket.connectionPayload = [bearer] {
            return QJsonObject {{QStringLiteral("authorization"), bearer}};
        };
        client = std::make_shared<GraphQLClient>(std::move(options));
    }

    GraphQLResponse run(const QString &text, const QJsonObject &variables) const
    {
        // waitFor spins an event loop until the task ends, so other events of the test's thread
        // are handled in the meantime.
        return QCoro::waitFor(client->mutate({text, variables, {}, {}}));
    }
    qint64 createChat(const QString &title) const
    {
        const GraphQLResponse r = run(
            QStringLiteral("mutation($t: String!) { CreateChat(CreateChatInput: {titel: $t}) { id } }"),
            {{QStringLiteral("t"), title}});
        // A response without data gives 0, and so does an answer without a numeric id, so a caller
        // can take 0 as "no chat was made".
        return r.data ? r.data->value(QStringLiteral("CreateChat")).toObject().value(QStringLiteral("id")).toInteger()
                      : 0;
    }
    GraphQLResponse send(qint64 chatId, const QString &text, int type = 0) const
    {
        return run(QStringLiteral("mutation($c: Int!, $b: JSONObject, $k: Int) { CreateChatMessage("
                                  "CreateChatMessageInput: {chatId: $c, body: $b, type: $k}) { id } }"),
                   {{QStringLiteral("c"), chatId},
                    {QStringLiteral("b"), QJsonObject {{QStringLiteral("insert"), text}}},
                    {QStringLiteral("k"), type}});
    }
};

} // namespace kv::test
