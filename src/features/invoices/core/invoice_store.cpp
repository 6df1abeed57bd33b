/*
 * Stores invoices and brings the desk in line with the result. Create and update share one path:
 * the order goes to the repository or, when it carries a sync flag and the server is reachable,
 * through the offline sync; on success the stock is adjusted, the stored order becomes the open
 * one, its tab follows, and the result is published. The controller is shared with the rest of the
 * desk and may disappear during any wait, so it is checked again after each one. The remaining
 * functions start new or copied invoices and tell whether an order may be copied or holds data.
 */
#include "features/invoices/core/invoice_store.h"

#include "api/offline_sync.h"
#include "api/order_repository.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/number_format.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/open_tabs.h"
#include "features/invoices/core/order_stock.h"
#include "models/connection_state.h"
#include "platform/state/provider_container.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

void publishResult(ProviderContainer &scope, const ApiResult<Order> &result)
{
    scope.notifier(orderResultProvider)->publish(result);
}

} // namespace

QCoro::Task<ApiResult<Order>> createOrderProvider(ProviderContainer &scope, Order order)
{
    QPointer<InvoiceController> controller(&invoiceController(scope));
    // Taken before storing, because the stored order may come back under another key; the tab
    // opened under the old key is closed with this one further down.
    const qint64 leftKey = invoiceKey(order);
    ApiResult<Order> result;
    if (order.syncFlag == SyncFlag::NON || !connectionState().serverReachable.value()) {
        const DateTime now = DateTime::currentDateTime();
        if (isWithinOneDay(order.date, now))
            order.date = now;
        const OrderRepository repository;
        ApiResult<Order> created = co_await repository.create(order);
        result = created;
    } else {
        // Kept locally before, and the server is back: sent by its flag, as the queue does.
        {
            const OfflineSync sync;
            ApiResult<Order> sent = co_await sync.syncQueuedOrder(order);
            result = sent;
        }
    }
    // The scope may have gone with the controller during the wait, so from here on neither may be
    // touched; the caller still gets the result, but nothing is published.
    if (!controller)
        co_return result;
    if (apiResultHasNoError(result) && result.data()) {
        Order stored = *result.data();
        stored.change = false;
        // A new invoice has moved no stock before, hence no earlier order to compare with.
        const std::optional<Order> moved = co_await applyOrderStockDeltas(scope, std::nullopt, stored);
        if (!controller)
            co_return result;
        if (moved)
            stored = *moved;
        // Must come before the tab is upserted, which reads the order back from the controller.
        controller->setOrderAndRefresh(stored, true);
        controller->closeInvoiceTab(leftKey);
        scope.notifier(openTabsProvider)->upsertInvoiceTab(controller->order());
    }
    // Reached on failure too, so listeners also hear of an invoice that could not be stored.
    result.actionType = ActionType::ADD;
    publishResult(scope, result);
    co_return result;
}

QCoro::Task<ApiResult<Order>> updateOrderProvider(ProviderContainer &scope, Order order)
{
    QPointer<InvoiceController> controller(&invoiceController(scope));
    // What the stored invoice moved: the open invoice's snapshot when it is that invoice,
    // else the stored invoice as it is before this update.
    std::optional<Order> before;
    // The earlier state has to be fetched before the update is sent: afterwards the repository
    // would return the new order, and the comparison for the stock would find no difference.
    if (controller->savedOrderSnapshot().id == order.id) {
        before = controller->savedOrderSnapshot();
    } else {
        const OrderRepository repository;
        const ApiResult<Order> stored = co_await repository.get(order.id);
        if (!controller)
            co_return stored;
        if (apiResultHasNoError(stored) && stored.data())
            before = *stored.data();
    }
    ApiResult<Order> result;
    if (order.syncFlag == SyncFlag::NON || !connectionState().serverReachable.value()) {
        const OrderRepository repository;
        ApiResult<Order> updated = co_await repository.update(order);
        result = updated;
    } else {
        const OfflineSync sync;
        ApiResult<Order> sent = co_await sync.syncQueuedOrder(order);
        result = sent;
    }
    if (!controller)
        co_return result;
    if (apiResultHasNoError(result) && result.data()) {
        Order stored = *result.data();
        stored.change = false;
        const std::optional<Order> moved = co_await applyOrderStockDeltas(scope, before, stored);
        if (!controller)
            co_return result;
        if (moved)
            stored = *moved;
        // Replaces whatever invoice is open, even if it is not the one updated. That is why
        // recordPayment calls the repository directly once its invoice is no longer the open one.
        controller->setOrderAndRefresh(stored, true);
        controller->refreshOpenTab();
    }
    result.actionType = ActionType::UPDATE;
    publishResult(scope, result);
    co_return result;
}

QCoro::Task<ApiResult<Order>> storeOrder(ProviderContainer &scope, Order order)
{
    if (order.id != 0)
        co_return co_await updateOrderProvider(scope, std::move(order));
    co_return co_await createOrderProvider(scope, std::move(order));
}

void openNewOrder(ProviderContainer &scope, const Order &order)
{
    // The order is opened before NEW is published, so a listener already finds it in the
    // controller.
    invoiceController(scope).setOrderAndRefresh(order, true);
    publishResult(scope, ApiResultData<Order>(order, ActionType::NEW));
}

void startSameTypeInvoice(ProviderContainer &scope, const Order &left)
{
    OrderArgs args;
    args.type = left.type;
    const std::shared_ptr<AppSettings> settings = scope.read(appSettingsProvider);
    if (settings && settings->readBool(u"selectDefaultCustomer"_s, false))
        args.customer = left.customer;
    openNewOrder(scope, createOrder(args));
}

void newDocumentOfType(ProviderContainer &scope, TransType type)
{
    openNewOrder(scope, createOrder({.type = type}));
}

Order orderCopyForNew(const Order &order, const InvoiceRules &rules)
{
    Order copy = orderCopyWith(order,
                               {.id = 0,
                                .customer = createCustomer({.id = 0}),
                                .customerRef = 0,
                                .recAmount = 0,
                                .docRef = 0,
                                .change = true});
    copy.customerRef = 0;
    // Only serves as a source of a new tempID and idempotency key. With the old idempotency key,
    // the copy could be taken for a repeat of the source's request.
    const Order fresh = createOrder();
    copy.tempID = fresh.tempID;
    copy.idempotencyKey = fresh.idempotencyKey;
    copy.syncFlag = SyncFlag::NON;
    copy.transID.reset();
    for (OrderItem &line : copy.items) {
        line.id = 0;
        line.orderId = 0;
        line.key = UniqueKey2::create();
    }
    // The received amount is now 0, so amounts derived from it have to follow: a total of 100 with
    // 60 received left 40 to pay, while the copy leaves 100.
    return recalcOrderTotals(copy, rules);
}

bool mayCopyOrder(const Order &order)
{
    // Id 7 passes only while unchanged; id 0 passes only without lines, changed or not.
    return (!order.change || order.id < 1) && (order.id != 0 || order.items.isEmpty());
}

bool orderHasData(const Order &order)
{
    // A chosen customer alone does not count as data, while a negative received amount does.
    return !order.items.isEmpty() || order.recAmount != 0 || order.discount != 0;
}

} // namespace kv
