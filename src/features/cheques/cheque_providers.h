#pragma once

// What the cheque screens reach their cheques through, one set per kind: the list filter that
// every list and report of the kind sends, the cheque being edited and the last outcome, and
// the loads and writes of one cheque. Each load or write stamps its outcome with its action and
// publishes it to the kind's result notifier (always); a cheque loaded, made or stored becomes
// the edited one (only on success), after the current event, as the rest of the program's
// record families do. The removals are those of shared_providers.h.

#include "models/api_result.h"
#include "models/cheque.h"
#include "models/field_filters.h"
#include "platform/state/future_provider.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace kv {

class ProviderContainer;

// The list filter of a kind: one per scope, made by initChequeListFilter; readers change its
// fields in place, so a report opened later starts with the values chosen last.
extern const Provider<std::shared_ptr<ChequeListFilter>> chequePayListFilter;
extern const Provider<std::shared_ptr<ChequeListFilter>> chequeRecListFilter;

template<typename T> class ChequeEditNotifierOf : public Notifier<T>
{
public:
    explicit ChequeEditNotifierOf(T initial)
        : Notifier<T>(std::move(initial))
    {
    }
};

// Every outcome is an event: an equal one is told again (two saves, two notices).
template<typename T> class ChequeResultNotifierOf : public Notifier<ApiResult<T>>
{
public:
    explicit ChequeResultNotifierOf(T initial)
        : Notifier<ApiResult<T>>(ApiResultData<T>(std::move(initial), ActionType::NON))
    {
    }
    void setResult(ApiResult<T> result) { this->publish(std::move(result)); }
};

class ChequePayEditNotifier : public ChequeEditNotifierOf<ChequePay>
{
public:
    ChequePayEditNotifier();
};
class ChequeRecEditNotifier : public ChequeEditNotifierOf<ChequeRec>
{
public:
    ChequeRecEditNotifier();
};
class ChequePayResultNotifier : public ChequeResultNotifierOf<ChequePay>
{
public:
    ChequePayResultNotifier();
};
class ChequeRecResultNotifier : public ChequeResultNotifierOf<ChequeRec>
{
public:
    ChequeRecResultNotifier();
};

// A new paid cheque at start, and a NON success carrying one.
extern const NotifierProvider<ChequePayEditNotifier> currentChequePayEdit;
extern const NotifierProvider<ChequeRecEditNotifier> currentChequeRecEdit;
extern const NotifierProvider<ChequePayResultNotifier> currentChequePayResult;
extern const NotifierProvider<ChequeRecResultNotifier> currentChequeRecResult;

// The loads and writes as calls for the screens that await them. A load is GET, a new cheque
// (the one given, else a blank one of the kind) NEW, a create ADD, an update UPDATE.
QCoro::Task<ApiResult<ChequePay>> loadChequePay(ProviderContainer *scope, qint64 id);
QCoro::Task<ApiResult<ChequePay>> startChequePay(ProviderContainer *scope,
                                                 std::optional<ChequePay> cheque);
QCoro::Task<ApiResult<ChequePay>> storeChequePay(ProviderContainer *scope, ChequePay cheque);
QCoro::Task<ApiResult<ChequeRec>> loadChequeRec(ProviderContainer *scope, qint64 id);
QCoro::Task<ApiResult<ChequeRec>> startChequeRec(ProviderContainer *scope,
                                                 std::optional<ChequeRec> cheque);
QCoro::Task<ApiResult<ChequeRec>> storeChequeRec(ProviderContainer *scope, ChequeRec cheque);

// The same as families keyed by their argument: each entry runs its call once while watched.
using ChequePayFuture = FutureProvider<ApiResult<ChequePay>>;
using ChequeRecFuture = FutureProvider<ApiResult<ChequeRec>>;
extern const Family<ChequePayFuture, qint64> chequePayById;
extern const Family<ChequePayFuture, std::optional<ChequePay>> newChequePay;
extern const Family<ChequePayFuture, ChequePay> createChequePay;
extern const Family<ChequePayFuture, ChequePay> updateChequePay;
extern const Family<ChequeRecFuture, qint64> chequeRecById;
extern const Family<ChequeRecFuture, std::optional<ChequeRec>> newChequeRec;
extern const Family<ChequeRecFuture, ChequeRec> createChequeRec;
extern const Family<ChequeRecFuture, ChequeRec> updateChequeRec;

} // namespace kv
