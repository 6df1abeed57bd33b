#pragma once

// What a sign-in starts for the session: the lists that invoices and payment documents need
// at once (the user's own customer, cash boxes, bank accounts, exchange rates), the open
// invoice, the product catalogue from the local store, and the background work that runs
// until sign-out: the offline synchronisation, the cache timer and the server change notices.
//
// The catalogue is filled before it is counted, so a sign-in with a full local copy does not
// download every product again; the timer and the notices stop at sign-out and a later
// sign-in starts one set of each again.

#include "api/catalogue_cache.h"
#include "models/cash_bank.h"
#include "models/customer.h"
#include "models/order.h"
#include "models/user.h"
#include "platform/state/notifier.h"
#include "widgets/print_assets.h" // the print assets the preload starts loading

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>

namespace kv {

class AppSettings;
class ProviderContainer;
struct SessionCache;

// The process-wide values the preload fills; they keep their values until the next preload.
// The cash boxes by id are knownCashBoxes() and the default one defaultCashBox(), the rates
// marketRates() (models); the default bank account is defaultBankAccount() (models).
QList<BankAccount> &bankAccountList();
Customer &defaultCustomer();

// The open invoice: the new order the preload prepares with the default customer.
Notifier<Order> &newOrderState();

// The loads of the first step (with loadMarketRates of the catalogue repositories); each fills
// its values on success and leaves them otherwise. True when the load succeeded.
QCoro::Task<bool> loadCurrentUserCustomer();
QCoro::Task<bool> loadCashBoxes();
QCoro::Task<bool> loadBankAccounts();

// The in-memory catalogue takes every locally stored product, read in steps that leave the
// event loop turning; done when the task is.
QCoro::Task<ApiResult<QString>> loadCatalogueFromLocalStore(ProductRepository repository = ProductRepository());
// The product cache's first fill as the home page shows it: the latest progress of a pass
// that fetches every product (its total above 0), until one reports itself finished.
Notifier<CacheProgress> &catalogueFillState();
// The number of products in the in-memory catalogue.
qint64 countCachedRecords();

bool isDistributorUser();

enum class PreloadStep {
    listsLoaded,
    invoicePrepared,
    trackingStarted,
    catalogueFilled,
    cacheMarksChecked,
    syncStarted,
    cacheTimerStarted,
    noticesOpened,
    printAssetsLoaded,
    finished,
};

// The session's background work and the preload that starts it; one for the run. Signing out
// (the status leaving authenticated) stops the timer and closes the change notices.
class SessionData : public QObject
{
    Q_OBJECT

public:
    // The scope is the program's: the preload puts the user's own customer and the default
    // customer where its screens read them.
    SessionData(AppSettings &settings, ProviderContainer &scope, QObject *parent = nullptr);
    ~SessionData() override;

    // Started by the sign-in without waiting. A credential with tryOnline (the silent sign-in
    // when the server comes back) loads the lists and the catalogue only.
    QCoro::Task<void> preloadAfterLogin(Credential credential);
    // Stops what the session started.
    void endSession();
    // Backs the local database up, then makes the caches fetch products and customers anew
    // and the journal lines from the start. The error text is empty when all went well.
    QCoro::Task<QString> backupAndClearLocalData();

    // The product cache and its timer, for the run.
    ProductCache *productCache() const;
    CacheTimer *cacheTimer() const;

    // Location tracking of visitors and distributors, started without waiting, and ended
    // with the session.
    std::function<void()> startLocationTracking;
    std::function<void()> stopLocationTracking;

Q_SIGNALS:
    void stepDone(kv::PreloadStep step);

private:
    AppSettings &m_settings;
    QPointer<ProviderContainer> m_scope;
    std::shared_ptr<SessionCache> m_held;
    quint64 m_session = 0; // counts sessions: a preload of an ended session stops
};

} // namespace kv

Q_DECLARE_METATYPE(kv::PreloadStep)
