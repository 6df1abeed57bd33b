#pragma once

// The lookup-list entry `Itemgroup`: customer types and groups, brands,
// visit types, order statuses, places and the other kinds of ItemgroupPart.

#include "models/enums.h"
#include "models/imagex.h"
#include "models/json_io.h"

#include <optional>

namespace kv {

struct Itemgroup
{
    qint64 id = 0;
    QString name;
    ItemgroupPart part = ItemgroupPart::non;
    qint64 value = 0;
    SyncFlag syncFlag = SyncFlag::NON;
    std::optional<Imagex> image;

    // Equality fields: id, name, part, value.
    bool operator==(const Itemgroup &o) const
    {
        return id == o.id && name == o.name && part == o.part && value == o.value;
    }
};
size_t qHash(const Itemgroup &g, size_t seed = 0);

// id 0, empty name, part `non` unless given; value 0, no image, NON.
Itemgroup initItemgroup(qint64 id = 0, const QString &name = {},
                        ItemgroupPart part = ItemgroupPart::non);
// id, name, part and value of another entry; NON and no image.
Itemgroup initItemgroupFrom(const Itemgroup &other);
// Copies.
Itemgroup itemgroupWithId(const Itemgroup &g, qint64 id); // keeps name, part, value, syncFlag
Itemgroup itemgroupWithName(const Itemgroup &g, const QString &name); // syncFlag NON
// The entry a lookup-list screen starts from: id 0, value 0, the part of the list's filter.
Itemgroup newItemgroupForListPart(qint64 partIndex);

// {"id", "name", "part" (index), "value"}; also the entry's own nested JSON form.
JsonMap itemgroupToJson(const Itemgroup &g);
// "id", "name" required; "part" index (`non` when absent; an index out of range fails),
// "value" 0; the image, when "image" is present, under server + "/public/media/" +
// image.fieldname + "/".
std::optional<Itemgroup> itemgroupFromJson(const QJsonObject &json, QString *error = nullptr);

} // namespace kv
