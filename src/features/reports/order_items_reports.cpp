/*
 * Lists order lines, one by one or added up per product, in a grid or as cards. The base page does
 * the work; the two classes at the end pass an aggregation of 0 or 1, which picks the columns, the
 * row builder and the card type. The filter dialog works on m_state->filter, and applying it
 * copies the choice into the query filter of m_state->pages, from which the cards build their
 * requests too. That query filter can be shared with other pages through orderItemsFilterProvider,
 * so the page sets its own aggregation before the first request and clears the invoice ids when it
 * is destroyed.
 */
#include "features/reports/order_items_reports.h"

#include "api/api_environment.h"
#include "api/repository_rule.h"
#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/grid_screen.h"
#include "features/invoices/lists/order_commands.h"
#include "features/invoices/lists/order_rows.h"
#include "features/reports/orders_report.h"
#include "features/reports/sales_report_cards.h"
#include "features/reports/statistics_report.h"
#include "localdb/stores/product_catalog.h"
#include "models/connection_state.h"
#include "widgets/grid_columns.h"
#include "widgets/report_filter_dialogs.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"
#include "widgets/setting_tiles.h"

#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The base of the id and count columns. It sets no formatter and no footer, so an id column is not
// summed; countColumn adds both.
GridColumn plainNumber(const QString &field, const QString &title, bool hidden = false)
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

GridColumn text(const QString &field, const QString &title, bool hidden = false)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.hidden = hidden;
    return c;
}

// A count: "#,###", 70 wide, its sum in the footer.
GridColumn countColumn(const QString &field, const QString &title)
{
    GridColumn c = plainNumber(field, title);
    c.formatter = [](const QVariant &v) { return formatNumber(v.toDouble()); };
    c.footer = GridFooterKind::Sum;
    return c;
}

// A price: the profile's amounts, no footer (a sum of prices means nothing).
GridColumn amountColumn(const QString &field, const QString &title)
{
    GridColumn c = buildNumberGridColumn(field, title, false);
    c.footer = GridFooterKind::None;
    return c;
}

QString goods()
{
    return Tr {u"بەرهەم"_s, u"کالا"_s, u"Goods"_s};
}

// One signed result is shown in two columns; buildOrderItemsAggGridRow splits it by its sign.
void appendProfit(QList<GridColumn> &columns)
{
    columns.append(buildNumberGridColumn(u"profit"_s, Tr {u"قازانج"_s, u"سود"_s, u"Profit"_s}, false));
    columns.append(buildNumberGridColumn(u"loss"_s, Tr {u"زەرەر"_s, u" ضرر"_s, u"loss"_s}, false));
}

GridColumn discount()
{
    return buildNumberGridColumn(u"discount"_s, Tr {u"داشکان"_s, u"تخفیف"_s, u"discount"_s}, false);
}

GridColumn visitorAmount()
{
    return buildNumberGridColumn(u"visitorAmount"_s,
                                 Tr {u"بيی مەندوب"_s, u"سهم ویزیتور"_s, u"Visitor Amount"_s}, false);
}

bool serverAnswers()
{
    // Both tests are needed: a reachable server is still not asked in offline mode. The callbacks
    // call this for each request, so a change of connection counts from the next page on.
    return connectionState().serverReachable.value() && currentWorkMode() != WorkMode::Offline;
}

} // namespace

QString orderItemsReportTitle()
{
    return Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}.str() + u' '
           + Tr {u"کڕین و فرۆش"_s, u"خرید و فروش"_s, u"Buy and Sell"_s}.str();
}

QList<GridColumn> orderItemsAggColumns(bool withProfit)
{
    QList<GridColumn> columns;
    columns.append(buildRowActionsGridColumn(GridRowAction::View | GridRowAction::Edit));
    columns.append(plainNumber(u"productRef"_s,
                               Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}.str() + u' ' + goods()));
    columns.append(text(u"productName"_s, goods()));
    columns.append(plainNumber(u"id"_s, Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s}));
    columns.append(countColumn(u"quantity"_s, Tr {u"ژمارە"_s, u"تعداد"_s, u"Count"_s}));
    columns.append(text(u"unitsStr"_s, Tr {u"unitsStr"_s, u"واحد بسته بندی"_s, u"unitsStr"_s}));
    columns.append(amountColumn(u"per"_s, Tr {u"نرخ"_s, u"فی واحد"_s, u"Per"_s}));
    columns.append(buildNumberGridColumn(u"sum"_s, Tr {u"کۆ"_s, u"جمع"_s, u"Sum"_s}, false));
    if (withProfit)
        appendProfit(columns);
    columns.append(discount());
    columns.append(visitorAmount());
    return columns;
}

