/*
 * Shows invoices with their profit and loss, as a paged grid or as cards under summary figures,
 * and lets a caller pick invoices from the same page in a modal dialog. An applied filter is
 * copied into two requests, one for the invoice list and one for the statistics, and then the
 * views reload. The chosen status goes straight into the list request and is untouched by an
 * apply. Fetch and apply callbacks hold the page's state through a shared pointer, so it outlives
 * a closed page while they exist. Coroutines that touch widgets check after each wait that the
 * page is still there.
 */
#include "features/reports/orders_report.h"
#include "widgets/signal_answer.h"

#include "api/access_rights.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "models/trans_type.h"
#include "models/trans_type_filter.h"
#include "features/grid_screen.h"
#include "features/invoices/lists/order_commands.h"
#include "features/invoices/lists/order_rows.h"
#include "features/reports/statistics_report.h"
#include "widgets/grid_columns.h"
#include "widgets/report_filter_dialogs.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"
#include "api/catalogue_operations.h"
#include "api/error_decoding.h"
#include "api/statistics_loader.h"
#include "core/app_settings.h"
#include "features/reports/sales_report_cards.h"
#include "widgets/icons.h"
#include "widgets/item_list_sheet.h"
#include "widgets/menu_tile.h"
#include "widgets/messages.h"
#include "widgets/report_command_menu.h"

#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The wordings stand in the order Kurdish, Persian, English, as in each Tr of this file. The
// result is a plain string, so a title already handed to a widget does not follow a later language
// change by itself.
QString reportTitle()
{
    return Tr {u"ڕاپۆرتی وەسڵه کان ، قازانج و زەرەر"_s, u"گزارش فاکتور ، سود و زیان"_s,
               u"Profit & Loss Report"_s};
}

// A narrow number column whose pattern groups thousands, so 12345 reads 12,345. ratioColumn builds
// on it, so a change to the width or pattern here reaches the currency ratios too.
GridColumn idColumn(const QString &field, const QString &title, bool hidden)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.type = GridColumnType::Number;
    c.numberPattern = u"#,###"_s;
    c.width = 70;
    c.minWidth = 60;
    c.hidden = hidden;
    return c;
}

// Type and width stay at the GridColumn defaults; a caller that needs local digits wraps the
// result in localDigitsColumn.
GridColumn textColumn(const QString &field, const QString &title, bool hidden)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.hidden = hidden;
    return c;
}

// Starts hidden, and adds a sum in the footer to what idColumn gives.
GridColumn ratioColumn(const QString &field, const QString &title)
{
    GridColumn c = idColumn(field, title, true);
    c.footer = GridFooterKind::Sum;
    return c;
}

} // namespace

// Takes the column by value and returns the changed copy, so it can wrap another builder in one
// expression. It replaces any formatter the column had.
GridColumn localDigitsColumn(GridColumn column)
{
    // The profile is looked up on each call rather than captured, so the digits follow the profile
    // current when the cell is formatted. An invalid or null value becomes an empty string.
    column.formatter = [](const QVariant &v) {
        return toLocalDigits(currentProfile(), v.isValid() && !v.isNull() ? v.toString() : QString());
    };
    return column;
}

// Walks the label map rather than the list of kinds, so the choices come in the order of the map's
// keys. A label with no kind behind it, or with a kind outside the invoice list, is left out.
QStringList invoiceKindChoices()
{
    const QList<TransType> invoices = transTypesForFilter(TabTransList::FACTORS);
    QStringList out;
    const KindLabelMap &labels = transTypeByLabel();
    for (const QString &label : labels.keys()) {
        const std::optional<TransType> kind = labels.value(label);
        if (kind && invoices.contains(*kind))
            out.append(label);
    }
    return out;
}

// The right is asked on the Flags kind and not on an invoice kind, so one answer decides the
// profit and loss columns for the whole report, whatever kinds it lists.
bool mayReadProfit()
{
    return hasAccess(TransType::Flags, Act::Read, true);
}

