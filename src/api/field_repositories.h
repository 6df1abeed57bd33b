#pragma once

// The repositories of paid and received cheques, income and expense documents, instalment
// plans, places, visits and tracking points. Each is a RecordRepository (record_repository.h)
// with its kind's write rule (repository_rule.h); what a kind does besides is declared here.

#include "api/record_repository.h"
#include "localdb/stores/field_stores.h"
#include "models/field_filters.h"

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

class PlacesRepository : public RecordRepository<Place, PlacesLocalService, ListQueryArgs>
{
public:
    PlacesRepository();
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
