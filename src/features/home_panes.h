#pragma once

// The panes the home page shows from other features: the document history and the "more"
// menu. Features do not include each other; the app fills these from the features'
// declarations, as the override of homePanesProvider.

#include "features/feature_pages.h"

namespace kv {

struct HomePanes
{
    // The document history pane; empty: a pending pane.
    PageBuilder history;
    // The "more" menu under the header the home page gives it, built anew each time it is
    // shown; it calls `close` when the drawer that holds it should close (the narrow form,
    // and before a page is pushed). Empty: no menu.
    std::function<QWidget *(const PageContext &context, bool wide, QWidget *header,
                            std::function<void()> close)>
        more;
};

extern const Provider<HomePanes> homePanesProvider;

} // namespace kv
