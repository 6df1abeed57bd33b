#pragma once

// The routes of the products: categories, catalogue, labels, a product's details and form, wastage.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations productRoutes();

} // namespace kv
