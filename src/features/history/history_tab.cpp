/*
 * Shows journal lines as a stack of section pages switched by chips, and as a stand-alone orders
 * page built on the same line page. A line page renders one list of loaded lines twice, in a grid
 * and as cards, so switching the view loads nothing. Scrolling to the end, a first showing or a
 * filter change asks `HistoryPageState` for lines; its `changed` signal brings them back through
 * `showLines`. The page, its paging state, the type bar and the filter dialog all hold the same
 * filter object, so a change has to be followed by `refresh` to reach the screen. Edits and
 * deletions go out with the page's tag, and results arrive through `transResultProvider` in
 * `react`, which reloads, informs the user or opens a document.
 */
#include "features/history/history_tab.h"

#include "api/error_decoding.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/history/history_filters.h"
#include "features/history/history_list.h"
#include "features/cheques/cheque_pay_report.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/finance/inout/inout_list.h"
#include "features/invoices/lists/order_commands.h"
#include "features/invoices/print/receipt_print.h"
#include "features/reports/orders_report.h"
#include "widgets/report_page.h"
#include "widgets/report_command_menu.h"
#include "features/list_statistics.h"
#include "features/navigation.h"
#include "features/page_state.h"
#include "features/pending_page.h"
#include "features/tile_button.h"
#include "models/market.h"
#include "widgets/async_value_view.h"
#include "widgets/choice_dialog.h"
#include "widgets/data_grid.h"
#include "widgets/drag_scroll.h"
#include "widgets/error_message_dialog.h"
#include "widgets/grid_columns.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/wait_dialog.h"
#include "widgets/wide_layout.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The recipe of the history's screen state, which the tab and its line pages share in their
// scope.
QString historyScreenStateName()
{
    return u"TransFilterListState"_s;
}

// Both functions hold the shared pointer by value, so the settings live as long as the store does.
// Without settings the grid still works: a read gives an empty object and a write is dropped.
GridStateStore preferenceGridStore(std::shared_ptr<AppSettings> settings)
{
    GridStateStore store;
    store.read = [settings](const QString &key) -> std::optional<QJsonObject> {
        if (!settings)
            return QJsonObject();
        return settings->readJsonSetting(key);
    };
    store.write = [settings](const QString &key, const QJsonObject &value) {
        if (settings)
            settings->writeJsonSetting(key, value);
    };
    return store;
}

// Gives one row per line in the same order, so rows can be appended page by page. The cells come
// from `historyRow` as text, and the numeric ones are then overwritten under the same key.
QList<GridRowData> gridRowsOf(const QList<Trans> &lines)
{
    QList<GridRowData> rows;
    for (const Trans &line : lines) {
        GridRowData row;
        const QHash<QString, QString> cells = historyRow(line);
        for (auto it = cells.begin(); it != cells.end(); ++it)
            row.insert(it.key(), it.value());
        // Amounts and references stay numbers, so sums, sorting and number filters see them.
        for (const char16_t *key : {u"creditor", u"debtor", u"creditorBase", u"debtorBase"}) {
            // The conversion reads plain C-locale text: "1250.5" becomes 1250.5, but a grouped
            // "1,250.5" would become 0, as would a missing cell. `historyRow` therefore has to
            // deliver these amounts without group separators or local digits; the column's
            // formatter adds those for display.
            const QString k = QString::fromUtf16(key);
            row.insert(k, row.value(k).toString().toDouble());
        }
        for (const char16_t *key : {u"id", u"idRef", u"docRef"}) {
            const QString k = QString::fromUtf16(key);
            // References go through a 64-bit integer, not a double, so that large ids keep their
            // last digits.
            row.insert(k, row.value(k).toString().toLongLong());
        }
        rows.append(row);
    }
    return rows;
}

// The receipts-and-payments page's filter, held in the page scope as the "All" page's is
// held for the run.
struct RecPayFilter
{
    // The tab hands the address of this member to its page, whose paging state keeps it too, so
    // the struct has to outlive both.
    TransListFilter filter = recPayHistoryFilter();
};

} // namespace

