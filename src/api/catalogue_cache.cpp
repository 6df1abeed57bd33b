#include "api/catalogue_cache.h"

#include "api/api_environment.h"
#include "api/graphql_runner.h"
#include "api/list_variables.h"
#include "core/app_settings.h"
#include "models/model_context.h"
#include "platform/log/logger.h"

#include <QCoroFuture>
#include <QCoroTimer>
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
            = QtConcurrent::run([list] { return readProducts(list); });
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
    m_repository.catalog().save(rows);
    const std::chrono::milliseconds noWait {0};
    for (qsizetype at = 0; at < rows.size(); at += writeChunk) {
        const QList<Product> chunk = rows.mid(at, writeChunk);
        const ApiResult<QString> saved = m_repository.local().save(chunk);
        if (!apiResultHasNoError(saved))
            co_return false;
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
    CachePassOutcome outcome;
    const qint64 markAtStart = m_settings.readProductLastCacheDate().toMSecsSinceEpoch();
    ProductListFilter filter;
    filter.take = pageSize;
    filter.counting = 0;
    filter.updateDate = markOf(m_settings.readProductLastCacheDate());
    std::optional<DateTime> newest;
    const auto markUntouched = [&] {
        return m_settings.readProductLastCacheDate().toMSecsSinceEpoch() == markAtStart;
    };

    for (int number = 1;; ++number) {
        filter.page = number;
        QCoro::Task<Page> fetching = fetchProductsForCache(filter);
        const Page page = co_await fetching;
        if (!apiResultHasNoError(page.result) || !page.result.data())
            co_return outcome; // the mark stays
        const QList<Product> &rows = *page.result.data();
        ++outcome.pages;
        if (!page.stored) {
            // Everything older than this page is stored; rows of the newest stored moment
            // may continue on this page, so the mark stops just short of it.
            if (newest && markUntouched())
                m_settings.setProductLastCacheDate(
                    DateTime::fromUSecsSinceEpoch(newest->toUSecsSinceEpoch() - 1000));
            co_return outcome;
        }
        for (const Product &p : rows) {
            if (!newest || p.updateDate > *newest)
                newest = p.updateDate;
        }
        outcome.stored += rows.size();
        if (!rows.isEmpty())
            Q_EMIT progress(CacheProgress {outcome.stored, outcome.pages});
        if (rows.size() >= pageSize)
            continue;
        if (markUntouched()) {
            if (newest && *newest > epoch)
                m_settings.setProductLastCacheDate(*newest);
            else if (!newest && m_repository.catalog().count() <= 1)
                m_settings.setProductLastCacheDate(epoch);
        }
        outcome.completed = true;
        break;
    }

    if (!m_complete) {
        QCoro::Task<bool> checking = checkProductsComplete();
        co_await checking;
    }
    co_return outcome;
}

QCoro::Task<bool> ProductCache::checkProductsComplete()
{
    ProductListFilter filter;
    filter.take = pageSize;
    filter.counting = 1;
    filter.updateDate = epoch;
    QCoro::Task<Page> fetching = fetchProductsForCache(filter);
    const Page page = co_await fetching;
    if (!apiResultHasNoError(page.result) || !page.result.data() || page.result.data()->isEmpty())
        co_return false;
    const Product &totals = page.result.data()->first();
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
    m_idle = true;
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
    m_idle = true;
}

} // namespace kv
