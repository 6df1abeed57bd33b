#pragma once

// The statistics figures of the reports and the dashboard.

#include "models/api_result.h"
#include "models/statistics.h"
#include "platform/state/future_provider.h"

#include <QCoroTask>
#include <QList>

namespace kv {

QString statisticsQueryText();

// The Statistics query for the filter; the server's errors or the failure come back in the
// result.
QCoro::Task<ApiResult<QList<StatisticsItem>>> remoteStatistics(StatisticsFilter filter);

// One result per filter value, loaded by loadStatistics and recomputed when invalidated; the
// report filter dialogs invalidate it for the applied filter when the user confirms, so that
// the summary tiles watching it follow.
using StatisticsResultFamily
    = Family<FutureProvider<ApiResult<QList<StatisticsItem>>>, StatisticsFilter>;
const StatisticsResultFamily &statisticsResultProvider();

} // namespace kv
