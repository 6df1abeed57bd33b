#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace kv {

// One error of a GraphQL answer.
struct GraphQLError
{
    QString message;
    QJsonObject extensions;
    bool operator==(const GraphQLError &) const = default;
};

// The transport-level failure of a call.
struct LinkException
{
    enum class Kind {
        Socket, // the connection could not be made or broke (refused, reset, no route)
        ServerResponse, // HTTP status of 300 or more, or an answer with neither data nor errors
        Timeout,
        Parse, // the answer was not JSON
        TooLarge, // the answer passed the size bound
        Other
    };
    Kind kind = Kind::Other;
    QString message;
    int statusCode = 0;
    QJsonObject body; // the decoded answer of a ServerResponse failure, when it was JSON
    bool operator==(const LinkException &) const = default;

    // The GraphQL errors inside a server-response body.
    QList<GraphQLError> responseErrors() const;
};

// What the client reports when a call comes back with errors.
struct OperationException
{
    QList<GraphQLError> graphqlErrors;
    std::optional<LinkException> linkException;

    bool isSocketFailure() const
    {
        return linkException && linkException->kind == LinkException::Kind::Socket;
    }
    // A short text for the log: error messages and the link failure, no bodies.
    QString describe() const;
    bool operator==(const OperationException &) const = default;
};

// The answer of one operation: data when it succeeded, the exception when it did not.
struct GraphQLResponse
{
    std::optional<QJsonObject> data;
    std::optional<OperationException> exception;
};

// A file sent with a GraphQL multipart request.
struct UploadFile
{
    QString variablePath; // where the file goes in the operation, e.g. "variables.file"
    QString formField; // the form field that carries the bytes
    QString fileName;
    QString contentType;
    QByteArray content;
};

struct GraphQLRequest
{
    QString query;
    QJsonObject variables;
    QString operationName; // empty: none is sent
    QList<UploadFile> files;
};

QList<GraphQLError> graphQLErrorsFromJson(const QJsonValue &errors);

} // namespace kv

#include <QMetaType>
Q_DECLARE_METATYPE(kv::GraphQLResponse)
