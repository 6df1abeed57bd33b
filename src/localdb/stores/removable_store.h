#pragma once

// A local store whose rows removed without the server stay, Deleted, until the server hears
// of the removal; its lists leave such rows out (the user removed them). A removal answers
// with a blank record carrying the id, removed or not.

#include "localdb/local_store.h"
#include "localdb/query.h"

#include <limits>

namespace kv {

// The condition that leaves out rows kept only until the server hears of their removal.
Condition notRemovedLocally();

template<typename R> class RemovableStore : public LocalStore<R>
{
public:
    // The record a removal answers with; none: a default record carrying the id.
    using Blank = R (*)(qint64 id);

    explicit RemovableStore(QString collection, LocalDatabase *db = nullptr, Blank blank = nullptr)
        : LocalStore<R>(std::move(collection), db)
        , m_blank(blank)
    {
    }

    // One page of the rows not removed, in id order unless the query sorts.
    ApiResult<QList<R>> page(int page, qint64 take, Query query = {}) const
    {
        query.where(notRemovedLocally());
        return LocalStore<R>::gets(page, int(qMin<qint64>(take, std::numeric_limits<int>::max())),
                                   std::move(query));
    }

    ApiResult<R> delByID(qint64 id) const
    {
        return LocalStore<R>::template guard<R>([&] {
            const Collection<R> c = this->collection();
            const R removed = blank(id);
            bool existed = false;
            c.database().write([&] { existed = c.remove(id); });
            if (!existed)
                return ApiResultFailure<R>(QString(), ActionType::NON, removed);
            return ApiResultData<R>(removed);
        });
    }
    ApiResult<R> del(const R &record) const { return delByID(record.id); }

    // A record still Added never reached the server and goes at once; any other is kept,
    // Deleted.
    ApiResult<R> delSafe(R record) const
    {
        if (record.syncFlag == SyncFlag::Added)
            return del(record);
        return LocalStore<R>::template guard<R>([&] {
            const Collection<R> c = this->collection();
            record.syncFlag = SyncFlag::Deleted;
            c.database().write([&] { c.put(record); });
            return ApiResultData<R>(record);
        });
    }

    // What the safe removal of an id no row has answers: the read's failure, or one that
    // carries the blank record.
    enum class Missing { ReadFailure, Blank };
    ApiResult<R> delSafeById(qint64 id, Missing missing = Missing::ReadFailure) const
    {
        ApiResult<R> stored = LocalStore<R>::get(id);
        if (stored.data())
            return delSafe(*stored.data());
        if (missing == Missing::Blank)
            return ApiResultFailure<R>(QString(), ActionType::NON, blank(id));
        return stored;
    }

    R blank(qint64 id) const
    {
        if (m_blank)
            return m_blank(id);
        R r {};
        r.id = id;
        return r;
    }

private:
    Blank m_blank;
};

} // namespace kv
