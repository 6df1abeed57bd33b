#pragma once

#include "models/api_result.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <exception>
#include <optional>
#include <type_traits>

namespace kv {

// Sends a query (or a mutation on the general path) with its operation name through the
// current main client. Throws GraphQLDocumentError for a text with no operation.
QCoro::Task<GraphQLResponse> sendGraphQLRequest(QString name, QString text, QJsonObject variables);
// The mutation path: no operation name.
QCoro::Task<GraphQLResponse> sendGraphQLMutationRequest(QString text, QJsonObject variables,
                                                        QList<UploadFile> files = {});

namespace detail {

template<typename> struct IsOptional : std::false_type
{
};
template<typename U> struct IsOptional<std::optional<U>> : std::true_type
{
};

// A reader is one of: T(const QJsonObject &) that may throw, std::optional<T>(const
// QJsonObject &), or std::optional<T>(const QJsonObject &, QString *error) as the record
// readers of models are.
template<typename Reader> auto readerOutcome()
{
    if constexpr (std::is_invocable_v<Reader, const QJsonObject &, QString *>)
        return std::invoke_result_t<Reader, const QJsonObject &, QString *> {};
    else
        return std::invoke_result_t<Reader, const QJsonObject &> {};
}
template<typename Reader> using ReaderOutcome = decltype(readerOutcome<Reader>());

template<typename Outcome> struct RecordOf
{
    using type = Outcome;
};
template<typename U> struct RecordOf<std::optional<U>>
{
    using type = U;
};

template<typename Reader> using RecordType = typename RecordOf<ReaderOutcome<Reader>>::type;

// Thrown inside the runner for a payload that cannot be read; caught there.
struct ReadFailure
{
    QString text;
};

template<typename Reader>
RecordType<Reader> readRecord(const Reader &reader, const QJsonObject &object, const QString &name)
{
    using Outcome = ReaderOutcome<Reader>;
    if constexpr (IsOptional<Outcome>::value) {
        QString error;
        std::optional<RecordType<Reader>> record;
        if constexpr (std::is_invocable_v<Reader, const QJsonObject &, QString *>)
            record = reader(object, &error);
        else
            record = reader(object);
        if (!record)
            throw ReadFailure {
                error.isEmpty() ? name + QStringLiteral(": the answer could not be read") : error};
        return std::move(*record);
    } else {
        return reader(object);
    }
}

QJsonObject payloadObject(const GraphQLResponse &response, const QString &name);
QJsonArray payloadList(const GraphQLResponse &response, const QString &name);
// Logs a failed answer: the operation, its variables with secrets masked, the errors. Never
// the whole body.
void logFailedAnswer(const QString &name, const QJsonObject &variables,
                     const OperationException &exception);
QString describeCurrentException();

} // namespace detail

// Runs one operation and reads its payload; every outcome, anything thrown included, ends in
// an ApiResult. A new runner per call; it holds nothing.
template<typename T> class GraphQLRunner
{
public:
    enum class Path { General, Mutation };

    template<typename Reader>
    static QCoro::Task<ApiResult<T>> run(Path path, QString name, QString text,
                                         QJsonObject variables, Reader reader)
    {
        try {
            // Named tasks, not temporaries inside co_await: GCC 12 destroys such temporaries twice.
            const QJsonObject sent = variables;
            QCoro::Task<GraphQLResponse> task = path == Path::General
                ? sendGraphQLRequest(name, text, variables)
                : sendGraphQLMutationRequest(text, variables);
            GraphQLResponse response = co_await task;
            if (response.exception) {
                detail::logFailedAnswer(name, sent, *response.exception);
                co_return ApiResultError<T>(*response.exception);
            }
            co_return ApiResultData<T>(
                detail::readRecord(reader, detail::payloadObject(response, name), name));
        } catch (const detail::ReadFailure &failure) {
            co_return ApiResultFailure<T>(failure.text);
        } catch (...) {
            co_return ApiResultFailure<T>(detail::describeCurrentException());
        }
    }

    template<typename Reader>
    static QCoro::Task<ApiResult<QList<T>>> runList(QString name, QString text,
                                                    QJsonObject variables, Reader reader)
    {
        try {
            const QJsonObject sent = variables;
            QCoro::Task<GraphQLResponse> task = sendGraphQLRequest(name, text, variables);
            GraphQLResponse response = co_await task;
            if (response.exception) {
                detail::logFailedAnswer(name, sent, *response.exception);
                co_return ApiResultError<QList<T>>(*response.exception);
            }
            const QJsonArray list = detail::payloadList(response, name);
            QList<T> records;
            records.reserve(list.size());
            for (const QJsonValue &value : list) {
                if (!value.isObject())
                    throw detail::ReadFailure {
                        name + QStringLiteral(": a list element is not an object")};
                records.append(detail::readRecord(reader, value.toObject(), name));
            }
            co_return ApiResultData<QList<T>>(std::move(records));
        } catch (const detail::ReadFailure &failure) {
            co_return ApiResultFailure<QList<T>>(failure.text);
        } catch (...) {
            co_return ApiResultFailure<QList<T>>(detail::describeCurrentException());
        }
    }
};

// The general path: one record under the data key `name` (queries and most mutations).
template<typename Reader>
QCoro::Task<ApiResult<detail::RecordType<Reader>>>
runGraphQLOperation(QString name, QString text, QJsonObject variables, Reader reader)
{
    return GraphQLRunner<detail::RecordType<Reader>>::run(
        GraphQLRunner<detail::RecordType<Reader>>::Path::General, std::move(name), std::move(text),
        std::move(variables), std::move(reader));
}

// The mutation path: sent without an operation name.
template<typename Reader>
QCoro::Task<ApiResult<detail::RecordType<Reader>>>
runGraphQLMutation(QString name, QString text, QJsonObject variables, Reader reader)
{
    return GraphQLRunner<detail::RecordType<Reader>>::run(
        GraphQLRunner<detail::RecordType<Reader>>::Path::Mutation, std::move(name), std::move(text),
        std::move(variables), std::move(reader));
}

// The list path: a list of records under the data key `name`, in the answer's order.
template<typename Reader>
QCoro::Task<ApiResult<QList<detail::RecordType<Reader>>>>
runGraphQLListOperation(QString name, QString text, QJsonObject variables, Reader reader)
{
    return GraphQLRunner<detail::RecordType<Reader>>::runList(
        std::move(name), std::move(text), std::move(variables), std::move(reader));
}

} // namespace kv
