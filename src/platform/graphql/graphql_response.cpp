/*
 * Turns the errors of a GraphQL answer into typed values, and a failed operation into one line of
 * text. The same conversion serves any JSON error list, including the one kept in a link failure's
 * body.
 */
#include "platform/graphql/graphql_response.h"

#include "platform/graphql/redaction.h"

#include <QJsonArray>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace kv {

QList<GraphQLError> graphQLErrorsFromJson(const QJsonValue &errors)
{
    QList<GraphQLError> list;
    // A missing value or one that is not an array gives an empty array, and so an empty list
    // rather than a failure.
    const QJsonArray array = errors.toArray();
    for (const QJsonValue &value : array) {
        const QJsonObject error = value.toObject();
        list.append(
            {error.value(u"message"_s).toString(), error.value(u"extensions"_s).toObject()});
    }
    return list;
}

QList<GraphQLError> LinkException::responseErrors() const
{
    return graphQLErrorsFromJson(body.value(u"errors"_s));
}

static QString kindName(LinkException::Kind kind)
{
    switch (kind) {
    case LinkException::Kind::Socket:
        return u"socket"_s;
    case LinkException::Kind::ServerResponse:
        return u"server response"_s;
    case LinkException::Kind::Timeout:
        return u"timeout"_s;
    case LinkException::Kind::Parse:
        return u"parse"_s;
    case LinkException::Kind::TooLarge:
        return u"too large"_s;
    case LinkException::Kind::Other:
        break;
    }
    return u"other"_s;
}

QString OperationException::describe() const
{
    QStringList parts;
    for (const GraphQLError &e : graphqlErrors)
        parts << e.message;
    if (linkException) {
        QString link = u"link "_s + kindName(linkException->kind);
        // Zero means that no HTTP status is known, so it is left out. With 502 the part reads
        // "link server response 502: HTTP status 502".
        if (linkException->statusCode)
            link += u' ' + QString::number(linkException->statusCode);
        if (!linkException->message.isEmpty())
            link += u": "_s + linkException->message;
        parts << link;
    }
    // Redacts the joined text, so server messages and the link's message are both covered.
    return redactSecrets(u"OperationException("_s + parts.join(u"; "_s) + u')');
}

} // namespace kv
