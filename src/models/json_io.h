#pragma once

// The JSON plumbing of every record reader and writer in models.
//
// Writers build a JsonMap, an insertion-ordered map (the Parts give the key order of every
// written form; QJsonObject would sort the keys). It converts to QJsonObject for the GraphQL
// variables and writes itself as compact JSON text in its own order.
//
// Readers take a QJsonObject and return std::optional<T>; on failure they return nullopt and,
// when the caller passes one, put a clear message into *error ("Product: missing required key
// \"name\""). Nothing throws. JsonIn is the helper that the readers use: each accessor records
// the first failure and returns a default, and finish() tells whether the read held.

#include "core/date_time.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace kv {

class JsonNode;

// An ordered JSON array.
class JsonList
{
public:
    JsonList() = default;
    JsonList &append(JsonNode value);
    qsizetype size() const;
    const JsonNode &at(qsizetype i) const;
    QJsonArray toArray() const;
    bool operator==(const JsonList &) const;

private:
    std::vector<JsonNode> m_items;
};

// An insertion-ordered JSON object. insert() of a key already present replaces its value in
// place (the key keeps its first position).
class JsonMap
{
public:
    JsonMap() = default;
    JsonMap &insert(const QString &key, JsonNode value);
    bool contains(const QString &key) const;
    // The value of a key (a null node when absent).
    const JsonNode &value(const QString &key) const;
    QStringList keys() const;
    qsizetype size() const;
    QJsonObject toObject() const;
    // Compact JSON text in insertion order, UTF-8.
    QByteArray toJson() const;
    void writeTo(QByteArray &out) const;
    bool operator==(const JsonMap &) const;

private:
    std::vector<std::pair<QString, JsonNode>> m_members;
};

