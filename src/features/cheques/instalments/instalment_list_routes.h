#pragma once

// The routes of the two instalment lists and the plan list as the home page's pane.

#include "features/home_panes.h"
#include "features/route_declaration.h"

namespace kv {

RouteDeclarations instalmentListRoutes();
HomePaneDeclarations instalmentListPanes();

} // namespace kv
