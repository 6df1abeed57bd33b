#pragma once

// The route of the access editor, the administrator's.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations accessRoutes();

} // namespace kv