// `filter` must not be null: it is read while the members are still being initialised, and the
// page doesn't own it. A held paging state is accepted only if it points to this very object,
// since it reads the filter through that pointer. `sectionBar` may be null, which also decides
// which commands the page offers.
TransListPage::TransListPage(const PageContext &context, TransListFilter *filter,
                             QWidget *sectionBar, QWidget *parent)
    : FeaturePage(context, u"transListPage"_s, Untitled {}, parent)
    , m_context(context)
    // In the page scope, one per section of the page, so a rebuilt page pages on with it.
    , m_state(pageState<HistoryPageState>(
          u"historyPageState"_s, enumName(filter->tab.value_or(TabTransList::ALL)), context, this,
          [&] { return std::make_unique<HistoryPageState>(filter); },
          [filter](const HistoryPageState &held) { return &held.filter() == filter; }))
    , m_screen(watchScreenState(*context.scope, historyScreenStateName(), this))
{
    // Read once: only the view command changes it afterwards.
    m_table = ListViewMode(settingValues().transListView) == ListViewMode::TABLE;
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 8, 8, 8);
    auto *bar = new QHBoxLayout;
    if (sectionBar) {
        bar->addWidget(sectionBar, 1);
        bar->addSpacing(20);
    }
    bar->addWidget(buildCommands(sectionBar != nullptr));
    column->addLayout(bar);
    // The type bar exists only in a wide layout, so other code has to test `m_typeBar` before
    // using it.
    if (isWideLayout(context.window ? context.window : window())) {
        m_typeBar = new HistoryTypeFilterBar(
            context, filter, filter->tab.value_or(TabTransList::ALL));
        connect(m_typeBar, &HistoryTypeFilterBar::reloadRequested, this, &TransListPage::refresh);
        column->addWidget(m_typeBar);
    }

    // The order of the two pages matters: the table box becomes index 0 and the cards index 1,
    // which `showView` selects by number.
    m_views = new QStackedWidget;
    m_tableBox = new QWidget;
    auto *stack = new QGridLayout(m_tableBox);
    stack->setContentsMargins(0, 0, 0, 0);
    // Creates `m_grid`, so it has to run before the grid is put into the layout and before
    // `showLines` fills it.
    buildGrid();
    stack->addWidget(m_grid, 0, 0);
    m_views->addWidget(m_tableBox);

    m_list = new DocumentLinesView(currentUserAccess(*context.scope));
    connect(m_list, &DocumentLinesView::endReached, this, &TransListPage::loadNextPage);
    // The tag travels with the edit, so that its result can later be told apart from those of
    // actions started on another page.
    connect(m_list, &DocumentLinesView::editRequested, this,
            [this](const Trans &line) { openLineDocument(*m_context.scope, line, m_state.tag()); });
    connect(m_list, &DocumentLinesView::deleteRequested, this, &TransListPage::deleteLine);
    connect(m_list, &DocumentLinesView::viewRequested, this, &TransListPage::viewLine);
    connect(m_list, &DocumentLinesView::printRequested, this, &TransListPage::printLine);
    // Over the section chips the commands offer no Filters: the cards keep their own, at
    // their end.
    auto *cards = new QWidget;
    auto *cardsColumn = new QVBoxLayout(cards);
    cardsColumn->setContentsMargins(0, 0, 0, 0);
    // Today's receipts and payments, whatever the lines' filter holds.
    m_statistics = new StatisticsStrip(context, historyStatisticsFilter(), u"historyStatistics"_s);
    cardsColumn->addWidget(m_statistics);
    cardsColumn->addWidget(m_list, 1);
    if (sectionBar) {
        auto *cardsFoot = new QHBoxLayout;
        cardsFoot->addStretch(1);
        auto *cardFilters = new QPushButton(namedIcon(u"view-filter"_s),
                                            Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}, cards);
        cardFilters->setObjectName(u"cardFilters"_s);
        connect(cardFilters, &QPushButton::clicked, this, &TransListPage::openFilters);
        cardsFoot->addWidget(cardFilters);
        cardsColumn->addLayout(cardsFoot);
    }
    m_views->addWidget(cards);
    column->addWidget(m_views, 1);
    setBody(frame);
    // Has to follow `setBody`: `showView` finds the table's buttons with `findChild`, which sees
    // only widgets that already sit below this page.
    showView();

    // A failed page shows over the lines already loaded, with a way to try again; a page
    // built again (a language switch) shows the lines its state holds.
    connect(&m_state, &HistoryPageState::changed, this, &TransListPage::showLines);
    connect(&m_state, &HistoryPageState::pageLoaded, this, &TransListPage::pageLoaded);
    showLines();

    // Only results that arrive from now on are handled; one already held by the notifier is not
    // replayed to a newly built page. The connection ends with the page or the notifier, so the
    // captured pointer isn't used after either is gone.
    TransResultNotifier *results = m_context.scope->notifier(transResultProvider);
    connect(results, &NotifierBase::changed, this,
            [this, results] { react(results->state()); });
}

