/*
 * Keeps secrets in the operating system's credential store and falls back to memory for the rest
 * of the run when that store fails. Every call looks at m_available first; a failing reply goes
 * through markUnavailable, after which reads and writes use m_memory alone. The calls are
 * coroutines, so the flag can change while one of them waits for its reply.
 */
#include "api/secret_store.h"

#include "platform/keyring.h"
#include "platform/log/logger.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace kv {

SecretStore::SecretStore(QString service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{
}

void SecretStore::markUnavailable(const QString &reason)
{
    // Later failures stop here, so the warning and the signal come once; nothing sets m_available
    // back to true.
    if (!m_available)
        return;
    m_available = false;
    // The reason comes from the store and carries no secret.
    logWarning(u"Credential store not reachable, sign-in kept for this run only: %1"_s.arg(reason));
    Q_EMIT unavailable();
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString key)
{
    if (!m_available)
        co_return m_memory.contains(key) ? std::optional<QString>(m_memory.value(key))
                                         : std::nullopt;
    QCoro::Task<KeyringReply> request = keyringRequest(KeyringAction::Read, m_service, key);
    const KeyringReply reply = co_await request;
    if (reply.outcome == KeyringOutcome::Done)
        co_return reply.text;
    if (reply.outcome == KeyringOutcome::Unreachable) {
        markUnavailable(reply.errorString);
        co_return m_memory.contains(key) ? std::optional<QString>(m_memory.value(key))
                                         : std::nullopt;
    }
    // Any other outcome, such as NotFound, means no value, but the store stays in use.
    co_return std::nullopt;
}

QCoro::Task<bool> SecretStore::write(QString key, QString value)
{
    if (m_available) {
        QCoro::Task<KeyringReply> request
            = keyringRequest(KeyringAction::Write, m_service, key, value);
        const KeyringReply reply = co_await request;
        if (reply.outcome == KeyringOutcome::Done) {
            m_memory.remove(key);
            co_return true;
        }
        // Stricter than read: any outcome but Done ends the use of the store for the run, and the
        // value goes to memory below.
        markUnavailable(reply.errorString);
    }
    m_memory.insert(key, value);
    co_return true;
}

QCoro::Task<bool> SecretStore::remove(QString key)
{
    // Dropped before the first await, so the run's copy is gone whatever the store answers.
    m_memory.remove(key);
    if (!m_available)
        co_return true;
    QCoro::Task<KeyringReply> request = keyringRequest(KeyringAction::Remove, m_service, key);
    const KeyringReply reply = co_await request;
    if (reply.outcome == KeyringOutcome::Done || reply.outcome == KeyringOutcome::NotFound)
        co_return true;
    markUnavailable(reply.errorString);
    co_return true;
}

// The first call fixes the service name, so the application name must be set before it; a later
// change has no effect.
SecretStore &secretStore()
{
    // Under the program's name ("Kelvoran" for the application): two programs signed in at once
    // on one machine keep their secrets apart.
    static SecretStore store(QCoreApplication::applicationName().isEmpty()
                                 ? u"Kelvoran"_s
                                 : QCoreApplication::applicationName());
    return store;
}

} // namespace kv
