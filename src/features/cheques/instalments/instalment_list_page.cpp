/*
 * Shows instalment plans, or plans with their items, as a card list or as a grid, and switches
 * between the two. The card page is built once and loads through m_paging, whereas the grid is
 * built anew when it is shown and loads through its own fetch callback. Both read the one filter
 * of the scope, so a search, tab or drawer choice is written there first and the visible view is
 * reloaded after it. Outcomes of actions on a plan arrive through a provider and reload the view
 * on screen. The card delegate measures and paints plan cards, and leaves item rows to the widgets
 * standing on them.
 */
#include "features/cheques/instalments/instalment_list_page.h"

#include "features/cheques/instalments/instalment_item_cards.h"
#include "features/shared_providers.h"

#include "api/field_repositories.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "widgets/in_sight.h"
#include "features/cheques/instalments/instalment_filter.h"
#include "features/cheques/instalments/instalment_grid.h"
#include "features/command_menu.h"
#include "features/grid_screen.h"
#include "features/page_state.h"
#include "features/routes.h"
#include "platform/router/router.h"
#include "widgets/button_row.h"
#include "widgets/grid_columns.h"
#include "widgets/icons.h"
#include "widgets/report_page.h"
#include "widgets/wide_layout.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The card list's commands, in their order.
enum CardCommand { CardFilters, CardSort, CardAdd, CardSms, CardView };
// The grid's own commands before its tabs; Filters, Print, Best Fit, View and Refresh are the
// frame's.
enum GridCommandEntry { GridAdd };

QString addText()
{
    return Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s};
}

} // namespace

// The order of the steps matters: m_paging keeps a pointer to the filter, buildCards() hands the
// raw m_paging pointer to the card model, and showCurrentView() needs the stack, the card page and
// m_state.
InstalmentListPage::InstalmentListPage(const PageContext &context, InstalmentListKind kind,
                                       bool pane, QWidget *parent)
    : FeaturePage(
        context, kind == InstalmentListKind::Plans ? u"InstalmentListPage"_s : u"InstalmentItemsListPage"_s,
        Tr {u"قیستهكان"_s, u"اقساط"_s, u"Instalments"_s}, parent)
    , m_kind(kind)
{
    if (pane && titleBar())
        titleBar()->hide();
    // The two kinds ask for their state under different keys, while filter() depends on the scope
    // alone. Drawer edits, tab and grid rows thus belong to one kind of list, but the applied
    // filter is common to both.
    m_state = &pageState<InstalmentListPageState>(
        kind == InstalmentListKind::Plans ? u"instalmentlist"_s : u"instalmentitemslist"_s, context,
        this, [] { return std::make_unique<InstalmentListPageState>(); });
    m_paging = std::make_unique<InstalmentListPaging>(&filter(), repositoryInstalmentLister());
    // Only the stored value of TABLE opens the grid; any other number opens the cards.
    m_table = ListViewMode(settingValues().transListView) == ListViewMode::TABLE;
    m_views = new QStackedWidget;
    m_cardPage = buildCards();
    m_views->addWidget(m_cardPage);
    setBody(m_views);
    showCurrentView();
}

InstalmentListFilter &InstalmentListPage::filter() const
{
    return instalmentFilter(scope());
}

// The grid stands in a holder widget, and the holder is the page of the stack. After a switch to
// the cards m_grid still points to the hidden grid, so a non-null pointer alone does not mean that
// the grid is shown.
bool InstalmentListPage::showsGrid() const
{
    return m_grid && m_views->currentWidget() == m_grid->parentWidget();
}

// The new mode goes to the settings store, if there is one, and also to the values in memory. The
// constructor reads the latter, so the next list page opens in the mode chosen here.
void InstalmentListPage::toggleView()
{
    m_table = !m_table;
    const int mode = int(m_table ? ListViewMode::TABLE : ListViewMode::TILE);
    if (const auto settings = scope().read(appSettingsProvider))
        settings->setTransListView(mode);
    settingValues().transListView = mode;
    showCurrentView();
}

