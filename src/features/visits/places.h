#pragma once

// The place picker: the paged places list of the run's place selector, opened over a screen
// (the customer form's City tile); a tap on a place closes it with that place.

#include "features/selectors.h"

#include <QCoroTask>
#include <optional>

class QWidget;

namespace kv {

class ProviderContainer;

// The chosen place, or nothing when the picker was closed without a choice.
QCoro::Task<std::optional<Place>> openPlacePicker(QWidget *context, ProviderContainer &scope);

// The list's own add, remove and edit: the repository's answer, unchanged; the loaded list
// changes only when the answer carries no error.
QCoro::Task<ApiResult<Place>> addPlaceToList(PlaceSelectorNotifier &places, Place place);
QCoro::Task<ApiResult<Place>> removePlaceFromList(PlaceSelectorNotifier &places, Place place);
QCoro::Task<ApiResult<Place>> updatePlaceInList(PlaceSelectorNotifier &places, Place place);

} // namespace kv
