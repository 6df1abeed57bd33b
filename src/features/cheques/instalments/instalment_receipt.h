#pragma once

// Money received on a plan: one item (or the pre-payment) in cash, through a cash receipt
// document whose customer line joins the plan's settlement; or the plan's settlement edited on
// its own page, after which the items are marked paid from what it received. Both end by
// saving the plan.

#include "features/cheques/instalments/instalment_plan_rules.h"
#include "models/api_result.h"
#include "platform/state/provider_container.h"

#include <QCoroTask>

class QWidget;

namespace kv {

class InstalmentPlanState;
class Router;

struct InstalmentReceiptOutcome
{
    enum class Status { Nothing, Refused, Recorded };
    Status status = Status::Nothing;
    // Why it was refused, or the failure of the plan's save.
    QString message;
    std::optional<Doc> doc;
    // The plan's save once recorded.
    std::optional<ApiResult<Instalment>> saved;
};

// The outstanding amount of the receipt in cash on the cash box of the default currency; the
// document's customer line is added to the plan's settlement and the plan saved behind the
// wait dialog on `context`. Refused on a plan that is not stored, without such a cash box, or
// when the document is not made.
QCoro::Task<InstalmentReceiptOutcome> receiveInstalmentByCash(ProviderContainer &scope,
                                                              InstalmentPlanState &state,
                                                              InstalmentReceipt receipt,
                                                              QWidget *context);

// After the plan's settlement page was closed: the total it received marks the items paid,
// but only when the header held is the plan's own. Nothing (and the reason) otherwise.
QCoro::Task<InstalmentReceiptOutcome> allocatePlanSettlement(ProviderContainer &scope,
                                                             InstalmentPlanState &state,
                                                             Instalment shown, QWidget *context);
// Opens the plan's settlement on its page, waits until that page is gone, then
// allocatePlanSettlement.
QCoro::Task<InstalmentReceiptOutcome>
receiveInstalmentsBySettlement(ProviderContainer &scope, Router *router, InstalmentPlanState &state,
                               Instalment shown, QWidget *context);

Tr instalmentSaveFirstText();
Tr instalmentNoCashBoxText();
Tr instalmentOtherSettlementText();

} // namespace kv
