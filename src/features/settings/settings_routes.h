#pragma once

// The routes of the settings and the print settings.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations settingsRoutes();

} // namespace kv
