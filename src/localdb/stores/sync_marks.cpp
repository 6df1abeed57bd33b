/*
 * Maps local ids to server ids and remembers settlement creates in progress, in two collections,
 * ServerIds and SettleSends. A mapping is stored under a hash of its kind and local id, so a
 * lookup is a direct get with no search. toServerId builds on that lookup to translate references,
 * and mayBeOnServer combines both collections with the push keys.
 */
#include "localdb/stores/sync_marks.h"

#include "localdb/collection.h"
#include "localdb/fnv_hash.h"
#include "localdb/local_database.h"
#include "localdb/stores/push_keys.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Local id 12 of kind Order hashes the text "Order:12". The kind is part of the key because
// different kinds may use the same number; changing this format would leave stored links
// unreachable.
qint64 linkId(QStringView kind, qint64 localId)
{
    return fnv1a64(QString(kind.toString() + u':' + QString::number(localId)));
}

Collection<ServerIdLink> links(LocalDatabase &db)
{
    return Collection<ServerIdLink>(db, u"ServerIds");
}

Collection<SettleSend> sends(LocalDatabase &db)
{
    return Collection<SettleSend>(db, u"SettleSends");
}

} // namespace

const CollectionSchema<ServerIdLink> &serverIdLinkSchema()
{
    using R = ServerIdLink;
    // Built on the first call and kept for the run, so the returned reference stays valid.
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"ServerIds"_s);
        s.fields = {field(u"kind"_s, &R::kind, codec::text()),
                    field(u"localId"_s, &R::localId, codec::longValue(0)),
                    field(u"serverId"_s, &R::serverId, codec::longValue(0)),
                    field(u"syncFlag"_s, &R::syncFlag, codec::enumValue(SyncFlag::NON))};
        return s;
    }();
    return schema;
}

// Keeping the same kind and local id again lands on the same key, so the newer server id replaces
// the older.
void keepServerId(LocalDatabase &db, QStringView kind, qint64 localId, qint64 serverId)
{
    db.write([&] {
        links(db).put(ServerIdLink {linkId(kind, localId), kind.toString(), localId, serverId,
                                    SyncFlag::NON});
    });
}

std::optional<qint64> serverIdOf(LocalDatabase &db, QStringView kind, qint64 localId)
{
    if (const auto link = links(db).get(linkId(kind, localId)))
        return link->serverId;
    return std::nullopt;
}

qint64 toServerId(LocalDatabase &db, QStringView kind, qint64 id)
{
    // Ids up to and including localIdBase are not local ones and skip the lookup. A local id with
    // no mapping also comes back unchanged, so a caller that must tell the two apart needs
    // serverIdOf.
    if (id <= localIdBase)
        return id;
    return serverIdOf(db, kind, id).value_or(id);
}

const CollectionSchema<SettleSend> &settleSendSchema()
{
    using R = SettleSend;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"SettleSends"_s);
        s.fields = {field(u"mark"_s, &R::mark, codec::longValue(0)),
                    field(u"serverId"_s, &R::serverId, codec::longValue(0)),
                    field(u"sentDebtor"_s, &R::sentDebtor, codec::doubleValue(0)),
                    field(u"sentCreditor"_s, &R::sentCreditor, codec::doubleValue(0)),
                    field(u"sentLines"_s, &R::sentLines, codec::longValue(0)),
                    field(u"syncFlag"_s, &R::syncFlag, codec::enumValue(SyncFlag::NON))};
        return s;
    }();
    return schema;
}

std::optional<SettleSend> settleSendOf(LocalDatabase &db, qint64 settleId)
{
    return sends(db).get(settleId);
}

// The record's id is the settlement's id, so there is one send state per settlement and a later
// one overwrites it.
void keepSettleSend(LocalDatabase &db, const SettleSend &send)
{
    db.write([&] { sends(db).put(send); });
}

void forgetSettleSend(LocalDatabase &db, qint64 settleId)
{
    db.write([&] { sends(db).remove(settleId); });
}

bool mayBeOnServer(LocalDatabase &db, QStringView kind, qint64 localId)
{
    if (serverIdOf(db, kind, localId))
        return true;
    // Settlements leave their trace in SettleSends, from before the first send until it is
    // forgotten; the other kinds are judged by whether a push key exists.
    if (kind == QStringView(idKinds::settle))
        return settleSendOf(db, localId).has_value();
    return hasPushKey(db, kind.toString(), localId);
}

} // namespace kv
