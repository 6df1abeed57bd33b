/*
 * Shows a report page by page in a grid, with a command bar above and a status line below.
 * fetchNextPage works out the next request and fetch awaits it; the rows are gathered in m_rows as
 * they came, and showRows sorts and groups a copy for the grid's model. Scrolling to the end, the
 * Down and Enter keys and a page too short to fill the view all ask for more. A restart raises
 * m_generation, so that a reply to an earlier request is dropped. Column changes by the user are
 * saved after a delay.
 */
#include "widgets/report_page.h"

#include "core/app_settings.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/async_value_view.h"
#include "widgets/drag_scroll.h"
#include "widgets/grid_column_filter.h"
#include "widgets/icons.h"
#include "widgets/paged_list.h"
#include "widgets/report_command_menu.h"
#include "widgets/sheet_exchange.h"

#include <QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The report grid's own colours, dark under the "darkMode" preference and light otherwise, so
// that a report reads the same whatever the surrounding theme.
QPalette reportGridPalette(QPalette palette, bool dark)
{
    const auto set = [&palette](QPalette::ColorRole role, QColor colour) {
        // QPalette::All covers the active, inactive and disabled groups, so the grid keeps its
        // colours when its window loses the focus.
        palette.setColor(QPalette::All, role, colour);
    };
    set(QPalette::Base, dark ? QColor(0x1e, 0x1f, 0x22) : QColor(Qt::white));
    set(QPalette::AlternateBase, dark ? QColor(0x2a, 0x2c, 0x30) : QColor(0xf4, 0xf6, 0xf8));
    set(QPalette::Window, dark ? QColor(0x26, 0x28, 0x2c) : QColor(0xee, 0xf0, 0xf3));
    set(QPalette::Button, dark ? QColor(0x30, 0x33, 0x38) : QColor(0xe6, 0xe9, 0xed));
    set(QPalette::Text, dark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x20, 0x20, 0x20));
    set(QPalette::WindowText, dark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x20, 0x20, 0x20));
    set(QPalette::ButtonText, dark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x20, 0x20, 0x20));
    set(QPalette::Highlight, dark ? QColor(0x3d, 0x5a, 0x80) : QColor(0xbb, 0xd6, 0xf5));
    set(QPalette::HighlightedText, dark ? QColor(Qt::white) : QColor(0x10, 0x10, 0x10));
    return palette;
}

QString reportGridDarkStyleSheet()
{
    // These colours repeat the dark ones of reportGridPalette, for example #1e1f22 for Base and
    // #303338 for Button, so a change there has to be made here too. The grid line colour #3a3d42
    // stands only here.
    return u"QTableView{background:#1e1f22;alternate-background-color:#2a2c30;color:#e6e6e6;"
           u"gridline-color:#3a3d42;selection-background-color:#3d5a80;selection-color:#ffffff;}"
           u"QHeaderView{background:#303338;}QHeaderView::section{background:#303338;color:#e6e6e6;border:0;"
           u"border-right:1px solid #3a3d42;border-bottom:1px solid #3a3d42;padding:4px;}"
           u"QTableCornerButton::section{background:#303338;border:0;}"_s;
}

ReportGridPrinter &printerSlot()
{
    // Created on the first call and shared by all report pages; it is empty until
    // setReportGridPrinter fills it.
    static ReportGridPrinter printer;
    return printer;
}

// One line of the table in buildMenu. The group becomes the entry's value, so several commands
// share the same one and it cannot identify a command.
struct CommandLook
{
    ReportMenuCommand command;
    char32_t icon;
    int group;
};

QString commandLabel(ReportMenuCommand command, const QString &title)
{
    switch (command) {
    case ReportMenuCommand::Title:
        return title;
    case ReportMenuCommand::Filters:
        return Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s};
    case ReportMenuCommand::Print:
        return Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s};
    case ReportMenuCommand::Excel:
        return Tr {u"Excel"_s, u"Excel"_s, u"Excel"_s};
    case ReportMenuCommand::BestFit:
        return Tr {u"سایزی گونجاوی"_s, u"اندازه بهینه"_s, u"Best Fit"_s};
    case ReportMenuCommand::Columns:
        return Tr {u"ستون "_s, u"ستونها"_s, u"columns"_s};
    case ReportMenuCommand::Group:
        return Tr {u"گروپ"_s, u"گروه"_s, u"Group"_s};
    case ReportMenuCommand::View:
        return Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s};
    case ReportMenuCommand::Refresh:
        return Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s};
    }
    // With no default label above, a compiler can warn when a command is added without its text.
    return {};
}

