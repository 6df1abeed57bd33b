#pragma once

// The paged lists of product groups and of their categories that the product screens pick
// from: an optional "All" and "NONE" entry, and the search text narrowing them, from the
// entries already loaded when that answers.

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

// The sub-groups (categories) of one product group, or of every group for a groupId of 0, in
// pages of 1000; the filter is the category picker's own.
class CategoryItemPickerNotifier : public PickerNotifierBase<CategoryItem, ProductListFilter>
{
public:
    static constexpr int pageSize = 1000;

    explicit CategoryItemPickerNotifier(ProductListFilter *filter,
                                        CategoryItemRepository repository = CategoryItemRepository());

protected:
    bool narrows() const override;
    // The added entries always; others by name and, with a group chosen, by their group.
    bool matches(const CategoryItem &item) const override;
    PickerEntry entryOf(const CategoryItem &item) const override;
    int pageSizeFor(int) const override { return pageSize; }
};

} // namespace kv