void InstalmentListPage::showCurrentView()
{
    if (m_table) {
        // A grid shown again is a new one: it starts at "All" and from page 1.
        if (m_grid) {
            // Removing a widget from the stack does not delete it, hence the deleteLater(). The
            // holder owns the grid, the command row and the filter bar, so all three go with it,
            // once control is back in the event loop.
            QWidget *old = m_grid->parentWidget();
            m_views->removeWidget(old);
            old->deleteLater();
            m_grid = nullptr;
            // buildGrid() sets this pointer only for a wide plan list. Without the reset here,
            // selectTab() and openFilters() could reach the bar of the deleted holder.
            m_bar = nullptr;
            m_gridCommands = nullptr;
        }
        buildGrid();
        m_views->setCurrentWidget(m_grid->parentWidget());
    } else {
        m_views->setCurrentWidget(m_cardPage);
        // While the grid is shown restartCards() does nothing, so the cards may be behind the
        // filter by now and have to load again.
        restartCards();
    }
}

QWidget *InstalmentListPage::buildCards()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    CommandMenu::Options options;
    // ButtonRow reports a tap by position, so these entries must keep the order of CardCommand:
    // the fifth entry, View, arrives as 4.
    options.commands = {
        {namedIcon(u"view-filter"_s), Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}, 1},
        {namedIcon(u"view-sort"_s), Tr {u"رێکخستن"_s, u"مرتب سازی"_s, u"Sort"_s}, 1},
        {namedIcon(u"list-add"_s), addText(), 2},
        {namedIcon(u"mail-message"_s), Tr {u"نامە"_s, u"پیامک"_s, u"sms"_s}, 4},
        {namedIcon(u"view-list-details"_s), Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, 3},
    };
    options.backButton = true;
    options.onBack = [this] { handleBack(); };
    // The text is only stored here. m_paging reads it from the filter when page 1 is asked for,
    // and decides there between the plans already loaded and a query.
    options.onSearch = [this](const QString &text) {
        filter().contain = text;
        filter().page = 1;
        restartCards();
    };
    m_cardMenu = new CommandMenu(&scope(), options, page);
    connect(m_cardMenu->commands(), &ButtonRow::tapped, this, &InstalmentListPage::onCardCommand);
    // This serves the grid as well as the cards, but is connected here because this method runs
    // once. In buildGrid() each switch of the view would add one more connection, and one result
    // would be handled several times.
    connect(scope().notifier(instalmentResultProvider), &NotifierBase::changed, this, [this] {
        onInstalmentResult(scope().notifier(instalmentResultProvider)->state());
    });
    column->addWidget(m_cardMenu);
    column->addSpacing(20);
    m_cardModel = new PagedListModel<Instalment>(
        PagedListModel<Instalment>::PageFetcher(
            [paging = m_paging.get()](int page, int size) -> QCoro::Task<ApiResult<QList<Instalment>>> {
                const ApiResult<QList<Instalment>> result = co_await paging->loadPage(page, size);
                // The list gets one general error text for any failure. The specific message stays
                // in the paging object's m_error.
                if (!apiResultHasNoError(result) || !result.data())
                    co_return ApiResultFailure<QList<Instalment>>(pageErrorText());
                co_return result;
            }),
        this);
    m_cards = new PagedListView(page);
    m_cards->setObjectName(u"instalmentCards"_s);
    m_cards->setItemDelegate(new InstalmentCardDelegate(m_cardModel, m_kind, m_cards));
    m_cards->setModel(m_cardModel);
    connect(m_cards, &QListView::clicked, this, [this](const QModelIndex &index) {
        // Rows past recordCount() carry no plan, so record() must not be asked for them. A row
        // with a widget is left to that card's onTap, otherwise one tap could open the plan twice.
        if (index.row() >= m_cardModel->recordCount() || m_cards->indexWidget(index))
            return;
        const qint64 id = m_cardModel->record(index.row()).id;
        openPlan(id);
        restartCards();
    });
    if (m_kind == InstalmentListKind::Items) {
        // A row's height is read from its card once the card stands on it.
        m_cards->setUniformItemSizes(false);
        connect(m_cardModel, &QAbstractItemModel::rowsInserted, this, [this] { placeItemCards(); });
        // A model reset makes the view drop its index widgets, so the cards must be set again.
        // These connections come after setModel() because slots run in the order they were
        // connected: the view first handles the change, and only then are new cards placed.
        connect(m_cardModel, &QAbstractItemModel::modelReset, this, [this] { placeItemCards(); });
        connect(m_cardModel, &QAbstractItemModel::dataChanged, this, [this] { placeItemCards(); });
    }
    column->addWidget(m_cards, 1);
    auto *top = new ScrollTopRefreshButton(page);
    top->setList(m_cards);
    connect(top, &ScrollTopRefreshButton::refreshRequested, this, [this] {
        filter().page = 1;
        restartCards();
    });
    column->addWidget(top, 0, Qt::AlignTrailing);
    return page;
}

