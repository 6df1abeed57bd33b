#pragma once

// The cash-box calls of the cash-box form: a blank box, a box by id, and saves and removals
// through CashBoxRepository, each published to cashBoxResultProvider for the screens that list
// cash boxes. Cash boxes are refused without the server (cashBoxWriteRule): nothing is kept
// locally that no synchronisation would send.

#include "api/accounting_repositories.h"
#include "models/cash_bank.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QCoroTask>
#include <optional>

namespace kv {

class ProviderContainer;

// The latest outcome of a cash-box call of any form.
extern const NotifierProvider<Notifier<ApiResult<CashBox>>> cashBoxResultProvider;

// A blank box (the id given, or 0): now, the default currency with its name, an empty account
// and opening line.
CashBox newCashBoxRecord(qint64 id = 0);

// The box of the id (GET), or a blank one (NEW) without one.
QCoro::Task<ApiResult<CashBox>> loadCashBoxForForm(std::optional<qint64> id,
                                                   CashBoxRepository repository = {});
// A create (id 0) or an update, as the repository answers it.
QCoro::Task<ApiResult<CashBox>> saveCashBoxRecord(ProviderContainer &scope, CashBox box,
                                                  CashBoxRepository repository = {});
// The removal; a success comes back as a DEL action carrying the removed box.
QCoro::Task<ApiResult<CashBox>> removeCashBoxRecord(ProviderContainer &scope, CashBox box,
                                                    CashBoxRepository repository = {});

} // namespace kv
