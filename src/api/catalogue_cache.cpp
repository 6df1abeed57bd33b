#include "api/catalogue_cache.h"

#include "api/api_environment.h"
#include "api/graphql_runner.h"
#include "api/list_variables.h"
#include "core/app_settings.h"
#include "localdb/local_database.h"
#include "models/model_context.h"
#include "platform/log/logger.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kv {

namespace {

const DateTime epoch = DateTime::fromUSecsSinceEpoch(0);

DateTime markOf(const QDateTime &stored)
{
    return DateTime::fromUSecsSinceEpoch(stored.toMSecsSinceEpoch() * 1000);
}

// Reads the rows of a page; a row that cannot be read fails the page.
ApiResult<QList<Product>> readProducts(const QJsonArray &list)
{
    QList<Product> rows;
    rows.reserve(list.size());
    for (const QJsonValue &value : list) {
        QString error;
        std::optional<Product> p = value.isObject() ? productFromJson(value.toObject(), &error)
                                                    : std::nullopt;
        if (!p)
            return ApiResultFailure<QList<Product>>(
                error.isEmpty() ? u"Products: the answer could not be read"_s : error);
        rows.append(std::move(*p));
    }
    return ApiResultData<QList<Product>>(std::move(rows));
}

// The thread the fetched pages are read on, apart from the global pool: the painter fills large
// areas on the global pool's threads, and a paint waited there behind the pages of a fill.
QThreadPool &pageReadingThreads()
{
    struct ReadingThreads : QThreadPool
    {
        ReadingThreads() { setMaxThreadCount(1); }
    };
    static ReadingThreads pool;
    return pool;
}

// What a cache pass learns of one page.
struct PageSeen
{
    bool ok = false; // it came, with a list
    bool stored = false; // its rows are in the local copy
    qsizetype rows = 0;
    std::optional<DateTime> newest; // its latest updateDate
};

// The steps of one kind's pass.
struct PassSteps
{
    std::function<QDateTime()> readMark;
    std::function<void(const DateTime &)> writeMark;
    std::function<QCoro::Task<PageSeen>(int page, DateTime mark)> fetch;
    std::function<qint64()> localCount;
    std::function<void(const CacheProgress &)> progress;
    // The server's rows, asked before a first fill; 0 when it cannot say. Unset: no total.
    std::function<QCoro::Task<qint64>()> countAll;
};

// What a fetched page tells the pass.
template<typename Page> PageSeen seenOf(const Page &page)
{
    if (!apiResultHasNoError(page.result) || !page.result.data())
        return {};
    PageSeen seen {true, page.stored, page.result.data()->size(), std::nullopt};
    for (const auto &row : *page.result.data())
        seen.newest = newestDate(seen.newest, row.updateDate);
    return seen;
}

// Pages from the mark on, oldest change first, until one holds fewer rows than a page. The
// mark moves to the newest change stored once the last page is in; a page that could not be
// stored ends the pass with the mark just short of it, and a page that failed leaves the mark
// where it was. A mark somebody else moved meanwhile (a reset) is left alone.
QCoro::Task<CachePassOutcome> runPages(const PassSteps &steps, int pageSize, qint64 total)
{
    CachePassOutcome outcome;
    const QDateTime markAtStart = steps.readMark();
    const DateTime mark = markOf(markAtStart);
    std::optional<DateTime> newest;
    const auto markUntouched
        = [&] { return steps.readMark().toMSecsSinceEpoch() == markAtStart.toMSecsSinceEpoch(); };
    for (int number = 1;; ++number) {
        QCoro::Task<PageSeen> fetching = steps.fetch(number, mark);
        const PageSeen page = co_await fetching;
        if (!page.ok)
            co_return outcome;
        ++outcome.pages;
        if (!page.stored) {
            // Everything older than this page is stored; rows of the newest stored moment
            // may continue on this page, so the mark stops just short of it.
            if (newest && markUntouched())
                steps.writeMark(DateTime::fromUSecsSinceEpoch(newest->toUSecsSinceEpoch() - 1000));
            co_return outcome;
        }
        newest = newestDate(newest, page.newest);
        outcome.stored += page.rows;
        if (page.rows > 0)
            steps.progress(CacheProgress {outcome.stored, outcome.pages,
                                          total > 0 ? qMax(total, outcome.stored) : 0, false});
        if (page.rows >= pageSize)
            continue;
        if (markUntouched()) {
            if (newest && *newest > epoch)
                steps.writeMark(*newest);
            else if (!newest && steps.localCount() <= 1)
                steps.writeMark(epoch);
        }
        outcome.completed = true;
        co_return outcome;
    }
}

// A pass from the epoch mark fetches every row: the server's count, asked first, is the
// total of its progress, reported from 0 at its start to its end.
QCoro::Task<CachePassOutcome> runCachePass(PassSteps steps, int pageSize)
{
    qint64 total = 0;
    if (steps.countAll && markOf(steps.readMark()) == epoch) {
        QCoro::Task<qint64> counting = steps.countAll();
        total = co_await counting;
        if (total > 0)
            steps.progress(CacheProgress {0, 0, total, false});
    }
    QCoro::Task<CachePassOutcome> pages = runPages(steps, pageSize, total);
    const CachePassOutcome outcome = co_await pages;
    if (total > 0)
        steps.progress(
            CacheProgress {outcome.stored, outcome.pages, qMax(total, outcome.stored), true});
    co_return outcome;
}

// A kind's pass: pages of the cache filter from the mark, then the completeness check while it
// has not passed in this run.
template<typename Filter, typename Cache, typename Fetch, typename Check>
QCoro::Task<CachePassOutcome> incrementalPass(Cache *cache, PassSteps steps, Fetch fetch,
                                              Check check)
{
    steps.progress = [cache](const CacheProgress &p) { Q_EMIT cache->progress(p); };
    steps.fetch = [cache, fetch](int number, DateTime mark) -> QCoro::Task<PageSeen> {
        Filter filter;
        filter.take = Cache::pageSize;
        filter.counting = 0;
        filter.page = number;
        filter.updateDate = mark;
        auto fetching = (cache->*fetch)(filter);
        const auto page = co_await fetching;
        co_return seenOf(page);
    };
    QCoro::Task<CachePassOutcome> pass = runCachePass(std::move(steps), Cache::pageSize);
    const CachePassOutcome outcome = co_await pass;
    if (outcome.completed && !cache->completenessPassed()) {
        QCoro::Task<bool> checking = (cache->*check)();
        co_await checking;
    }
    co_return outcome;
}

} // namespace

