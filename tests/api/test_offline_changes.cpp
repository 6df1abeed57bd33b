// What becomes of a change made without the server, for each record kind whose changes the
// synchronisation does not send: it is refused, and the local copy stays as the server has it.
// (Customers, whose offline changes are pushed, are in test_customer_repository.)

#include "repository_fixture.h"

#include "api/setting_repository.h"
#include "localdb/stores/user_stores.h"
#include "models/order.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

Q_DECLARE_METATYPE(kv::WorkMode)

namespace {

const QString refusalFa = test::RepositoryFixture::refusalFa();

// A change by the rule of one record kind, with its real local store as the local path; the
// server path only counts that it was taken.
template<typename R>
ApiResult<R> changeOffline(const WriteRule &rule, const LocalStore<R> &store, R record, int *sent)
{
    return QCoro::waitFor(ruleWrite<R>(
        rule, WriteKind::Update, 0, [=] { return store.update(record); },
        [=]() -> QCoro::Task<ApiResult<R>> {
            ++*sent;
            co_return ApiResultData<R>(record);
        }));
}

} // namespace

class TestOfflineChanges : public QObject
{
    Q_OBJECT

private:
    test::RepositoryFixture m_fixture;
    test::PeerServer &m_peer = m_fixture.peer;
    SettingRepository m_repo;

    void setRoad(WorkMode mode, bool reachable) { m_fixture.setRoad(mode, reachable); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText())); }

    void init() { m_fixture.freshDatabase(); }
    void cleanup() { closeLocalDatabase(); }

    void offlineChangesAreRefused_data()
    {
        QTest::addColumn<WorkMode>("mode");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("Offline mode") << WorkMode::Offline << true;
        QTest::newRow("Both, no connection") << WorkMode::Both << false;
        QTest::newRow("Online, no connection") << WorkMode::Online << false;
    }
    void offlineChangesAreRefused()
    {
        QFETCH(WorkMode, mode);
        QFETCH(bool, reachable);
        LocalSettingStore settings;
        settings.save({Setting {u"factor_tax"_s, u"9"_s, SyncFlag::NON}});
        setRoad(mode, reachable);

        const auto setting
            = QCoro::waitFor(m_repo.repoUpdateSetting({u"factor_tax"_s, u"50"_s, SyncFlag::NON}));
        QCOMPARE(setting.errorText(), refusalFa);
        QCOMPARE(settings.get(u"factor_tax"_s).data()->value, u"9"_s);
        QCOMPARE(m_peer.requestCount(u"SettingUpdate"_s), 0);

        int sent = 0;
        Profile p = guestProfile();
        p.id = 4;
        ProfilesLocalService profiles;
        profiles.add(p);
        p.name = u"changed"_s;
        QCOMPARE(changeOffline(profileWriteRule, profiles, p, &sent).errorText(), refusalFa);
        QCOMPARE(profiles.get(4).data()->syncFlag, SyncFlag::NON);

        AccessesLocalService accesses;
        accesses.save({Access {1, AppRoles::VISITOR, TransType::Sell, 16, SyncFlag::NON}});
        const Access raised {1, AppRoles::VISITOR, TransType::Sell, 16 + 32, SyncFlag::NON};
        QCOMPARE(changeOffline(accessWriteRule, accesses, raised, &sent).errorText(), refusalFa);
        QCOMPARE(accesses.get(1).data()->value, qint64(16)); // rights are never raised offline

        ItemgroupsLocalService entries;
        Itemgroup g;
        g.id = 3;
        entries.save({g});
        g.name = u"renamed"_s;
        QCOMPARE(changeOffline(itemgroupWriteRule, entries, g, &sent).errorText(), refusalFa);
        QCOMPARE(entries.get(3).data()->name, u""_s);

        CurrenciesLocalService currencies;
        Currency c;
        c.id = 2;
        currencies.save({c});
        c.name = u"renamed"_s;
        QCOMPARE(changeOffline(currencyWriteRule, currencies, c, &sent).errorText(), refusalFa);
        QCOMPARE(currencies.get(2).data()->name, u""_s);

        MarketsLocalService markets;
        Market m;
        m.id = 6;
        markets.save({m});
        m.currencyRatioM = 3;
        QCOMPARE(changeOffline(marketWriteRule, markets, m, &sent).errorText(), refusalFa);
        QCOMPARE(markets.get(6).data()->currencyRatioM, 1.0);
        QCOMPARE(sent, 0);
    }

    // The queue variant (invoices and journal documents with the ordersQueue preference): a
    // create stays local while connected and flips the sync trigger; an update waits.
    void queuedChangesStayLocal()
    {
        const WriteRule queued {.offline = OfflineChanges::Pushed, .queued = true};
        LocalStore<Order> orders(u"Order"_s);
        Order order;
        order.syncFlag = SyncFlag::Added;
        int sent = 0;
        const bool before = connectionState().syncTrigger.value();
        const auto made = QCoro::waitFor(ruleWrite<Order>(
            queued, WriteKind::Create, 0, [=] { return orders.add(order); },
            [&]() -> QCoro::Task<ApiResult<Order>> {
                ++sent;
                co_return ApiResultData<Order>(order);
            }));
        QVERIFY(isLocalId(made.data()->id));
        QCOMPARE(connectionState().syncTrigger.value(), !before);
        QCOMPARE(changeOffline(queued, orders, *made.data(), &sent).data()->syncFlag,
                 SyncFlag::Added);
        QCOMPARE(connectionState().syncTrigger.value(), !before);
        QCOMPARE(sent, 0);
    }

    // A change kept locally commits without waiting for the disk on the calling thread; it is
    // told stored only once the database's own thread has flushed it. Later writes flush again.
    void aLocalChangeIsToldOnceFlushed()
    {
        const WriteRule queued {.offline = OfflineChanges::Pushed, .queued = true};
        LocalStore<Order> orders(u"Order"_s);
        LocalDatabase &db = localDatabase();
        const auto synchronous = [&] { return db.connection().queryText(u"PRAGMA synchronous"_s); };
        Order order;
        order.syncFlag = SyncFlag::Added;
        QString seen;
        QCoro::Task<ApiResult<Order>> made = ruleWrite<Order>(
            queued, WriteKind::Create, 0,
            [&] {
                ApiResult<Order> added;
                db.write([&] {
                    added = orders.add(order);
                    seen = synchronous();
                });
                return added;
            },
            []() -> QCoro::Task<ApiResult<Order>> { co_return ApiResultFailure<Order>(u"sent"_s); });
        QCOMPARE(seen, u"1"_s); // NORMAL: the commit does not wait for the disk itself
        QVERIFY(!made.isReady());
        QTRY_VERIFY(made.isReady());
        const ApiResult<Order> stored = QCoro::waitFor(std::move(made));
        QVERIFY(stored.data() && isLocalId(stored.data()->id));
        QVERIFY(orders.get(stored.data()->id).data());
        db.write([&] { seen = synchronous(); });
        QCOMPARE(seen, u"2"_s);
    }
};

QTEST_GUILESS_MAIN(TestOfflineChanges)
#include "test_offline_changes.moc"
