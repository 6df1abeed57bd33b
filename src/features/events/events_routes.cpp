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
            .screen =
                [](const RecordId &id, bool) {
                    QVariantMap arguments;
                    if (id)
                        arguments.insert(u"chatId"_s, *id);
                    return opens(u"ChatPage"_s, arguments);
                },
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
