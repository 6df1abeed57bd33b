#pragma once

// A click on a grid row's button, where the row-actions column draws it, as a user makes it.

#include "widgets/data_grid.h"
#include "widgets/grid_columns.h"

#include <QTableView>
#include <QTest>

namespace kv::test {

// A click on the row's button of that action in the grid's row-actions column; false when the
// grid or that row has no such button.
inline bool clickRowAction(DataGrid *grid, GridRowAction action, int row)
{
    int column = -1;
    const QList<GridColumn> &columns = grid->model()->columns();
    for (int i = 0; i < columns.size() && column < 0; ++i)
        if (columns.at(i).rowActions.testFlag(action))
            column = i;
    if (column < 0)
        return false;
    QTableView *view = grid->view();
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    auto *delegate = qobject_cast<RowActionsDelegate *>(view->itemDelegateForColumn(column));
    if (!delegate)
        return false;
    const RowActionsDelegate::Layout layout = delegate->layoutFor(
        view->visualRect(index), grid->column(column), grid->model()->displayedRow(row));
    const qsizetype at = layout.actions.indexOf(action);
    if (at < 0)
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, layout.buttons.at(at).center());
    return true;
}

} // namespace kv::test
