#pragma once

// The items of the plan being edited as a grid (the wide plan page): one row per item, in the
// plan's order, found again by the item's key. A description, a received amount or a received
// date typed into a cell reaches the plan a second later; ticking "collected" asks to receive
// the item.

#include "models/instalment.h"
#include "widgets/data_grid.h"

#include <QWidget>
#include <functional>

namespace kv {

class InstalmentPlanState;

// The row of an item; "key" holds the item's key, "row" its place from 1.
GridRowData buildInstalmentItemRow(const InstalmentItem &item, int position);
QList<GridColumn> instalmentItemColumns();

class InstalmentItemsGrid : public QWidget
{
    Q_OBJECT

public:
    InstalmentItemsGrid(InstalmentPlanState *state, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // Asked when an unpaid item's box is ticked.
    std::function<void(const InstalmentItem &item)> onAskReceive;

    // The rows of the plan held, anew; a reload while one runs is dropped.
    void reload();
    int reloads() const { return m_reloads; }
    // On a narrow window the columns fit what they hold after each reload.
    void setFitColumns(bool fit) { m_fit = fit; }
    // The item of a row on display.
    std::optional<InstalmentItem> itemOfRow(int displayRow) const;

    // A tap on the "collected" box of a row on display (a click or Space).
    void boxTapped(int displayRow);

private:
    void cellEdited(const GridCellChange &change);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    InstalmentPlanState *m_state;
    DataGrid *m_grid;
    bool m_loading = false;
    bool m_fit = false;
    int m_reloads = 0;
};

} // namespace kv
