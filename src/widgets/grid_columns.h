#pragma once

#include "widgets/data_grid.h"

#include <QFontMetrics>
#include <QJsonObject>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTimer>

class QDialog;

namespace kv {

// Where grid layouts are kept: the preferences ("state." keys). Reading gives none when the
// stored text does not decode as a JSON object; an absent key reads as {}.
struct GridStateStore
{
    std::function<std::optional<QJsonObject>(const QString &key)> read;
    std::function<void(const QString &key, const QJsonObject &value)> write;
};

// The saved layout of one column.
struct GridColumnSetting
{
    double width = 0.0;
    bool show = true; // carries the hidden flag: true means hidden
    int index = 0;
    bool frozen = false; // read, not applied
    bool operator==(const GridColumnSetting &) const = default;
};
GridColumnSetting gridColumnSettingFromJson(const QJsonObject &json);

// A number column: amounts in its cells, their sum in its footer.
GridColumn buildNumberGridColumn(const QString &field, const QString &title, bool hidden);

// The row-actions column: the view, edit, delete and print buttons named, the row number, the
// row check box, and the row count in its footer. 120 + 40 per button wide. The grid reports a
// press with rowActionTriggered.
GridColumn buildRowActionsGridColumn(GridRowActions actions = {});

// The width a row-actions column needs for what it draws: its check box, its buttons and a row
// number of `digits` digits, or its title when that is wider.
int rowActionsColumnWidth(const GridColumn &column, const QFontMetrics &metrics, int digits = 4);

// The footer kind of a row count (many grids put it on their first column).
void buildGridRowCountFooter(GridColumn &column);

// Draws and handles the row-actions column; the grid puts it on every column with buttons or
// a check box.
class RowActionsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit RowActionsDelegate(DataGrid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // The rectangles of the check box, the buttons (in their order) and the row number.
    struct Layout
    {
        QRect checkBox;
        QList<QRect> buttons;
        QList<GridRowAction> actions; // what each button does
        QRect number;
    };
    Layout layoutFor(const QRect &cell, const GridColumn &column) const;
    // The layout of one row's cell: only the buttons that row offers.
    Layout layoutFor(const QRect &cell, const GridColumn &column, const GridRowData &row) const;

private:
    DataGrid *m_grid;
    mutable QHash<quint64, QPixmap> m_icons; // by button and colour
};

// The record of `loadedRecords` that a row shows: the first whose id equals the row's id cell.
template<typename T, typename IdOf>
const T *findGridRecordForRow(const QList<T> &loadedRecords, const GridRowData &row, IdOf idOf,
                              const QString &idField = QStringLiteral("id"))
{
    const QVariant id = row.value(idField);
    for (const T &record : loadedRecords) {
        if (QVariant::fromValue(idOf(record)) == id)
            return &record;
    }
    return nullptr;
}

// Writes "state." + key: per column, in the current order, its width, hidden flag ("show"),
// "isFrozen" false and its position ("indx").
void saveGridColumnState(const DataGrid &grid, const GridStateStore &store, const QString &key);

// Applies the stored layout: hidden flags, widths (at least 10) and the order by stored
// index; a column without a stored member keeps its place. A layout that does not decode is
// replaced by the grid's current one.
void restoreGridColumnState(DataGrid &grid, const GridStateStore &store, const QString &key);

// Saves the layout 5 seconds after the grid announces a change, one save pending at most.
class GridLayoutSaver : public QObject
{
    Q_OBJECT
public:
    GridLayoutSaver(DataGrid *grid, GridStateStore store, QString key, int delayMs = 5000);
    const QTimer &timer() const { return m_timer; }
    int saves() const { return m_saves; }

private:
    DataGrid *m_grid;
    GridStateStore m_store;
    QString m_key;
    QTimer m_timer;
    int m_saves = 0;
};

} // namespace kv