// One JSON value of a written form.
class JsonNode
{
public:
    JsonNode() = default;
    JsonNode(std::nullptr_t) { }
    JsonNode(bool v)
        : m_v(v)
    {
    }
    JsonNode(int v)
        : m_v(qint64(v))
    {
    }
    JsonNode(qint64 v)
        : m_v(v)
    {
    }
    JsonNode(double v)
        : m_v(v)
    {
    }
    JsonNode(const QString &v)
        : m_v(v)
    {
    }
    JsonNode(JsonMap v)
        : m_v(std::move(v))
    {
    }
    JsonNode(JsonList v)
        : m_v(std::move(v))
    {
    }
    // A value read from elsewhere (a stored JSON map, a message body); written as it is.
    JsonNode(const QJsonValue &v);
    JsonNode(const QJsonObject &v)
        : JsonNode(QJsonValue(v))
    {
    }
    // An optional value: null when absent.
    template<typename T> JsonNode(const std::optional<T> &v)
    {
        if (v)
            *this = JsonNode(*v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isMap() const { return std::holds_alternative<JsonMap>(m_v); }
    bool isList() const { return std::holds_alternative<JsonList>(m_v); }
    const JsonMap &map() const;
    const JsonList &list() const;
    QJsonValue toValue() const;
    void writeTo(QByteArray &out) const;
    bool operator==(const JsonNode &) const;

private:
    std::variant<std::monostate, bool, qint64, double, QString, JsonList, JsonMap, QJsonValue> m_v;
};

// ---- Dates in JSON ----

// The ISO text of a date: date, time with milliseconds, microseconds only when
// not zero; local values carry no zone.
inline QString isoText(const DateTime &dt)
{
    return dt.toIso();
}
// The ISO text of the date converted to UTC, with a trailing "Z" (the customer's "updateDate").
// A local helper: core's DateTime has no UTC form.
QString isoTextUtc(const DateTime &dt);
// An optional date: its ISO text, or null.
JsonNode isoOrNull(const std::optional<DateTime> &dt);
// DateTime::fromIso, with the form the server and our writers use ("2024-01-01T10:00:00.123"
// without a zone) read without a regular expression.
std::optional<DateTime> dateFromIso(QStringView text);

// ---- Reading ----

struct JsonKeyShape;

class JsonIn
{
public:
    // `record` names the record in error messages.
    JsonIn(const QJsonObject &json, const char16_t *record);
    // A reader that asks its object for a key or two: it searches the object as it is, since
    // learning or matching the object's key layout would cost more than the searches.
    struct FewKeys
    {
    };
    JsonIn(const QJsonObject &json, const char16_t *record, FewKeys)
        : m_json(json)
        , m_record(record)
    {
    }
    ~JsonIn();
    JsonIn(const JsonIn &) = delete;
    JsonIn &operator=(const JsonIn &) = delete;

    const QJsonObject &json() const { return m_json; }
    // The record that messages name from now on (a reader of keys that sit in another
    // record's object, as the quantity keys of an order line).
    void setRecord(const char16_t *record) { m_record = record; }
    const char16_t *record() const { return m_record; }
    // Present and not null.
    bool has(const QString &key) const;
    QJsonValue raw(const QString &key) const { return value(key); }

    // Required values: a missing, null or mistyped key fails the read.
    qint64 reqInt(const QString &key);
    double reqNum(const QString &key);
    QString reqStr(const QString &key);
    bool reqBool(const QString &key);
    QJsonObject reqObj(const QString &key);
    // Strict date: a text the parser rejects fails the read.
    DateTime reqDate(const QString &key);

    // Defaulted values: absent or null gives the default; a present value of another type fails.
    qint64 intOr(const QString &key, qint64 fallback = 0);
    double numOr(const QString &key, double fallback = 0.0);
    QString strOr(const QString &key, const QString &fallback = {});
    bool boolOr(const QString &key, bool fallback);
    // A number read from its text form: a JSON number, or a text spelling a decimal number;
    // anything else fails (the product's "value" and "reservedValue").
    double numFromText(const QString &key, double fallback = 0.0);
    // A strict date, with a default text when absent ("2000-01-01").
    DateTime dateOr(const QString &key, const QString &fallbackText);

    // Optional values: absent or null gives none; a present value of another type fails.
    std::optional<qint64> optInt(const QString &key);
    std::optional<double> optNum(const QString &key);
    std::optional<QString> optStr(const QString &key);
    std::optional<bool> optBool(const QString &key);
    std::optional<QJsonObject> optObj(const QString &key);
    // Tolerant date: absent, null, not a text or a text that does not parse give none.
    std::optional<DateTime> optDate(const QString &key);
    // A list (absent or null: empty); a single map stands for a one-element list when
    // `singleMapAsList` is set.
    QJsonArray listOr(const QString &key, bool singleMapAsList = false);
    // The "name" of a nested map (a related record sent with its name only); empty when the
    // map is absent, a failure when it is not a map or its name is not a text.
    QString nestedName(const QString &key);

    // Reads a nested record with its own reader, failing this read when it fails.
    template<typename T, typename Reader>
    std::optional<T> nested(const QJsonObject &obj, Reader reader)
    {
        if (failed())
            return std::nullopt;
        QString err;
        std::optional<T> value = reader(obj, &err);
        if (!value)
            fail(err);
        return value;
    }

    void fail(const QString &message);
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    // True when nothing failed; otherwise false with the message in *error.
    bool finish(QString *error) const;

private:
    void missing(const QString &key);
    void mistyped(const QString &key, const char16_t *what);
    // The value of a key; undefined when absent.
    QJsonValue value(const QString &key) const;
    // The same, read in place where the key was found by its position.
    class Found;
    Found lookup(const QString &key) const;
    // A strict date of a value looked up.
    DateTime dateOf(const QString &key, const Found &value);

    const QJsonObject &m_json;
    const char16_t *m_record;
    QString m_error;
    // The key layout of this object when it is the one the last objects of this record had;
    // a key is then found by its position instead of a search of the object.
    JsonKeyShape *m_shape = nullptr;
    // Where this reader is in the order its record's readers ask for keys.
    mutable size_t m_next = 0;
};

// The text of a JSON value as the Parts' "text form" (numbers as written, texts unquoted).
QString jsonTextForm(const QJsonValue &value);

// A failure for a caller's reader (`return failRead<T>(error, u"...")`).
template<typename T> std::optional<T> failRead(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return std::nullopt;
}

} // namespace kv
