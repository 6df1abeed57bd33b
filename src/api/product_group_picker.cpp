/*
 * Binds the shared paging list to the product group and category repositories and decides which
 * entries a search keeps. Each constructor captures its repository by copy in the four calls and
 * hands the caller's filter to the base, which falls back to its own when given null. The base's
 * fetchPage then calls back into narrows, matches and entryOf.
 */
#include "api/product_group_picker.h"

namespace kv {

ProductGroupPickerNotifier::ProductGroupPickerNotifier(ProductListFilter *filter,
                                                       ProductGroupRepository repository)
    : PickerNotifierBase(
          Calls {
              .list = [repository](ProductListFilter f) { return repository.list(f); },
              .create = [repository](ProductGroup g) { return repository.create(g); },
              .update = [repository](ProductGroup g) { return repository.update(g); },
              .remove = [repository](ProductGroup g) { return repository.remove(g); },
          },
          filter)
{
}

bool ProductGroupPickerNotifier::matches(const ProductGroup &group) const
{
    // Ids 0 and -1 are "All" and "NONE", so both stay selectable whatever the search text is.
    return group.id < 1 || group.name.contains(filter().contain, Qt::CaseInsensitive);
}

PickerEntry ProductGroupPickerNotifier::entryOf(const ProductGroup &group) const
{
    PickerEntry e = PickerNotifierBase::entryOf(group);
    e.itemCount = group.itemsCount;
    e.description = group.description;
    e.image = group.image;
    return e;
}

CategoryItemPickerNotifier::CategoryItemPickerNotifier(ProductListFilter *filter,
                                                       CategoryItemRepository repository)
    : PickerNotifierBase(
          Calls {
              .list = [repository](ProductListFilter f) { return repository.list(f); },
              .create = [repository](CategoryItem c) { return repository.create(c); },
              .update = [repository](CategoryItem c) { return repository.update(c); },
              .remove = [repository](CategoryItem c) { return repository.remove(c); },
          },
          filter)
{
}

bool CategoryItemPickerNotifier::narrows() const
{
    // A chosen group must narrow even without a search text, because prepareEntries returns the
    // records unfiltered when this is false.
    return !filter().contain.isEmpty() || filter().groupId != 0;
}

bool CategoryItemPickerNotifier::matches(const CategoryItem &item) const
{
    if (item.id <= 0)
        return true;
    // An empty text is contained in every name, so the group alone can decide: with groupId 5 and
    // no text, an item with parentId 5 stays and one with parentId 7 goes.
    return item.name.contains(filter().contain, Qt::CaseInsensitive)
        && (filter().groupId == 0 || item.parentId == filter().groupId);
}

PickerEntry CategoryItemPickerNotifier::entryOf(const CategoryItem &item) const
{
    PickerEntry e = PickerNotifierBase::entryOf(item);
    e.itemCount = item.itemsCount;
    e.description = item.description;
    e.image = item.image;
    return e;
}

} // namespace kv
