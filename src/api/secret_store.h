#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace kv {

// The operating system's credential store (QtKeychain, in a module loaded with the first
// request: platform/keyring.h): the saved sign-in password and the session token live here
// and nowhere else on disk. Where no store can be reached (no secret service running), values
// are kept in memory for the run only; the first such failure is announced once through
// `unavailable`, so the screen can tell the user.
class SecretStore : public QObject
{
    Q_OBJECT

public:
    explicit SecretStore(QString service, QObject *parent = nullptr);

    // The stored value; nothing when there is none (or the store cannot say).
    QCoro::Task<std::optional<QString>> read(QString key);
    // True once the value is stored (in the operating system's store, or for the run).
    QCoro::Task<bool> write(QString key, QString value);
    QCoro::Task<bool> remove(QString key);

    // False after the store could not be reached: values last for the run.
    bool isAvailable() const { return m_available; }
    QString service() const { return m_service; }

Q_SIGNALS:
    void unavailable();

private:
    void markUnavailable(const QString &reason);

    QString m_service;
    bool m_available = true;
    // The run's copy, used once the store is out of reach.
    QHash<QString, QString> m_memory;
};

// The keys the session keeps.
inline QString secretPasswordKey()
{
    return QStringLiteral("password");
}
inline QString secretTokenKey()
{
    return QStringLiteral("token");
}

// The process-wide store of the program, under its name ("Kelvoran" for the application).
SecretStore &secretStore();

} // namespace kv
