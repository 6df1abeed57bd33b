#pragma once

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace kv {

class DataGrid;

// One row of a grid: its cells by field name.
using GridRowData = QVariantMap;

// The buttons of a row-actions column, in the order they stand in the cell.
enum class GridRowAction { View = 0x1, Edit = 0x2, Delete = 0x4, Print = 0x8 };
Q_DECLARE_FLAGS(GridRowActions, GridRowAction)
Q_DECLARE_OPERATORS_FOR_FLAGS(GridRowActions)
inline const QList<GridRowAction> &allGridRowActions()
{
    static const QList<GridRowAction> all {GridRowAction::View, GridRowAction::Edit,
                                           GridRowAction::Delete, GridRowAction::Print};
    return all;
}

// What a row action reports: the row it was pressed on.
struct GridCellContext
{
    QString field;
    int rowIndex = 0; // among the rows on display, from 0
    GridRowData row;
    DataGrid *grid = nullptr;
};

enum class GridColumnType { Text, Number };

// A committed change of one cell: the row on display it is in, its field, and the values
// before and after.
struct GridCellChange
{
    int rowIndex = 0;
    QString field;
    QVariant previous;
    QVariant value;
};

// The number a cell holds, as calculations read it: an empty cell 0, a number itself, a text
// read by the one number reader, and 0 when it is not one.
double gridCellNumber(const QVariant &cell);
// What typing the text into a cell of the type stores: a text column the text, a number
// column the number the one reader (`readTypedNumber`, a minus allowed) takes from it, an
// invalid value for an empty text; `refusal` names why a number column takes nothing.
struct GridCellRead
{
    QVariant value;
    QString refusal;
};
GridCellRead readGridCell(GridColumnType type, const QString &text);
// The value of `readGridCell`; for a refused number the text itself (never another number).
QVariant gridCellFromText(GridColumnType type, const QString &text);

// A typed cell text that its column refused: nothing was stored, the cell shows the text
// marked, with the reason, until it is typed again or the rows change.
struct GridCellRefusal
{
    int displayRow = -1;
    QString field;
    QString text;
    QString message;
};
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
    // Whether its cells are edited in place once the grid's cell editing is on; row-action
    // and check-box columns never are.
    bool editable = true;
    // The row-action buttons shown in this column; a press is reported by the grid.
    GridRowActions rowActions;
    // The background of a cell from its row; an invalid colour: the grid's own.
    std::function<QColor(const GridRowData &row)> background;
    // The buttons a row offers, of those above; unset: every row offers them all. A button a
    // row does not offer is neither drawn nor pressed there.
    std::function<GridRowActions(const GridRowData &row)> rowActionsOf;
    // Set: an editable cell is edited by choosing one of these texts from a drop-down (the
    // cell's own text chosen first); an empty list offers nothing to choose.
    std::function<QStringList(const GridRowData &row)> choices;
    // A number column's own text for a typed text that is no number; empty: the title and
    // the reader's reason.
    QString numberRefusal;
};

// The rows of a grid: those set at once as they were given, shared with the giver, and those
// appended since in pieces of a fixed size, each shared on its own. A copy (a match on a
// worker, the sums in flight) shares them, and an append while a copy lives copies the last
// piece and the list of pieces, not every row: over a catalogue of 100 000 a page appended
// while a match was on its way held the interface thread 10 to 20 ms.
class GridRowStore
{
public:
    static constexpr int pieceBits = 12;
    static constexpr qsizetype pieceSize = qsizetype(1) << pieceBits;

    GridRowStore() = default;
    explicit GridRowStore(QList<GridRowData> rows)
        : m_head(std::move(rows))
    {
    }
    qsizetype size() const
    {
        return m_head.size()
            + (m_tail.isEmpty() ? 0 : (m_tail.size() - 1) * pieceSize + m_tail.constLast().size());
    }
    const GridRowData &at(qsizetype i) const
    {
        if (i < m_head.size())
            return m_head.at(i);
        i -= m_head.size();
        return m_tail.at(i >> pieceBits).at(i & (pieceSize - 1));
    }
    GridRowData &operator[](qsizetype i)
    {
        if (i < m_head.size())
            return m_head[i];
        i -= m_head.size();
        return m_tail[i >> pieceBits][i & (pieceSize - 1)];
    }
    void append(const QList<GridRowData> &rows);
    QList<GridRowData> toList() const;

private:
    QList<GridRowData> m_head;
    QList<QList<GridRowData>> m_tail; // all full but the last
};

