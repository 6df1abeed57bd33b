#pragma once

// The routes of the home page: the root and each of its panes by name.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations homeRoutes();

} // namespace kv
