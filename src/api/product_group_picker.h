#pragma once

// The paged list of product groups that the product screens pick from: pages of 2000, an
// optional "All" and "NONE" entry, and the search text of the product list narrowing it, from
// the groups already loaded when that answers.

#include "api/catalogue_repositories.h"

namespace kv {

struct ProductGroupPageState
{
    QList<ProductGroup> records;
    std::optional<QString> error;
    std::optional<int> nextPageKey = 1; // none once the last page is loaded
    QList<int> previousPageKeys;
};

class ProductGroupPickerNotifier : public Notifier<ProductGroupPageState>
{
public:
    static constexpr int pageSize = 2000;

    // The filter is the product list's; the picker reads its search text and sets its page.
    ProductGroupPickerNotifier(ProductListFilter *filter,
                               ProductGroupRepository repository = ProductGroupRepository())
        : m_filter(filter)
        , m_repository(std::move(repository))
    {
    }

    bool withAll = false;
    bool withNone = false;
    // Look among the loaded groups first; cleared by every server request.
    bool searchLoaded = false;

    QCoro::Task<void> fetchProductGroupPage(int page);
    // The pseudo entries on a first page ("NONE" before "All"), then the search text.
    QList<ProductGroup> narrowGroups(QList<ProductGroup> groups, bool firstPage) const;
    const QList<ProductGroup> &loaded() const { return m_loaded; }

private:
    ProductListFilter *m_filter;
    ProductGroupRepository m_repository;
    QList<ProductGroup> m_loaded;
};

} // namespace kv
