#pragma once

// What each route opens: the right it asks of the signed-in user, the extra object it reads
// and the screen it builds with which arguments. The page builders of feature_pages.cpp turn
// the outcome into a widget; tests read the outcome without building one.

#include "models/account_doc.h"
#include "models/api_result.h"
#include "models/enums.h"
#include "models/trans_type.h"
#include "platform/router/router.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"

#include <QStringList>
#include <QVariantMap>

namespace kv {

// One right: hasAccess of the part and act.
struct RouteRight
{
    TransType part = TransType::NON;
    Act act = Act::Read;
    bool adminOnly = false;
    bool operator==(const RouteRight &) const = default;
};

// Who may open a route: a user whose role is listed, or to whom hasAccess grants any of the
// rights. Neither roles nor rights: every signed-in user (the router's redirect has already
// sent everyone else to the sign-in page).
struct RouteAccess
{
    QList<AppRoles> roles;
    QList<RouteRight> rights;
    bool isOpen() const { return roles.isEmpty() && rights.isEmpty(); }
};

// The rule of a route for the extra object it is opened with (a document of a kind asks for
// the rights on that kind). Unknown routes are open: the router refuses them itself.
RouteAccess routeAccess(const QString &route, const QVariant &extra = {});
// The rule against the current user: the role of currentUser() and hasAccess.
bool mayOpenRoute(const QString &route, const QVariant &extra = {});

// What a route opens for a location.
struct RouteScreen
{
    enum class Outcome {
        Screen, // the screen with its arguments
        Refused, // the user may not open it: the refusal page
        Failed, // the extra object is missing or of another type: the error page
    };
    Outcome outcome = Outcome::Screen;
    QString screen; // the class name of the screen
    QVariantMap arguments; // the screen's arguments by name; an absent key is "none"
    QString error;
};

// The routes that have a builder, in the route table's order.
QStringList routeNamesWithScreens();

// The screen of a route: the access first, then the extra object. wideLayout decides the
// assigning screen at the time of the build.
RouteScreen routeScreen(const RouterState &state, bool wideLayout);

} // namespace kv
