#pragma once

// The route of a notification the user opened: its title, text and payload.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations notificationRoutes();

} // namespace kv
