#pragma once

// The routes of the conversations and the calendar.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations eventRoutes();

} // namespace kv