// Gives 25 columns with the profit right and 23 without. The row actions column has to stay first:
// the page's constructor sets the offered actions on columns[0].
QList<GridColumn> ordersReportColumns(bool withProfit)
{
    const QString id = Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s};
    const QString customer = Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
    const QString date = Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s};
    QList<GridColumn> columns;
    columns.append(buildRowActionsGridColumn(GridRowAction::View | GridRowAction::Edit
                                             | GridRowAction::Delete | GridRowAction::Print));
    columns.append(idColumn(u"id"_s, id, false));
    // The title joins two words already translated, "ID Customer" in English, which tells it apart
    // from the invoice's own "ID".
    columns.append(idColumn(u"customerId"_s, id + u' ' + customer, true));
    columns.append(textColumn(u"customerName"_s, customer, false));
    columns.append(textColumn(u"orderStatus"_s,
                              Tr {u"جۆری داوکاری"_s, u"وضعیت سفارش"_s, u"Order Status"_s}, false));
    columns.append(textColumn(u"type"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, false));
    columns.append(localDigitsColumn(textColumn(u"date"_s, date, false)));
    // The explicit str() turns the translated word into a string before the joining; the English
    // title comes out as "Settlement Date".
    columns.append(localDigitsColumn(textColumn(u"settlementDate"_s,
                                                Tr {u" یەکلاکردنەوە"_s, u"تسویه"_s, u"Settlement"_s}.str()
                                                    + u' ' + date,
                                                false)));
    columns.append(textColumn(u"paymentMethod"_s,
                              Tr {u"شێوازی پارەدان"_s, u"نحوه تسویه"_s, u"Payment Method"_s}, true));
    columns.append(textColumn(
        u"deliveryMethod"_s, Tr {u"شێوازی گەیاندن"_s, u"نحوه تحویل"_s, u"Delivery Method"_s}, true));
    columns.append(
        buildNumberGridColumn(u"tax"_s, Tr {u"خستنەسەر"_s, u"ارزش افزوده"_s, u"Tax"_s}, true));
    columns.append(buildNumberGridColumn(
        u"sumPrice"_s, Tr {u"کۆی گشتی نرخ"_s, u"جمع فاکتور"_s, u"Sum Price"_s}, false));
    // Without the right both columns are missing from the list, not merely hidden, so the grid has
    // nothing it could unhide.
    if (withProfit) {
        columns.append(
            buildNumberGridColumn(u"profit"_s, Tr {u"قازانج"_s, u"سود"_s, u"Profit"_s}, false));
        columns.append(
            buildNumberGridColumn(u"loss"_s, Tr {u"زەرەر"_s, u" ضرر"_s, u"loss"_s}, false));
    }
    columns.append(buildNumberGridColumn(
        u"realsum"_s, Tr {u"کۆی ڕاستەقینە"_s, u"قابل پرداخت"_s, u"Real sum"_s}, false));
    columns.append(
        buildNumberGridColumn(u"discount"_s, Tr {u"داشکان"_s, u"تخفیف"_s, u"discount"_s}, true));
    columns.append(buildNumberGridColumn(u"recAmount"_s,
                                         Tr {u"وەرگیراو"_s, u"دریافتی"_s, u"Recive"_s}, false));
    columns.append(buildNumberGridColumn(
        u"remainAmount"_s, Tr {u"بڕی ماوە"_s, u"باقیمانده"_s, u"Remain"_s}, false));
    columns.append(buildNumberGridColumn(
        u"visitorAmount"_s, Tr {u"بيی مەندوب"_s, u"سهم ویزیتور"_s, u"Visitor Amount"_s}, true));
    columns.append(localDigitsColumn(textColumn(
        u"visitorRef"_s, Tr {u"ئاماژەی سەردانکەر "_s, u"مرجع ویزیتور"_s, u"Visitor Ref"_s}, true)));
    columns.append(
        textColumn(u"visitorName"_s, Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}, false));
    columns.append(
        textColumn(u"currencyName"_s, Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s}, true));
    columns.append(
        ratioColumn(u"currencyRatioM"_s, Tr {u"لێکدان"_s, u"ضرب"_s, u"Multiplication"_s}));
    columns.append(ratioColumn(u"currencyRatioD"_s, Tr {u"دابەشکردن"_s, u"تقسیم"_s, u"Division"_s}));
    columns.append(
        textColumn(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}, false));
    return columns;
}

// The kind list named here is the one invoiceKindChoices draws its labels from; the two have to
// change together.
ReportFilter ordersReportFilter()
{
    return ReportFilter(true, true, false, true, int(TabTransList::FACTORS), false);
}

