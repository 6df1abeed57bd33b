#pragma once

// The sales lines reports over the shared order-items filter: the per-product report, whose
// rows the server adds up per product (aggregation 1), and the order-lines report, one row per
// invoice line with its invoice, customer and visitor (aggregation 0). Each page sets the
// aggregation as it opens, before its first request. Neither has a local answer: without the
// server they say so, with Retry, instead of showing an empty list, in the grid and the cards
// alike.

#include "features/feature_page.h"
#include "core/report_filter.h"
#include "features/invoices/lists/order_lists.h"
#include "features/reports/report_card_list.h"
#include "models/enums.h"
#include "widgets/data_grid.h"

#include <QPointer>
#include <memory>

class QStackedWidget;

namespace kv {

class PagedGridView;
class ReportView;
class AppSettings;
class ReportCardPage;

// "Report" and "Buy and Sell".
QString orderItemsReportTitle();

// The columns of the per-product grid: 12 with the profit right, 10 without.
QList<GridColumn> orderItemsAggColumns(bool withProfit);
// The columns of the lines grid: 23 with the profit right, 21 without. The lines carry no
// purchase price, so there is no "Buy Price" column.
QList<GridColumn> orderItemsColumns(bool withProfit);

// An added-up line as a row: its description names the product; "unitsStr" spells the
// quantity in the product's units when the product is in the local store, else "".
GridRowData buildOrderItemsAggGridRow(const OrderItem &item);

// The report filter of both pages: range, customer, product, visitor.
ReportFilter orderItemsReportFilter();
// What a confirmed filter view asks: page 0, its range, customer, product and visitor (0 when
// none), its kinds, no factor ids, and the page's aggregation.
void applyReportFilterToOrderItems(const ReportFilter &from, OrderItemsReportFilter &to,
                                   int aggregation);

using OrderItemRecordPages = RecordGridPages<OrderItem, OrderItemsReportFilter>;
using OrderItemCardList = ReportCardList<OrderItem>;

class OrderItemsReportPageBase : public FeaturePage
{
    Q_OBJECT

public:
    PagedGridView *frame() const { return m_frame; }
    ReportFilter &reportFilter() const { return m_state->filter; }
    OrderItemRecordPages &pages() const { return *m_state->pages; }
    int aggregation() const { return m_state->aggregation; }
    OrderItemCardList *cards() const { return m_cards; }
    ReportCardPage *cardPage() const { return m_cardPage; }
    bool showsGrid() const;
    ListViewMode mode() const { return m_state->mode; }
    // The View entry of either view.
    void toggleView();
    // The cards' Filters: the dialog, then the cards from page 1 whatever its answer.
    QCoro::Task<void> runCardFilters();

    void refresh() override;
    // The invoices a screen narrowed the report to (the distribution's) are its own: the
    // shared filter forgets them when the report closes.
    ~OrderItemsReportPageBase() override;

protected:
    OrderItemsReportPageBase(const PageContext &context, const QString &objectName,
                             int aggregation, QWidget *parent);

    // Shared with the page's fetcher, which may outlive a closed page for one answer.
    struct State
    {
        ReportFilter filter = orderItemsReportFilter();
        std::unique_ptr<OrderItemRecordPages> pages;
        std::shared_ptr<AppSettings> settings;
        int aggregation = 0;
        ListViewMode mode = ListViewMode::TABLE;
        bool aggregationTile = true; // the per-product filter view's tile
    };
    QCoro::Task<bool> openFilterDialog(QWidget *host);
    void showMode();

    std::shared_ptr<State> m_state = std::make_shared<State>();
    QPointer<FilterHolder<OrderItemsReportFilter>> m_shared;
    ListViewMode *m_keptMode = nullptr;
    PagedGridView *m_frame = nullptr;
    QStackedWidget *m_views = nullptr;
    ReportCardPage *m_cardPage = nullptr;
    OrderItemCardList *m_cards = nullptr;
};

class OrderItemsAggReportPage : public OrderItemsReportPageBase
{
    Q_OBJECT

public:
    explicit OrderItemsAggReportPage(const PageContext &context, QWidget *parent = nullptr);
};

class OrderItemsReportPage : public OrderItemsReportPageBase
{
    Q_OBJECT

public:
    explicit OrderItemsReportPage(const PageContext &context, QWidget *parent = nullptr);
};

} // namespace kv