// Brings both models in line with the loaded lines by comparing counts only. A smaller count means
// the list began anew, so everything is emptied; a larger one means lines were added at the end;
// an equal one leaves the models alone. A reload therefore has to be seen here with its lines
// forgotten before the new ones arrive, or old rows would stay.
void TransListPage::showLines()
{
    const QList<Trans> lines = m_state.linesLoaded();
    if (lines.size() < m_lines.size()) {
        m_lines.clear();
        m_grid->model()->setRows({});
        m_list->model()->setLines({});
    }
    if (lines.size() > m_lines.size()) {
        // Only the tail is appended, which leaves the existing rows in place. With 50 lines shown
        // and 100 loaded, `mid(50)` gives the 50 new ones; after a reload `m_lines` is empty and
        // `mid(0)` gives them all.
        const QList<Trans> fresh = lines.mid(m_lines.size());
        m_lines = lines;
        m_grid->model()->appendRows(gridRowsOf(fresh));
        m_list->model()->appendLines(fresh);
    }
    showError(m_state.lines().hasError() ? m_state.lines().error() : QString());
}

// Builds the columns from the same keys that `historyRow` uses for its cells, then lays the user's
// saved layout over them. It runs once per page, before any line is shown, so widths come from
// titles and sample values and not from data.
void TransListPage::buildGrid()
{
    m_grid = new DataGrid;
    m_grid->setObjectName(u"historyGrid"_s);
    QList<GridColumn> columns;
    GridColumn actions;
    actions.title = Tr {u"ریز"_s, u"ردیف"_s, u"Row"_s};
    actions.editable = false;
    actions.inFilterMenu = false;
    actions.footer = GridFooterKind::Count;
    actions.rowActions
        = GridRowAction::Edit | GridRowAction::Delete | GridRowAction::Print | GridRowAction::View;
    // Edit and Delete only on the lines whose document the user may change, Details only on
    // invoices; the press checks again.
    actions.rowActionsOf = [this](const GridRowData &row) {
        // Printing is the minimum: it is also all that a row gets when its line is no longer in
        // `m_lines` or the scope is gone.
        GridRowActions offered = GridRowAction::Print;
        const Trans *line
            = findGridRecordForRow(m_lines, row, [](const Trans &t) { return t.id; });
        if (!line || !m_context.scope)
            return offered;
        const UserAccess access = currentUserAccess(*m_context.scope);
        if (documentCardMayEdit(*line, access))
            offered |= GridRowAction::Edit;
        if (documentCardMayDelete(*line, access))
            offered |= GridRowAction::Delete;
        if (documentCardMayView(*line))
            offered |= GridRowAction::View;
        return offered;
    };
    // As wide as its buttons and row number: the amounts stay in sight at 1 280 px.
    actions.width = rowActionsColumnWidth(actions, fontMetrics());
    actions.minWidth = actions.width;
    columns.append(actions);
    // Decided once while the columns are built; it chooses both the set of columns and the way
    // their widths are worked out.
    const bool multiCurrency = currencyTable().size() > 1;
    const QFontMetrics metrics = fontMetrics();
    // Measures the text with the profile's digits, because that is how the cells draw it and those
    // digits can differ in width.
    const auto textWidth = [&metrics](const QString &text) {
        return metrics.horizontalAdvance(toLocalDigits(currentProfile(), text));
    };
    for (const QString &key : historyColumnKeys(multiCurrency)) {
        GridColumn c;
        c.field = key;
        c.title = historyColumnTitle(key);
        // The "Base" ending catches `creditorBase` and `debtorBase`. `currencyRef` is neither an
        // amount nor a reference here, so it stays a text column without a sum, although it gets
        // the narrow width of a reference below.
        const bool amount = key == u"creditor" || key == u"debtor" || key.endsWith(u"Base"_s);
        const bool reference = key == u"id" || key == u"idRef" || key == u"docRef";
        c.type = amount || reference ? GridColumnType::Number : GridColumnType::Text;
        c.numberPattern = reference ? u"###"_s : QString();
        // Narrow number columns, yet wide enough for their titles. With several currencies
        // eleven columns share the row: each takes what its title and values need (a long
        // name or kind is cut with "…"), so that the amounts in the base currency stay in
        // sight at 1 280 px.
        if (!multiCurrency) {
            // The fixed numbers are lower bounds. A reference title 30 px wide gives max(70, 58) =
            // 70, while one of 60 px gives 88; an amount with that same title stays at 140.
            if (reference || key == u"currencyRef")
                c.width = qMax(70, textWidth(c.title) + 28);
            else if (amount)
                c.width = qMax(140, textWidth(c.title) + 28);
            else
                c.width = 170;
        } else if (reference || key == u"currencyRef") {
            c.width = qMax(70, textWidth(c.title) + 24);
        } else if (amount) {
            // The sample is an eight-digit amount in the shop's number form, so the column can
            // show such a value even under a short title. The padding is added after the larger of
            // the two is chosen.
            c.width = qMax(textWidth(formatAmount(99999999.0)), textWidth(c.title)) + 20;
        } else if (key == u"date") {
            c.width = textWidth(formatDateTime(DateTime(2026, 12, 28, 23, 59))) + 20;
        } else {
            c.width = key == u"account" ? 120 : 100;
        }
        c.minWidth = 60;
        c.hidden = key == u"id";
        c.editable = false;
        c.footer = amount ? GridFooterKind::Sum : GridFooterKind::None;
        // The profile's digits; amounts in the shop's number form.
        if (amount)
            c.formatter = [](const QVariant &v) {
                return toLocalDigits(currentProfile(), formatAmount(v.toDouble()));
            };
        else
            c.formatter = [](const QVariant &v) {
                return toLocalDigits(currentProfile(), v.toString());
            };
        columns.append(c);
    }
    m_grid->setColumns(columns);
    enableGridDragScroll(m_grid);
    // The columns as the user left them; changes saved a while after the last one.
    const auto settings = m_context.scope ? m_context.scope->read(appSettingsProvider)
                                          : std::shared_ptr<AppSettings>();
    // The saved layout can only be applied to columns that exist, so this follows `setColumns`.
    // The key "transList" is the same for the "All" page, the receipts and payments page and the
    // orders route: they share one saved layout.
    const GridStateStore store = preferenceGridStore(settings);
    restoreGridColumnState(*m_grid, store, u"transList"_s);
    m_layoutSaver = new GridLayoutSaver(m_grid, store, u"transList"_s);
    // The saver is created without a parent, so the page takes ownership here.
    m_layoutSaver->setParent(this);

    // The bar may reach its end several times while a page is on its way. That needs no guard
    // here, as the paging state ignores a request while it loads or after the last page.
    connect(m_grid->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == m_grid->view()->verticalScrollBar()->maximum())
            loadNextPage();
    });
    connect(m_grid, &DataGrid::rowActionTriggered, this,
            [this](GridRowAction action, const GridCellContext &context) {
                // The line is looked up anew at the press, since the list may have been emptied or
                // refilled after the row was drawn. If it is gone, the press does nothing.
                const Trans *line = findGridRecordForRow(
                    m_lines, context.row, [](const Trans &t) { return t.id; });
                if (!line)
                    return;
                const UserAccess access = currentUserAccess(*m_context.scope);
                // Edit and Delete are tested against the rights read just now, not those the
                // buttons were drawn with. View needs no test here because `viewLine` makes its
                // own.
                if (action == GridRowAction::Edit && documentCardMayEdit(*line, access))
                    openLineDocument(*m_context.scope, *line, m_state.tag());
                else if (action == GridRowAction::Delete && documentCardMayDelete(*line, access))
                    deleteLine(*line);
                else if (action == GridRowAction::Print)
                    printLine(*line);
                else if (action == GridRowAction::View)
                    viewLine(*line);
            });
}

