/*
 * Fetches the statistics figures, marks each visible or hidden by preference, and publishes them
 * in one list shared by the whole run. A load passes the connection check, the remote query and
 * the error check before it touches that list, so an early return leaves the old figures standing.
 */
#include "api/statistics_loader.h"

#include "api/repository_rule.h"
#include "api/statistics_source.h"
#include "core/app_settings.h"
#include "models/connection_state.h"
#include "models/enum_names.h"

using namespace Qt::StringLiterals;

namespace kv {

void StatisticsListNotifier::updateItem(const StatisticsItem &item)
{
    // Works on a copy and publishes it once finished; a kind that is not in the list is not added.
    QList<StatisticsItem> items = state();
    for (StatisticsItem &existing : items) {
        if (existing.kind == item.kind)
            existing = item;
    }
    publish(std::move(items));
}

StatisticsListNotifier &statisticsList()
{
    static StatisticsListNotifier list;
    return list;
}

bool statisticsKindVisible(const AppSettings *settings, InfoType kind)
{
    if (!settings)
        return true;
    return settings->readBool(u"InfoType."_s + enumName(kind), true);
}

QCoro::Task<ApiResult<QList<StatisticsItem>>>
loadStatistics(StatisticsFilter filter, std::shared_ptr<AppSettings> settings,
               StatisticsListNotifier *list)
{
    if (!connectionState().serverReachable.value())
        co_return connectionRefusal<QList<StatisticsItem>>();
    ApiResult<QList<StatisticsItem>> result = co_await remoteStatistics(std::move(filter));
    if (!apiResultHasNoError(result))
        co_return result;
    // An answer without data counts as no figures, so it empties the list below.
    QList<StatisticsItem> items = result.data().value_or(QList<StatisticsItem>());
    for (StatisticsItem &item : items)
        item.visible = statisticsKindVisible(settings.get(), item.kind);
    if (list)
        list->setItems(items);
    co_return ApiResultData<QList<StatisticsItem>>(items);
}

} // namespace kv
