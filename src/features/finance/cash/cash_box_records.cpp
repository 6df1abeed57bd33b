/*
 * Builds blank cash boxes and runs the repository's get, create, update and remove as coroutines.
 * Saving and removing publish their outcome, failures included, to cashBoxResultProvider, while
 * loading only returns it. The scope may go away during a call, so a QPointer watches it and it is
 * used afterwards only if it still exists; the caller gets its result either way.
 */
#include "features/finance/cash/cash_box_records.h"

#include "models/market.h"
#include "platform/state/provider_container.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

const NotifierProvider<Notifier<ApiResult<CashBox>>> cashBoxResultProvider(
    u"cashBoxResultProvider"_s);

CashBox newCashBoxRecord(qint64 id)
{
    CashBox box = createCashBox();
    box.id = id;
    box.type = 0;
    box.currencyRef = defaultCurrency().id;
    box.currencyName = defaultCurrency().name;
    box.firstTransaction.currencyRef = box.currencyRef;
    return box;
}

QCoro::Task<ApiResult<CashBox>> loadCashBoxForForm(std::optional<qint64> id,
                                                   CashBoxRepository repository)
{
    if (!id)
        co_return ApiResultData<CashBox>(newCashBoxRecord(), ActionType::NEW);
    QCoro::Task<ApiResult<CashBox>> get = repository.get(*id);
    ApiResult<CashBox> result = co_await get;
    result.actionType = ActionType::GET;
    // An answer without an error can still carry no box. It becomes a failure, so a caller that
    // sees no error here has a box to show.
    if (apiResultHasNoError(result) && !result.data())
        co_return ApiResultFailure<CashBox>(u"No cash box has the id %1"_s.arg(*id),
                                            ActionType::GET);
    co_return result;
}

namespace {

void publish(QPointer<QObject> alive, ProviderContainer *scope, const ApiResult<CashBox> &result)
{
    if (alive)
        scope->notifier(cashBoxResultProvider)->publish(result);
}

} // namespace

QCoro::Task<ApiResult<CashBox>> saveCashBoxRecord(ProviderContainer &scope, CashBox box,
                                                  CashBoxRepository repository)
{
    ProviderContainer *s = &scope;
    QPointer<QObject> alive(&scope);
    ApiResult<CashBox> result;
    if (box.id == 0) {
        QCoro::Task<ApiResult<CashBox>> create = repository.create(box);
        result = co_await create;
    } else {
        QCoro::Task<ApiResult<CashBox>> update = repository.update(box);
        result = co_await update;
    }
    publish(alive, s, result);
    co_return result;
}

QCoro::Task<ApiResult<CashBox>> removeCashBoxRecord(ProviderContainer &scope, CashBox box,
                                                    CashBoxRepository repository)
{
    ProviderContainer *s = &scope;
    QPointer<QObject> alive(&scope);
    QCoro::Task<ApiResult<CashBox>> remove = repository.remove(box);
    ApiResult<CashBox> result = co_await remove;
    // If the answer carries no box, the one passed in takes its place, so the published DEL still
    // names the removed box. A failure is published as it came.
    if (apiResultHasNoError(result))
        result = ApiResultAction<CashBox>(result.data().value_or(box), ActionType::DEL);
    publish(alive, s, result);
    co_return result;
}

} // namespace kv
