#pragma once

// The route of the about page.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations aboutRoutes();

} // namespace kv
