#pragma once

// The description of a stored record kind: one schema per collection and per embedded record.
// Table creation, writing, reading and the positional reader are all driven by it, so each
// property is named in one place.

#include "localdb/property_codec.h"

#include <QList>
#include <memory>
#include <typeindex>

namespace kv {

template<typename T> struct EmbeddedSchema
{
    QString name;
    QList<Field<T>> fields;
    std::function<T()> blank; // the record a reader starts from; T{} when empty

    QJsonObject serialize(const T &record) const
    {
        QJsonObject out;
        for (const Field<T> &f : fields) {
            QJsonValue v = f.write(record);
            if (!isAbsentSlot(v))
                out.insert(f.info.name, std::move(v));
        }
        return out;
    }

    T deserialize(const QJsonObject &stored) const
    {
        T record = blank ? blank() : T {};
        for (const Field<T> &f : fields) {
            if (f.read)
                f.read(record, stored.value(f.info.name));
        }
        return record;
    }
};

namespace codec {

// An embedded record that is always written; an absent slot reads as the given default.
template<typename T> Codec<T> object(const EmbeddedSchema<T> &schema, std::function<T()> absent)
{
    const EmbeddedSchema<T> *s = &schema;
    return {PropertyKind::Object,
            schema.name,
            {},
            [s](const T &v) { return QJsonValue(s->serialize(v)); },
            [s, absent](const QJsonValue &v) {
                return v.isObject() ? s->deserialize(v.toObject()) : absent();
            }};
}

// A nullable embedded record: a null slot when there is none.
template<typename T> Codec<std::optional<T>> optObject(const EmbeddedSchema<T> &schema)
{
    const EmbeddedSchema<T> *s = &schema;
    return {
        PropertyKind::Object,
        schema.name,
        {},
        [s](const std::optional<T> &v) { return v ? QJsonValue(s->serialize(*v)) : QJsonValue(); },
        [s](const QJsonValue &v) -> std::optional<T> {
            if (!v.isObject())
                return std::nullopt;
            return s->deserialize(v.toObject());
        }};
}

// A list of embedded records; an absent list is empty, an absent element reads as the blank.
template<typename T>
Codec<QList<T>> objectList(const EmbeddedSchema<T> &schema, std::function<T()> blank)
{
    const EmbeddedSchema<T> *s = &schema;
    return {PropertyKind::ObjectList,
            schema.name,
            {},
            [s](const QList<T> &v) {
                QJsonArray out;
                for (const T &e : v)
                    out.append(s->serialize(e));
                return QJsonValue(out);
            },
            [s, blank](const QJsonValue &v) {
                QList<T> out;
                const QJsonArray array = v.toArray();
                out.reserve(array.size());
                for (const QJsonValue &e : array)
                    out.append(e.isObject() ? s->deserialize(e.toObject()) : blank());
                return out;
            }};
}

} // namespace codec

// An embedded record stored once per distinct content and shared by every row that holds the
// same one unchanged: an object property itself (member empty), or a member of each element
// of an object-list property (the product of each order line).
struct SharedCopies
{
    QString property;
    QString member;
};

// A collection: its key, its properties 1..n in stored order, and what the local stores need
// to know of it.
template<typename R> struct CollectionSchema
{
    QString name; // also the table name; stored, never changes
    QString keyName = QStringLiteral("id");
    QList<Field<R>> fields;
    QStringList embedded; // the embedded schemas its records use
    QStringList indexes; // properties that filters and sorts use
    // Text properties of the search index (trigram, any letter case), the first one the
    // record's name; empty for a collection without one.
    QStringList searchable;
    // Embedded records kept once per distinct content and shared by the rows that hold them.
    QList<SharedCopies> sharedCopies;
    bool sentBySync = false; // its flagged rows wait for the synchronisation
    bool servesKeyProperty = true; // whether the property reader answers index 0
    std::function<qint64(const R &)> key;
    std::function<void(R &, qint64)> setKey; // empty for a text-keyed collection
    std::function<R()> blank;

    qint64 serialize(const R &record, QList<QJsonValue> &slots) const
    {
        slots.resize(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i)
            slots[i] = fields[i].write(record);
        return key(record);
    }

    R deserialize(qint64 storedKey, const QList<QJsonValue> &slots) const
    {
        R record = blank ? blank() : R {};
        if (setKey)
            setKey(record, storedKey);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i].read)
                fields[i].read(record, i < slots.size() ? slots[i] : QJsonValue());
        }
        return record;
    }

    // A row of a read of every column (the key in column 0, property i in column i): the
    // fields that read from their column do so, the others from their stored value in `slots`
    // (which readers fill only for those).
    R deserializeRow(const SqliteStatement &row, const QList<QJsonValue> &slots) const
    {
        R record = blank ? blank() : R {};
        if (setKey)
            setKey(record, row.columnInt64(0));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const Field<R> &f = fields[i];
            if (f.readColumn)
                f.readColumn(record, row, int(i + 1));
            else if (f.read)
                f.read(record, i < slots.size() ? slots[i] : QJsonValue());
        }
        return record;
    }

    QVariant deserializeProperty(qint64 storedKey, const QList<QJsonValue> &slots, int index) const
    {
        if (index == 0 && servesKeyProperty)
            return QVariant::fromValue(storedKey);
        if (index < 1 || index > fields.size())
            throw ArgumentError(QStringLiteral("Unknown property: ") + QString::number(index));
        const qsizetype i = index - 1;
        return fields[i].property(i < slots.size() ? slots[i] : QJsonValue());
    }

    // An integer-keyed collection over a record with `id`.
    template<typename M = R> static CollectionSchema<R> keyedById(QString name)
    {
        CollectionSchema<R> s;
        s.name = std::move(name);
        s.key = [](const R &r) { return qint64(r.id); };
        s.setKey = [](R &r, qint64 k) { r.id = k; };
        return s;
    }
};

// What the database keeps of a registered collection, whatever its record type.
struct CollectionInfo
{
    QString name;
    QString keyName;
    QList<PropertyInfo> properties;
    QStringList embedded;
    QStringList indexes;
    QStringList searchable;
    QList<SharedCopies> sharedCopies;
    bool sentBySync = false;
    std::type_index type = typeid(void);
    std::shared_ptr<const void> schema;

    // The position (1..n) of a property, or 0 for the key; -1 when there is none.
    int indexOf(QStringView property) const
    {
        if (property == u"id")
            return 0;
        for (qsizetype i = 0; i < properties.size(); ++i) {
            if (properties[i].name == property)
                return int(i + 1);
        }
        return -1;
    }
};

// Registers a collection schema with the database: one line per collection.
template<typename R> CollectionInfo describe(const CollectionSchema<R> &schema)
{
    CollectionInfo info;
    info.name = schema.name;
    info.keyName = schema.keyName;
    for (const Field<R> &f : schema.fields)
        info.properties.append(f.info);
    info.embedded = schema.embedded;
    info.indexes = schema.indexes;
    info.searchable = schema.searchable;
    info.sharedCopies = schema.sharedCopies;
    info.sentBySync = schema.sentBySync;
    info.type = typeid(R);
    info.schema = std::shared_ptr<const void>(&schema, [](const void *) {});
    return info;
}

} // namespace kv