// The rows on display: all rows that pass the filter, cut to the current page. Appending
// filters only the new rows, and the footer sums follow every change of the rows on display,
// so neither a long append nor a paint walks all rows. The sums over a large display are made
// on worker threads while the cells paint; the first reader of a sum waits for them.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Roles { CheckedRole = Qt::UserRole + 1 };

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    GridColumn &columnAt(int logical) { return m_columns[logical]; }
    void setRows(const QList<GridRowData> &rows);
    void appendRows(const QList<GridRowData> &rows);
    // Replaces one row on display in place (a refreshed balance, say).
    void setRow(int displayRow, const GridRowData &row);
    // Writes one cell of a row on display; with notify, the change is announced as an edit
    // is (cellChanged), so that rules that follow edits see it too.
    void setCell(int displayRow, const QString &field, const QVariant &value, bool notify);
    // Takes one row off the display and out of the rows.
    void removeDisplayedRow(int displayRow);
    // Moves a row on display to another place among the rows on display.
    void moveDisplayedRow(int from, int to);
    // In-place editing of the editable columns; off unless a grid turns it on.
    void setEditingEnabled(bool on) { m_editing = on; }
    bool isEditingEnabled() const { return m_editing; }
    bool isCellEditable(int column) const;
    void setFilter(std::function<bool(const GridRowData &)> filter);
    // The same for a filter typed key by key: over a grid of filterAwayFrom rows or more the rows
    // are matched on a worker and the display changes when the answer comes, so typing never
    // waits for a pass over every row. The filter must read only the row it is given. A later
    // filter replaces an answer still on its way; rows added, removed or moved meanwhile are
    // matched again, and rows edited in place (setRow) only those rows.
    void setFilterAway(std::function<bool(const GridRowData &)> filter);
    // A filter still on its way is applied now (a key that acts on the rows it shows).
    void settleFilter();
    bool filterPending() const { return bool(m_pendingFilter); }
    // The threads the matches of setFilterAway run on, apart from the global pool: the painter
    // fills large areas on the global pool's threads, and a paint waited there behind a match
    // of the whole catalogue for 80 ms and more.
    static QThreadPool &matchThreads();
    // (A pass of the products pane's matcher over a pane still filling, under 20 000 rows, held
    // a key tens of milliseconds.)
    static constexpr int filterAwayFrom = 2000;
    void setPageSize(int size); // 0: one page
    int pageSize() const { return m_pageSize; }
    void setPage(int page); // from 0
    int page() const { return m_page; }
    int pageCount() const;
    int passingCount() const { return m_filter ? int(m_passing.size()) : int(m_rows.size()); }

    const GridRowData &displayedRow(int row) const { return m_rows.at(sourceRow(m_first + row)); }
    int displayedCount() const { return m_shown; }
    // The sum of a column over the rows on display.
    double sum(int column) const;
    QList<GridRowData> checkedRows() const;
    // Every row that passes the filter (all rows without one), on every page, in grid order.
    QList<GridRowData> passingRows() const;
    void setChecked(int displayRow, bool checked);
    bool isChecked(int displayRow) const;

    QString cellText(int row, int column) const;
    // The refusal a cell on display shows, if any.
    std::optional<GridCellRefusal> cellRefusal(int displayRow, const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

Q_SIGNALS:
    // A committed edit, or a setCell with notify.
    void cellChanged(const kv::GridCellChange &change);
    void checkedChanged(int displayRow, bool checked);
    // A typed text the cell's column refused; nothing was stored.
    void cellRefused(const kv::GridCellRefusal &refusal);
    // The rows on display or their sums changed.
    void displayChanged();

private:
    bool passes(const GridRowData &row) const { return !m_filter || m_filter(row); }
    // The index into m_rows of the n-th passing row.
    int sourceRow(int passing) const { return m_filter ? m_passing.at(passing) : passing; }
    void refilter();
    void redisplay();
    int windowEnd() const;
    void addToSums(const GridRowData &row, double sign);
    // The sums over every row on display, made anew.
    void sumDisplayed();
    // Waits for the sums in flight (taking on the pieces no worker has begun) and keeps them.
    void settleSums() const;
    // Drops the sums in flight: the rows or columns they were made over are about to change.
    void cancelSums();

    struct SumPass;

    QList<GridColumn> m_columns;
    QList<int> m_sumColumns; // the columns with a sum footer
    QStringList m_sumFields; // their fields
    GridRowStore m_rows;
    QList<int> m_passing; // with a filter: indexes into m_rows of the rows that pass it
    mutable QList<double> m_sums; // by column, over the rows on display
    mutable std::shared_ptr<SumPass> m_pass; // the sums in flight, if any
    QSet<int> m_checked; // indexes into m_rows
    std::function<bool(const GridRowData &)> m_filter;
    std::function<bool(const GridRowData &)> m_pendingFilter; // matched on a worker
    quint64 m_filterTicket = 0; // the latest filter asked for
    // The same, for the workers: a match that a later filter replaced stops, and leaves the
    // cores to the interface thread and to the match that counts.
    std::shared_ptr<std::atomic<quint64>> m_liveFilter = std::make_shared<std::atomic<quint64>>(0);
    // Moves when rows are replaced, removed or moved; not on an append or an edit in place,
    // which a filter on its way takes in when its answer comes.
    quint64 m_rowsMark = 0;
    QSet<int> m_editedMeanwhile; // rows edited in place while a filter is on its way
    int m_pageSize = 0;
    int m_page = 0;
    int m_first = 0; // index into m_passing of the first row on display
    int m_shown = 0;
    bool m_editing = false;
    // By index into m_rows and field.
    QHash<QPair<int, QString>, GridCellRefusal> m_refused;
};

