// Records made here that the server already holds while this database still counts them new,
// removed while the server is away: a settlement whose move to its reference was never
// confirmed, a journal document whose create was accepted but not finished here, an invoice
// whose acceptance was never written. At the next run the removal reaches the server, nothing
// waits, and the server keeps nothing of the record under any reference: a removed invoice's
// goods are back in stock.

#include "../support/sync_fault_plan.h"
#include "repository_fixture.h"

#include "api/accounting_repositories.h"
#include "api/local_record_stores.h"
#include "api/offline_sync.h"
#include "api/order_repository.h"
#include "localdb/stores/sync_marks.h"

#include <QCoroTask>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using test::serverRows;

// The server's rows of a collection whose `key` holds `value`.
QList<QJsonObject> rowsWith(const test::PeerServer &peer, const QString &path, const QString &key,
                            const QJsonValue &value)
{
    QList<QJsonObject> out;
    for (const QJsonValue &row : serverRows(peer, path)) {
        if (row.toObject().value(key) == value)
            out << row.toObject();
    }
    return out;
}

// Settlements kept under a reference of their own (a create never moved home).
int settlementsUnderMarks(const test::PeerServer &peer)
{
    int n = 0;
    for (const QJsonValue &row : serverRows(peer, u"accounting.settlements"_s))
        n += row.toObject().value(u"refID"_s).toInteger() < 0;
    return n;
}

} // namespace

