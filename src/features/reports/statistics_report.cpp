/*
 * Shows the statistics of a chosen filter as a grid of rows or as cards, two views of one loaded
 * list. Applying the filter copies the report's own filter into the statistics filter, and a
 * reload then makes the grid call the fetch function, which loads the figures, keeps them in
 * m_state and returns them as rows. The cards are built from that kept list and never load
 * anything themselves. The grid therefore drives both views, and its loaded and failed signals
 * keep the cards in step.
 */
#include "features/reports/statistics_report.h"

#include "api/statistics_loader.h"
#include "core/app_settings_providers.h"
#include "core/texts.h"
#include "features/grid_screen.h"
#include "models/customer.h"
#include "models/product.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_filter_dialogs.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString reportTitle()
{
    return Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}.str() + u' '
           + Tr {u"ئامار"_s, u"آمار"_s, u"Statistics"_s}.str();
}

// The field names must match the keys written by statisticsGridRow(), which is how a cell finds
// its value.
QList<GridColumn> statisticsColumns()
{
    GridColumn label;
    label.field = u"label"_s;
    label.title = Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s};
    label.width = 240;
    GridColumn count;
    count.field = u"count"_s;
    count.title = Tr {u"ژمارە"_s, u"تعداد"_s, u"Count"_s};
    count.type = GridColumnType::Number;
    count.width = 120;
    GridColumn value = buildNumberGridColumn(
        u"value"_s, Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}, false);
    return {label, count, value};
}

} // namespace

// Adapts the application's pickers to the record type the report filter works with. A picker the
// services lack, or a missing scope, leaves its entry unset.
ReportViewPickers reportServicePickers(ProviderContainer *scope)
{
    ReportViewPickers pickers;
    if (!scope)
        return pickers;
    const FeatureServices services = scope->read(featureServicesProvider);
    const auto asRecord = [](const std::optional<Customer> &c) -> std::optional<PickedRecord> {
        if (!c)
            return std::nullopt;
        return PickedRecord {c->id, c->name, c->accountRef};
    };
    if (services.pickCustomer) {
        // The wrapper holds its own copy of the picker, since the services above are local. As a
        // coroutine it reads its captures from the closure, so the closure must stay alive until
        // the choice is made.
        pickers.customer = [pick = services.pickCustomer, asRecord](QWidget *context)
            -> QCoro::Task<std::optional<PickedRecord>> {
            const std::optional<Customer> chosen = co_await pick(context);
            co_return asRecord(chosen);
        };
    }
    if (services.pickVisitor) {
        pickers.visitor = [pick = services.pickVisitor, asRecord](QWidget *context)
            -> QCoro::Task<std::optional<PickedRecord>> {
            const std::optional<Customer> chosen = co_await pick(context);
            co_return asRecord(chosen);
        };
    }
    if (services.pickProduct) {
        pickers.product = [pick = services.pickProduct](QWidget *context)
            -> QCoro::Task<std::optional<PickedRecord>> {
            const std::optional<Product> chosen = co_await pick(context);
            if (!chosen)
                co_return std::nullopt;
            // A product has no account, so the third part stays empty, where a customer or visitor
            // passes his account reference.
            co_return PickedRecord {chosen->id, chosen->name, std::nullopt};
        };
    }
    return pickers;
}

ReportFilter statisticsReportFilter()
{
    ReportFilter filter(true, true, true, true, std::nullopt, false);
    return filter;
}

// Overwrites every part, so a choice removed in the form is removed here too. A missing id becomes
// 0, the statistics filter's sign for no choice, while a missing name stays missing.
void applyReportFilterToStatistics(const ReportFilter &from, StatisticsFilter &to)
{
    to.range = from.dateRange;
    to.customerRef = from.customerId.value_or(0);
    to.customerName = from.customerName;
    to.visitorRef = from.visitorId.value_or(0);
    to.visitorName = from.visitorName;
    to.productRef = from.productId.value_or(0);
    to.productName = from.productName;
}

// The row also carries the kind's number as its id and the ready-made text of the value, neither
// of which has a column of its own.
GridRowData statisticsGridRow(const StatisticsItem &item)
{
    return {{u"id"_s, int(item.kind)},
            {u"label"_s, item.label},
            {u"count"_s, item.count},
            {u"value"_s, item.value},
            {u"valueStr"_s, item.valueStr}};
}

