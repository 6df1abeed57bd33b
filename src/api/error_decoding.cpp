/*
 * Turns the outcome of a failed server call into what the client can show or act on.
 * errorMessageOf picks one message by a fixed order of precedence and hands it to
 * translateErrorKey, which swaps a known key for its localised text. The payload functions read an
 * error's extensions into ServerErrorPayload and write that back as JSON. The failureFrom
 * functions reduce an exception to an EventFailure. No state is kept between calls.
 */
#include "api/error_decoding.h"

#include "api/graphql_runner.h"
#include "api/repository_rule.h"
#include "core/texts.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

struct ErrorText
{
    QString key;
    Tr text;
};

// Built anew on each use so that it follows the language of that moment.
QList<ErrorText> errorTextTable()
{
    // errorMessageOf sets the first three keys itself, so a change of spelling must be made in
    // both places. Keys are compared exactly, case included.
    return {
        {u"No internet connection"_s, connectionRefusalText()},
        {u"Unauthenticated"_s, Tr {u"پەیامی هەڵە"_s, u"پیام خطا"_s, u"Error Message"_s}},
        {u"unknown"_s, Tr {u"پەیامی هەڵە"_s, u"پیام خطا"_s, u"Error Message"_s}},
        {u"user not found"_s,
         Tr {u"هیچ شتێک نەدۆزرایەوە!"_s, u"موردی یافت نشد"_s, u"No items Found!"_s}},
        {u"failed: item is referenced"_s,
         Tr {u"شکست: ئایتم ئاماژەی پێکراوە"_s,
             u"این آیتم در جای دیگری استفاده شده و قابل حذف نیست"_s,
             u"Failed: item is referenced"_s, u"فشل: العنصر مُشار إليه"_s}},
    };
}

std::optional<QString> lookup(const QString &key)
{
    for (const ErrorText &row : errorTextTable()) {
        if (row.key == key)
            return row.text.str();
    }
    return std::nullopt;
}

// Other counts as a network failure too, so a link error of that kind is shown as a missing
// connection.
bool isNetworkKind(const LinkException &link)
{
    return link.kind == LinkException::Kind::Socket || link.kind == LinkException::Kind::Other;
}

} // namespace

QString translateErrorKey(const QString &text)
{
    if (auto found = lookup(text.trimmed()))
        return *found;
    if (auto found = lookup(text))
        return *found;
    return text;
}

QString errorMessageOf(const std::optional<OperationException> &exception,
                       const std::optional<QString> &errorText)
{
    QString text;
    // The order of the branches decides what is shown: a network failure wins over GraphQL errors,
    // and those win over errors inside a server response.
    if (!exception) {
        text = errorText.value_or(u"unknown"_s);
    } else if (exception->linkException && isNetworkKind(*exception->linkException)) {
        text = u"No internet connection"_s;
    } else if (!exception->graphqlErrors.isEmpty()) {
        // The code outranks the wording: with UNAUTHENTICATED the server's own message is dropped
        // for a key the table can translate.
        const GraphQLError &first = exception->graphqlErrors.first();
        text = first.extensions.value(u"code"_s).toString() == u"UNAUTHENTICATED"_s
            ? u"Unauthenticated"_s
            : first.message;
    } else if (exception->linkException
               && exception->linkException->kind == LinkException::Kind::ServerResponse) {
        const QList<GraphQLError> inner = exception->linkException->responseErrors();
        text = inner.isEmpty() ? exception->linkException->message : inner.first().message;
    } else {
        text = exception->describe();
    }
    return translateErrorKey(text);
}

std::optional<ServerErrorPayload> parseServerErrorPayload(const QJsonObject &map, QString *error)
{
    ServerErrorPayload payload;
    auto fail = [error](const QString &key) {
        if (error)
            *error = u"ServerErrorPayload: \""_s + key + u"\" has the wrong type"_s;
        return std::nullopt;
    };
    // An absent or null entry leaves its field unset and is no error.
    for (const QString &key : {u"type"_s, u"message"_s}) {
        const QJsonValue value = map.value(key);
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isString())
            return fail(key);
        (key == u"type"_s ? payload.type : payload.message) = value.toString();
    }
    const QJsonValue status = map.value(u"statusCode"_s);
    if (!status.isUndefined() && !status.isNull()) {
        // Accepts whole numbers only: 404.0 equals its cast and passes, while 404.5 is cast to
        // 404, differs and is refused.
        if (!status.isDouble() || status.toDouble() != double(qint64(status.toDouble())))
            return fail(u"statusCode"_s);
        payload.statusCode = qint64(status.toDouble());
    }
    // Data of another shape, such as a text or an empty list, stays unset and does not fail the
    // parse.
    const QJsonValue data = map.value(u"data"_s);
    if (data.isObject())
        payload.data = data.toObject();
    else if (data.isArray() && !data.toArray().isEmpty() && data.toArray().first().isObject())
        payload.data = data.toArray().first().toObject();
    return payload;
}

QByteArray serverErrorPayloadToJson(const ServerErrorPayload &payload)
{
    // QJsonDocument takes an array or object at the top, so the value is wrapped in an array for
    // escaping and the brackets are cut off: ["a"] becomes "a".
    auto json = [](const QJsonValue &value) {
        return QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    };
    // Joined by hand because QJsonObject keeps its keys sorted, which would lose this order.
    QByteArray out = "{\"type\":";
    out += payload.type ? json(*payload.type) : "null";
    out += ",\"message\":";
    out += payload.message ? json(*payload.message) : "null";
    out += ",\"statusCode\":";
    out += payload.statusCode ? QByteArray::number(*payload.statusCode) : "null";
    out += ",\"data\":";
    out += payload.data ? QJsonDocument(*payload.data).toJson(QJsonDocument::Compact) : "null";
    out += '}';
    return out;
}

ServerErrorPayload serverErrorPayloadOf(const std::optional<OperationException> &exception)
{
    if (!exception || !exception->linkException
        || exception->linkException->kind != LinkException::Kind::ServerResponse)
        return {};
    const QList<GraphQLError> errors = exception->linkException->responseErrors();
    if (errors.isEmpty())
        return {};
    // Extensions that fail to parse give the same empty payload as no extensions at all.
    return parseServerErrorPayload(errors.first().extensions).value_or(ServerErrorPayload {});
}

EventFailure failureFromServerException(const OperationException &exception)
{
    QString message;
    if (!exception.graphqlErrors.isEmpty())
        message = exception.graphqlErrors.first().message;
    else if (exception.linkException)
        message = exception.linkException->message;
    // Compared in lower case, so "Unauthorized access" matches. An exception with neither GraphQL
    // errors nor a link error leaves the message empty and counts as a server failure.
    return message.toLower().contains(u"unauthorized"_s) ? EventFailure::EventUnauthorizedFailure
                                                         : EventFailure::EventServerFailure;
}

EventFailure failureFromException(std::exception_ptr thrown)
{
    // Rethrowing is how the type behind an exception_ptr is found. A null pointer throws nothing
    // and falls through to EventServerFailure.
    try {
        if (thrown)
            std::rethrow_exception(thrown);
    } catch (const detail::ReadFailure &) {
        return EventFailure::EventDataFailure;
    } catch (...) {
    }
    return EventFailure::EventServerFailure;
}

} // namespace kv
