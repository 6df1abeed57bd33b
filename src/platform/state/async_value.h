#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace kv {

// The value of an asynchronous computation: loading, data or error. While a new run loads,
// the last data stays readable (previous()), so a screen can keep showing it.
template<typename T> class AsyncValue
{
public:
    enum class Status { Loading, Data, Error };

    AsyncValue() = default;
    static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_value = std::move(previous);
        return v;
    }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_status = Status::Data;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue error(QString message, std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_status = Status::Error;
        v.m_error = std::move(message);
        v.m_value = std::move(previous);
        return v;
    }

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    bool hasData() const { return m_status == Status::Data; }
    bool hasError() const { return m_status == Status::Error; }
    // The data; while loading or in error, the last data if there was any.
    const std::optional<T> &value() const { return m_value; }
    const QString &error() const { return m_error; }

    bool operator==(const AsyncValue &) const = default;

private:
    Status m_status = Status::Loading;
    std::optional<T> m_value;
    QString m_error;
};

} // namespace kv
