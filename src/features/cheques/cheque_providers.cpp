/*
 * Loads, starts and stores single cheques of both kinds and tells the outcome to the notifiers of
 * a scope. The plain functions and the families all end in three templates, loadOne, startOne and
 * storeOne; the two kinds differ only in the cheque type, the repository and the notifier
 * providers handed in. Each template obtains a result, stamps its action and awaits
 * publishAfterTurn, which publishes it from a later turn of the event loop and hands it back to
 * the caller. The scope may be destroyed while a request is under way; the result is then still
 * returned, but nothing is published.
 */
#include "features/cheques/cheque_providers.h"

#include "api/field_repositories.h"
#include "features/cheques/cheque_states.h"
#include "platform/state/provider_container.h"

#include <QCoroTimer>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// A zero-length timer resumes the coroutine from the event loop instead of inside the caller.
// Without it startOne, which waits for nothing else, would change the notifiers during the call
// itself, for instance while a family entry is still being built.
QCoro::Task<void> nextTurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// Failures are stamped too, so a listener can tell a failed load from a failed update.
template<typename T> ApiResult<T> stamped(ApiResult<T> result, ActionType action)
{
    result.actionType = action;
    return result;
}

// The outcome to the kind's result notifier; a cheque of a successful one to its edit notifier.
template<typename T, typename Edit, typename Result>
QCoro::Task<ApiResult<T>> publishAfterTurn(QPointer<ProviderContainer> scope, ApiResult<T> result,
                                           const Edit &edit, const Result &outcome)
{
    co_await nextTurn();
    // The QPointer is null once the scope is destroyed; there is no notifier left to tell, and
    // only the result goes back.
    if (scope) {
        // Both tests are needed because data() is dereferenced below. After a failure the edit
        // notifier keeps the cheque it had.
        if (apiResultHasNoError(result) && result.data())
            scope->notifier(edit)->setState(*result.data());
        // Told after the edit notifier, so a listener to the outcome already finds the new cheque
        // there.
        scope->notifier(outcome)->setResult(result);
    }
    co_return result;
}

// edit and outcome are references held across suspensions, so they must name objects that outlive
// the task; the callers below pass the namespace-level providers.
template<typename T, typename Repository, typename Edit, typename Result>
QCoro::Task<ApiResult<T>> loadOne(ProviderContainer *scope, qint64 id, const Edit &edit,
                                  const Result &outcome)
{
    // Taken before the first co_await: a QCoro task starts at once and runs up to its first
    // suspension, so the raw pointer is still the one the caller just passed. After that only the
    // QPointer may be used.
    QPointer<ProviderContainer> alive(scope);
    QCoro::Task<ApiResult<T>> call = Repository().get(id);
    ApiResult<T> loaded = co_await call;
    co_return co_await publishAfterTurn<T>(alive, stamped(std::move(loaded), ActionType::GET), edit,
                                           outcome);
}

// No server is asked: the given cheque is itself the successful result, yet it takes the same
// delayed way to the notifiers as a loaded one.
template<typename T, typename Edit, typename Result>
QCoro::Task<ApiResult<T>> startOne(ProviderContainer *scope, T cheque, const Edit &edit,
                                   const Result &outcome)
{
    QPointer<ProviderContainer> alive(scope);
    co_return co_await publishAfterTurn<T>(
        alive, ApiResultData<T>(std::move(cheque), ActionType::NEW), edit, outcome);
}

template<typename T, typename Repository, typename Edit, typename Result>
QCoro::Task<ApiResult<T>> storeOne(ProviderContainer *scope, T cheque, const Edit &edit,
                                   const Result &outcome)
{
    QPointer<ProviderContainer> alive(scope);
    // The id alone decides: 0 leads to create() and ADD, 12 to update() and UPDATE. It is settled
    // once, before the request, so that the call and the stamp agree.
    const bool stored = cheque.id > 0;
    // Named: g++ 12 destroys the temporaries of a co_await expression twice.
    QCoro::Task<ApiResult<T>> call
        = stored ? Repository().update(cheque) : Repository().create(cheque);
    ApiResult<T> saved = co_await call;
    co_return co_await publishAfterTurn<T>(
        alive, stamped(std::move(saved), stored ? ActionType::UPDATE : ActionType::ADD), edit,
        outcome);
}

// Changes its own copy. With the id at 0 storeOne takes the create branch, even for a cheque
// copied from stored number 12.
template<typename T> T asNew(T cheque)
{
    cheque.id = 0;
    return cheque;
}

} // namespace

// The shared_ptr lets the readers of one scope work on one filter object; the two kinds have
// separate objects, so filtering paid cheques leaves the received ones alone.
const Provider<std::shared_ptr<ChequeListFilter>>
    chequePayListFilter(u"chequePayListFilter"_s,
                        [](Ref) { return std::make_shared<ChequeListFilter>(); });
const Provider<std::shared_ptr<ChequeListFilter>>
    chequeRecListFilter(u"chequeRecListFilter"_s,
                        [](Ref) { return std::make_shared<ChequeListFilter>(); });

