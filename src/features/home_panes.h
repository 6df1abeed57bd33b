#pragma once

// The panes the home page shows from other features: a pane per destination key (the
// document history, the products, the customers, …) and the "more" menu. Features do not
// include each other: each declares its panes beside its routes, and the app gathers them
// as the override of homePanesProvider.

#include "features/feature_pages.h"

#include <QHash>
#include <QList>

namespace kv {

// A pane a feature gives the home page: the key of its destination ("history",
// "products", …) and how it is built.
struct HomePaneDeclaration
{
    QString key;
    PageBuilder build;
};
using HomePaneDeclarations = QList<HomePaneDeclaration>;

struct HomePanes
{
    // The panes by destination key; a key with none shows the pending pane.
    QHash<QString, PageBuilder> panes;
    // The "more" menu under the header the home page gives it, built anew each time it is
    // shown; it calls `close` when the drawer that holds it should close (the narrow form,
    // and before a page is pushed). Empty: no menu.
    std::function<QWidget *(const PageContext &context, bool wide, QWidget *header,
                            std::function<void()> close)>
        more;
};

extern const Provider<HomePanes> homePanesProvider;

// The panes of the features' declarations, by key.
QHash<QString, PageBuilder> homePanesOf(const QList<HomePaneDeclarations> &features);

} // namespace kv