// Goes through all loaded records and leaves a row alone when its card already shows an equal
// plan. Rows without a card, or whose plan has changed, get a new one, so the method can be called
// after any change of the model.
void InstalmentListPage::placeItemCards()
{
    bool placed = false;
    for (int row = 0; row < m_cardModel->recordCount(); ++row) {
        const QModelIndex index = m_cardModel->index(row, 0);
        const Instalment &plan = m_cardModel->record(row);
        if (auto *shown = qobject_cast<InstalmentCard *>(m_cards->indexWidget(index));
            shown && shown->plan() == plan)
            continue;
        auto *card = new InstalmentCard(plan);
        // The card takes the tap; the list's own click stays with the rows it paints.
        card->onTap = [this](const Instalment &tapped) {
            openPlan(tapped.id);
            restartCards();
        };
        // The view takes ownership of the card and deletes the one that stood on this index
        // before.
        m_cards->setIndexWidget(index, card);
        placed = true;
    }
    // The rows take the height of their cards.
    if (placed)
        m_cards->doItemsLayout();
}

// Collects the cards from the view itself instead of keeping a second list that could fall out of
// step. The result is empty for the plan list, whose rows have no widgets, and before the card
// list is built.
QList<InstalmentCard *> InstalmentListPage::itemCards() const
{
    QList<InstalmentCard *> out;
    if (!m_cardModel || !m_cards)
        return out;
    for (int row = 0; row < m_cardModel->recordCount(); ++row)
        if (auto *card
            = qobject_cast<InstalmentCard *>(m_cards->indexWidget(m_cardModel->index(row, 0))))
            out << card;
    return out;
}

// Does nothing in grid mode, so callers need not check the mode; showCurrentView() makes up for it
// when the cards return.
void InstalmentListPage::restartCards()
{
    if (m_cardModel && !m_table)
        m_cardModel->refresh();
}

void InstalmentListPage::onCardCommand(int entry)
{
    switch (entry) {
    case CardFilters:
        openFilters();
        break;
    case CardSort:
        break;
    case CardAdd:
        openPlan(std::nullopt);
        break;
    case CardSms:
        // The message page receives the customers of the plans loaded so far, each once, not those
        // of pages still to be fetched.
        if (router())
            pushRoute(*router(), routes::sms, instalmentCustomers(m_cardModel->records()));
        break;
    case CardView:
        toggleView();
        break;
    default:
        break;
    }
}

