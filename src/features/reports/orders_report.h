#pragma once

// The profit-and-loss report of invoices: every sale and purchase with its sums, what was
// received and what remains, and, for users who may see it, its profit and loss, as a report
// grid over the shared order-list filter with the invoices' own row commands, or as cards under
// the day's figures. Above both, the status tile narrows the invoices to one order status.
// Opened to pick invoices, the cards carry ticks and the grid check boxes, and the confirm
// button hands back the ticked invoices.

#include "features/feature_page.h"
#include "core/report_filter.h"
#include "features/invoices/lists/order_lists.h"
#include "features/reports/report_card_list.h"
#include "models/enums.h"
#include "models/statistics.h"
#include "widgets/data_grid.h"

#include <memory>

class QStackedWidget;
class QVBoxLayout;

namespace kv {

class PagedGridView;
class ReportView;
class AppSettings;
class ReportCardPage;
class MenuTile;
class OrderReportRowCard;

// Whether the user may see profit and loss: the admin-only read right on Flags. One right
// governs the columns, the boxes and the colours of every sales report.
bool mayReadProfit();

// The grid's columns in their order, the first the row actions; "profit" and "loss" only
// with `withProfit`.
QList<GridColumn> ordersReportColumns(bool withProfit);

// A text column whose cells (dates, references) read in the profile's digits, as the number
// columns do.
GridColumn localDigitsColumn(GridColumn column);

// The invoice kinds the filter views' "Type" field offers, as the kind table labels them.
QStringList invoiceKindChoices();

// The report filter of the orders report: range, customer, visitor, the invoice kind.
ReportFilter ordersReportFilter();
// What the applied report filter asks of the order list: page 0, the range, the customer and
// the visitor (0 when none), the kinds.
void applyReportFilterToOrders(const ReportFilter &from, OrderListFilter &to);

// The row buttons an invoice offers: Delete only with the delete right on its kind.
GridRowActions ordersReportRowActions(const Order &order, GridRowActions offered);

// The order status chosen on the status tile: the order-list filter's status and its name; a
// cleared status is the id 0 (the query then sends "status" 0).
void setOrdersReportStatus(OrderListFilter &filter, std::optional<qint64> id);

// The figures above the cards: today's sales and pre-invoices; the filter view's range,
// customer and visitor once confirmed.
StatisticsFilter ordersReportStatisticsFilter();
void applyReportFilterToOrdersStatistics(const ReportFilter &from, StatisticsFilter &to);

struct OrdersReportOptions
{
    bool pickerMode = false;
    // Shown inside a host's own frame (the history's invoices): no title and no command
    // menu, so neither Filters nor View; the status tile and the filter bar stay.
    bool embedded = false;
};

using OrderCardList = ReportCardList<Order>;

class OrdersReportPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit OrdersReportPage(const PageContext &context, QWidget *parent = nullptr);
    OrdersReportPage(const PageContext &context, OrdersReportOptions options,
                     QWidget *parent = nullptr);

    PagedGridView *frame() const { return m_frame; }
    ReportView *filterBar() const { return m_bar; }
    ReportFilter &reportFilter() const { return m_state->filter; }
    OrderGridPages &pages() const { return *m_state->pages; }
    bool pickerMode() const { return m_options.pickerMode; }
    bool isEmbedded() const { return m_options.embedded; }
    OrderCardList *cards() const { return m_cards; }
    ReportCardPage *cardPage() const { return m_cardPage; }
    QList<OrderReportRowCard *> orderCards() const;
    // The status tiles above the grid and above the cards.
    MenuTile *statusTile() const { return m_gridStatus; }
    MenuTile *cardStatusTile() const { return m_cardStatus; }
    QWidget *summary() const { return m_summary; }
    const StatisticsFilter &statisticsFilter() const { return m_state->statistics; }
    bool showsGrid() const;
    ListViewMode mode() const { return m_state->mode; }

    void toggleView();
    // The status tile's choice (none: the tile's clear); both views load again.
    void chooseStatus(std::optional<Itemgroup> status);
    QCoro::Task<void> pickStatus();
    // The cards' Filters: the dialog, then the cards and the figures again.
    QCoro::Task<void> runCardFilters();
    // The confirm button: the ticked cards' invoices (the checked rows in the grid).
    QList<Order> confirmPick();
    QCoro::Task<void> loadSummary();

    void refresh() override;
    // In the picker's dialog the way back closes the dialog, picking nothing; the pages
    // beneath stay.
    void handleBack() override;

Q_SIGNALS:
    void ordersPicked(const QList<Order> &orders);

private:
    // Shared with the page's fetcher, which may outlive a closed page for one answer.
    struct State
    {
        ReportFilter filter = ordersReportFilter();
        std::unique_ptr<OrderGridPages> pages;
        std::shared_ptr<AppSettings> settings;
        ListViewMode mode = ListViewMode::TABLE;
        std::optional<QString> statusName;
        StatisticsFilter statistics = ordersReportStatisticsFilter();
    };
    QCoro::Task<bool> openFilterDialog(QWidget *host);
    void showMode();
    void showStatusTiles();
    MenuTile *buildStatusTile();
    void onApplied();

    OrdersReportOptions m_options;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    ListViewMode *m_keptMode = nullptr;
    PagedGridView *m_frame = nullptr;
    ReportView *m_bar = nullptr;
    QStackedWidget *m_views = nullptr;
    ReportCardPage *m_cardPage = nullptr;
    OrderCardList *m_cards = nullptr;
    QVBoxLayout *m_gridStatusHost = nullptr;
    QVBoxLayout *m_cardStatusHost = nullptr;
    MenuTile *m_gridStatus = nullptr;
    MenuTile *m_cardStatus = nullptr;
    QWidget *m_summary = nullptr;
    QVBoxLayout *m_summaryLayout = nullptr;
};

// The distribution's invoice picker: the orders report in picker mode, in a dialog over the
// context's window, showing the sales invoices; the ticked invoices once confirmed, none when
// closed otherwise.
QCoro::Task<QList<Order>> pickInvoicesFromOrdersReport(PageContext context);

} // namespace kv
