#pragma once

// The routes of the reports, each a screen of its own (standAlone).

#include "features/home_panes.h"
#include "features/route_declaration.h"

namespace kv {

RouteDeclarations reportRoutes();
// The home page's reports pane.
HomePaneDeclarations reportPanes();

} // namespace kv