void InstalmentListPage::buildGrid()
{
    const bool plans = m_kind == InstalmentListKind::Plans;
    // The tab of the state the shared filter lists, which the cards or the other list may
    // have chosen: a grid never shows "All" over late plans only.
    const QList<qint64> &states = filter().statusRefs;
    // A single status from 1 to 3 selects the tab of that value: {2} gives the tab with value 2,
    // while {}, {1, 2} and {4} give All. Only the marked tab is set; the filter stays as it is.
    m_state->tab = states.size() == 1 && states.first() >= 1 && states.first() <= 3
        ? InstalmentTab(states.first())
        : InstalmentTab::All;
    // The plan loader works out the page number from the size of this list. With 40 plans left
    // from an earlier grid and a page size of 20, the new grid would start at page 3.
    m_state->gridPlans.clear();
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);

    auto *header = new QWidget;
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    m_gridCommands = new ButtonRow(header);
    m_gridCommands->setObjectName(u"instalmentGridCommands"_s);
    m_gridCommands->setOptions({.labelsOnWide = true, .padded = false, .endSpace = false});
    headerColumn->addWidget(m_gridCommands);

    ReportPageOptions options;
    options.reportKey = u"instalmentList"_s;
    options.title = title();
    options.store = settingsGridStore(scope().read(appSettingsProvider));
    options.columns = plans ? instalmentPlanGridColumns() : instalmentItemGridColumns();
    // The 20 must agree with planPage in loadInstalmentPlanGridPage(), which sets that size in the
    // request by itself and does not look at these options.
    options.pageSize = plans ? 20 : 100;
    options.showHeader = true;
    options.header = header;
    options.toggleView = [this] { toggleView(); };
    // The frame reloads itself once the drawer was applied.
    options.filterCallback = [this](QWidget *) -> QCoro::Task<bool> {
        co_return co_await openFilters(false);
    };
    // The QPointer turns null when the page is destroyed. The raw state and filter pointers cannot
    // tell that, so after a co_await they are used only once the QPointer was checked.
    const QPointer<QObject> alive(this);
    InstalmentListPageState *state = m_state;
    InstalmentListFilter *shared = &filter();
    options.fetch = [alive, state, shared, plans](ReportPageRequest) -> QCoro::Task<ReportPageResult> {
        // The answer is written back only while the page stands: its state and filter may be
        // gone by then (the window closed while the page was on its way).
        InstalmentListFilter asked = *shared;
        // The loaders work on copies that live in this coroutine's frame. The shared filter and
        // the page's plans change only in the write-back below.
        QList<Instalment> loaded = state->gridPlans;
        if (plans) {
            const ApiResult<InstalmentGridRows> page = co_await loadInstalmentPlanGridPage(
                repositoryInstalmentLister(), &asked, &loaded);
            if (!alive)
                co_return ReportPageResult {{}, true, std::nullopt};
            // The write-back comes before the error check, so page and take match the last request
            // even if it failed. The plan loader adds nothing on failure, and gridPlans then keeps
            // its earlier plans.
            shared->page = asked.page;
            shared->take = asked.take;
            state->gridPlans = loaded;
            if (!apiResultHasNoError(page) || !page.data())
                co_return ReportPageResult {{}, true, errorMessageOf(page)};
            co_return ReportPageResult {page.data()->rows, page.data()->last, std::nullopt};
        }
        const ApiResult<InstalmentGridPage> page
            = co_await fetchInstalmentGridPage(InstalmentRepository(), asked, loaded);
        if (!alive)
            co_return ReportPageResult {{}, true, std::nullopt};
        shared->page = asked.page;
        shared->take = asked.take;
        state->gridPlans = loaded;
        if (!apiResultHasNoError(page) || !page.data())
            co_return ReportPageResult {{}, true, errorMessageOf(page)};
        // A plan can yield several rows here, so the number of rows says nothing about the plans
        // loaded. The end of the list is therefore taken from the fetched page.
        QList<GridRowData> rows;
        for (const Instalment &plan : page.data()->plans)
            rows += buildInstalmentItemGridRows(plan);
        co_return ReportPageResult {rows, page.data()->last, std::nullopt};
    };
    m_grid = new PagedGridView(options, holder);
    m_grid->setObjectName(u"instalmentGrid"_s);
    // The bar needs the command object of the grid, so it is created after the grid and then added
    // to the header the grid already holds. On a narrow screen and in the items list m_bar stays
    // null, and its users test for that.
    if (plans && isWide()) {
        m_bar = new InstalmentFilterBar(&scope(), &m_grid->command(), programCustomerPicker(&scope()),
                                        header);
        headerColumn->addWidget(m_bar);
    }
    column->addWidget(m_grid);
    // Keeps the plans in step with the rows: once the grid drops its rows, the next request must
    // count from an empty list to get page 1.
    connect(m_grid, &PagedGridView::recordsCleared, this, [this] { m_state->gridPlans.clear(); });
    connect(m_grid, &PagedGridView::pageLoaded, this, [this] {
        // Columns are fitted again after each loaded page, since new rows may need other widths,
        // but only in a window narrower than 700.
        if (window() && window()->width() < 700)
            m_grid->run(ReportMenuCommand::BestFit);
    });
    connect(m_gridCommands, &ButtonRow::tapped, this, &InstalmentListPage::onGridCommand);
    connect(m_grid->grid(), &DataGrid::rowActionTriggered, this,
            [this](GridRowAction action, const GridCellContext &cell) {
                if (action != GridRowAction::Edit)
                    return;
                // The row leads back to its plan by id. A row for which no plan is found opens
                // nothing.
                const Instalment *plan = findGridRecordForRow(
                    m_state->gridPlans, cell.row, [](const Instalment &p) { return p.id; });
                if (plan)
                    openPlan(plan->id);
            });
    showGridCommands();
    // The holder is only added to the stack here; showCurrentView() makes it the current page.
    m_views->addWidget(holder);
}

