#pragma once

// The repositories of paid and received cheques, income and expense documents, instalment
// plans, places, visits and tracking points. Each is a RecordRepository (record_repository.h)
// with its kind's write rule (repository_rule.h); what a kind does besides is declared here.
// Only places mirror the server's answers into their local store.

#include "api/record_repository.h"
#include "localdb/stores/field_stores.h"
#include "models/field_filters.h"
#include "platform/state/notifier.h"

namespace kv {

RecordOperations<ChequePay> chequePayOperations();
RecordOperations<ChequeRec> chequeRecOperations();
RecordOperations<InOut> inOutOperations();
RecordOperations<Instalment> instalmentOperations();
RecordOperations<Place> placeOperations();
RecordOperations<Visit> visitOperations();
RecordOperations<Tracking> trackingOperations();

class ChequePayRepository
    : public RecordRepository<ChequePay, ChequePaysLocalService, ChequePayListFilter>
{
public:
    ChequePayRepository();
};

class ChequeRecRepository
    : public RecordRepository<ChequeRec, ChequeRecsLocalService, ChequeRecListFilter>
{
public:
    ChequeRecRepository();
};

class InOutRepository : public RecordRepository<InOut, InOutsLocalService, InOutListFilter>
{
public:
    InOutRepository();
};

class InstalmentRepository
    : public RecordRepository<Instalment, InstalmentsLocalService, InstalmentListFilter>
{
public:
    InstalmentRepository();
    // The key as the screens give it: an id, or "c" and a code, which the server and the
    // local store both understand.
    QCoro::Task<ApiResult<Instalment>> get(QString key) const;
    QCoro::Task<ApiResult<Instalment>> get(qint64 id) const { return get(QString::number(id)); }
    // A customer's instalment items (invoice printing): nothing on any failure.
    QCoro::Task<QList<InstalmentItem>> customerItems(qint64 customerRef) const;
};

// The outcome of the instalment form's last get or update.
using InstalmentResultNotifier = Notifier<ApiResult<Instalment>>;

// The plan the instalment form edits. A plan set here first has its amount worked out: the
// total less the down payment and the discount, never below 0.
class InstalmentEditNotifier : public Notifier<Instalment>
{
public:
    void setPlan(Instalment plan);
};

// A new plan (id 0, started now): what the form edits when a plan cannot be read.
Instalment initInstalment();

// The form's get: the plan read (a new one when the read fails) goes to the form, the result,
// marked GET, to the result notifier.
QCoro::Task<void> loadInstalment(InstalmentRepository repository, QString key,
                                 InstalmentEditNotifier *edit, InstalmentResultNotifier *published);
// The form's save (an update): the server's answer goes to the form on success, the result,
// marked UPDATE, to the result notifier.
QCoro::Task<void> saveInstalment(InstalmentRepository repository, Instalment plan,
                                 InstalmentEditNotifier *edit, InstalmentResultNotifier *published);

// The next page of the instalment grid: page (plans loaded) / (the filter's page size) + 1, in
// pages of 100; the plans come back with whether this was the last page, and are added to
// `loaded`. The filter and the list are the grid's and must outlive the call.
struct InstalmentGridPage
{
    QList<Instalment> plans;
    bool last = false;
};
QCoro::Task<ApiResult<InstalmentGridPage>> fetchInstalmentGridPage(InstalmentRepository repository,
                                                                   InstalmentListFilter &filter,
                                                                   QList<Instalment> &loaded);

class PlacesRepository : public RecordRepository<Place, PlacesLocalService, ListQueryArgs>
{
public:
    PlacesRepository();
    // The places of one kind, the filter's `type`, which the server takes as its filter's
    // category (the area the places lie in); offline the stored places of that area.
    QCoro::Task<ApiResult<QList<Place>>> listByKind(ListQueryArgs filter) const;
};

class VisitRepository : public RecordRepository<Visit, VisitsLocalService, VisitListFilter>
{
public:
    VisitRepository();
    // The customer's latest visit.
    QCoro::Task<ApiResult<Visit>> lastVisit(qint64 customerRef) const;
    // Each customer's last visit: the server's; an empty list without it.
    QCoro::Task<ApiResult<QList<Visit>>> lastVisits(VisitListFilter filter) const;
};

// Tracking points are never edited.
class TrackingRepository
    : public RecordRepository<Tracking, TrackingsLocalService, TrackingListFilter>
{
public:
    TrackingRepository();
    // A point the server cannot take (unreachable, or the send failed) is kept here, Added,
    // for the synchronisation: the track of the day is not lost.
    QCoro::Task<ApiResult<Tracking>> saveTrackingPoint(Tracking point) const;
};

// The visits and tracking points made in the field, sent to the server.
QCoro::Task<OfflinePushReport> pushOfflineVisits(VisitsLocalService local = VisitsLocalService());
QCoro::Task<OfflinePushReport>
pushOfflineTrackings(TrackingsLocalService local = TrackingsLocalService());

} // namespace kv
