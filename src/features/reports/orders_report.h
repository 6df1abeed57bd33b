#pragma once

// The profit-and-loss report of invoices: every sale and purchase with its sums, what was
// received and what remains, and, for users who may see it, its profit and loss, as a report
// grid over the shared order-list filter with the invoices' own row commands.

#include "features/feature_page.h"
#include "core/report_filter.h"
#include "features/invoices/lists/order_lists.h"
#include "widgets/data_grid.h"

#include <memory>

namespace kv {

class PagedGridView;
class ReportView;
class AppSettings;

// Whether the user may see profit and loss: the admin-only read right on Flags. One right
// governs the columns, the boxes and the colours of every sales report.
bool mayReadProfit();

// The grid's columns in their order, the first the row actions; "profit" and "loss" only
// with `withProfit`.
QList<GridColumn> ordersReportColumns(bool withProfit);

// The report filter of the orders report: range, customer, visitor.
ReportFilter ordersReportFilter();
// What the applied report filter asks of the order list: page 0, the range, the customer and
// the visitor (0 when none), the kinds.
void applyReportFilterToOrders(const ReportFilter &from, OrderListFilter &to);

// The row buttons an invoice offers: Delete only with the delete right on its kind.
GridRowActions ordersReportRowActions(const Order &order, GridRowActions offered);

class OrdersReportPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit OrdersReportPage(const PageContext &context, QWidget *parent = nullptr);

    PagedGridView *frame() const { return m_frame; }
    ReportView *filterBar() const { return m_bar; }
    ReportFilter &reportFilter() const { return m_state->filter; }
    OrderGridPages &pages() const { return *m_state->pages; }

    void refresh() override;

private:
    // Shared with the page's fetcher, which may outlive a closed page for one answer.
    struct State
    {
        ReportFilter filter = ordersReportFilter();
        std::unique_ptr<OrderGridPages> pages;
        std::shared_ptr<AppSettings> settings;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    PagedGridView *m_frame = nullptr;
    ReportView *m_bar = nullptr;
};

} // namespace kv
