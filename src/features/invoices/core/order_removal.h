#pragma once

// The one way a stored invoice is removed, wherever the removal starts (the desk, the detail
// view, the order reports, a journal line of the history): the whole invoice is loaded by its
// id, the user must hold the delete right on its type and on the type of every receipt and
// payment linked to it, the linked documents go first, one after the other, and only when all
// are gone does the invoice go; then its stock comes back, its tab closes and DEL is
// published. Any refusal or failure stops there and is reported; the invoice stays.

#include "features/feature_pages.h"
#include "models/account_doc.h"
#include "models/api_result.h"
#include "models/order.h"
#include "models/settle.h"

#include <QCoroTask>

class QWidget;

namespace kv {

class ProviderContainer;
class Router;

// Whether the signed-in user may delete a document of the type that the owner made: the delete
// right, or the owner's delete right on a document of the user's own.
bool mayDeleteDocument(const UserAccess &access, TransType type, qint64 ownerRef);

// What a removal of one invoice involves, as loaded before anything is removed.
struct OrderRemovalPlan
{
    Order order;
    // The receipts and payments of its settlement, as their journal lines.
    QList<Trans> linked;
    // A transfer settlement of the invoice, removed by the invoice's docID before the invoice
    // goes; 0 for none.
    qint64 settlementToRemove = 0;
    // Empty when the removal may go ahead; else why not.
    QString refusal;
};

// Loads the invoice and its linked documents and checks the rights on all of them.
QCoro::Task<OrderRemovalPlan> planOrderRemoval(ProviderContainer *scope, qint64 orderId);
// The linked documents of the plan, each awaited; the first failure's text, empty when all
// are gone.
QCoro::Task<QString> removeLinkedDocuments(ProviderContainer *scope, OrderRemovalPlan plan);
// The plan's transfer settlement (none: nothing to do); false when its removal failed.
QCoro::Task<bool> removePlannedSettlement(ProviderContainer *scope, OrderRemovalPlan plan);
// The invoice of the plan itself, once what is linked to it is gone.
QCoro::Task<ApiResult<Order>> removePlannedOrder(ProviderContainer *scope, OrderRemovalPlan plan);
// Removes what the plan holds (a refused plan removes nothing and answers its refusal).
// Marked DEL; on success published on the order results, and an open invoice that was the
// removed one gives way to a new one of its type.
QCoro::Task<ApiResult<Order>> carryOutOrderRemoval(ProviderContainer *scope, OrderRemovalPlan plan);
// Both, without asking.
QCoro::Task<ApiResult<Order>> removeOrderById(ProviderContainer *scope, qint64 orderId);
// The same for an invoice at hand: only its id is read, the rest is loaded anew.
QCoro::Task<ApiResult<Order>> removeOrderProvider(ProviderContainer &scope, Order order);

// Asks "are you sure", then, when the invoice has linked receipts and payments, asks again
// for them; removes behind the wait dialog (which closes on every outcome) and shows
// "Order deleted:" and the id, or the error. With goToHistory the home page shows its history
// after a removal. 1 removed, 0 not removed, -1 stopped at the question on the linked money or
// at a transfer settlement that could not be removed ("Have RecPay" shown).
QCoro::Task<int> confirmAndDeleteOrder(QWidget *page, ProviderContainer *scope, qint64 orderId,
                                       bool goToHistory = true);

// The header of an invoice's settlement: the invoice's type and id.
Settle invoiceSettlementKey(const Order &order);
// Opens the invoice's settlement for receiving or paying: on a wide window loaded into the home
// page's settlement pane, beside the invoice; on a narrow one on the route "settlement".
void openInvoiceSettlement(ProviderContainer *scope, Router *router, const QWidget *context,
                           const Order &order);

} // namespace kv
