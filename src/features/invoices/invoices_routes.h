#pragma once

// The routes of the invoices: a new one, the list of orders and an order's details.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations invoiceRoutes();

} // namespace kv
