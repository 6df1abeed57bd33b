#pragma once

// The routes of the visitors' and distributors' work: the tracking map, the assigning of customers,
// distributions and the market list.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations visitRoutes();

} // namespace kv
