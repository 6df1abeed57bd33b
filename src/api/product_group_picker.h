#pragma once

// The paged list of product groups that the product screens pick from: pages of 2000, an
// optional "All" and "NONE" entry, and the search text of the product list narrowing it, from
// the groups already loaded when that answers.

#include "api/catalogue_repositories.h"
#include "api/picker_notifier.h"

namespace kv {

class ProductGroupPickerNotifier : public PickerNotifierBase<ProductGroup, ProductListFilter>
{
public:
    static constexpr int pageSize = 2000;

    // The filter is the product list's; the picker reads its search text and sets its page.
    explicit ProductGroupPickerNotifier(ProductListFilter *filter,
                                        ProductGroupRepository repository = ProductGroupRepository());

    // Whatever size the list view asks, pages of pageSize.
    QCoro::Task<void> fetchProductGroupPage(int page) { return fetchPage(page, pageSize); }

protected:
    // The added entries pass any search.
    bool matches(const ProductGroup &group) const override;
    PickerEntry entryOf(const ProductGroup &group) const override;
    int pageSizeFor(int) const override { return pageSize; }
};

} // namespace kv
