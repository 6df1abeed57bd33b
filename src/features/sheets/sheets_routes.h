#pragma once

// The routes of the spreadsheet import pages.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations sheetRoutes();

} // namespace kv
