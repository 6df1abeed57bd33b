/*
 * Sends one change for many products as a single GraphQL mutation and reads back a yes or no. The
 * connection is checked first, then the request, and only then are the variables built. Their four
 * keys must match the variables declared in the operation text.
 */
#include "api/product_tools.h"

#include "api/graphql_runner.h"
#include "api/repository_rule.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kv {

JsonMap productBulkUpdateToJson(const ProductBulkUpdate &request)
{
    JsonList items;
    for (qint64 id : request.items)
        items.append(id);
    JsonMap variables;
    variables.insert(u"action"_s, request.action);
    variables.insert(u"value"_s, request.value);
    variables.insert(u"data"_s, request.data);
    variables.insert(u"items"_s, items);
    return variables;
}

bool readBulkUpdateResult(const QJsonObject &answer)
{
    const QJsonValue res = answer.value(u"res"_s);
    // Only a "res" that is present, not null and not true gives false; toBool also gives false for
    // a non-boolean such as the number 1.
    return res.isUndefined() || res.isNull() || res.toBool();
}

QString productUpdateToolsOperation()
{
    return u"mutation ProductUpdateTools($action:Int!,$value:Float!,$data:Float!,$items:[Int!]!) "
           "{ ProductUpdateTools(productUpdate: {action:$action,value:$value,data:$data,"
           "items:$items}) { res } }"_s;
}

QCoro::Task<ApiResult<bool>> runProductBulkUpdate(ProductBulkUpdate request)
{
    const CallState state = CallState::now();
    // Offline there is nobody to apply it: a failure, never a success that sent nothing.
    if (state.mode == WorkMode::Offline || !state.connected)
        co_return connectionRefusal<bool>();
    // Checked after the connection, so an empty request made offline gets the connection refusal.
    if (request.items.isEmpty() || request.action == 0)
        co_return ApiResultFailure<bool>(u"Data Required"_s);
    QCoro::Task<ApiResult<bool>> task
        = runGraphQLMutation(u"ProductUpdateTools"_s, productUpdateToolsOperation(),
                             productBulkUpdateToJson(request).toObject(), &readBulkUpdateResult);
    co_return co_await task;
}

} // namespace kv
