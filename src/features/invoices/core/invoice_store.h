#pragma once

// Storing the open invoice: a new one is created, a stored one updated, through the order
// repository (which keeps it locally, queued, when the server cannot take it). The stored
// invoice becomes the open one with its tab; the outcome goes out on orderResultProvider.

#include "models/api_result.h"
#include "models/invoice_math.h"
#include "models/order.h"

#include <QCoroTask>

namespace kv {

class ProviderContainer;

// Creates the invoice (dated now when its date is within a day); action ADD.
QCoro::Task<ApiResult<Order>> createOrderProvider(ProviderContainer &scope, Order order);
// Updates the stored invoice; action UPDATE.
QCoro::Task<ApiResult<Order>> updateOrderProvider(ProviderContainer &scope, Order order);
// The one that fits the invoice: update once it has an id, else create.
QCoro::Task<ApiResult<Order>> storeOrder(ProviderContainer &scope, Order order);

// A new empty invoice of the type made the open one, published as NEW.
void openNewOrder(ProviderContainer &scope, const Order &order);
// A new invoice of the type of the one being left; with selectDefaultCustomer on, for the
// same customer.
void startSameTypeInvoice(ProviderContainer &scope, const Order &left);
void newDocumentOfType(ProviderContainer &scope, TransType type);

// The invoice to start anew from the open one: no id, no customer, nothing received, a key of
// its own (a new tempID and idempotency key), unsynchronised, its lines copied without their
// ids and its totals recomputed; the source stays as it was.
Order orderCopyForNew(const Order &order, const InvoiceRules &rules);
// The copy is offered on an unchanged or never-stored invoice, and on a new one only empty.
bool mayCopyOrder(const Order &order);

// Whether the invoice holds anything worth storing: lines, a received amount or a discount.
bool orderHasData(const Order &order);

} // namespace kv