QList<GridColumn> orderItemsColumns(bool withProfit)
{
    const QString customer = Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
    QList<GridColumn> columns;
    columns.append(buildRowActionsGridColumn(GridRowAction::View | GridRowAction::Edit));
    columns.append(plainNumber(u"id"_s, Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}));
    // The last argument builds this column hidden; the customer's name follows in a column of its
    // own.
    columns.append(plainNumber(u"orderCustomerId"_s,
                               Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s}.str() + u' ' + customer, true));
    columns.append(text(u"orderCustomerName"_s, customer));
    columns.append(plainNumber(u"orderId"_s, Tr {u"داواکاری"_s, u"سفارش"_s, u"Order"_s}));
    columns.append(
        text(u"orderStatus"_s, Tr {u"جۆری داوکاری"_s, u"وضعیت سفارش"_s, u"Order Status"_s}));
    columns.append(text(u"orderType"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}));
    columns.append(localDigitsColumn(text(u"orderDate"_s, Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s})));
    columns.append(visitorAmount());
    columns.append(localDigitsColumn(
        text(u"visitorRef"_s, Tr {u"ئاماژەی سەردانکەر "_s, u"مرجع ویزیتور"_s, u"Visitor Ref"_s})));
    columns.append(text(u"visitorName"_s, Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}));
    // This column has the same title as productName below. The field names tell the two apart, and
    // grouping goes by productName.
    columns.append(plainNumber(u"productRef"_s, goods()));
    columns.append(text(u"productCode"_s, Tr {u"کۆد"_s, u"کد"_s, u"Code"_s}));
    columns.append(text(u"productName"_s, goods()));
    columns.append(countColumn(u"quantity"_s, Tr {u"ژمارە"_s, u"تعداد"_s, u"Count"_s}));
    columns.append(amountColumn(u"per"_s, Tr {u"نرخ"_s, u"فی واحد"_s, u"Per"_s}));
    columns.append(text(u"unitName"_s, Tr {u"یەکە"_s, u"نام واحد"_s, u"Unit Name"_s}));
    // Formatted like a count but not built with countColumn, which would put a meaningless sum of
    // ratios in the footer.
    GridColumn ratio = plainNumber(u"unitRatio"_s, Tr {u"هاوکۆلکە"_s, u"ضریب واحد"_s, u"Unit Ratio"_s});
    ratio.formatter = [](const QVariant &v) { return formatNumber(v.toDouble()); };
    columns.append(ratio);
    columns.append(buildNumberGridColumn(u"sum"_s, Tr {u"کۆ"_s, u"جمع"_s, u"Sum"_s}, false));
    if (withProfit)
        appendProfit(columns);
    columns.append(discount());
    columns.append(text(u"description"_s, Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}));
    return columns;
}

GridRowData buildOrderItemsAggGridRow(const OrderItem &item)
{
    const ProductQuantity &q = item.productQuantity;
    QString units;
    // The units text needs the product from the cached list; a product missing there leaves the
    // text empty and the row is still built. A quantity of 3 with a unit ratio of 12 is passed on
    // as 36.
    if (const std::optional<Product> product = ProductCatalog().findInCachedList(item.productRef))
        units = formatQuantityInUnits(*product, q.quantity * q.unitRatio);
    // The keys must match the fields of orderItemsAggColumns. A profit of 250 gives profit 250 and
    // loss 0; a profit of -40 gives profit 0 and loss -40, with its sign kept. A line without an
    // order gets an empty text as its visitor amount, not 0.
    return {
        {u""_s, QString()},
        {u"id"_s, item.id},
        {u"unitsStr"_s, units},
        {u"quantity"_s, q.quantity},
        {u"per"_s, q.per},
        {u"sum"_s, q.sum},
        {u"visitorAmount"_s, item.order ? QVariant(item.order->visitorAmount) : QVariant(QString())},
        {u"productRef"_s, item.productRef},
        {u"productName"_s, q.description},
        {u"profit"_s, q.profit > 0 ? q.profit : 0.0},
        {u"loss"_s, q.profit < 0 ? q.profit : 0.0},
        {u"discount"_s, q.discount},
    };
}

