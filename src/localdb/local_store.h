#pragma once

// The operations every local store shares, over one collection of the open database. Records
// carry `syncFlag`: Added (made here, not yet on the server), Updated, Deleted (kept until the
// synchronisation has told the server). Nothing here throws: a database error becomes an
// ApiResultFailure with its message (the result logs it), a missing row one with "".

#include "localdb/collection.h"
#include "models/api_result.h"

namespace kv {

// A write refused because the database reached its size guard.
bool isStorageFull(const SqliteError &error);
// What the user reads then, in the current language: the document stays on screen.
QString storageFullText();

template<typename R> class LocalStore
{
public:
    // Without a database the store uses the process-wide one at each call.
    explicit LocalStore(QString collection, LocalDatabase *db = nullptr)
        : m_name(std::move(collection))
        , m_db(db)
    {
    }

    Collection<R> collection() const
    {
        return Collection<R>(m_db ? *m_db : localDatabase(), m_name);
    }

    // One page: skips (page - 1) x take rows, at most take rows, in id order unless the query
    // sorts. Pages read in turn go on from the end of the one before, without counting the
    // rows again.
    ApiResult<QList<R>> gets(int page, int take, Query query = {}) const
    {
        return guard<QList<R>>([&] {
            return ApiResultData<QList<R>>(collection().findPage(std::move(query), page, take));
        });
    }

    ApiResult<R> get(qint64 id) const
    {
        return guard<R>([&] {
            auto row = collection().get(id);
            if (!row)
                return ApiResultFailure<R>(QString());
            return ApiResultData<R>(std::move(*row));
        });
    }

    // Search as you type over the collection's name, code and barcode (Collection::search):
    // at most `take` records after the id `afterId`.
    ApiResult<QList<R>> search(const QString &text, int take, qint64 afterId = 0) const
    {
        return guard<QList<R>>(
            [&] { return ApiResultData<QList<R>>(collection().search(text, take, afterId)); });
    }

    // Mirrors a page from the server in one write transaction: rows with id 0 or more are put,
    // a negative id removes the row of its positive value. A row that waits for the
    // synchronisation is neither replaced nor removed.
    ApiResult<QString> save(const QList<R> &records) const
    {
        return guard<QString>([&] {
            const Collection<R> c = collection();
            c.database().write([&] {
                for (const R &r : records) {
                    const qint64 key = c.schema().key(r);
                    if (key >= 0 && !waitsToBeSent(c, key))
                        c.put(r);
                }
                for (const R &r : records) {
                    const qint64 key = c.schema().key(r);
                    if (key < 0 && !waitsToBeSent(c, -key))
                        c.remove(-key);
                }
            });
            return ApiResultData<QString>(QString());
        });
    }

    // Stores the record; an id of 0 first takes the collection's next local id, in the same
    // transaction. The sync flag is the caller's.
    ApiResult<R> add(R record) const
    {
        return guard<R>([&] {
            const Collection<R> c = collection();
            c.database().write([&] {
                if (c.schema().setKey && c.schema().key(record) == 0)
                    c.schema().setKey(record, c.nextId());
                c.put(record);
            });
            return ApiResultData<R>(record);
        });
    }

    // With offlineMode the record becomes Updated unless it is Added. Without it (a server
    // answer written back) it is stored as it is, except over a row that waits for the
    // synchronisation.
    ApiResult<R> update(R record, bool offlineMode = true) const
    {
        return guard<R>([&] {
            const Collection<R> c = collection();
            if (offlineMode) {
                record.syncFlag
                    = record.syncFlag == SyncFlag::Added ? SyncFlag::Added : SyncFlag::Updated;
            } else if (waitsToBeSent(c, c.schema().key(record))) {
                return ApiResultData<R>(record);
            }
            c.database().write([&] { c.put(record); });
            return ApiResultData<R>(record);
        });
    }

    ApiResult<R> del(const R &record) const { return delByID(collection().schema().key(record)); }

    ApiResult<R> delByID(qint64 id) const
    {
        return guard<R>([&] {
            const Collection<R> c = collection();
            R removed = c.schema().blank ? c.schema().blank() : R {};
            if (c.schema().setKey)
                c.schema().setKey(removed, id);
            bool existed = false;
            c.database().write([&] { existed = c.remove(id); });
            if (!existed)
                return ApiResultFailure<R>(QString(), ActionType::NON, removed);
            return ApiResultData<R>(removed);
        });
    }

    // An Added record never reached the server and goes at once; any other is kept, Deleted.
    ApiResult<R> delSafe(R record) const
    {
        if (record.syncFlag == SyncFlag::Added)
            return del(record);
        return guard<R>([&] {
            const Collection<R> c = collection();
            record.syncFlag = SyncFlag::Deleted;
            c.database().write([&] { c.put(record); });
            return ApiResultData<R>(record);
        });
    }

    ApiResult<QString> clear() const
    {
        return guard<QString>([&] {
            const Collection<R> c = collection();
            c.database().write([&] { c.clear(); });
            return ApiResultData<QString>(QString());
        });
    }

    // The number of rows; 0 when the database cannot answer (the error is logged).
    qint64 count() const
    {
        try {
            return collection().count();
        } catch (const std::exception &e) {
            logStoreError(e);
            return 0;
        }
    }

protected:
    // A refused write (the database at its size guard) is a failure with a text for the
    // user; the record stays with the caller.
    template<typename T, typename F> static ApiResult<T> guard(F &&work)
    {
        try {
            return work();
        } catch (const SqliteError &e) {
            if (isStorageFull(e))
                return ApiResultFailure<T>(storageFullText());
            return ApiResultFailure<T>(e.message());
        } catch (const std::exception &e) {
            return ApiResultFailure<T>(QString::fromUtf8(e.what()));
        }
    }

    static bool waitsToBeSent(const Collection<R> &c, qint64 key)
    {
        if (!c.info().sentBySync)
            return false;
        const auto flag = c.storedSyncFlag(key);
        return flag && *flag != SyncFlag::NON;
    }

    static void logStoreError(const std::exception &e);

private:
    QString m_name;
    LocalDatabase *m_db;
};

void logLocalStoreError(const QString &message);

template<typename R> void LocalStore<R>::logStoreError(const std::exception &e)
{
    logLocalStoreError(QString::fromUtf8(e.what()));
}

} // namespace kv
