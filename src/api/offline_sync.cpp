#include "api/offline_sync.h"

#include "api/customer_repository.h"
#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "api/accounting_operations.h"
#include "api/graphql_runner.h"
#include "core/number_format.h"
#include "localdb/stores/push_keys.h"
#include "localdb/stores/sync_marks.h"
#include "models/inout.h"
#include "models/trans_type.h"
#include "platform/log/logger.h"

#include <QCoroTask>
#include <QRandomGenerator>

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

bool isTradeKind(TransType kind)
{
    switch (kind) {
    case TransType::PreSell:
    case TransType::Sell:
    case TransType::Buy:
    case TransType::RevertSell:
    case TransType::RevertBuy:
        return true;
    default:
        return false;
    }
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

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

// Whether the server's settlement is the one sent: kind, reference, totals and lines.
bool sameSettlement(const Settle &server, const Settle &sent)
{
    if (server.type != sent.type || server.refID != sent.refID
        || server.items.size() != sent.items.size())
        return false;
    double debtor = 0;
    double creditor = 0;
    QList<SettleItem> left = server.items;
    for (const SettleItem &item : sent.items) {
        debtor += item.debtor;
        creditor += item.creditor;
        const auto it = std::find_if(left.begin(), left.end(), [&](const SettleItem &i) {
            return i.transactionRef == item.transactionRef && near(i.debtor, item.debtor)
                && near(i.creditor, item.creditor);
        });
        if (it == left.end())
            return false;
        left.erase(it);
    }
    return near(server.sumDebtor, debtor) && near(server.sumCreditor, creditor);
}

// The lines a document sends, in the order sent: all for kind Customer, else from and to.
QList<Trans> sentLines(const Doc &doc)
{
    return doc.type == TransType::Customer ? doc.items : QList<Trans> {doc.from, doc.to};
}

bool sameLine(const Trans &a, const Trans &b)
{
    return a.accountRef == b.accountRef && near(a.debtor, b.debtor) && near(a.creditor, b.creditor);
}

Doc docForCreate(Doc doc)
{
    doc.id = 0;
    auto clear = [](Trans &line) {
        line.docRef = 0;
        // The server makes lines of its own; a local id is not for it.
        if (isLocalId(line.id))
            line.id = 0;
    };
    for (Trans &line : doc.items)
        clear(line);
    clear(doc.from);
    clear(doc.to);
    return doc;
}

// The collection whose ids a settlement's reference names, by its kind.
QStringView refKindOf(TransType kind)
{
    if (isTradeKind(kind))
        return idKinds::order;
    if (kind == TransType::Customer)
        return idKinds::customer;
    return idKinds::doc;
}

// Rewrites what a settlement names to the server's ids; a text when something it names is not
// on the server yet.
QString toServerIds(LocalDatabase &db, Settle &s)
{
    s.refID = toServerId(db, refKindOf(s.type), s.refID);
    for (SettleItem &item : s.items)
        item.transactionRef = toServerId(db, idKinds::docLine, item.transactionRef);
    if (isLocalId(s.refID))
        return u"its reference %1 is not on the server yet"_s.arg(s.refID);
    for (const SettleItem &item : std::as_const(s.items)) {
        if (isLocalId(item.transactionRef))
            return u"its journal line %1 is not on the server yet"_s.arg(item.transactionRef);
    }
    return {};
}

// The last look before a settlement goes: a text when it still names an id of this database.
QString localIdIn(const Settle &s)
{
    for (const qint64 id : {s.id, s.refID, s.accountFromRef, s.accountToRef}) {
        if (isLocalId(id))
            return u"it names %1, which is not on the server yet"_s.arg(id);
    }
    for (const SettleItem &item : s.items) {
        for (const qint64 id : {item.id, item.docRef, item.transactionRef}) {
            if (isLocalId(id))
                return u"a line names %1, which is not on the server yet"_s.arg(id);
        }
    }
    return {};
}

// A create's lines belong to no header yet and have no ids of their own.
Settle settlementForCreate(Settle s)
{
    s.id = 0;
    for (SettleItem &item : s.items) {
        item.id = 0;
        item.docRef = 0;
    }
    return s;
}

qint64 newMark()
{
    return QRandomGenerator::global()->bounded(1, std::numeric_limits<int>::max());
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

template<typename T> void OfflineSync::tally(const ApiResult<T> &result) const
{
    ++m_sends;
    if (accepted(result) || (result.exception() && !result.exception()->graphqlErrors.isEmpty()))
        ++m_answered;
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
        QCoro::Task<bool> docs = syncQueuedDocs();
        co_await docs;
        QCoro::Task<bool> settles = syncQueuedSettlements();
        co_await settles;
        // Visits and tracking points made in the field; a visit names the customer's server id.
        LocalDatabase &db = m_orders.database();
        PushOperations<Visit> visitOps = RecordRemoteSource<Visit>(visitOperations()).pushOperations();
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
            m_sends += report->sent + int(report->failures.size());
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
    // Whatever was refused (the notices tell): the server answered, so the run is complete.
    if (finished && connectionState().serverReachable.value() && (m_sends == 0 || m_answered > 0))
        connectionState().currentSyncState = SyncState::ONLINE;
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
    // Removes the invoice (and its line) only when it is still the version that was sent.
    auto markSent = [&](bool withSettlement) {
        db.write([&] {
            const std::optional<Order> now = rows.get(order.id);
            if (now && !storedAlike(rows, *now, order))
                return;
            m_orders.removeOrThrow(order, withSettlement);
        });
    };
    try {
        const qint64 customer = toServerId(db, idKinds::customer, order.customerRef);
        if (const auto pending = m_orders.pendingRelink(order.id)) {
            // Accepted before; only the move of its settlement is left.
            result = finishOrderCreate(order, *pending);
        } else if (order.syncFlag != SyncFlag::Deleted && isLocalId(customer)) {
            result = ApiResultFailure<Order>(
                u"its customer %1 is not on the server yet"_s.arg(customer));
        } else if (order.syncFlag == SyncFlag::Added) {
            QCoro::Task<ApiResult<Order>> task = m_orderRemote.create(order);
            result = co_await task;
            tally(result);
            if (accepted(result) && !result.data())
                result = ApiResultFailure<Order>(
                    u"OrderCreate: the server answered without the order"_s);
            if (accepted(result)) {
                const OrderRelink relink {order.id, result.data()->id, result.data()->docRef};
                db.write([&] {
                    Collection<OrderRelink>(db, u"OrderRelink").put(relink);
                    keepServerId(db, idKinds::order, order.id, relink.serverId);
                    // An edit made meanwhile stays queued, as an update of the server's.
                    const std::optional<Order> now = rows.get(order.id);
                    const bool edited = now && !storedAlike(rows, *now, order);
                    Order done = edited ? *now : order;
                    done.syncFlag = edited ? SyncFlag::Updated : SyncFlag::NON;
                    rows.put(done);
                });
                order.syncFlag = SyncFlag::NON;
                const ApiResult<Order> moved = finishOrderCreate(order, relink);
                if (!accepted(moved))
                    result = moved;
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
            if (!serverId) {
                // The server never had it.
                result = ApiResultData<Order>(order);
            } else {
                QCoro::Task<ApiResult<Order>> task = m_orderRemote.remove(*serverId);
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
        if (std::none_of(lines.cbegin(), lines.cend(), [&](const Trans &l) { return l.id == t.id; }))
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
    bool relinked = true;
    for (const Doc &doc : *queued.data()) {
        ApiResult<Doc> result;
        const std::optional<qint64> serverId
            = isLocalId(doc.id) ? serverIdOf(db, idKinds::doc, doc.id) : doc.id;
        // Removes the document only when it is still the version that was sent.
        auto markSent = [&] {
            db.write([&] {
                const std::optional<Doc> now = rows.get(doc.id);
                if (!now || storedAlike(rows, *now, doc))
                    rows.remove(doc.id);
            });
        };
        try {
            if (doc.syncFlag == SyncFlag::Added) {
                QCoro::Task<ApiResult<Doc>> task = m_docRemote.create(docForCreate(doc));
                result = co_await task;
                tally(result);
                if (accepted(result) && !result.data())
                    result = ApiResultFailure<Doc>(
                        u"DocCreate: the server answered without the document"_s);
                if (accepted(result)) {
                    const Doc server = *result.data();
                    try {
                        db.write([&] {
                            relinkDocSettlements(doc, server.items);
                            keepServerId(db, idKinds::doc, doc.id, server.id);
                            const std::optional<Doc> now = rows.get(doc.id);
                            if (now && !storedAlike(rows, *now, doc)) {
                                // Edited meanwhile: the edit goes as an update of the server's.
                                Doc edited = *now;
                                edited.syncFlag = SyncFlag::Updated;
                                rows.put(edited);
                            } else {
                                rows.remove(doc.id);
                            }
                        });
                    } catch (const std::exception &e) {
                        // Kept Added: its next create is answered with this one's result. Its
                        // settlements wait with it; the others go.
                        relinked = false;
                        for (const Trans &line : doc.items) {
                            for (const Pairint &pair : line.settleLocal.value_or(QList<Pairint>()))
                                m_heldSettles.insert(pair.key);
                        }
                        result = ApiResultFailure<Doc>(QString::fromUtf8(e.what()));
                    }
                }
            } else if (doc.syncFlag == SyncFlag::Updated) {
                Doc sent = doc;
                sent.id = serverId.value_or(doc.id);
                if (isLocalId(sent.id))
                    throw std::runtime_error("the document is not on the server yet");
                QCoro::Task<ApiResult<Doc>> update = m_docRemote.update(sent);
                result = co_await update;
                tally(result);
                if (accepted(result))
                    markSent();
            } else {
                if (!serverId) {
                    result = ApiResultData<Doc>(doc);
                } else {
                    QCoro::Task<ApiResult<Doc>> task = m_docRemote.remove(*serverId);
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
    }
    co_return relinked;
}

QCoro::Task<ApiResult<Settle>> OfflineSync::settlementForSync(Settle local) const
{
    ApiResult<Settle> result;
    if (local.syncFlag == SyncFlag::Updated && isTradeKind(local.type) && !isLocalId(local.id)) {
        QCoro::Task<ApiResult<Settle>> task = m_settleRemote.get(local.id);
        result = co_await task;
        tally(result);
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
    // A settlement not yet on the server has no id the server could take.
    item.docRef = isLocalId(s.id) ? 0 : s.id;
    item.trans = line;
    item.transactionRef = line.id;
    item.debtor = line.creditor > 0 ? line.creditor : line.creditorReserved;
    item.creditor = line.debtor > 0 ? line.debtor : line.debtorReserved;
    s.items.append(item);
    co_return ApiResultData<Settle>(s);
}

QCoro::Task<ApiResult<Settle>> OfflineSync::sendNewSettlement(const Settle &local) const
{
    LocalDatabase &db = m_orders.database();
    QCoro::Task<ApiResult<Settle>> build = settlementForSync(local);
    ApiResult<Settle> built = co_await build;
    if (!accepted(built))
        co_return built;
    const Settle wanted = settlementForCreate(*built.data());
    if (const QString held = localIdIn(wanted); !held.isEmpty())
        co_return ApiResultFailure<Settle>(held);
    std::optional<SettleSend> send = settleSendOf(db, local.id);
    // What the server holds for the reference the create goes under: a settlement, none (the
    // data is empty), or a failure.
    auto lookUp = [&](qint64 refID) -> QCoro::Task<ApiResult<Settle>> {
        QCoro::Task<GraphQLResponse> ask = sendGraphQLRequest(
            u"SettlementByRef"_s, gql::settlementByRef(),
            {{u"refTable"_s, enumIndex(wanted.type)}, {u"refID"_s, refID}});
        const GraphQLResponse answer = co_await ask;
        ++m_sends;
        if (answer.exception) {
            if (!answer.exception->graphqlErrors.isEmpty())
                ++m_answered;
            co_return ApiResultError<Settle>(*answer.exception);
        }
        ++m_answered;
        const QJsonValue value = answer.data ? answer.data->value(u"SettlementByRef"_s)
                                             : QJsonValue(QJsonValue::Undefined);
        if (value.isNull())
            co_return ApiResultData<Settle>(std::nullopt);
        QString error;
        const std::optional<Settle> read = value.isObject()
            ? settleFromJson(value.toObject(), &error)
            : std::nullopt;
        if (!read)
            co_return ApiResultFailure<Settle>(u"SettlementByRef: "_s + error);
        co_return ApiResultData<Settle>(*read);
    };
    // Under its mark, once the server's id is known: moved to its real reference.
    auto moveHome = [&]() -> QCoro::Task<ApiResult<Settle>> {
        Settle moved = wanted;
        moved.id = send->serverId;
        for (SettleItem &item : moved.items)
            item.docRef = send->serverId;
        QCoro::Task<ApiResult<Settle>> task = m_settleRemote.update(moved);
        ApiResult<Settle> done = co_await task;
        tally(done);
        co_return done;
    };
    if (!send) {
        QCoro::Task<ApiResult<Settle>> ask = lookUp(wanted.refID);
        const ApiResult<Settle> before = co_await ask;
        if (!accepted(before))
            co_return before;
        const qint64 prior = before.data() ? before.data()->id : 0;
        send = SettleSend {local.id, prior, prior != 0 ? newMark() : 0, 0, SyncFlag::NON};
        // Kept before the send: a retry knows what was there without it.
        keepSettleSend(db, *send);
    } else if (send->serverId == 0) {
        const qint64 refID = send->mark != 0 ? -send->mark : wanted.refID;
        QCoro::Task<ApiResult<Settle>> ask = lookUp(refID);
        const ApiResult<Settle> known = co_await ask;
        if (!accepted(known))
            co_return known;
        Settle expected = wanted;
        expected.refID = refID;
        const std::optional<Settle> found = known.data();
        if (found && found->id != send->priorId && sameSettlement(*found, expected)) {
            if (send->mark == 0)
                co_return ApiResultData<Settle>(*found); // the first send was stored
            send->serverId = found->id;
            keepSettleSend(db, *send);
        } else if (found && send->mark == 0) {
            // Another settlement came for the reference meanwhile: whether the first send was
            // stored cannot be told, so it is neither sent again nor dropped.
            co_return ApiResultFailure<Settle>(
                u"the settlement %1 of this reference is not the one sent; not confirmed"_s.arg(
                    found->id));
        }
    }
    if (send->serverId != 0) {
        QCoro::Task<ApiResult<Settle>> move = moveHome();
        co_return co_await move;
    }
    Settle sent = wanted;
    if (send->mark != 0)
        sent.refID = -send->mark;
    QCoro::Task<ApiResult<Settle>> create = m_settleRemote.create(sent);
    ApiResult<Settle> made = co_await create;
    tally(made);
    if (!accepted(made) || send->mark == 0)
        co_return made;
    if (!made.data())
        co_return ApiResultFailure<Settle>(u"SettlementCreate: the server answered without it"_s);
    send->serverId = made.data()->id;
    keepSettleSend(db, *send);
    QCoro::Task<ApiResult<Settle>> move = moveHome();
    co_return co_await move;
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
    const Collection<Settle> rows = settles.collection();
    for (const Settle &local : *queued.data()) {
        ApiResult<Settle> result;
        const std::optional<qint64> serverId
            = isLocalId(local.id) ? serverIdOf(db, idKinds::settle, local.id) : local.id;
        try {
            Settle named = local;
            const QString held = m_heldSettles.contains(local.id)
                ? u"its document could not be pointed at the server's lines"_s
                : (local.syncFlag == SyncFlag::Deleted ? QString() : toServerIds(db, named));
            if (!held.isEmpty()) {
                result = ApiResultFailure<Settle>(held);
            } else if (local.syncFlag == SyncFlag::Added) {
                QCoro::Task<ApiResult<Settle>> task = sendNewSettlement(named);
                result = co_await task;
            } else if (local.syncFlag == SyncFlag::Updated) {
                named.id = serverId.value_or(local.id);
                if (isLocalId(named.id))
                    throw std::runtime_error("the settlement is not on the server yet");
                QCoro::Task<ApiResult<Settle>> build = settlementForSync(named);
                result = co_await build;
                if (accepted(result) && !localIdIn(*result.data()).isEmpty())
                    result = ApiResultFailure<Settle>(localIdIn(*result.data()));
                if (accepted(result)) {
                    QCoro::Task<ApiResult<Settle>> task = m_settleRemote.update(*result.data());
                    result = co_await task;
                    tally(result);
                }
            } else if (!serverId) {
                result = ApiResultData<Settle>(local);
            } else {
                QCoro::Task<ApiResult<Settle>> task = m_settleRemote.remove(*serverId);
                result = co_await task;
                tally(result);
                if (answeredNotFound(result))
                    result = ApiResultData<Settle>(local);
            }
            if (accepted(result)) {
                const std::optional<qint64> madeId
                    = local.syncFlag == SyncFlag::Added && result.data()
                    ? std::optional<qint64>(result.data()->id)
                    : std::nullopt;
                db.write([&] {
                    const std::optional<Settle> now = rows.get(local.id);
                    if (madeId)
                        keepServerId(db, idKinds::settle, local.id, *madeId);
                    if (now && !storedAlike(rows, *now, local)) {
                        // Edited while it was on its way: the edit goes next run.
                        Settle edited = *now;
                        if (edited.syncFlag == SyncFlag::Added)
                            edited.syncFlag = SyncFlag::Updated;
                        rows.put(edited);
                    } else {
                        rows.remove(local.id);
                    }
                    forgetSettleSend(db, local.id);
                    forgetPushKey(db, u"Settle"_s, local.id);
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
