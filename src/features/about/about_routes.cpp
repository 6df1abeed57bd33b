/*
 * Declares the about route, which carries no value: one function names the screen it opens, the
 * other creates a new page.
 */
#include "features/about/about_routes.h"

#include "features/about/about_page.h"
#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations aboutRoutes()
{
    return {
        declareRoute<NoValue>({
            .route = routes::about,
            .screen = [](NoValue, bool) { return opens(u"AboutPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new AboutPage(c); },
        }),
    };
}

} // namespace kv