void InstalmentListPage::showGridCommands()
{
    if (!m_gridCommands)
        return;
    // Add stands first and the tabs follow, so tab i has position i + 1. onGridCommand() relies on
    // this when it subtracts 1.
    QList<MenuEntry> entries {{namedIcon(u"list-add"_s), addText(), 3}};
    for (InstalmentTab tab : instalmentTabs(currentProfile().editionCode))
        entries.append({QIcon(), instalmentTabLabel(tab), 5, tab == m_state->tab, true});
    m_gridCommands->setEntries(entries);
}

void InstalmentListPage::onGridCommand(int entry)
{
    if (entry == GridAdd) {
        openPlan(std::nullopt);
        return;
    }
    // The tabs are asked for again with the same edition code as in showGridCommands(), so
    // positions agree: entry 2 is tabs[1], the Late tab. Positions outside the list are ignored.
    const QList<InstalmentTab> tabs = instalmentTabs(currentProfile().editionCode);
    if (entry - 1 < 0 || entry - 1 >= tabs.size())
        return;
    selectTab(tabs[entry - 1]);
}

// The tab is stored before showGridCommands(), which marks the button from m_state->tab. The
// filter is changed before the bar shows it and before the reload, whose fetch copies it.
void InstalmentListPage::selectTab(InstalmentTab tab)
{
    m_state->tab = tab;
    selectInstalmentTab(filter(), tab);
    showGridCommands();
    if (m_bar)
        m_bar->showFilter();
    if (m_grid)
        m_grid->reload();
}

QCoro::Task<bool> InstalmentListPage::openFilters(bool reload)
{
    // The page may be closed while the dialog is open. In that case the answer is returned without
    // touching any member.
    const QPointer<InstalmentListPage> self(this);
    const bool applied = co_await showInstalmentFilterDialog(
        this, &scope(), &m_state->drawerFilter, m_kind == InstalmentListKind::Items,
        programCustomerPicker(&scope()));
    if (!self || !applied)
        co_return applied;
    // Runs only after the edits were applied; a cancelled drawer leaves paging, page number and
    // view untouched.
    m_paging->forgetLoaded();
    filter().page = 1;
    if (m_bar)
        m_bar->showFilter();
    if (reload)
        refresh();
    co_return true;
}

// Without an id the route gets an empty PlanId, which opens the page for a new plan. A page
// without a router ignores the call.
void InstalmentListPage::openPlan(std::optional<qint64> id)
{
    if (!router())
        return;
    pushRoute(*router(), routes::instalment, id ? PlanId(*id) : PlanId());
}

void InstalmentListPage::refresh()
{
    if (m_table && m_grid) {
        filter().page = 1;
        m_grid->reload();
    } else {
        restartCards();
    }
}

// The grid reloads after an update, an addition, a refresh or a removal, whether or not the result
// carries an error. The cards start again only after a refresh or a removal without an error, so
// an addition or update alone leaves them as they are.
void InstalmentListPage::onInstalmentResult(const ApiResult<Instalment> &result)
{
    const ActionType action = result.actionType;
    if (action == ActionType::REFRESH || (action == ActionType::DEL && apiResultHasNoError(result)))
        m_paging->forgetLoaded();
    if (m_table) {
        if (action == ActionType::UPDATE || action == ActionType::ADD
            || action == ActionType::REFRESH || action == ActionType::DEL)
            refresh();
        return;
    }
    if (action == ActionType::REFRESH || (action == ActionType::DEL && apiResultHasNoError(result)))
        restartCards();
}

// ---- cards ----

InstalmentCardDelegate::InstalmentCardDelegate(PagedListModel<Instalment> *model,
                                               InstalmentListKind kind, QObject *parent)
    : PagedItemDelegate(parent)
    , m_model(model)
    , m_kind(kind)
{
}

// For a plan the height comes from the font: three text lines plus 40. With a line height of 16
// this is 88, of which paintRecord() uses 8 outside the card and 12 inside it. An item row without
// a card yet gets the same height until placeItemCards() lays out again.
QSize InstalmentCardDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    // An item's row is as high as the card that stands on it.
    if (m_kind == InstalmentListKind::Items && index.row() < m_model->recordCount())
        if (auto *view = qobject_cast<QAbstractItemView *>(parent()))
            if (QWidget *card = view->indexWidget(index)) {
                // Measured in the look it is shown in.
                card->ensurePolished();
                return {240, card->sizeHint().height()};
            }
    // As wide as the list lets it be: the list gives a card its whole row.
    const int line = option.fontMetrics.height();
    return {240, line * 3 + 40};
}

