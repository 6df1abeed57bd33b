#pragma once

// The routes of the money documents: settlements, cash, income and outgo, the journal-document
// form, bank accounts, cash boxes and instalments.

#include "features/home_panes.h"
#include "features/route_declaration.h"

namespace kv {

RouteDeclarations financeRoutes();

// The cash boxes and bank accounts that the accounts pane lists beside its customers.
HomePaneDeclarations financePanes();

} // namespace kv
