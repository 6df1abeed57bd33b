#pragma once

// The local stores of cheques, income and expense documents, instalment plans, places, visits
// and tracking points. Lists never show a row that waits to be removed on the server
// (Deleted): the user removed it.

#include "core/list_query_args.h"
#include "localdb/local_store.h"
#include "models/cheque.h"
#include "models/inout.h"
#include "models/instalment.h"
#include "models/visit.h"

namespace kv {

// The condition that leaves out rows kept only until the server hears of their removal.
Condition notRemovedLocally();

// A store whose offline list is one page of the rows not removed, in id order; the filter's
// other fields select rows only on the server.
template<typename R> class PagedStore : public LocalStore<R>
{
public:
    explicit PagedStore(QString collection, LocalDatabase *db = nullptr)
        : LocalStore<R>(std::move(collection), db)
    {
    }
    ApiResult<QList<R>> gets(const ListQueryArgs &filter) const
    {
        return LocalStore<R>::gets(filter.page, int(filter.take),
                                   Query().where(notRemovedLocally()));
    }
    // Reads the record and removes it safely; the failure of the read when there is none.
    ApiResult<R> delSafeById(qint64 id) const
    {
        ApiResult<R> stored = LocalStore<R>::get(id);
        if (!stored.data())
            return stored;
        return LocalStore<R>::delSafe(*stored.data());
    }
};

class ChequePaysLocalService : public PagedStore<ChequePay>
{
public:
    explicit ChequePaysLocalService(LocalDatabase *db = nullptr)
        : PagedStore<ChequePay>(QStringLiteral("ChequePay"), db)
    {
    }
};

class ChequeRecsLocalService : public PagedStore<ChequeRec>
{
public:
    explicit ChequeRecsLocalService(LocalDatabase *db = nullptr)
        : PagedStore<ChequeRec>(QStringLiteral("ChequeRec"), db)
    {
    }
};

class InOutsLocalService : public PagedStore<InOut>
{
public:
    explicit InOutsLocalService(LocalDatabase *db = nullptr)
        : PagedStore<InOut>(QStringLiteral("InOut"), db)
    {
    }
};

class InstalmentsLocalService : public PagedStore<Instalment>
{
public:
    explicit InstalmentsLocalService(LocalDatabase *db = nullptr)
        : PagedStore<Instalment>(QStringLiteral("Instalment"), db)
    {
    }
    // "c" and a code looks the plan up by the code after the "c"; any other key is an id
    // (0 when it is not a number).
    ApiResult<Instalment> get(const QString &key) const;
    ApiResult<Instalment> getById(qint64 id) const { return LocalStore::get(id); }
    ApiResult<Instalment> get(qint64 id) const { return getById(id); }
    // The first plan whose code is exactly the text (letter case counts).
    ApiResult<Instalment> getByCode(const QString &code) const;
};

class PlacesLocalService : public PagedStore<Place>
{
public:
    explicit PlacesLocalService(LocalDatabase *db = nullptr)
        : PagedStore<Place>(QStringLiteral("Places"), db)
    {
    }
    // The server's places, stored NON in one transaction; an empty list writes nothing.
    ApiResult<QString> save(QList<Place> places) const;
};

class VisitsLocalService : public PagedStore<Visit>
{
public:
    explicit VisitsLocalService(LocalDatabase *db = nullptr)
        : PagedStore<Visit>(QStringLiteral("Visit"), db)
    {
    }
    // The customer's latest stored visit (not one removed here); a failure with "" for none.
    ApiResult<Visit> localVisitLast(qint64 customerRef) const;
};

class TrackingsLocalService : public PagedStore<Tracking>
{
public:
    explicit TrackingsLocalService(LocalDatabase *db = nullptr)
        : PagedStore<Tracking>(QStringLiteral("Tracking"), db)
    {
    }
    // The caller marks the point; id 0 takes the next local id.
    ApiResult<Tracking> saveTrackingLocal(Tracking point) const { return add(std::move(point)); }
    ApiResult<Tracking> getTrackingLocal(qint64 id) const { return get(id); }
    ApiResult<QList<Tracking>> getTrackingsLocal(const ListQueryArgs &filter) const
    {
        return gets(filter);
    }
};

} // namespace kv
