#pragma once

// The account list a money form picks from (persons, cash boxes, bank accounts), each form with
// its own: pages of its filter, a search answered from what is loaded when it can be, rows of
// its own beside the fetched ones (a pseudo-account that stands for cash), and the edits a
// form makes to the list after it saved (no repository call: the form has saved already).

#include "api/accounting_repositories.h"
#include "api/picker_notifier.h"

namespace kv {

class AccountPickerNotifier : public PickerNotifierBase<Account, AccountListFilter>
{
public:
    explicit AccountPickerNotifier(AccountListFilter *filter = nullptr,
                                   AccountRepository repository = {});

    // Rows the repository does not give, after the first page's rows and searched like them.
    QList<Account> extraRows;

    // Each answers the account as a success; the rows change only where the id is shown.
    ApiResult<Account> removeAccount(const Account &account);
    ApiResult<Account> replaceAccount(const Account &account);
    ApiResult<Account> addAccount(const Account &account);

protected:
    QList<Account> extraEntries() const override { return extraRows; }
};

} // namespace kv
