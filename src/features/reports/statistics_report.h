#pragma once

// The statistics report: the period's figures (sales, receipts, payments, …) for a range and
// optionally a customer, visitor or product, as a report grid with its filter bar and, beside
// it, as summary cards.

#include "features/feature_page.h"
#include "core/report_filter.h"
#include "models/statistics.h"
#include "widgets/data_grid.h"

#include <memory>

class QStackedWidget;

namespace kv {

class PagedGridView;
class ReportView;
class AppSettings;
struct ReportViewPickers;

// The customer, visitor and product pickers of the program's services, for the reports'
// filter views; none where a service is not there.
ReportViewPickers reportServicePickers(ProviderContainer *scope);

// The report's filter: the range, the customer, the visitor and the product.
ReportFilter statisticsReportFilter();
// What the applied report filter asks of the Statistics query.
void applyReportFilterToStatistics(const ReportFilter &from, StatisticsFilter &to);
// A figure as a row of the grid: its label, count and value.
GridRowData statisticsGridRow(const StatisticsItem &item);

class StatisticsReportPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit StatisticsReportPage(const PageContext &context, QWidget *parent = nullptr);

    PagedGridView *frame() const { return m_frame; }
    ReportView *filterBar() const { return m_bar; }
    QWidget *cards() const { return m_cards; }
    // The View entry: the grid or the figures' cards.
    void toggleView();
    bool showsCards() const;
    ReportFilter &reportFilter() const { return m_state->filter; }
    const StatisticsFilter &statisticsFilter() const { return m_state->statistics; }

    void refresh() override;

private:
    void showCards();

    // Shared with the page's fetcher, which may outlive a closed page for one answer.
    struct State
    {
        ReportFilter filter = statisticsReportFilter();
        StatisticsFilter statistics = initStatisticsFilter(DateRangeArgsType::non);
        std::shared_ptr<AppSettings> settings;
        QList<StatisticsItem> items; // of the last load, empty after a failed one
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    PagedGridView *m_frame = nullptr;
    ReportView *m_bar = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_cards = nullptr;
};

} // namespace kv
