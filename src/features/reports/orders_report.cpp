#include "features/reports/orders_report.h"

#include "api/access_rights.h"
#include "core/app_settings_providers.h"
#include "core/texts.h"
#include "features/grid_screen.h"
#include "features/invoices/lists/order_commands.h"
#include "features/invoices/lists/order_rows.h"
#include "features/reports/statistics_report.h"
#include "widgets/grid_columns.h"
#include "widgets/report_filter_dialogs.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString reportTitle()
{
    return Tr {u"ڕاپۆرتی وەسڵه کان ، قازانج و زەرەر"_s, u"گزارش فاکتور ، سود و زیان"_s,
               u"Profit & Loss Report"_s};
}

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

GridColumn textColumn(const QString &field, const QString &title, bool hidden)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.hidden = hidden;
    return c;
}

GridColumn ratioColumn(const QString &field, const QString &title)
{
    GridColumn c = idColumn(field, title, true);
    c.footer = GridFooterKind::Sum;
    return c;
}

} // namespace

bool mayReadProfit()
{
    return hasAccess(TransType::Flags, Act::Read, true);
}

QList<GridColumn> ordersReportColumns(bool withProfit)
{
    const QString id = Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s};
    const QString customer = Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
    const QString date = Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s};
    QList<GridColumn> columns;
    columns.append(buildRowActionsGridColumn(GridRowAction::View | GridRowAction::Edit
                                             | GridRowAction::Delete | GridRowAction::Print));
    columns.append(idColumn(u"id"_s, id, false));
    columns.append(idColumn(u"customerId"_s, id + u' ' + customer, true));
    columns.append(textColumn(u"customerName"_s, customer, false));
    columns.append(textColumn(u"orderStatus"_s,
                              Tr {u"جۆری داوکاری"_s, u"وضعیت سفارش"_s, u"Order Status"_s}, false));
    columns.append(textColumn(u"type"_s, Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}, false));
    columns.append(textColumn(u"date"_s, date, false));
    columns.append(textColumn(u"settlementDate"_s,
                              Tr {u" یەکلاکردنەوە"_s, u"تسویه"_s, u"Settlement"_s}.str() + u' '
                                  + date,
                              false));
    columns.append(textColumn(u"paymentMethod"_s,
                              Tr {u"شێوازی پارەدان"_s, u"نحوه تسویه"_s, u"Payment Method"_s}, true));
    columns.append(textColumn(
        u"deliveryMethod"_s, Tr {u"شێوازی گەیاندن"_s, u"نحوه تحویل"_s, u"Delivery Method"_s}, true));
    columns.append(
        buildNumberGridColumn(u"tax"_s, Tr {u"خستنەسەر"_s, u"ارزش افزوده"_s, u"Tax"_s}, true));
    columns.append(buildNumberGridColumn(
        u"sumPrice"_s, Tr {u"کۆی گشتی نرخ"_s, u"جمع فاکتور"_s, u"Sum Price"_s}, false));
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
    columns.append(textColumn(
        u"visitorRef"_s, Tr {u"ئاماژەی سەردانکەر "_s, u"مرجع ویزیتور"_s, u"Visitor Ref"_s}, true));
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

ReportFilter ordersReportFilter()
{
    return ReportFilter(true, true, false, true, std::nullopt, false);
}

void applyReportFilterToOrders(const ReportFilter &from, OrderListFilter &to)
{
    to.page = 0;
    to.dateRange = from.dateRange;
    to.customerRef = from.customerId.value_or(0);
    to.visitorRef = from.visitorId.value_or(0);
    to.typeRefs.clear();
    for (const int kind : from.kinds)
        to.typeRefs.append(TransType(kind));
}

GridRowActions ordersReportRowActions(const Order &order, GridRowActions offered)
{
    if (!hasAccess(order.type, Act::Delete))
        offered &= ~GridRowActions(GridRowAction::Delete);
    return offered;
}

OrdersReportPage::OrdersReportPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"OrdersReportPage"_s, reportTitle(), parent)
{
    FilterHolder<OrderListFilter> *shared
        = context.scope ? context.scope->notifier(orderListFilterProvider) : nullptr;
    m_state->pages = std::make_unique<OrderGridPages>(shared);
    if (context.scope)
        m_state->settings = context.scope->read(appSettingsProvider);

    const ReportViewPickers pickers = reportServicePickers(context.scope);
    ReportViewOptions bar;
    bar.filter = &m_state->filter;
    bar.barLayout = true;
    bar.pickers = pickers;
    bar.onApply = [state = m_state] { applyReportFilterToOrders(state->filter, state->pages->filter()); };
    bar.onApplied = [this] { m_frame->reload(); };
    m_bar = new ReportView(bar);

    QWidget *host = context.parent ? context.parent : this;
    const OrderCommands commands = orderCommands(context, host, OrderCommandSurface::OrdersGrid);
    QList<GridColumn> columns = ordersReportColumns(mayReadProfit());
    columns[0].rowActions = commands.gridActions();
    // Delete only on the invoices whose kind the user may delete; the removal checks again.
    columns[0].rowActionsOf = [state = m_state](const GridRowData &row) {
        const GridRowActions all = GridRowAction::View | GridRowAction::Edit
                                   | GridRowAction::Delete | GridRowAction::Print;
        const std::optional<Order> order = state->pages->recordOf(row);
        return order ? ordersReportRowActions(*order, all) : all & ~GridRowActions(GridRowAction::Delete);
    };

    ReportPageOptions options;
    options.reportKey = u"OrderReport"_s;
    options.title = reportTitle();
    options.store = settingsGridStore(m_state->settings);
    options.columns = columns;
    options.showHeader = true;
    options.header = m_bar;
    options.fetch = [state = m_state](ReportPageRequest request) -> QCoro::Task<ReportPageResult> {
        return state->pages->fetcher()(request);
    };
    options.filterCallback = [this, pickers](QWidget *host) -> QCoro::Task<bool> {
        ReportViewOptions form;
        form.filter = &m_state->filter;
        form.pickers = pickers;
        form.onApply = [state = m_state] {
            applyReportFilterToOrders(state->filter, state->pages->filter());
        };
        co_return co_await showOrderItemsReportFilterDialog(host, new ReportView(form));
    };
    m_frame = new PagedGridView(options);
    connectOrderGridCommands(m_frame->grid(), m_state->pages.get(), commands);
    setBody(m_frame);
}

void OrdersReportPage::refresh()
{
    m_frame->reload();
}

} // namespace kv