// Overwrites the range, customer, visitor and kinds of the list request and leaves its statusId
// alone, so a chosen status still holds after an apply. With no customer and the single kind Sell,
// the request ends up with page 0, customerRef 0 and typeRefs holding just Sell.
void applyReportFilterToOrders(const ReportFilter &from, OrderListFilter &to)
{
    to.page = 0;
    to.dateRange = from.dateRange;
    to.customerRef = from.customerId.value_or(0);
    to.visitorRef = from.visitorId.value_or(0);
    // The target keeps its kinds between applies; without the clear, a second apply would add to
    // the first one's kinds.
    to.typeRefs.clear();
    for (const int kind : from.kinds)
        to.typeRefs.append(TransType(kind));
}

// Can only take Delete away. An action missing from the offered set stays missing, whatever rights
// the user has.
GridRowActions ordersReportRowActions(const Order &order, GridRowActions offered)
{
    if (!hasAccess(order.type, Act::Delete))
        offered &= ~GridRowActions(GridRowAction::Delete);
    return offered;
}

// A missing id is stored as 0. The page goes back to 0 because the old page number belonged to a
// list narrowed differently.
void setOrdersReportStatus(OrderListFilter &filter, std::optional<qint64> id)
{
    filter.page = 0;
    filter.statusId = id.value_or(0);
}

// The starting request for the summary figures: the current day, with sales and pre-sales. A later
// apply replaces the day with the range of the filter view.
StatisticsFilter ordersReportStatisticsFilter()
{
    return initStatisticsFilter(DateRangeArgsType::thisDay, {InfoType::Sell, InfoType::PreSell});
}

// Copies range, customer and visitor, and keeps the info types already in the request. The chosen
// kinds and the status are not passed on, so they do not change the figures.
void applyReportFilterToOrdersStatistics(const ReportFilter &from, StatisticsFilter &to)
{
    to.range = from.dateRange;
    to.customerRef = from.customerId.value_or(0);
    to.visitorRef = from.visitorId.value_or(0);
}

OrdersReportPage::OrdersReportPage(const PageContext &context, QWidget *parent)
    : OrdersReportPage(context, OrdersReportOptions {}, parent)
{
}

