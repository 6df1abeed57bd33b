#pragma once

#include "api/session.h"
#include "features/feature_pages.h"
#include "features/home_panes.h"
#include "features/route_declaration.h"
#include "models/enums.h"
#include "platform/router/router.h"

#include <QObject>

namespace kv {

// What the screens get from the shell: the sign-in action with its confirmations, the sign-in
// status and the user's role and rights.
FeatureServices appFeatureServices(bool contactServer = true);

// The routes of every feature of the application, in the router's order.
const RouteDeclarations &appRoutes();
// Their names and paths, for the router.
QList<RouteDef> appRouteTable();
// The panes of the home page, from the features that give them.
HomePanes appHomePanes();
// The page builder of each route, by name.
QHash<QString, PageBuilder> appPages();
// What a route opens for a location, and its access rule for an extra.
RouteScreen routeScreen(const RouterState &state, bool wideLayout);
RouteAccess routeAccess(const QString &route, const QVariant &extra = {});

// Sends everyone who is not signed in to the sign-in page, and a signed-in user away from it.
std::optional<QString> authRedirect(const Router &router, const RouterState &state);

// The router of the run: the route table, authRedirect, a redirect limit of 5, refreshed on
// every change of the sign-in status. Starts at "/".
Router *buildAppRouter(QObject *parent = nullptr);

} // namespace kv
