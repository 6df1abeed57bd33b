#include "features/session_data.h"

#include "api/accounting_repositories.h"
#include "api/api_environment.h"
#include "api/catalogue_repositories.h"
#include "api/change_notices.h"
#include "api/customer_repository.h"
#include "api/offline_sync.h"
#include "api/server_settings.h"
#include "api/session.h"
#include "features/shared_providers.h"
#include "core/app_settings.h"
#include "localdb/backup.h"
#include "models/enum_names.h"
#include "models/connection_state.h"
#include "models/invoice_print_settings.h"
#include "models/market.h"
#include "platform/log/logger.h"
#include "platform/state/provider_container.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QTimeZone>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

QList<BankAccount> &bankAccountList()
{
    static QList<BankAccount> accounts;
    return accounts;
}

Customer &defaultCustomer()
{
    static Customer customer = createCustomer();
    return customer;
}

Notifier<Order> &newOrderState()
{
    static Notifier<Order> order;
    return order;
}

// The user's own customer, on the current user and in the customer form.
QCoro::Task<bool> loadCurrentUserCustomer(QPointer<ProviderContainer> scope)
{
    const qint64 id = currentUser().customerId;
    if (id <= 0 || !scope)
        co_return false; // a user without a person record of their own
    QCoro::Task<ApiResult<Customer>> task = fetchCurrentUserCustomer(*scope, id);
    const ApiResult<Customer> result = co_await task;
    co_return apiResultHasNoError(result) && result.data();
}

QCoro::Task<bool> loadCashBoxes()
{
    QCoro::Task<ApiResult<QList<CashBox>>> task = CashBoxRepository().list();
    const ApiResult<QList<CashBox>> result = co_await task;
    if (!apiResultHasNoError(result) || !result.data())
        co_return false;
    knownCashBoxes() = CashBoxCache::fromList(*result.data());
    // Without the configured box the default stays as it was.
    const qint64 configured = serverSettings().cashBoxDefaultId;
    if (knownCashBoxes().contains(configured))
        defaultCashBox() = knownCashBoxes().value(configured);
    co_return true;
}

QCoro::Task<bool> loadBankAccounts()
{
    // Every account, offline too: the local store's list is not cut to a page.
    QCoro::Task<ApiResult<QList<BankAccount>>> task = BankAccountRepository().list();
    const ApiResult<QList<BankAccount>> result = co_await task;
    if (!apiResultHasNoError(result) || !result.data())
        co_return false;
    bankAccountList() = *result.data();
    // An empty list leaves no account to default to: one kept from before would book card
    // money on an account this server no longer lists.
    defaultBankAccount()
        = bankAccountList().isEmpty() ? createBankAccount() : bankAccountList().constFirst();
    co_return true;
}

QCoro::Task<ApiResult<QString>> loadCatalogueFromLocalStore(ProductRepository repository)
{
    QCoro::Task<ApiResult<QString>> fill = repository.fillCatalogFromLocal();
    co_return co_await fill;
}

Notifier<CacheProgress> &catalogueFillState()
{
    static Notifier<CacheProgress> fill;
    return fill;
}

qint64 countCachedRecords()
{
    return ProductCatalog().count();
}

bool isDistributorUser()
{
    return currentUser().appRole == AppRoles::DISTRIBUTOR;
}

// ---- The session ----

// The cache and its timer, with the settings they write, kept together so that a pass still
// running when they are let go can finish first.
struct SessionCache
{
    explicit SessionCache(const AppSettings &s)
        : settings(s)
        , cache(std::make_unique<ProductCache>(settings))
        , customers(std::make_unique<CustomerCache>(settings))
        , timer(std::make_unique<CacheTimer>(*cache))
    {
        timer->setCustomers(customers.get());
        // The first fills, for the home page; the cache is the receiver, so that a pass that
        // outlives the session still reports its end.
        QObject::connect(cache.get(), &ProductCache::progress, cache.get(),
                         [](const CacheProgress &p) {
                             if (p.total > 0)
                                 catalogueFillState().setState(p);
                         });
    }
    AppSettings settings;
    std::unique_ptr<ProductCache> cache;
    std::unique_ptr<CustomerCache> customers;
    std::unique_ptr<CacheTimer> timer;
};

namespace {

void releaseWhenIdle(std::shared_ptr<SessionCache> held)
{
    if (!held)
        return;
    held->timer->stopCacheTimer();
    if (held->timer->idle() || !QCoreApplication::instance())
        return;
    auto *poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, held]() mutable {
        if (!held->timer->idle())
            return;
        held.reset();
        poll->deleteLater();
    });
    poll->start();
}

} // namespace

