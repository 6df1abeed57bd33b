#pragma once

// The start step of the customer page in the wide layout: reloads the selected customer's
// accounts and visit while a wait dialog shows.

#include "models/api_result.h"
#include "models/visit.h"

#include <QCoroTask>
#include <functional>

namespace kv {

struct CustomerPageStartSteps
{
    bool miniForm = true; // the preference "customertminiform"
    bool wideLayout = false;
    qint64 selectedCustomerId = 0;
    // Resets the account list and asks for the customer's accounts and first balances.
    std::function<void(qint64 customerId)> reloadAccounts;
    std::function<void()> showWait;
    std::function<void()> closeWait;
    std::function<QCoro::Task<ApiResult<Visit>>(qint64 customerId)> loadVisit;
    // The visit that arrived without error becomes the one being edited.
    std::function<void(const Visit &)> editVisit;
};

// False when the step does nothing (mini form, narrow layout, no customer selected). The
// wait dialog closes whatever the visit request answers.
QCoro::Task<bool> runCustomerPageStart(CustomerPageStartSteps steps);

} // namespace kv
