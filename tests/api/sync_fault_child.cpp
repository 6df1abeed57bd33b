// Makes records offline and syncs them, until it is killed or all are on the server.
//   sync_fault_child <folder> <server address> <records> <tag> [prepare]
// Each numbered record is of the kind tests/support/sync_fault_plan.h draws for it: invoices,
// journal documents with and without a settlement of their lines, lone settlements, customers
// with an invoice and a visit of their own, tracking points, changes and removals of records the
// server had, and invoices edited while a run may be sending them. After every ten it syncs. It
// prints "ready" once its database is open, "made N" after each record and "done" when all N are
// made, nothing waits to be sent and the state is ONLINE.
// With "prepare" it only puts on the server what the changes and removals start from (and a
// settlement of the first lone reference), keeps their ids in the folder and prints "prepared".

#include "../support/sync_fault_plan.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/offline_sync.h"
#include "api/session_token.h"
#include "localdb/collection.h"
#include "localdb/stores/customers_local_service.h"
#include "localdb/stores/field_stores.h"
#include "localdb/stores/push_keys.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// How many records this folder has made, kept in the same transaction as each record; and the
// invoices edited, each with its edit.
const QString madeKey = u"sync-fault-made"_s;
const QString editKey = u"sync-fault-edit"_s;

qint64 madeSoFar()
{
    const Collection<PushKey> keys(localDatabase(), u"PushKeys");
    const auto known = keys.get(-1);
    return known ? known->key.toLongLong() : 0;
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

template<typename T> T stored(const ApiResult<T> &result, const char *what)
{
    if (!result.data())
        throw std::runtime_error(std::string(what) + " was not stored");
    return *result.data();
}

void makeRecord(qint64 n, const QString &tag, const QJsonObject &plan)
{
    const Collection<PushKey> keys(localDatabase(), u"PushKeys");
    localDatabase().write([&] {
        switch (faultKindOf(tag, n)) {
        case FaultKind::Invoice:
        case FaultKind::EditedInvoice: {
            Order o = sampleInvoice(int(n), tag);
            o.syncFlag = SyncFlag::Added;
            stored(OrdersLocalService().add(o), "the invoice");
            break;
        }
        case FaultKind::CashDoc:
            stored(DocsLocalService().add(sampleCashDoc(int(n), tag)), "the document");
            break;
        case FaultKind::PairedDoc: {
            Doc d = sampleCashDoc(int(n), tag);
            d.from.id = localDatabase().nextLocalId(u"Transs");
            d.to.id = localDatabase().nextLocalId(u"Transs");
            Settle s = createSettle({.type = TransType::CashRecDoc});
            SettleItem item;
            item.row = 1;
            item.creditor = 250;
            item.transactionRef = d.from.id;
            s.items = {item};
            s.syncFlag = SyncFlag::Added;
            s = stored(SettlesLocalService().add(s), "the settlement");
            d.from.settleLocal = QList<Pairint> {{s.id, d.from.id}};
            d.items = {d.from, d.to};
            d = stored(DocsLocalService().add(d), "the document");
            s.refID = d.id;
            SettlesLocalService().collection().put(s);
            break;
        }
        case FaultKind::Settlement: {
            Settle s = createSettle({.type = TransType::CashRec, .refID = faultSettleRef(tag, n)});
            SettleItem item;
            item.row = 1;
            item.debtor = faultSettleAmount(n);
            item.transactionRef = 1;
            s.items = {item};
            s.syncFlag = SyncFlag::Added;
            stored(SettlesLocalService().add(s), "the settlement");
            break;
        }
        case FaultKind::CustomerWithDocs: {
            Customer c = createCustomer({.id = 0, .name = faultName(tag, "cust-", n)});
            c.syncFlag = SyncFlag::Added;
            c = stored(CustomersLocalService().add(c), "the customer");
            Order o = sampleInvoice(int(n), tag);
            o.customer = c;
            o.customerRef = c.id;
            o.syncFlag = SyncFlag::Added;
            stored(OrdersLocalService().add(o), "the invoice");
            Visit v;
            v.date = DateTime(2026, 12, 2, 9, 0);
            v.customerRef = c.id;
            v.visitorRef = 3;
            v.description = faultName(tag, "visit-", n);
            v.syncFlag = SyncFlag::Added;
            stored(VisitsLocalService().add(v), "the visit");
            break;
        }
        case FaultKind::Tracking: {
            Tracking t;
            t.date = DateTime(2026, 12, 2, 10, 0);
            t.visitorRef = 3;
            t.latitudes = 36.0;
            t.longitudes = 44.0;
            t.description = faultName(tag, "trk-", n);
            t.syncFlag = SyncFlag::Added;
            stored(TrackingsLocalService().add(t), "the tracking point");
            break;
        }
        case FaultKind::ServerUpdate: {
            Order o = sampleInvoice(int(n), tag);
            o.id = plan.value(QString::number(n)).toInteger();
            o.docRef = plan.value(u"docRef-"_s + QString::number(n)).toInteger();
            o.description = faultName(tag, "srv-", n) + u"-changed"_s;
            o.syncFlag = SyncFlag::Updated;
            OrdersLocalService().collection().put(o);
            break;
        }
        case FaultKind::ServerRemoval: {
            Doc d = sampleCashDoc(int(n), tag);
            d.id = plan.value(QString::number(n)).toInteger();
            d.subject = faultName(tag, "del-", n);
            d.syncFlag = SyncFlag::Deleted;
            DocsLocalService().collection().put(d);
            break;
        }
        case FaultKind::count:
            break;
        }
        keys.put({-1, madeKey, 0, QString::number(n + 1), SyncFlag::NON});
    });
}

// While a run may be sending them: the invoices to edit that are still queued get their edit,
// recorded with it.
void editQueued(const QList<qint64> &numbers, const QString &tag)
{
    const OrdersLocalService orders;
    const Collection<PushKey> keys(localDatabase(), u"PushKeys");
    for (const Order &o : orders.toSync().data().value_or(QList<Order>())) {
        for (const qint64 n : numbers) {
            if (o.description != sampleName(int(n), tag) || o.syncFlag == SyncFlag::NON)
                continue;
            Order edited = o;
            edited.description = sampleName(int(n), tag) + u"-e"_s;
            localDatabase().write([&] {
                stored(orders.update(edited), "the edit");
                keys.put({-1000 - n, editKey, n, edited.description, SyncFlag::NON});
            });
        }
    }
}

QCoro::Task<void> syncOnce(const OfflineSync &sync, const QList<qint64> &toEdit, const QString &tag)
{
    connectionState().serverReachable.setValue(true);
    if (!toEdit.isEmpty()) {
        const int after = QRandomGenerator::global()->bounded(40);
        QTimer::singleShot(after, [toEdit, tag] { editQueued(toEdit, tag); });
    }
    QCoro::Task<void> once = sync.syncQueuedChanges();
    co_await once;
}

QCoro::Task<int> run(qint64 total, QString tag, QJsonObject plan)
{
    const OfflineSync sync;
    say("ready");
    QList<qint64> toEdit;
    for (qint64 n = madeSoFar(); n < total; ++n) {
        connectionState().serverReachable.setValue(false);
        makeRecord(n, tag, plan);
        if (faultKindOf(tag, n) == FaultKind::EditedInvoice)
            toEdit << n;
        say("made " + QByteArray::number(n + 1));
        if ((n + 1) % 10 == 0) {
            QCoro::Task<void> once = syncOnce(sync, toEdit, tag);
            co_await once;
            toEdit.clear();
        }
    }
    for (int round = 0; round < 100 && localDatabase().rowsWaitingToBeSent() > 0; ++round) {
        QCoro::Task<void> once = syncOnce(sync, {}, tag);
        co_await once;
    }
    if (localDatabase().rowsWaitingToBeSent() > 0) {
        say("still waiting " + QByteArray::number(localDatabase().rowsWaitingToBeSent()));
        co_return 1;
    }
    // One more run, with nothing to send: the state it ends in.
    QCoro::Task<void> last = syncOnce(sync, {}, tag);
    co_await last;
    if (connectionState().currentSyncState != SyncState::ONLINE) {
        say("not ONLINE at the end");
        co_return 1;
    }
    say("done");
    co_return 0;
}

QString planPath(const QString &folder)
{
    return folder + u"/fault-plan.json"_s;
}

// The records the changes and removals start from, made on the server while it has no faults.
QCoro::Task<int> prepare(QString folder, qint64 total, QString tag)
{
    QJsonObject plan;
    for (qint64 n = 0; n < total; ++n) {
        const FaultKind kind = faultKindOf(tag, n);
        if (kind == FaultKind::ServerUpdate) {
            Order o = sampleInvoice(int(n), tag);
            o.description = faultName(tag, "srv-", n);
            QCoro::Task<ApiResult<Order>> task = OrderRemoteSource().create(o);
            const ApiResult<Order> made = co_await task;
            if (!made.data())
                co_return 1;
            plan.insert(QString::number(n), made.data()->id);
            plan.insert(u"docRef-"_s + QString::number(n), made.data()->docRef);
        } else if (kind == FaultKind::ServerRemoval) {
            Doc d = sampleCashDoc(int(n), tag);
            d.subject = faultName(tag, "del-", n);
            QCoro::Task<ApiResult<Doc>> task = DocRemoteSource().create(d);
            const ApiResult<Doc> made = co_await task;
            if (!made.data())
                co_return 1;
            plan.insert(QString::number(n), made.data()->id);
        }
    }
    Settle s = createSettle({.type = TransType::CashRec, .refID = faultSettleRef(tag, 0)});
    SettleItem item;
    item.row = 1;
    item.debtor = 11;
    item.transactionRef = 1;
    s.items = {item};
    QCoro::Task<ApiResult<Settle>> task = SettlementRemoteSource().create(s);
    if (!(co_await task).data())
        co_return 1;
    QFile file(planPath(folder));
    if (!file.open(QIODevice::WriteOnly))
        co_return 1;
    file.write(QJsonDocument(plan).toJson());
    say("prepared");
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString address = QString::fromLocal8Bit(argv[2]);
    const qint64 total = QByteArray(argv[3]).toLongLong();
    const QString tag = QString::fromLocal8Bit(argv[4]);
    const bool preparing = argc > 5 && QByteArray(argv[5]) == "prepare";
    apiEnvironment().serverAddress = [address] { return address; };
    apiEnvironment().workMode = [] { return WorkMode::Both; };
    sessionToken().setAccessToken(u"dev-token"_s);
    buildGraphQLClient();
    setCurrentTexts(AppLocalizations(AppLocalizations::Kind::En));
    openDatabaseInstance(folder, localCollectionSchemas());
    QJsonObject plan;
    if (QFile file(planPath(folder)); file.open(QIODevice::ReadOnly))
        plan = QJsonDocument::fromJson(file.readAll()).object();
    int code = 3;
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(preparing ? prepare(folder, total, tag) : run(total, tag, plan), &app,
                       [&](int result) {
                           code = result;
                           app.quit();
                       });
    });
    app.exec();
    closeLocalDatabase();
    return code;
}
