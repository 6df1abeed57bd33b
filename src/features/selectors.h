#pragma once

// The selector lists of lookup values: lookup-list entries (by kind), banks, places and account
// codings. Each is a picker list (api/picker_notifier.h) over its repository and a filter
// shared through its holder, shown by the shared picker list (widgets/selector_list_view.h).
// Screens set the filter's kind (type) of the lookup list, restart the selector and open it.

#include "api/accounting_repositories.h"
#include "api/catalogue_repositories.h"
#include "api/field_repositories.h"
#include "api/picker_notifier.h"
#include "features/shared_providers.h"
#include "widgets/selector_list_view.h"

namespace kv {

// Lookup-list entries of the kind at the filter's type (an ItemgroupPart index). The added
// entries are Itemgroups of part `non`.
class ItemGroupSelectorNotifier : public PickerNotifierBase<Itemgroup>
{
public:
    explicit ItemGroupSelectorNotifier(ListQueryArgs *filter = nullptr,
                                       ItemGroupRepository repository = ItemGroupRepository());
    explicit ItemGroupSelectorNotifier(Ref ref);
};

class BankSelectorNotifier : public PickerNotifierBase<Bank>
{
public:
    explicit BankSelectorNotifier(ListQueryArgs *filter = nullptr,
                                  BankRepository repository = BankRepository());
    explicit BankSelectorNotifier(Ref ref);
};

class PlaceSelectorNotifier : public PickerNotifierBase<Place>
{
public:
    explicit PlaceSelectorNotifier(ListQueryArgs *filter = nullptr,
                                   PlacesRepository repository = PlacesRepository());
    explicit PlaceSelectorNotifier(Ref ref);

protected:
    PickerEntry entryOf(const Place &place) const override;
};

class CodingPickerNotifier : public PickerNotifierBase<Coding>
{
public:
    explicit CodingPickerNotifier(ListQueryArgs *filter = nullptr,
                                  CodingRepository repository = CodingRepository());
    explicit CodingPickerNotifier(Ref ref);
};

// The list to show from records: on a first page the "All" and "NONE" entries as the
// selector's flags ask, then the search text of the filter.
QList<Itemgroup> buildItemGroupDropdownItems(const ItemGroupSelectorNotifier &selector,
                                             QList<Itemgroup> records, bool firstPage = false);
QList<Bank> buildBankDropdownItems(const BankSelectorNotifier &selector, QList<Bank> records,
                                   bool firstPage = false);
QList<Place> buildPlaceDropdownItems(const PlaceSelectorNotifier &selector, QList<Place> records,
                                     bool firstPage = false);

// The selectors of the run, over the filter holders of shared_providers.h.
extern const NotifierProvider<ItemGroupSelectorNotifier> itemGroupSelectorProvider;
extern const NotifierProvider<BankSelectorNotifier> bankSelectorProvider;
extern const NotifierProvider<PlaceSelectorNotifier> placeSelectorProvider;
extern const NotifierProvider<CodingPickerNotifier> codingPickerProvider;

// Sets the lookup kind of the shared filter, restarts the selector with its repository and
// opens the picker list; the chosen entry, or nothing. With showNewButton, "New" asks for a
// name and creates the entry of that kind in the list.
QCoro::Task<std::optional<Itemgroup>> pickItemGroup(ProviderContainer &scope, QWidget *context,
                                                    ItemgroupPart part,
                                                    SelectorListOptions options = {});

} // namespace kv