ReportFilter orderItemsReportFilter()
{
    return ReportFilter(true, true, true, true, int(TabTransList::FACTORS), false);
}

void applyReportFilterToOrderItems(const ReportFilter &from, OrderItemsReportFilter &to,
                                   int aggregation)
{
    // The page is reset because an old page number means nothing under new conditions.
    to.page = 0;
    to.dateRange = from.dateRange;
    // The query filter has plain ids, so an unset choice is written as 0. The page's constructor
    // reads it the other way round and leaves the choice unset for 0.
    to.customerRef = from.customerId.value_or(0);
    to.productRef = from.productId.value_or(0);
    to.visitorRef = from.visitorId.value_or(0);
    // The kinds are cleared before they are filled, so applying twice replaces them and does not
    // add them up.
    to.factorType.clear();
    for (const int kind : from.kinds)
        to.factorType.append(TransType(kind));
    // Invoice ids from an earlier query are not carried into the new one.
    to.factorIds.clear();
    // The aggregation comes from the page and not from the filter view, so applying a filter
    // cannot turn one report into the other.
    to.aggregation = aggregation;
}

OrderItemsReportPageBase::OrderItemsReportPageBase(const PageContext &context,
                                                   const QString &objectName, int aggregation,
                                                   QWidget *parent)
    : FeaturePage(context, objectName, orderItemsReportTitle(), parent)
{
    // Without a scope there is no shared holder and this is null, which the destructor has to test
    // for.
    FilterHolder<OrderItemsReportFilter> *shared
        = context.scope ? context.scope->notifier(orderItemsFilterProvider) : nullptr;
    m_shared = shared;
    m_state->aggregation = aggregation;
    // The same OrderItemRecordPages serves the grid's fetch, finds the record behind a grid row
    // and holds the query filter. An aggregation other than 0 selects the row builder for added-up
    // lines.
    m_state->pages = std::make_unique<OrderItemRecordPages>(
        shared, &listOrderItemPage,
        aggregation ? &buildOrderItemsAggGridRow : &buildOrderItemGridRow,
        std::optional<int>(aggregation));
    // Before the first request: the shared filter may hold another page's aggregation.
    m_state->pages->filter().aggregation = aggregation;
    // A screen that opened this report for one customer or product keeps it in the filter
    // view, so that a new date range does not drop it.
    const OrderItemsReportFilter &now = m_state->pages->filter();
    // An id of 0 means no choice, so it is not copied; otherwise the optional would hold 0 as if
    // it were a chosen customer.
    if (now.customerRef)
        m_state->filter.customerId = now.customerRef;
    if (now.productRef)
        m_state->filter.productId = now.productRef;
    if (now.visitorRef)
        m_state->filter.visitorId = now.visitorRef;
    m_state->filter.dateRange = now.dateRange;
    for (const TransType kind : now.factorType)
        m_state->filter.kinds.append(int(kind));
    m_state->mode = ListViewMode(settingValues().transListView);
    // The assignment inside the condition is intended. A kept mode, when there is one, wins over
    // the general setting, and toggleView writes later changes back through the same pointer.
    if ((m_keptMode = keptReportViewMode(u"orderItemsReportView"_s, context, this)))
        m_state->mode = *m_keptMode;
    if (context.scope)
        m_state->settings = context.scope->read(appSettingsProvider);

    QWidget *host = context.parent ? context.parent : this;
    const OrderCommands commands
        = orderCommands(context, host, OrderCommandSurface::OrderLinesGrid);
    // Read once for the grid's columns and the cards alike, so both views of this page agree on
    // whether profit is shown.
    const bool profit = mayReadProfit();
    ReportPageOptions options;
    options.reportKey = u"OrderItemReport"_s;
    options.title = orderItemsReportTitle();
    options.store = settingsGridStore(m_state->settings);
    options.columns = aggregation ? orderItemsAggColumns(profit) : orderItemsColumns(profit);
    // "Group": the lines by their product, the product's column first.
    options.groupRows = [this] { m_frame->groupByColumn(u"productName"_s); };
    // The callback captures m_state and not the page, so a request still running when the page
    // closes does not reach into the page's members.
    options.fetch = [state = m_state](ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        // No local copy of the lines: without the server the report says so.
        if (!serverAnswers())
            co_return ReportPageResult {{}, false, connectionRefusalText().str()};
        co_return co_await state->pages->fetcher()(request);
    };
    options.filterCallback = [this](QWidget *dialogHost) { return openFilterDialog(dialogHost); };
    options.toggleView = [this] { toggleView(); };
    // The grouping callback above uses m_frame, which gets its value here. This works because the
    // callback reads the member when it runs and not when it is created.
    m_frame = new PagedGridView(options);
    // The lines' invoices; an added-up line carries none, so its buttons do nothing.
    QObject::connect(m_frame->grid(), &DataGrid::rowActionTriggered, m_frame,
                     [state = m_state, commands](GridRowAction action, const GridCellContext &cell) {
                         // A row without a record behind it gives no line, and the button press is
                         // ignored.
                         const std::optional<OrderItem> line = state->pages->recordOf(cell.row);
                         if (!line)
                             return;
                         if (action == GridRowAction::View)
                             runOnLineOrder(commands.view, *line);
                         else if (action == GridRowAction::Edit)
                             runOnLineOrder(commands.edit, *line);
                     });

    // The cards: 20 lines a page with the page's own aggregation.
    const OrderCommands cardCommands
        = orderCommands(context, host, OrderCommandSurface::OrderLineCard);
    m_cards = new OrderItemCardList(
        [state = m_state](int page, int take) -> QCoro::Task<ApiResult<QList<OrderItem>>> {
            if (!serverAnswers())
                co_return connectionRefusal<QList<OrderItem>>();
            // The cards ask with a copy of the filter. Their page and take would otherwise
            // overwrite the values the grid pages with.
            OrderItemsReportFilter asked = state->pages->filter();
            asked.page = page;
            asked.take = take;
            // The filter may be shared, and another report page can have changed its aggregation
            // since this page was built, so the page's own value is set for each request.
            asked.aggregation = state->aggregation;
            co_return co_await listOrderItemPage(asked);
        },
        [this, profit, cardCommands](const OrderItem &line) -> QWidget * {
            // An added-up card is returned before the connection below is made, so its actions
            // start no order command.
            if (m_state->aggregation)
                return new OrderItemsAggRowCard(line, profit);
            auto *card = new OrderItemReportRowCard(line, profit);
            // The line is captured by value because the button may be pressed long after this
            // call, when the reference passed in may no longer hold.
            connect(card, &ReportRowCard::actionPressed, this,
                    [cardCommands, line](const QString &name) {
                        // A line without its invoice leaves the screen as it is.
                        if (name == u"view"_s)
                            runOnLineOrder(cardCommands.view, line);
                        else if (name == u"edit"_s)
                            runOnLineOrder(cardCommands.edit, line);
                        else if (name == u"print"_s)
                            runOnLineOrder(cardCommands.print, line);
                    });
            return card;
        });
    ReportCardPageOptions cardOptions;
    cardOptions.title = aggregation ? orderItemsReportTitle() + u' '
                                          + Tr {u"تجمیع"_s, u"تجمیع"_s, u"aggregation"_s}.str()
                                    : orderItemsReportTitle();
    cardOptions.list = m_cards;
    cardOptions.filters = [this] { runCardFilters(); };
    cardOptions.offerPrint = true;
    cardOptions.refresh = [this] { m_cards->reload(); };
    cardOptions.toggleView = [this] { toggleView(); };
    cardOptions.scrollRefresh = [this] {
        m_state->pages->filter().page = 1;
        m_cards->reload();
    };
    m_cardPage = new ReportCardPage(cardOptions);

    m_views = new QStackedWidget;
    m_views->addWidget(m_frame);
    m_views->addWidget(m_cardPage);
    setBody(m_views);
    // This comes last because showMode needs both views in the stack, and in card mode it sends
    // the first query.
    showMode();
}

