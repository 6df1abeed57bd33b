/*
 * Ties seven kinds of field record to their GraphQL operations and local stores. Each operations
 * function supplies JSON converters and named texts, which a repository constructor hands to the
 * RecordRepository base with a write rule, a filter converter and a mirroring mode. Extra reads
 * mostly go through ruleRead, which is given a local and a server call. The instalment form
 * functions await a repository and pass the result to notifiers. A tracking point whose send
 * failed is stored with its push key for a later push.
 */
#include "api/field_repositories.h"

#include "api/field_operations.h"
#include "api/list_variables.h"

#include "localdb/stores/push_keys.h"

#include <QPointer>
#include <QUuid>

namespace kv {

using namespace Qt::StringLiterals;

RecordOperations<ChequePay> chequePayOperations()
{
    // Entries are matched by position: from JSON, to JSON, then one record, list, create, update
    // and remove. The five pairs have the same form, so two swapped ones would still compile.
    return {&chequePayFromJson,
            &chequePayToJson,
            {u"chequePay"_s, gql::chequePay()},
            {u"chequePays"_s, gql::chequePays()},
            {u"chequePayCreate"_s, gql::chequePayCreate()},
            {u"chequePayUpdate"_s, gql::chequePayUpdate()},
            {u"chequePayRemove"_s, gql::chequePayRemove()}};
}

RecordOperations<ChequeRec> chequeRecOperations()
{
    // Spelling differs from kind to kind (chequePay, Chequerec, inout). GraphQL names are case
    // sensitive, so keep each as it stands.
    return {&chequeRecFromJson,
            &chequeRecToJson,
            {u"Chequerec"_s, gql::chequeRec()},
            {u"Chequerecs"_s, gql::chequeRecs()},
            {u"ChequerecCreate"_s, gql::chequeRecCreate()},
            {u"ChequerecUpdate"_s, gql::chequeRecUpdate()},
            {u"ChequerecRemove"_s, gql::chequeRecRemove()}};
}

RecordOperations<InOut> inOutOperations()
{
    return {&inOutFromJson,
            &inOutToJson,
            {u"inout"_s, gql::inout()},
            {u"inouts"_s, gql::inouts()},
            {u"inoutCreate"_s, gql::inoutCreate()},
            {u"inoutUpdate"_s, gql::inoutUpdate()},
            {u"inoutRemove"_s, gql::inoutRemove()}};
}

RecordOperations<Instalment> instalmentOperations()
{
    return {&instalmentFromJson,
            &instalmentToJson,
            {u"Instalment"_s, gql::instalment()},
            {u"Instalments"_s, gql::instalments()},
            {u"InstalmentCreate"_s, gql::instalmentCreate()},
            {u"InstalmentUpdate"_s, gql::instalmentUpdate()},
            {u"InstalmentRemove"_s, gql::instalmentRemove()}};
}

RecordOperations<Place> placeOperations()
{
    return {&placeFromJson,
            &placeToJson,
            {u"Place"_s, gql::place()},
            {u"Places"_s, gql::places()},
            {u"PlaceCreate"_s, gql::placeCreate()},
            {u"PlaceUpdate"_s, gql::placeUpdate()},
            {u"PlaceRemove"_s, gql::placeRemove()}};
}

RecordOperations<Visit> visitOperations()
{
    return {&visitFromJson,
            &visitToJson,
            {u"Visit"_s, gql::visit()},
            {u"Visits"_s, gql::visits()},
            {u"VisitCreate"_s, gql::visitCreate()},
            {u"VisitUpdate"_s, gql::visitUpdate()},
            {u"VisitRemove"_s, gql::visitRemove()}};
}

// Points are never edited or removed on the server: those two stay empty.
RecordOperations<Tracking> trackingOperations()
{
    return {&trackingFromJson,
            &trackingToJson,
            {u"Tracking"_s, gql::tracking()},
            {u"Trackings"_s, gql::trackings()},
            {u"TrackingCreate"_s, gql::trackingCreate()},
            {},
            {}};
}

ChequePayRepository::ChequePayRepository()
    : RecordRepository(chequeWriteRule, chequePayOperations(),
                       &chequeListVariables<ChequePayListFilter>, Mirroring::None)
{
}

ChequeRecRepository::ChequeRecRepository()
    : RecordRepository(chequeWriteRule, chequeRecOperations(),
                       &chequeListVariables<ChequeRecListFilter>, Mirroring::None)
{
}

InOutRepository::InOutRepository()
    : RecordRepository(inOutWriteRule, inOutOperations(), &inOutListVariables<InOutListFilter>,
                       Mirroring::None)
{
}

InstalmentRepository::InstalmentRepository()
    : RecordRepository(instalmentWriteRule, instalmentOperations(),
                       &instalmentListVariables<InstalmentListFilter>, Mirroring::None)
{
}

QCoro::Task<ApiResult<Instalment>> InstalmentRepository::get(QString key) const
{
    const InstalmentsLocalService store = local();
    const RecordRemoteSource<Instalment> server = remote();
    bool isNumber = false;
    // A key of "42" reaches the rule as id 42; "c42" does not parse and the rule gets 0. The store
    // and the server are given the key text unchanged either way.
    const qint64 id = key.toLongLong(&isNumber);
    return ruleRead<Instalment>({.id = isNumber ? id : 0}, [=] { return store.get(key); },
                                [=] { return server.get(QJsonObject {{u"id"_s, key}}); });
}

QCoro::Task<QList<InstalmentItem>> InstalmentRepository::customerItems(qint64 customerRef) const
{
    // No rule and no local read here: the query goes straight to the server. An empty list may
    // mean a failure or a customer without items.
    InstalmentListFilter filter;
    filter.customerRef = customerRef;
    QCoro::Task<ApiResult<QList<InstalmentItem>>> task
        = runGraphQLListOperation(u"InstalmentItems"_s, gql::instalmentItems(),
                                  instalmentListVariables(filter).toObject(),
                                  &instalmentItemFromJson);
    const ApiResult<QList<InstalmentItem>> result = co_await task;
    co_return apiResultHasNoError(result) && result.data() ? *result.data()
                                                           : QList<InstalmentItem>();
}

void InstalmentEditNotifier::setPlan(Instalment plan)
{
    // Any amount already in the plan is overwritten. 1000 less 300 and 50 gives 650; 100 less 80
    // and 50 would be -30 and becomes 0. Calling setState directly would skip this step.
    plan.amount = qMax(0.0, plan.totalAmount - plan.preAmount - plan.discount);
    setState(std::move(plan));
}

Instalment initInstalment()
{
    Instalment plan;
    plan.startDate = DateTime::currentDateTime();
    return plan;
}

QCoro::Task<void> loadInstalment(InstalmentRepository repository, QString key,
                                 InstalmentEditNotifier *edit, InstalmentResultNotifier *published)
{
    // Either notifier may be destroyed while the read is awaited. Its QPointer then turns null, so
    // both are tested after the co_await and the raw pointers are not used again.
    const QPointer<InstalmentEditNotifier> form = edit;
    const QPointer<InstalmentResultNotifier> outcome = published;
    QCoro::Task<ApiResult<Instalment>> task = repository.get(std::move(key));
    const ApiResult<Instalment> result = co_await task;
    if (form)
        form->setPlan(apiResultHasNoError(result) && result.data() ? *result.data()
                                                                   : initInstalment());
    if (outcome)
        outcome->setState(copyApiResultWithActionType(result, ActionType::GET));
}

QCoro::Task<void> saveInstalment(InstalmentRepository repository, Instalment plan,
                                 InstalmentEditNotifier *edit, InstalmentResultNotifier *published)
{
    const QPointer<InstalmentEditNotifier> form = edit;
    const QPointer<InstalmentResultNotifier> outcome = published;
    QCoro::Task<ApiResult<Instalment>> task = repository.update(std::move(plan));
    const ApiResult<Instalment> result = co_await task;
    // On failure the form is left alone, so the user's edits survive. On success setPlan works the
    // amount out again from the returned plan.
    if (form && apiResultHasNoError(result) && result.data())
        form->setPlan(*result.data());
    if (outcome)
        outcome->setState(copyApiResultWithActionType(result, ActionType::UPDATE));
}

QCoro::Task<ApiResult<InstalmentGridPage>> fetchInstalmentGridPage(InstalmentRepository repository,
                                                                   InstalmentListFilter &filter,
                                                                   QList<Instalment> &loaded)
{
    constexpr int gridPageSize = 100;
    // This divides by the take of the previous call, so it must stay above the next line. With
    // nothing loaded the page is 1; after one full page, 100 / 100 + 1 gives 2. qMax prevents a
    // division by zero.
    filter.page = int(loaded.size() / qMax<qint64>(filter.take, 1)) + 1;
    filter.take = gridPageSize;
    QCoro::Task<ApiResult<QList<Instalment>>> task = repository.list(filter);
    const ApiResult<QList<Instalment>> listed = co_await task;
    // The error fields are copied one by one because the failed result is typed for a list and the
    // caller expects a page. Nothing has been added to loaded, so a retry starts from the same
    // count.
    if (!apiResultHasNoError(listed) || !listed.data())
        co_return ApiResult<InstalmentGridPage>(
            std::nullopt, listed.exception(), listed.errorText(), listed.actionType,
            listed.sourceType(),
            static_cast<ApiResult<InstalmentGridPage>::Variant>(listed.variant()));
    // A full page leaves last false even if nothing follows; the next call then gets an empty list
    // and sets it. Callers must stop at last: with 150 loaded, 150 / 100 + 1 is page 2 again, and
    // its 50 plans would be added twice.
    InstalmentGridPage page {*listed.data(), listed.data()->size() < gridPageSize};
    loaded += page.plans;
    co_return ApiResultData<InstalmentGridPage>(std::move(page));
}

PlacesRepository::PlacesRepository()
    : RecordRepository(placeWriteRule, placeOperations(), &listQueryArgsVariables<ListQueryArgs>,
                       Mirroring::ServerAnswers)
{
}

QCoro::Task<ApiResult<QList<Place>>> PlacesRepository::listByKind(ListQueryArgs filter) const
{
    const PlacesLocalService store = local();
    QJsonObject variables = listQueryArgsVariables(filter);
    variables.insert(u"typerefs"_s, filter.type);
    // This read does not use the inherited list, so it passes a save step of its own, which writes
    // the server's rows to the store for offline reads.
    return ruleRead<QList<Place>>(
        {}, [=] { return store.getsOfKind(filter); }, detail::listCall<Place>([=] {
            return runGraphQLListOperation(u"Places"_s, gql::places(), variables, &placeFromJson);
        }),
        detail::saveAll<Place>([=](const QList<Place> &rows) { store.save(rows); }));
}

VisitRepository::VisitRepository()
    : RecordRepository(visitWriteRule, visitOperations(), &visitListVariables<VisitListFilter>,
                       Mirroring::None)
{
}

QCoro::Task<ApiResult<Visit>> VisitRepository::lastVisit(qint64 customerRef) const
{
    const VisitsLocalService store = local();
    return ruleRead<Visit>(
        {}, [=] { return store.localVisitLast(customerRef); },
        [=] {
            // The id variable carries the customer's id, not a visit's. No save step is passed, so
            // this read does not ask for the answer to be stored.
            return runGraphQLOperation(u"VisitLast"_s, gql::visitLast(),
                                       {{u"id"_s, customerRef}}, &visitFromJson);
        });
}

QCoro::Task<ApiResult<QList<Visit>>> VisitRepository::lastVisits(VisitListFilter filter) const
{
    const QJsonObject variables = visitListVariables(filter).toObject();
    // The local branch is a success with no rows, so a caller without the server sees an empty
    // list and no error.
    return ruleRead<QList<Visit>>(
        {}, [] { return ApiResultData<QList<Visit>>(QList<Visit>()); },
        detail::listCall<Visit>([=] {
            return runGraphQLListOperation(u"VisitLasts"_s, gql::visitLasts(), variables,
                                           &visitFromJson);
        }));
}

TrackingRepository::TrackingRepository()
    : RecordRepository(trackingWriteRule, trackingOperations(),
                       &trackingListVariables<TrackingListFilter>, Mirroring::None)
{
}

QCoro::Task<ApiResult<Tracking>> TrackingRepository::saveTrackingPoint(Tracking point) const
{
    const TrackingsLocalService store = local();
    const RecordRemoteSource<Tracking> server = remote();
    Tracking added = point;
    added.syncFlag = SyncFlag::Added;
    // The first send carries a key of its own: a point whose answer was lost may have reached
    // the server, and the push that sends the kept point again must not make a second one.
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Tells a failed send from a failed local write. The lambda captures it by reference, so it
    // must live until the co_await below has finished, as a local of this coroutine does.
    bool sentToServer = false;
    // No mirror of the server's answer in Both mode: the local store holds only the points
    // that still wait for the server.
    QCoro::Task<ApiResult<Tracking>> task = ruleWrite<Tracking>(
        trackingWriteRule, WriteKind::Create, 0, [=] { return store.saveTrackingLocal(added); },
        [=, &sentToServer] {
            sentToServer = true;
            return server.create(point, key);
        });
    ApiResult<Tracking> sent = co_await task;
    // If no send was tried, even a failure is returned as it is: the fallback below is for points
    // that were being sent.
    if (apiResultHasNoError(sent) || !sentToServer)
        co_return sent;
    // Refused or cut off on the way, whatever the failure: kept for the push.
    const Collection<Tracking> points = store.collection();
    ApiResult<Tracking> kept = ApiResultFailure<Tracking>(QString());
    // The point and its key are saved within one write, so that neither is stored without the
    // other. The key is filed under the id that the local save returns, hence the order.
    points.database().write([&] {
        kept = store.saveTrackingLocal(added);
        if (apiResultHasNoError(kept) && kept.data())
            keepPushKey(points.database(), points.info().name, kept.data()->id, key);
    });
    // Success here means that the point waits in the local store, not that the server confirmed
    // it.
    co_return kept;
}

QCoro::Task<OfflinePushReport> pushOfflineVisits(VisitsLocalService local)
{
    return pushOfflineChanges<Visit>(local, RecordRemoteSource<Visit>(visitOperations())
                                                .pushOperations());
}

QCoro::Task<OfflinePushReport> pushOfflineTrackings(TrackingsLocalService local)
{
    // The tracking operations have no update or remove text, so this push can only create points.
    return pushOfflineChanges<Tracking>(local, RecordRemoteSource<Tracking>(trackingOperations())
                                                   .pushOperations());
}

} // namespace kv