// Rows of a column sorted: numbers by value, texts in the language's order; ties keep the
// order they were fetched in.
void sortRows(QList<GridRowData> &rows, const QString &field, bool number, Qt::SortOrder order)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const GridRowData &a, const GridRowData &b) {
        const QVariant &x = a.value(field);
        const QVariant &y = b.value(field);
        int c = 0;
        if (number) {
            const double dx = gridCellNumber(x), dy = gridCellNumber(y);
            c = dx < dy ? -1 : (dx > dy ? 1 : 0);
        } else {
            c = QString::localeAwareCompare(x.toString(), y.toString());
        }
        // Equal cells give c = 0 and so false in both directions, as std::stable_sort requires.
        // Descending order turns the comparison round instead of reversing the list, since a
        // reversal would also turn the ties round.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
}

// Amounts read in the profile's digits, whatever the report's own formatting; sorting and the
// sheet export still read the values.
void showNumbersInProfileDigits(QList<GridColumn> &columns)
{
    for (GridColumn &c : columns) {
        if (c.type != GridColumnType::Number)
            continue;
        // The column's own formatter is captured by value before the assignment replaces it. It
        // still runs first and only its text gets the profile's digits; a column without one shows
        // the plain value.
        c.formatter = [own = c.formatter](const QVariant &v) {
            return toLocalDigits(currentProfile(), own ? own(v) : v.toString());
        };
    }
}

} // namespace

// Until a printer is set, or after an empty one is, the Print command does nothing.
void setReportGridPrinter(ReportGridPrinter printer)
{
    printerSlot() = std::move(printer);
}

const ReportGridPrinter &reportGridPrinter()
{
    return printerSlot();
}

