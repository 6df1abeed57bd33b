#include "api/offline_sync.h"

#include "api/customer_repository.h"
#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "core/number_format.h"
#include "localdb/stores/push_keys.h"
#include "models/inout.h"
#include "models/trans_type.h"
#include "platform/log/logger.h"

#include <QCoroTask>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

bool g_running = false;

template<typename T> bool accepted(const ApiResult<T> &result)
{
    return apiResultHasNoError(result);
}

QString describeSettle(const Settle &s)
{
    return u"Settle(id: %1, refTable: %2, refID: %3, items: %4)"_s.arg(s.id)
        .arg(enumIndex(s.type))
        .arg(s.refID)
        .arg(s.items.size());
}

// A line the server's settlement already holds (same journal line, same amounts): a merge
// that was sent before and answered too late is not added twice.
bool holdsLine(const QList<SettleItem> &items, const SettleItem &line)
{
    return std::any_of(items.cbegin(), items.cend(), [&](const SettleItem &i) {
        return i.transactionRef == line.transactionRef && i.debtor == line.debtor
            && i.creditor == line.creditor;
    });
}

Doc docForCreate(Doc doc)
{
    doc.id = 0;
    for (Trans &line : doc.items)
        line.docRef = 0;
    doc.from.docRef = 0;
    doc.to.docRef = 0;
    return doc;
}

} // namespace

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

