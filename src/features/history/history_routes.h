#pragma once

// What the history feature gives the home page: its pane.

#include "features/home_panes.h"

namespace kv {

QWidget *historyPane(const PageContext &context);
HomePaneDeclarations historyPanes();

} // namespace kv
