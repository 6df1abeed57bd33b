#pragma once

// A small record kind that exercises every property kind, for the tests of the storage
// machinery and the generic store.

#include "localdb/schema.h"
#include "models/enums.h"

// The tests build rows with designated initialisers and leave the other fields at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kv::test {

using namespace Qt::StringLiterals;

struct Note
{
    qint64 id = 0;
    QString text;
    std::optional<double> weight;
    bool operator==(const Note &) const = default;
};

struct Row
{
    qint64 id = 0;
    QString name;
    std::optional<QString> note;
    std::optional<qint64> ref;
    qint64 rank = 0;
    double amount = 0;
    bool active = false;
    std::optional<bool> pin;
    DateTime made;
    std::optional<DateTime> due;
    ItemgroupPart part = ItemgroupPart::non;
    QStringList tags;
    QList<Note> notes;
    std::optional<Note> main;
    std::optional<Note> extra; // kept as JSON text
    SyncFlag syncFlag = SyncFlag::NON;
    bool operator==(const Row &) const = default;
};

inline const EmbeddedSchema<Note> &noteSchema()
{
    static const EmbeddedSchema<Note> schema {
        u"Note"_s,
        {field(u"id"_s, &Note::id, codec::longValue(0)),
         field(u"text"_s, &Note::text, codec::text()),
         field(u"weight"_s, &Note::weight, codec::optDoubleAsNaN()), stringifyTrue<Note>()},
        {}};
    return schema;
}

inline QJsonObject noteToJson(const Note &n)
{
    return {{u"id"_s, n.id}, {u"text"_s, n.text}};
}
inline std::optional<Note> noteFromJson(const QJsonObject &o, QString *error)
{
    if (!o.contains(u"id"_s)) {
        *error = u"no id"_s;
        return std::nullopt;
    }
    return Note {o.value(u"id"_s).toInteger(), o.value(u"text"_s).toString(), std::nullopt};
}

// Property numbers: 1 name, 2 note, 3 ref, 4 rank, 5 amount, 6 active, 7 pin, 8 made, 9 due,
// 10 part, 11 tags, 12 notes, 13 main, 14 extra, 15 doubled (computed), 16 syncFlag,
// 17 stringify.
inline const CollectionSchema<Row> &rowSchema()
{
    static const CollectionSchema<Row> schema = [] {
        auto s = CollectionSchema<Row>::keyedById(u"TestRows"_s);
        s.fields = {
            field(u"name"_s, &Row::name, codec::text()),
            field(u"note"_s, &Row::note, codec::optText()),
            field(u"ref"_s, &Row::ref, codec::optLong()),
            field(u"rank"_s, &Row::rank, codec::longValue()),
            field(u"amount"_s, &Row::amount, codec::doubleValue()),
            field(u"active"_s, &Row::active, codec::boolValue()),
            field(u"pin"_s, &Row::pin, codec::optBool()),
            field(u"made"_s, &Row::made, codec::date()),
            field(u"due"_s, &Row::due, codec::optDate()),
            field(u"part"_s, &Row::part, codec::enumValue(ItemgroupPart::CustomersType)),
            field(u"tags"_s, &Row::tags, codec::stringList()),
            field(u"notes"_s, &Row::notes,
                  codec::objectList<Note>(noteSchema(), [] { return Note {}; })),
            field(u"main"_s, &Row::main, codec::optObject(noteSchema())),
            field(u"extra"_s, &Row::extra, codec::jsonText<Note>(noteToJson, noteFromJson)),
            computed<Row, double>(u"doubled"_s, codec::doubleValue(),
                                  [](const Row &r) { return r.amount * 2; }),
            field(u"syncFlag"_s, &Row::syncFlag, codec::enumValue(SyncFlag::NON)),
            stringifyTrue<Row>(),
        };
        s.embedded = {u"Note"_s};
        s.indexes = {u"name"_s};
        return s;
    }();
    return schema;
}

// The same collection as the synchronisation would send it.
inline const CollectionSchema<Row> &queuedRowSchema()
{
    static const CollectionSchema<Row> schema = [] {
        auto s = rowSchema();
        s.name = u"QueuedRows"_s;
        s.sentBySync = true;
        return s;
    }();
    return schema;
}

} // namespace kv::test