PagedGridView::PagedGridView(ReportPageOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(u"reportPage_"_s + m_options.reportKey);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setTimerType(Qt::PreciseTimer); // 5 s after the first change, not about then
    m_saveTimer.setInterval(m_options.layoutSaveMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        // The timer is the page's own: a page that was closed saves nothing.
        ++m_saves;
        saveGridColumnState(*m_grid, m_options.store, m_options.reportKey);
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    buildMenu();
    column->addWidget(m_menu);
    if (m_options.header) {
        // The page becomes the header's parent and destroys it with its other children.
        m_options.header->setParent(this);
        m_options.header->setAutoFillBackground(true);
        QPalette shade = m_options.header->palette();
        // Auto-fill paints with the Window role, so the alternate shade has to be put under that
        // role to be seen.
        shade.setColor(QPalette::Window, shade.color(QPalette::AlternateBase));
        m_options.header->setPalette(shade);
        column->addWidget(m_options.header);
        m_options.header->setVisible(isHeaderShown());
    }

    m_errorPanel = new LoadErrorPanel(this);
    connect(m_errorPanel, &LoadErrorPanel::retryRequested, this, &PagedGridView::reload);
    column->addWidget(m_errorPanel);

    m_grid = new DataGrid(this);
    // This has to come before setColumns, so that the grid receives the wrapped formatters. It
    // must run once for a list of columns, as a second run would wrap the wrappers.
    showNumbersInProfileDigits(m_options.columns);
    m_grid->setColumns(m_options.columns);
    // Dragging with any pointer scrolls the rows, as on a touch screen.
    enableGridDragScroll(m_grid);
    m_darkStyle = settingValues().darkMode;
    m_grid->setPalette(reportGridPalette(m_grid->palette(), m_darkStyle));
    m_grid->view()->setAlternatingRowColors(true);
    // The application's style sheet draws tables over their palette: the dark colours go in a
    // sheet of the grid's own, the light ones are the application's.
    if (m_darkStyle) {
        m_grid->setStyleSheet(reportGridDarkStyleSheet());
        m_grid->footer()->setPalette(reportGridPalette(m_grid->footer()->palette(), true));
    }
    m_filterRow = new GridFilterRow(m_grid, m_options.filterDelayMs, this);
    column->addWidget(m_filterRow);
    column->addWidget(m_grid, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(u"reportFooterStatus"_s);
    m_status->setAlignment(Qt::AlignCenter);
    column->addWidget(m_status);

    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    m_loadAll = new QToolButton(this);
    m_loadAll->setObjectName(u"reportLoadAll"_s);
    m_loadAll->setIcon(materialIcon(0xe5d8)); // arrow upward
    m_loadAll->setToolTip(Tr {u"بچۆ سەرەوە"_s, u"پیمایش به اول"_s, u"Scroll to top"_s});
    connect(m_loadAll, &QToolButton::clicked, this, &PagedGridView::loadAllRows);
    foot->addWidget(m_loadAll);
    if (m_options.showConfirmButton) {
        m_confirm = new QToolButton(this);
        m_confirm->setObjectName(u"reportConfirm"_s);
        m_confirm->setIcon(materialIcon(0xe876)); // done
        connect(m_confirm, &QToolButton::clicked, this, [this] {
            if (m_options.onConfirm)
                m_options.onConfirm(m_grid->model()->checkedRows());
        });
        foot->addWidget(m_confirm);
    }
    foot->addStretch(1);
    column->addLayout(foot);

    // The grid loaded: its stored layout, then the listeners that keep it.
    restoreGridColumnState(*m_grid, m_options.store, m_options.reportKey);
    // Counted after the restore, so that columns hidden by the stored layout do not look like a
    // change in onGridChanged.
    m_columnCount = visibleColumns();
    QHeaderView *header = m_grid->view()->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder); // nothing sorted until a header is clicked
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionResized, this, &PagedGridView::scheduleColumnStateSave);
    connect(header, &QHeaderView::sectionMoved, this, &PagedGridView::scheduleColumnStateSave);
    connect(m_grid, &DataGrid::columnsChanged, this, &PagedGridView::onGridChanged);
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        const QString field = m_grid->column(logical).field;
        if (field.isEmpty())
            return;
        // A first click on a column sorts ascending, a second descending, a third ascending again;
        // a click on another column starts with ascending. The sort is remembered by field name,
        // so it does not depend on the column's index.
        const Qt::SortOrder order = m_sort && m_sort->first == field
                                            && m_sort->second == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        m_sort = std::pair {field, order};
        m_grid->view()->horizontalHeader()->setSortIndicator(logical, order);
        // Sorting covers only the rows fetched so far. The report starts again from its first
        // page, and showRows sorts the whole collection anew with each page that follows.
        restart();
    });
    connect(m_grid->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        QScrollBar *bar = m_grid->view()->verticalScrollBar();
        // A maximum of 0 means that all rows fit and there is nothing to scroll; the check at the
        // end of fetch handles that case.
        if (bar->maximum() > 0 && v >= bar->maximum())
            fetchNextPage();
    });
    m_grid->view()->installEventFilter(this);
    connect(&m_command, &NotifierBase::changed, this, &PagedGridView::onReloadCommand);
}

PagedGridView::~PagedGridView()
{
    // Marks a request still under way as outdated, as a restart does.
    ++m_generation;
    // The grid goes with its children after this object: nothing of it may call back here.
    m_grid->view()->removeEventFilter(this);
    m_grid->view()->verticalScrollBar()->disconnect(this);
    m_grid->view()->horizontalHeader()->disconnect(this);
    m_grid->disconnect(this);
}

bool PagedGridView::isHeaderShown() const
{
    // A fixed value shows the header even when showHeader is off; without a header widget the
    // answer is false in either case.
    return m_options.header && (m_options.fixedValue.has_value() || m_options.showHeader);
}

