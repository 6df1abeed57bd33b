/*
 * Finds, moves and queues settlements and journal documents in the local database. The sync flag
 * decides what toSync returns in both stores, through the one query they share. Once a settlement
 * has a new id, relinkItem rewrites the row and its lines in a single transaction and records the
 * old id, by which findByLocalId can then find it. New documents get their local id and
 * idempotency key in the same transaction that stores them.
 */
#include "localdb/stores/settle_doc_stores.h"

#include "models/order.h"

namespace kv {

using namespace Qt::StringLiterals;

// Both toSync methods select by this, so a flag added to the list here reaches settlements and
// documents together.
Query queuedRowsQuery()
{
    return Query().where(
        Condition::anyOf(u"syncFlag"_s,
                         {qint64(enumIndex(SyncFlag::Added)), qint64(enumIndex(SyncFlag::Updated)),
                          qint64(enumIndex(SyncFlag::Deleted))}));
}

// ---- Settlements ----

ApiResult<QList<Settle>> SettlesLocalService::gets(const ListQueryArgs &filter) const
{
    return LocalStore<Settle>::gets(filter.page, filter.take);
}

ApiResult<QList<Settle>> SettlesLocalService::all() const
{
    return guard<QList<Settle>>([&] { return ApiResultData<QList<Settle>>(collection().find()); });
}

ApiResult<Settle> SettlesLocalService::getByRef(TransType type, qint64 refID) const
{
    return guard<Settle>([&] {
        // Several settlements may match the same type and reference; sorting by id makes the
        // lowest one the answer each time.
        const auto found = collection().findFirst(
            Query()
                .where(Condition::equal(u"type"_s, qint64(enumIndex(type))))
                .where(Condition::equal(u"refID"_s, refID))
                .orderBy(u"id"_s));
        if (!found)
            return ApiResultFailure<Settle>(QString());
        return ApiResultData<Settle>(*found);
    });
}

ApiResult<Settle> SettlesLocalService::findByLocalId(qint64 idLocal) const
{
    return guard<Settle>([&] {
        const auto found = collection().findFirst(
            Query().where(Condition::equal(u"idLocal"_s, idLocal)).orderBy(u"id"_s));
        if (!found)
            return ApiResultFailure<Settle>(QString());
        return ApiResultData<Settle>(*found);
    });
}

ApiResult<QList<Settle>> SettlesLocalService::toSync() const
{
    return guard<QList<Settle>>(
        [&] { return ApiResultData<QList<Settle>>(collection().find(queuedRowsQuery())); });
}

// Rebuilds the row under its new id and returns the row with its old id, reference and flag but
// with the rebuilt lines. For example, with settleId 5, newId 90 and transId 7, a line whose
// trans.id is 7 is dropped, a line with docRef 5 gets docRef 90 and id 0, and a line with docRef 3
// is copied unchanged. A throw inside the write abandons the move.
Settle SettlesLocalService::relinkItemOrThrow(qint64 settleId, qint64 newId, qint64 newRefId,
                                              qint64 transId) const
{
    const Collection<Settle> c = collection();
    Settle read;
    c.database().write([&] {
        const auto stored = c.get(settleId);
        if (!stored)
            throw std::runtime_error("settlement " + std::to_string(settleId) + " not found");
        read = *stored;
        // A server id that meets a local row still waiting to be sent would overwrite it.
        if (newId != 0 && newId != settleId && waitsToBeSent(c, newId))
            throw std::runtime_error("settlement " + std::to_string(newId)
                                     + " is taken by a row waiting to be sent");
        // The old row must go before the new one is put: when newId equals settleId, removing
        // afterwards would delete the row just moved.
        c.remove(settleId);
        Settle moved = read;
        // A newId of 0 means there is no server id to move to, so the row takes a fresh local id.
        const qint64 id = newId == 0 ? c.nextId() : newId;
        QList<SettleItem> items;
        for (const SettleItem &item : std::as_const(read.items)) {
            if (item.trans.id == transId)
                continue;
            // A line that belongs to another document keeps its id and references, as only this
            // settlement's own lines follow the move.
            if (item.docRef != settleId) {
                items.append(item);
                continue;
            }
            SettleItem relinked = item;
            relinked.id = 0;
            relinked.docRef = id;
            // An existing transaction reference wins; transId fills in only where the line had 0.
            relinked.transactionRef = item.transactionRef != 0 ? item.transactionRef : transId;
            if (relinked.trans.id == transId)
                continue;
            items.append(relinked);
        }
        moved.id = id;
        moved.refID = newRefId;
        moved.items = items;
        // Moved to no server id (the server made no settlement): it is new to the server.
        moved.syncFlag = newId == 0 ? SyncFlag::Added : SyncFlag::Updated;
        // This is the link findByLocalId searches by, for callers that still hold the id from
        // before the move.
        moved.idLocal = settleId;
        c.put(moved);
        read.items = items;
    });
    return read;
}

ApiResult<Settle> SettlesLocalService::relinkItem(qint64 settleId, qint64 newId, qint64 newRefId,
                                                  qint64 transId) const
{
    // Reading first lets a missing settlement answer with the store's own read result rather than
    // with the exception text thrown below, which reads the row again within its transaction.
    if (const ApiResult<Settle> stored = get(settleId); !stored.data())
        return stored;
    return guard<Settle>([&] {
        return ApiResultData<Settle>(relinkItemOrThrow(settleId, newId, newRefId, transId));
    });
}

// ---- Journal documents ----

ApiResult<QList<Doc>> DocsLocalService::all() const
{
    return guard<QList<Doc>>([&] { return ApiResultData<QList<Doc>>(collection().find()); });
}

ApiResult<Doc> DocsLocalService::add(Doc doc) const
{
    return guard<Doc>([&] {
        const Collection<Doc> c = collection();
        c.database().write([&] {
            // A key that is already present is kept, and one is made even for a document that
            // brings its own id.
            if (doc.idempotencyKey.isEmpty())
                doc.idempotencyKey = UniqueKey2::newText();
            // Taking the id inside the write keeps the choice of id and the put together. A
            // document that comes with an id keeps its docRef values untouched, and the sync flag
            // is stored as the caller set it in either case.
            if (doc.id == 0) {
                doc.id = c.nextId();
                for (Trans &line : doc.items)
                    line.docRef = doc.id;
                doc.from.docRef = doc.id;
                doc.to.docRef = doc.id;
            }
            c.put(doc);
        });
        return ApiResultData<Doc>(doc);
    });
}

ApiResult<QList<Doc>> DocsLocalService::toSync() const
{
    return guard<QList<Doc>>(
        [&] { return ApiResultData<QList<Doc>>(collection().find(queuedRowsQuery())); });
}

} // namespace kv
