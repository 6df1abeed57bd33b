#pragma once

// The stock report: the products of the shared product list (its filter, its order) as cards
// with their stock, sale and purchase prices and the value of the stock at both, under the
// Stock figure of the server's statistics.

#include "core/report_filter.h"
#include "features/feature_page.h"
#include "models/enums.h"
#include "models/product.h"
#include "models/statistics.h"

#include <QPointer>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kv {

class AppSettings;
class LoadErrorPanel;
class ProductPagedNotifier;
class ReportCommandMenu;

QString stockReportTitle();

// The stock at the sale price and at the last purchase price (0 each without stock).
struct StockValues
{
    double atPrice = 0;
    double atPurchasePrice = 0;
};
StockValues stockValuesOf(const Product &product);

// The filter view offers no date range: the list follows the product list's own filter.
ReportFilter stockReportFilter();

class StockReportPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit StockReportPage(const PageContext &context, QWidget *parent = nullptr);

    QWidget *summary() const { return m_summary; }
    QScrollArea *list() const { return m_scroll; }
    // The product cards shown, in the list's order.
    QList<QWidget *> cards() const;
    ReportFilter &reportFilter() const { return *m_filter; }
    ReportCommandMenu *menu() const { return m_menu; }
    LoadErrorPanel *errorPanel() const { return m_error; }
    ListViewMode mode() const { return m_mode; }

    // The shared product list from its first page, and the summary again.
    void refresh() override;
    // Filters: the filter view (no date range), then the list from its first page whatever
    // its answer.
    QCoro::Task<void> runFilters();
    // View: the other mode; the cards show the same in both.
    void toggleView();

private:
    QCoro::Task<void> loadSummary();
    QCoro::Task<void> fetchMore();
    void showProducts();

    std::shared_ptr<ReportFilter> m_filter = std::make_shared<ReportFilter>(stockReportFilter());
    std::shared_ptr<AppSettings> m_settings;
    QPointer<ProductPagedNotifier> m_products;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_summary = nullptr;
    QVBoxLayout *m_summaryLayout = nullptr;
    QVBoxLayout *m_cards = nullptr;
    ReportCommandMenu *m_menu = nullptr;
    LoadErrorPanel *m_error = nullptr;
    ListViewMode m_mode = ListViewMode::TABLE;
    int m_shown = 0;
    bool m_fetching = false;
};

} // namespace kv