void PagedGridView::buildMenu()
{
    const bool fixed = m_options.fixedValue.has_value();
    const QList<CommandLook> looks = {
        {ReportMenuCommand::Title, 0xe873, 0},   {ReportMenuCommand::Filters, 0xe152, 1},
        {ReportMenuCommand::Print, 0xe8ad, 4},   {ReportMenuCommand::Excel, 0xe3ec, 4},
        {ReportMenuCommand::BestFit, 0xe85b, 4}, {ReportMenuCommand::Columns, 0xe8ec, 4},
        {ReportMenuCommand::Group, 0xe886, 4},   {ReportMenuCommand::View, 0xe8f0, 5},
        {ReportMenuCommand::Refresh, 0xe5d5, 5},
    };
    QList<MenuEntry> entries;
    for (const CommandLook &look : looks) {
        if (look.command == ReportMenuCommand::Title && m_options.title.isEmpty())
            continue;
        if (fixed && (look.command == ReportMenuCommand::Filters
                      || look.command == ReportMenuCommand::View))
            continue;
        MenuEntry entry;
        entry.icon = materialIcon(look.icon);
        entry.label = commandLabel(look.command, m_options.title);
        entry.value = look.group;
        entry.showLabel = true;
        entry.secondButton = look.command == ReportMenuCommand::Print;
        entries.append(entry);
        // m_commands grows in step with the entries, so a button's index names its command even
        // when some are left out. With a fixed value and no title the entries are Print, Excel,
        // Best Fit, Columns, Group and Refresh, and index 0 is Print.
        m_commands.append(look.command);
    }
    ReportCommandMenuOptions menu;
    menu.entries = entries;
    m_menu = new ReportCommandMenu(std::move(menu), this);
    // The row's index is used here and not the bar's entryTapped, because Print, Excel, Best Fit,
    // Columns and Group all carry the value 4.
    connect(m_menu->row(), &ButtonRow::tapped, this, [this](int i) { run(m_commands.at(i)); });
    connect(m_menu->row(), &ButtonRow::secondTapped, this,
            [this](int i) { run(m_commands.at(i), true); });
}

void PagedGridView::run(ReportMenuCommand command, bool second)
{
    switch (command) {
    case ReportMenuCommand::Title:
        break;
    case ReportMenuCommand::Filters:
        // The returned task is not kept: a QCoro task starts at once and runs on without its
        // handle, so this call returns while the dialog is still open.
        runFilters();
        break;
    case ReportMenuCommand::Print:
        // The printer's last argument is true for the main button and false for the second one,
        // which buildMenu gives to Print alone.
        if (reportGridPrinter())
            reportGridPrinter()(m_grid, m_options.title, !second);
        break;
    case ReportMenuCommand::Excel:
        // Every cell goes out as a text cell: a name that begins with "=" stays a name.
        exportGridToExcel(m_grid);
        break;
    case ReportMenuCommand::BestFit:
        // A width that changes here also fires sectionResized, so a best fit is stored just like a
        // column dragged by hand.
        for (int i = 0; i < m_grid->model()->columnCount(); ++i) {
            if (!m_grid->isHidden(i))
                m_grid->view()->resizeColumnToContents(i);
        }
        break;
    case ReportMenuCommand::Columns:
        openColumnChooser();
        break;
    case ReportMenuCommand::Group:
        if (m_options.groupRows)
            m_options.groupRows();
        m_grid->view()->viewport()->update();
        break;
    case ReportMenuCommand::View:
        if (m_options.toggleView)
            m_options.toggleView();
        break;
    case ReportMenuCommand::Refresh:
        reload();
        break;
    }
}

QCoro::Task<void> PagedGridView::runFilters()
{
    if (!m_options.filterCallback)
        co_return;
    // The page can be closed while the dialog is open; the QPointer then turns null and the code
    // after the await leaves the page alone.
    QPointer<PagedGridView> self(this);
    const bool confirmed = co_await m_options.filterCallback(this);
    if (self && confirmed)
        self->reload();
}

void PagedGridView::onReloadCommand()
{
    if (m_command.state().command == gridcmd::reload)
        restart();
}

