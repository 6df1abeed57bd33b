/*
 * Resets list query arguments to their defaults and turns them into the JSON variables of a query;
 * refreshFromServer is left out of those variables.
 */
#include "core/list_query_args.h"

using namespace Qt::StringLiterals;

namespace kv {

void initListQueryArgs(ListQueryArgs &filter, qint64 take)
{
    filter.page = 1;
    filter.take = take;
    filter.categoryId = 0;
    filter.contain.clear();
    filter.type = 0;
    filter.refreshFromServer = false;
}

ListQueryArgs createListQueryArgs()
{
    return ListQueryArgs();
}

QJsonObject listQueryArgsVariables(const ListQueryArgs &filter)
{
    // The 64-bit values go in as doubles, which hold whole numbers exactly up to allRecordsTake.
    return QJsonObject {
        {u"page"_s, filter.page},
        {u"take"_s, double(filter.take)},
        {u"type"_s, filter.type},
        {u"orderbyType"_s, u"DESC"_s},
        {u"contain"_s, filter.contain},
        {u"categoryId"_s, double(filter.categoryId)},
        {u"showFlag"_s, 0},
    };
}

} // namespace kv
