#pragma once

#include "features/feature_pages.h"
#include "models/enums.h"
#include "platform/router/router.h"

#include <QObject>

namespace kv {

// The sign-in status of the run; the router re-runs its redirect on every change.
class AuthStatusNotifier : public QObject
{
    Q_OBJECT

public:
    static AuthStatusNotifier &instance();

    AuthenticateStatus status() const { return m_status; }
    bool isAuthenticated() const { return m_status == AuthenticateStatus::authenticated; }
    void setStatus(AuthenticateStatus status);

Q_SIGNALS:
    void changed(kv::AuthenticateStatus status);

private:
    AuthenticateStatus m_status = AuthenticateStatus::unauthenticated;
};

void setAuthenticated();
void setSignedOut();

// What the screens get from the shell: the sign-in action, the sign-in status and the user's
// role and rights. The sign-in here is a stand-in that refuses until the sign-in flow is in;
// plugging that in is the one line that sets `signIn`.
FeatureServices appFeatureServices(bool contactServer = true);
QCoro::Task<ApiResult<Token>> signInStandIn(Credential credential);

// The application's routes, in the router's order.
QList<RouteDef> appRouteTable();

// Sends everyone who is not signed in to the sign-in page, and a signed-in user away from it.
std::optional<QString> authRedirect(const Router &router, const RouterState &state);

// The router of the run: the route table, authRedirect, a redirect limit of 5, refreshed on
// every change of the sign-in status. Starts at "/".
Router *buildAppRouter(QObject *parent = nullptr);

} // namespace kv