// Builds both views once and keeps them in a stack. The order matters: the state gets its pages,
// settings and mode first, since the options and callbacks below read them, and the status tiles
// and showMode come last, since they need the layouts, the cards and the stack.
OrdersReportPage::OrdersReportPage(const PageContext &context, OrdersReportOptions pageOptions,
                                   QWidget *parent)
    : FeaturePage(context, u"OrdersReportPage"_s, reportTitle(), parent)
    , m_options(pageOptions)
{
    // Without a scope there is no shared filter and the pages are handed null; the settings then
    // stay as the state had them.
    FilterHolder<OrderListFilter> *shared
        = context.scope ? context.scope->notifier(orderListFilterProvider) : nullptr;
    m_state->pages = std::make_unique<OrderGridPages>(shared);
    if (context.scope)
        m_state->settings = context.scope->read(appSettingsProvider);
    m_state->mode = ListViewMode(settingValues().transListView);
    // A kept mode wins over the setting read just above. The pointer is stored because toggleView
    // writes the new mode back through it.
    if ((m_keptMode = keptReportViewMode(u"ordersReportView"_s, context, this)))
        m_state->mode = *m_keptMode;
    // The view's filter starts with the kinds the list already asks for. Applying rebuilds
    // typeRefs from these kinds, so an empty start would drop them at the first apply.
    for (const TransType kind : m_state->pages->filter().typeRefs)
        m_state->filter.kinds.append(int(kind));

    const ReportViewPickers pickers = reportServicePickers(context.scope);
    ReportViewOptions bar;
    bar.filter = &m_state->filter;
    bar.barLayout = true;
    bar.pickers = pickers;
    bar.typeLabels = invoiceKindChoices();
    // Captures the state and not the page: this step only copies values between filters and needs
    // no widget. The reload that does need widgets is in onApplied.
    bar.onApply = [state = m_state] {
        applyReportFilterToOrders(state->filter, state->pages->filter());
        applyReportFilterToOrdersStatistics(state->filter, state->statistics);
    };
    bar.onApplied = [this] { onApplied(); };
    m_bar = new ReportView(bar);
    // Above the grid: the status tile over the whole row, then the filter bar.
    auto *gridHeader = new QWidget;
    auto *gridHeaderColumn = new QVBoxLayout(gridHeader);
    gridHeaderColumn->setContentsMargins(0, 0, 0, 0);
    m_gridStatusHost = new QVBoxLayout;
    gridHeaderColumn->addLayout(m_gridStatusHost);
    gridHeaderColumn->addWidget(m_bar);

    // The commands get the surrounding widget from the context when there is one, otherwise the
    // page itself.
    QWidget *host = context.parent ? context.parent : this;
    const OrderCommands commands = orderCommands(context, host, OrderCommandSurface::OrdersGrid);
    QList<GridColumn> columns = ordersReportColumns(mayReadProfit());
    columns[0].rowActions = commands.gridActions();
    // Delete only on the invoices whose kind the user may delete; the removal checks again.
    columns[0].rowActionsOf = [state = m_state](const GridRowData &row) {
        // The full set is the starting point for each row. A row whose record is not found loses
        // Delete as well, since its kind, and so the right to it, cannot be known.
        const GridRowActions all = GridRowAction::View | GridRowAction::Edit
                                   | GridRowAction::Delete | GridRowAction::Print;
        const std::optional<Order> order = state->pages->recordOf(row);
        return order ? ordersReportRowActions(*order, all) : all & ~GridRowActions(GridRowAction::Delete);
    };

    ReportPageOptions options;
    options.reportKey = u"OrderReport"_s;
    options.title = m_options.embedded ? QString() : reportTitle();
    options.store = settingsGridStore(m_state->settings);
    options.columns = columns;
    options.showHeader = true;
    options.header = gridHeader;
    // Holding the state here keeps the pages alive for as long as the grid's options keep this
    // callback, even after the page's own pointer is gone.
    options.fetch = [state = m_state](ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        return state->pages->fetcher()(request);
    };
    options.filterCallback = [this](QWidget *dialogHost) { return openFilterDialog(dialogHost); };
    options.toggleView = [this] { toggleView(); };
    options.showConfirmButton = m_options.pickerMode;
    // The rows passed in are ignored: confirmPick reads the ticks itself, so the grid and the
    // cards confirm through the same path.
    options.onConfirm = [this](const QList<GridRowData> &) { confirmPick(); };
    m_frame = new PagedGridView(options);
    if (m_options.embedded && m_frame->menu())
        m_frame->menu()->hide();
    connectOrderGridCommands(m_frame->grid(), m_state->pages.get(), commands);

    // The cards: 20 invoices a page under the day's figures.
    const OrderCommands cardCommands = orderCommands(context, host, OrderCommandSurface::OrderCard);
    m_cards = new OrderCardList(
        [state = m_state](int page, int take) -> QCoro::Task<ApiResult<QList<Order>>> {
            // A copy, so the page and size the cards ask for do not leak into the shared filter,
            // which the grid uses too. Kinds, range, customer and status are read afresh on each
            // request.
            OrderListFilter asked = state->pages->filter();
            asked.page = page;
            asked.take = take;
            co_return co_await listOrderPage(asked);
        },
        [this, cardCommands](const Order &order) -> QWidget * {
            OrderCardOptions o;
            o.pickerMode = m_options.pickerMode;
            o.mayDelete = hasAccess(order.type, Act::Delete);
            auto *card = new OrderReportRowCard(order, o);
            // The order and the commands are captured by copy, so the handler does not depend on
            // the reference the builder was given. A name that matches no branch, or a command
            // that is not set, does nothing.
            connect(card, &ReportRowCard::actionPressed, this,
                    [cardCommands, order](const QString &name) {
                        if (name == u"details"_s && cardCommands.view)
                            cardCommands.view(order);
                        else if (name == u"edit"_s && cardCommands.edit)
                            cardCommands.edit(order);
                        else if (name == u"print"_s && cardCommands.print)
                            cardCommands.print(order);
                        // The removal asks for the right again when it runs.
                        else if (name == u"delete"_s && cardCommands.remove
                                 && hasAccess(order.type, Act::Delete))
                            cardCommands.remove(order);
                    });
            return card;
        });
    auto *cardHeader = new QWidget;
    auto *cardHeaderColumn = new QVBoxLayout(cardHeader);
    cardHeaderColumn->setContentsMargins(0, 0, 0, 0);
    m_cardStatusHost = new QVBoxLayout;
    cardHeaderColumn->addLayout(m_cardStatusHost);
    cardHeaderColumn->addSpacing(10);
    m_summary = new QWidget(cardHeader);
    m_summary->setObjectName(u"ordersSummary"_s);
    m_summaryLayout = new QVBoxLayout(m_summary);
    m_summaryLayout->setContentsMargins(0, 5, 0, 5);
    cardHeaderColumn->addWidget(m_summary);
    ReportCardPageOptions cardOptions;
    cardOptions.title = m_options.embedded ? QString() : reportTitle();
    cardOptions.list = m_cards;
    cardOptions.header = cardHeader;
    cardOptions.filters = [this] { runCardFilters(); };
    cardOptions.refresh = [this] { m_cards->reload(); };
    cardOptions.toggleView = [this] { toggleView(); };
    cardOptions.scrollRefresh = [this] {
        m_state->pages->filter().page = 1;
        m_cards->reload();
    };
    // The confirm callback is set in picker mode alone; otherwise it stays at its default.
    if (m_options.pickerMode)
        cardOptions.confirm = [this] { confirmPick(); };
    m_cardPage = new ReportCardPage(cardOptions);
    // Embedded in another screen, the page drops its own menu, heading and title bar, as the
    // grid's menu was hidden above.
    if (m_options.embedded) {
        m_cardPage->menu()->hide();
        m_cardPage->heading()->hide();
    }

    m_views = new QStackedWidget;
    m_views->addWidget(m_frame);
    m_views->addWidget(m_cardPage);
    setBody(m_views);
    if (m_options.embedded && titleBar())
        titleBar()->hide();
    showStatusTiles();
    showMode();
}

