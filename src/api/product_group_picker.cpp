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

} // namespace kv
