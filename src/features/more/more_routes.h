#pragma once

// What the "more" feature gives the home page: its menu, under the header the home page
// gives it.

#include "features/feature_pages.h"

#include <functional>

namespace kv {

QWidget *morePane(const PageContext &context, bool wide, QWidget *header,
                  std::function<void()> close);

} // namespace kv