// Over section chips the Filters and View buttons are left out, and Print appears only when the
// scope offers a grid printing service. The object names are more than labels: `showView` looks up
// "bestFit" and "printGrid" by name, so both places have to change together.
QWidget *TransListPage::buildCommands(bool sectionBar)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto command = [&](const QString &name, const QString &icon, const QString &text) {
        auto *button = new QToolButton;
        button->setObjectName(name);
        button->setIcon(namedIcon(icon));
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        layout->addWidget(button);
        return button;
    };
    if (!sectionBar)
        connect(command(u"filters"_s, u"view-filter"_s,
                        Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}),
                &QToolButton::clicked, this, &TransListPage::openFilters);
    if (m_context.scope && m_context.scope->read(featureServicesProvider).printGrid)
        connect(command(u"printGrid"_s, u"document-print"_s,
                        Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}),
                &QToolButton::clicked, this, &TransListPage::printGrid);
    if (!sectionBar)
        connect(command(u"view"_s, u"view-list-details"_s,
                        Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}),
                &QToolButton::clicked, this, &TransListPage::toggleView);
    connect(command(u"refresh"_s, u"view-refresh"_s,
                    Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}),
            &QToolButton::clicked, this, &TransListPage::refresh);
    auto *offline = command(u"offline"_s, u"network-disconnect"_s,
                            Tr {u"Offline"_s, u"آفلاین"_s, u"Offline"_s});
    offline->setCheckable(true);
    // Set before the signal is connected, so that showing the filter's current value doesn't start
    // a reload.
    offline->setChecked(m_state.filter().localOnly);
    // The page's own filter: the receipts-and-payments page switches its own list.
    connect(offline, &QToolButton::toggled, this, [this](bool on) {
        // The filter has to change before the reload that reads it. On the "All" page this filter
        // is the scope's shared one, so the orders route works with the same value.
        m_state.filter().localOnly = on;
        refresh();
    });
    connect(command(u"bestFit"_s, u"zoom-fit-best"_s,
                    Tr {u"سایزی گونجاوی"_s, u"اندازه بهینه"_s, u"Best Fit"_s}),
            &QToolButton::clicked, this, [this] { m_grid->view()->resizeColumnsToContents(); });
    return row;
}

