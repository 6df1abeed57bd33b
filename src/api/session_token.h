#pragma once

#include <QObject>
#include <QString>

namespace kv {

// The access token of the session: the one place both GraphQL clients take it from. The
// sign-in fills it (later from the credential store); it is never written to the preferences.
class SessionToken : public QObject
{
    Q_OBJECT

public:
    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString &token);
    void clear() { setAccessToken(QString()); }

Q_SIGNALS:
    void changed();

private:
    QString m_accessToken;
};

SessionToken &sessionToken();

// "Bearer " followed by the session's access token ("Bearer " alone before sign-in).
QString bearerFromSession();

// The secrets of the session that the log masks wherever they appear while they are in
// force. The access token follows the session's token by itself; the others are put in force
// by the sign-in and taken out at sign-out.
enum class SessionSecret { AccessToken, RefreshToken, SignInPassword, SavedPassword };
// An empty value takes the secret out of force.
void setSecretInForce(SessionSecret secret, const QString &value);

} // namespace kv
