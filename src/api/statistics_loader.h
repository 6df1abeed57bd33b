#pragma once

// The statistics figures that the panels and report pages show: one list for the whole run,
// replaced by every load that succeeds, and the load itself.

#include "models/api_result.h"
#include "models/statistics.h"
#include "platform/state/notifier.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace kv {

class AppSettings;

// The figures last loaded; every load publishes a new list, also one equal to the last.
class StatisticsListNotifier : public Notifier<QList<StatisticsItem>>
{
public:
    void setItems(QList<StatisticsItem> items) { publish(std::move(items)); }
    // Puts the figure in place of the one of its kind; with no figures, the list stays empty
    // (a new empty list is told).
    void updateItem(const StatisticsItem &item);
};

// The list of the run.
StatisticsListNotifier &statisticsList();

// The figure's visibility: the preference "InfoType." + the kind's name, true when absent.
bool statisticsKindVisible(const AppSettings *settings, InfoType kind);

// Runs the Statistics query for the filter. Without a connection to the server it fails with
// "check Internet connection !" and asks nothing; a failure or the server's errors come back
// as they are and leave the list as it was. Otherwise the figures, each with its visibility
// from the settings (all visible without settings), replace the list and come back.
QCoro::Task<ApiResult<QList<StatisticsItem>>>
loadStatistics(StatisticsFilter filter, std::shared_ptr<AppSettings> settings,
               StatisticsListNotifier *list = &statisticsList());

} // namespace kv
