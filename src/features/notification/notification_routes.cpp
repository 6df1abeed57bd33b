/*
 * Declares the single route that opens a notification, with a ReceivedAction as its argument. The
 * declaration uses the action twice: once to describe the screen by name and values, once to build
 * the NotificationPage itself.
 */
#include "features/notification/notification_routes.h"

#include "features/notification/notification_page.h"
#include "features/routes.h"

using namespace Qt::StringLiterals;

namespace kv {

RouteDeclarations notificationRoutes()
{
    return {
        declareRoute<ReceivedAction>({
            .route = routes::notificationPage,
            .path = u"/notification-page"_s,
            .expected = u"ReceivedAction"_s,
            .screen =
                [](const ReceivedAction &action, bool) {
                    // The names match the object names of the page's labels; a field added to the
                    // page needs an entry here too.
                    return opens(u"NotificationPage"_s,
                                 {{u"title"_s, action.title},
                                  {u"body"_s, action.body},
                                  {u"payload"_s, action.payload}});
                },
            .page =
                [](const PageContext &c, const ReceivedAction &action) {
                    return new NotificationPage(c, action.title, action.body, action.payload);
                },
        }),
    };
}

} // namespace kv
