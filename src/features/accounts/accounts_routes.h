#pragma once

// The routes of the account pages: a new account, and an existing one by its customer record.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations accountRoutes();

} // namespace kv
