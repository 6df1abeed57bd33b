#pragma once

// The incremental product and customer caches of the Both work mode: every pass asks the
// server for the rows changed since the mark (the preferences productLastCacheDate and
// customerLastCacheDate), stores them locally (products in the catalogue too), and moves the
// mark to the newest updateDate stored. Once a run, a completeness check compares the counts
// with the server and starts the copy over when they differ.
//
// The mark moves only over pages that were stored: a page fetched while the local copy may
// not be written (the synchronisation running, the Online work mode) ends the pass, and a
// pass that fails or is cut off leaves the mark where it was, so its rows come again. The
// pages are read in updateDate order, whatever the list sort, so that everything below the
// mark is stored. Reading the rows of a product page runs on a worker thread; the one database
// connection writes them in short transactions with turns of the event loop between them.

#include "api/catalogue_repositories.h"
#include "api/customer_repository.h"
#include "platform/state/notifier.h"

#include <QObject>
#include <QTimer>

namespace kv {

class AppSettings;

// The later of two update dates; a missing one gives way to the other. The caches fold the
// dates of the rows they receive with it to find where the next pass starts.
inline std::optional<DateTime> newestDate(const std::optional<DateTime> &a,
                                          const std::optional<DateTime> &b)
{
    if (!a)
        return b;
    return b && *b > *a ? b : a;
}

// Where a pass stands. A first fill (a pass from the epoch mark, which fetches every row)
// asks the server for its count first and reports it as the total from its start, with 0
// stored, to its end, with `finished` set; any other pass reports a total of 0.
struct CacheProgress
{
    qint64 stored = 0; // rows stored in this pass so far
    int page = 0; // pages fetched so far
    qint64 total = 0; // the server's rows in a first fill; 0 when unknown or not a first fill
    bool finished = false; // the pass is over, whether it reached its last page or not

    bool operator==(const CacheProgress &) const = default;
};

struct CachePassOutcome
{
    bool completed = false; // the last page was reached and the mark written
    qint64 stored = 0;
    int pages = 0;
};

class ProductCache : public QObject
{
    Q_OBJECT

public:
    static constexpr int pageSize = 1000;
    // Rows written per transaction, with a turn of the event loop after each. The fill of a
    // big catalogue goes on while the cashier sells: 250 rows with their search index held the
    // interface thread 20-25 ms a chunk, and a key's own work on top of one made a stall; 100
    // held it 40-65 ms whenever the search index merged its segments in the commit.
    static constexpr int writeChunk = 25;

    explicit ProductCache(AppSettings &settings, ProductRepository repository = ProductRepository(),
                          QObject *parent = nullptr);

    // One pass, then the completeness check while it has not passed in this run.
    QCoro::Task<CachePassOutcome> cacheProductsIncrementally();
    // The completeness check on its own: true when the counts agree.
    QCoro::Task<bool> checkProductsComplete();
    // The counting query of the check: the server's totals carried by one product (the id is
    // the number of products, value the stock, price its value); nothing when it fails.
    QCoro::Task<std::optional<Product>> fetchProductTotals();
    // Starts the copy over: the mark back to the epoch, the local copy emptied. Nothing
    // happens without the server.
    void resetProductCache();

    // One page of the cache query; the rows are stored while the local copy may be written.
    struct Page
    {
        ApiResult<QList<Product>> result = ApiResultData<QList<Product>>({});
        bool stored = false;
    };
    QCoro::Task<Page> fetchProductsForCache(ProductListFilter filter);

    bool completenessPassed() const { return m_complete; }
    const ProductRepository &repository() const { return m_repository; }

Q_SIGNALS:
    void progress(const kv::CacheProgress &progress);
    // The completeness check passed: open product lists reload.
    void refreshed();

private:
    QCoro::Task<bool> storePage(QList<Product> rows);

    AppSettings &m_settings;
    ProductRepository m_repository;
    bool m_complete = false;
};

// The customers' twin of the product cache: the Customers query in updateDate order, the rows
// stored in the local customer store (a negative id removes that customer).
class CustomerCache : public QObject
{
    Q_OBJECT

public:
    static constexpr int pageSize = 1000;
    // Rows written per transaction, with a turn of the event loop after each: a page of 1000
    // customers with their search index held the interface thread over 100 ms in one, and as
    // with the products, a commit of 100 longer whenever the index merged its segments in it.
    static constexpr int writeChunk = 25;

    explicit CustomerCache(AppSettings &settings,
                           CustomerRepository repository = CustomerRepository(),
                           QObject *parent = nullptr);

    // One pass, then the completeness check while it has not passed in this run.
    QCoro::Task<CachePassOutcome> cacheCustomersIncrementally();
    // The completeness check on its own: true when the local count is the server's. A copy
    // short of the server's is read again from the start over its rows; one holding more is
    // started over (`resetCustomerCache`).
    QCoro::Task<bool> checkCustomersComplete();
    // Starts the copy over: the mark back to the epoch, the local customers cleared. Nothing
    // happens without the server.
    void resetCustomerCache();

    struct Page
    {
        ApiResult<QList<Customer>> result = ApiResultData<QList<Customer>>({});
        bool stored = false;
    };
    // One page of the cache query; without the server (or in Offline mode) a failure with "".
    QCoro::Task<Page> fetchCustomersForCache(CustomerListFilter filter);

    bool completenessPassed() const { return m_complete; }
    const CustomerRepository &repository() const { return m_repository; }

Q_SIGNALS:
    void progress(const kv::CacheProgress &progress);
    // The completeness check passed: open customer lists reload.
    void refreshed();

private:
    QCoro::Task<bool> storePage(QList<Customer> rows);

    AppSettings &m_settings;
    CustomerRepository m_repository;
    bool m_complete = false;
};

// The cache query of one customer page: the Customers query with the filter's variables,
// sorted by updateDate, oldest change first.
QCoro::Task<ApiResult<QList<Customer>>> remoteCustomersForCache(CustomerListFilter filter);

// In the Both work mode, a pass every 10 seconds while the server is reachable, the first at
// once. A tick that finds the one before still working does nothing, so passes never overlap.
// Started once, in the mode of that moment; a later change of mode neither starts nor stops it.
class CacheTimer : public QObject
{
public:
    static constexpr int intervalMs = 10'000;

    explicit CacheTimer(ProductCache &products, QObject *parent = nullptr);
    // The customers' pass runs after the products' in every tick.
    void setCustomers(CustomerCache *customers) { m_customers = customers; }
    void startCacheTimer();
    // No further ticks; a pass already running finishes. Signing out stops the timer.
    void stopCacheTimer();
    QCoro::Task<void> tick();
    bool idle() const { return m_idle; }
    bool running() const;

private:
    ProductCache &m_products;
    CustomerCache *m_customers = nullptr;
    QTimer *m_timer;
    bool m_idle = true;
};

// The cache query of one page: the Products query with the filter's variables, sorted by
// updateDate; the rows read on a worker thread.
QCoro::Task<ApiResult<QList<Product>>> remoteProductsForCache(ProductListFilter filter);

// Counts the customer cache's passes that stored rows; every list and picker that searches the
// device's copy of the customers asks again when it moves.
Notifier<int> &customerCacheStored();

} // namespace kv

Q_DECLARE_METATYPE(kv::CacheProgress)
