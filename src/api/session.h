#pragma once

// The session of the run: who is signed in, the token, the authentication status the router
// redirects on, the sign-in record the sign-in screen edits and the result of the last
// sign-in.

#include "models/api_result.h"
#include "models/enums.h"
#include "models/user.h"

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
// Leaving through the "more" menu: the status tells of a sign-out, the token is cleared from
// the session and both clients, and the saved password and token leave the credential store.
void setSignedOut();

// The rest of the session's state; one instance for the run.
class Session : public QObject
{
    Q_OBJECT

public:
    static Session &instance();

    // The token of the last accepted sign-in; empty before one and after a sign-out or a
    // refused role.
    const Token &token() const { return m_token; }
    // Makes the token the session's: the clients' bearer, the session's preference holder.
    void setToken(const Token &token);
    // Clears the token from the session, the bearer of both clients and the REST calls, and
    // rebuilds the clients without it. The credential store keeps its copy unless
    // `forgetStored` is set.
    void clearToken(bool forgetStored = false);

    bool signingIn() const { return m_signingIn; }
    void setSigningIn(bool on) { m_signingIn = on; }

    // Failures only; at start a success without data.
    const ApiResult<Token> &loginResult() const { return m_loginResult; }
    void setLoginResult(const ApiResult<Token> &result);

    // The record the sign-in screen shows and edits.
    const Credential &signInCredential() const { return m_credential; }
    void setSignInCredential(const Credential &credential);

    // True once the credential store could not be reached: the sign-in lasts for this run.
    bool isSessionOnly() const;

    // Back to the state of a fresh start (tests).
    void reset();

Q_SIGNALS:
    void loginResultChanged();
    void signInCredentialChanged();
    // The credential store is out of reach; the screen tells the user that the sign-in
    // lasts for this run only.
    void secretStoreUnavailable();

private:
    Session();

    Token m_token;
    bool m_signingIn = false;
    ApiResult<Token> m_loginResult = ApiResultData<Token>();
    Credential m_credential;
};

// The roles that may use this application, by the token's role text (exact, case-sensitive);
// a token without a role is judged by the current user's role.
bool isAllowedAppRole();
bool isAllowedProfileRole();
bool isAllowedRoleName(const QString &role);


// The user-facing line for a session that lasts for the run only.
QString sessionOnlyText();

} // namespace kv
