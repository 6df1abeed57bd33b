#include "features/events/events_routes.h"

#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations eventRoutes()
{
    return {
        declareRoute<RecordId>({
            .route = routes::chat,
            .expected = u"id"_s,
            .screen = opensWithId(u"ChatPage"_s, u"chatId"_s),
        }),
        declareRoute<NoValue>({
            .route = routes::calendar,
            .access =
                [](NoValue) {
                    return roles({AppRoles::ADMIN, AppRoles::MANAGER});
                },
            .screen =
                [](NoValue, bool) {
                    return opens(u"CalendarRoutePage"_s, {{u"view"_s, u"month"_s}});
                },
        }),
    };
}

} // namespace kv