// The printed title is the label of the page's section in the user's edition; it stays empty if
// that edition has no such section.
void TransListPage::printGrid()
{
    const auto print
        = m_context.scope ? m_context.scope->read(featureServicesProvider).printGrid : nullptr;
    if (!print)
        return;
    const TabTransList section = m_state.filter().tab.value_or(TabTransList::ALL);
    QString title;
    for (const HistorySection &s : historySections(currentUserAccess(*m_context.scope).editionCode))
        if (s.section == section)
            title = s.label;
    QCoro::connect(print(m_grid, m_context, title, true), this, [] {});
}

// Applies `m_table` to everything that depends on it. The type bar and the print button may not
// exist, hence the tests. Loading is not touched, because `showLines` keeps the hidden view filled
// too.
void TransListPage::showView()
{
    m_views->setCurrentIndex(m_table ? 0 : 1);
    if (m_typeBar)
        m_typeBar->setVisible(m_table);
    // The table's own commands.
    for (const QString &name : {u"bestFit"_s, u"printGrid"_s})
        if (auto *command = findChild<QToolButton *>(name))
            command->setVisible(m_table);
}

// The choice goes both to the saved settings and to the values in memory, from which the next line
// page reads its starting view. Pages already built keep their own `m_table`.
void TransListPage::toggleView()
{
    m_table = !m_table;
    const int mode = int(m_table ? ListViewMode::TABLE : ListViewMode::TILE);
    if (m_context.scope)
        if (const auto settings = m_context.scope->read(appSettingsProvider))
            settings->setTransListView(mode);
    settingValues().transListView = mode;
    showView();
}