OrderItemsReportPageBase::~OrderItemsReportPageBase()
{
    // The shared filter outlives the page, so invoice ids left in it would pass to the next page
    // that uses it. The dates, customer, product and visitor stay, and the next page takes them
    // over in its constructor.
    if (m_shared)
        m_shared->value.factorIds.clear();
}

bool OrderItemsReportPageBase::showsGrid() const
{
    return m_views->currentWidget() == m_frame;
}

void OrderItemsReportPageBase::showMode()
{
    const bool grid = m_state->mode == ListViewMode::TABLE;
    m_views->setCurrentWidget(grid ? static_cast<QWidget *>(m_frame) : m_cardPage);
    // The cards load again at each switch to them, so a filter applied while the grid was shown
    // takes effect. The grid is not reloaded here.
    if (!grid)
        m_cards->reload();
}

void OrderItemsReportPageBase::toggleView()
{
    m_state->mode = toggledListViewMode(m_state->mode);
    // Without a kept mode the choice lasts as long as this page's state.
    if (m_keptMode)
        *m_keptMode = m_state->mode;
    showMode();
}

QCoro::Task<bool> OrderItemsReportPageBase::openFilterDialog(QWidget *host)
{
    ReportViewOptions form;
    // The form gets a pointer to the page's own filter, which must outlive it. The query reads a
    // different filter, and that one changes when onApply copies the choice over.
    form.filter = &m_state->filter;
    form.pickers = reportServicePickers(context().scope);
    form.typeLabels = invoiceKindChoices();
    form.onApply = [state = m_state] {
        applyReportFilterToOrderItems(state->filter, state->pages->filter(), state->aggregation);
    };
    if (m_state->aggregation) {
        // The per-product report's own tile: it keeps its choice, and the report still asks
        // for lines added up per product.
        auto *tile = new SwitchSettingTile;
        tile->setObjectName(u"aggregationTile"_s);
        tile->setLabel(Tr {u"تجمیع"_s, u"تجمیع"_s, u"aggregation"_s}.str() + u' '
                       + Tr {u"بەرهەمەکان"_s, u"محصولات"_s, u"Products"_s}.str());
        tile->setValue(m_state->aggregationTile);
        // The tile is its own context object, so the connection ends with it, while the value
        // lives on in the state for the next time the dialog opens.
        connect(tile, &SwitchSettingTile::toggled, tile,
                [state = m_state](bool on) { state->aggregationTile = on; });
        form.leadingItems = {tile};
    }
    co_return co_await showOrderItemsReportFilterDialog(host, new ReportView(form));
}

