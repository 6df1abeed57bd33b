/*
 * Builds and sends the Statistics query and offers its results, one per filter, to watchers. The
 * provider does not run the query directly: it goes through loadStatistics, which checks the
 * connection, calls remoteStatistics here and then sets the visibility flags.
 */
#include "api/statistics_source.h"

#include "api/graphql_runner.h"
#include "api/statistics_loader.h"
#include "core/app_settings_providers.h"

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
    // The key must equal the variable declared in the query text, without the dollar sign.
    variables.insert(u"statisticsFilterInput"_s, statisticsFilterToJson(filter).toObject());
    QCoro::Task<ApiResult<QList<StatisticsItem>>> task = runGraphQLListOperation(
        u"Statistics"_s, statisticsQueryText(), variables, &statisticsItemFromJson);
    co_return co_await task;
}

const StatisticsResultFamily &statisticsResultProvider()
{
    // Static, so callers share one family. Results of different filters stay apart in it, while
    // the run's list holds those of whichever load succeeded last.
    static const StatisticsResultFamily family(
        u"statisticsResultProvider"_s,
        [](Ref ref, const StatisticsFilter &filter) -> QCoro::Task<ApiResult<QList<StatisticsItem>>> {
            // The one loader: the connection text without a server, the figures' visibility
            // from the settings, and the run's list replaced by what came.
            std::shared_ptr<AppSettings> settings = ref.read(appSettingsProvider);
            QCoro::Task<ApiResult<QList<StatisticsItem>>> task
                = loadStatistics(filter, std::move(settings));
            co_return co_await task;
        });
    return family;
}

} // namespace kv
