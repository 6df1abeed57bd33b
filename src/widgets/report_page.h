#pragma once

// The page every report grid stands on: the command menu (title, Filters, Print, Excel, Best
// Fit, columns, Group, View, Refresh), the report's header when it shows one, the read-only
// grid with its column filters, the footer that pages the rows in, the reload command, the
// remembered column layout, and the floating load-all and confirm buttons.
//
// A report gives its columns, its page fetcher and, as it needs them, its filter dialog, its
// view toggle, its grouping and its use of the ticked rows. The grid sorts and filters the
// rows it holds itself; a sort fetches again from the first page, a filter fetches nothing.

#include "widgets/grid_columns.h"
#include "widgets/grid_command.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace kv {

class GridFilterRow;
class LoadErrorPanel;
class ReportCommandMenu;

// The page the footer asks for, numbered from 1: (rows loaded / take) + 1.
struct ReportPageRequest
{
    int page = 1;
    int take = 20;
    bool operator==(const ReportPageRequest &) const = default;
};

// A page of rows, the last-page flag, or the failure that stopped it.
struct ReportPageResult
{
    QList<GridRowData> rows;
    bool lastPage = false;
    std::optional<QString> error;
};

using ReportPageFetcher = std::function<QCoro::Task<ReportPageResult>(ReportPageRequest)>;

// The printout of a report's grid on A4, portrait or landscape, under the title. The printing
// facility connects it once at start; until then Print does nothing.
using ReportGridPrinter
    = std::function<void(QPointer<DataGrid> grid, const QString &title, bool portrait)>;
void setReportGridPrinter(ReportGridPrinter printer);
const ReportGridPrinter &reportGridPrinter();

// The rows fetched at a time once load-all was pressed.
inline constexpr int reportLoadAllTake = 1000;

struct ReportPageOptions
{
    QString reportKey; // the report and its stored layout ("state." + key)
    QString title; // may be empty: no title entry
    GridStateStore store;
    QList<GridColumn> columns;
    int pageSize = 20;
    ReportPageFetcher fetch;
    // The filter dialog: true when the user confirmed it, and the report then reloads.
    std::function<QCoro::Task<bool>(QWidget *context)> filterCallback;
    std::function<void()> toggleView; // between the grid and the report's cards
    std::function<void()> groupRows; // the Group entry; nothing without it
    bool showConfirmButton = false;
    std::function<void(const QList<GridRowData> &ticked)> onConfirm;
    // Given by hosts that fix the report to one value: no Filters and no View, header shown.
    std::optional<QVariant> fixedValue;
    bool showHeader = false;
    QWidget *header = nullptr; // the report's filter view, shown above the grid when asked
    int layoutSaveMs = 5000;
    int filterDelayMs = 300;
};

// The commands of the menu, in their order.
enum class ReportMenuCommand { Title, Filters, Print, Excel, BestFit, Columns, Group, View, Refresh };

class PagedGridView : public QWidget
{
    Q_OBJECT

public:
    explicit PagedGridView(ReportPageOptions options, QWidget *parent = nullptr);
    ~PagedGridView() override;

    const ReportPageOptions &options() const { return m_options; }
    const QString &reportKey() const { return m_options.reportKey; }
    const QString &title() const { return m_options.title; }
    GridCommandNotifier &command() { return m_command; }
    DataGrid *grid() const { return m_grid; }
    GridFilterRow *filterRow() const { return m_filterRow; }
    ReportCommandMenu *menu() const { return m_menu; }
    QList<ReportMenuCommand> menuCommands() const { return m_commands; }
    QToolButton *loadAllButton() const { return m_loadAll; }
    QToolButton *confirmButton() const { return m_confirm; }
    LoadErrorPanel *errorPanel() const { return m_errorPanel; }
    QLabel *footerStatus() const { return m_status; }
    bool isHeaderShown() const;

    bool loadAll() const { return m_loadAllSet; }
    int loadedRows() const { return int(m_rows.size()); }
    bool isFetching() const { return m_fetching; }
    bool reachedLastPage() const { return m_lastPage; }
    // Every request the footer made, in order, for the reports' tests.
    const QList<ReportPageRequest> &requests() const { return m_requests; }
    int columnCount() const { return m_columnCount; }
    int layoutSaves() const { return m_saves; }
    const QTimer &saveTimer() const { return m_saveTimer; }

    // Runs the command as its menu entry does (Print's second action with `second`).
    void run(ReportMenuCommand command, bool second = false);
    // (counter + 1, reload): the records dropped, page 1 fetched again.
    void reload() { m_command.post(gridcmd::reload); }
    // The footer's request for the next page; nothing while one runs or after the last.
    void fetchNextPage();
    // The load-all button.
    void loadAllRows();
    // The column chooser of the columns entry: one checkable entry per column.
    QMenu *openColumnChooser();
    // Groups the rows on the column: it goes first, 400 wide, and the rows collapse into one
    // per value with their count.
    void groupByColumn(const QString &field);
    const QString &groupField() const { return m_groupField; }
    void scheduleColumnStateSave();
    // Puts new columns in place of the grid's (titles known only from the first answer), its
    // layout kept; their numbers show in the profile's digits, as the first columns did.
    void replaceColumns(QList<GridColumn> columns);
    // Enter: the next shown cell in reading order (right to left in a right-to-left profile),
    // the next row's first at a row's end, and past the last row the next page.
    void moveToNextCell();
    // The grid's colours are the dark ones ("darkMode" was on when the page was built).
    bool isDarkStyle() const { return m_darkStyle; }

Q_SIGNALS:
    // The loaded records are to be emptied: a reload or a sort starts again.
    void recordsCleared();
    void pageLoaded(int page, int rows);
    void pageFailed(const QString &error);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void onReloadCommand();
    void restart();
    void onGridChanged();
    void showRows();
    int visibleColumns() const;
    QCoro::Task<void> fetch(ReportPageRequest request, int generation);
    QCoro::Task<void> runFilters();

    ReportPageOptions m_options;
    GridCommandNotifier m_command;
    DataGrid *m_grid = nullptr;
    GridFilterRow *m_filterRow = nullptr;
    ReportCommandMenu *m_menu = nullptr;
    QList<ReportMenuCommand> m_commands;
    LoadErrorPanel *m_errorPanel = nullptr;
    QLabel *m_status = nullptr;
    QToolButton *m_loadAll = nullptr;
    QToolButton *m_confirm = nullptr;
    QPointer<QMenu> m_chooser;
    QList<GridRowData> m_rows; // as fetched
    QList<ReportPageRequest> m_requests;
    std::optional<std::pair<QString, Qt::SortOrder>> m_sort;
    QString m_groupField;
    QTimer m_saveTimer;
    int m_saves = 0;
    int m_columnCount = 0;
    int m_generation = 0;
    bool m_started = false;
    bool m_fetching = false;
    bool m_lastPage = false;
    bool m_loadAllSet = false;
    bool m_layoutTracked = false; // from the first page on
    bool m_darkStyle = false;
};

} // namespace kv