// The cast filters out list widgets that are not order cards, so the result may be shorter than
// the list of widgets.
QList<OrderReportRowCard *> OrdersReportPage::orderCards() const
{
    QList<OrderReportRowCard *> out;
    for (QWidget *w : m_cards->cardWidgets())
        if (auto *card = qobject_cast<OrderReportRowCard *>(w))
            out.append(card);
    return out;
}

// Asks the stack and not the stored mode, so it tells what is on screen now.
bool OrdersReportPage::showsGrid() const
{
    return m_views->currentWidget() == m_frame;
}

void OrdersReportPage::showMode()
{
    const bool grid = m_state->mode == ListViewMode::TABLE;
    m_views->setCurrentWidget(grid ? static_cast<QWidget *>(m_frame) : m_cardPage);
    // The cards and their figures are loaded when they come into view. refresh and onApplied rely
    // on this and skip them while the grid shows; the grid is not reloaded here, so those two
    // reload it even while it is hidden.
    if (!grid) {
        m_cards->reload();
        loadSummary();
    }
}

void OrdersReportPage::toggleView()
{
    m_state->mode = toggledListViewMode(m_state->mode);
    if (m_keptMode)
        *m_keptMode = m_state->mode;
    showMode();
}

// The same tile serves both views. It can be cleared only while a status is chosen.
MenuTile *OrdersReportPage::buildStatusTile()
{
    MenuTile::Options o;
    o.title = Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s};
    o.value = m_state->statusName;
    o.clearable = m_state->statusName.has_value();
    o.icon = materialIcon(0xe8e8);
    o.direction = currentProfile().textDirection;
    auto *tile = new MenuTile(o);
    tile->setObjectName(u"orderStatusTile"_s);
    connect(tile, &MenuTile::tapped, this, [this] { pickStatus(); });
    connect(tile, &MenuTile::cleared, this, [this] { chooseStatus(std::nullopt); });
    return tile;
}

// Needs both host layouts in place. On the first call, and after chooseStatus has set the pointers
// to null, the deletes have nothing to do.
void OrdersReportPage::showStatusTiles()
{
    // A tile shows its value as it is made: a new choice makes both anew.
    delete m_gridStatus;
    delete m_cardStatus;
    m_gridStatus = buildStatusTile();
    m_cardStatus = buildStatusTile();
    m_gridStatusHost->addWidget(m_gridStatus);
    m_cardStatusHost->addWidget(m_cardStatus);
}

// Null means no status. The name is kept beside the filter because the filter holds just the id
// and the tile has to show a name.
void OrdersReportPage::chooseStatus(std::optional<Itemgroup> status)
{
    setOrdersReportStatus(m_state->pages->filter(),
                          status ? std::optional<qint64>(status->id) : std::nullopt);
    m_state->statusName = status ? std::optional<QString>(status->name) : std::nullopt;
    // The tile that was pressed goes later: it may be the sender.
    for (MenuTile *tile : {m_gridStatus, m_cardStatus}) {
        // Deletion waits for the event loop, so the old tile is hidden to keep it from showing
        // next to the new one until then.
        tile->hide();
        tile->deleteLater();
    }
    // Setting the pointers to null keeps showStatusTiles from deleting at once the very tiles that
    // were just left for later.
    m_gridStatus = m_cardStatus = nullptr;
    showStatusTiles();
    refresh();
}