QCoro::Task<ApiResult<QList<Product>>> remoteProductsForCache(ProductListFilter filter)
{
    try {
        const QJsonObject variables
            = productListVariables(filter, SortFieldName::updateDate,
                                   settingValues().showNegativeProduct)
                  .toObject();
        QCoro::Task<GraphQLResponse> task
            = sendGraphQLRequest(u"Products"_s, productsQueryText(), variables);
        const GraphQLResponse response = co_await task;
        if (response.exception) {
            detail::logFailedAnswer(u"Products"_s, variables, *response.exception);
            co_return ApiResultError<QList<Product>>(*response.exception);
        }
        const QJsonArray list = detail::payloadList(response, u"Products"_s);
        QFuture<ApiResult<QList<Product>>> reading
            = QtConcurrent::run(&pageReadingThreads(), [list] { return readProducts(list); });
        ApiResult<QList<Product>> rows = co_await reading;
        co_return rows;
    } catch (const detail::ReadFailure &failure) {
        co_return ApiResultFailure<QList<Product>>(failure.text);
    } catch (...) {
        co_return ApiResultFailure<QList<Product>>(detail::describeCurrentException());
    }
}

ProductCache::ProductCache(AppSettings &settings, ProductRepository repository, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_repository(std::move(repository))
{
}

QCoro::Task<bool> ProductCache::storePage(QList<Product> rows)
{
    const std::chrono::milliseconds noWait {0};
    for (qsizetype at = 0; at < rows.size(); at += writeChunk) {
        // The catalogue takes a chunk in the turn that stores it, so that the catalogue's fill
        // from the local copy, reading in turns of its own, never meets a row newer in the
        // catalogue than on disk.
        const QList<Product> chunk = rows.mid(at, writeChunk);
        // A checkpoint under way goes first, so that the log does not outgrow it.
        co_await localCheckpointDone();
        const ApiResult<QString> saved = [&] {
            const CacheWrites copies;
            return m_repository.local().save(chunk);
        }();
        if (!apiResultHasNoError(saved)) {
            // Not kept, but the catalogue serves the rows for this run.
            m_repository.catalog().save(rows.mid(at));
            co_return false;
        }
        m_repository.catalog().save(chunk);
        QCoro::Task<> turn = QCoro::sleepFor(noWait);
        co_await turn;
    }
    co_return true;
}

QCoro::Task<ProductCache::Page> ProductCache::fetchProductsForCache(ProductListFilter filter)
{
    const CallState before = CallState::now();
    if (!before.connected || before.mode == WorkMode::Offline)
        co_return Page {ApiResultFailure<QList<Product>>(QString()), false};
    QCoro::Task<ApiResult<QList<Product>>> task = remoteProductsForCache(filter);
    Page page;
    page.result = co_await task;
    if (!apiResultHasNoError(page.result) || !page.result.data())
        co_return page;
    const QList<Product> rows = *page.result.data();
    if (rows.isEmpty() || filter.counting != 0) {
        page.stored = true; // nothing to store
        co_return page;
    }
    if (CallState::now().mirrors()) {
        QCoro::Task<bool> storing = storePage(rows);
        const bool stored = co_await storing;
        page.stored = stored;
    }
    co_return page;
}

QCoro::Task<CachePassOutcome> ProductCache::cacheProductsIncrementally()
{
    // A pass from the epoch fetches every product: until a pass reaches its last page, the
    // catalogue lacks products the server has (and a scan it misses asks the server).
    if (markOf(m_settings.readProductLastCacheDate()) == epoch)
        ProductRepository::setCatalogueBehindServer(true);
    PassSteps steps;
    steps.readMark = [this] { return m_settings.readProductLastCacheDate(); };
    steps.writeMark = [this](const DateTime &mark) { m_settings.setProductLastCacheDate(mark); };
    steps.localCount = [this] { return m_repository.catalog().count(); };
    steps.countAll = [this]() -> QCoro::Task<qint64> {
        QCoro::Task<std::optional<Product>> fetching = fetchProductTotals();
        const std::optional<Product> totals = co_await fetching;
        const qint64 total = totals ? qMax<qint64>(totals->id, 0) : 0;
        m_repository.catalog().reserve(total); // the pages then go into room already made
        co_return total;
    };
    QCoro::Task<CachePassOutcome> pass = incrementalPass<ProductListFilter>(
        this, std::move(steps), &ProductCache::fetchProductsForCache,
        &ProductCache::checkProductsComplete);
    const CachePassOutcome outcome = co_await pass;
    // A check that found the copy short started it over from the epoch: still behind.
    if (outcome.completed && markOf(m_settings.readProductLastCacheDate()) != epoch)
        ProductRepository::setCatalogueBehindServer(false);
    co_return outcome;
}

QCoro::Task<std::optional<Product>> ProductCache::fetchProductTotals()
{
    ProductListFilter filter;
    filter.take = pageSize;
    filter.counting = 1;
    filter.updateDate = epoch;
    QCoro::Task<Page> fetching = fetchProductsForCache(filter);
    const Page page = co_await fetching;
    if (!apiResultHasNoError(page.result) || !page.result.data() || page.result.data()->isEmpty())
        co_return std::nullopt;
    co_return page.result.data()->first();
}

QCoro::Task<bool> ProductCache::checkProductsComplete()
{
    QCoro::Task<std::optional<Product>> fetching = fetchProductTotals();
    const std::optional<Product> answer = co_await fetching;
    if (!answer)
        co_return false;
    const Product &totals = *answer;
    const ProductCatalog &catalog = m_repository.catalog();
    const qint64 local = catalog.count();
    if (local == totals.id) {
        m_complete = true;
        logError(u"cacheProductsFirst Ended"_s);
        Q_EMIT refreshed();
        co_return true;
    }
    const bool reserved = modelContext().productReservedMode;
    const double stock = catalog.totalStock(reserved);
    const double stockValue = catalog.totalStockValue(reserved);
    resetProductCache();
    logError(u"cacheProductsFirst Refresh %1 : %2  |  %3  :   %4  |   %5  :  %6"_s.arg(local)
                 .arg(totals.id)
                 .arg(stock)
                 .arg(totals.value)
                 .arg(stockValue)
                 .arg(totals.price));
    co_return false;
}

void ProductCache::resetProductCache()
{
    if (!CallState::now().connected)
        return;
    m_settings.setProductLastCacheDate(epoch);
    m_repository.clear();
    ProductRepository::setCatalogueBehindServer(true);
}

// ---- Customers ----

QCoro::Task<ApiResult<QList<Customer>>> remoteCustomersForCache(CustomerListFilter filter)
{
    QJsonObject variables = customerListVariables(filter).toObject();
    // Oldest change first, so that everything below the mark is stored.
    variables.insert(u"orderbyField"_s, u"updateDate"_s);
    variables.insert(u"orderbyType"_s, u"ASC"_s);
    QCoro::Task<ApiResult<QList<Customer>>> task = runGraphQLListOperation(
        u"Customers"_s, customersQueryText(), variables, &customerFromJson);
    co_return co_await task;
}

CustomerCache::CustomerCache(AppSettings &settings, CustomerRepository repository, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_repository(std::move(repository))
{
    // The lists and pickers over the device's copy ask again when a pass stored rows or the
    // completeness check passed.
    const auto stored = [] { customerCacheStored().setState(customerCacheStored().state() + 1); };
    connect(this, &CustomerCache::progress, this, [stored](const CacheProgress &p) {
        if (p.stored > 0)
            stored();
    });
    connect(this, &CustomerCache::refreshed, this, stored);
}

QCoro::Task<CustomerCache::Page> CustomerCache::fetchCustomersForCache(CustomerListFilter filter)
{
    const CallState before = CallState::now();
    if (!before.connected || before.mode == WorkMode::Offline)
        co_return Page {ApiResultFailure<QList<Customer>>(QString()), false};
    QCoro::Task<ApiResult<QList<Customer>>> task = remoteCustomersForCache(filter);
    Page page;
    page.result = co_await task;
    if (!apiResultHasNoError(page.result) || !page.result.data())
        co_return page;
    const QList<Customer> rows = *page.result.data();
    if (rows.isEmpty() || filter.counting != 0) {
        page.stored = true; // nothing to store
    } else if (CallState::now().mirrors()) {
        QCoro::Task<bool> storing = storePage(rows);
        page.stored = co_await storing;
    }
    co_return page;
}

QCoro::Task<bool> CustomerCache::storePage(QList<Customer> rows)
{
    const std::chrono::milliseconds noWait {0};
    for (qsizetype at = 0; at < rows.size(); at += writeChunk) {
        co_await localCheckpointDone();
        const ApiResult<QString> saved = [&] {
            const CacheWrites copies;
            return m_repository.local().save(rows.mid(at, writeChunk));
        }();
        if (!apiResultHasNoError(saved))
            co_return false;
        QCoro::Task<> turn = QCoro::sleepFor(noWait);
        co_await turn;
    }
    co_return true;
}

QCoro::Task<CachePassOutcome> CustomerCache::cacheCustomersIncrementally()
{
    PassSteps steps;
    steps.readMark = [this] { return m_settings.readCustomerLastCacheDate(); };
    steps.writeMark = [this](const DateTime &mark) { m_settings.setCustomerLastCacheDate(mark); };
    steps.localCount = [this] { return m_repository.local().count(); };
    return incrementalPass<CustomerListFilter>(this, std::move(steps),
                                               &CustomerCache::fetchCustomersForCache,
                                               &CustomerCache::checkCustomersComplete);
}

QCoro::Task<bool> CustomerCache::checkCustomersComplete()
{
    CustomerListFilter filter;
    filter.take = pageSize;
    filter.counting = 1;
    filter.updateDate = epoch;
    QCoro::Task<Page> fetching = fetchCustomersForCache(filter);
    const Page page = co_await fetching;
    if (!apiResultHasNoError(page.result) || !page.result.data() || page.result.data()->isEmpty())
        co_return false;
    const qint64 local = m_repository.local().count();
    const qint64 server = page.result.data()->first().id;
    if (local == server) {
        m_complete = true;
        logError(u"cacheCustomersFirst Ended"_s);
        Q_EMIT refreshed();
        co_return true;
    }
    // A copy short of the server's lacks rows that a pass skipped: a customer whose balance
    // moved while the pages were read goes to the end of the order, and every row after it
    // one place back. It is read again from the start over the rows it holds, so that the
    // pickers keep their customers meanwhile. A copy holding more keeps rows the server has
    // removed, and is cleared.
    if (local < server) {
        if (CallState::now().connected)
            m_settings.setCustomerLastCacheDate(epoch);
    } else {
        resetCustomerCache();
    }
    logError(u"cacheCustomersFirst Refresh"_s);
    co_return false;
}

void CustomerCache::resetCustomerCache()
{
    if (!CallState::now().connected)
        return;
    m_settings.setCustomerLastCacheDate(epoch);
    m_repository.local().clear();
}

CacheTimer::CacheTimer(ProductCache &products, QObject *parent)
    : QObject(parent)
    , m_products(products)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void CacheTimer::startCacheTimer()
{
    if (currentWorkMode() != WorkMode::Both || m_timer->isActive())
        return;
    m_timer->start();
    tick();
}

void CacheTimer::stopCacheTimer()
{
    m_timer->stop();
}

bool CacheTimer::running() const
{
    return m_timer->isActive();
}

QCoro::Task<void> CacheTimer::tick()
{
    if (!connectionState().serverReachable.value() || !m_idle)
        co_return;
    m_idle = false;
    QCoro::Task<CachePassOutcome> pass = m_products.cacheProductsIncrementally();
    co_await pass;
    if (m_customers) {
        QCoro::Task<CachePassOutcome> customers = m_customers->cacheCustomersIncrementally();
        co_await customers;
    }
    m_idle = true;
}

Notifier<int> &customerCacheStored()
{
    static Notifier<int> passes;
    return passes;
}

} // namespace kv
