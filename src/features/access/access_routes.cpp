#include "features/access/access_routes.h"

#include "features/access/access_editor.h"
#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations accessRoutes()
{
    return {
        declareRoute<NoValue>({
            .route = routes::roles,
            .access = [](NoValue) { return roles({AppRoles::ADMIN}); },
            .screen = [](NoValue, bool) { return opens(u"RolesPage"_s); },
            .page = [](const PageContext &c, NoValue) { return buildAccessEditorRoute(c); },
        }),
    };
}

} // namespace kv
