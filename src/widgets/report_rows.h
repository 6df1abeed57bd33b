#pragma once

// Rows and small helpers the report screens share.

#include "api/report_queries.h"
#include "models/enums.h"
#include "widgets/data_grid.h"

namespace kv {

// A day of the daily history: the day itself under the empty field, "date" as the profile
// writes dates, and the five amounts. The row's key ("key") is the day's full text.
GridRowData buildDailyHistoryGridRow(const DailyHistoryRow &row);

// The list and grid switch of list screens: TABLE from TILE, TILE from any other view.
ListViewMode toggleListViewMode(ListViewMode mode);

} // namespace kv