// Asks the server for the statuses on each tap, so the sheet shows the present list. The chosen
// one ends in chooseStatus; closing the sheet without a choice changes nothing.
QCoro::Task<void> OrdersReportPage::pickStatus()
{
    // The page may be closed during the wait. The guard turns null then, and the coroutine ends
    // before it touches a member.
    QPointer<OrdersReportPage> self(this);
    ListQueryArgs args(100);
    args.type = int(ItemgroupPart::Factors);
    const ApiResult<QList<Itemgroup>> answer = co_await ItemGroupRemoteSource().list(args);
    if (!self)
        co_return;
    // The statuses are not what the page shows: their failure is a message, the list stays.
    if (!apiResultHasNoError(answer) || !answer.data()) {
        showResultToast(this, errorMessageOf(answer));
        co_return;
    }
    QList<QWidget *> tiles;
    for (const Itemgroup &status : *answer.data()) {
        MenuTile::Options o;
        o.title = status.name;
        o.direction = currentProfile().textDirection;
        auto *tile = new MenuTile(o);
        tile->setObjectName(u"orderStatusChoice"_s);
        // The status is copied into the handler, since the answer it came from is gone once this
        // coroutine ends. The sheet is closed before the page rebuilds its tiles and reloads.
        connect(tile, &MenuTile::tapped, this, [this, status, tile] {
            tile->window()->close();
            chooseStatus(status);
        });
        tiles.append(tile);
    }
    // An empty but successful answer still opens the sheet, with a label in place of the choices,
    // so the tap visibly does something.
    if (tiles.isEmpty()) {
        auto *none = new QLabel(Tr {u"هیچ داتایەک نییە"_s, u"داده‌ای وجود ندارد"_s, u"No data"_s});
        none->setAlignment(Qt::AlignCenter);
        tiles.append(none);
    }
    showItemListSheet(this, tiles);
}

void OrdersReportPage::onApplied()
{
    m_frame->reload();
    if (!showsGrid()) {
        m_cards->reload();
        loadSummary();
    }
}

// Opens a second view over the same filter object as the bar, with the same apply step. It sets no
// onApplied, so reloading is left to the caller, which learns from the result whether the dialog
// was confirmed.
QCoro::Task<bool> OrdersReportPage::openFilterDialog(QWidget *host)
{
    ReportViewOptions form;
    form.filter = &m_state->filter;
    form.pickers = reportServicePickers(context().scope);
    form.typeLabels = invoiceKindChoices();
    form.onApply = [state = m_state] {
        applyReportFilterToOrders(state->filter, state->pages->filter());
        applyReportFilterToOrdersStatistics(state->filter, state->statistics);
    };
    co_return co_await showOrderItemsReportFilterDialog(host, new ReportView(form));
}

QCoro::Task<void> OrdersReportPage::runCardFilters()
{
    QPointer<OrdersReportPage> self(this);
    const bool confirmed = co_await openFilterDialog(this);
    // A dismissed dialog leaves the cards and figures as they are, without a new request.
    if (!self || !confirmed)
        co_return;
    m_state->pages->filter().page = 1;
    m_cards->reload();
    loadSummary();
}

// Collects from the visible view only; ticks made in the other view do not count. The signal is
// sent even when nothing is ticked, with an empty list.
QList<Order> OrdersReportPage::confirmPick()
{
    QList<Order> picked;
    if (showsGrid()) {
        // Grid rows carry display values, so each checked row is traced back to its invoice; a row
        // whose record is no longer held is skipped.
        for (const GridRowData &row : m_frame->grid()->model()->checkedRows())
            if (const std::optional<Order> order = m_state->pages->recordOf(row))
                picked.append(*order);
    } else {
        // Looks at the cards built so far, so an invoice on a page not yet loaded cannot be among
        // the picked.
        for (OrderReportRowCard *card : orderCards())
            if (card->isTicked())
                picked.append(card->order());
    }
    Q_EMIT ordersPicked(picked);
    return picked;
}

