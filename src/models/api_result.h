#pragma once

#include "models/enums.h"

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
        Socket,         // the connection could not be made or broke (refused, reset, no route)
        ServerResponse, // the server answered with an HTTP status of 300 or more
        Timeout,
        Parse,          // the answer was not a GraphQL response
        Other
    };
    Kind kind = Kind::Other;
    QString message;
    int statusCode = 0;
    QJsonObject body; // the decoded answer of a ServerResponse failure, when it was JSON
    bool operator==(const LinkException &) const = default;
};

// What the GraphQL client reports when a call comes back with errors.
struct OperationException
{
    QList<GraphQLError> graphqlErrors;
    std::optional<LinkException> linkException;
    bool isSocketFailure() const
    {
        return linkException && linkException->kind == LinkException::Kind::Socket;
    }
    QString describe() const;
    bool operator==(const OperationException &) const = default;
};

namespace detail {
// Logs the failure and raises the offline flag for a socket failure.
void applyResultEffect(const std::optional<OperationException> &exception,
                       const std::optional<QString> &errorText);
} // namespace detail

// What every data call returns, from the server or the local store. Callers test
// apiResultHasNoError and read the fields, never the variant.
template<typename T>
class ApiResult
{
public:
    enum class Variant { Plain, Data, Error, Failure };

    ApiResult() = default;
    ApiResult(std::optional<T> data, std::optional<OperationException> exception,
              std::optional<QString> errorText, ActionType actionType = ActionType::NON,
              SourceType sourceType = SourceType::NON, Variant variant = Variant::Plain)
        : m_data(std::move(data))
        , m_exception(std::move(exception))
        , m_errorText(std::move(errorText))
        , actionType(actionType)
        , m_sourceType(sourceType)
        , m_variant(variant)
    {
        detail::applyResultEffect(m_exception, m_errorText);
    }

    const std::optional<T> &data() const { return m_data; }
    const std::optional<OperationException> &exception() const { return m_exception; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    SourceType sourceType() const { return m_sourceType; }
    Variant variant() const { return m_variant; }

    // Writable after construction: notifiers mark a result before publishing it.
    ActionType actionType = ActionType::NON;

private:
    std::optional<T> m_data;
    std::optional<OperationException> m_exception;
    std::optional<QString> m_errorText;
    SourceType m_sourceType = SourceType::NON;
    Variant m_variant = Variant::Plain;
};

template<typename T>
ApiResult<T> ApiResultData(std::optional<T> data, ActionType actionType = ActionType::NON,
                           SourceType sourceType = SourceType::NON)
{
    return ApiResult<T>(std::move(data), std::nullopt, std::nullopt, actionType, sourceType,
                        ApiResult<T>::Variant::Data);
}

template<typename T>
ApiResult<T> ApiResultError(OperationException exception, ActionType actionType = ActionType::NON)
{
    return ApiResult<T>(std::nullopt, std::move(exception), std::nullopt, actionType,
                        SourceType::NON, ApiResult<T>::Variant::Error);
}

template<typename T>
ApiResult<T> ApiResultFailure(QString errorText, ActionType actionType = ActionType::NON,
                              std::optional<T> data = std::nullopt)
{
    return ApiResult<T>(std::move(data), std::nullopt, std::move(errorText), actionType,
                        SourceType::NON, ApiResult<T>::Variant::Failure);
}

template<typename T>
ApiResult<T> initApiResultData(T data, ActionType actionType = ActionType::NON)
{
    return ApiResultData<T>(std::move(data), actionType);
}

template<typename T>
bool apiResultHasNoError(const ApiResult<T> &result)
{
    return !result.exception() && !result.errorText();
}

// A copy with another action type; built anew, so its effect on the connection state runs again.
template<typename T>
ApiResult<T> copyApiResultWithActionType(const ApiResult<T> &result, ActionType actionType)
{
    return ApiResult<T>(result.data(), result.exception(), result.errorText(), actionType,
                        result.sourceType(), result.variant());
}

} // namespace kv
