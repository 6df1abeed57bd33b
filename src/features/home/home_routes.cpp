/*
 * Declares the two addresses that open the home page: the bare root, and a path that names one of
 * five panes. Both describe the same screen. The second also makes the named pane current before
 * the page is built, so /home/accounts opens with accounts selected.
 */
#include "features/home/home_routes.h"

#include "features/home/home_page.h"
#include "features/navigation.h"
#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations homeRoutes()
{
    return {
        declareRoute<NoValue>({
            .route = routes::root,
            .path = u"/"_s,
            .screen =
                [](NoValue, bool) {
                    return opens(u"HomePage"_s, {{u"title"_s, u"1"_s}, {u"name"_s, u"home"_s}});
                },
            .page = [](const PageContext &c, NoValue) { return new HomePage(c, c.parent); },
        }),
        // The pane of the tab in the path is selected first.
        declareRoute<NoValue>({
            .route = routes::home,
            .path = u"/home/:tab(home|products|accounts|history|entry)"_s,
            .screen =
                [](NoValue, bool) {
                    return opens(u"HomePage"_s, {{u"title"_s, u"1"_s}, {u"name"_s, u"home"_s}});
                },
            .page =
                [](const PageContext &c, NoValue) {
                    const QString tab = c.state.pathParameters.value(u"tab"_s);
                    // Without a name in the path the pane that is already current stays as it is.
                    if (!tab.isEmpty())
                        setCurrentPage(*c.scope, tab);
                    return new HomePage(c, c.parent);
                },
        }),
    };
}

} // namespace kv
