// The incremental product cache against the development server: the mark, the pages of 1000,
// a pass cut off in the middle, the pages that may not be stored, the completeness check, and
// the event loop while a large fill runs.

#include "repository_fixture.h"

#include "api/catalogue_cache.h"
#include "core/app_settings.h"
#include "platform/prefs/preferences_store.h"

#include <QCoroTask>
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
    // A new run: the catalogue filled from the local store, the check not yet passed.
    void restart()
    {
        m_products.catalog().clear();
        m_products.fillCatalogFromLocal();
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

    // 2500 products come in pages of 1000; 100 later changes come in one page.
    void pagesOfAThousandThenTheChanges()
    {
        grow(2500);
        ProductCache cache(*m_settings, m_products);
        QSignalSpy progress(&cache, &ProductCache::progress);
        const CachePassOutcome first = QCoro::waitFor(cache.cacheProductsIncrementally());
        QVERIFY(first.completed);
        QCOMPARE(first.pages, 3);
        QCOMPARE(first.stored, 2500);
        QCOMPARE(progress.count(), 3);
        QCOMPARE(m_peer.requestCount(u"Products"_s), 4); // three pages and the count
        QCOMPARE(m_products.local().count(), 2500);

        m_peer.control({{u"catalogue"_s, QJsonObject {{u"touch"_s, 100}}}});
        const QDateTime before = mark();
        const CachePassOutcome changes = QCoro::waitFor(cache.cacheProductsIncrementally());
        QCOMPARE(changes.stored, 100);
        QCOMPARE(changes.pages, 1);
        QVERIFY(mark() > before);
        QCOMPARE(m_products.catalog().findInCachedList(1)->price, 101.0);
        QCOMPARE(m_products.local().get(1).data()->price, 101.0);
    }

    // A pass that fails on its second page leaves the mark; the next run gets everything.
    void aPassCutOffLosesNothing()
    {
        grow(2500);
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"status"_s}, {u"status"_s, 502},
                                                  {u"operation"_s, u"Products"_s}, {u"after"_s, 1}}}});
        {
            ProductCache cut(*m_settings, m_products);
            const CachePassOutcome outcome = QCoro::waitFor(cut.cacheProductsIncrementally());
            QVERIFY(!outcome.completed);
            QCOMPARE(mark().toMSecsSinceEpoch(), 0);
            QCOMPARE(m_products.local().count(), 1000);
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
        QCOMPARE(m_peer.requestCount(u"Products"_s), 2); // one page and the count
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
        QCOMPARE(progress.count(), 6);
        QCOMPARE(progress.last().first().value<CacheProgress>().stored, 6000);
        // At least one turn per written chunk and per awaited page.
        QVERIFY2(turnsAtLastPage >= 6000 / ProductCache::writeChunk,
                 qPrintable(QString::number(turnsAtLastPage)));
    }
};

QTEST_GUILESS_MAIN(TestProductCache)
#include "test_product_cache.moc"
