#pragma once

// The bank-account calls of the bank-account form: a blank account, an account by id, and
// saves and removals through BankAccountRepository, each published to
// bankAccountResultProvider for the screens that list bank accounts. Bank accounts are refused
// without the server (bankAccountWriteRule), and so is the bank they name.

#include "api/accounting_repositories.h"
#include "models/cash_bank.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <optional>

namespace kv {

class ProviderContainer;

extern const NotifierProvider<Notifier<ApiResult<BankAccount>>> bankAccountResultProvider;

// The id given (or 0), now, no bank, empty texts, an empty account and opening line.
BankAccount newBankAccountRecord(qint64 id = 0);

QCoro::Task<ApiResult<BankAccount>> loadBankAccountForForm(std::optional<qint64> id,
                                                           BankAccountRepository repository = {});
QCoro::Task<ApiResult<BankAccount>> saveBankAccountRecord(ProviderContainer &scope,
                                                          BankAccount account,
                                                          BankAccountRepository repository = {});
// A success comes back as a DEL action carrying the removed account.
QCoro::Task<ApiResult<BankAccount>> removeBankAccountRecord(ProviderContainer &scope,
                                                            BankAccount account,
                                                            BankAccountRepository repository = {});

} // namespace kv
