/*
 * Keeps one random key per pair of collection and local id in the PushKeys collection, so asking
 * again for the same row gives the same key. The row's id is computed from the pair, so every
 * lookup goes straight by id.
 */
#include "localdb/stores/push_keys.h"

#include "localdb/collection.h"
#include "localdb/fnv_hash.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

qint64 keyId(const QString &collection, qint64 localId)
{
    // The colon keeps pairs apart: "A1" with 2 and "A" with 12 would otherwise both hash "A12".
    // Changing this text would leave stored keys unfindable.
    return fnv1a64(QString(collection + u':' + QString::number(localId)));
}

} // namespace

const CollectionSchema<PushKey> &pushKeySchema()
{
    using R = PushKey;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"PushKeys"_s);
        s.fields = {field(u"collection"_s, &R::collection, codec::text()),
                    field(u"localId"_s, &R::localId, codec::longValue(0)),
                    field(u"key"_s, &R::key, codec::text()),
                    field(u"syncFlag"_s, &R::syncFlag, codec::enumValue(SyncFlag::NON))};
        return s;
    }();
    return schema;
}

QString pushKeyFor(LocalDatabase &db, const QString &collection, qint64 localId)
{
    const Collection<PushKey> keys(db, u"PushKeys");
    const qint64 id = keyId(collection, localId);
    if (auto known = keys.get(id))
        return known->key;
    PushKey made {id, collection, localId, QUuid::createUuid().toString(QUuid::WithoutBraces),
                  SyncFlag::NON};
    // Stored before it is returned, so a push cut off after sending finds the same key again.
    db.write([&] { keys.put(made); });
    return made.key;
}

void keepPushKey(LocalDatabase &db, const QString &collection, qint64 localId, const QString &key)
{
    const Collection<PushKey> keys(db, u"PushKeys");
    // Same id as in pushKeyFor, which then returns this key instead of making one.
    db.write([&] { keys.put(PushKey {keyId(collection, localId), collection, localId, key,
                                     SyncFlag::NON}); });
}

bool hasPushKey(LocalDatabase &db, const QString &collection, qint64 localId)
{
    return Collection<PushKey>(db, u"PushKeys").get(keyId(collection, localId)).has_value();
}

void forgetPushKey(LocalDatabase &db, const QString &collection, qint64 localId)
{
    // Dropped too early, a repeated push would get a new key from pushKeyFor.
    Collection<PushKey>(db, u"PushKeys").remove(keyId(collection, localId));
}

} // namespace kv