// What a sum footer shows in `width` pixels: the title, " : " and the sum when they fit, the
// sum alone when only it fits, else the sum cut short with an ellipsis.
QString fitFooterText(const QString &title, const QString &sum, const QFontMetrics &metrics,
                      int width);

// The look of a grid.
struct DataGridOptions
{
    int rowHeight = 36;
    int footerHeight = 32;
    QColor footerTitleColour = Qt::red;
    int focusFrameWidth = 2;
};

// A grid of fixed-height rows with a header that hides, orders and sizes columns and a footer
// row under it. Announces every change of the column layout. From the keyboard: Tab enters and
// leaves it, the arrows move, Enter opens the current row, F2 edits it, Delete deletes it,
// Ctrl+P prints it and Space ticks its check box.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    GridModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    void setColumns(const QList<GridColumn> &columns);
    void setOptions(const DataGridOptions &options);
    const DataGridOptions &options() const { return m_options; }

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

    // Presses a row-action button of a row on display, as a click or its key does; false when
    // the grid has no such button.
    bool triggerRowAction(GridRowAction action, int displayRow);

    // Cell editing: cells are current one at a time, a cell enters editing when it becomes
    // current with its whole text selected (typing replaces it), Enter commits and moves to
    // the next editable cell in reading order (the next row's first at a row's end), Escape
    // drops the edit. Each committed edit is announced by cellChanged.
    void setCellEditing(bool on);
    bool isCellEditing() const { return m_model->isEditingEnabled(); }
    // Makes the cell current (and so edited, when it can be); false when there is no such cell.
    bool editCell(int displayRow, const QString &field);
    // The editor of the cell being edited, if any.
    QWidget *cellEditor() const;
    // The next editable visible cell after the given one in reading order; invalid at the end.
    QModelIndex nextEditableCell(const QModelIndex &from) const;

    // Moves a row as dragging it by a drag-handle column does (press on the handle, release
    // over another row), and reports it.
    void moveRow(int from, int to);

Q_SIGNALS:
    void columnsChanged();
    void rowActionTriggered(kv::GridRowAction action, const kv::GridCellContext &context);
    void rowCheckedChanged(int displayRow, bool checked);
    void cellChanged(const kv::GridCellChange &change);
    // A row on display was dragged from one place to another; the model holds the new order.
    void rowMoved(int from, int to);

private:
    int actionsColumn(GridRowAction action) const;

    GridModel *m_model;
    QTableView *m_view;
    QWidget *m_footer;
    DataGridOptions m_options;
    bool m_silent = false;
    QPointer<QAbstractItemDelegate> m_cellDelegate; // made when cell editing is first on
};

} // namespace kv

Q_DECLARE_METATYPE(kv::GridCellChange)
Q_DECLARE_METATYPE(kv::GridCellRefusal)
