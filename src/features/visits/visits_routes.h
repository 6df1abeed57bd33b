#pragma once

// The routes of the visitors' and distributors' work: the tracking map, the assigning of customers,
// distributions and the market list.

#include "features/home_panes.h"
#include "features/route_declaration.h"

namespace kv {

RouteDeclarations visitRoutes();
// The home page's "distribution" pane: the distribution list.
HomePaneDeclarations visitPanes();

} // namespace kv
