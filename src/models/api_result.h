#pragma once

#include "models/enums.h"
#include "platform/graphql/graphql_response.h"

#include <QString>
#include <optional>

namespace kv {

namespace detail {
// The effect of building a result: a socket failure is logged and raises the offline flag; an
// error text is logged (the empty one of a missing record writes nothing).
void applyResultEffect(const std::optional<OperationException> &exception,
                       const std::optional<QString> &errorText);
} // namespace detail

// What every data call returns, from the server or the local store. Callers test
// apiResultHasNoError and read the fields, never the variant.
template<typename T> class ApiResult
{
public:
    enum class Variant { Plain, Data, Error, Failure };

    // A plain result with every field absent: an empty success.
    ApiResult() = default;
    ApiResult(std::optional<T> data, std::optional<OperationException> exception,
              std::optional<QString> errorText, ActionType actionType = ActionType::NON,
              SourceType sourceType = SourceType::NON, Variant variant = Variant::Plain)
        : actionType(actionType)
        , m_data(std::move(data))
        , m_exception(std::move(exception))
        , m_errorText(std::move(errorText))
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

// The three variants. They are functions that build an ApiResult marked with its variant
// rather than subclasses, so that a function or lambda may return any of them as one type.

// A successful call; data may be absent for calls without payload.
template<typename T>
ApiResult<T> ApiResultData(std::optional<T> data = std::nullopt,
                           ActionType actionType = ActionType::NON,
                           SourceType sourceType = SourceType::NON)
{
    return ApiResult<T>(std::move(data), std::nullopt, std::nullopt, actionType, sourceType,
                        ApiResult<T>::Variant::Data);
}

// The server answered with an exception.
template<typename T>
ApiResult<T> ApiResultError(OperationException exception, ActionType actionType = ActionType::NON,
                            SourceType sourceType = SourceType::NON)
{
    return ApiResult<T>(std::nullopt, std::move(exception), std::nullopt, actionType, sourceType,
                        ApiResult<T>::Variant::Error);
}

// The call threw, was refused or found nothing. One local store puts an id-only record in
// data beside an empty text.
template<typename T>
ApiResult<T> ApiResultFailure(QString errorText, ActionType actionType = ActionType::NON,
                              std::optional<T> data = std::nullopt,
                              SourceType sourceType = SourceType::NON)
{
    return ApiResult<T>(std::move(data), std::nullopt, std::move(errorText), actionType, sourceType,
                        ApiResult<T>::Variant::Failure);
}

// The outcome of an action that one screen asks for and another shows: its record, the action
// and the asking screen's source.
template<typename T>
ApiResult<T> ApiResultAction(std::optional<T> data, ActionType actionType,
                             SourceType sourceType = SourceType::NON)
{
    return ApiResultData<T>(std::move(data), actionType, sourceType);
}

// An action that failed or is not supported, with the message to show (logged when built).
template<typename T>
ApiResult<T> ApiResultActionError(QString errorText, ActionType actionType,
                                  SourceType sourceType = SourceType::NON)
{
    return ApiResultFailure<T>(std::move(errorText), actionType, std::nullopt, sourceType);
}

template<typename T> ApiResult<T> initApiResultData(T data, ActionType actionType = ActionType::NON)
{
    return ApiResultData<T>(std::move(data), actionType);
}

// A success whose data is the empty text.
inline ApiResult<QString> emptySuccessResult()
{
    return ApiResultData<QString>(QString());
}

template<typename T> bool apiResultHasNoError(const ApiResult<T> &result)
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
