/*
 * Keeps the sign-in state of the run in two process-wide objects, one for the authentication
 * status and one for the token, the credential and the last login result. A token set or cleared
 * on Session is passed on to the shared session token, the log's masks and the preferences; the
 * status is a separate step, so a sign-in calls setToken first and setAuthenticated once its
 * checks have passed. The role checks at the end judge the token's role text, or the current
 * user's role when that text is empty.
 */
#include "api/session.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/secret_store.h"
#include "api/session_token.h"
#include "core/app_settings_auth.h"
#include "core/shared_ops.h"
#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

AuthStatusNotifier &AuthStatusNotifier::instance()
{
    static AuthStatusNotifier notifier;
    return notifier;
}

void AuthStatusNotifier::setStatus(AuthenticateStatus status)
{
    // Signing in again while already authenticated stops here, so the router does not redirect for
    // an unchanged status.
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT changed(status);
}

void setAuthenticated()
{
    AuthStatusNotifier::instance().setStatus(AuthenticateStatus::authenticated);
}

namespace {
QCoro::Task<void> forgetStoredSecrets()
{
    QCoro::Task<bool> password = secretStore().remove(secretPasswordKey());
    co_await password;
    QCoro::Task<bool> token = secretStore().remove(secretTokenKey());
    co_await token;
}
} // namespace

void setSignedOut()
{
    // The token goes before the status changes, so whoever reacts to the change already finds an
    // empty session.
    Session::instance().clearToken(true);
    AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticatedFromSignout);
}

Session::Session()
{
    // Passed on from signal to signal; a report made before the first call of instance() is not
    // repeated, but isSessionOnly() asks the store itself.
    connect(&secretStore(), &SecretStore::unavailable, this, &Session::secretStoreUnavailable);
}

Session &Session::instance()
{
    static Session session;
    return session;
}

void Session::setToken(const Token &token)
{
    m_token = token;
    // SessionToken masks only the access token, so the refresh token is put in force here.
    setSecretInForce(SessionSecret::RefreshToken, token.refreshToken);
    sessionToken().setAccessToken(token.accessToken);
    if (AuthPreferences *preferences = authPreferences())
        saveAuthToken(*preferences, token.accessToken);
}

void Session::clearToken(bool forgetStored)
{
    m_token = Token();
    sessionToken().clear();
    setSecretInForce(SessionSecret::RefreshToken, {});
    if (AuthPreferences *preferences = authPreferences())
        preferences->clearToken();
    // Both clients read the bearer at each request; rebuilt, they hold no socket opened with
    // the old one either.
    buildGraphQLClient();
    buildSessionGraphQLClient();
    if (forgetStored) {
        // Signed out: the passwords of the sign-in go out of force with the stored ones.
        setSecretInForce(SessionSecret::SignInPassword, {});
        setSecretInForce(SessionSecret::SavedPassword, {});
        // Not awaited: the task starts at once but may finish after this function returns, so a
        // caller cannot count on the entries being gone yet.
        forgetStoredSecrets();
    }
}

void Session::setLoginResult(const ApiResult<Token> &result)
{
    // Emitted without comparing, so the same failure twice in a row is announced twice.
    m_loginResult = result;
    Q_EMIT loginResultChanged();
}

void Session::setSignInCredential(const Credential &credential)
{
    m_credential = credential;
    Q_EMIT signInCredentialChanged();
}

bool Session::isSessionOnly() const
{
    return !secretStore().isAvailable();
}

void Session::reset()
{
    m_token = Token();
    sessionToken().clear();
    for (SessionSecret secret : {SessionSecret::RefreshToken, SessionSecret::SignInPassword,
                                 SessionSecret::SavedPassword})
        setSecretInForce(secret, {});
    m_signingIn = false;
    m_loginResult = ApiResultData<Token>();
    m_credential = Credential();
    // Last, so listeners see the cleared fields. The credential store, the preferences and the
    // clients are not touched.
    AuthStatusNotifier::instance().setStatus(AuthenticateStatus::unauthenticated);
}

bool isAllowedRoleName(const QString &role)
{
    static const QStringList allowed {u"ADMIN"_s,  u"MANAGER"_s,     u"VISITOR"_s,
                                      u"CASHER"_s, u"STOREKEEPER"_s, u"SELLER"_s};
    return allowed.contains(role);
}

bool isAllowedProfileRole()
{
    // Keep these roles in step with isAllowedRoleName(); otherwise the answer would depend on
    // whether the token carries a role text.
    switch (currentUser().appRole) {
    case AppRoles::ADMIN:
    case AppRoles::MANAGER:
    case AppRoles::VISITOR:
    case AppRoles::CASHER:
    case AppRoles::STOREKEEPER:
    case AppRoles::SELLER:
        return true;
    default:
        return false;
    }
}

bool isAllowedAppRole()
{
    const QString role = Session::instance().token().role;
    if (role.isEmpty())
        return isAllowedProfileRole();
    return isAllowedRoleName(role);
}

QString sessionOnlyText()
{
    return Tr {u"کۆگای وشەی نهێنی سیستەم بەردەست نییە: چوونەژوورەوە تەنها بۆ ئەم جارەیە دەمێنێتەوە"_s,
               u"انبار رمز سیستم در دسترس نیست: ورود فقط برای همین اجرا می‌ماند"_s,
               u"The system's password store cannot be reached: the sign-in lasts for this run only"_s}
        .str();
}

} // namespace kv
