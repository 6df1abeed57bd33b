#pragma once

// The routes of the money documents: settlements, cash, income and outgo, the journal-document
// form, bank accounts, cash boxes and instalments.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations financeRoutes();

} // namespace kv
