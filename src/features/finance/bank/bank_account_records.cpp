/*
 * Loads, saves and removes bank accounts through the repository and gives each outcome one shape
 * for the form. Saves and removals also publish their result to bankAccountResultProvider, whether
 * they succeeded or failed, so listeners must check for an error. The scope can disappear during a
 * call, in which case the caller still gets the result but nothing is published.
 */
#include "features/finance/bank/bank_account_records.h"

#include "platform/state/provider_container.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

const NotifierProvider<Notifier<ApiResult<BankAccount>>> bankAccountResultProvider(
    u"bankAccountResultProvider"_s);

BankAccount newBankAccountRecord(qint64 id)
{
    BankAccount account = createBankAccount();
    account.id = id;
    account.date = DateTime::currentDateTime();
    return account;
}

QCoro::Task<ApiResult<BankAccount>> loadBankAccountForForm(std::optional<qint64> id,
                                                           BankAccountRepository repository)
{
    // No id means a new account: a blank record comes back at once, without a repository call.
    if (!id)
        co_return ApiResultData<BankAccount>(newBankAccountRecord(), ActionType::NEW);
    QCoro::Task<ApiResult<BankAccount>> get = repository.get(*id);
    ApiResult<BankAccount> result = co_await get;
    result.actionType = ActionType::GET;
    // A success without a record is turned into a failure, so id 7 gives "No bank account has the
    // id 7" and the form has an error to show.
    if (apiResultHasNoError(result) && !result.data())
        co_return ApiResultFailure<BankAccount>(u"No bank account has the id %1"_s.arg(*id),
                                                ActionType::GET);
    co_return result;
}

QCoro::Task<ApiResult<BankAccount>> saveBankAccountRecord(ProviderContainer &scope,
                                                          BankAccount account,
                                                          BankAccountRepository repository)
{
    ProviderContainer *s = &scope;
    // Watches the scope across the wait; the raw pointer may be used only while this one is not
    // null.
    QPointer<QObject> alive(&scope);
    ApiResult<BankAccount> result;
    // Id 0 marks a record that has not been stored yet, so it is created; other ids are updated.
    if (account.id == 0) {
        QCoro::Task<ApiResult<BankAccount>> create = repository.create(account);
        result = co_await create;
    } else {
        QCoro::Task<ApiResult<BankAccount>> update = repository.update(account);
        result = co_await update;
    }
    if (alive)
        s->notifier(bankAccountResultProvider)->publish(result);
    co_return result;
}

QCoro::Task<ApiResult<BankAccount>> removeBankAccountRecord(ProviderContainer &scope,
                                                            BankAccount account,
                                                            BankAccountRepository repository)
{
    ProviderContainer *s = &scope;
    QPointer<QObject> alive(&scope);
    QCoro::Task<ApiResult<BankAccount>> remove = repository.remove(account);
    ApiResult<BankAccount> result = co_await remove;
    // If the reply carries no record, the account passed in stands in for it, so listeners still
    // learn which one was removed. A failure keeps its error.
    if (apiResultHasNoError(result))
        result = ApiResultAction<BankAccount>(result.data().value_or(account), ActionType::DEL);
    if (alive)
        s->notifier(bankAccountResultProvider)->publish(result);
    co_return result;
}

} // namespace kv
