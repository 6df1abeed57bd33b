/*
 * Connects a picker to an account repository and lets a form patch the loaded rows locally. Pages
 * come through the list call built here. Each edit copies the picker's state, changes the copy's
 * items and hands it back through setState, without calling the repository.
 */
#include "features/finance/accounts/account_picker.h"

namespace kv {

namespace {

PickerCalls<Account, AccountListFilter> accountCalls(AccountRepository repository)
{
    PickerCalls<Account, AccountListFilter> calls;
    // The repository reads the filter by reference: the copy lives in the call's frame.
    calls.list = [repository](AccountListFilter filter) -> QCoro::Task<ApiResult<QList<Account>>> {
        QCoro::Task<ApiResult<QList<Account>>> list = repository.list(filter);
        co_return co_await list;
    };
    return calls;
}

} // namespace

AccountPickerNotifier::AccountPickerNotifier(AccountListFilter *filter,
                                             AccountRepository repository)
    : PickerNotifierBase(accountCalls(std::move(repository)), filter)
{
}

ApiResult<Account> AccountPickerNotifier::removeAccount(const Account &account)
{
    State s = state();
    s.items.removeIf([&account](const Account &row) { return row.id == account.id; });
    setState(s);
    return ApiResultData<Account>(account);
}

ApiResult<Account> AccountPickerNotifier::replaceAccount(const Account &account)
{
    State s = state();
    // Every row with the id is overwritten; with no match the rows stay as they were, and setState
    // still runs.
    for (Account &row : s.items) {
        if (row.id == account.id)
            row = account;
    }
    setState(s);
    return ApiResultData<Account>(account);
}

ApiResult<Account> AccountPickerNotifier::addAccount(const Account &account)
{
    State s = state();
    // Appended without looking for the id, so adding an account twice lists it twice.
    s.items.append(account);
    setState(s);
    return ApiResultData<Account>(account);
}

} // namespace kv