// The dialog is given the page's live filter, not a copy. The guarded pointer covers the page
// being closed while the dialog is still open.
void TransListPage::openFilters()
{
    const QPointer<TransListPage> self(this);
    QCoro::connect(openHistoryFilterDialog(this, m_context, &m_state.filter()), this,
                   [self](bool confirmed) {
                       if (!self)
                           return;
                       // The page number goes back to 1 even when the dialog is cancelled, but the
                       // lines are loaded again only on confirmation.
                       self->m_state.filter().page = 1;
                       if (confirmed)
                           self->refresh();
                   });
}

namespace {
// The pointer is taken by value because the coroutine outlives the call that started it; a
// reference could dangle by the time it resumes.
QCoro::Task<bool> confirmDeletion(QPointer<QWidget> context)
{
    QCoro::Task<std::optional<int>> asked = showYesNoDialog(
        context, Tr {u"پشکنین"_s, u"بررسی شود"_s, u"Checking"_s},
        Tr {u"ئایا دڵنیای کە دەتەوێت ئەمە بسڕیتەوە?"_s,
            u" این ایتم قبلا ثبت شده است . مایل به حذف این ایتم هستید?"_s,
            u"are you sure you want to delete this?"_s});
    const std::optional<int> answer = co_await asked;
    // Only the answer 1 counts as yes. A dialog that ends without an answer gives an empty
    // optional, which becomes 0 and so false: nothing is deleted.
    co_return answer.value_or(0) == 1;
}
} // namespace

// Asks first, then removes. The removal's result is not evaluated here: its completion only closes
// the wait dialog, and the page responds to the outcome in `react`. The line is copied into the
// handler because the reference may point into `m_lines`, which can be emptied while the question
// is open.
void TransListPage::deleteLine(const Trans &line)
{
    const SourceType tag = m_state.tag();
    // A function set in `m_confirmDelete` takes the place of the dialog.
    QCoro::Task<bool> asked = m_confirmDelete ? m_confirmDelete()
                                              : confirmDeletion(QPointer<QWidget>(this));
    // The screen state can disappear while the question is open, so it is held weakly and tested
    // again after the answer.
    const QPointer<ScreenState> screen(m_screen);
    QCoro::connect(std::move(asked), this, [this, line, tag, screen](bool yes) {
        // The right is asked again at the moment of deleting, not only when the button drew.
        if (!m_context.scope || !documentCardMayDelete(line, currentUserAccess(*m_context.scope)))
            return;
        if (!yes || !screen || !screen->reference())
            return;
        // The wait dialog stays until the removal ends, however it ends.
        auto wait = std::make_shared<WaitDialogHandle>(showWaitDialog(this));
        // The completion is tied to the screen's reference object and not to the page, so closing
        // the page doesn't cut it off before the wait dialog is closed.
        QCoro::connect(removeLineDocument(*screen, line, tag), screen->reference(),
                       [wait](const ApiResult<Trans> &) { wait->close(); });
        // Covers the other ending: if the reference object goes first, the completion above no
        // longer runs. After a normal ending this connection still exists, so `close` may be
        // called a second time on the same handle.
        connect(screen->reference(), &QObject::destroyed, this, [wait] { wait->close(); });
    });
}

QPushButton *TransListPage::retryButton() const
{
    return errorPanel()->retryButton();
}

