#pragma once

// The local stores of cheques, income and expense documents, instalment plans, places, visits
// and tracking points. Lists never show a row that waits to be removed on the server
// (Deleted): the user removed it.

#include "core/list_query_args.h"
#include "localdb/stores/removable_store.h"
#include "models/cheque.h"
#include "models/field_filters.h"
#include "models/inout.h"
#include "models/instalment.h"
#include "models/visit.h"

namespace kv {

// The collection that holds each record kind of these stores.
template<typename R> inline constexpr const char16_t *fieldCollection = nullptr;
template<> inline constexpr const char16_t *fieldCollection<ChequePay> = u"ChequePay";
template<> inline constexpr const char16_t *fieldCollection<ChequeRec> = u"ChequeRec";
template<> inline constexpr const char16_t *fieldCollection<InOut> = u"InOut";
template<> inline constexpr const char16_t *fieldCollection<Instalment> = u"Instalment";
template<> inline constexpr const char16_t *fieldCollection<Place> = u"Places";
template<> inline constexpr const char16_t *fieldCollection<Visit> = u"Visit";
template<> inline constexpr const char16_t *fieldCollection<Tracking> = u"Tracking";

// What each kind's server selects and how it orders for the list filter that is sent, so that
// an offline page holds the rows the server gives for the same filter. A filter field that
// the list query does not send selects nothing here either.
Query localListQuery(const ChequeListFilter &f); // paid and received cheques
Query localListQuery(const InOutListFilter &f);
// The states and the due range are matched on the plan's instalments; late is against `now`.
Query localListQuery(const InstalmentListFilter &f, const DateTime &now);
Query localListQuery(const InstalmentListFilter &f);
Query localListQuery(const ListQueryArgs &f); // places
Query localListQuery(const VisitListFilter &f);
Query localListQuery(const TrackingListFilter &f);

// A store whose offline list is one page of the rows not removed that the filter selects, in
// the server's order.
template<typename R, typename Filter> class PagedStore : public RemovableStore<R>
{
public:
    explicit PagedStore(LocalDatabase *db = nullptr)
        : RemovableStore<R>(QStringView(fieldCollection<R>).toString(), db)
    {
    }
    ApiResult<QList<R>> gets(const Filter &filter) const
    {
        return RemovableStore<R>::page(filter.page, filter.take, localListQuery(filter));
    }
};

using ChequePaysLocalService = PagedStore<ChequePay, ChequePayListFilter>;
using ChequeRecsLocalService = PagedStore<ChequeRec, ChequeRecListFilter>;
using InOutsLocalService = PagedStore<InOut, InOutListFilter>;

class InstalmentsLocalService : public PagedStore<Instalment, InstalmentListFilter>
{
public:
    using PagedStore::PagedStore;
    // "c" and a code looks the plan up by the code after the "c"; any other key is an id
    // (0 when it is not a number).
    ApiResult<Instalment> get(const QString &key) const;
    ApiResult<Instalment> getById(qint64 id) const { return LocalStore::get(id); }
    ApiResult<Instalment> get(qint64 id) const { return getById(id); }
    // The first plan whose code is exactly the text (letter case counts).
    ApiResult<Instalment> getByCode(const QString &code) const;
};

class PlacesLocalService : public PagedStore<Place, ListQueryArgs>
{
public:
    using PagedStore::PagedStore;
    // The server's places, stored NON in one transaction; an empty list writes nothing.
    ApiResult<QString> save(QList<Place> places) const;
    // The places of one area, the filter's `type` (0: every area), as the list by kind asks.
    ApiResult<QList<Place>> getsOfKind(const ListQueryArgs &filter) const;
};

class VisitsLocalService : public PagedStore<Visit, VisitListFilter>
{
public:
    using PagedStore::PagedStore;
    // The customer's latest stored visit (not one removed here); a failure with "" for none.
    ApiResult<Visit> localVisitLast(qint64 customerRef) const;
};

class TrackingsLocalService : public PagedStore<Tracking, TrackingListFilter>
{
public:
    using PagedStore::PagedStore;
    // The caller marks the point; id 0 takes the next local id.
    ApiResult<Tracking> saveTrackingLocal(Tracking point) const { return add(std::move(point)); }
    ApiResult<Tracking> getTrackingLocal(qint64 id) const { return get(id); }
    // One page of every point kept, in id order, whatever its day.
    ApiResult<QList<Tracking>> getTrackingsLocal(const ListQueryArgs &filter) const
    {
        return page(filter.page, filter.take);
    }
};

} // namespace kv
