#pragma once

// What the customer's card and the customer page's Item menu do with one customer: its
// account turnover, the products sold to it, a new invoice for it, a call, and the
// account-state message.

#include "models/api_result.h"
#include "models/customer.h"

#include <QCoroTask>

class QWidget;

namespace kv {

class ProviderContainer;
class Router;

// The turnover report of the customer's account from its first page.
void openCustomerTurnover(ProviderContainer &scope, Router *router, const Customer &customer);
// The order-items report of the customer alone: page 0, no kinds, product, visitor, invoices
// or aggregation of an earlier run.
void openCustomerOrderItemsReport(ProviderContainer &scope, Router *router,
                                  const Customer &customer);
// The customer on the invoice being edited, and the invoice desk shown.
void startInvoiceForCustomer(ProviderContainer &scope, const Customer &customer);

// The number a call dials: tel, else mobile.
QString customerCallNumber(const Customer &customer);
// Dials the customer through the system; when the number cannot be dialled (none, or no
// digit in it) or the system refuses, the message to show in the profile's language, else
// empty.
QString dialCustomer(const Customer &customer);
// A call or map that could not be made, told as a failure (never under a success title).
void showLaunchFailure(const QWidget *context, const QString &message);

// The account-state message to the customer through the messaging application, its text made
// from the stored template; on success the customer is saved with the message's date.
// A customer without a number is a failure and nothing is handed on.
QCoro::Task<ApiResult<bool>> sendCustomerStateSms(QWidget *context, ProviderContainer *scope,
                                                  Customer customer);

} // namespace kv
