#pragma once

// What the history feature gives the home page and the route table: its pane and the page of
// the route "orders".

#include "features/home_panes.h"

namespace kv {

QWidget *historyPane(const PageContext &context);
HomePaneDeclarations historyPanes();
// The page of the route "orders".
QWidget *buildOrdersPage(const PageContext &context);

} // namespace kv
