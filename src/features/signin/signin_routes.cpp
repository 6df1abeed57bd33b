/*
 * Declares the route that opens the sign-in page; it takes no argument, and the page is created
 * under the parent from its context.
 */
#include "features/signin/signin_routes.h"

#include "features/routes.h"
#include "features/signin/sign_in_page.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations signInRoutes()
{
    return {
        declareRoute<NoValue>({
            .route = routes::login,
            .screen = [](NoValue, bool) { return opens(u"LoginPage"_s); },
            .page = [](const PageContext &c, NoValue) { return new SignInPage(c, c.parent); },
        }),
    };
}

} // namespace kv
