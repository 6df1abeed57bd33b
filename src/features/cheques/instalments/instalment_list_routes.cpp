/*
 * Declares how the instalment lists are reached: two routes that open the same page class with a
 * different kind, and one pane for the home page. The factories run when a page is wanted and pass
 * the context and its parent on to the page.
 */
#include "features/cheques/instalments/instalment_list_routes.h"

#include "features/cheques/instalments/instalment_list_page.h"
#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

// Both routes ask for the right to read instalments. The screen names match those the page gives
// its base class for each kind, so the two places must be changed together.
RouteDeclarations instalmentListRoutes()
{
    using T = TransType;
    return {
        declareRoute<NoValue>({
            .route = routes::instalmentlist,
            .access = asking<NoValue>(rights({{T::Instalment, Act::Read}})),
            .screen = [](NoValue, bool) { return opens(u"InstalmentListPage"_s); },
            .page = [](const PageContext &context, NoValue) -> QWidget * {
                return new InstalmentListPage(context, InstalmentListKind::Plans, false,
                                              context.parent);
            },
        }),
        declareRoute<NoValue>({
            .route = routes::instalmentitemslist,
            .access = asking<NoValue>(rights({{T::Instalment, Act::Read}})),
            .screen = [](NoValue, bool) { return opens(u"InstalmentItemsListPage"_s); },
            .page = [](const PageContext &context, NoValue) -> QWidget * {
                return new InstalmentListPage(context, InstalmentListKind::Items, false,
                                              context.parent);
            },
        }),
    };
}

HomePaneDeclarations instalmentListPanes()
{
    return {{u"instalmentlist"_s, [](const PageContext &context) -> QWidget * {
                 // The last true marks the page as a pane, which makes it hide its title bar.
                 return new InstalmentListPage(context, InstalmentListKind::Plans, true,
                                               context.parent);
             }}};
}

} // namespace kv
