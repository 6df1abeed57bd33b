#include "api/statistics_source.h"

#include "api/graphql_runner.h"

using namespace Qt::StringLiterals;

namespace kv {

QString statisticsQueryText()
{
    return u"query Statistics($statisticsFilterInput: StatisticsFilterInput!) {\n"
           u"  Statistics(filter: $statisticsFilterInput) {\n"
           u"    type\n    value\n    valueStr\n    count\n"
           u"  }\n}\n"_s;
}

QCoro::Task<ApiResult<QList<StatisticsItem>>> remoteStatistics(StatisticsFilter filter)
{
    QJsonObject variables;
    variables.insert(u"statisticsFilterInput"_s, statisticsFilterToJson(filter).toObject());
    QCoro::Task<ApiResult<QList<StatisticsItem>>> task = runGraphQLListOperation(
        u"Statistics"_s, statisticsQueryText(), variables, &statisticsItemFromJson);
    co_return co_await task;
}

const StatisticsResultFamily &statisticsResultProvider()
{
    static const StatisticsResultFamily family(
        u"statisticsResultProvider"_s,
        [](Ref, const StatisticsFilter &filter) -> QCoro::Task<ApiResult<QList<StatisticsItem>>> {
            QCoro::Task<ApiResult<QList<StatisticsItem>>> task = remoteStatistics(filter);
            ApiResult<QList<StatisticsItem>> result = co_await task;
            if (!apiResultHasNoError(result))
                co_return result;
            co_return ApiResultData<QList<StatisticsItem>>(
                result.data().value_or(QList<StatisticsItem>()));
        });
    return family;
}

} // namespace kv
