/*
 * Keeps the session's access token, passing each change to the log's masks before listeners hear
 * of it, and names the secrets for the log.
 */
#include "api/session_token.h"

#include "platform/log/logger.h"

using namespace Qt::StringLiterals;

namespace kv {

void SessionToken::setAccessToken(const QString &token)
{
    if (token == m_accessToken)
        return;
    m_accessToken = token;
    setSecretInForce(SessionSecret::AccessToken, token);
    Q_EMIT changed();
}

SessionToken &sessionToken()
{
    static SessionToken token;
    return token;
}

QString bearerFromSession()
{
    return u"Bearer "_s + sessionToken().accessToken();
}

void setSecretInForce(SessionSecret secret, const QString &value)
{
    // Indexed by the enum's value, so the order must follow SessionSecret: RefreshToken is 1,
    // "refreshToken".
    static const QString names[] = {u"accessToken"_s, u"refreshToken"_s, u"signInPassword"_s,
                                    u"savedPassword"_s};
    LogSecrets::instance().set(names[int(secret)], value);
}

} // namespace kv