void PagedGridView::restart()
{
    // The generation goes up first, so that a reply still on its way is ignored. Such a reply
    // returns before it resets m_fetching, which is why the flag is cleared here; otherwise
    // fetchNextPage would refuse from then on.
    ++m_generation;
    m_fetching = false;
    m_lastPage = false;
    m_rows.clear();
    Q_EMIT recordsCleared();
    // The error text has to go before the fetch below, since fetchNextPage does nothing while one
    // is shown.
    m_errorPanel->setError({});
    m_grid->model()->setRows({});
    // A restart before the page is first shown counts as its start, so showEvent does not ask for
    // a page again.
    m_started = true;
    fetchNextPage();
}

void PagedGridView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first page is requested when the widget is first shown and not in the constructor. Later
    // show events, such as a return to a tab, request nothing.
    if (!m_started) {
        m_started = true;
        fetchNextPage();
    }
}

void PagedGridView::fetchNextPage()
{
    // Callers need no checks of their own: a request under way, the last page, a missing fetcher
    // or a shown error each stop the call. After a failure, scrolling and keys therefore do not
    // try again until a restart clears the error.
    if (m_fetching || m_lastPage || !m_options.fetch || !m_errorPanel->errorText().isEmpty())
        return;
    const int take = m_loadAllSet ? reportLoadAllTake : qMax(1, m_options.pageSize);
    // The page number follows from the rows already held: 100 rows at 50 a page give 100 / 50 + 1
    // = 3, and an empty list gives 1. This relies on each page before the last being full. The
    // qMax above keeps a page size of 0 from dividing by zero.
    const ReportPageRequest request {int(m_rows.size()) / take + 1, take};
    m_requests.append(request);
    m_fetching = true;
    m_status->setText(Tr {u"چاوەڕێ بکە..."_s, u"در حال بارگذاری..."_s, u"Loading..."_s});
    fetch(request, m_generation);
}

// Both parameters are taken by value, because the coroutine needs them after the await, when the
// caller has long returned. The generation is the one that was current when the request was made.
QCoro::Task<void> PagedGridView::fetch(ReportPageRequest request, int generation)
{
    QPointer<PagedGridView> self(this);
    // The fetcher is kept here while its page comes: a page closed meanwhile takes its own
    // copy away, and a lambda's captures must outlive the coroutine it started.
    const ReportPageFetcher fetcher = m_options.fetch;
    ReportPageResult result = co_await fetcher(request);
    // self is tested before m_generation is read through it. An outdated reply leaves without
    // touching any state, since the flags now belong to the newer request.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_fetching = false;
    if (result.error) {
        // What failed is said, and the rows of the pages before stay as they came.
        self->m_status->clear();
        // An error without text gets the general message. An empty text would also leave the panel
        // without an error, and fetchNextPage would go on asking. The signal below carries the
        // text as the fetcher gave it.
        self->m_errorPanel->setError(result.error->isEmpty() ? pageErrorText() : *result.error);
        Q_EMIT self->pageFailed(*result.error);
        co_return;
    }
    self->m_lastPage = result.lastPage;
    self->m_rows.append(result.rows);
    self->showRows();
    self->m_status->setText(self->m_lastPage ? noMoreItemsText() : QString());
    if (!self->m_layoutTracked) {
        // The zero timer fires once control is back in the event loop, so column changes made
        // while the first page is set up are not taken for the user's. The count is then taken
        // afresh as the starting point.
        QTimer::singleShot(0, self, [self] {
            if (self) {
                self->m_layoutTracked = true;
                self->m_columnCount = self->visibleColumns();
            }
        });
    }
    Q_EMIT self->pageLoaded(request.page, int(result.rows.size()));
    // Rows that do not fill the view leave nothing to scroll: the next page comes at once.
    QTimer::singleShot(0, self, [self] {
        if (!self || !self->isVisible())
            return;
        QTableView *view = self->m_grid->view();
        // The fetch started here ends with the same check, so pages follow one another until the
        // view is full, the last page is in or one fails. Ten rows of 30 pixels make 300; in a
        // view 600 high the next page is fetched.
        if (view->verticalHeader()->length() <= view->viewport()->height())
            self->fetchNextPage();
    });
}

