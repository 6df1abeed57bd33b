/*
 * Supplies the pickers for item groups, banks, places and codings with their data, and runs the
 * item group picker from opening to answer. Each selector gets a repository wrapped as four calls
 * and a pointer to the filter kept in that list's filter provider. pickItemGroup writes the wanted
 * part into that filter, renews the repository and restarts the selector, in this order, before
 * the dialog shows. The chosen row travels back through a shared value that outlives the dialog.
 */
#include "features/selectors.h"

#include "widgets/text_entry_dialog.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The repository's calls, each on its own copy of the repository.
template<typename T, typename R> PickerCalls<T> callsOf(R repository)
{
    // The lambdas are not mutable, so their copy is const: a repository type used here needs const
    // list, create, update and remove.
    return {
        .list = [repository](ListQueryArgs f) { return repository.list(f); },
        .create = [repository](T e) { return repository.create(e); },
        .update = [repository](T e) { return repository.update(e); },
        .remove = [repository](T e) { return repository.remove(e); },
    };
}

// "New" on the lookup picker: a name, then the entry of the list's kind.
QCoro::Task<void> addNamedItemGroup(QPointer<QWidget> over,
                                    QPointer<ItemGroupSelectorNotifier> selector,
                                    ItemgroupPart part)
{
    // The pointers come in by value, so the coroutine keeps its own guarded copies while it waits
    // for the name.
    const QString title = Tr {u"نوێ"_s, u"جدید"_s, u"New"_s};
    const std::optional<QString> name = co_await showTextInputDialog(over, title, title);
    // The selector is checked after the wait, since it may have gone while the input was open. A
    // cancelled or blank input adds nothing; " Oil " is added as "Oil".
    if (!name || name->trimmed().isEmpty() || !selector)
        co_return;
    co_await selector->addEntry(initItemgroup(0, name->trimmed(), part));
}

} // namespace

ItemGroupSelectorNotifier::ItemGroupSelectorNotifier(ListQueryArgs *filter,
                                                     ItemGroupRepository repository)
    : PickerNotifierBase(callsOf<Itemgroup>(std::move(repository)), filter)
{
}

// Passes the address of the value inside the filter's notifier, not a copy, so the part that
// pickItemGroup writes there is meant for this same filter. That notifier has to outlive the
// selector.
ItemGroupSelectorNotifier::ItemGroupSelectorNotifier(Ref ref)
    : ItemGroupSelectorNotifier(&ref.read(itemGroupFilterProvider)->value)
{
}

BankSelectorNotifier::BankSelectorNotifier(ListQueryArgs *filter, BankRepository repository)
    : PickerNotifierBase(callsOf<Bank>(std::move(repository)), filter)
{
}

BankSelectorNotifier::BankSelectorNotifier(Ref ref)
    : BankSelectorNotifier(&ref.read(bankFilterProvider)->value)
{
}

PlaceSelectorNotifier::PlaceSelectorNotifier(ListQueryArgs *filter, PlacesRepository repository)
    : PickerNotifierBase(callsOf<Place>(std::move(repository)), filter)
{
}

PlaceSelectorNotifier::PlaceSelectorNotifier(Ref ref)
    : PlaceSelectorNotifier(&ref.read(placeFilterProvider)->value)
{
}

PickerEntry PlaceSelectorNotifier::entryOf(const Place &place) const
{
    // Starts from the base class's entry and then sets the two values that only places bring, so
    // the order matters for fields the base may fill.
    PickerEntry e = PickerNotifierBase::entryOf(place);
    e.itemCount = place.childCount;
    e.description = place.description;
    return e;
}

CodingPickerNotifier::CodingPickerNotifier(ListQueryArgs *filter, CodingRepository repository)
    : PickerNotifierBase(callsOf<Coding>(std::move(repository)), filter)
{
}

CodingPickerNotifier::CodingPickerNotifier(Ref ref)
    : CodingPickerNotifier(&ref.read(codingFilterProvider)->value)
{
}

QList<Itemgroup> buildItemGroupDropdownItems(const ItemGroupSelectorNotifier &selector,
                                             QList<Itemgroup> records, bool firstPage)
{
    return selector.prepareEntries(std::move(records), firstPage);
}

QList<Bank> buildBankDropdownItems(const BankSelectorNotifier &selector, QList<Bank> records,
                                   bool firstPage)
{
    return selector.prepareEntries(std::move(records), firstPage);
}

QList<Place> buildPlaceDropdownItems(const PlaceSelectorNotifier &selector, QList<Place> records,
                                     bool firstPage)
{
    return selector.prepareEntries(std::move(records), firstPage);
}

const NotifierProvider<ItemGroupSelectorNotifier> itemGroupSelectorProvider(
    u"itemGroupSelectorProvider"_s);
const NotifierProvider<BankSelectorNotifier> bankSelectorProvider(u"bankSelectorProvider"_s);
const NotifierProvider<PlaceSelectorNotifier> placeSelectorProvider(u"placeSelectorProvider"_s);
const NotifierProvider<CodingPickerNotifier> codingPickerProvider(u"codingPickerProvider"_s);

QCoro::Task<std::optional<Itemgroup>> pickItemGroup(ProviderContainer &scope, QWidget *context,
                                                    ItemgroupPart part,
                                                    SelectorListOptions options)
{
    // The filter is shared through the scope, so the part stays set after the dialog closes; each
    // call therefore sets it anew before the restart.
    scope.notifier(itemGroupFilterProvider)->value.type = int(part);
    ItemGroupSelectorNotifier *selector = scope.notifier(itemGroupSelectorProvider);
    selector->setRepository(callsOf<Itemgroup>(ItemGroupRepository()));
    selector->restart();
    QPointer<ItemGroupSelectorNotifier> alive(selector);
    // Read now because options is moved into the dialog in the next statement.
    const bool offerNew = options.showNewButton;
    QPointer<SelectorPickerDialog> dialog = new SelectorPickerDialog(
        selector, std::move(options), context ? context->window() : nullptr);
    // The dialog deletes itself when closed, which is why it is held by a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared with the choice handler, so the answer can still be read when the dialog and its
    // handler are gone.
    auto answer = std::make_shared<std::optional<Itemgroup>>();
    dialog->setChoiceHandler([answer, alive](int row) {
        if (alive && row >= 0 && row < alive->state().items.size())
            *answer = alive->state().items.at(row);
    });
    if (offerNew) {
        // The dialog is the context object, so the connection ends with it.
        QObject::connect(dialog->view(), &SelectorListView::newRequested, dialog,
                         [dialog, alive, part] {
                             // Not awaited: the handler returns at once and the coroutine goes on
                             // by itself while the picker stays open.
                             addNamedItemGroup(QPointer<QWidget>(dialog.data()), alive, part);
                         });
    }
    co_await runSelectorDialog(dialog);
    // Empty when no valid row was chosen. With 5 items, rows -1 and 5 are both turned away by the
    // handler and leave the answer as it was.
    co_return *answer;
}

} // namespace kv
