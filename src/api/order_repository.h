#pragma once

// Orders (the sales and purchase invoices): the server's order, line and sum operations, and
// the repository that chooses between them and the local invoice store. Creates and updates go
// to the local store whenever the server cannot be reached, in every work mode, and while the
// ordersQueue preference is on; no server answer is written back locally.

#include "api/repository_rule.h"
#include "core/date_range.h"
#include "core/list_query_args.h"
#include "localdb/stores/orders_local_service.h"
#include "models/list_filters.h"
#include "platform/state/notifier.h"

#include <QCoroTask>

namespace kv {

namespace gql {
QString order();
QString orders();
QString orderCreate();
QString orderUpdate();
QString orderRemove();
QString orderSum();
// Aggregation 0: the full line selection; any other: the short one.
QString orderItems(int aggregation);
} // namespace gql

std::optional<Order> orderReader(const QJsonObject &json, QString *error = nullptr);

// The server's order operations. Stateless.
class OrderRemoteSource
{
public:
    QCoro::Task<ApiResult<Order>> get(qint64 id) const;
    QCoro::Task<ApiResult<QList<Order>>> list(OrderListFilter filter) const;
    // The order goes with its idempotency key, so a repeated create is answered with the
    // first one's result.
    QCoro::Task<ApiResult<Order>> create(Order order) const;
    QCoro::Task<ApiResult<Order>> update(Order order) const;
    QCoro::Task<ApiResult<Order>> remove(qint64 id) const;
    QCoro::Task<ApiResult<Order>> sum(OrderListFilter filter) const;
    QCoro::Task<ApiResult<QList<OrderItem>>> items(OrderItemsReportFilter filter) const;
};

class OrderRepository
{
public:
    explicit OrderRepository(OrdersLocalService local = OrdersLocalService())
        : m_local(std::move(local))
    {
    }

    // Unreachable or Offline: the local store. The result's action is GET.
    QCoro::Task<ApiResult<Order>> get(qint64 id) const;
    // Unreachable or Offline: the stored invoices the filter selects (OrdersLocalService::gets).
    // A failed server query answers its failure, so that a list can say so and offer a retry.
    QCoro::Task<ApiResult<QList<Order>>> list(OrderListFilter filter) const;
    // The server when reachable, not Offline and not queued; otherwise stored Added with its
    // line and settlement, and with ordersQueue on the sync trigger flips once it is stored.
    QCoro::Task<ApiResult<Order>> create(Order order) const;
    QCoro::Task<ApiResult<Order>> update(Order order) const;
    // Reachable and not Offline: OrderRemove, unless the id is a local one (the server never
    // saw it). Offline mode: the order goes with its line and settlement. Otherwise an order
    // still Added goes with its line and settlement, any other is kept, Deleted.
    QCoro::Task<ApiResult<Order>> remove(qint64 id) const;
    // Unreachable or Offline: an empty list; lines are never kept locally.
    QCoro::Task<ApiResult<QList<OrderItem>>> listItems(OrderItemsReportFilter filter) const;
    QCoro::Task<ApiResult<Order>> sum(OrderListFilter filter) const;

    const OrdersLocalService &local() const { return m_local; }

private:
    OrdersLocalService m_local;
    OrderRemoteSource m_remote;
};

// The outcome of the last order call a screen made.
using OrderResultNotifier = Notifier<ApiResult<Order>>;

} // namespace kv
