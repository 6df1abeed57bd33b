// The offline synchronisation against the development server: invoices, journal documents and
// settlements made offline reach the server once, whatever is cut off on the way, and a record
// the server refuses is reported without holding up the others.

#include "../support/sync_documents.h"
#include "repository_fixture.h"

#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "api/offline_sync.h"
#include "core/app_settings.h"
#include "core/number_format.h"
#include "localdb/collection.h"
#include "localdb/stores/push_keys.h"
#include "models/trans_type.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>
#include <cstring>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace kv;

// Drives offline synchronisation through the real local database and a development server, with
// each test building its own queue. Invoices are stored while the fixture's road marks the server
// unreachable, then the road is opened with the state at OFFLINE and sync() runs one pass. The
// outcome is read from the rows and request counts on the server, from what is left in the local
// collections, and from the notices collected in m_notices. Connection state, settings, notices
// and the local database are shared by the whole process, so init() renews the database and the
// notice list, and cleanup() closes the database. The last tests turn to the trigger that starts a
// run, and to how a single invoice commits its local marks.
Q_DECLARE_METATYPE(kv::Tr)
Q_DECLARE_METATYPE(kv::TransType)

using test::serverCount;
using test::serverRows;

namespace {

// Counts the commits of the connection that waited for the disk themselves: those made while it
// ran at synchronous=FULL rather than leaving the flush to the database's thread.
class FlushedCommits
{
public:
    // SQLite keeps one trace callback and one commit hook per connection, so this object replaces
    // those set before it, and two of them cannot watch the same connection at once.
    explicit FlushedCommits(LocalDatabase &db)
        : m_handle(db.connection().handle())
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &traced, this);
        sqlite3_commit_hook(m_handle, &committed, this);
    }
    // Both callbacks hold a pointer to this object and must be detached before it goes. The
    // connection must still be open here; in the test that uses it, the object ends with the test
    // function, before cleanup() closes the database.
    ~FlushedCommits()
    {
        sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
        sqlite3_commit_hook(m_handle, nullptr, nullptr);
    }
    int flushed() const { return m_flushed; }
    int commits() const { return m_commits; }

