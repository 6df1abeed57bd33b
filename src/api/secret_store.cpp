#include "api/secret_store.h"

#include "platform/log/logger.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Errors that say the store itself is out of reach, as opposed to an entry being absent.
bool storeUnreachable(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::OtherError || error == QKeychain::AccessDenied
        || error == QKeychain::AccessDeniedByUser;
}
template<typename Job> Job *keyedJob(const QString &service, const QString &key)
{
    auto *job = new Job(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Runs the job to its end; it is deleted once control is back in the event loop.
QCoro::Task<QKeychain::Error> run(QKeychain::Job *job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
    co_return job->error();
}
} // namespace

SecretStore::SecretStore(QString service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{
}

void SecretStore::markUnavailable(const QString &reason)
{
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
    auto *job = keyedJob<QKeychain::ReadPasswordJob>(m_service, key);
    QCoro::Task<QKeychain::Error> task = run(job);
    const QKeychain::Error error = co_await task;
    if (error == QKeychain::NoError)
        co_return job->textData();
    if (storeUnreachable(error)) {
        markUnavailable(job->errorString());
        co_return m_memory.contains(key) ? std::optional<QString>(m_memory.value(key))
                                         : std::nullopt;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SecretStore::write(QString key, QString value)
{
    if (m_available) {
        auto *job = keyedJob<QKeychain::WritePasswordJob>(m_service, key);
        job->setTextData(value);
        QCoro::Task<QKeychain::Error> task = run(job);
        if (co_await task == QKeychain::NoError) {
            m_memory.remove(key);
            co_return true;
        }
        markUnavailable(job->errorString());
    }
    m_memory.insert(key, value);
    co_return true;
}

QCoro::Task<bool> SecretStore::remove(QString key)
{
    m_memory.remove(key);
    if (!m_available)
        co_return true;
    auto *job = keyedJob<QKeychain::DeletePasswordJob>(m_service, key);
    QCoro::Task<QKeychain::Error> task = run(job);
    const QKeychain::Error error = co_await task;
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        co_return true;
    markUnavailable(job->errorString());
    co_return true;
}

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
