#include "api/session_token.h"

using namespace Qt::StringLiterals;

namespace kv {

void SessionToken::setAccessToken(const QString &token)
{
    if (token == m_accessToken)
        return;
    m_accessToken = token;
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

} // namespace kv
