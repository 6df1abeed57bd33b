#pragma once

// The order lines as the server reports them: the earlier lines of a customer and a product,
// and the last price the invoice item dialog shows from them.

#include "models/api_result.h"
#include "models/list_filters.h"
#include "models/order.h"

#include <QCoroTask>
#include <QList>

namespace kv {

// A line read on its own: document type NON, no owning order to fall back on.
std::optional<OrderItem> orderItemReader(const QJsonObject &json, QString *error = nullptr);

// The OrderItem query with the full line selection.
QString orderItemQueryText();

// The lines of the filter while the server is reachable and the work mode is not Offline;
// otherwise an empty list (lines are never kept locally).
QCoro::Task<ApiResult<QList<OrderItem>>> repoGetOrderItem(OrderItemsReportFilter filter);

// The unit price of the customer's latest line of the product, as an amount text; "0" when
// the lookup fails or finds none.
QString lastPriceTextOf(const ApiResult<QList<OrderItem>> &lines);
QCoro::Task<QString> lastPriceText(qint64 customerId, qint64 productId);

} // namespace kv