// Fetches the figures with the statistics request and rebuilds the summary from the answer. A
// failure puts a label in the summary and leaves the cards below alone.
QCoro::Task<void> OrdersReportPage::loadSummary()
{
    QPointer<OrdersReportPage> alive(this);
    const ApiResult<QList<StatisticsItem>> result
        = co_await loadStatistics(m_state->statistics, m_state->settings);
    if (!alive)
        co_return;
    // Cleared after the answer and not before the wait: the old figures stay visible meanwhile,
    // and when two loads overlap each empties the layout before filling it, so tiles do not pile
    // up. The layout item and its widget are separate objects, hence two deletes.
    while (QLayoutItem *item = m_summaryLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!apiResultHasNoError(result) || !result.data()) {
        auto *failed = new QLabel(Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s});
        failed->setObjectName(u"ordersSummaryFailed"_s);
        failed->setAlignment(Qt::AlignCenter);
        m_summaryLayout->addWidget(failed);
        co_return;
    }
    auto *row = new QWidget;
    auto *tiles = new QHBoxLayout(row);
    tiles->setContentsMargins(0, 0, 0, 0);
    for (const StatisticsItem &item : *result.data()) {
        SummaryTileData data;
        data.value = item.valueStr;
        data.caption = item.label;
        data.count = item.count;
        tiles->addWidget(new ReportSummaryTile(data));
    }
    m_summaryLayout->addWidget(row);
}

// Runs the same reloads as onApplied, without touching the filter first.
void OrdersReportPage::refresh()
{
    m_frame->reload();
    if (!showsGrid()) {
        m_cards->reload();
        loadSummary();
    }
}

// In picker mode going back rejects the dialog. That finishes it without ordersPicked, so the
// waiting caller gets an empty list. Outside a dialog, or without picker mode, the usual page
// handling applies.
void OrdersReportPage::handleBack()
{
    if (auto *dialog = qobject_cast<QDialog *>(window()); dialog && m_options.pickerMode) {
        dialog->reject();
        return;
    }
    FeaturePage::handleBack();
}

// Returns the picked invoices, or an empty list both when the dialog is dismissed and when it is
// confirmed with nothing ticked; the caller cannot tell these apart.
QCoro::Task<QList<Order>> pickInvoicesFromOrdersReport(PageContext context)
{
    QWidget *over = context.window ? context.window : context.parent;
    // Owned by the window below it, which may be destroyed while the picker is open; the guarded
    // pointer shows that afterwards.
    QPointer<QDialog> dialog = new QDialog(over ? over->window() : nullptr);
    dialog->setObjectName(u"ordersPickerDialog"_s);
    dialog->setWindowTitle(reportTitle());
    dialog->setLayoutDirection(currentProfile().textDirection);
    dialog->setModal(true);
    dialog->resize(960, 640);
    // Sales invoices, as the distribution hands them over; the report's own kinds come back
    // once the picker closes.
    QPointer<FilterHolder<OrderListFilter>> shared
        = context.scope ? context.scope->notifier(orderListFilterProvider) : nullptr;
    const QList<TransType> kindsBefore = shared ? shared->value.typeRefs : QList<TransType>();
    // Has to happen before the page is built, because its constructor copies these kinds into the
    // view's filter.
    if (shared)
        shared->value.typeRefs = {TransType::Sell};
    PageContext inner = context;
    inner.parent = dialog;
    auto *page = new OrdersReportPage(inner, OrdersReportOptions {.pickerMode = true}, dialog);
    // Assigned and not appended, so Sell stands there once, whatever the constructor copied.
    page->reportFilter().kinds = {int(TransType::Sell)};
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    // The result lives in a shared pointer held by both this coroutine and the signal handler, so
    // it does not depend on the dialog's lifetime.
    auto picked = std::make_shared<QList<Order>>();
    QObject::connect(page, &OrdersReportPage::ordersPicked, dialog,
                     [picked, d = dialog](const QList<Order> &orders) {
                         *picked = orders;
                         // The list is stored before accept, because accepting finishes the dialog
                         // and that ends the wait below.
                         if (d)
                             d->accept();
                     });
    dialog->open();
    co_await answerOf(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    // The shared filter may have gone during the wait. The page returns to 0 because a page number
    // reached in the picker means nothing for the restored kinds.
    if (shared) {
        shared->value.typeRefs = kindsBefore;
        shared->value.page = 0;
    }
    co_return *picked;
}

} // namespace kv
