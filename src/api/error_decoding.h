#pragma once

#include "models/api_result.h"

#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>

namespace kv {

// The details a server puts in the extensions of an error.
struct ServerErrorPayload
{
    std::optional<QString> type;
    std::optional<QString> message;
    std::optional<qint64> statusCode;
    std::optional<QJsonObject> data;
    bool operator==(const ServerErrorPayload &) const = default;
};

// "type" and "message" as texts, "statusCode" as an integer, "data" an object or the first
// object of a non-empty list. nullopt, with *error set, when a value has another type.
std::optional<ServerErrorPayload> parseServerErrorPayload(const QJsonObject &map,
                                                          QString *error = nullptr);
// The form {"type", "message", "statusCode", "data"}, as compact JSON text in that order.
QByteArray serverErrorPayloadToJson(const ServerErrorPayload &payload);
// The payload of the first error inside a server-response failure; an empty payload for any
// other outcome.
ServerErrorPayload serverErrorPayloadOf(const std::optional<OperationException> &exception);

// The localised text of a known error key (compared after trimming, then as given), else the
// text unchanged.
QString translateErrorKey(const QString &text);

QString errorMessageOf(const std::optional<OperationException> &exception,
                       const std::optional<QString> &errorText);

// The one line a screen shows for a failed result.
template<typename T> QString errorMessageOf(const ApiResult<T> &result)
{
    return errorMessageOf(result.exception(), result.errorText());
}

// Failures of the calendar-event calls, which return these instead of a result.
enum class EventFailure { EventUnauthorizedFailure, EventServerFailure, EventDataFailure };

EventFailure failureFromServerException(const OperationException &exception);
// A payload of the wrong type (the runner's read failure) gives EventDataFailure.
EventFailure failureFromException(std::exception_ptr thrown);

} // namespace kv
