#pragma once

// The columns and rows of the two instalment list grids: one row per plan, and one row per
// instalment of each plan (the plan's columns repeated).

#include "models/instalment.h"
#include "widgets/data_grid.h"

namespace kv {

QList<GridColumn> instalmentPlanGridColumns();
QList<GridColumn> instalmentItemGridColumns();

// Keyed by the plan's id; "remain" is what is still owed (total less discount less received).
GridRowData buildInstalmentPlanGridRow(const Instalment &plan);
// One row per instalment, each keyed by the plan's id and the instalment's own key.
QList<GridRowData> buildInstalmentItemGridRows(const Instalment &plan);

// The row's key cell.
inline constexpr char16_t instalmentRowKeyField[] = u"rowKey";

// At most the first 10 characters of the area.
QString instalmentAreaCell(const QString &area);

} // namespace kv
