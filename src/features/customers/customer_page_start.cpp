/*
 * Runs the caller's steps in a fixed order around one awaited visit request and skips those left
 * empty.
 */
#include "features/customers/customer_page_start.h"

namespace kv {

QCoro::Task<bool> runCustomerPageStart(CustomerPageStartSteps steps)
{
    if (steps.miniForm || !steps.wideLayout || steps.selectedCustomerId <= 0)
        co_return false;
    if (steps.reloadAccounts)
        steps.reloadAccounts(steps.selectedCustomerId);
    if (steps.showWait)
        steps.showWait();
    if (steps.loadVisit) {
        auto request = steps.loadVisit(steps.selectedCustomerId);
        const ApiResult<Visit> visit = co_await request;
        // An answer without error can still carry no visit; editVisit is then not called.
        if (apiResultHasNoError(visit) && visit.data() && steps.editVisit)
            steps.editVisit(*visit.data());
    }
    if (steps.closeWait)
        steps.closeWait();
    co_return true;
}

} // namespace kv
