/*
 * Builds, copies and hashes lookup-list entries and converts them to and from JSON. Reading notes
 * problems in a JsonIn and checks them once at the end, so a bad key does not stop the later
 * reads, yet no half-read entry is returned. The written form holds just the fields equality
 * compares, so image and syncFlag are lost in a round trip.
 */
#include "models/itemgroup.h"

#include "models/model_context.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace kv {

size_t qHash(const Itemgroup &g, size_t seed)
{
    // Entries differing only in image or syncFlag compare equal, so neither may enter the hash.
    return qHashMulti(seed, g.id, g.name, int(g.part), g.value);
}

Itemgroup initItemgroup(qint64 id, const QString &name, ItemgroupPart part)
{
    Itemgroup g;
    g.id = id;
    g.name = name;
    g.part = part;
    return g;
}

Itemgroup initItemgroupFrom(const Itemgroup &other)
{
    Itemgroup g = initItemgroup(other.id, other.name, other.part);
    g.value = other.value;
    return g;
}

Itemgroup itemgroupWithId(const Itemgroup &g, qint64 id)
{
    Itemgroup copy = g;
    copy.id = id;
    return copy;
}

Itemgroup itemgroupWithName(const Itemgroup &g, const QString &name)
{
    Itemgroup copy = g;
    copy.name = name;
    // The image and value stay with the renamed copy.
    copy.syncFlag = SyncFlag::NON;
    return copy;
}

Itemgroup newItemgroupForListPart(qint64 partIndex)
{
    return initItemgroup(0, {}, enumFromIndex<ItemgroupPart>(partIndex, ItemgroupPart::non));
}

JsonMap itemgroupToJson(const Itemgroup &g)
{
    JsonMap m;
    m.insert(u"id"_s, g.id);
    m.insert(u"name"_s, g.name);
    m.insert(u"part"_s, enumIndex(g.part));
    m.insert(u"value"_s, g.value);
    return m;
}

std::optional<Itemgroup> itemgroupFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Itemgroup");
    Itemgroup g;
    g.id = in.reqInt(u"id"_s);
    g.name = in.reqStr(u"name"_s);
    if (const auto part = in.optInt(u"part"_s)) {
        // Tested while still 64 bits wide: after the cast to int, 4294967296 would become 0 and
        // pass as a valid index.
        if (*part < 0 || *part >= enumCount<ItemgroupPart>())
            in.fail(u"Itemgroup: \"part\" %1 is not an ItemgroupPart index"_s.arg(*part));
        else
            g.part = ItemgroupPart(int(*part));
    }
    g.value = in.intOr(u"value"_s, 0);
    if (const auto image = in.optObj(u"image"_s)) {
        JsonIn img(*image, u"Itemgroup.image");
        const qint64 imageId = img.intOr(u"id"_s, 0);
        const QString folder
            = modelContext().serverAddress + u"/public/media/"_s + img.strOr(u"fieldname"_s) + u'/';
        const QString filename = img.strOr(u"filename"_s);
        // The nested reader keeps its own error, which finish() below would miss unless copied; an
        // earlier error in the entry wins.
        if (img.failed())
            in.fail(img.error());
        g.image = initImagex(imageId, folder, filename);
    }
    if (!in.finish(error))
        return std::nullopt;
    return g;
}

} // namespace kv