QCoro::Task<void> OfflineSync::syncQueuedChanges() const
{
    if (!connectionState().serverReachable.value() || g_running)
        co_return;
    g_running = true;
    connectionState().currentSyncState = SyncState::SYNCING;
    try {
        // Customers made offline first: the documents after them may name them.
        QCoro::Task<OfflinePushReport> customers = pushOfflineCustomers();
        const OfflinePushReport customersSent = co_await customers;
        for (const QString &failure : customersSent.failures)
            reportSyncError(syncTexts::start().str(), failure);
        QCoro::Task<bool> orders = syncQueuedOrders();
        bool ok = co_await orders;
        QCoro::Task<bool> docs = syncQueuedDocs();
        if (!co_await docs)
            ok = false;
        if (ok) {
            QCoro::Task<bool> settles = syncQueuedSettlements();
            if (!co_await settles)
                ok = false;
        }
        // Visits and tracking points made in the field.
        QCoro::Task<OfflinePushReport> visits = pushOfflineVisits();
        const OfflinePushReport visitsSent = co_await visits;
        QCoro::Task<OfflinePushReport> trackings = pushOfflineTrackings();
        const OfflinePushReport trackingsSent = co_await trackings;
        for (const OfflinePushReport *report : {&visitsSent, &trackingsSent}) {
            for (const QString &failure : report->failures)
                reportSyncError(syncTexts::start().str(), failure);
        }
        if (ok && customersSent.ok() && visitsSent.ok() && trackingsSent.ok())
            connectionState().currentSyncState = SyncState::ONLINE;
    } catch (const std::exception &e) {
        reportSyncError(syncTexts::start().str(), QString::fromUtf8(e.what()));
    } catch (...) {
        reportSyncError(syncTexts::start().str(), u"unknown failure"_s);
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
    for (const Order &order : *queued.data()) {
        QCoro::Task<ApiResult<Order>> task = syncQueuedOrder(order);
        co_await task;
    }
    co_return true;
}

ApiResult<Order> OfflineSync::finishOrderCreate(const Order &local, const OrderRelink &relink) const
{
    try {
        const SettlesLocalService &settles = m_orders.settles();
        m_orders.database().write([&] {
            if (local.docRef != 0 && settles.collection().get(local.docRef))
                settles.relinkItemOrThrow(local.docRef, relink.serverDocRef, relink.serverId,
                                          local.transID.value_or(0));
            m_orders.removeOrThrow(local, false);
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
    try {
        if (const auto pending = m_orders.pendingRelink(order.id)) {
            // Accepted before; only the move of its settlement is left.
            result = finishOrderCreate(order, *pending);
        } else if (order.syncFlag == SyncFlag::Added) {
            QCoro::Task<ApiResult<Order>> task = m_orderRemote.create(order);
            result = co_await task;
            if (accepted(result) && !result.data())
                result = ApiResultFailure<Order>(
                    u"OrderCreate: the server answered without the order"_s);
            if (accepted(result)) {
                const OrderRelink relink {order.id, result.data()->id, result.data()->docRef};
                m_orders.database().write([&] {
                    Collection<OrderRelink>(m_orders.database(), u"OrderRelink").put(relink);
                    Order done = order;
                    done.syncFlag = SyncFlag::NON;
                    m_orders.collection().put(done);
                });
                order.syncFlag = SyncFlag::NON;
                const ApiResult<Order> moved = finishOrderCreate(order, relink);
                if (!accepted(moved))
                    result = moved;
            }
        } else if (order.syncFlag == SyncFlag::Updated) {
            QCoro::Task<ApiResult<Order>> task = m_orderRemote.update(order);
            result = co_await task;
            if (accepted(result)) {
                const ApiResult<Order> gone = m_orders.localRemoveOrder(order, false);
                if (gone.errorText() && !gone.errorText()->isEmpty())
                    result = ApiResultFailure<Order>(*gone.errorText());
            }
        } else if (order.syncFlag == SyncFlag::Deleted) {
            if (isLocalId(order.id)) {
                // The server never had it.
                result = ApiResultData<Order>(order);
            } else {
                QCoro::Task<ApiResult<Order>> task = m_orderRemote.remove(order.id);
                result = co_await task;
            }
            if (accepted(result))
                m_orders.localRemoveOrder(order, isLocalId(order.id));
        }
    } catch (const std::exception &e) {
        result = ApiResultFailure<Order>(QString::fromUtf8(e.what()));
    }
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

void OfflineSync::relinkDocSettlements(const QList<Trans> &localLines,
                                       const QList<Trans> &serverLines) const
{
    const SettlesLocalService &settles = m_orders.settles();
    for (qsizetype i = 0; i < localLines.size(); ++i) {
        const Trans &line = localLines[i];
        if (!line.settleLocal)
            continue;
        for (const Pairint &pair : *line.settleLocal) {
            std::optional<Settle> settle = settles.findByLocalId(pair.key).data();
            if (!settle)
                settle = settles.collection().get(pair.key);
            if (!settle)
                continue;
            if (i >= serverLines.size())
                throw std::runtime_error("the server document has fewer lines than the local one");
            bool changed = false;
            for (SettleItem &item : settle->items) {
                if (item.transactionRef != pair.value)
                    continue;
                item.id = 0;
                item.transactionRef = serverLines[i].id;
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
    bool relinked = true;
    for (const Doc &doc : *queued.data()) {
        ApiResult<Doc> result;
        try {
            if (doc.syncFlag == SyncFlag::Added) {
                QCoro::Task<ApiResult<Doc>> task = m_docRemote.create(docForCreate(doc));
                result = co_await task;
                if (accepted(result) && !result.data())
                    result = ApiResultFailure<Doc>(
                        u"DocCreate: the server answered without the document"_s);
                if (accepted(result)) {
                    const Doc server = *result.data();
                    try {
                        m_docs.collection().database().write([&] {
                            relinkDocSettlements(doc.items, server.items);
                            m_docs.collection().remove(doc.id);
                        });
                    } catch (const std::exception &e) {
                        // Kept Added: its next create is answered with this one's result.
                        relinked = false;
                        result = ApiResultFailure<Doc>(QString::fromUtf8(e.what()));
                    }
                }
            } else if (doc.syncFlag == SyncFlag::Updated) {
                QCoro::Task<ApiResult<Doc>> task = m_docRemote.update(doc);
                result = co_await task;
            } else {
                if (isLocalId(doc.id)) {
                    result = ApiResultData<Doc>(doc);
                } else {
                    QCoro::Task<ApiResult<Doc>> task = m_docRemote.remove(doc.id);
                    result = co_await task;
                }
            }
            if (accepted(result) && doc.syncFlag != SyncFlag::Added) {
                const ApiResult<Doc> gone = m_docs.delByID(doc.id);
                if (gone.errorText() && !gone.errorText()->isEmpty())
                    result = gone;
            }
        } catch (const std::exception &e) {
            result = ApiResultFailure<Doc>(QString::fromUtf8(e.what()));
        }
        if (!accepted(result))
            reportSyncError(syncTexts::docFailed().str(),
                            describeDoc(doc) + u":"_s + errorMessageOf(result));
    }
    co_return relinked;
}

QCoro::Task<ApiResult<Settle>> OfflineSync::settlementForSync(Settle local) const
{
    ApiResult<Settle> result;
    if (local.syncFlag == SyncFlag::Updated && isTradeKind(local.type) && !isLocalId(local.id)) {
        QCoro::Task<ApiResult<Settle>> task = m_settleRemote.get(local.id);
        result = co_await task;
        if (accepted(result) && !result.data())
            co_return ApiResultFailure<Settle>(u"Settlement %1: not on the server"_s.arg(local.id));
        if (!accepted(result))
            co_return result;
        Settle merged = *result.data();
        for (const SettleItem &item : std::as_const(local.items)) {
            if (!holdsLine(merged.items, item))
                merged.items.append(item);
        }
        result = ApiResultData<Settle>(merged);
    } else {
        result = ApiResultData<Settle>(local);
    }
    Settle s = *result.data();
    if (s.type == TransType::Transfer || s.type == TransType::Capitals || !s.items.isEmpty())
        co_return result;
    TransListFilter filter;
    setTransListFilterKind(filter, s.type, s.refID);
    QCoro::Task<ApiResult<QList<Trans>>> task = TransRepository().list(filter);
    const ApiResult<QList<Trans>> lines = co_await task;
    if (!lines.data() || lines.data()->isEmpty())
        co_return ApiResultFailure<Settle>(
            u"Settlement %1: its reference has no journal lines"_s.arg(s.id));
    if (s.accountFromRef == 0)
        s.accountFromRef = lines.data()->first().accountRef;
    Trans line = lines.data()->first();
    for (const Trans &l : *lines.data()) {
        if (l.accountRef == s.accountFromRef) {
            line = l;
            break;
        }
    }
    SettleItem item;
    item.row = 0;
    item.docRef = s.id;
    item.trans = line;
    item.transactionRef = line.id;
    item.debtor = line.creditor > 0 ? line.creditor : line.creditorReserved;
    item.creditor = line.debtor > 0 ? line.debtor : line.debtorReserved;
    s.items.append(item);
    co_return ApiResultData<Settle>(s);
}

QCoro::Task<bool> OfflineSync::syncQueuedSettlements() const
{
    const SettlesLocalService &settles = m_orders.settles();
    const ApiResult<QList<Settle>> queued = settles.toSync();
    if (!queued.data()) {
        reportSyncError(syncTexts::settlementFailed().str(), errorMessageOf(queued));
        co_return false;
    }
    LocalDatabase &db = m_orders.database();
    const QString name = u"Settle"_s;
    for (const Settle &local : *queued.data()) {
        ApiResult<Settle> result;
        try {
            if (local.syncFlag == SyncFlag::Added) {
                std::optional<Settle> found;
                if (hasPushKey(db, name, local.id)) {
                    // Sent before: the server may hold it already.
                    QCoro::Task<ApiResult<Settle>> ask
                        = m_settleRemote.getByRef(local.type, local.refID);
                    const ApiResult<Settle> known = co_await ask;
                    if (!accepted(known))
                        throw std::runtime_error(errorMessageOf(known).toStdString());
                    found = known.data();
                }
                if (found) {
                    result = ApiResultData<Settle>(*found);
                } else {
                    pushKeyFor(db, name, local.id);
                    QCoro::Task<ApiResult<Settle>> build = settlementForSync(local);
                    result = co_await build;
                    if (accepted(result)) {
                        Settle sent = *result.data();
                        sent.id = 0;
                        QCoro::Task<ApiResult<Settle>> task = m_settleRemote.create(sent);
                        result = co_await task;
                    }
                }
            } else if (local.syncFlag == SyncFlag::Updated) {
                QCoro::Task<ApiResult<Settle>> build = settlementForSync(local);
                result = co_await build;
                if (accepted(result)) {
                    QCoro::Task<ApiResult<Settle>> task = m_settleRemote.update(*result.data());
                    result = co_await task;
                }
            } else if (isLocalId(local.id)) {
                result = ApiResultData<Settle>(local);
            } else {
                QCoro::Task<ApiResult<Settle>> task = m_settleRemote.remove(local.id);
                result = co_await task;
            }
            if (accepted(result)) {
                db.write([&] {
                    settles.collection().remove(local.id);
                    forgetPushKey(db, name, local.id);
                });
            }
        } catch (const std::exception &e) {
            result = ApiResultFailure<Settle>(QString::fromUtf8(e.what()));
        }
        if (!accepted(result))
            reportSyncError(syncTexts::settlementFailed().str(),
                            describeSettle(local) + u":"_s + errorMessageOf(result));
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
    QObject::connect(&connectionState().syncTrigger, &ObservableBool::changed, context, [] {
        [[maybe_unused]] QCoro::Task<void> run = runOfflineSync();
    });
}

} // namespace kv