void PagedGridView::showRows()
{
    // Only the copy is sorted and grouped. m_rows keeps its fetched order for ties and its full
    // size, from which fetchNextPage derives the page number.
    QList<GridRowData> rows = m_rows;
    if (m_sort) {
        const int logical = m_grid->columnOf(m_sort->first);
        // If the sorted field is no longer among the columns, the rows are compared as texts.
        const bool number
            = logical >= 0 && m_grid->column(logical).type == GridColumnType::Number;
        sortRows(rows, m_sort->first, number, m_sort->second);
    }
    if (!m_groupField.isEmpty()) {
        QList<GridRowData> groups;
        QHash<QString, int> at;
        QList<int> counts;
        QStringList sums;
        for (const GridColumn &c : m_grid->model()->columns()) {
            // The grouping column is left out even when it is numeric, because adding it up would
            // destroy the group's own value.
            if (c.type == GridColumnType::Number && c.field != m_groupField)
                sums.append(c.field);
        }
        // The first row of a key becomes the group's row, and later ones add only their number
        // columns, so other cells show the first row's contents. Rows A 5, B 2, A 3 become A with
        // 8 and count 2, then B with 2 and count 1. Groups stand in the order their keys first
        // appear in the sorted rows, not in the order of their sums.
        for (const GridRowData &row : rows) {
            const QString key = row.value(m_groupField).toString();
            auto found = at.constFind(key);
            if (found == at.constEnd()) {
                at.insert(key, int(groups.size()));
                groups.append(row);
                counts.append(1);
                continue;
            }
            GridRowData &group = groups[*found];
            ++counts[*found];
            for (const QString &field : sums)
                group.insert(field, gridCellNumber(group.value(field)) + gridCellNumber(row.value(field)));
        }
        for (int i = 0; i < groups.size(); ++i) {
            const QString key = groups[i].value(m_groupField).toString();
            // The label, such as "A (2)", is written into the copied rows only; m_rows keeps the
            // plain value, so the next call groups by it again. The bare number is stored under
            // __groupCount.
            groups[i].insert(m_groupField,
                             key + u" ("_s + QLocale().toString(counts[i]) + u')');
            groups[i].insert(u"__groupCount"_s, counts[i]);
        }
        rows = groups;
    }
    // A page that comes in keeps the cell the user stands on; a restart has emptied it.
    QTableView *view = m_grid->view();
    const QModelIndex current = view->currentIndex();
    const int vertical = view->verticalScrollBar()->value();
    m_grid->model()->setRows(rows);
    // The cell is found again by row and column number, so after a sort it may show another
    // record. Making it current can scroll the view, which is why the scroll position is put back
    // afterwards.
    if (current.isValid() && current.row() < m_grid->model()->rowCount()) {
        view->setCurrentIndex(m_grid->model()->index(current.row(), current.column()));
        view->verticalScrollBar()->setValue(vertical);
    }
}

bool PagedGridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_grid->view()->currentIndex();
        const int last = m_grid->model()->rowCount() - 1;
        // Down on the last row, or with no current cell, asks for the next page. The key is not
        // consumed here, so the table still handles it.
        if (key->key() == Qt::Key_Down && (!current.isValid() || current.row() >= last))
            fetchNextPage();
        // Plain Enter is consumed, so the table's own handling does not run; with a modifier the
        // key is left to the table.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier) {
            moveToNextCell();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PagedGridView::moveToNextCell()
{
    QTableView *view = m_grid->view();
    const QHeaderView *header = view->horizontalHeader();
    QList<int> shown; // logical indexes in reading order: visual order runs from the start side
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!m_grid->isHidden(logical))
            shown.append(logical);
    }
    const int rows = m_grid->model()->rowCount();
    if (shown.isEmpty() || rows == 0)
        return;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid()) {
        view->setCurrentIndex(m_grid->model()->index(0, shown.first()));
        return;
    }
    // With columns shown in the order 2, 0, 1, Enter in column 0 goes to column 1, and Enter in
    // column 1 goes to column 2 of the next row. A current column that is hidden gives -1 and also
    // leads to the next row.
    const int at = int(shown.indexOf(current.column()));
    if (at >= 0 && at + 1 < shown.size()) {
        view->setCurrentIndex(m_grid->model()->index(current.row(), shown.at(at + 1)));
        return;
    }
    if (current.row() + 1 < rows) {
        view->setCurrentIndex(m_grid->model()->index(current.row() + 1, shown.first()));
        return;
    }
    // Past the last row: the footer asks for the next page.
    fetchNextPage();
}

