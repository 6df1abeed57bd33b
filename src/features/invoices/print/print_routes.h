#pragma once

// The route of the print preview.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations invoicePrintRoutes();

} // namespace kv
