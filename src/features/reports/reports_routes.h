#pragma once

// The routes of the reports, each a screen of its own (standAlone).

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations reportRoutes();

} // namespace kv
