/*
 * Builds blank income or expense documents and runs the new, load and save steps around one shared
 * edited document. Each step returns a result stamped with its action type, and a result that has
 * data and no error is also put into inOutEditProvider. Only a save goes on to publish its result
 * through inOutStatusProvider.
 */
#include "features/finance/inout/inout_records.h"

#include "features/shared_providers.h"
#include "models/market.h"
#include "models/user.h"
#include "platform/state/provider_container.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

InOut initInOut(bool income)
{
    InOut inOut;
    inOut.date = DateTime::currentDateTime();
    inOut.type = income;
    inOut.visitorRef = currentUser().id;
    inOut.currencyRef = defaultCurrency().id;
    return inOut;
}

const NotifierProvider<InOutEditNotifier> inOutEditProvider(u"inOutEditProvider"_s);

ApiResult<InOut> newInOutAction(ProviderContainer &scope, bool income)
{
    const InOut blank = initInOut(income);
    scope.notifier(inOutEditProvider)->set(blank);
    ApiResult<InOut> result = ApiResultData<InOut>(blank);
    result.actionType = ActionType::NEW;
    return result;
}

QCoro::Task<ApiResult<InOut>> loadInOutAction(ProviderContainer &scope, qint64 id)
{
    QPointer<ProviderContainer> alive(&scope);
    QCoro::Task<ApiResult<InOut>> get = InOutRepository().get(id);
    ApiResult<InOut> result = co_await get;
    result.actionType = ActionType::GET;
    if (alive && apiResultHasNoError(result) && result.data())
        alive->notifier(inOutEditProvider)->set(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<InOut>> saveInOutAction(ProviderContainer &scope, InOut inOut)
{
    QPointer<ProviderContainer> alive(&scope);
    // Fixed before the request because it decides both the call and the reported action: id 0
    // creates and reports ADD, id 7 updates and reports UPDATE.
    const bool stored = inOut.id != 0;
    QCoro::Task<ApiResult<InOut>> call
        = stored ? InOutRepository().update(inOut) : InOutRepository().create(inOut);
    ApiResult<InOut> result = co_await call;
    result.actionType = stored ? ActionType::UPDATE : ActionType::ADD;
    if (alive && apiResultHasNoError(result) && result.data()) {
        // The edited document is replaced first, so whoever hears the status already finds the
        // stored version.
        alive->notifier(inOutEditProvider)->set(*result.data());
        alive->notifier(inOutStatusProvider)->publish(result);
    }
    co_return result;
}

} // namespace kv
