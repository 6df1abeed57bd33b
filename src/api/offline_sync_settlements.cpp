// The settlement step of the synchronisation: a new settlement is created under a reference of
// its own first, so a retry recognises it (by that reference and by what was sent), then moved
// to its real reference; updates and removals go by the server's id of each settlement.

#include "api/offline_sync.h"
#include "api/offline_sync_detail.h"

#include "api/accounting_operations.h"
#include "api/error_decoding.h"
#include "api/graphql_runner.h"
#include "api/offline_push.h"
#include "localdb/stores/push_keys.h"
#include "localdb/stores/sync_marks.h"

#include <QCoroTask>
#include <QRandomGenerator>

namespace kv {

using namespace Qt::StringLiterals;
using namespace syncDetail;

namespace {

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

// Whether the server's settlement under a create's own reference holds what that create sent:
// kind, reference, totals and lines.
bool holdsWhatWasSent(const Settle &server, TransType kind, const SettleSend &send)
{
    return server.type == kind && server.refID == -send.mark
        && near(server.sumDebtor, send.sentDebtor) && near(server.sumCreditor, send.sentCreditor)
        && server.items.size() == send.sentLines;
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
    for (qint64 *account : {&s.accountFromRef, &s.accountToRef}) {
        bool waiting = false;
        const qint64 customer = toServerAccount(db, *account, &waiting);
        if (waiting)
            return u"its customer %1 is not on the server yet"_s.arg(customer);
    }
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

QCoro::Task<ApiResult<Settle>> OfflineSync::settlementUnder(TransType kind, qint64 refID) const
{
    QCoro::Task<GraphQLResponse> ask
        = sendGraphQLRequest(u"SettlementByRef"_s, gql::settlementByRef(),
                             {{u"refTable"_s, enumIndex(kind)}, {u"refID"_s, refID}});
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
    const std::optional<Settle> read
        = value.isObject() ? settleFromJson(value.toObject(), &error) : std::nullopt;
    if (!read)
        co_return ApiResultFailure<Settle>(u"SettlementByRef: "_s + error);
    co_return ApiResultData<Settle>(*read);
}

QCoro::Task<std::optional<qint64>> OfflineSync::serverSettlementOf(const Settle &local) const
{
    LocalDatabase &db = m_orders.database();
    if (!isLocalId(local.id))
        co_return local.id;
    if (const std::optional<qint64> mapped = serverIdOf(db, idKinds::settle, local.id))
        co_return mapped;
    const std::optional<SettleSend> send = settleSendOf(db, local.id);
    if (!send)
        co_return std::nullopt; // never sent
    if (send->serverId != 0)
        co_return send->serverId;
    // Its create went and no answer came back: the server holds it under its own reference,
    // if at all.
    QCoro::Task<ApiResult<Settle>> ask = settlementUnder(local.type, -send->mark);
    const ApiResult<Settle> known = co_await ask;
    if (!accepted(known))
        throw std::runtime_error("the server's settlement of this one is not known: "
                                 + errorMessageOf(known).toStdString());
    const std::optional<Settle> found = known.data();
    if (found && !holdsWhatWasSent(*found, local.type, *send))
        throw std::runtime_error("the settlement under this one's own reference is not the one "
                                 "sent");
    if (!found)
        co_return std::nullopt;
    co_return found->id;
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
        // Kept before the first send: a retry looks for its own reference, which no other
        // settlement has, so the server's answer tells whether that send was stored.
        send = SettleSend {.id = local.id, .mark = newMark()};
    } else if (send->serverId == 0) {
        QCoro::Task<ApiResult<Settle>> ask = settlementUnder(wanted.type, -send->mark);
        const ApiResult<Settle> known = co_await ask;
        if (!accepted(known))
            co_return known;
        const std::optional<Settle> found = known.data();
        if (found && !holdsWhatWasSent(*found, wanted.type, *send)) {
            // Not what was sent: neither taken for it nor sent again over it.
            co_return ApiResultFailure<Settle>(
                u"the settlement %1 under this one's own reference is not the one sent"_s.arg(
                    found->id));
        }
        if (found) {
            send->serverId = found->id;
            keepSettleSend(db, *send);
        }
    }
    if (send->serverId != 0) {
        QCoro::Task<ApiResult<Settle>> move = moveHome();
        co_return co_await move;
    }
    Settle sent = wanted;
    sent.refID = -send->mark;
    // What this create sends, kept before it goes: a retry takes only a settlement holding it.
    send->sentDebtor = 0;
    send->sentCreditor = 0;
    for (const SettleItem &item : std::as_const(sent.items)) {
        send->sentDebtor += item.debtor;
        send->sentCreditor += item.creditor;
    }
    send->sentLines = sent.items.size();
    keepSettleSend(db, *send);
    QCoro::Task<ApiResult<Settle>> create = m_settleRemote.create(sent);
    ApiResult<Settle> made = co_await create;
    tally(made);
    if (!accepted(made))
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
    const auto watch = std::make_shared<EditWatch<Settle>>(rows);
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
            } else {
                // A settlement the server holds, also one whose create or move was never
                // confirmed here.
                QCoro::Task<std::optional<qint64>> find = serverSettlementOf(local);
                const std::optional<qint64> onServer = co_await find;
                if (onServer) {
                    QCoro::Task<ApiResult<Settle>> task = m_settleRemote.remove(*onServer);
                    result = co_await task;
                    tally(result);
                    if (answeredNotFound(result))
                        result = ApiResultData<Settle>(local);
                } else {
                    result = ApiResultData<Settle>(local); // the server never had it
                }
            }
            if (accepted(result)) {
                const std::optional<qint64> madeId
                    = local.syncFlag == SyncFlag::Added && result.data()
                    ? std::optional<qint64>(result.data()->id)
                    : std::nullopt;
                deferMark([&db, rows, watch, local, madeId] {
                    const std::optional<bool> same = watch->storedAs(local);
                    if (madeId)
                        keepServerId(db, idKinds::settle, local.id, *madeId);
                    if (same && !*same) {
                        // Edited while it was on its way: the edit goes next run.
                        Settle edited = *rows.get(local.id);
                        if (edited.syncFlag == SyncFlag::Added)
                            edited.syncFlag = SyncFlag::Updated;
                        rows.put(edited);
                    } else if (!same && madeId) {
                        // Removed here while it was on its way: the server's goes too.
                        Settle gone = local;
                        gone.syncFlag = SyncFlag::Deleted;
                        rows.put(gone);
                    } else {
                        rows.remove(local.id);
                    }
                    forgetSettleSend(db, local.id);
                    forgetPushKey(db, u"Settle"_s, local.id);
                    watch->marked();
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

} // namespace kv
