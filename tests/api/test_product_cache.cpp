// The incremental product and customer caches against the development server: the mark, the
// pages of 1000, a pass cut off in the middle, the pages that may not be stored, the
// completeness check, and the event loop while a large fill runs.

#include "repository_fixture.h"

#include "api/catalogue_cache.h"
#include "core/app_settings.h"
#include "platform/prefs/preferences_store.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

Q_DECLARE_METATYPE(kv::WorkMode)
Q_DECLARE_METATYPE(kv::SyncState)

namespace {

QDateTime utc(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

} // namespace

class TestProductCache : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_fixture;
    test::PeerServer &m_peer = m_fixture.peer;
    QTemporaryDir m_prefsDir;
    std::unique_ptr<AppSettings> m_settings;
    ProductRepository m_products;

    void grow(int products)
    {
        m_peer.control({{u"catalogue"_s, QJsonObject {{u"grow"_s, products}}}});
    }
    QDateTime mark() const { return m_settings->readProductLastCacheDate(); }
    QDateTime customerMark() const { return m_settings->readCustomerLastCacheDate(); }
    // The server's customers: none but `count` made for the test, changed a second apart.
    void customersOnServer(int count, const QJsonObject &updateDates = {})
    {
        m_peer.control(
            {{u"customers"_s,
              QJsonObject {
                  {u"clear"_s, true}, {u"grow"_s, count}, {u"updateDates"_s, updateDates}}}});
    }
    qint64 localCustomers() const { return CustomersLocalService().count(); }
    // A new run: the catalogue filled from the local store, the check not yet passed.
    void restart()
    {
        m_products.catalog().clear();
        QCoro::waitFor(m_products.fillCatalogFromLocal());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText())); }
    void init()
    {
        m_fixture.freshDatabase();
        m_products.catalog().clear();
        m_settings = std::make_unique<AppSettings>(PreferencesStore::createEmpty(
            m_prefsDir.filePath(u"prefs-%1-%2.json"_s.arg(QString::fromLatin1(QTest::currentTestFunction()), QString::fromLatin1(QTest::currentDataTag())))));
        settingValues().productListSort = 2; // the cache reads by updateDate whatever the list sort
        m_peer.control({{u"customers"_s, QJsonObject {{u"reset"_s, true}}}});
    }

    // Seed rows changed at 10:00, 10:05 and 09:58: the mark becomes 10:05.
    void markMovesToTheNewestChange()
    {
        ProductCache cache(*m_settings, m_products);
        const CachePassOutcome outcome = QCoro::waitFor(cache.cacheProductsIncrementally());
        QVERIFY(outcome.completed);
        QCOMPARE(outcome.stored, 3);
        QCOMPARE(mark(), utc(u"2024-01-01T10:05:00.000Z"_s));
        QCOMPARE(m_products.local().count(), 3);
        QCOMPARE(m_products.catalog().count(), 3);
        QVERIFY(cache.completenessPassed());
        // Nothing changed since: the next pass fetches nothing and keeps the mark.
        QCOMPARE(QCoro::waitFor(cache.cacheProductsIncrementally()).stored, 0);
        QCOMPARE(mark(), utc(u"2024-01-01T10:05:00.000Z"_s));
    }

    // 2500 products come in pages of 1000, the first fill counting up to the server's total
    // from 0 to its end; 100 later changes come in one page, without a total.
    void pagesOfAThousandThenTheChanges()
    {
        grow(2500);
        ProductCache cache(*m_settings, m_products);
        QSignalSpy progress(&cache, &ProductCache::progress);
        const CachePassOutcome first = QCoro::waitFor(cache.cacheProductsIncrementally());
        QVERIFY(first.completed);
        QCOMPARE(first.pages, 3);
        QCOMPARE(first.stored, 2500);
        QList<CacheProgress> seen;
        for (const QList<QVariant> &args : std::as_const(progress))
            seen << args.first().value<CacheProgress>();
        const QList<CacheProgress> expected {{0, 0, 2500, false},
                                             {1000, 1, 2500, false},
                                             {2000, 2, 2500, false},
                                             {2500, 3, 2500, false},
                                             {2500, 3, 2500, true}};
        QCOMPARE(seen, expected);
        // The count before the pages and the check after them.
        QCOMPARE(m_peer.requestCount(u"Products"_s), 5);
        QCOMPARE(m_products.local().count(), 2500);

        m_peer.control({{u"catalogue"_s, QJsonObject {{u"touch"_s, 100}}}});
        const QDateTime before = mark();
        progress.clear();
        const CachePassOutcome changes = QCoro::waitFor(cache.cacheProductsIncrementally());
        QCOMPARE(changes.stored, 100);
        QCOMPARE(changes.pages, 1);
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.first().first().value<CacheProgress>(), (CacheProgress {100, 1, 0, false}));
        QVERIFY(mark() > before);
        QCOMPARE(m_products.catalog().findInCachedList(1)->price, 101.0);
        QCOMPARE(m_products.local().get(1).data()->price, 101.0);
    }

    // A pass that fails on its second page (after the count and the first) leaves the mark
    // and reports its end short of the total; the next run gets everything.
    void aPassCutOffLosesNothing()
    {
        grow(2500);
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"status"_s}, {u"status"_s, 502},
                                                  {u"operation"_s, u"Products"_s}, {u"after"_s, 2}}}});
        {
            ProductCache cut(*m_settings, m_products);
            QSignalSpy progress(&cut, &ProductCache::progress);
            const CachePassOutcome outcome = QCoro::waitFor(cut.cacheProductsIncrementally());
            QVERIFY(!outcome.completed);
            QCOMPARE(mark().toMSecsSinceEpoch(), 0);
            QCOMPARE(m_products.local().count(), 1000);
            QCOMPARE(progress.last().first().value<CacheProgress>(),
                     (CacheProgress {1000, 1, 2500, true}));
        }
        restart();
        ProductCache next(*m_settings, m_products);
        const CachePassOutcome outcome = QCoro::waitFor(next.cacheProductsIncrementally());
        QVERIFY(outcome.completed);
        QCOMPARE(m_products.local().count(), 2500);
        QCOMPARE(m_products.catalog().count(), 2500);
        QVERIFY(next.completenessPassed());
    }

    // While the local copy may not be written (synchronising, or the Online mode), fetched
    // pages are not stored and the mark does not move past them.
    void pagesNotStoredDoNotMoveTheMark_data()
    {
        QTest::addColumn<WorkMode>("mode");
        QTest::addColumn<SyncState>("sync");
        QTest::newRow("synchronising") << WorkMode::Both << SyncState::SYNCING;
        QTest::newRow("online mode") << WorkMode::Online << SyncState::ONLINE;
    }
    void pagesNotStoredDoNotMoveTheMark()
    {
        QFETCH(WorkMode, mode);
        QFETCH(SyncState, sync);
        m_fixture.setRoad(mode, true, sync);
        ProductCache cache(*m_settings, m_products);
        QVERIFY(!QCoro::waitFor(cache.cacheProductsIncrementally()).completed);
        QCOMPARE(mark().toMSecsSinceEpoch(), 0);
        QCOMPARE(m_products.local().count(), 0);
        m_fixture.setRoad(WorkMode::Both, true);
        QVERIFY(QCoro::waitFor(cache.cacheProductsIncrementally()).completed);
        QCOMPARE(m_products.local().count(), 3);
    }

    // A local copy whose count differs from the server's is started over.
    void completenessCheckStartsOver()
    {
        {
            ProductCache cache(*m_settings, m_products);
            QCoro::waitFor(cache.cacheProductsIncrementally());
        }
        m_peer.control({{u"catalogue"_s, QJsonObject {{u"remove"_s, QJsonArray {3}}}}});
        restart();
        ProductCache next(*m_settings, m_products);
        QVERIFY(!QCoro::waitFor(next.checkProductsComplete()));
        QCOMPARE(m_products.local().count(), 0);
        QCOMPARE(m_products.catalog().count(), 0);
        QCOMPARE(mark().toMSecsSinceEpoch(), 0);
        QVERIFY(QCoro::waitFor(next.cacheProductsIncrementally()).completed);
        QCOMPARE(m_products.local().count(), 2);
        QVERIFY(next.completenessPassed());
    }

    // A tick that finds the one before still working does nothing; only the Both mode starts
    // the timer.
    void ticksNeverOverlap()
    {
        ProductCache cache(*m_settings, m_products);
        CacheTimer timer(cache);
        QCoro::Task<void> first = timer.tick();
        QVERIFY(!timer.idle());
        QCoro::waitFor(timer.tick());
        QCoro::waitFor(std::move(first));
        QVERIFY(timer.idle());
        QCOMPARE(m_peer.requestCount(u"Products"_s), 3); // the count, one page, the check
        m_fixture.setRoad(WorkMode::Online, true);
        CacheTimer online(cache);
        online.startCacheTimer();
        QVERIFY(!online.running());
    }

    // The event loop keeps turning while a large fill runs: a zero timer fires many times
    // between the pages, and the progress arrives page by page.
    void eventLoopTurnsDuringAFill()
    {
        grow(6000);
        ProductCache cache(*m_settings, m_products);
        QSignalSpy progress(&cache, &ProductCache::progress);
        int turns = 0;
        QTimer ticker;
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&] { ++turns; });
        ticker.start();
        int turnsAtLastPage = 0;
        connect(&cache, &ProductCache::progress, this, [&] { turnsAtLastPage = turns; });
        const CachePassOutcome outcome = QCoro::waitFor(cache.cacheProductsIncrementally());
        ticker.stop();
        QCOMPARE(outcome.stored, 6000);
        QCOMPARE(progress.count(), 8); // the start, six pages, the end
        QCOMPARE(progress.last().first().value<CacheProgress>().stored, 6000);
        // At least one turn per written chunk and per awaited page.
        QVERIFY2(turnsAtLastPage >= 6000 / ProductCache::writeChunk,
                 qPrintable(QString::number(turnsAtLastPage)));
    }

    // The pages (answers large enough to be decoded away from the interface) leave the global
    // pool to the painter, which fills large areas on its threads and waits for them: with the
    // pool's only thread held, as on one core, a fill of full pages still ends.
    void pagesLeaveTheGlobalPoolFree()
    {
        grow(2500);
        QThreadPool &global = *QThreadPool::globalInstance();
        const int threads = global.maxThreadCount();
        global.setMaxThreadCount(1);
        QSemaphore go;
        global.start([&go] { go.acquire(); });
        ProductCache cache(*m_settings, m_products);
        const auto outcome = std::make_shared<std::optional<CachePassOutcome>>();
        // The pass works on the cache: a failed check lets the pool go and waits for it.
        const auto release = qScopeGuard([&] {
            go.release();
            [[maybe_unused]] const bool over = QTest::qWaitFor([&] { return outcome->has_value(); }, 60'000);
            global.waitForDone();
            global.setMaxThreadCount(threads);
        });
        QCoro::Task<> pass = cache.cacheProductsIncrementally().then(
            [outcome](const CachePassOutcome &o) { *outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome->has_value(), 30'000);
        QVERIFY((*outcome)->completed);
        QCOMPARE((*outcome)->stored, 2500);
    }

    // A scan between the steps of the fill after sign-in: a product the catalogue has not
    // reached yet is found in the local store, without the server.
    void aCodeMissedDuringTheLocalFillIsFoundInTheStore()
    {
        grow(2500);
        {
            ProductCache cache(*m_settings, m_products);
            QVERIFY(QCoro::waitFor(cache.cacheProductsIncrementally()).completed);
        }
        m_products.catalog().clear();
        const int asked = m_peer.requestCount(u"ProductByBarcode"_s);
        // The fill's first step is in; the others wait for turns of the event loop.
        QCoro::Task<ApiResult<QString>> fill = m_products.fillCatalogFromLocal();
        const qint64 reached = m_products.catalog().count();
        QVERIFY2(reached > 0 && reached < 2500, qPrintable(QString::number(reached)));
        QCoro::Task<ApiResult<Product>> scan = m_products.findByBarcode(u" 620000002500 "_s);
        QVERIFY(scan.isReady()); // answered in the same turn, the fill still open
        QCOMPARE(m_products.catalog().count(), reached);
        const ApiResult<Product> found = QCoro::waitFor(std::move(scan));
        QVERIFY(apiResultHasNoError(found));
        QCOMPARE(found.data()->id, 2500);
        // Another letter case of a stored code, and a code that is nowhere.
        m_products.local().save({[] {
            Product p = createProductWith(2600, u"lettered"_s);
            p.barcode = u"AB-77"_s;
            return p;
        }()});
        QVERIFY(!m_products.catalog().findInCachedList(2600));
        QCOMPARE(QCoro::waitFor(m_products.findByBarcode(u"ab-77"_s)).data()->id, 2600);
        QVERIFY(!apiResultHasNoError(QCoro::waitFor(m_products.findByBarcode(u"99"_s))));
        QCOMPARE(m_peer.requestCount(u"ProductByBarcode"_s), asked);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(std::move(fill))));
        QCOMPARE(m_products.catalog().count(), 2501);
    }

    // A scan while the first fill from the server runs: the catalogue and the local store
    // hold nothing yet, so the server is asked. Once a pass reached its last page, a code the
    // catalogue misses is not found, without asking; a copy started over asks again.
    void aCodeMissedDuringTheFirstFillIsAskedOfTheServer()
    {
        grow(2500);
        ProductCache cache(*m_settings, m_products);
        QCoro::Task<CachePassOutcome> fill = cache.cacheProductsIncrementally();
        QCOMPARE(m_products.catalog().count(), 0);
        const ApiResult<Product> found = QCoro::waitFor(m_products.findByBarcode(u"00123"_s));
        QVERIFY(apiResultHasNoError(found));
        QCOMPARE(found.data()->id, 1);
        QCOMPARE(m_peer.requestCount(u"ProductByBarcode"_s), 1);
        // A code the server has not either: not found.
        QVERIFY(!apiResultHasNoError(QCoro::waitFor(m_products.findByBarcode(u"XYZ99"_s))));
        QCOMPARE(m_peer.requestCount(u"ProductByBarcode"_s), 2);
        QVERIFY(QCoro::waitFor(std::move(fill)).completed);

        QVERIFY(!apiResultHasNoError(QCoro::waitFor(m_products.findByBarcode(u"XYZ99"_s))));
        QCOMPARE(m_peer.requestCount(u"ProductByBarcode"_s), 2);
        // Without the server nothing is asked, whatever the catalogue's state.
        cache.resetProductCache();
        m_fixture.setRoad(WorkMode::Both, false);
        QVERIFY(!apiResultHasNoError(QCoro::waitFor(m_products.findByBarcode(u"00123"_s))));
        QCOMPARE(m_peer.requestCount(u"ProductByBarcode"_s), 2);
        m_fixture.setRoad(WorkMode::Both, true);
        QCOMPARE(QCoro::waitFor(m_products.findByBarcode(u"00123"_s)).data()->id, 1);
        QCOMPARE(m_peer.requestCount(u"ProductByBarcode"_s), 3);
        QVERIFY(QCoro::waitFor(cache.cacheProductsIncrementally()).completed);
    }

    // Customers follow the server as products do: changed at 10:00, 10:05 and 09:58, the mark
    // becomes 10:05; the completeness check passes once.
    void customerMarkMovesToTheNewestChange()
    {
        customersOnServer(3,
                          {{u"1"_s, u"2030-01-01T10:00:00.000Z"_s},
                           {u"2"_s, u"2030-01-01T10:05:00.000Z"_s},
                           {u"3"_s, u"2030-01-01T09:58:00.000Z"_s}});
        CustomerCache cache(*m_settings);
        QSignalSpy refreshed(&cache, &CustomerCache::refreshed);
        const CachePassOutcome outcome = QCoro::waitFor(cache.cacheCustomersIncrementally());
        QVERIFY(outcome.completed);
        QCOMPARE(outcome.stored, 3);
        QCOMPARE(customerMark(), utc(u"2030-01-01T10:05:00.000Z"_s));
        QCOMPARE(localCustomers(), 3);
        QVERIFY(cache.completenessPassed());
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(QCoro::waitFor(cache.cacheCustomersIncrementally()).stored, 0);
        QCOMPARE(customerMark(), utc(u"2030-01-01T10:05:00.000Z"_s));
        QCOMPARE(m_peer.requestCount(u"Customers"_s), 3); // a page, the count, a page
    }

    // Pages of 1000 in updateDate order; a last page that comes back empty after a full one
    // still moves the mark over the rows stored.
    void customerPages_data()
    {
        QTest::addColumn<int>("customers");
        QTest::addColumn<int>("pages");
        QTest::newRow("2500: three pages") << 2500 << 3;
        QTest::newRow("1000: a full page, then an empty one") << 1000 << 2;
    }
    void customerPages()
    {
        QFETCH(int, customers);
        QFETCH(int, pages);
        customersOnServer(customers);
        CustomerCache cache(*m_settings);
        const CachePassOutcome outcome = QCoro::waitFor(cache.cacheCustomersIncrementally());
        QVERIFY(outcome.completed);
        QCOMPARE(outcome.pages, pages);
        QCOMPARE(localCustomers(), customers);
        // generated customer N changed at 2025-01-01 plus N seconds
        QCOMPARE(customerMark(), utc(u"2025-01-01T00:00:00.000Z"_s).addSecs(customers));
        QVERIFY(cache.completenessPassed());
        QCOMPARE(QCoro::waitFor(cache.cacheCustomersIncrementally()).stored, 0);
    }

    // A pass cut off on its second page leaves the mark; the next one gets everything. Pages
    // fetched while synchronising are not stored and do not move the mark.
    void customerPassesLoseNothing()
    {
        customersOnServer(2500);
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"status"_s},
                                      {u"status"_s, 502},
                                      {u"operation"_s, u"Customers"_s},
                                      {u"after"_s, 1}}}});
        CustomerCache cache(*m_settings);
        QVERIFY(!QCoro::waitFor(cache.cacheCustomersIncrementally()).completed);
        QCOMPARE(customerMark().toMSecsSinceEpoch(), 0);
        QCOMPARE(localCustomers(), 1000);

        m_fixture.setRoad(WorkMode::Both, true, SyncState::SYNCING);
        QVERIFY(!QCoro::waitFor(cache.cacheCustomersIncrementally()).completed);
        QCOMPARE(customerMark().toMSecsSinceEpoch(), 0);
        QCOMPARE(localCustomers(), 1000);

        m_fixture.setRoad(WorkMode::Both, true);
        QVERIFY(QCoro::waitFor(cache.cacheCustomersIncrementally()).completed);
        QCOMPARE(localCustomers(), 2500);
        QVERIFY(cache.completenessPassed());
    }

    // A page of customers goes into the local copy a chunk at a time, the event loop turning in
    // between: a zero timer finds a page partly stored.
    void customerPageStoredInTurns()
    {
        customersOnServer(1500);
        CustomerCache cache(*m_settings);
        QSet<qint64> seen;
        QTimer ticker;
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&] { seen.insert(localCustomers()); });
        ticker.start();
        QVERIFY(QCoro::waitFor(cache.cacheCustomersIncrementally()).completed);
        ticker.stop();
        QCOMPARE(localCustomers(), 1500);
        const bool partly = std::any_of(seen.cbegin(), seen.cend(), [](qint64 n) {
            return n % CustomerCache::pageSize != 0 && n != 1500;
        });
        QVERIFY2(partly, qPrintable(QString::number(seen.size())));
    }

    // A local copy holding more than the server has is cleared and started over; with at most
    // one local customer and nothing new the mark goes back to the start.
    void customerCompletenessCheck()
    {
        customersOnServer(5);
        {
            CustomerCache cache(*m_settings);
            QCoro::waitFor(cache.cacheCustomersIncrementally());
        }
        m_peer.control({{u"customers"_s, QJsonObject {{u"remove"_s, QJsonArray {3}}}}});
        CustomerCache next(*m_settings);
        QVERIFY(!QCoro::waitFor(next.checkCustomersComplete()));
        QCOMPARE(localCustomers(), 0);
        QCOMPARE(customerMark().toMSecsSinceEpoch(), 0);
        QVERIFY(QCoro::waitFor(next.cacheCustomersIncrementally()).completed);
        QCOMPARE(localCustomers(), 4);
        QVERIFY(next.completenessPassed());

        customersOnServer(1);
        m_fixture.freshDatabase();
        m_settings->setCustomerLastCacheDate(utc(u"2031-01-01T00:00:00.000Z"_s));
        QVERIFY(QCoro::waitFor(next.cacheCustomersIncrementally()).completed);
        QCOMPARE(customerMark().toMSecsSinceEpoch(), 0);
    }

    // A tick runs the customers' pass after the products'.
    void tickRunsBothPasses()
    {
        customersOnServer(2);
        ProductCache products(*m_settings, m_products);
        CustomerCache customers(*m_settings);
        CacheTimer timer(products);
        timer.setCustomers(&customers);
        QCoro::waitFor(timer.tick());
        QVERIFY(timer.idle());
        QCOMPARE(m_products.local().count(), 3);
        QCOMPARE(localCustomers(), 2);
    }

    // A copy short of the server's (a pass skipped a row) is read again from the start over
    // the rows it holds: the lists never see it empty.
    void aShortCopyKeepsItsRows()
    {
        customersOnServer(5);
        {
            CustomerCache cache(*m_settings);
            QVERIFY(QCoro::waitFor(cache.cacheCustomersIncrementally()).completed);
        }
        CustomersLocalService().delByID(3);
        CustomerCache next(*m_settings);
        QVERIFY(!QCoro::waitFor(next.checkCustomersComplete()));
        QCOMPARE(localCustomers(), 4);
        QCOMPARE(customerMark().toMSecsSinceEpoch(), 0);
        QVERIFY(QCoro::waitFor(next.cacheCustomersIncrementally()).completed);
        QCOMPARE(localCustomers(), 5);
        QVERIFY(next.completenessPassed());
    }
};

QTEST_GUILESS_MAIN(TestProductCache)
#include "test_product_cache.moc"
