/*
 * Sends GraphQL operations through the main client and supplies the untemplated steps that the
 * runner templates share. An answer goes from a send function back to the runner, which either
 * logs its exception or takes the payload out of its data by name. A payload of the wrong shape is
 * thrown as ReadFailure, which the runner turns into a failure result.
 */
#include "api/graphql_runner.h"

#include "api/graphql_clients.h"
#include "platform/graphql/graphql_document.h"
#include "platform/graphql/redaction.h"
#include "platform/log/logger.h"

#include <QJsonDocument>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kv {

QCoro::Task<GraphQLResponse> sendGraphQLRequest(QString name, QString text, QJsonObject variables)
{
    // The coroutine holds its own shared pointer across the wait, so buildGraphQLClient can
    // replace the main client meanwhile without destroying the one this request runs on.
    std::shared_ptr<GraphQLClient> client = currentGraphQLClient();
    GraphQLRequest request {std::move(text), std::move(variables), std::move(name), {}};
    QCoro::Task<GraphQLResponse> task = client->query(std::move(request));
    GraphQLResponse response = co_await task;
    co_return response;
}

QCoro::Task<GraphQLResponse> sendGraphQLMutationRequest(QString text, QJsonObject variables,
                                                        QList<UploadFile> files)
{
    std::shared_ptr<GraphQLClient> client = currentGraphQLClient();
    GraphQLRequest request {std::move(text), std::move(variables), QString(), std::move(files)};
    QCoro::Task<GraphQLResponse> task = client->mutate(std::move(request));
    GraphQLResponse response = co_await task;
    co_return response;
}

namespace detail {

QJsonObject payloadObject(const GraphQLResponse &response, const QString &name)
{
    // Missing data and a missing key both give Undefined, so the one type check below rejects them
    // together with null and lists.
    const QJsonValue value
        = response.data ? response.data->value(name) : QJsonValue(QJsonValue::Undefined);
    if (!value.isObject())
        throw ReadFailure {name + u": the answer holds no object under \""_s + name + u"\""_s};
    return value.toObject();
}

QJsonArray payloadList(const GraphQLResponse &response, const QString &name)
{
    const QJsonValue value
        = response.data ? response.data->value(name) : QJsonValue(QJsonValue::Undefined);
    if (!value.isArray())
        throw ReadFailure {name + u": the answer holds no list under \""_s + name + u"\""_s};
    return value.toArray();
}

void logFailedAnswer(const QString &name, const QJsonObject &variables,
                     const OperationException &exception)
{
    // A server may echo a sent password in its message: the sent secrets are masked wherever
    // they appear.
    const QStringList secrets = secretValuesOf(variables);
    logError(redactSecrets(u"GraphQL "_s + name + u" failed: "_s + exception.describe(), secrets)
             + u" variables "_s
             + QString::fromUtf8(
                 QJsonDocument(redactVariables(variables)).toJson(QJsonDocument::Compact)));
}

QString describeCurrentException()
{
    try {
        // Rethrows the exception being handled to learn its type. Call this only from inside a
        // catch block: with no active exception, a bare throw ends the program.
        throw;
    } catch (const std::exception &e) {
        return redactSecrets(QString::fromUtf8(e.what()));
    } catch (...) {
        // ReadFailure does not derive from std::exception and would end up here, losing its text,
        // so the runner catches it before its catch-all.
        return u"unknown error"_s;
    }
}

} // namespace detail

} // namespace kv