QCoro::Task<void> OrderItemsReportPageBase::runCardFilters()
{
    // The page may be destroyed while the dialog is open, so the guard is tested before the state
    // or the cards are used.
    QPointer<OrderItemsReportPageBase> self(this);
    // The answer is not looked at: the cards load again from page 1 even when the dialog was left
    // without applying.
    co_await openFilterDialog(this);
    if (!self)
        co_return;
    m_state->pages->filter().page = 1;
    m_cards->reload();
}

void OrderItemsReportPageBase::refresh()
{
    // The grid reloads even while it is hidden, because a switch to it loads nothing. Hidden cards
    // can wait, since showMode reloads them when they are shown.
    m_frame->reload();
    if (!showsGrid())
        m_cards->reload();
}

// The 1 is set once for the life of the page; the switch in its filter dialog is stored separately
// and does not change it.
OrderItemsAggReportPage::OrderItemsAggReportPage(const PageContext &context, QWidget *parent)
    : OrderItemsReportPageBase(context, u"OrderItemsAggReportPage"_s, 1, parent)
{
}

// The 0 keeps single lines, each with its own card actions for view, edit and print.
OrderItemsReportPage::OrderItemsReportPage(const PageContext &context, QWidget *parent)
    : OrderItemsReportPageBase(context, u"OrderItemsReportPage"_s, 0, parent)
{
}

} // namespace kv
