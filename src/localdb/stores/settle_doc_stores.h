#pragma once

// The local stores of settlements and journal documents: what was made or changed while the
// server could not be reached, kept with its sync flag until the synchronisation sends it.

#include "core/list_query_args.h"
#include "localdb/local_store.h"
#include "models/account_doc.h"
#include "models/settle.h"

namespace kv {

// Rows flagged Added, Updated or Deleted, in id order.
Query queuedRowsQuery();

class SettlesLocalService : public LocalStore<Settle>
{
public:
    explicit SettlesLocalService(LocalDatabase *db = nullptr)
        : LocalStore<Settle>(QStringLiteral("Settle"), db)
    {
    }

    // One page in id order; no other condition of the filter applies.
    ApiResult<QList<Settle>> gets(const ListQueryArgs &filter) const;
    ApiResult<QList<Settle>> all() const;
    // The first row, in id order, of that kind and reference; a failure with no data.
    ApiResult<Settle> getByRef(TransType type, qint64 refID) const;
    // The first row that was moved from this local id; a failure with no data.
    ApiResult<Settle> findByLocalId(qint64 idLocal) const;
    ApiResult<QList<Settle>> toSync() const;
    // Moves a stored settlement to the server's id and reference in one transaction: lines of
    // the settlement point at the new id, the line settling `transId` goes, the row becomes
    // Updated and remembers its old id. Refused, changing nothing, when another row that
    // waits for the synchronisation holds the new id. The data is the row as it was read.
    ApiResult<Settle> relinkItem(qint64 settleId, qint64 newId, qint64 newRefId,
                                 qint64 transId) const;
    // The same inside the caller's transaction; throws on any failure.
    Settle relinkItemOrThrow(qint64 settleId, qint64 newId, qint64 newRefId, qint64 transId) const;
};

class DocsLocalService : public LocalStore<Doc>
{
public:
    explicit DocsLocalService(LocalDatabase *db = nullptr)
        : LocalStore<Doc>(QStringLiteral("Doc"), db)
    {
    }

    // One page of the rows the query selects, in its order (id order when it has none).
    ApiResult<QList<Doc>> gets(int page, int take, Query query = {}) const
    {
        return LocalStore<Doc>::gets(page, take, std::move(query));
    }
    ApiResult<QList<Doc>> all() const;
    // A document with id 0 takes the next local id, written into the docRef of its lines and
    // of its from- and to-line (the creator line keeps its own). One without an idempotency
    // key gets one here, so every retry of its create carries the same key.
    ApiResult<Doc> add(Doc doc) const;
    ApiResult<QList<Doc>> toSync() const;
};

} // namespace kv
