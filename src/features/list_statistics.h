#pragma once

// The statistics the customer and history lists show above their rows, as each list starts
// them: a value of the list's own, not read from or written to the list's filter.

#include "models/statistics.h"

namespace kv {

// The customer list: debtors and creditors, no dates.
StatisticsFilter customerListStatisticsFilter();
// The history list: today's receipts and payments, whatever the history filter holds.
StatisticsFilter historyStatisticsFilter();

} // namespace kv
