#pragma once

// Changes to many products at once, made by the server: the visitors' share of each, or the
// sale price raised by a percent and rounded.

#include "models/api_result.h"
#include "models/json_io.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>

namespace kv {

struct ProductBulkUpdate
{
    int action = 0; // 1: the visitors' share (value); 2: the price by value percent, rounded to data
    double value = 0;
    double data = 0;
    QList<qint64> items; // the products' ids
    bool operator==(const ProductBulkUpdate &) const = default;
};

// The variables {"action", "value", "data", "items"}, in that order.
JsonMap productBulkUpdateToJson(const ProductBulkUpdate &request);
// The answer's "res"; true when it has none.
bool readBulkUpdateResult(const QJsonObject &answer);
QString productUpdateToolsOperation();

// The server only: a request without an item or an action is "Data Required" and the Offline
// work mode, or a server out of reach, the connection refusal; nothing is sent then.
QCoro::Task<ApiResult<bool>> runProductBulkUpdate(ProductBulkUpdate request);

} // namespace kv
