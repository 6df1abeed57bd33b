#pragma once

// The routes of the customers: a customer's page, its form, and the text messages to a list of
// them.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations customerRoutes();

} // namespace kv
