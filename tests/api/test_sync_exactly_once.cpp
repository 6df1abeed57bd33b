// The synchronisation against the development server, by the paths that used to lose, double or
// block a record: settlement retries, local ids, documents whose settlements cannot follow them,
// refused records of every kind, edits made while a record is on its way, and removals whose
// answer was lost.

#include "../support/sync_documents.h"
#include "repository_fixture.h"

#include "api/customer_repository.h"
#include "api/field_repositories.h"
#include "api/offline_sync.h"
#include "localdb/collection.h"
#include "localdb/stores/customers_local_service.h"
#include "localdb/stores/sync_marks.h"
#include "models/person_account.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using test::serverRows;

// The server's settlements of one reference.
QList<QJsonObject> settlementsOf(const test::PeerServer &peer, qint64 refID)
{
    QList<QJsonObject> out;
    for (const QJsonValue &row : serverRows(peer, u"accounting.settlements"_s)) {
        if (row.toObject().value(u"refID"_s).toInteger() == refID)
            out << row.toObject();
    }
    return out;
}

// The debtor totals of those settlements, in order of their ids.
QList<double> debtorsOf(const QList<QJsonObject> &settlements)
{
    QList<double> out;
    for (const QJsonObject &s : settlements)
        out << s.value(u"sumDebtor"_s).toDouble();
    std::sort(out.begin(), out.end());
    return out;
}

// Every integer at any depth that lies in the local range, with where it was found.
void localIdsIn(const QJsonValue &value, const QString &path, QStringList &found)
{
    if (value.isDouble() && value.toDouble() > double(localIdBase))
        found << path + u" = "_s + QString::number(value.toInteger());
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            localIdsIn(it.value(), path + u'.' + it.key(), found);
    }
    if (value.isArray()) {
        const QJsonArray a = value.toArray();
        for (qsizetype i = 0; i < a.size(); ++i)
            localIdsIn(a[i], path + u'[' + QString::number(i) + u']', found);
    }
}

SettleItem lineOf(qint64 transactionRef, double debtor)
{
    SettleItem item;
    item.row = 1;
    item.debtor = debtor;
    item.transactionRef = transactionRef;
    return item;
}

} // namespace

