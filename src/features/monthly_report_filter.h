#pragma once

// The filter of the monthly account statement, one for the whole run: the statement's page
// reads it for every query, and whoever changes it (setState) changes what the next query asks.

#include "api/report_queries.h"
#include "platform/state/providers.h"

namespace kv {

// Currency 0 at first: the statement of every currency.
extern const StateProvider<MonthlyReportFilter> monthlyAccountReportFilter;

} // namespace kv
