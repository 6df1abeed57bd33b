#pragma once

// What the history feature gives the home page: its pane.

#include "features/feature_pages.h"

namespace kv {

QWidget *historyPane(const PageContext &context);

} // namespace kv