// The first load waits until the page is really shown, so a section that is not opened asks for no
// lines. A state held from before a rebuild has already started and isn't moved on by merely being
// shown again.
void TransListPage::showEvent(QShowEvent *event)
{
    FeaturePage::showEvent(event);
    if (!m_state.started())
        loadNextPage();
}

// Starts again from the first page with the filter as it stands now. The views aren't cleared
// here; that happens in `showLines` once the state reports its change.
void TransListPage::refresh()
{
    m_state.reload();
}

void TransListPage::loadNextPage()
{
    m_state.loadNextPage();
}

// An error ends the handling: the dialog is shown and nothing is reloaded or opened. Otherwise one
// result may lead to a reload, a toast and a document together. Opening comes last because it can
// take the user away from this page.
void TransListPage::react(const ApiResult<Trans> &result)
{
    const HistoryReaction reaction = historyReaction(result, m_state.tag(), m_table);
    if (!reaction.concerned)
        return;
    if (reaction.error) {
        openErrorMessageDialog(this, *reaction.error);
        return;
    }
    if (reaction.reload)
        refresh();
    if (reaction.toast)
        showResultToast(this, *reaction.toast);
    if (reaction.open)
        open(*reaction.open);
}

// The invoice is addressed by the line's `idRef`, not by the journal line's own id. The test sits
// here because the cards and the grid both end up in this method.
void TransListPage::viewLine(const Trans &line)
{
    if (documentCardMayView(line))
        viewOrderCommand(m_context, line.idRef);
}

void TransListPage::printLine(const Trans &line)
{
    if (m_context.scope)
        printTransactionSource(this, m_context, line, repositorySources(*m_context.scope));
}

// Emits the request before acting on it, so a listener hears of it while this page is still
// current; `OrdersPage` depends on that to leave its route. A document without a route switches to
// the entry pane, where the id isn't passed on. One with a route is pushed with its id as the
// argument, for example 42 for document 42.
void TransListPage::open(const HistoryDocument &document)
{
    Q_EMIT documentRequested(document);
    if (!document.route) {
        setCurrentPage(*m_context.scope, u"entry"_s);
        return;
    }
    if (m_context.router)
        m_context.router->pushNamed(*document.route, {}, QVariant::fromValue(document.id));
}

// ---- The tab ----

HistoryTab::HistoryTab(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"historyTab"_s, Untitled {}, parent)
    , m_screen(watchScreenState(*context.scope, historyScreenStateName(), this))
    , m_sections(historySections(currentUserAccess(*context.scope).editionCode))
    , m_recPayFilter(&pageState<RecPayFilter>(u"recPayFilter"_s, context, this, [] {
                          return std::make_unique<RecPayFilter>();
                      }).filter)
{
    m_pages = new QStackedWidget;
    setBody(m_pages);
    // A page's place in the stack is the number of its section, which `setSection` and `page` rely
    // on. All six are built whatever the edition, so the numbers hold even where a section has no
    // chip. A further section would need its own branch below, because `report` is null otherwise.
    for (int index = 0; index < 6; ++index) {
        const TabTransList section = TabTransList(index);
        QWidget *page = nullptr;
        if (section == TabTransList::ALL)
            page = new TransListPage(context, &historyFilter(*context.scope), buildSectionBar());
        else if (section == TabTransList::RECPAY)
            page = new TransListPage(context, m_recPayFilter, buildSectionBar());
        else {
            // The invoice, cheque and income-and-expense reports under the section chips,
            // without their own title and command menu.
            page = new QWidget;
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            // The income-and-expense list and the cheque reports take the chips as their own
            // header.
            const bool cheques
                = section == TabTransList::CHEQUEREC || section == TabTransList::CHEQUEPAY;
            if (section != TabTransList::INOUT && !cheques)
                column->addWidget(buildSectionBar());
            PageContext inside = context;
            // Gives the embedded report a page key of its own, for example one ending in
            // "#section2" for index 2, so that the reports of this tab don't share one key.
            inside.state.pageKey += u"#section"_s + QString::number(index);
            QWidget *report = nullptr;
            PagedGridView *frame = nullptr;
            if (section == TabTransList::FACTORS) {
                auto *orders = new OrdersReportPage(inside, OrdersReportOptions {.embedded = true});
                frame = orders->frame();
                report = orders;
            } else if (section == TabTransList::CHEQUEREC) {
                report = new ChequeRecReportPage(inside,
                                                 ChequeReportEmbedding {buildSectionBar(), true});
            } else if (section == TabTransList::INOUT) {
                report = new InOutListView(inside, true, buildSectionBar());
            } else if (section == TabTransList::CHEQUEPAY) {
                report = new ChequePayReportPage(inside,
                                                 ChequeReportEmbedding {buildSectionBar(), true});
            }
            // A report that is no `FeaturePage`, or that has no title bar, is left as it is.
            if (auto *embedded = qobject_cast<FeaturePage *>(report); embedded && embedded->titleBar())
                embedded->titleBar()->hide();
            if (frame && frame->menu())
                frame->menu()->hide();
            column->addWidget(report, 1);
        }
        page->setProperty("section", index);
        m_pages->addWidget(page);
    }
    // Comes last because it needs the full stack and the chip groups of all the pages.
    setSection(TabTransList::ALL);
}

