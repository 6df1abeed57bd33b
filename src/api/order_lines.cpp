/*
 * Asks the server for order lines matching a filter and turns the answer into the price text a
 * screen can show. repoGetOrderItem decides whether to ask at all, sends orderItemQueryText with
 * the filter's variables and has orderItemReader read the rows. lastPriceText awaits that result
 * and leaves the choice of price to lastPriceTextOf, which needs no server.
 */
#include "api/order_lines.h"

#include "api/api_environment.h"
#include "api/graphql_runner.h"
#include "api/list_variables.h"
#include "core/number_format.h"
#include "models/connection_state.h"

using namespace Qt::StringLiterals;

namespace kv {

std::optional<OrderItem> orderItemReader(const QJsonObject &json, QString *error)
{
    return orderItemFromJson(json, TransType::NON, nullptr, error);
}

QString orderItemQueryText()
{
    // A variable left out of the request takes the default declared here, so a missing $take means
    // 100 rows; $page has no default.
    return u"query OrderItem($page: Int, $take: Int = 100, $from: DateTime2 = \"2020-01-01\","
           u" $to: DateTime2 = \"2023-11-03\", $orderbyType: OrderDirection = ASC,"
           u" $customerRef: Int = 0, $visitorRef: Int = 0, $productRef: Int = 0,"
           u" $aggregation: Int = 0, $factorType: [Int!], $factorIds: [Int!]) {\n"
           u"  OrderItem(\n"
           u"    filter: {range: {from: $from, to: $to}, customerId: $customerRef,"
           u" aggregation: $aggregation, factorType: $factorType, productId: $productRef,"
           u" visitorId: $visitorRef, factorIds: $factorIds}\n"
           u"    pagination: {page: $page, take: $take}\n"
           u"    orderby: {sortType: $orderbyType}\n"
           u"  ) {\n"
           u"    id\n    quantity\n    per\n    productRef\n    discount\n    sum\n    unitName\n"
           u"    description\n    unitRatio\n    sellPrice\n    visitorPrice\n    profit\n"
           u"    product {\n      id\n      name\n      code\n    }\n"
           u"    order {\n      id\n      date\n      customerRef\n      customer {\n        id\n"
           u"        name\n      }\n      type\n      visitorRef\n      Visitor {\n        id\n"
           u"        name\n      }\n      orderstatus {\n        id\n        name\n      }\n    }\n"
           u"  }\n}\n"_s;
}

QCoro::Task<ApiResult<QList<OrderItem>>> repoGetOrderItem(OrderItemsReportFilter filter)
{
    // No request is made on this path, and the empty list makes lastPriceText answer "0".
    if (!connectionState().serverReachable.value() || currentWorkMode() == WorkMode::Offline)
        co_return ApiResultData<QList<OrderItem>>(QList<OrderItem>());
    QCoro::Task<ApiResult<QList<OrderItem>>> task
        = runGraphQLListOperation(u"OrderItem"_s, orderItemQueryText(),
                                  orderItemListVariables(filter).toObject(), &orderItemReader);
    co_return co_await task;
}

QString lastPriceTextOf(const ApiResult<QList<OrderItem>> &lines)
{
    if (!apiResultHasNoError(lines))
        return u"0"_s;
    // Both tests must come before first(): a result can lack a list, and first() is not allowed on
    // an empty one.
    if (!lines.data() || lines.data()->isEmpty())
        return u"0"_s;
    // Only the first row counts, so the order of the answer decides: rows with per 1500 and then
    // 1800 give 1500 as text.
    return formatAmount(lines.data()->first().productQuantity.per);
}

QCoro::Task<QString> lastPriceText(qint64 customerId, qint64 productId)
{
    QCoro::Task<ApiResult<QList<OrderItem>>> task
        = repoGetOrderItem(OrderItemsReportFilter(customerId, productId));
    const ApiResult<QList<OrderItem>> lines = co_await task;
    co_return lastPriceTextOf(lines);
}

} // namespace kv
