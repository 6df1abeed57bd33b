#pragma once

#include "platform/graphql/graphql_response.h"
#include "platform/graphql/reply_limits.h"

#include <QCoroTask>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace kv {

struct HttpLinkOptions
{
    QUrl endpoint;
    // The whole request's deadline, however slowly the answer drips in.
    std::chrono::milliseconds timeout {40000};
    qint64 maxAnswerBytes = ReplyLimits {}.maxBytes;
    // The authorisation link: asked before every request for the "Authorization" header's
    // value; no header when unset.
    std::function<QString()> authorization;
};

// Sends GraphQL requests as HTTP POSTs (JSON, or a GraphQL multipart request when the request
// carries files) and turns every outcome into a GraphQLResponse. Never throws.
class HttpLink
{
public:
    HttpLink(QNetworkAccessManager *network, HttpLinkOptions options);

    QCoro::Task<GraphQLResponse> execute(GraphQLRequest request) const;
    const HttpLinkOptions &options() const { return m_options; }

private:
    QNetworkAccessManager *m_network;
    HttpLinkOptions m_options;
};

// Decodes one HTTP answer; exposed for the link's tests.
GraphQLResponse decodeGraphQLAnswer(int httpStatus, const QByteArray &body);
// Answers of this size or more are decoded on a worker thread.
inline constexpr qsizetype decodeAwayFrom = 64 * 1024;

} // namespace kv