class TestOfflineRemovals : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_fixture;
    test::PeerServer &m_peer = m_fixture.peer;

    SettlesLocalService settles() const { return SettlesLocalService(); }
    DocsLocalService docs() const { return DocsLocalService(); }
    OrdersLocalService orders() const { return OrdersLocalService(); }

    void sync() { QCoro::waitFor(OfflineSync().syncQueuedChanges()); }

    // "lose": the server acts and the answer never comes; "refuse": the server refuses.
    void fault(const QString &how, const QString &operation)
    {
        if (how == u"lose"_s)
            m_peer.control({{u"chaos"_s, QJsonObject {{u"lose"_s, 1.0},
                                                      {u"operations"_s, QJsonArray {operation}}}}});
        else
            m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                                      {u"operation"_s, operation},
                                                      {u"message"_s, u"refused here"_s}}}});
    }
    void calm() { m_peer.control({{u"chaos"_s, QJsonValue::Null}}); }

    // The product's own stock on the server.
    double stockOnServer(qint64 product) const
    {
        const QList<QJsonObject> rows = rowsWith(m_peer, u"products"_s, u"id"_s, product);
        return rows.isEmpty() ? -1.0 : rows.first().value(u"value"_s).toDouble();
    }

    // The server goes away, the record is removed here in that work mode, the server comes back
    // and a run goes.
    template<typename Remove> void removeWhileAwayThenSync(WorkMode mode, Remove remove)
    {
        m_fixture.setRoad(mode, false, SyncState::OFFLINE);
        QVERIFY(apiResultHasNoError(QCoro::waitFor(remove())));
        QVERIFY(localDatabase().rowsWaitingToBeSent() > 0);
        m_fixture.setRoad(WorkMode::Both, true, SyncState::OFFLINE);
        sync();
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText())); }
    void init() { m_fixture.freshDatabase(); }
    void cleanup()
    {
        calm();
        closeLocalDatabase();
    }

    // The settlement is created under a reference of its own and then moved to its own; the
    // answer of the move (or of the create) is lost, or the move refused. Each case has its
    // amount: the server keeps its rows from one case to the next.
    void settlementRemovedBeforeItsMoveWasConfirmed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<double>("amount");
        QTest::newRow("move's answer lost") << u"lose"_s << u"SettlementUpdate"_s << 55.0;
        QTest::newRow("move refused") << u"refuse"_s << u"SettlementUpdate"_s << 56.0;
        QTest::newRow("create's answer lost") << u"lose"_s << u"SettlementCreate"_s << 57.0;
    }
    void settlementRemovedBeforeItsMoveWasConfirmed()
    {
        QFETCH(QString, how);
        QFETCH(QString, operation);
        QFETCH(double, amount);
        const qint64 ref = 8900 + qint64(amount);
        Settle s = createSettle({.type = TransType::CashRec, .refID = ref});
        SettleItem line;
        line.row = 1;
        line.debtor = amount;
        line.transactionRef = 1;
        s.items = {line};
        s.syncFlag = SyncFlag::Added;
        const Settle local = *settles().add(s).data();
        fault(how, operation);
        sync();
        calm();
        QCOMPARE(settles().get(local.id).data()->syncFlag, SyncFlag::Added);
        QCOMPARE(rowsWith(m_peer, u"accounting.settlements"_s, u"sumDebtor"_s, amount).size(), 1);

        removeWhileAwayThenSync(WorkMode::Both, [&] {
            return SettlementRepository(std::make_shared<LocalSettleStore>()).remove(local.id);
        });
        QCOMPARE(settles().collection().count(), 0);
        QVERIFY(!settleSendOf(localDatabase(), local.id));
        QCOMPARE(rowsWith(m_peer, u"accounting.settlements"_s, u"sumDebtor"_s, amount).size(), 0);
        QCOMPARE(settlementsUnderMarks(m_peer), 0);
    }

    // The document's create is answered too late to be heard, or heard and its settlement cannot
    // follow it to the server's lines (it names a line the document never sent): the document
    // stays new here, though the server holds it.
    void documentRemovedBeforeItsCreateWasFinished_data()
    {
        QTest::addColumn<bool>("relinkFails");
        QTest::newRow("create's answer lost") << false;
        QTest::newRow("settlement cannot follow") << true;
    }
    void documentRemovedBeforeItsCreateWasFinished()
    {
        QFETCH(bool, relinkFails);
        const QString tag = relinkFails ? u"relink-"_s : u"lost-"_s;
        Doc doc = test::sampleCashDoc(61, tag);
        doc.from.id = localDatabase().nextLocalId(u"Transs");
        doc.to.id = localDatabase().nextLocalId(u"Transs");
        std::optional<Settle> held;
        if (relinkFails) {
            const qint64 unsent = localDatabase().nextLocalId(u"Transs");
            Settle s = createSettle({.type = TransType::CashRec, .refID = 8961});
            SettleItem line;
            line.row = 1;
            line.debtor = 250;
            line.transactionRef = unsent;
            s.items = {line};
            s.syncFlag = SyncFlag::Added;
            held = *settles().add(s).data();
            doc.from.settleLocal = QList<Pairint> {{held->id, unsent}};
        }
        doc.items = {doc.from, doc.to};
        const Doc local = *docs().add(doc).data();
        if (!relinkFails)
            fault(u"lose"_s, u"DocCreate"_s);
        sync();
        calm();
        QCOMPARE(docs().get(local.id).data()->syncFlag, SyncFlag::Added);
        const QString subject = test::sampleName(61, tag);
        const QList<QJsonObject> onServer
            = rowsWith(m_peer, u"accounting.docs"_s, u"subject"_s, subject);
        QCOMPARE(onServer.size(), 1);
        const qint64 serverId = onServer.first().value(u"id"_s).toInteger();

        // Without the server a document is removed only in the Offline work mode.
        removeWhileAwayThenSync(WorkMode::Offline, [&]() -> QCoro::Task<ApiResult<Doc>> {
            const DocRepository repository(std::make_shared<LocalDocStore>());
            QCoro::Task<ApiResult<Doc>> removed = repository.remove(local.id);
            ApiResult<Doc> result = co_await removed;
            if (held) {
                // Its settlement never left this machine: it goes at once.
                const SettlementRepository settlements(std::make_shared<LocalSettleStore>());
                QCoro::Task<ApiResult<Settle>> gone = settlements.remove(held->id);
                co_await gone;
            }
            co_return result;
        });
        QCOMPARE(docs().collection().count(), 0);
        QCOMPARE(rowsWith(m_peer, u"accounting.docs"_s, u"subject"_s, subject).size(), 0);
        QCOMPARE(rowsWith(m_peer, u"accounting.lines"_s, u"docRef"_s, serverId).size(), 0);
        QCOMPARE(rowsWith(m_peer, u"accounting.settlements"_s, u"refID"_s, serverId).size(), 0);
        QCOMPARE(rowsWith(m_peer, u"accounting.settlements"_s, u"refID"_s, 8961).size(), 0);
        QCOMPARE(m_peer.requestCount(u"DocRemove"_s), 1);
    }

    // The invoice reached the server, and this database never wrote so (the answer was lost,
    // as when the program is killed before the run's marks are written), or wrote it but its
    // settlement could not move to the server's ids (a row waiting to be sent held that id).
    void invoiceRemovedBeforeItsAcceptanceWasFinished_data()
    {
        QTest::addColumn<bool>("moveFails");
        QTest::newRow("acceptance lost") << false;
        QTest::newRow("settlement cannot move") << true;
    }
    void invoiceRemovedBeforeItsAcceptanceWasFinished()
    {
        QFETCH(bool, moveFails);
        m_fixture.setRoad(WorkMode::Both, false);
        const Order local = *QCoro::waitFor(
                                 OrderRepository().create(test::sampleInvoice(62, moveFails
                                                                                 ? u"moved-"_s
                                                                                 : u"lost-"_s)))
                                 .data();
        QVERIFY(isLocalId(local.id));
        m_fixture.setRoad(WorkMode::Both, true, SyncState::OFFLINE);
        fault(u"lose"_s, u"OrderCreate"_s);
        sync();
        calm();
        const QList<QJsonObject> onServer
            = rowsWith(m_peer, u"orders"_s, u"idempotencyKey"_s, local.idempotencyKey);
        QCOMPARE(onServer.size(), 1);
        const qint64 serverId = onServer.first().value(u"id"_s).toInteger();
        const qint64 serverSettle = onServer.first().value(u"docID"_s).toInteger();
        QVERIFY(serverSettle != 0);
        if (moveFails) {
            // A settlement changed here under the id the server gave the invoice's own.
            Settle blocking = createSettle({.id = serverSettle, .type = TransType::Sell,
                                            .refID = serverId});
            blocking.syncFlag = SyncFlag::Updated;
            settles().collection().put(blocking);
            sync();
            // Its settlement waits for the move: the server made the invoice's own.
            QCOMPARE(m_peer.requestCount(u"SettlementCreate"_s), 0);
            QVERIFY(orders().pendingRelink(local.id));
            QCOMPARE(orders().get(local.id).data()->syncFlag, SyncFlag::NON);
            settles().collection().remove(serverSettle);
        } else {
            QCOMPARE(orders().get(local.id).data()->syncFlag, SyncFlag::Added);
        }

        removeWhileAwayThenSync(WorkMode::Both, [&] { return OrderRepository().remove(local.id); });
        QCOMPARE(orders().collection().count(), 0);
        QCOMPARE(settles().collection().count(), 0);
        QCOMPARE(rowsWith(m_peer, u"orders"_s, u"idempotencyKey"_s, local.idempotencyKey).size(),
                 0);
        QCOMPARE(rowsWith(m_peer, u"orders"_s, u"id"_s, serverId).size(), 0);
        QCOMPARE(rowsWith(m_peer, u"accounting.settlements"_s, u"refID"_s, serverId).size(), 0);
        QCOMPARE(m_peer.requestCount(u"OrderUpdate"_s), 0);
    }

    // A server invoice this device holds, changed here or not, removed in the Offline work
    // mode: kept Deleted until the server is back, then removed there once.
    void serverInvoiceRemovedInTheOfflineMode_data()
    {
        QTest::addColumn<bool>("editedHere");
        QTest::newRow("changed here first") << true;
        QTest::newRow("as the server gave it") << false;
    }
    void serverInvoiceRemovedInTheOfflineMode()
    {
        QFETCH(bool, editedHere);
        const QString tag = editedHere ? u"edited-"_s : u"held-"_s;
        m_fixture.setRoad(WorkMode::Both, true);
        Order sample = test::sampleInvoice(63, tag);
        sample.items.first().productRef = 1; // a product of the server's catalogue
        const qint64 product = sample.items.first().productRef;
        const double quantity = sample.items.first().productQuantity.quantity;
        const double stocked = stockOnServer(product);
        const ApiResult<Order> made = QCoro::waitFor(OrderRepository().create(sample));
        QVERIFY(made.data());
        const Order server = *made.data();
        QVERIFY(!isLocalId(server.id));
        QCOMPARE(stockOnServer(product), stocked - quantity);
        orders().collection().put(server); // the device's copy of it

        m_fixture.setRoad(WorkMode::Offline, false, SyncState::OFFLINE);
        if (editedHere) {
            Order edited = server;
            edited.description = test::sampleName(63, tag) + u" changed"_s;
            QCOMPARE(QCoro::waitFor(OrderRepository().update(edited)).data()->syncFlag,
                     SyncFlag::Updated);
        }
        QVERIFY(apiResultHasNoError(QCoro::waitFor(OrderRepository().remove(server.id))));
        const std::optional<Order> kept = orders().get(server.id).data();
        QVERIFY2(kept, "the removal must wait for the server");
        QCOMPARE(kept->syncFlag, SyncFlag::Deleted);
        QCOMPARE(orders().toSync().data()->size(), 1);
        // The listing of this device no longer shows it.
        OrderListFilter all;
        const QList<Order> listed = *orders().gets(all).data();
        for (const Order &o : listed)
            QVERIFY(o.id != server.id);

        const int removals = m_peer.requestCount(u"OrderRemove"_s);
        m_fixture.setRoad(WorkMode::Both, true, SyncState::OFFLINE);
        sync();
        sync(); // a second run sends nothing more
        QCOMPARE(m_peer.requestCount(u"OrderRemove"_s), removals + 1);
        QCOMPARE(m_peer.requestCount(u"OrderUpdate"_s), 0);
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        QVERIFY(!orders().get(server.id).data());
        QCOMPARE(rowsWith(m_peer, u"orders"_s, u"id"_s, server.id).size(), 0);
        QCOMPARE(rowsWith(m_peer, u"accounting.settlements"_s, u"refID"_s, server.id).size(), 0);
        // Its goods are back in stock, and its stock-ledger lines gone.
        QCOMPARE(rowsWith(m_peer, u"cardex"_s, u"refId"_s, server.id).size(), 0);
        QCOMPARE(stockOnServer(product), stocked);
    }

    // The program is killed while its run sends the second of two invoices: the server took
    // the first, whose acceptance waited to be written with the step's other marks. The first
    // is removed here before the next run.
    void invoiceRemovedAfterAKillLostItsAcceptance()
    {
        QString tag;
        for (int i = 0; tag.isEmpty(); ++i) {
            const QString t = u"kill%1-"_s.arg(i);
            if (test::faultKindOf(t, 0) == test::FaultKind::Invoice
                && test::faultKindOf(t, 1) == test::FaultKind::Invoice)
                tag = t;
        }
        closeLocalDatabase();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The second create is held at the server until the program is gone.
        m_peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"delay"_s},
                                                  {u"operation"_s, u"OrderCreate"_s},
                                                  {u"ms"_s, 1500},
                                                  {u"after"_s, 1}}}});
        QProcess child;
        child.start(QStringLiteral(KV_SYNC_FAULT_CHILD),
                    {dir.path(), m_peer.address(), u"2"_s, tag});
        QVERIFY(child.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(m_peer.requestCount(u"OrderCreate"_s), 2, 20000);
        child.kill();
        QVERIFY(child.waitForFinished());
        const QString first = test::sampleName(0, tag);
        const QString second = test::sampleName(1, tag);
        QTRY_COMPARE_WITH_TIMEOUT(
            rowsWith(m_peer, u"orders"_s, u"description"_s, second).size(), 1, 5000);
        QCOMPARE(rowsWith(m_peer, u"orders"_s, u"description"_s, first).size(), 1);
        const qint64 serverId
            = rowsWith(m_peer, u"orders"_s, u"description"_s, first).first()[u"id"_s].toInteger();

        openDatabaseInstance(dir.path(), localCollectionSchemas());
        const QList<Order> left = *orders().toSync().data();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.first().description, first);
        QCOMPARE(left.first().syncFlag, SyncFlag::Added);
        removeWhileAwayThenSync(WorkMode::Both,
                                [&] { return OrderRepository().remove(left.first().id); });
        QCOMPARE(orders().collection().count(), 0);
        QCOMPARE(rowsWith(m_peer, u"orders"_s, u"description"_s, first).size(), 0);
        QCOMPARE(rowsWith(m_peer, u"accounting.settlements"_s, u"refID"_s, serverId).size(), 0);
        QCOMPARE(rowsWith(m_peer, u"orders"_s, u"description"_s, second).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOfflineRemovals)
#include "test_offline_removals.moc"
