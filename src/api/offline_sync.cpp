#include "api/offline_sync.h"
#include "api/offline_sync_detail.h"

#include "api/customer_repository.h"
#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "core/number_format.h"
#include "localdb/stores/push_keys.h"
#include "localdb/stores/sync_marks.h"
#include "models/inout.h"
#include "models/person_account.h"
#include "models/trans_type.h"
#include "platform/log/logger.h"

#include <QCoroTask>

namespace kv {

using namespace Qt::StringLiterals;

using namespace syncDetail;

namespace {

bool g_running = false;

// The push keys of invoices and documents: kept before a create first goes.
QString orderKind()
{
    return QStringView(idKinds::order).toString();
}
QString docKind()
{
    return QStringView(idKinds::doc).toString();
}

// The lines a document sends, in the order sent: all for kind Customer, else from and to.
QList<Trans> sentLines(const Doc &doc)
{
    return doc.type == TransType::Customer ? doc.items : QList<Trans> {doc.from, doc.to};
}

// The server's line made from a sent one: the same account and amount, on the field it was sent
// on or on the other (the server books a receipt's money line as a debit).
bool sameLine(const Trans &a, const Trans &b)
{
    if (a.accountRef != b.accountRef)
        return false;
    return (near(a.debtor, b.debtor) && near(a.creditor, b.creditor))
        || (near(a.debtor, b.creditor) && near(a.creditor, b.debtor));
}

// Whether the server's invoice holds what was sent. A create sent again with its key is
// answered with the first one's invoice: an edit made since has still to go, as an update.
bool sameOrderContent(const Order &server, const Order &sent)
{
    return server.description == sent.description && near(server.sumPrice, sent.sumPrice)
        && near(server.realsum, sent.realsum) && near(server.discount, sent.discount)
        && near(server.tax, sent.tax) && near(server.remainAmount, sent.remainAmount)
        && server.type == sent.type && server.items.size() == sent.items.size();
}

bool sameDocContent(const Doc &server, const Doc &sent)
{
    return server.subject.value_or(QString()) == sent.subject.value_or(QString())
        && server.type == sent.type;
}

// The document as the server is to get it: under its server id (0 for a create), its lines
// naming that id, and no line id of this database (the server makes lines of its own).
Doc docForServer(Doc doc, qint64 serverId)
{
    doc.id = serverId;
    auto clear = [serverId](Trans &line) {
        line.docRef = serverId;
        if (isLocalId(line.id))
            line.id = 0;
    };
    for (Trans &line : doc.items)
        clear(line);
    clear(doc.from);
    clear(doc.to);
    return doc;
}

// Rewrites the accounts and persons of customers made here that a document names to the
// server's; a text when one of them is not on the server yet (the document then waits).
QString toServerCustomers(LocalDatabase &db, Doc &doc)
{
    bool waiting = false;
    qint64 missing = 0;
    auto account = [&](qint64 &ref) {
        bool held = false;
        const qint64 local = toServerAccount(db, ref, &held);
        if (held) {
            waiting = true;
            missing = local;
            return qint64(0);
        }
        return local;
    };
    auto line = [&](Trans &t) {
        const qint64 local = account(t.accountRef);
        if (local != 0 && t.idRef == local)
            t.idRef = toServerId(db, idKinds::customer, local);
    };
    for (Trans &t : doc.items)
        line(t);
    line(doc.from);
    line(doc.to);
    account(doc.accountFromRef);
    account(doc.accountToRef);
    return waiting ? u"its customer %1 is not on the server yet"_s.arg(missing) : QString();
}

// The customers on the server whose balances a document's lines move (server ids).
QSet<qint64> customersOf(const Doc &doc)
{
    QSet<qint64> ids;
    QList<qint64> accounts {doc.accountFromRef, doc.accountToRef};
    for (const Trans &t : doc.items + QList<Trans> {doc.from, doc.to})
        accounts << t.accountRef;
    for (const qint64 account : std::as_const(accounts)) {
        const qint64 customer = isPersonAccountId(account) ? customerIdOfAccount(account) : 0;
        if (customer > 0 && !isLocalId(account))
            ids.insert(customer);
    }
    return ids;
}

} // namespace

namespace syncDetail {

// A customer's account is 110300000 + its id, in one currency that × 10 + the currency id, so
// one of a local id lies above both ranges of the server's and reads back to its customer.
qint64 toServerAccount(LocalDatabase &db, qint64 &account, bool *waiting)
{
    constexpr qint64 base = 110300000;
    qint64 currency = -1;
    qint64 number = account;
    if (number >= 10 * (base + localIdBase)) {
        currency = number % 10;
        number /= 10;
    }
    const qint64 local = number - base;
    if (!isLocalId(local))
        return 0;
    const qint64 server = toServerId(db, idKinds::customer, local);
    if (isLocalId(server)) {
        *waiting = true;
        return local;
    }
    account = currency < 0 ? personAccountId(server) : personAccountId(server, currency);
    return local;
}

} // namespace syncDetail

Notifier<SyncNotice> &syncNotices()
{
    static Notifier<SyncNotice> notices;
    return notices;
}

void reportSyncError(const QString &title, const QString &message)
{
    logError(title + u": "_s + message);
    // The same notice twice in a row is still news: clear first.
    syncNotices().setState({});
    syncNotices().setState({title, message});
}

namespace syncTexts {
Tr start()
{
    return {u"sync"_s, u"همگامسازی"_s, u"sync"_s};
}
Tr success()
{
    return {u"sync سەرکەوتو"_s, u"همگامسازی موفق"_s, u"sync Success"_s};
}
Tr orderFailed()
{
    return {u"sync داواکاری شکستی هێنا"_s, u"همگامسازی سفارش ناموفق"_s, u"sync Order Faild"_s};
}
Tr docFailed()
{
    return {u"sync ژمارەی بهڵگه شکستی هێنا"_s, u"همگامسازی سند ناموفق"_s, u"sync Doc Ref Faild"_s};
}
Tr settlementFailed()
{
    // The Kurdish word brings its own leading space; the others take two after the first.
    return {u"sync  یەکلاکردنەوە شکستی هێنا"_s, u"همگامسازی  تسویه ناموفق"_s,
            u"sync  Settlement Faild"_s};
}
} // namespace syncTexts

bool offlineSyncRunning()
{
    return g_running;
}

void OfflineSync::deferMark(std::function<void()> mark) const
{
    m_marks.append(std::move(mark));
    if (!g_running || m_marks.size() >= 64)
        flushMarks();
}

void OfflineSync::flushMarks() const
{
    if (m_marks.isEmpty())
        return;
    const QList<std::function<void()>> marks = std::exchange(m_marks, {});
    LocalDatabase &db = m_orders.database();
    // Flushed to the disk by the database's thread: the end of each step waits for that, and
    // a call alone before it answers (every send is answered alike when it comes again).
    const DeferredFlush later;
    db.write([&] {
        for (const std::function<void()> &mark : marks) {
            // Each in a savepoint of its own: one that fails leaves its record queued alone.
            try {
                db.write(mark);
            } catch (const std::exception &e) {
                reportSyncError(syncTexts::start().str(), QString::fromUtf8(e.what()));
            }
        }
    });
}

QCoro::Task<void> OfflineSync::syncQueuedChanges() const
{
    if (!connectionState().serverReachable.value() || g_running)
        co_return;
    g_running = true;
    connectionState().currentSyncState = SyncState::SYNCING;
    m_heldSettles.clear();
    m_sends = 0;
    m_answered = 0;
    bool finished = false;
    try {
        // Customers made offline first: the records after them may name them.
        QCoro::Task<OfflinePushReport> customers = pushOfflineCustomers();
        const OfflinePushReport customersSent = co_await customers;
        QCoro::Task<bool> orders = syncQueuedOrders();
        co_await orders;
        flushMarks();
        co_await flushLocalWrites();
        QCoro::Task<bool> docs = syncQueuedDocs();
        co_await docs;
        flushMarks();
        co_await flushLocalWrites();
        QCoro::Task<bool> settles = syncQueuedSettlements();
        co_await settles;
        flushMarks();
        co_await flushLocalWrites();
        // Visits and tracking points made in the field; a visit names the customer's server id.
        LocalDatabase &db = m_orders.database();
        PushOperations<Visit> visitOps
            = RecordRemoteSource<Visit>(visitOperations()).pushOperations();
        visitOps.prepare = [&db](Visit &v) {
            v.customerRef = toServerId(db, idKinds::customer, v.customerRef);
            return isLocalId(v.customerRef)
                ? u"its customer %1 is not on the server yet"_s.arg(v.customerRef)
                : QString();
        };
        QCoro::Task<OfflinePushReport> visits
            = pushOfflineChanges<Visit>(VisitsLocalService(), visitOps);
        const OfflinePushReport visitsSent = co_await visits;
        QCoro::Task<OfflinePushReport> trackings = pushOfflineTrackings();
        const OfflinePushReport trackingsSent = co_await trackings;
        for (const OfflinePushReport *report : {&customersSent, &visitsSent, &trackingsSent}) {
            m_sends += report->attempts;
            m_answered += report->answered;
            for (const QString &failure : report->failures)
                reportSyncError(syncTexts::start().str(), failure);
        }
        finished = true;
    } catch (const std::exception &e) {
        reportSyncError(syncTexts::start().str(), QString::fromUtf8(e.what()));
    } catch (...) {
        reportSyncError(syncTexts::start().str(), u"unknown failure"_s);
    }
    try {
        flushMarks();
    } catch (const std::exception &e) {
        // The records stay queued, to be sent again.
        m_marks.clear();
        reportSyncError(syncTexts::start().str(), QString::fromUtf8(e.what()));
    }
    co_await flushLocalWrites();
    // Whatever was refused (the notices tell): the server answered, so the run is complete.
    if (finished && connectionState().serverReachable.value() && (m_sends == 0 || m_answered > 0)) {
        connectionState().currentSyncState = SyncState::ONLINE;
        // The server has posted what went: the device's copy of the customers concerned takes
        // their new balances. A customer moved by a run cut short, or whose reading went
        // unanswered, stays for the next run: the records that moved it are not sent again.
        const QSet<qint64> moved = m_customersMoved;
        for (const qint64 id : moved) {
            QCoro::Task<ApiResult<Customer>> reread = CustomerRepository().repoGetCustomer(id);
            const ApiResult<Customer> read = co_await reread;
            const bool answered = apiResultHasNoError(read)
                || (read.exception() && !read.exception()->graphqlErrors.isEmpty());
            if (answered)
                m_customersMoved.remove(id);
        }
    }
    g_running = false;
}

QCoro::Task<bool> OfflineSync::syncQueuedOrders() const
{
    const ApiResult<QList<Order>> queued = m_orders.toSync();
    if (!queued.data()) {
        reportSyncError(syncTexts::orderFailed().str(), errorMessageOf(queued));
        co_return false;
    }
    if (!queued.data()->isEmpty())
        reportSyncError(syncTexts::start().str(), u"..."_s);
    m_orderWatch = std::make_shared<EditWatch<Order>>(m_orders.collection());
    LocalDatabase &db = m_orders.database();
    for (const Order &order : *queued.data()) {
        QCoro::Task<ApiResult<Order>> task = syncQueuedOrder(order);
        const ApiResult<Order> sent = co_await task;
        const qint64 customer = toServerId(db, idKinds::customer, order.customerRef);
        if (apiResultHasNoError(sent) && customer > 0 && !isLocalId(customer))
            m_customersMoved.insert(customer);
    }
    m_orderWatch.reset();
    co_return true;
}

ApiResult<Order> OfflineSync::finishOrderCreate(const Order &local, const OrderRelink &relink) const
{
    try {
        const SettlesLocalService &settles = m_orders.settles();
        // Its caller waits for the flush (syncQueuedOrder, or the step of its mark).
        const DeferredFlush later;
        m_orders.database().write([&] {
            if (local.docRef != 0 && settles.collection().get(local.docRef))
                settles.relinkItemOrThrow(local.docRef, relink.serverDocRef, relink.serverId,
                                          local.transID.value_or(0));
            const std::optional<Order> now = m_orders.collection().get(local.id);
            if (now && now->syncFlag != SyncFlag::NON) {
                // Edited after the server took it: the edit goes as an update of the server's.
                Order edited = *now;
                edited.docRef = relink.serverDocRef;
                edited.syncFlag = SyncFlag::Updated;
                m_orders.collection().put(edited);
                Collection<OrderRelink>(m_orders.database(), u"OrderRelink").remove(local.id);
            } else {
                m_orders.removeOrThrow(local, false);
                forgetPushKey(m_orders.database(), orderKind(), local.id);
            }
        });
    } catch (const std::exception &e) {
        return ApiResultFailure<Order>(QString::fromUtf8(e.what()));
    }
    Order server = local;
    server.id = relink.serverId;
    server.docRef = relink.serverDocRef;
    server.syncFlag = SyncFlag::NON;
    return ApiResultData<Order>(server);
}

QCoro::Task<ApiResult<Order>> OfflineSync::syncQueuedOrder(Order order) const
{
    ApiResult<Order> result;
    LocalDatabase &db = m_orders.database();
    const Collection<Order> rows = m_orders.collection();
    // What the server knows this invoice as; a local id that was never sent stays.
    const std::optional<qint64> serverId
        = isLocalId(order.id) ? serverIdOf(db, idKinds::order, order.id) : order.id;
    // Called alone, the invoice is compared as stored.
    const std::shared_ptr<EditWatch<Order>> watch
        = m_orderWatch ? m_orderWatch : std::make_shared<EditWatch<Order>>(rows);
    // Removes the invoice (and its line) only when it is still the version that was sent.
    auto markSent = [&](bool withSettlement) {
        deferMark([this, watch, order, withSettlement] {
            if (!watch->storedAs(order).value_or(true))
                return;
            m_orders.removeOrThrow(order, withSettlement);
            forgetPushKey(m_orders.database(), orderKind(), order.id);
            watch->marked();
        });
    };
    try {
        const qint64 customer = toServerId(db, idKinds::customer, order.customerRef);
        if (const auto pending = m_orders.pendingRelink(order.id);
            pending && order.syncFlag != SyncFlag::Deleted) {
            // Accepted before; only the move of its settlement is left.
            result = finishOrderCreate(order, *pending);
        } else if (order.syncFlag != SyncFlag::Deleted && isLocalId(customer)) {
            result = ApiResultFailure<Order>(
                u"its customer %1 is not on the server yet"_s.arg(customer));
        } else if (order.syncFlag == SyncFlag::Added) {
            // Kept, on the disk, before it goes: a removal made before its acceptance is written
            // must still reach the server.
            if (!hasPushKey(db, orderKind(), order.id)) {
                {
                    const DeferredFlush later;
                    keepPushKey(db, orderKind(), order.id, order.idempotencyKey);
                }
                co_await flushLocalWrites();
            }
            QCoro::Task<ApiResult<Order>> task = m_orderRemote.create(order);
            result = co_await task;
            tally(result);
            if (accepted(result) && !result.data())
                result = ApiResultFailure<Order>(
                    u"OrderCreate: the server answered without the order"_s);
            if (accepted(result)) {
                const OrderRelink relink {order.id, result.data()->id, result.data()->docRef};
                // The acceptance and the move together. A move that fails undoes only itself,
                // and the acceptance kept alone has the move retried next run.
                const bool stale = !sameOrderContent(*result.data(), order);
                deferMark([this, &db, rows, watch, order, relink, stale] {
                    keepServerId(db, idKinds::order, order.id, relink.serverId);
                    const std::optional<bool> same = watch->storedAs(order);
                    if (!same) {
                        // Removed here while it was on its way: the server's goes too.
                        Order gone = order;
                        gone.docRef = relink.serverDocRef;
                        gone.syncFlag = SyncFlag::Deleted;
                        rows.put(gone);
                        return;
                    }
                    Order recorded = order;
                    recorded.syncFlag = SyncFlag::NON;
                    if (!stale && *same) {
                        // The usual case: the move and the removal at once, in a savepoint;
                        // should the move fail, the acceptance is kept alone below.
                        try {
                            db.write([&] {
                                const SettlesLocalService &settles = m_orders.settles();
                                if (order.docRef != 0 && settles.collection().get(order.docRef))
                                    settles.relinkItemOrThrow(order.docRef, relink.serverDocRef,
                                                              relink.serverId,
                                                              order.transID.value_or(0));
                                m_orders.removeOrThrow(recorded, false);
                                forgetPushKey(db, orderKind(), order.id);
                            });
                            watch->marked();
                            return;
                        } catch (const std::exception &e) {
                            logError(
                                u"the settlement of invoice %1 waits to move: %2"_s.arg(order.id)
                                    .arg(QString::fromUtf8(e.what())));
                        }
                    }
                    Collection<OrderRelink>(db, u"OrderRelink").put(relink);
                    // An edit made meanwhile stays queued, as an update of the server's.
                    const bool edited = stale || !*same;
                    Order done = edited ? *rows.get(order.id) : order;
                    done.syncFlag = edited ? SyncFlag::Updated : SyncFlag::NON;
                    rows.put(done);
                    if (!edited)
                        return; // the move failed just now: it is retried next run
                    const ApiResult<Order> moved = finishOrderCreate(recorded, relink);
                    if (!accepted(moved))
                        logError(
                            u"the settlement of invoice %1 waits to move: %2"_s.arg(order.id).arg(
                                errorMessageOf(moved)));
                });
            }
        } else if (order.syncFlag == SyncFlag::Updated) {
            Order sent = order;
            sent.id = serverId.value_or(order.id);
            if (isLocalId(sent.id))
                throw std::runtime_error("the invoice is not on the server yet");
            QCoro::Task<ApiResult<Order>> task = m_orderRemote.update(sent);
            result = co_await task;
            tally(result);
            if (accepted(result))
                markSent(false);
        } else if (order.syncFlag == SyncFlag::Deleted) {
            std::optional<qint64> onServer = serverId;
            if (!onServer && isLocalId(order.id) && hasPushKey(db, orderKind(), order.id)) {
                // Sent, and removed here before its acceptance was written: the create again,
                // under its key, is answered with the server's invoice, which then goes.
                QCoro::Task<ApiResult<Order>> again = m_orderRemote.create(order);
                const ApiResult<Order> known = co_await again;
                tally(known);
                if (!accepted(known) || !known.data())
                    throw std::runtime_error("the server's invoice of this one is not known: "
                                             + errorMessageOf(known).toStdString());
                onServer = known.data()->id;
                // Flushed with the removal's mark: should it be lost, the create again is
                // answered alike.
                const DeferredFlush later;
                keepServerId(db, idKinds::order, order.id, *onServer);
            }
            if (!onServer) {
                // The server never had it.
                result = ApiResultData<Order>(order);
            } else {
                QCoro::Task<ApiResult<Order>> task = m_orderRemote.remove(*onServer);
                result = co_await task;
                tally(result);
                // Removed by an earlier send whose answer was lost.
                if (answeredNotFound(result))
                    result = ApiResultData<Order>(order);
            }
            if (accepted(result))
                markSent(!serverId);
        }
    } catch (const std::exception &e) {
        result = ApiResultFailure<Order>(QString::fromUtf8(e.what()));
    }
    // Called alone, its marks are made: on the disk before the caller hears.
    if (!g_running)
        co_await flushLocalWrites();
    if (accepted(result)) {
        const Order &sent = result.data() ? *result.data() : order;
        reportSyncError(syncTexts::success().str(),
                        transTypeName(sent.type) + u" - "_s + QString::number(sent.id) + u" - "_s
                            + formatAmount(sent.sumPrice));
    } else {
        reportSyncError(syncTexts::orderFailed().str(),
                        describeOrder(order) + u":"_s + errorMessageOf(result));
    }
    co_return result;
}

void OfflineSync::relinkDocSettlements(const Doc &local, const QList<Trans> &serverLines) const
{
    const SettlesLocalService &settles = m_orders.settles();
    LocalDatabase &db = m_orders.database();
    const QList<Trans> sent = sentLines(local);
    // The server line made from the local line with this id.
    auto serverLineOf = [&](qint64 lineId) -> const Trans & {
        const auto it = std::find_if(sent.cbegin(), sent.cend(),
                                     [&](const Trans &t) { return t.id == lineId; });
        if (it == sent.cend())
            throw std::runtime_error("the settled line " + std::to_string(lineId)
                                     + " was not sent with its document");
        const qsizetype at = it - sent.cbegin();
        if (at < serverLines.size() && sameLine(*it, serverLines[at]))
            return serverLines[at];
        const Trans *found = nullptr;
        for (const Trans &line : serverLines) {
            if (!sameLine(*it, line))
                continue;
            if (found)
                throw std::runtime_error("the server document has two lines like "
                                         + std::to_string(lineId));
            found = &line;
        }
        if (!found)
            throw std::runtime_error("the server document has no line made from "
                                     + std::to_string(lineId));
        return *found;
    };
    QList<Trans> lines = local.items;
    for (const Trans &t : {local.from, local.to}) {
        if (std::none_of(lines.cbegin(), lines.cend(),
                         [&](const Trans &l) { return l.id == t.id; }))
            lines.append(t);
    }
    for (const Trans &line : std::as_const(lines)) {
        if (!line.settleLocal)
            continue;
        for (const Pairint &pair : *line.settleLocal) {
            std::optional<Settle> settle = settles.findByLocalId(pair.key).data();
            if (!settle)
                settle = settles.collection().get(pair.key);
            if (!settle)
                continue;
            const qint64 serverLine = serverLineOf(pair.value).id;
            keepServerId(db, idKinds::docLine, pair.value, serverLine);
            bool changed = false;
            for (SettleItem &item : settle->items) {
                if (item.transactionRef != pair.value)
                    continue;
                item.id = 0;
                item.transactionRef = serverLine;
                changed = true;
            }
            if (!changed)
                continue;
            if (settle->syncFlag != SyncFlag::Added)
                settle->syncFlag = SyncFlag::Updated;
            settles.collection().put(*settle);
        }
    }
}

QCoro::Task<bool> OfflineSync::syncQueuedDocs() const
{
    const ApiResult<QList<Doc>> queued = m_docs.toSync();
    if (!queued.data()) {
        reportSyncError(syncTexts::docFailed().str(), errorMessageOf(queued));
        co_return false;
    }
    LocalDatabase &db = m_docs.collection().database();
    const Collection<Doc> rows = m_docs.collection();
    const auto watch = std::make_shared<EditWatch<Doc>>(rows);
    for (const Doc &doc : *queued.data()) {
        ApiResult<Doc> result;
        const std::optional<qint64> serverId
            = isLocalId(doc.id) ? serverIdOf(db, idKinds::doc, doc.id) : doc.id;
        // Removes the document only when it is still the version that was sent.
        auto markSent = [&] {
            deferMark([&db, rows, watch, doc] {
                if (watch->storedAs(doc).value_or(true)) {
                    rows.remove(doc.id);
                    forgetPushKey(db, docKind(), doc.id);
                }
                watch->marked();
            });
        };
        Doc named = doc; // with the server's customers
        try {
            if (const QString held
                = doc.syncFlag == SyncFlag::Deleted ? QString() : toServerCustomers(db, named);
                !held.isEmpty()) {
                result = ApiResultFailure<Doc>(held);
            } else if (doc.syncFlag == SyncFlag::Added) {
                // Kept, on the disk, before it goes: a removal made before its acceptance is
                // written must still reach the server.
                if (!hasPushKey(db, docKind(), doc.id)) {
                    {
                        const DeferredFlush later;
                        keepPushKey(db, docKind(), doc.id, doc.idempotencyKey);
                    }
                    co_await flushLocalWrites();
                }
                QCoro::Task<ApiResult<Doc>> task = m_docRemote.create(docForServer(named, 0));
                result = co_await task;
                tally(result);
                if (accepted(result) && !result.data())
                    result = ApiResultFailure<Doc>(
                        u"DocCreate: the server answered without the document"_s);
                if (accepted(result)) {
                    const bool stale = !sameDocContent(*result.data(), doc);
                    deferMark([this, &db, rows, watch, doc, named, stale, server = *result.data()] {
                        try {
                            db.write([&] {
                                // The lines as sent, with the server's customers.
                                relinkDocSettlements(named, server.items);
                                keepServerId(db, idKinds::doc, doc.id, server.id);
                                const std::optional<bool> same = watch->storedAs(doc);
                                if (!same) {
                                    // Removed here while it was on its way: the server's goes.
                                    Doc gone = doc;
                                    gone.syncFlag = SyncFlag::Deleted;
                                    rows.put(gone);
                                } else if (stale || !*same) {
                                    // Edited meanwhile: the edit goes as an update of the
                                    // server's.
                                    Doc edited = *rows.get(doc.id);
                                    edited.syncFlag = SyncFlag::Updated;
                                    rows.put(edited);
                                } else {
                                    rows.remove(doc.id);
                                    forgetPushKey(db, docKind(), doc.id);
                                }
                            });
                            watch->marked();
                        } catch (const std::exception &e) {
                            // Kept Added: its next create is answered with this one's result.
                            // The server holds it all the same, so a removal made here now
                            // is sent. Its settlements wait with it; the others go.
                            keepServerId(db, idKinds::doc, doc.id, server.id);
                            for (const Trans &line : doc.items) {
                                for (const Pairint &pair :
                                     line.settleLocal.value_or(QList<Pairint>()))
                                    m_heldSettles.insert(pair.key);
                            }
                            reportSyncError(syncTexts::docFailed().str(),
                                            describeDoc(doc) + u":"_s
                                                + QString::fromUtf8(e.what()));
                        }
                    });
                }
            } else if (doc.syncFlag == SyncFlag::Updated) {
                const Doc sent = docForServer(named, serverId.value_or(doc.id));
                if (isLocalId(sent.id))
                    throw std::runtime_error("the document is not on the server yet");
                QCoro::Task<ApiResult<Doc>> update = m_docRemote.update(sent);
                result = co_await update;
                tally(result);
                if (accepted(result))
                    markSent();
            } else {
                std::optional<qint64> onServer = serverId;
                if (!onServer && isLocalId(doc.id) && hasPushKey(db, docKind(), doc.id)) {
                    // Sent, and removed here before its acceptance was written: the create
                    // again, under its key, is answered with the server's document, which
                    // then goes.
                    if (const QString waiting = toServerCustomers(db, named); !waiting.isEmpty())
                        throw std::runtime_error(waiting.toStdString());
                    QCoro::Task<ApiResult<Doc>> again = m_docRemote.create(docForServer(named, 0));
                    const ApiResult<Doc> known = co_await again;
                    tally(known);
                    if (!accepted(known) || !known.data())
                        throw std::runtime_error("the server's document of this one is not known: "
                                                 + errorMessageOf(known).toStdString());
                    onServer = known.data()->id;
                    // Flushed with the removal's mark, as an invoice's.
                    const DeferredFlush later;
                    keepServerId(db, idKinds::doc, doc.id, *onServer);
                }
                if (!onServer) {
                    result = ApiResultData<Doc>(doc);
                } else {
                    QCoro::Task<ApiResult<Doc>> task = m_docRemote.remove(*onServer);
                    result = co_await task;
                    tally(result);
                    if (answeredNotFound(result))
                        result = ApiResultData<Doc>(doc);
                }
                if (accepted(result))
                    markSent();
            }
        } catch (const std::exception &e) {
            result = ApiResultFailure<Doc>(QString::fromUtf8(e.what()));
        }
        if (!accepted(result))
            reportSyncError(syncTexts::docFailed().str(),
                            describeDoc(doc) + u":"_s + errorMessageOf(result));
        else
            m_customersMoved.unite(customersOf(named));
    }
    co_return true;
}

QCoro::Task<void> runOfflineSync()
{
    // The run outlives its caller: its object must too.
    static const OfflineSync sync;
    return sync.syncQueuedChanges();
}

void rerunOfflineSync(QObject *context)
{
    QObject::connect(&connectionState().syncTrigger, &ObservableBool::changed, context,
                     [] { [[maybe_unused]] QCoro::Task<void> run = runOfflineSync(); });
}

} // namespace kv