private:
    static int traced(unsigned, void *self, void *, void *text)
    {
        auto *me = static_cast<FlushedCommits *>(self);
        const char *sql = static_cast<const char *>(text);
        if (std::strcmp(sql, "PRAGMA synchronous=NORMAL") == 0)
            me->m_full = false;
        else if (std::strcmp(sql, "PRAGMA synchronous=FULL") == 0)
            me->m_full = true;
        return 0;
    }
    // Runs once for each transaction about to commit. The return value matters: anything but 0
    // would make SQLite turn the commit into a rollback.
    static int committed(void *self)
    {
        auto *me = static_cast<FlushedCommits *>(self);
        ++me->m_commits;
        // Every commit adds to m_commits, but only those at FULL add to m_flushed. Commits at
        // FULL, NORMAL, NORMAL give commits() 3 and flushed() 1.
        me->m_flushed += me->m_full ? 1 : 0;
        return 0;
    }

    sqlite3 *m_handle;
    bool m_full = true; // as the database opens
    int m_flushed = 0;
    int m_commits = 0;
};

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each row
// starts from an empty queue and an empty notice list.
class TestOfflineSync : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_fixture;
    // A reference into m_fixture, which therefore has to be declared first.
    test::PeerServer &m_peer = m_fixture.peer;
    // Filled by the connection made in initTestCase(), in the order the notices are raised.
    QList<SyncNotice> m_notices;
    QMetaObject::Connection m_watch;

    // The three services are built anew on each call, so none is held across the change of
    // database between tests.
    OrdersLocalService orders() const { return OrdersLocalService(); }
    SettlesLocalService settles() const { return SettlesLocalService(); }
    DocsLocalService docs() const { return DocsLocalService(); }

    // Leaves one invoice in the queue, ready for sync(): it is created while the server is
    // unreachable, then the road is opened. The returned order carries the local id, docRef and
    // idempotency key that the tests look for later.
    Order queueInvoice(int number)
    {
        m_fixture.setRoad(WorkMode::Both, false);
        const ApiResult<Order> stored
            = QCoro::waitFor(OrderRepository().create(test::sampleInvoice(number)));
        m_fixture.setRoad(WorkMode::Both, true, SyncState::OFFLINE);
        // QVERIFY returns without a value and so cannot be used in a function that returns an
        // Order; qFatal ends the whole run instead.
        if (!stored.data())
            qFatal("the invoice was not stored");
        return *stored.data();
    }

    // Runs the event loop until the pass has finished. Nothing is returned, so a refusal shows
    // only in the notices and in what stays queued.
    void sync() { QCoro::waitFor(OfflineSync().syncQueuedChanges()); }

    QStringList titles() const
    {
        QStringList out;
        for (const SyncNotice &n : m_notices)
            out << n.title;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText()));
        // Connected once for all tests. States with an empty title are skipped, so that checks by
        // position, such as m_notices[1], count only real notices.
        m_watch = connect(&syncNotices(), &NotifierBase::changed, this, [this] {
            if (!syncNotices().state().title.isEmpty())
                m_notices << syncNotices().state();
        });
    }
    void init()
    {
        m_fixture.freshDatabase();
        m_notices.clear();
    }
    void cleanup() { closeLocalDatabase(); }

    // The texts are compared character by character, including the two spaces in the settlement
    // titles, so a change of wording has to be made here too.
    void noticeTitles_data()
    {
        QTest::addColumn<Tr>("title");
        QTest::addColumn<QString>("ku");
        QTest::addColumn<QString>("fa");
        QTest::addColumn<QString>("en");
        QTest::newRow("start") << syncTexts::start() << u"sync"_s << u"همگامسازی"_s << u"sync"_s;
        QTest::newRow("success") << syncTexts::success() << u"sync سەرکەوتو"_s
                                 << u"همگامسازی موفق"_s << u"sync Success"_s;
        QTest::newRow("invoice refused")
            << syncTexts::orderFailed() << u"sync داواکاری شکستی هێنا"_s
            << u"همگامسازی سفارش ناموفق"_s << u"sync Order Faild"_s;
        QTest::newRow("document refused")
            << syncTexts::docFailed() << u"sync ژمارەی بهڵگه شکستی هێنا"_s
            << u"همگامسازی سند ناموفق"_s << u"sync Doc Ref Faild"_s;
        QTest::newRow("settlement refused")
            << syncTexts::settlementFailed() << u"sync  یەکلاکردنەوە شکستی هێنا"_s
            << u"همگامسازی  تسویه ناموفق"_s << u"sync  Settlement Faild"_s;
    }
    void noticeTitles()
    {
        QFETCH(Tr, title);
        QFETCH(QString, ku);
        QFETCH(QString, fa);
        QFETCH(QString, en);
        QCOMPARE(title.ku, ku);
        QCOMPARE(title.fa, fa);
        QCOMPARE(title.en, en);
    }

    void oneInvoiceSyncs()
    {
        // The whole path of one accepted invoice: notices, server row, emptied local collections
        // and the settlement's request.
        const Order local = queueInvoice(1);
        sync();
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
        // The full list is compared, so a missing notice fails the test and so does an extra one.
        QCOMPARE(titles(), (QStringList {syncTexts::start().str(), syncTexts::success().str()}));
        QCOMPARE(m_notices[0].message, u"..."_s);
        // The kind, the server's id and the amount.
        const QStringList parts = m_notices[1].message.split(u" - "_s);
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0], transTypeName(TransType::Sell));
        const QJsonArray onServer = serverRows(m_peer, u"orders"_s);
        // The invoice just sent is expected as the last row of the server's orders, and the notice
        // must carry that id rather than the local one.
        QCOMPARE(parts[1].toLongLong(), onServer.last().toObject().value(u"id"_s).toInteger());
        QCOMPARE(parts[2], formatAmount(1000));
        QCOMPARE(serverCount(m_peer, u"orders"_s, u"idempotencyKey"_s, local.idempotencyKey), 1);
        // The invoice, its line and its settlement have left the local database.
        QCOMPARE(orders().count(), 0);
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        QCOMPARE(settles().collection().count(), 0);
        // The settlement travels as an update of the one the server already holds for the new
        // invoice; a SettlementCreate here would mean a second settlement for it.
        QCOMPARE(m_peer.requestCount(u"SettlementUpdate"_s), 1);
        QCOMPARE(m_peer.requestCount(u"SettlementCreate"_s), 0);
    }

    // An invoice made without the server reaches it with the settlement the server makes for
    // the same invoice sent online: the remainder on the side of its kind, against the
    // server's own line of the invoice.
    void offlineSettlementIsTheOnlineOne_data()
    {
        QTest::addColumn<TransType>("type");
        QTest::newRow("sale") << TransType::Sell;
        QTest::newRow("purchase") << TransType::Buy;
    }
    void offlineSettlementIsTheOnlineOne()
    {
        QFETCH(TransType, type);
        // The 400 is split into 200 received and 200 remaining, so a settlement that took the full
        // amount instead of the remainder would show 400 and fail.
        Order invoice = test::sampleInvoice(3, u"sides"_s, 400);
        invoice.type = type;
        // The kind stands both on the invoice and on its line, and the two have to agree.
        invoice.items[0].type = type;
        invoice.recAmount = 200;
        invoice.remainAmount = 200;
        // Gives an empty object when no settlement refers to the order, which the isEmpty() checks
        // below turn into a failure.
        const auto settlementOf = [this](qint64 orderId) {
            for (const QJsonValue &row : serverRows(m_peer, u"accounting.settlements"_s))
                if (row[u"refID"_s].toInteger() == orderId)
                    return row.toObject();
            return QJsonObject();
        };
        // A line has to match both the order's id and its kind. When none does, the result is -1;
        // a missing transactionRef reads as 0, so two absent values cannot pass as equal.
        const auto lineOf = [this](qint64 orderId, TransType kind) {
            for (const QJsonValue &row : serverRows(m_peer, u"accounting.lines"_s))
                if (row[u"iDRef"_s].toInteger() == orderId
                    && row[u"typeRef"_s].toInt() == enumIndex(kind))
                    return row[u"id"_s].toInteger();
            return qint64(-1);
        };

        m_fixture.setRoad(WorkMode::Both, true);
        // The reference case: the same invoice sent straight to the server, whose settlement the
        // synced one is compared with.
        const ApiResult<Order> online = QCoro::waitFor(OrderRepository().create(invoice));
        QVERIFY(online.data());
        const QJsonObject made = settlementOf(online.data()->id);
        QVERIFY(!made.isEmpty());

        m_fixture.setRoad(WorkMode::Both, false);
        // The server answers a repeated key with the first invoice, so a key kept here would give
        // no second invoice to compare.
        invoice.idempotencyKey.clear();
        const ApiResult<Order> stored = QCoro::waitFor(OrderRepository().create(invoice));
        QVERIFY(stored.data());
        m_fixture.setRoad(WorkMode::Both, true, SyncState::OFFLINE);
        sync();
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
        const QJsonArray orders = serverRows(m_peer, u"orders"_s);
        const qint64 synced = orders.last()[u"id"_s].toInteger();
        // Makes sure that the last row really is a new invoice and not the online one again.
        QVERIFY(synced != online.data()->id);
        const QJsonObject moved = settlementOf(synced);
        QVERIFY(!moved.isEmpty());

        const bool goodsIn = type == TransType::Buy;
        // A purchase puts the remainder on the debtor side, 200 and 0; a sale puts it on the
        // creditor side, 0 and 200. Both settlements have to agree with this, not only with each
        // other.
        for (const QJsonObject &s : {made, moved}) {
            QCOMPARE(s[u"sumDebtor"_s].toDouble(), goodsIn ? 200.0 : 0.0);
            QCOMPARE(s[u"sumCreditor"_s].toDouble(), goodsIn ? 0.0 : 200.0);
            QCOMPARE(s[u"items"_s].toArray().size(), 1);
        }
        const QJsonObject madeItem = made[u"items"_s][0].toObject();
        const QJsonObject movedItem = moved[u"items"_s][0].toObject();
        // transactionRef is left out of this comparison because each invoice has its own line on
        // the server; the two checks below hold it against the right one.
        for (const QString &key : {u"debtor"_s, u"creditor"_s, u"row"_s})
            QCOMPARE(movedItem[key], madeItem[key]);
        QCOMPARE(madeItem[u"transactionRef"_s].toInteger(), lineOf(online.data()->id, type));
        QCOMPARE(movedItem[u"transactionRef"_s].toInteger(), lineOf(synced, type));
    }

    // A visit made in the field without the server goes with the same run as the invoices.
    void fieldVisitsGoWithTheSync()
    {
        const VisitRepository visits;
        // The server is reachable, but Offline mode still keeps the visit in the local database.
        m_fixture.setRoad(WorkMode::Offline, true);
        Visit visit;
        visit.date = *DateTime::fromIso(u"2026-04-05T09:00:00"_s);
        visit.customerRef = 2;
        visit.visitorRef = 3;
        const Visit made = *QCoro::waitFor(visits.create(visit)).data();
        queueInvoice(1);
        m_fixture.setRoad(WorkMode::Both, true, SyncState::OFFLINE);
        sync();
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
        QCOMPARE(m_peer.requestCount(u"VisitCreate"_s), 1);
        // Once sent, the visit is gone under its local id, and with the invoice sent as well
        // nothing is left waiting.
        QVERIFY(!visits.local().get(made.id).data());
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
    }

    void refusedInvoiceStaysAndIsReported()
    {
        const Order local = queueInvoice(2);
        // The fault hits a single request: the second sync() below succeeds without the fault
        // being lifted.
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                      {u"operation"_s, u"OrderCreate"_s},
                                      {u"message"_s, u"customer blocked"_s}}}});
        sync();
        QCOMPARE(titles(),
                 (QStringList {syncTexts::start().str(), syncTexts::orderFailed().str()}));
        QVERIFY(m_notices[1].message.contains(u"customer blocked"_s));
        // A refused invoice keeps its Added flag, and its settlement stays under the local docRef,
        // so the next run finds both unchanged.
        QCOMPARE(orders().get(local.id).data()->syncFlag, SyncFlag::Added);
        QVERIFY(settles().get(local.docRef).data());
        // A refusal is an answer from the server, so the run still ends ONLINE.
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
        // The next run sends it with the same key.
        sync();
        QCOMPARE(orders().count(), 0);
        QCOMPARE(serverCount(m_peer, u"orders"_s, u"idempotencyKey"_s, local.idempotencyKey), 1);
    }

    void refusedSettlementIsReported()
    {
        queueInvoice(3);
        // Only the settlement is refused here; the invoice before it goes through. The settlement
        // has to stay in the queue on its own, and the second run delivers it.
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                      {u"operation"_s, u"SettlementUpdate"_s}}}});
        sync();
        QCOMPARE(titles().last(), syncTexts::settlementFailed().str());
        QCOMPARE(settles().toSync().data()->size(), 1);
        sync();
        QCOMPARE(settles().collection().count(), 0);
    }

    // The server took the create but its answer was lost: the retry carries the same key and
    // the server answers with the first invoice.
    void lostAnswerCreatesNothingTwice()
    {
        const Order local = queueInvoice(4);
        // Every answer to OrderCreate is dropped after the server has acted on it. The setting is
        // lifted before the second run, which needs its answer to clear the queue.
        m_peer.control(
            {{u"chaos"_s,
              QJsonObject {{u"lose"_s, 1.0}, {u"operations"_s, QJsonArray {u"OrderCreate"_s}}}}});
        sync();
        m_peer.control({{u"chaos"_s, QJsonValue::Null}});
        // Without an answer the client cannot know that the invoice arrived, so it has to stay
        // marked Added.
        QCOMPARE(orders().get(local.id).data()->syncFlag, SyncFlag::Added);
        sync();
        // Two requests but one row. The count by description also catches a duplicate that was
        // stored under a different key.
        QCOMPARE(m_peer.requestCount(u"OrderCreate"_s), 2);
        QCOMPARE(serverCount(m_peer, u"orders"_s, u"idempotencyKey"_s, local.idempotencyKey), 1);
        QCOMPARE(serverCount(m_peer, u"orders"_s, u"description"_s, u"doc-4"_s), 1);
        QCOMPARE(orders().count(), 0);
    }

    // Cut off after the create was recorded and before the settlement moved: the next run
    // moves the settlement and sends nothing again.
    void relinkIsRetriedAlone()
    {
        const Order local = queueInvoice(5);
        // Sent past the sync, so that the server has the invoice while the local database still
        // holds it as queued.
        const ApiResult<Order> created = QCoro::waitFor(OrderRemoteSource().create(local));
        QVERIFY(created.data());
        // Rebuilds by hand the state of an interrupted run: a relink row holding the local id, the
        // server's id and the server's docRef, and the invoice marked NON so that it is no longer
        // waiting to be created.
        localDatabase().write([&] {
            Collection<OrderRelink>(localDatabase(), u"OrderRelink")
                .put({local.id, created.data()->id, created.data()->docRef});
            Order done = local;
            done.syncFlag = SyncFlag::NON;
            orders().collection().put(done);
        });
        sync();
        // The one request is the direct create above; the run itself must add none while it moves
        // the settlement and clears the leftovers.
        QCOMPARE(m_peer.requestCount(u"OrderCreate"_s), 1);
        QCOMPARE(orders().count(), 0);
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        QCOMPARE(serverCount(m_peer, u"orders"_s, u"idempotencyKey"_s, local.idempotencyKey), 1);
    }

    // One refused document is reported; the one after it is still sent.
    void failingDocumentDoesNotBlockTheOthers()
    {
        const Doc first = *docs().add(test::sampleCashDoc(10)).data();
        const Doc second = *docs().add(test::sampleCashDoc(11)).data();
        // The single fault falls on the first document sent, so the checks below also fix the
        // order: doc-10 goes before doc-11.
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                      {u"operation"_s, u"DocCreate"_s},
                                      {u"message"_s, u"period closed"_s}}}});
        sync();
        // Documents alone raise no start or success notice, unlike invoices; the failure is the
        // only one.
        QCOMPARE(titles(), (QStringList {syncTexts::docFailed().str()}));
        QVERIFY(m_notices[0].message.contains(u"period closed"_s));
        QCOMPARE(docs().toSync().data()->size(), 1);
        QCOMPARE(docs().toSync().data()->first().id, first.id);
        QCOMPARE(serverCount(m_peer, u"accounting.docs"_s, u"subject"_s, u"doc-11"_s), 1);
        Q_UNUSED(second);
        sync();
        QCOMPARE(serverCount(m_peer, u"accounting.docs"_s, u"subject"_s, u"doc-10"_s), 1);
        QCOMPARE(docs().collection().count(), 0);
    }

    void deletedInvoices()
    {
        // Made here and removed before it was sent: the server never hears of it.
        const Order local = queueInvoice(6);
        // Removing an unsent invoice must also take its settlement and its transaction line, or
        // they would stay behind with nothing to belong to.
        m_fixture.setRoad(WorkMode::Both, false);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(OrderRepository().remove(local.id))));
        QCOMPARE(orders().count(), 0);
        QCOMPARE(settles().collection().count(), 0);
        QCOMPARE(TranssLocalService().count(), 0);
        // Connected, a local id is still removed here, not sent.
        const Order other = queueInvoice(7);
        m_fixture.setRoad(WorkMode::Both, true);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(OrderRepository().remove(other.id))));
        QCOMPARE(orders().count(), 0);
        QCOMPARE(m_peer.requestCount(u"OrderRemove"_s), 0);

        // Known to the server, removed offline: sent as OrderRemove with its id.
        m_fixture.setRoad(WorkMode::Both, true);
        // Stands for an invoice the server knows and the user removed while offline: it is created
        // on the server directly, then stored locally with the Deleted flag that the run acts on.
        const Order server
            = *QCoro::waitFor(OrderRemoteSource().create(test::sampleInvoice(8))).data();
        Order kept = server;
        kept.syncFlag = SyncFlag::Deleted;
        orders().collection().put(kept);
        sync();
        QCOMPARE(m_peer.requestCount(u"OrderRemove"_s), 1);
        QCOMPARE(serverCount(m_peer, u"orders"_s, u"id"_s, server.id), 0);
        // The local copy kept for the deletion goes once the server has removed its own.
        QCOMPARE(orders().count(), 0);
    }

    void offlineModeRemovalTakesLineAndSettlement()
    {
        const Order local = queueInvoice(9);
        // Here the mode decides, not the connection: the server is reachable, yet the removal is
        // done locally and completely, with no sync needed afterwards.
        m_fixture.setRoad(WorkMode::Offline, true);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(OrderRepository().remove(local.id))));
        QCOMPARE(orders().count(), 0);
        QCOMPARE(settles().collection().count(), 0);
        QCOMPARE(TranssLocalService().count(), 0);
    }

    // Follows where a new invoice goes as mode, reachability and the queue setting change; the
    // counts add up over the three steps.
    void createRoads()
    {
        // Reachable, Both, no queue: the server, nothing local.
        m_fixture.setRoad(WorkMode::Both, true);
        settingValues().ordersQueue = false;
        QVERIFY(QCoro::waitFor(OrderRepository().create(test::sampleInvoice(12))).data());
        QCOMPARE(orders().count(), 0);
        QCOMPARE(m_peer.requestCount(u"OrderCreate"_s), 1);
        // Unreachable in Online mode: still kept locally, Added.
        m_fixture.setRoad(WorkMode::Online, false);
        const Order local
            = *QCoro::waitFor(OrderRepository().create(test::sampleInvoice(13))).data();
        QCOMPARE(orders().get(local.id).data()->syncFlag, SyncFlag::Added);
        // Queue on: local while connected, and the trigger flips.
        m_fixture.setRoad(WorkMode::Both, true);
        settingValues().ordersQueue = true;
        // The spy has to exist before the create, which flips the trigger while it runs.
        QSignalSpy flips(&connectionState().syncTrigger, &ObservableBool::changed);
        QVERIFY(QCoro::waitFor(OrderRepository().create(test::sampleInvoice(14))).data());
        // Switched back before the comparisons, since a failed one returns at once and would leave
        // the queue on for the tests that follow.
        settingValues().ordersQueue = false;
        QCOMPARE(flips.count(), 1);
        // The two local invoices are 13 and 14; the single OrderCreate is still that of invoice
        // 12.
        QCOMPARE(orders().count(), 2);
        QCOMPARE(m_peer.requestCount(u"OrderCreate"_s), 1);
    }

    // The trigger's listener starts a run; a second request while it runs does nothing.
    void triggerStartsOneRun()
    {
        queueInvoice(15);
        QObject context;
        rerunOfflineSync(&context);
        // The value itself means nothing; inverting it makes certain that it changes and the
        // listener is called.
        connectionState().syncTrigger.setValue(!connectionState().syncTrigger.value());
        // The run has to be marked as started before setValue() returns, or the sync() below would
        // start one of its own.
        QVERIFY(offlineSyncRunning());
        sync(); // returns at once: a run is in progress
        // Keeps the event loop turning until the run ends. Only then does the count of one create
        // show that the second request added nothing.
        QTRY_VERIFY(!offlineSyncRunning());
        QCOMPARE(m_peer.requestCount(u"OrderCreate"_s), 1);
        QCOMPARE(orders().count(), 0);
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
    }

    // An invoice sent by its flag (the desk's save once the server is back, or the queue)
    // commits its local marks without waiting for the disk on the calling thread: the flush is
    // the database thread's. It still goes once and leaves the queue.
    void sentInvoiceLeavesTheFlushToTheDatabase_data()
    {
        QTest::addColumn<int>("flag");
        QTest::newRow("made here") << int(SyncFlag::Added);
        QTest::newRow("edited here") << int(SyncFlag::Updated);
        QTest::newRow("removed here") << int(SyncFlag::Deleted);
        // -1 is no SyncFlag; it selects the case of an invoice the server has taken while its
        // settlement still hangs on the local one.
        QTest::newRow("accepted, its settlement to move") << -1;
    }
    void sentInvoiceLeavesTheFlushToTheDatabase()
    {
        QFETCH(int, flag);
        Order order;
        // An edit or a removal needs an invoice the server knows, so it is created there first and
        // the flagged copy is put into the local collection by hand.
        if (flag == int(SyncFlag::Updated) || flag == int(SyncFlag::Deleted)) {
            m_fixture.setRoad(WorkMode::Both, true);
            order = *QCoro::waitFor(OrderRemoteSource().create(test::sampleInvoice(21))).data();
            order.syncFlag = SyncFlag(flag);
            order.description = u"doc-21 edited"_s;
            orders().collection().put(order);
        } else {
            order = queueInvoice(20);
        }
        if (flag < 0) {
            const ApiResult<Order> created = QCoro::waitFor(OrderRemoteSource().create(order));
            QVERIFY(created.data());
            // The same interrupted state as in relinkIsRetriedAlone(). Only the stored copy is
            // marked NON; the order passed to syncQueuedOrder() below is left as it was.
            localDatabase().write([&] {
                Collection<OrderRelink>(localDatabase(), u"OrderRelink")
                    .put({order.id, created.data()->id, created.data()->docRef});
                Order done = order;
                done.syncFlag = SyncFlag::NON;
                orders().collection().put(done);
            });
        }
        // Some cases have already sent a create while being set up, so the expected number is
        // counted from here.
        const int creates = m_peer.requestCount(u"OrderCreate"_s);
        // Attached after the setup, so that only the commits of syncQueuedOrder() are counted.
        const FlushedCommits commits(localDatabase());
        const ApiResult<Order> sent = QCoro::waitFor(OfflineSync().syncQueuedOrder(order));
        QVERIFY2(apiResultHasNoError(sent), qPrintable(errorMessageOf(sent)));
        // Without this check, a flushed() of 0 would also pass if no commit had been seen at all.
        QVERIFY(commits.commits() > 0);
        QCOMPARE(commits.flushed(), 0);
        QCOMPARE(orders().count(), 0);
        // The comparison adds 1 for an invoice made here and 0 for the other three cases, which
        // must not create anything.
        QCOMPARE(m_peer.requestCount(u"OrderCreate"_s), creates + (flag == int(SyncFlag::Added)));
        if (flag == int(SyncFlag::Added) || flag < 0)
            QCOMPARE(serverCount(m_peer, u"orders"_s, u"idempotencyKey"_s, order.idempotencyKey), 1);
    }

    void nothingQueuedEndsOnlineSilently()
    {
        // Set to OFFLINE first, so that ONLINE afterwards can only come from the run.
        connectionState().currentSyncState = SyncState::OFFLINE;
        sync();
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
        QVERIFY(m_notices.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOfflineSync)
#include "test_offline_sync.moc"
