#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QTableView>
#include <QVariantMap>
#include <functional>

namespace kv {

class DataGrid;

// One row of a grid: its cells by field name.
using GridRowData = QVariantMap;

// What a cell renderer and a row action receive.
struct GridCellContext
{
    QString field;
    int rowIndex = 0; // among the rows on display, from 0
    GridRowData row;
    DataGrid *grid = nullptr;
};
using GridRowAction = std::function<void(const GridCellContext &)>;

enum class GridColumnType { Text, Number };
enum class GridFooterKind { None, Sum, Count };

// The settings of one grid column that the screens set; the rest keep the grid's defaults.
struct GridColumn
{
    QString field;
    QString title;
    GridColumnType type = GridColumnType::Text;
    QString numberPattern; // for number columns
    QString defaultText; // for text columns
    double width = 200;
    double minWidth = 80;
    bool hidden = false;
    bool frozen = false;
    std::function<QString(const QVariant &)> formatter;
    GridFooterKind footer = GridFooterKind::None;
    bool rowCheckBox = false;
    bool rowDragHandle = false;
    bool inFilterMenu = true;
    bool editable = true;
    // The row-action buttons in this column: view, edit, delete, print (any may be empty).
    QList<GridRowAction> rowActions;
};

// The rows on display: all rows that pass the filter, cut to the current page.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Roles { CheckedRole = Qt::UserRole + 1 };

    explicit GridModel(QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    GridColumn &columnAt(int logical) { return m_columns[logical]; }
    void setRows(const QList<GridRowData> &rows);
    void appendRows(const QList<GridRowData> &rows);
    void setFilter(std::function<bool(const GridRowData &)> filter);
    void setPageSize(int size); // 0: one page
    void setPage(int page); // from 0
    int page() const { return m_page; }
    int pageCount() const;

    const GridRowData &displayedRow(int row) const { return m_rows.at(m_display.at(row)); }
    int displayedCount() const { return int(m_display.size()); }
    QList<GridRowData> checkedRows() const;
    void setChecked(int displayRow, bool checked);
    bool isChecked(int displayRow) const;

    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void redisplay();

    QList<GridColumn> m_columns;
    QList<GridRowData> m_rows;
    QList<int> m_display;
    QSet<int> m_checked; // indexes into m_rows
    std::function<bool(const GridRowData &)> m_filter;
    int m_pageSize = 0;
    int m_page = 0;
};

// A grid of fixed-height rows with a header that hides, orders and sizes columns and a footer
// row under it. Announces every change of the column layout.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(const QList<GridColumn> &columns, QWidget *parent = nullptr);

    GridModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // Columns in their current order; -1 when the field is unknown.
    QList<int> columnOrder() const;
    int columnOf(const QString &field) const;
    const GridColumn &column(int logical) const { return m_model->columns().at(logical); }
    bool isHidden(int logical) const;
    double columnWidth(int logical) const;
    void hideColumn(int logical, bool hidden);
    void resizeColumn(int logical, double width);
    // Places the columns in the given order (logical indexes).
    void setColumnOrder(const QList<int> &order);

    // The footer text of a column, as the footer shows it ("" for none).
    QString footerText(int logical) const;
    QWidget *footer() const { return m_footer; }

Q_SIGNALS:
    void columnsChanged();

private:
    GridModel *m_model;
    QTableView *m_view;
    QWidget *m_footer;
    bool m_silent = false;
};

} // namespace kv