StatisticsReportPage::StatisticsReportPage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"StatisticsReportPage"_s, reportTitle(), parent)
{
    // Comes first, because the grid's store and the fetch function below both use these settings.
    if (context.scope)
        m_state->settings = context.scope->read(appSettingsProvider);
    const ReportViewPickers pickers = reportServicePickers(context.scope);

    ReportViewOptions bar;
    bar.filter = &m_state->filter;
    bar.barLayout = true;
    bar.pickers = pickers;
    // Has to run before the reload, as the fetch reads only the statistics filter and would
    // otherwise ask with the old choice.
    bar.onApply = [state = m_state] { applyReportFilterToStatistics(state->filter, state->statistics); };
    // m_frame is created further down, so this may run only once the constructor has got that far.
    bar.onApplied = [this] { m_frame->reload(); };
    m_bar = new ReportView(bar);

    ReportPageOptions options;
    options.reportKey = u"StatisticsReport"_s;
    options.title = reportTitle();
    options.store = settingsGridStore(m_state->settings);
    options.columns = statisticsColumns();
    options.showHeader = true;
    options.header = m_bar;
    options.toggleView = [this] { toggleView(); };
    // One page holds every figure of the period.
    options.fetch = [state = m_state](ReportPageRequest) -> QCoro::Task<ReportPageResult> {
        const ApiResult<QList<StatisticsItem>> result
            = co_await loadStatistics(state->statistics, state->settings);
        // A failed load shows why, never the figures of an earlier one.
        state->items.clear();
        // A result without data counts as a failure even when it carries no error.
        if (!apiResultHasNoError(result) || !result.data())
            co_return ReportPageResult {{}, true, result.errorText().value_or(QString())};
        // The full list is kept, hidden figures included, so showCards() has to skip those again
        // itself.
        state->items = *result.data();
        QList<GridRowData> rows;
        for (const StatisticsItem &item : *result.data()) {
            if (item.visible)
                rows.append(statisticsGridRow(item));
        }
        co_return ReportPageResult {rows, true, std::nullopt};
    };
    // The dialog's form edits the same filter as the bar and copies it over in the same way.
    options.filterCallback = [this, pickers](QWidget *host) -> QCoro::Task<bool> {
        ReportViewOptions form;
        form.filter = &m_state->filter;
        form.pickers = pickers;
        form.onApply = [state = m_state] {
            applyReportFilterToStatistics(state->filter, state->statistics);
        };
        co_return co_await showReportFilterDialog(host, new ReportView(form), &m_state->statistics);
    };
    m_frame = new PagedGridView(options);

    m_views = new QStackedWidget;
    m_views->addWidget(m_frame);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"statisticsCards"_s);
    scroll->setWidgetResizable(true);
    m_cards = scroll;
    m_views->addWidget(m_cards);
    // Hidden cards aren't rebuilt here; toggleView() builds them anew when they are next shown.
    connect(m_frame, &PagedGridView::pageLoaded, this, [this] {
        if (showsCards())
            showCards();
    });
    connect(m_frame, &PagedGridView::pageFailed, this, [this] {
        if (showsCards())
            toggleView(); // the grid's page says what failed, with its Retry
    });
    setBody(m_views);
}

// Read from the stack itself, so there is no separate flag to keep in step.
bool StatisticsReportPage::showsCards() const
{
    return m_views->currentWidget() == m_cards;
}

// The cards are built before they are brought forward, so an outdated set is never shown. Going
// back to the grid needs no rebuild.
void StatisticsReportPage::toggleView()
{
    if (showsCards()) {
        m_views->setCurrentWidget(m_frame);
        return;
    }
    showCards();
    m_views->setCurrentWidget(m_cards);
}

// Builds a fresh set from the last loaded list. A tap on any card leads back to the grid, which
// leaves the tapped card in place while its handler runs.
void StatisticsReportPage::showCards()
{
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    int i = 0;
    for (const StatisticsItem &item : m_state->items) {
        if (!item.visible)
            continue;
        SummaryTileData data;
        data.value = item.valueStr;
        data.caption = item.label;
        data.count = item.count;
        data.onTap = [this] { toggleView(); };
        // Three cards to a row, counting visible figures only: the fifth (i = 4) goes to row 1,
        // column 1.
        layout->addWidget(new ReportSummaryTile(data), i / 3, i % 3);
        ++i;
    }
    // This row lies below the last card and takes the spare height. Seven cards fill rows 0 to 2,
    // and 7 / 3 + 1 = 3.
    layout->setRowStretch(i / 3 + 1, 1);
    // The scroll area takes ownership of the new widget and deletes the previous one, so old cards
    // don't pile up.
    static_cast<QScrollArea *>(m_cards)->setWidget(grid);
}

// Reloading the grid is enough, since its signals update the cards or, on a failure, bring the
// grid back.
void StatisticsReportPage::refresh()
{
    m_frame->reload();
}

} // namespace kv