class TestSyncExactlyOnce : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_fixture;
    test::PeerServer &m_peer = m_fixture.peer;
    QList<SyncNotice> m_notices;
    QMetaObject::Connection m_watch;

    SettlesLocalService settles() const { return SettlesLocalService(); }
    DocsLocalService docs() const { return DocsLocalService(); }
    OrdersLocalService orders() const { return OrdersLocalService(); }

    void sync() { QCoro::waitFor(OfflineSync().syncQueuedChanges()); }

    // A settlement made here, Added, of one reference with one line of `amount`.
    Settle queueSettlement(qint64 refID, double amount, qint64 line = 1)
    {
        Settle s = createSettle({.type = TransType::CashRec, .refID = refID});
        s.items = {lineOf(line, amount)};
        s.syncFlag = SyncFlag::Added;
        return *settles().add(s).data();
    }

    // A settlement of that reference already on the server.
    void serverSettlement(qint64 refID, double amount)
    {
        Settle s = createSettle({.type = TransType::CashRec, .refID = refID});
        s.items = {lineOf(1, amount)};
        QVERIFY(QCoro::waitFor(SettlementRemoteSource().create(s)).data());
    }

    void chaos(const QString &kind, const QString &operation)
    {
        m_peer.control(
            {{u"chaos"_s, QJsonObject {{kind, 1.0}, {u"operations"_s, QJsonArray {operation}}}}});
    }
    void calm() { m_peer.control({{u"chaos"_s, QJsonValue::Null}}); }

    void refuse(const QString &operation, int count = -1, int after = 0)
    {
        m_peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                      {u"operation"_s, operation},
                                      {u"message"_s, u"refused here"_s},
                                      {u"count"_s, count},
                                      {u"after"_s, after}}}});
    }

    bool noticed(const QString &text) const
    {
        return std::any_of(m_notices.cbegin(), m_notices.cend(),
                           [&](const SyncNotice &n) { return n.message.contains(text); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_peer.errorText()));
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
    void cleanup()
    {
        calm();
        closeLocalDatabase();
    }

    // The first send of a settlement is cut (before the server acts, or after it stored it and
    // before the answer), with or without a settlement of its reference on the server already.
    void settlementRetryTakesOnlyItsOwn_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::addColumn<bool>("oneThere");
        QTest::addColumn<qint64>("ref"); // the server keeps its rows from one case to the next
        QTest::newRow("answer lost, none there") << u"lose"_s << false << qint64(8811);
        QTest::newRow("answer lost, one there") << u"lose"_s << true << qint64(8812);
        QTest::newRow("dropped, none there") << u"drop"_s << false << qint64(8813);
        QTest::newRow("dropped, one there") << u"drop"_s << true << qint64(8814);
    }
    void settlementRetryTakesOnlyItsOwn()
    {
        QFETCH(QString, cut);
        QFETCH(bool, oneThere);
        QFETCH(qint64, ref);
        if (oneThere)
            serverSettlement(ref, 11);
        const Settle local = queueSettlement(ref, 77);
        chaos(cut, u"SettlementCreate"_s);
        sync();
        calm();
        QVERIFY(settles().get(local.id).data()); // unconfirmed: kept
        sync();
        QCOMPARE(debtorsOf(settlementsOf(m_peer, ref)),
                 oneThere ? (QList<double> {11, 77}) : (QList<double> {77}));
        QCOMPARE(settles().collection().count(), 0);
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        QVERIFY(!settleSendOf(localDatabase(), local.id));
        // No settlement is left under a reference of its own.
        for (const QJsonValue &row : serverRows(m_peer, u"accounting.settlements"_s))
            QVERIFY(row.toObject().value(u"refID"_s).toInteger() > 0);
    }

    // Two settlements of one customer; the second is refused once: both reach the server.
    void secondSettlementOfAReferenceRefusedOnce()
    {
        const qint64 ref = 8802;
        queueSettlement(ref, 5);
        const Settle second = queueSettlement(ref, 6);
        refuse(u"SettlementCreate"_s, 1, 1);
        sync();
        QVERIFY(settles().get(second.id).data());
        sync();
        QCOMPARE(debtorsOf(settlementsOf(m_peer, ref)), (QList<double> {5, 6}));
        QCOMPARE(settles().collection().count(), 0);
    }

    // A customer made offline, its invoice and visit, a settlement without lines of a server
    // invoice and a document whose line a settlement settles: no request names a local id.
    void noLocalIdReachesTheServer()
    {
        m_fixture.setRoad(WorkMode::Offline, true);
        Customer c = createCustomer({.id = 0, .name = u"Made offline"_s});
        c.syncFlag = SyncFlag::NON;
        const Customer customer
            = *QCoro::waitFor(CustomerRepository().repoCreateCustomer(c)).data();
        QVERIFY(isLocalId(customer.id));
        Visit visit;
        visit.date = *DateTime::fromIso(u"2026-04-05T09:00:00"_s);
        visit.customerRef = customer.id;
        visit.visitorRef = 3;
        QVERIFY(QCoro::waitFor(VisitRepository().create(visit)).data());
        m_fixture.setRoad(WorkMode::Both, false);
        Order invoice = test::sampleInvoice(31);
        invoice.customer = customer;
        invoice.customerRef = customer.id;
        const Order queued = *QCoro::waitFor(OrderRepository().create(invoice)).data();
        // A server invoice, settled here by a settlement without lines.
        m_fixture.setRoad(WorkMode::Both, true);
        const Order onServer
            = *QCoro::waitFor(OrderRemoteSource().create(test::sampleInvoice(32))).data();
        Settle bare = createSettle({.type = TransType::Sell, .refID = onServer.id});
        bare.accountFromRef = personAccountId(customer.id); // the customer made offline pays
        bare.syncFlag = SyncFlag::Added;
        settles().add(bare);
        // A document whose first line a settlement of its own settles.
        Doc doc = test::sampleCashDoc(33);
        doc.from.id = localDatabase().nextLocalId(u"Transs");
        doc.to.id = localDatabase().nextLocalId(u"Transs");
        const Settle pair = queueSettlement(0, 250, doc.from.id);
        Settle named = pair;
        named.type = TransType::CashRecDoc;
        doc.from.settleLocal = QList<Pairint> {{pair.id, doc.from.id}};
        doc.items = {doc.from, doc.to};
        const Doc stored = *docs().add(doc).data();
        named.refID = stored.id;
        settles().collection().put(named);
        // A receipt from the customer made offline: its line names the customer's account in
        // the local range, and the customer itself.
        Doc receipt = test::sampleCashDoc(35);
        receipt.from.accountRef = personAccountId(customer.id);
        receipt.from.idRef = customer.id;
        receipt.accountFromRef = personAccountId(customer.id);
        receipt.items = {receipt.from, receipt.to};
        docs().add(receipt);
        m_fixture.setRoad(WorkMode::Both, true, SyncState::OFFLINE);

        sync();
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        const qint64 customerOnServer
            = *serverIdOf(localDatabase(), idKinds::customer, customer.id);
        const QJsonArray mutations
            = m_peer.control({{u"mutations"_s, true}}).value(u"mutations"_s).toArray();
        QVERIFY(mutations.size() >= 6);
        QStringList found;
        for (qsizetype i = 0; i < mutations.size(); ++i) {
            const QJsonObject m = mutations[i].toObject();
            localIdsIn(m.value(u"variables"_s), m.value(u"fields"_s).toArray().first().toString(),
                       found);
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u"; "_s)));
        // What the server keeps names the customer's server id.
        int invoices = 0;
        for (const QJsonValue &o : serverRows(m_peer, u"orders"_s)) {
            if (o.toObject().value(u"idempotencyKey"_s).toString() == queued.idempotencyKey
                || o.toObject().value(u"description"_s).toString() == u"doc-31"_s) {
                ++invoices;
                QCOMPARE(o.toObject().value(u"customerRef"_s).toInteger(), customerOnServer);
            }
        }
        QCOMPARE(invoices, 1);
        int visits = 0;
        for (const QJsonValue &v : serverRows(m_peer, u"visits"_s))
            visits += v.toObject().value(u"customerRef"_s).toInteger() == customerOnServer;
        QCOMPARE(visits, 1);
        // The receipt names the customer's server id and account, on the document and its line.
        qint64 receiptOnServer = 0;
        for (const QJsonValue &d : serverRows(m_peer, u"accounting.docs"_s)) {
            if (d.toObject().value(u"subject"_s).toString() == u"doc-35"_s) {
                QCOMPARE(receiptOnServer, 0);
                receiptOnServer = d.toObject().value(u"id"_s).toInteger();
                QCOMPARE(d.toObject().value(u"accountFromRef"_s).toInteger(),
                         personAccountId(customerOnServer));
            }
        }
        QVERIFY(receiptOnServer != 0);
        int customerLines = 0;
        for (const QJsonValue &l : serverRows(m_peer, u"accounting.lines"_s)) {
            const QJsonObject line = l.toObject();
            if (line.value(u"docRef"_s).toInteger() != receiptOnServer
                || line.value(u"creditor"_s).toDouble() == 0)
                continue;
            ++customerLines;
            QCOMPARE(line.value(u"accountRef"_s).toInteger(), personAccountId(customerOnServer));
            QCOMPARE(line.value(u"iDRef"_s).toInteger(), customerOnServer);
        }
        QCOMPARE(customerLines, 1);
    }

    // The settlement names the document's from-line, which is its second item: it follows the
    // server line made from that line, not the one at its position.
    void documentSettlementFollowsItsOwnLine()
    {
        Doc doc = test::sampleCashDoc(34);
        doc.from.id = localDatabase().nextLocalId(u"Transs");
        doc.to.id = localDatabase().nextLocalId(u"Transs");
        const Settle s = queueSettlement(8803, 250, doc.from.id);
        doc.from.settleLocal = QList<Pairint> {{s.id, doc.from.id}};
        doc.items = {doc.to, doc.from};
        docs().add(doc);
        sync();
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        const QList<QJsonObject> made = settlementsOf(m_peer, 8803);
        QCOMPARE(made.size(), 1);
        const qint64 line
            = made.first().value(u"items"_s).toArray().first()[u"transactionRef"_s].toInteger();
        const QJsonObject docOnServer = [&] {
            for (const QJsonValue &d : serverRows(m_peer, u"accounting.docs"_s)) {
                if (d.toObject().value(u"subject"_s).toString() == u"doc-34"_s)
                    return d.toObject();
            }
            return QJsonObject();
        }();
        QJsonObject settled;
        for (const QJsonValue &l : serverRows(m_peer, u"accounting.lines"_s)) {
            if (l.toObject().value(u"id"_s).toInteger() == line)
                settled = l.toObject();
        }
        QCOMPARE(settled.value(u"docRef"_s).toInteger(), docOnServer.value(u"id"_s).toInteger());
        QCOMPARE(settled.value(u"accountRef"_s).toInteger(), test::sampleCustomerAccount);
        QCOMPARE(settled.value(u"creditor"_s).toDouble(), 250.0);
    }

    // A document whose settlement names a line it never sent: it waits with its settlement;
    // another document, its settlement and a settlement of its own still go.
    void documentThatCannotBeRelinkedHoldsOnlyItsOwn()
    {
        Doc stuck = test::sampleCashDoc(35);
        stuck.from.id = localDatabase().nextLocalId(u"Transs");
        stuck.to.id = localDatabase().nextLocalId(u"Transs");
        const qint64 unsent = localDatabase().nextLocalId(u"Transs");
        const Settle held = queueSettlement(8804, 250, unsent);
        stuck.from.settleLocal = QList<Pairint> {{held.id, unsent}};
        stuck.items = {stuck.from, stuck.to};
        const Doc stuckStored = *docs().add(stuck).data();
        Doc fine = test::sampleCashDoc(36);
        fine.from.id = localDatabase().nextLocalId(u"Transs");
        fine.to.id = localDatabase().nextLocalId(u"Transs");
        const Settle follows = queueSettlement(8805, 250, fine.from.id);
        fine.from.settleLocal = QList<Pairint> {{follows.id, fine.from.id}};
        fine.items = {fine.from, fine.to};
        docs().add(fine);
        queueSettlement(8806, 40);
        connectionState().currentSyncState = SyncState::OFFLINE;
        sync();
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
        QCOMPARE(docs().toSync().data()->size(), 1);
        QCOMPARE(docs().toSync().data()->first().id, stuckStored.id);
        QVERIFY(settles().get(held.id).data());
        QCOMPARE(settlementsOf(m_peer, 8804).size(), 0);
        QCOMPARE(settlementsOf(m_peer, 8805).size(), 1);
        QCOMPARE(settlementsOf(m_peer, 8806).size(), 1);
        QVERIFY(noticed(u"was not sent with its document"_s));
    }

    // A refused record of any kind is reported and stays; the rest goes and the run ends ONLINE.
    void refusedRecordOfAnyKindEndsOnline_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("customer") << u"CustomerCreate"_s;
        QTest::newRow("visit") << u"VisitCreate"_s;
        QTest::newRow("invoice") << u"OrderCreate"_s;
        QTest::newRow("settlement") << u"SettlementCreate"_s;
    }
    void refusedRecordOfAnyKindEndsOnline()
    {
        QFETCH(QString, operation);
        m_fixture.setRoad(WorkMode::Offline, true);
        Customer c = createCustomer({.id = 0, .name = u"Refused maybe"_s});
        QVERIFY(QCoro::waitFor(CustomerRepository().repoCreateCustomer(c)).data());
        Visit visit;
        visit.date = *DateTime::fromIso(u"2026-04-05T09:00:00"_s);
        visit.customerRef = test::sampleCustomerId;
        visit.visitorRef = 3;
        QVERIFY(QCoro::waitFor(VisitRepository().create(visit)).data());
        m_fixture.setRoad(WorkMode::Both, false);
        QVERIFY(QCoro::waitFor(OrderRepository().create(test::sampleInvoice(37))).data());
        queueSettlement(8807, 9);
        m_fixture.setRoad(WorkMode::Both, true, SyncState::OFFLINE);
        refuse(operation);
        sync();
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
        QVERIFY(noticed(u"refused here"_s));
        QVERIFY(localDatabase().rowsWaitingToBeSent() > 0);
        // Once it is accepted, nothing waits.
        m_peer.reset();
        sync();
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
    }

    // A visit of a customer the server refused waits with it, never naming its local id, and
    // the run still ends ONLINE; once the customer is accepted, the visit follows.
    void visitOfARefusedCustomerWaitsWithIt()
    {
        m_fixture.setRoad(WorkMode::Offline, true);
        Customer c = createCustomer({.id = 0, .name = u"Refused first"_s});
        const Customer customer
            = *QCoro::waitFor(CustomerRepository().repoCreateCustomer(c)).data();
        Visit visit;
        visit.date = *DateTime::fromIso(u"2026-04-05T09:00:00"_s);
        visit.customerRef = customer.id;
        visit.visitorRef = 3;
        QVERIFY(QCoro::waitFor(VisitRepository().create(visit)).data());
        m_fixture.setRoad(WorkMode::Both, true, SyncState::OFFLINE);
        refuse(u"CustomerCreate"_s);
        sync();
        QCOMPARE(connectionState().currentSyncState, SyncState::ONLINE);
        QCOMPARE(m_peer.requestCount(u"VisitCreate"_s), 0);
        QVERIFY(noticed(u"is not on the server yet"_s));
        m_peer.reset();
        sync();
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        const qint64 onServer = *serverIdOf(localDatabase(), idKinds::customer, customer.id);
        int visits = 0;
        for (const QJsonValue &v : serverRows(m_peer, u"visits"_s))
            visits += v.toObject().value(u"customerRef"_s).toInteger() == onServer;
        QCOMPARE(visits, 1);
    }

    // An invoice corrected while its create is on its way: the correction reaches the server.
    void invoiceEditedDuringItsSend()
    {
        m_fixture.setRoad(WorkMode::Both, false);
        const Order queued
            = *QCoro::waitFor(OrderRepository().create(test::sampleInvoice(38))).data();
        m_fixture.setRoad(WorkMode::Both, true, SyncState::OFFLINE);
        m_peer.control(
            {{u"fault"_s,
              QJsonObject {
                  {u"kind"_s, u"delay"_s}, {u"operation"_s, u"OrderCreate"_s}, {u"ms"_s, 400}}}});
        const OfflineSync sync;
        QCoro::Task<void> run = sync.syncQueuedChanges();
        QTRY_COMPARE(m_peer.requestCount(u"OrderCreate"_s), 1);
        Order corrected = *orders().get(queued.id).data();
        corrected.description = u"doc-38 corrected"_s;
        QVERIFY(orders().update(corrected).data());
        QCoro::waitFor(std::move(run));
        QCOMPARE(orders().get(queued.id).data()->syncFlag, SyncFlag::Updated);
        QCOMPARE(orders().toSync().data()->size(), 1);
        this->sync();
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        int found = 0;
        for (const QJsonValue &o : serverRows(m_peer, u"orders"_s)) {
            if (o.toObject().value(u"idempotencyKey"_s).toString() == queued.idempotencyKey) {
                ++found;
                QCOMPARE(o.toObject().value(u"description"_s).toString(), u"doc-38 corrected"_s);
            }
        }
        QCOMPARE(found, 1);
    }

    // A journal document corrected while its create is on its way: the correction follows as
    // an update of the server's document, under its server id.
    void documentEditedDuringItsSend()
    {
        Doc doc = test::sampleCashDoc(41);
        doc.from.id = localDatabase().nextLocalId(u"Transs");
        doc.to.id = localDatabase().nextLocalId(u"Transs");
        doc.items = {doc.from, doc.to};
        const Doc queued = *docs().add(doc).data();
        m_peer.control(
            {{u"fault"_s,
              QJsonObject {
                  {u"kind"_s, u"delay"_s}, {u"operation"_s, u"DocCreate"_s}, {u"ms"_s, 400}}}});
        const OfflineSync sync;
        QCoro::Task<void> run = sync.syncQueuedChanges();
        QTRY_COMPARE(m_peer.requestCount(u"DocCreate"_s), 1);
        Doc corrected = queued;
        corrected.subject = u"doc-41 corrected"_s;
        QVERIFY(docs().update(corrected).data());
        QCoro::waitFor(std::move(run));
        QCOMPARE(docs().toSync().data()->size(), 1);
        this->sync();
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        QCOMPARE(m_peer.requestCount(u"DocUpdate"_s), 1);
        int found = 0;
        for (const QJsonValue &d : serverRows(m_peer, u"accounting.docs"_s)) {
            const QString subject = d.toObject().value(u"subject"_s).toString();
            found += subject.startsWith(u"doc-41"_s);
            if (subject.startsWith(u"doc-41"_s))
                QCOMPARE(subject, u"doc-41 corrected"_s);
        }
        QCOMPARE(found, 1);
        QStringList local;
        localIdsIn(m_peer.control({{u"mutations"_s, true}}).value(u"mutations"_s), u""_s, local);
        QVERIFY2(local.isEmpty(), qPrintable(local.join(u"; "_s)));
    }

    // A removal whose earlier send was stored and its answer lost meets "not found": done.
    void removalMetByNotFoundIsDone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("invoice") << u"Order"_s;
        QTest::newRow("document") << u"Doc"_s;
        QTest::newRow("settlement") << u"Settle"_s;
        QTest::newRow("customer") << u"Customers"_s;
    }
    void removalMetByNotFoundIsDone()
    {
        QFETCH(QString, kind);
        const qint64 gone = 987654; // no such record on the server
        if (kind == u"Order"_s) {
            Order o = test::sampleInvoice(39);
            o.id = gone;
            o.syncFlag = SyncFlag::Deleted;
            orders().collection().put(o);
        } else if (kind == u"Doc"_s) {
            Doc d = test::sampleCashDoc(39);
            d.id = gone;
            d.syncFlag = SyncFlag::Deleted;
            docs().collection().put(d);
        } else if (kind == u"Settle"_s) {
            Settle s = createSettle({.id = gone, .type = TransType::CashRec, .refID = 1});
            s.syncFlag = SyncFlag::Deleted;
            settles().collection().put(s);
        } else {
            Customer c = createCustomer({.id = gone, .name = u"Gone"_s});
            c.syncFlag = SyncFlag::Deleted;
            CustomersLocalService().collection().put(c);
        }
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 1);
        sync();
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        QVERIFY(m_notices.isEmpty() || !noticed(u"not found"_s));
    }

    // A settlement moved to no server id (the server made none for its invoice) is new to the
    // server: sent as a create under the invoice, not as an update of a local id.
    void settlementMovedToNoIdIsCreated()
    {
        const Order onServer
            = *QCoro::waitFor(OrderRemoteSource().create(test::sampleInvoice(40))).data();
        Settle s = createSettle({.type = TransType::Sell, .refID = 0});
        s.items = {lineOf(1, 300)};
        s.items.first().trans.id = 1; // not the invoice's own line, which the move drops
        const Settle stored = *settles().add(s).data();
        const Settle read = *settles().relinkItem(stored.id, 0, onServer.id, 0).data();
        Q_UNUSED(read);
        const Settle moved = *settles().findByLocalId(stored.id).data();
        QCOMPARE(moved.syncFlag, SyncFlag::Added);
        sync();
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        int made = 0;
        for (const QJsonObject &o : settlementsOf(m_peer, onServer.id))
            made += o.value(u"sumDebtor"_s).toDouble() == 300;
        QCOMPARE(made, 1);
    }

    // A customer's balance the synchronisation moved on the server is the balance of the
    // device's copy once the run is over, for an invoice and for a journal document alike, and
    // for a customer far beyond the first page of a long customer list. A run whose reading of
    // the customer went unanswered leaves it to the next run, which has nothing to send.
    void syncedRecordsMoveTheCustomersCopy_data()
    {
        QTest::addColumn<bool>("invoice");
        QTest::addColumn<bool>("readingLost");
        QTest::newRow("invoice") << true << false;
        QTest::newRow("receipt") << false << false;
        QTest::newRow("invoice, reading lost") << true << true;
        QTest::newRow("receipt, reading lost") << false << true;
    }
    void syncedRecordsMoveTheCustomersCopy()
    {
        QFETCH(bool, invoice);
        QFETCH(bool, readingLost);
        m_peer.control({{u"customers"_s, QJsonObject {{u"grow"_s, 2000}}}});
        const auto shrink = qScopeGuard([this] {
            m_peer.control({{u"customers"_s, QJsonObject {{u"reset"_s, true}}}});
        });
        const qint64 id = 1900;
        const auto remainOnServer = [&] {
            for (const QJsonValue &v : serverRows(m_peer, u"customers"_s)) {
                const QJsonObject c = v.toObject();
                if (c.value(u"id"_s).toInteger() == id)
                    return c.value(u"account"_s).toObject().value(u"remain"_s).toDouble();
            }
            return qQNaN();
        };
        const auto remainHere = [&] {
            const std::optional<Customer> copy = CustomersLocalService().getbyid(id);
            return copy ? copy->account.remain : qQNaN();
        };
        const Customer customer = *QCoro::waitFor(CustomerRepository().repoGetCustomer(id)).data();
        const double before = remainOnServer();
        QCOMPARE(remainHere(), before);

        m_fixture.setRoad(WorkMode::Both, false);
        if (invoice) {
            Order o = test::sampleInvoice(61);
            o.customer = customer;
            o.customerRef = id;
            QVERIFY(QCoro::waitFor(OrderRepository().create(o)).data());
        } else {
            Doc d = test::sampleCashDoc(62);
            d.from.accountRef = personAccountId(id);
            d.accountFromRef = d.from.accountRef;
            d.items = {d.from, d.to};
            QVERIFY(docs().add(d).data());
        }
        m_fixture.setRoad(WorkMode::Both, true, SyncState::OFFLINE);
        const OfflineSync sync; // one object, as the program keeps one
        if (readingLost)
            chaos(u"drop"_s, u"Customer"_s);
        QCoro::waitFor(sync.syncQueuedChanges());
        QCOMPARE(localDatabase().rowsWaitingToBeSent(), 0);
        const double after = remainOnServer();
        QVERIFY2(!qFuzzyCompare(after, before), "the record moved no balance on the server");
        if (readingLost) {
            QCOMPARE(remainHere(), before);
            calm();
            QCoro::waitFor(sync.syncQueuedChanges());
        }
        QCOMPARE(remainHere(), after);
    }
};

QTEST_GUILESS_MAIN(TestSyncExactlyOnce)
#include "test_sync_exactly_once.moc"
