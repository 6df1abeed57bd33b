#pragma once

// How one property of a stored record is written and read. A stored value is a QJsonValue:
// null for an absent slot, an integer for long, byte and dateTime kinds, a double, a bool, a
// text, an object for an embedded record (keyed by the embedded property names) or an array
// for a list. The codecs apply the absent rules: what a reader gives for a missing slot.

#include "core/date_time.h"
#include "models/enum_names.h"
#include "platform/sqlite/sqlite_database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace kv {

enum class PropertyKind {
    Long,
    Double,
    Bool,
    Byte,
    String,
    DateTime,
    Object,
    ObjectList,
    StringList,
    Json
};

// The value the old store wrote for an absent long; a nullable long reads it back as null.
inline constexpr qint64 absentLong = std::numeric_limits<qint64>::min();

// A bad argument of a schema call, such as a property index the schema lacks.
class ArgumentError : public std::invalid_argument
{
public:
    explicit ArgumentError(const QString &message)
        : std::invalid_argument(message.toStdString())
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};

// A stored JSON text that does not parse.
class JsonReadError : public std::runtime_error
{
public:
    explicit JsonReadError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

struct PropertyInfo
{
    QString name;
    PropertyKind kind = PropertyKind::Long;
    QString target; // the embedded schema of an object or object-list property
    QStringList enumNames; // value names by index, for a byte property
};

template<typename T> struct Codec
{
    PropertyKind kind = PropertyKind::Long;
    QString target;
    QStringList enumNames;
    std::function<QJsonValue(const T &)> encode;
    std::function<T(const QJsonValue &)> decode;
    // The same reading straight from a result column, for the plain kinds: a row is read
    // without making each value a QJsonValue first. Empty where only decode serves.
    std::function<T(const SqliteStatement &, int)> column = {};
};

inline bool isAbsentSlot(const QJsonValue &v)
{
    return v.isNull() || v.isUndefined();
}

template<typename T> QVariant toVariant(const T &value)
{
    return QVariant::fromValue(value);
}
template<typename T> QVariant toVariant(const std::optional<T> &value)
{
    return value ? toVariant(*value) : QVariant();
}
inline QVariant toVariant(const DateTime &value)
{
    return QVariant::fromValue(value.toQDateTime());
}

namespace codec {

inline Codec<qint64> longValue(std::optional<qint64> absent = std::nullopt)
{
    return {PropertyKind::Long,
            {},
            {},
            [](const qint64 &v) { return QJsonValue(v); },
            [absent](const QJsonValue &v) {
                return isAbsentSlot(v) ? absent.value_or(absentLong) : v.toInteger(absentLong);
            },
            [absent](const SqliteStatement &s, int c) {
                return s.isNull(c) ? absent.value_or(absentLong) : s.columnInt64(c);
            }};
}

// Null is written as the int64 minimum and reads back null.
inline Codec<std::optional<qint64>> optLong()
{
    return {PropertyKind::Long,
            {},
            {},
            [](const std::optional<qint64> &v) { return QJsonValue(v.value_or(absentLong)); },
            [](const QJsonValue &v) -> std::optional<qint64> {
                if (isAbsentSlot(v) || v.toInteger(absentLong) == absentLong)
                    return std::nullopt;
                return v.toInteger();
            },
            [](const SqliteStatement &s, int c) -> std::optional<qint64> {
                if (s.isNull(c))
                    return std::nullopt;
                const qint64 v = s.columnInt64(c);
                if (v == absentLong)
                    return std::nullopt;
                return v;
            }};
}

inline double slotDouble(const QJsonValue &v)
{
    return v.isDouble() ? v.toDouble() : std::numeric_limits<double>::quiet_NaN();
}
inline double columnDouble(const SqliteStatement &s, int c)
{
    return s.isNull(c) ? std::numeric_limits<double>::quiet_NaN() : s.columnDouble(c);
}

// NaN is the absent double; a default, when given, replaces it.
inline Codec<double> doubleValue(std::optional<double> absent = std::nullopt)
{
    return {PropertyKind::Double,
            {},
            {},
            [](const double &v) { return QJsonValue(v); },
            [absent](const QJsonValue &v) {
                const double d = slotDouble(v);
                return std::isnan(d) && absent ? *absent : d;
            },
            [absent](const SqliteStatement &s, int c) {
                const double d = columnDouble(s, c);
                return std::isnan(d) && absent ? *absent : d;
            }};
}

// A nullable double written as NaN when null; NaN reads back null.
inline Codec<std::optional<double>> optDoubleAsNaN()
{
    return {PropertyKind::Double,
            {},
            {},
            [](const std::optional<double> &v) {
                return QJsonValue(v.value_or(std::numeric_limits<double>::quiet_NaN()));
            },
            [](const QJsonValue &v) -> std::optional<double> {
                const double d = slotDouble(v);
                if (std::isnan(d))
                    return std::nullopt;
                return d;
            },
            [](const SqliteStatement &s, int c) -> std::optional<double> {
                const double d = columnDouble(s, c);
                if (std::isnan(d))
                    return std::nullopt;
                return d;
            }};
}

inline Codec<bool> boolValue()
{
    return {PropertyKind::Bool,
            {},
            {},
            [](const bool &v) { return QJsonValue(v); },
            [](const QJsonValue &v) { return v.toBool(false); },
            [](const SqliteStatement &s, int c) { return !s.isNull(c) && s.columnInt64(c) != 0; }};
}

inline Codec<std::optional<bool>> optBool()
{
    return {PropertyKind::Bool,
            {},
            {},
            [](const std::optional<bool> &v) { return v ? QJsonValue(*v) : QJsonValue(); },
            [](const QJsonValue &v) -> std::optional<bool> {
                if (!v.isBool())
                    return std::nullopt;
                return v.toBool();
            },
            [](const SqliteStatement &s, int c) -> std::optional<bool> {
                if (s.isNull(c))
                    return std::nullopt;
                return s.columnInt64(c) != 0;
            }};
}

template<typename E> QStringList enumNameList()
{
    QStringList names;
    for (int i = 0; i < enumCount<E>(); ++i)
        names << enumName(E(i));
    return names;
}

// Stored as the value's index; absent or unknown indexes give the fallback.
template<typename E> Codec<E> enumValue(E absent = E(0))
{
    return {PropertyKind::Byte,
            {},
            enumNameList<E>(),
            [](const E &v) { return QJsonValue(qint64(enumIndex(v))); },
            [absent](const QJsonValue &v) {
                if (isAbsentSlot(v))
                    return absent;
                return enumFromIndex<E>(v.toInteger(-1), absent);
            },
            [absent](const SqliteStatement &s, int c) {
                if (s.isNull(c))
                    return absent;
                return enumFromIndex<E>(s.columnInt64(c), absent);
            }};
}

inline Codec<QString> text(QString absent = {})
{
    return {PropertyKind::String,
            {},
            {},
            [](const QString &v) { return QJsonValue(v); },
            [absent](const QJsonValue &v) { return v.isString() ? v.toString() : absent; },
            [absent](const SqliteStatement &s, int c) {
                return s.isNull(c) ? absent : s.columnText(c);
            }};
}

inline Codec<std::optional<QString>> optText()
{
    return {PropertyKind::String,
            {},
            {},
            [](const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(); },
            [](const QJsonValue &v) -> std::optional<QString> {
                if (!v.isString())
                    return std::nullopt;
                return v.toString();
            },
            [](const SqliteStatement &s, int c) -> std::optional<QString> {
                if (s.isNull(c))
                    return std::nullopt;
                return s.columnText(c);
            }};
}

// UTC microseconds since 1970; reads back in local time; absent gives the epoch.
inline Codec<DateTime> date()
{
    return {PropertyKind::DateTime,
            {},
            {},
            [](const DateTime &v) {
                return QJsonValue(v.isValid() ? v.toUSecsSinceEpoch() : absentLong);
            },
            [](const QJsonValue &v) {
                const qint64 us = isAbsentSlot(v) ? absentLong : v.toInteger(absentLong);
                return DateTime::fromUSecsSinceEpoch(us == absentLong ? 0 : us);
            },
            [](const SqliteStatement &s, int c) {
                const qint64 us = s.isNull(c) ? absentLong : s.columnInt64(c);
                return DateTime::fromUSecsSinceEpoch(us == absentLong ? 0 : us);
            }};
}

inline Codec<std::optional<DateTime>> optDate()
{
    return {PropertyKind::DateTime,
            {},
            {},
            [](const std::optional<DateTime> &v) {
                return QJsonValue(v && v->isValid() ? v->toUSecsSinceEpoch() : absentLong);
            },
            [](const QJsonValue &v) -> std::optional<DateTime> {
                const qint64 us = isAbsentSlot(v) ? absentLong : v.toInteger(absentLong);
                if (us == absentLong)
                    return std::nullopt;
                return DateTime::fromUSecsSinceEpoch(us);
            },
            [](const SqliteStatement &s, int c) -> std::optional<DateTime> {
                const qint64 us = s.isNull(c) ? absentLong : s.columnInt64(c);
                if (us == absentLong)
                    return std::nullopt;
                return DateTime::fromUSecsSinceEpoch(us);
            }};
}

inline Codec<QStringList> stringList()
{
    return {PropertyKind::StringList,
            {},
            {},
            [](const QStringList &v) { return QJsonValue(QJsonArray::fromStringList(v)); },
            [](const QJsonValue &v) {
                QStringList out;
                const auto array = v.toArray();
                for (const QJsonValue &e : array)
                    out << e.toString();
                return out;
            }};
}

// A record kept as its JSON text; "null" when there is none. Text that is not JSON, or an
// object the record's reader refuses, fails the read; JSON that is not an object reads as none.
template<typename T>
Codec<std::optional<T>>
jsonText(std::function<QJsonObject(const T &)> write,
         std::function<std::optional<T>(const QJsonObject &, QString *)> read)
{
    using namespace Qt::StringLiterals;
    return {PropertyKind::Json,
            {},
            {},
            [write](const std::optional<T> &v) {
                if (!v)
                    return QJsonValue(u"null"_s);
                return QJsonValue(
                    QString::fromUtf8(QJsonDocument(write(*v)).toJson(QJsonDocument::Compact)));
            },
            [read](const QJsonValue &v) -> std::optional<T> {
                const QString text = v.isString() ? v.toString() : u"null"_s;
                if (text == u"null"_s)
                    return std::nullopt;
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
                if (error.error != QJsonParseError::NoError) {
                    // A bare scalar is JSON but not a document Qt parses; it is no record.
                    QJsonDocument::fromJson((u'[' + text + u']').toUtf8(), &error);
                    if (error.error != QJsonParseError::NoError)
                        throw JsonReadError(u"stored JSON does not parse: "_s
                                            + error.errorString());
                    return std::nullopt;
                }
                if (!doc.isObject())
                    return std::nullopt;
                QString refused;
                auto record = read(doc.object(), &refused);
                if (!record)
                    throw JsonReadError(u"stored JSON record refused: "_s + refused);
                return record;
            }};
}

} // namespace codec

// One property of a schema: what the writer stores, how the reader puts it into the record
// (empty for properties that are not read back) and what the property reader returns.
template<typename R> struct Field
{
    PropertyInfo info;
    std::function<QJsonValue(const R &)> write;
    std::function<void(R &, const QJsonValue &)> read;
    std::function<QVariant(const QJsonValue &)> property;
    // What read does, from the row's column itself (see Codec::column); empty when the
    // reader goes through the stored value.
    std::function<void(R &, const SqliteStatement &, int)> readColumn = {};
};

namespace detail {
template<typename R, typename T, typename Set>
std::function<void(R &, const SqliteStatement &, int)> columnReader(const Codec<T> &c, Set set)
{
    if (!c.column)
        return {};
    return [set, col = c.column](R &r, const SqliteStatement &s, int i) { set(r, col(s, i)); };
}
} // namespace detail

// A stored field of the record, read back into the same member.
template<typename R, typename T> Field<R> field(const QString &name, T R::*member, Codec<T> c)
{
    return {{name, c.kind, c.target, c.enumNames},
            [member, enc = c.encode](const R &r) { return enc(r.*member); },
            [member, dec = c.decode](R &r, const QJsonValue &v) { r.*member = dec(v); },
            [dec = c.decode](const QJsonValue &v) { return toVariant(dec(v)); },
            detail::columnReader<R>(c, [member](R &r, T v) { r.*member = std::move(v); })};
}

// The same for a member declared in a base of the record (the row kinds that share fields).
template<typename R, typename B, typename T>
Field<R> fieldOf(const QString &name, T B::*member, Codec<T> c)
{
    static_assert(std::is_base_of_v<B, R>);
    return {{name, c.kind, c.target, c.enumNames},
            [member, enc = c.encode](const R &r) { return enc(r.*member); },
            [member, dec = c.decode](R &r, const QJsonValue &v) { r.*member = dec(v); },
            [dec = c.decode](const QJsonValue &v) { return toVariant(dec(v)); },
            detail::columnReader<R>(c, [member](R &r, T v) { r.*member = std::move(v); })};
}

// A stored field reached through functions (a member of a member, a conversion).
template<typename R, typename T>
Field<R> fieldBy(const QString &name, Codec<T> c, std::function<T(const R &)> get,
                 std::function<void(R &, T)> set)
{
    return {{name, c.kind, c.target, c.enumNames},
            [get, enc = c.encode](const R &r) { return enc(get(r)); },
            [set, dec = c.decode](R &r, const QJsonValue &v) { set(r, dec(v)); },
            [dec = c.decode](const QJsonValue &v) { return toVariant(dec(v)); },
            detail::columnReader<R>(c, [set](R &r, T v) { set(r, std::move(v)); })};
}

// A value the writer computes from the record, kept for queries and never read back; the
// property reader decodes it with the codec.
template<typename R, typename T>
Field<R> computed(const QString &name, Codec<T> c, std::function<T(const R &)> compute)
{
    return {{name, c.kind, c.target, c.enumNames},
            [compute, enc = c.encode](const R &r) { return enc(compute(r)); },
            {},
            [dec = c.decode](const QJsonValue &v) { return toVariant(dec(v)); }};
}

// A property every record writes as a null slot.
template<typename R, typename T> Field<R> nullSlot(const QString &name, Codec<T> c)
{
    return {{name, c.kind, c.target, c.enumNames},
            [](const R &) { return QJsonValue(QJsonValue::Null); },
            {},
            [dec = c.decode](const QJsonValue &v) { return toVariant(dec(v)); }};
}

// The `stringify` marker: written as true (or as a null slot), read by no reader; the
// property reader gives null when it is absent.
template<typename R> Field<R> stringifyTrue()
{
    using namespace Qt::StringLiterals;
    return computed<R, std::optional<bool>>(u"stringify"_s, codec::optBool(),
                                            [](const R &) { return std::optional<bool>(true); });
}
template<typename R> Field<R> stringifyNull()
{
    using namespace Qt::StringLiterals;
    return nullSlot<R>(u"stringify"_s, codec::optBool());
}

} // namespace kv
