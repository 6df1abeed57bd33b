#pragma once

// The routes of the conversations, the calendar and the exchange rates.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations eventRoutes();

} // namespace kv