void PagedGridView::loadAllRows()
{
    // The larger page size is switched on once and stays on, so later sorts and refreshes use it
    // too. Rows already held are dropped, because page numbers counted with the old size would not
    // fit the new one.
    if (!m_loadAllSet) {
        m_loadAllSet = true;
        restart();
    }
    m_grid->view()->scrollToBottom();
    const int last = m_grid->model()->rowCount() - 1;
    // last is -1 while the grid is empty, as it is after a restart whose page has not come yet;
    // then no cell is made current.
    if (last >= 0)
        m_grid->view()->setCurrentIndex(m_grid->model()->index(last, 0));
}

QMenu *PagedGridView::openColumnChooser()
{
    // The menu is built anew at each opening, because its actions hold column indexes and check
    // marks that would go stale when the columns change.
    delete m_chooser;
    m_chooser = new QMenu(this);
    m_chooser->setObjectName(u"reportColumnChooser"_s);
    for (int i = 0; i < m_grid->model()->columnCount(); ++i) {
        const GridColumn &c = m_grid->column(i);
        QAction *action = m_chooser->addAction(c.title.isEmpty() ? c.field : c.title);
        action->setCheckable(true);
        // The check mark is set before toggled is connected, so that building the menu does not
        // itself call hideColumn.
        action->setChecked(!m_grid->isHidden(i));
        connect(action, &QAction::toggled, this, [this, i](bool on) { m_grid->hideColumn(i, !on); });
    }
    m_chooser->popup(m_menu->mapToGlobal(m_menu->rect().bottomLeft()));
    return m_chooser;
}

void PagedGridView::groupByColumn(const QString &field)
{
    const int logical = m_grid->columnOf(field);
    // An unknown field leaves the present grouping and column order as they are.
    if (logical < 0)
        return;
    m_grid->model()->columnAt(logical).minWidth = 400;
    m_grid->resizeColumn(logical, 400);
    // The grouped column moves to the front and the others keep their order: grouping column 2 of
    // 0, 1, 2, 3 gives 2, 0, 1, 3.
    QList<int> order = m_grid->columnOrder();
    order.removeAll(logical);
    order.prepend(logical);
    m_grid->setColumnOrder(order);
    m_groupField = field;
    // Nothing is fetched: the rows at hand are grouped at once, and each later page is grouped
    // together with them.
    showRows();
}

int PagedGridView::visibleColumns() const
{
    int n = 0;
    for (int i = 0; i < m_grid->model()->columnCount(); ++i)
        n += m_grid->isHidden(i) ? 0 : 1;
    return n;
}

void PagedGridView::onGridChanged()
{
    const int count = visibleColumns();
    // Only the number of visible columns is compared here; widths and order have their own header
    // signals. An earlier count of 0 is a grid without columns so far, and its first columns are
    // not saved as a change.
    if (count != m_columnCount && m_columnCount != 0)
        scheduleColumnStateSave();
    m_columnCount = count;
}

void PagedGridView::replaceColumns(QList<GridColumn> columns)
{
    // The list is this method's own copy, so the caller's formatters stay unwrapped.
    showNumbersInProfileDigits(columns);
    m_options.columns = columns;
    // The model alone: the header keeps the widths, order and hidden columns the user has.
    m_grid->model()->setColumns(columns);
}

void PagedGridView::scheduleColumnStateSave()
{
    // What the grid does to its own columns while it first lays out is no user's change.
    if (!m_layoutTracked)
        return;
    // A running timer is not started again, so steady changes cannot put the save off. With a
    // delay of 5 s, changes at 0, 2 and 4 s are saved together at 5 s, since the state is read
    // when the timer fires; a change at 6 s is saved at 11 s.
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

} // namespace kv
