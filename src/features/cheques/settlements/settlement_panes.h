#pragma once

// The home page's "settlement" pane: the settlement screen over what was edited last.

#include "features/home_panes.h"

namespace kv {

HomePaneDeclarations settlementPanes();

} // namespace kv
