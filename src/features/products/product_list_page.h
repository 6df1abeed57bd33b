#pragma once

// The products pane of the home page: the product list as cards or tiles, or the product
// table, by the product view mode, which the View command cycles and the preferences keep.

#include "features/feature_pages.h"
#include "features/home_panes.h"
#include "features/products/product_cards.h"
#include "features/products/product_table_view.h"
#include "models/list_filters.h"
#include "models/statistics.h"
#include "widgets/report_command_menu.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QVBoxLayout;

namespace kv {

class CommandMenu;
class PagedListView;
class ScrollTopRefreshButton;
class ProductTableView;

// The next view mode: ITEM, TILE, TILE2, TILE1, TABLE, and ITEM again.
ListViewMode nextProductViewMode(ListViewMode mode);
// The current view mode of the products (the preference "productListView", TABLE when absent).
ListViewMode currentProductViewMode();
// Stores the mode in the preference and in the process-wide values.
void storeProductViewMode(ProviderContainer &scope, ListViewMode mode);
// Stores the sort field ("productListSort") for the next queries.
void storeProductSort(ProviderContainer &scope, SortFieldName sort);

// The search part of the shared filter emptied (the category and the sale-in-app choice
// stay), then the typed text as the search; a submitted search also asks the server.
void applyProductSearch(ProductListFilter &filter, const QString &text, bool submitted);

// A product group or a category chosen in the filter: the one clears the other, and the
// list starts again from its first page on the server.
struct CategoryChoice
{
    bool group = false;
    qint64 id = 0;
    QString name;
};
void applyCategoryChoice(ProductListFilter &filter, const CategoryChoice &choice);
// The product lists' Filters: the group and category picker over the context; a category chosen
// goes into the shared filter (true), a picker closed without one leaves the filter as it was.
QCoro::Task<bool> openProductListFilter(QWidget *context, ProviderContainer *scope);

// What the list page keeps across a rebuild (a language switch builds the pane again): the
// sale-in-app switch and the filter of its stock statistics.
struct ProductListPageState
{
    bool saleInApp = false;
    StatisticsFilter statisticsFilter;
};
ProductListPageState newProductListPageState();

class ProductListPage : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        bool compact = false; // no Sort, no Gallery
        std::function<void()> onSwitchView;
        int emptyRetryMs = 5000;
        int emptyRetries = 3; // then the empty list shows its end
    };

    ProductListPage(const PageContext &context, Options options, QWidget *parent = nullptr);

    CommandMenu *menu() const { return m_menu; }
    PagedListView *list() const { return m_list; }
    PagedListModel<Product> *model() const { return m_model; }
    ListViewMode mode() const { return m_mode; }
    bool saleInAppOnly() const { return m_state->saleInApp; }
    // The managers' stock statistics: one tile a figure, a tap loads them again; "Faild" when
    // they could not be loaded.
    QWidget *statistics() const { return m_statistics; }
    QList<SummaryTile *> statisticsTiles() const;
    const ProductListPageState &state() const { return *m_state; }
    QStringList commandNames() const { return m_commandNames; }
    void triggerCommand(const QString &englishName);
    int emptyRetriesMade() const { return m_retries; }

    // The list from its first page again.
    void refreshList();
    void toggleSaleInApp();
    void sortBy(SortFieldName sort);

private:
    // Filters: a category from the picker, then the list again from its first page.
    QCoro::Task<void> filterByCategory();
    void buildMenu();
    void openSort();
    void editProduct(const Product &product);
    void openDetail(const Product &product);
    void onPageLoaded(int page, int received);
    void followStatistics();
    void showStatistics(const ApiResult<QList<StatisticsItem>> &result);

    PageContext m_context;
    Options m_options;
    ListViewMode m_mode;
    CommandMenu *m_menu = nullptr;
    PagedListView *m_list = nullptr;
    PagedListModel<Product> *m_model = nullptr;
    ProductItemDelegate *m_delegate = nullptr;
    ScrollTopRefreshButton *m_refresh = nullptr;
    QWidget *m_statistics = nullptr;
    QPointer<QObject> m_statisticsWatch;
    ProductListPageState *m_state = nullptr;
    QStringList m_commandNames;
    QList<std::function<void()>> m_commandActions;
    QTimer m_retry;
    int m_retries = 0;
};

// The pane: the list or the table by the current mode, rebuilt when View changes it.
class ProductsTab : public QWidget
{
    Q_OBJECT

public:
    explicit ProductsTab(const PageContext &context, QWidget *parent = nullptr);

    ListViewMode mode() const { return m_mode; }
    ProductListPage *listPage() const { return m_listPage; }
    ProductTableView *table() const { return m_table; }
    void toggleViewMode();

private:
    void build();

    PageContext m_context;
    ListViewMode m_mode;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_current;
    QPointer<ProductListPage> m_listPage;
    QPointer<ProductTableView> m_table;
};

// The products pane of the home page ("products").
HomePaneDeclarations productPanes();

// The products table beside the invoice desk, embedded: its Enter adds the product to the
// open invoice through the services' addToInvoice.
QWidget *embeddedProductsPane(const PageContext &context);

} // namespace kv