// Each path returns exactly three lines, also for a plan without items; paintRecord() divides the
// card by that number.
QList<QPair<QString, QString>> InstalmentCardDelegate::cardLines(const Instalment &p,
                                                                 InstalmentListKind kind)
{
    // Figures and dates in the profile's digits; the plan's code as it is, left to right.
    const auto digits = [](const QString &latin) { return toLocalDigits(currentProfile(), latin); };
    QList<QPair<QString, QString>> lines;
    const QString code = p.code.isEmpty() ? QString() : u" - "_s + isolatedCode(p.code);
    // A plan with id 15 and code A7 starts with "#15 - A7"; without a code the dash is left out
    // too.
    lines.append({u"#"_s + digits(QString::number(p.id)) + code, digits(formatDateTime(p.startDate))});
    if (kind == InstalmentListKind::Plans) {
        lines.append({p.customerName, p.info.area + u" - "_s + p.info.floor});
        // An uncompleted plan shows itemCount before countPay: 12 and 5 give "12/5".
        const QString count = p.completed
            ? Tr {u"یه کلاکردن"_s, u"کامل"_s, u"Completed"_s}.str()
            : digits(QString::number(p.itemCount) + u'/' + QString::number(p.countPay));
        lines.append({count, digits(formatAmount(instalmentPaidAmount(p)) + u'/' + formatAmount(p.amount))});
        return lines;
    }
    if (p.items.isEmpty()) {
        lines.append({p.customerName, QString()});
        lines.append({p.description, QString()});
        return lines;
    }
    // Only the first item of the plan is shown. If it is not settled, the last line gives what is
    // still open: 500 with 200 received shows 300.
    const InstalmentItem &first = p.items.first();
    lines.append({p.customerName, digits(formatAmount(first.amount))});
    lines.append({digits(formatDate(first.expireDate)),
                  first.recive ? Tr {u"یه کلاکردن"_s, u"کامل"_s, u"Completed"_s}.str()
                               : digits(formatAmount(first.amount - first.amountRecive))});
    return lines;
}

void InstalmentCardDelegate::paintRecord(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    // An item's row is covered by its InstalmentCard.
    if (index.row() >= m_model->recordCount() || m_kind == InstalmentListKind::Items)
        return;
    const Instalment &plan = m_model->record(index.row());
    painter->save();
    const QRect card = option.rect.adjusted(6, 4, -6, -4);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->setBrush(option.state.testFlag(QStyle::State_MouseOver)
                          ? option.palette.color(QPalette::AlternateBase)
                          : option.palette.color(QPalette::Base));
    painter->drawRoundedRect(card, 6, 6);
    const QList<QPair<QString, QString>> lines = cardLines(plan, m_kind);
    // With a row height of 88 the card is 80 high, and (80 - 12) / 3 gives 22 for each line,
    // enough for text of height 16.
    const int lineHeight = (card.height() - 12) / 3;
    // The painter follows the list's direction: the start is on the right in a right-to-left
    // profile.
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignLeft;
    const Qt::Alignment end = Qt::AlignVCenter | Qt::AlignRight;
    for (int i = 0; i < lines.size(); ++i) {
        QRect r(card.left() + 12, card.top() + 6 + i * lineHeight, card.width() - 24, lineHeight);
        // The text is inset by 12 and the band reaches 6 beyond it, so it ends 6 short of the
        // card's edge on both sides.
        if (i == 1)
            painter->fillRect(r.adjusted(-6, 0, 6, 0), option.palette.color(QPalette::AlternateBase));
        QFont font = option.font;
        if (i == 0)
            font.setBold(true);
        painter->setFont(font);
        painter->setPen(option.palette.color(QPalette::Text));
        // The start text is cut to half the width to leave room for the end text, which is drawn
        // in the same rectangle and is not shortened.
        painter->drawText(r, start, option.fontMetrics.elidedText(lines[i].first, Qt::ElideRight, r.width() / 2));
        painter->setPen(option.palette.color(QPalette::Link));
        painter->drawText(r, end, lines[i].second);
    }
    painter->restore();
}

} // namespace kv
