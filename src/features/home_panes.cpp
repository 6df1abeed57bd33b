/*
 * Gives the home page an empty set of panes by default and gathers the features' declarations into
 * one hash.
 */
#include "features/home_panes.h"

using namespace Qt::StringLiterals;

namespace kv {

const Provider<HomePanes> homePanesProvider(u"homePanesProvider"_s,
                                            [](Ref) { return HomePanes {}; });

QHash<QString, PageBuilder> homePanesOf(const QList<HomePaneDeclarations> &features)
{
    QHash<QString, PageBuilder> panes;
    // A key declared twice keeps the later pane, as insert replaces.
    for (const HomePaneDeclarations &feature : features)
        for (const HomePaneDeclaration &pane : feature)
            panes.insert(pane.key, pane.build);
    return panes;
}

} // namespace kv