// Builds a new bar on each call, since a widget can sit in only one page. The bars are kept in
// step through `m_chipGroups`, which `setSection` goes through.
QWidget *HistoryTab::buildSectionBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"sectionBar"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(bar);
    group->setExclusive(true);
    for (const HistorySection &s : std::as_const(m_sections)) {
        auto *chip = new QToolButton;
        chip->setObjectName(u"section_"_s + enumName(s.section));
        chip->setText(s.label);
        chip->setCheckable(true);
        chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The button id is the section's number, not the chip's position. Where an edition leaves
        // out the cheque chips, the later chips therefore still lead to the right page.
        group->addButton(chip, int(s.section));
        row->addWidget(chip);
    }
    row->addStretch();
    // `idClicked` comes from clicks only, so the chips that `setSection` checks from code don't
    // call it again.
    connect(group, &QButtonGroup::idClicked, this,
            [this](int id) { setSection(TabTransList(id)); });
    m_chipGroups.append(group);
    return bar;
}

// Checks the matching chip in all the bars, so the bar of the page that comes forward already
// shows the right section. The groups are exclusive, so the earlier chip is released by itself. A
// section without a chip is still shown, with the chips left as they were.
void HistoryTab::setSection(TabTransList section)
{
    m_section = section;
    m_pages->setCurrentIndex(int(section));
    for (QButtonGroup *group : std::as_const(m_chipGroups))
        if (QAbstractButton *chip = group->button(int(section)))
            chip->setChecked(true);
}

QWidget *HistoryTab::page(TabTransList section) const
{
    return m_pages->widget(int(section));
}

// Gives null for the report sections, whose page is a plain widget around the report.
TransListPage *HistoryTab::linesPage(TabTransList section) const
{
    return qobject_cast<TransListPage *>(page(section));
}

// ---- The route "orders" ----

OrdersPage::OrdersPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"ordersPage"_s,
                  Tr {u"داواکاریەکان"_s, u"سفارشات"_s, u"Orders"_s}.str(), parent)
    , m_list(new TransListPage(context, &historyFilter(*context.scope), nullptr))
{
    // The list works on the same filter object as the "All" page, so a filter set in one place
    // also applies in the other. Having no section bar, it offers the Filters and View commands.
    setBody(m_list);
    connect(m_list, &TransListPage::documentRequested, this,
            [this](const HistoryDocument &document) {
                // A document with a route is pushed on top and this page stays below it. Only the
                // entry pane, which lies outside this route, requires leaving.
                if (document.route || !router())
                    return;
                // After the line has chosen the entry pane, not while it is choosing it.
                QTimer::singleShot(0, router(), [router = QPointer<Router>(router())] {
                    if (router)
                        router->pop();
                });
            });
}

void OrdersPage::refresh()
{
    m_list->refresh();
}

} // namespace kv