SessionData::SessionData(AppSettings &settings, ProviderContainer &scope, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_scope(&scope)
    , m_held(std::make_shared<SessionCache>(settings))
{
    connect(&AuthStatusNotifier::instance(), &AuthStatusNotifier::changed, this,
            [this](AuthenticateStatus status) {
                if (status != AuthenticateStatus::authenticated)
                    endSession();
            });
}

SessionData::~SessionData()
{
    stopOrderChangeSubscriptions();
    // A pass still running keeps the cache until it is over.
    releaseWhenIdle(std::move(m_held));
}

ProductCache *SessionData::productCache() const
{
    return m_held ? m_held->cache.get() : nullptr;
}

CacheTimer *SessionData::cacheTimer() const
{
    return m_held ? m_held->timer.get() : nullptr;
}

QCoro::Task<QString> SessionData::backupAndClearLocalData()
{
    // A failed copy does not stop the refresh, but it is what the user is told.
    const BackupOutcome backup = backupLocalDatabase(readServerUrl(m_settings));
    // Nothing is deleted: the caches start again from the beginning and overwrite the stored
    // products and customers as their pages arrive.
    if (connectionState().serverReachable.value()) {
        const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
        m_settings.setProductLastCacheDate(epoch);
        m_settings.setCustomerLastCacheDate(epoch);
        if (m_held) {
            [[maybe_unused]] QCoro::Task<void> pass = m_held->timer->tick();
        }
    }
    const bool reset = m_settings.resetTransLastCacheId();
    if (!backup.written)
        co_return backup.error;
    co_return reset ? QString() : u"transLastCacheId"_s;
}

void SessionData::endSession()
{
    ++m_session;
    if (m_held)
        m_held->timer->stopCacheTimer();
    stopOrderChangeSubscriptions();
    if (stopLocationTracking)
        stopLocationTracking();
}

QCoro::Task<void> SessionData::preloadAfterLogin(Credential credential)
{
    const QPointer<SessionData> self(this);
    const quint64 session = ++m_session;
    const auto ended = [&self, session] { return !self || self->m_session != session; };
    try {
        // The four loads run side by side; a failed one keeps its values as they were.
        QCoro::Task<bool> customer = loadCurrentUserCustomer(m_scope);
        QCoro::Task<bool> boxes = loadCashBoxes();
        QCoro::Task<bool> accounts = loadBankAccounts();
        QCoro::Task<bool> rates = loadMarketRates();
        co_await customer;
        co_await boxes;
        co_await accounts;
        co_await rates;
        if (ended())
            co_return;
        Q_EMIT stepDone(PreloadStep::listsLoaded);

        if (!credential.tryOnline) {
            const qint64 defaultId = m_settings.readInt(u"selectDefaultCustomerId"_s, 0);
            if (defaultId > 0 && m_scope) {
                // It also becomes the selected customer.
                QCoro::Task<ApiResult<Customer>> fetch = fetchCustomer(*m_scope, defaultId);
                const ApiResult<Customer> found = co_await fetch;
                if (ended())
                    co_return;
                if (apiResultHasNoError(found) && found.data())
                    defaultCustomer() = *found.data();
            }
            OrderArgs args;
            if (m_settings.readBool(u"selectDefaultCustomer"_s, false))
                args.customer = defaultCustomer();
            newOrderState().setState(createOrder(args));
            Q_EMIT stepDone(PreloadStep::invoicePrepared);
        }

        const AppRoles role = currentUser().appRole;
        if ((role == AppRoles::VISITOR || role == AppRoles::DISTRIBUTOR)
            && serverSettings().visitorTracking && !credential.tryOnline
            && startLocationTracking) {
            startLocationTracking();
            Q_EMIT stepDone(PreloadStep::trackingStarted);
        }

        // Counted below: the fill is over before the count is read.
        QCoro::Task<ApiResult<QString>> fill
            = loadCatalogueFromLocalStore(m_held->cache->repository());
        const ApiResult<QString> filled = co_await fill;
        if (ended())
            co_return;
        if (!apiResultHasNoError(filled))
            logError(u"The catalogue was not filled from the local store: "_s
                     + filled.errorText().value_or(QString()));
        Q_EMIT stepDone(PreloadStep::catalogueFilled);

        if (!credential.tryOnline) {
            if (countCachedRecords() < 1000) {
                const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
                m_settings.setProductLastCacheDate(epoch);
                m_settings.setCustomerLastCacheDate(epoch);
            }
            Q_EMIT stepDone(PreloadStep::cacheMarksChecked);
            [[maybe_unused]] QCoro::Task<void> run = runOfflineSync();
            Q_EMIT stepDone(PreloadStep::syncStarted);
            m_held->timer->startCacheTimer();
            Q_EMIT stepDone(PreloadStep::cacheTimerStarted);
            if (m_settings.readBool(u"enableNotify"_s, true)) {
                listenOrderChangeSubscriptions();
                Q_EMIT stepDone(PreloadStep::noticesOpened);
            }
        }

        // Not waited for: the sets are in place at once, the logo and header follow.
        [[maybe_unused]] QCoro::Task<void> print = loadPrintFontsAndLogo(m_settings);
        Q_EMIT stepDone(PreloadStep::printAssetsLoaded);
        Q_EMIT stepDone(PreloadStep::finished);
    } catch (const std::exception &e) {
        // The sign-in does not wait for the preload: the later steps do not run.
        logError(u"The preload after sign-in stopped: "_s + QString::fromUtf8(e.what()));
    }
}

} // namespace kv
