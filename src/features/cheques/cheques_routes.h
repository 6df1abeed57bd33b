#pragma once

// The routes of the cheques received and paid: a stored one by its id, or a new one.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations chequeRoutes();

} // namespace kv
