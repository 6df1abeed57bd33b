/*
 * Opens the place selector as a picker and passes list edits on to its notifier, returning the
 * notifier's own task in each case.
 */
#include "features/visits/places.h"

#include "platform/state/provider_container.h"

namespace kv {

QCoro::Task<std::optional<Place>> openPlacePicker(QWidget *context, ProviderContainer &scope)
{
    PlaceSelectorNotifier *places = scope.notifier(placeSelectorProvider);
    // The restart comes before opening, on the same notifier that the picker is then given.
    places->restart();
    SelectorListOptions options;
    options.showAll = false;
    return openSelectorPicker(context, places, options);
}

QCoro::Task<ApiResult<Place>> addPlaceToList(PlaceSelectorNotifier &places, Place place)
{
    return places.addEntry(std::move(place));
}

QCoro::Task<ApiResult<Place>> removePlaceFromList(PlaceSelectorNotifier &places, Place place)
{
    return places.removeEntry(std::move(place));
}

QCoro::Task<ApiResult<Place>> updatePlaceInList(PlaceSelectorNotifier &places, Place place)
{
    return places.updateEntry(std::move(place));
}

} // namespace kv
