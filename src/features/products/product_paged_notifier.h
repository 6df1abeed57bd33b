#pragma once

// The paged product list that the product list page, the product grids and the product
// picker watch: pages from the product repository, a search in the Online work mode answered
// from the products already fetched while that is enough, optional "All" (id 0) and "NONE"
// (id -1) entries on the first page, and the in-list changes the one-product writes make.

#include "api/catalogue_repositories.h"
#include "api/picker_notifier.h"
#include "features/shared_providers.h"

#include <QPointer>

namespace kv {

struct ProductPagedState
{
    QList<Product> records; // in order of arrival
    QString error; // of the last fetch; empty when it went well
    std::optional<int> nextPageKey = 1; // none once the last page has arrived
    QList<int> previousPageKeys; // pages fetched since the last first page
    bool operator==(const ProductPagedState &) const = default;
};

// The product's name contains the filter's search text (or its profile-digit form), or its
// code or barcode contains the search text; letter case ignored.
bool matchesProductSearch(const ProductListFilter &filter, const Product &product);

class ProductPagedNotifier : public PickerNotifierCore
{
public:
    using State = ProductPagedState;

    // The filter is the shared product list filter; while it lives the notifier reads and
    // writes it, otherwise its own.
    explicit ProductPagedNotifier(FilterHolder<ProductListFilter> *sharedFilter = nullptr,
                                  ProductRepository repository = ProductRepository(),
                                  QObject *parent = nullptr);

    const State &state() const { return m_state; }
    void setState(State state);
    // Every product fetched since the last first page, without "All" and "NONE".
    const QList<Product> &loadedProducts() const { return m_loaded; }
    ProductListFilter &filter();
    const ProductListFilter &filter() const;
    const ProductRepository &repository() const { return m_repository; }
    // The outcome of the last add, edit or remove made through the list; none at start.
    Notifier<std::optional<ApiResult<Product>>> &commandResult() { return m_commandResult; }

    // The products to show: "All" then "NONE" put on top as the switches say (so with both
    // the list starts "NONE", "All"); with search on and a search text, only what matches.
    QList<Product> productPickerItems(const ProductListFilter &filter, QList<Product> products,
                                      bool search = false) const;
    // The loaded products, searched, in place of the shown ones; keys unchanged.
    void showLoadedProductSearch();

    // One page into the state. A first-page search in the Online work mode (unless the
    // filter asks the server) is answered from the loaded products when they match more
    // than a page or the text is shorter than 3 characters; a page already fetched shows
    // the loaded products again. Answers arrive after the current event.
    QCoro::Task<void> fetchProductPage(int page, int limit);

    // On the shown records only; each answers a data result of the product.
    ApiResult<Product> addProductToList(const Product &product);
    ApiResult<Product> replaceProductInList(const Product &product);
    ApiResult<Product> removeProductFromList(const Product &product);

    // The picker list's face.
    int entryCount() const override { return int(m_state.records.size()); }
    PickerEntry entryAt(int row) const override;
    std::optional<int> nextPageKey() const override { return m_state.nextPageKey; }
    QList<int> requestedKeys() const override { return m_state.previousPageKeys; }
    QString error() const override { return m_state.error; }
    QString searchText() const override { return filter().contain; }
    void setSearchText(const QString &text) override { filter().contain = text; }
    QCoro::Task<void> fetchPage(int pageKey, int pageSize) override
    {
        return fetchProductPage(pageKey, pageSize);
    }

private:
    QPointer<FilterHolder<ProductListFilter>> m_shared;
    ProductListFilter m_ownFilter;
    ProductRepository m_repository;
    State m_state;
    QList<Product> m_loaded;
    Notifier<std::optional<ApiResult<Product>>> m_commandResult;
    quint64 m_generation = 0;
};

} // namespace kv