ChequePayEditNotifier::ChequePayEditNotifier()
    : ChequeEditNotifierOf<ChequePay>(initChequePay())
{
}
ChequeRecEditNotifier::ChequeRecEditNotifier()
    : ChequeEditNotifierOf<ChequeRec>(initChequeRec())
{
}
ChequePayResultNotifier::ChequePayResultNotifier()
    : ChequeResultNotifierOf<ChequePay>(initChequePay())
{
}
ChequeRecResultNotifier::ChequeRecResultNotifier()
    : ChequeResultNotifierOf<ChequeRec>(initChequeRec())
{
}

const NotifierProvider<ChequePayEditNotifier> currentChequePayEdit(u"currentChequePayEdit"_s);
const NotifierProvider<ChequeRecEditNotifier> currentChequeRecEdit(u"currentChequeRecEdit"_s);
const NotifierProvider<ChequePayResultNotifier> currentChequePayResult(u"currentChequePayResult"_s);
const NotifierProvider<ChequeRecResultNotifier> currentChequeRecResult(u"currentChequeRecResult"_s);

QCoro::Task<ApiResult<ChequePay>> loadChequePay(ProviderContainer *scope, qint64 id)
{
    return loadOne<ChequePay, ChequePayRepository>(scope, id, currentChequePayEdit,
                                                   currentChequePayResult);
}

QCoro::Task<ApiResult<ChequePay>> startChequePay(ProviderContainer *scope,
                                                 std::optional<ChequePay> cheque)
{
    return startOne<ChequePay>(scope, cheque ? *cheque : initChequePay(), currentChequePayEdit,
                               currentChequePayResult);
}

QCoro::Task<ApiResult<ChequePay>> storeChequePay(ProviderContainer *scope, ChequePay cheque)
{
    return storeOne<ChequePay, ChequePayRepository>(scope, std::move(cheque), currentChequePayEdit,
                                                    currentChequePayResult);
}

QCoro::Task<ApiResult<ChequeRec>> loadChequeRec(ProviderContainer *scope, qint64 id)
{
    return loadOne<ChequeRec, ChequeRecRepository>(scope, id, currentChequeRecEdit,
                                                   currentChequeRecResult);
}

QCoro::Task<ApiResult<ChequeRec>> startChequeRec(ProviderContainer *scope,
                                                 std::optional<ChequeRec> cheque)
{
    return startOne<ChequeRec>(scope, cheque ? *cheque : initChequeRec(), currentChequeRecEdit,
                               currentChequeRecResult);
}

QCoro::Task<ApiResult<ChequeRec>> storeChequeRec(ProviderContainer *scope, ChequeRec cheque)
{
    return storeOne<ChequeRec, ChequeRecRepository>(scope, std::move(cheque), currentChequeRecEdit,
                                                    currentChequeRecResult);
}

// ref.container() is the scope whose notifiers are told. An unwatched entry is dropped, so
// watching the same id later asks the server again.
const Family<ChequePayFuture, qint64> chequePayById(
    u"chequePayById"_s, [](Ref ref, qint64 id) { return loadChequePay(ref.container(), id); },
    Lifetime::AutoDispose);
// A key of std::nullopt stands for a blank cheque; a given cheque is passed on as it is, its id
// included.
const Family<ChequePayFuture, std::optional<ChequePay>> newChequePay(
    u"newChequePay"_s,
    [](Ref ref, std::optional<ChequePay> cheque) {
        return startChequePay(ref.container(), cheque);
    },
    Lifetime::AutoDispose);
const Family<ChequePayFuture, ChequePay> createChequePay(
    u"createChequePay"_s,
    [](Ref ref, ChequePay cheque) { return storeChequePay(ref.container(), asNew(cheque)); },
    Lifetime::AutoDispose);
// Does not force an update: storeOne still looks at the id, so a cheque with id 0 handed in here
// is created and stamped ADD.
const Family<ChequePayFuture, ChequePay> updateChequePay(
    u"updateChequePay"_s,
    [](Ref ref, ChequePay cheque) { return storeChequePay(ref.container(), cheque); },
    Lifetime::AutoDispose);
const Family<ChequeRecFuture, qint64> chequeRecById(
    u"chequeRecById"_s, [](Ref ref, qint64 id) { return loadChequeRec(ref.container(), id); },
    Lifetime::AutoDispose);
const Family<ChequeRecFuture, std::optional<ChequeRec>> newChequeRec(
    u"newChequeRec"_s,
    [](Ref ref, std::optional<ChequeRec> cheque) {
        return startChequeRec(ref.container(), cheque);
    },
    Lifetime::AutoDispose);
const Family<ChequeRecFuture, ChequeRec> createChequeRec(
    u"createChequeRec"_s,
    [](Ref ref, ChequeRec cheque) { return storeChequeRec(ref.container(), asNew(cheque)); },
    Lifetime::AutoDispose);
const Family<ChequeRecFuture, ChequeRec> updateChequeRec(
    u"updateChequeRec"_s,
    [](Ref ref, ChequeRec cheque) { return storeChequeRec(ref.container(), cheque); },
    Lifetime::AutoDispose);

} // namespace kv
