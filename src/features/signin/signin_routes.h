#pragma once

// The route of the sign-in page.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations signInRoutes();

} // namespace kv
