#pragma once

#include "api/session.h"
#include "features/feature_pages.h"
#include "models/enums.h"
#include "platform/router/router.h"

#include <QObject>

namespace kv {

// What the screens get from the shell: the sign-in action with its confirmations, the sign-in
// status and the user's role and rights.
FeatureServices appFeatureServices(bool contactServer = true);

// The application's routes, in the router's order.
QList<RouteDef> appRouteTable();

// Sends everyone who is not signed in to the sign-in page, and a signed-in user away from it.
std::optional<QString> authRedirect(const Router &router, const RouterState &state);

// The router of the run: the route table, authRedirect, a redirect limit of 5, refreshed on
// every change of the sign-in status. Starts at "/".
Router *buildAppRouter(QObject *parent = nullptr);

} // namespace kv
