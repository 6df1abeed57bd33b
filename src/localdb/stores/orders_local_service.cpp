/*
 * Stores each invoice together with its customer journal line and settlement, and keeps the three
 * in step when it is added, changed or removed. Work on several records runs inside one write on
 * the invoice's database, and a failed step is turned into an exception so that the whole write is
 * undone. Ids flow one way: the invoice's id goes into the line and the settlement, and their ids
 * come back into transID and docRef. Invoices whose settlement still has to move to the server's
 * ids are tracked by OrderRelink rows and join the queue in toSync.
 */
#include "localdb/stores/orders_local_service.h"

#include "localdb/stores/removable_store.h"

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// A result of a store call made inside a transaction: its data, or a throw that rolls the
// transaction back.
template<typename T> T dataOrThrow(const ApiResult<T> &result)
{
    // The inner stores report failure in their result instead of throwing; ignoring that result
    // would let the write commit an invoice without its line or settlement.
    if (!result.data() || !apiResultHasNoError(result))
        throw std::runtime_error(
            result.errorText().value_or(u"local store failure"_s).toStdString());
    return *result.data();
}

} // namespace

const CollectionSchema<OrderRelink> &orderRelinkSchema()
{
    using R = OrderRelink;
    // Built on the first call and shared afterwards, so the returned reference stays valid for the
    // life of the program.
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"OrderRelink"_s);
        s.fields = {field(u"serverId"_s, &R::serverId, codec::longValue(0)),
                    field(u"serverDocRef"_s, &R::serverDocRef, codec::longValue(0)),
                    field(u"syncFlag"_s, &R::syncFlag, codec::enumValue(SyncFlag::Added))};
        s.sentBySync = true;
        return s;
    }();
    return schema;
}

// The order and the line must already have their ids, because the settlement copies both as
// references; add therefore stores the line first.
Settle settlementFromOrder(const Order &order, const Trans &line)
{
    SettleItem item;
    item.row = 1;
    item.transactionRef = line.id;
    item.trans = line;
    // Goods in (a purchase, a customer's return) leave the remainder on the debtor side;
    // every other kind on the creditor side.
    const bool goodsIn = order.type == TransType::Buy || order.type == TransType::RevertSell;
    (goodsIn ? item.debtor : item.creditor) = order.remainAmount;
    Settle s = createSettle({.date = order.date,
                             .type = order.type,
                             .refID = order.id,
                             .accountFromRef = line.accountRef,
                             .items = QList<SettleItem> {item}});
    // With a single item, the totals are simply that item's two amounts.
    s.sumDebtor = item.debtor;
    s.sumCreditor = item.creditor;
    s.syncFlag = SyncFlag::NON;
    return s;
}

ApiResult<QList<Order>> OrdersLocalService::gets(const OrderListFilter &f) const
{
    Query q;
    q.where(notRemovedLocally());
    if (f.customerRef != 0)
        q.where(Condition::equal(u"customerRef"_s, f.customerRef));
    if (f.visitorRef != 0)
        q.where(Condition::equal(u"visitorRef"_s, f.visitorRef));
    if (!f.typeRefs.isEmpty()) {
        QVariantList kinds;
        for (const TransType t : f.typeRefs)
            kinds << qint64(enumIndex(t));
        q.where(Condition::anyOf(u"type"_s, kinds));
    }
    // The status is optional, so a present 0 is searched as a status id, unlike the references
    // above, where 0 means any.
    if (f.statusId)
        q.where(Condition::equal(u"orderStatus"_s, *f.statusId).inEmbedded(u"id"_s));
    // A range of kind all ignores its bounds; otherwise each bound present is inclusive.
    if (f.dateRange.type != DateRangeType::all) {
        if (f.dateRange.from)
            q.where({Condition::Op::GreaterOrEqual, u"date"_s, {},
                     {f.dateRange.from->toUSecsSinceEpoch()}, {}});
        if (f.dateRange.to)
            q.where({Condition::Op::LessOrEqual, u"date"_s, {},
                     {f.dateRange.to->toUSecsSinceEpoch()}, {}});
    }
    // The server's order: the newest first, invoices of one moment by id.
    q.orderBy(u"date"_s, true).orderBy(u"id"_s);
    return LocalStore<Order>::gets(int(f.page), int(f.take), std::move(q));
}

// A store made without a database uses the shared one; the reference is borrowed in both cases.
LocalDatabase &OrdersLocalService::database() const
{
    return m_db ? *m_db : localDatabase();
}

ApiResult<Order> OrdersLocalService::add(Order order) const
{
    return guard<Order>([&] {
        const Collection<Order> c = collection();
        c.database().write([&] {
            // The id must be drawn before the line and settlement are built, as both refer to the
            // invoice by it. An invoice that arrives with an id keeps it, and its change mark too.
            if (order.id == 0) {
                order.id = c.nextId();
                order.change = false;
            }
            // A key the caller has already set is kept, so an invoice stored again does not change
            // its identity.
            if (order.idempotencyKey.isEmpty())
                order.idempotencyKey = UniqueKey2::newText();
            const Trans line = dataOrThrow(m_transs.add(orderToCustomerTrans(order)));
            const Settle settle = dataOrThrow(m_settles.add(settlementFromOrder(order, line)));
            order.transID = line.id;
            order.docRef = settle.id;
            // The invoice is put last, once transID and docRef are known, so a single put stores
            // it complete. The lambda works on the method's own copy, which is why the result
            // carries the new ids.
            c.put(order);
        });
        return ApiResultData<Order>(order);
    });
}

ApiResult<Order> OrdersLocalService::update(Order order, bool /*offlineMode*/) const
{
    // An Added invoice must not turn into Updated: delSafe relies on the flag to know that it can
    // be removed here outright.
    order.syncFlag = order.syncFlag == SyncFlag::Added ? SyncFlag::Added : SyncFlag::Updated;
    return guard<Order>([&] {
        const Collection<Order> c = collection();
        c.database().write([&] {
            // Only the stored copy has its change mark cleared; the returned invoice keeps the
            // mark the caller gave it.
            Order stored = order;
            stored.change = false;
            c.put(stored);
            dataOrThrow(m_transs.update(orderToCustomerTrans(order)));
        });
        return ApiResultData<Order>(order);
    });
}

// There is no guard here, so exceptions reach the caller and can undo a larger transaction around
// this call. The line and settlement are found through the order passed in, not the stored row, so
// its references must be current.
void OrdersLocalService::removeOrThrow(const Order &order, bool withSettlement) const
{
    const Collection<Order> c = collection();
    c.database().write([&] {
        const Trans line = orderToCustomerTrans(order);
        const ApiResult<Trans> lineGone = m_transs.remove(line);
        // A line that is not there is no failure; a database error is.
        if (lineGone.errorText() && !lineGone.errorText()->isEmpty())
            throw std::runtime_error(lineGone.errorText()->toStdString());
        if (withSettlement && order.docRef != 0) {
            // A settlement that is already gone is passed over, so the rest of the removal still
            // goes through.
            if (const auto settle = m_settles.collection().get(order.docRef))
                m_settles.collection().remove(settle->id);
        }
        c.remove(order.id);
        // Without its invoice a pending relink has nothing left to move, so it goes in the same
        // transaction.
        Collection<OrderRelink>(c.database(), u"OrderRelink").remove(order.id);
    });
}

ApiResult<Order> OrdersLocalService::localRemoveOrder(const Order &order, bool withSettlement) const
{
    return guard<Order>([&] {
        const Collection<Order> c = collection();
        // Whether the invoice was stored has to be read before the removal. The removal runs in
        // either case, so a leftover line or settlement is cleared even when the answer is a
        // failure.
        const bool existed = c.get(order.id).has_value();
        removeOrThrow(order, withSettlement);
        Order removed;
        removed.id = order.id;
        if (!existed)
            return ApiResultFailure<Order>(QString(), ActionType::NON, removed);
        return ApiResultData<Order>(removed);
    });
}

ApiResult<Order> OrdersLocalService::delSafe(Order order) const
{
    // An Added invoice exists only here, so nothing has to be told to the server and its
    // settlement can go as well.
    if (order.syncFlag == SyncFlag::Added)
        return localRemoveOrder(order, true);
    return LocalStore<Order>::delSafe(order);
}

ApiResult<QList<Order>> OrdersLocalService::toSync() const
{
    return guard<QList<Order>>([&] {
        const Collection<Order> c = collection();
        QList<Order> rows = c.find(queuedRowsQuery());
        const Collection<OrderRelink> relinks(c.database(), u"OrderRelink");
        for (const OrderRelink &r : relinks.find()) {
            // Only invoices flagged NON are added, since one with another flag is already in the
            // queue and would appear twice. With 4 and 9 queued and relinks for 4 and 7, where 7
            // is NON, the result is 4, 7, 9. A relink whose invoice is gone is skipped.
            if (auto o = c.get(r.id); o && o->syncFlag == SyncFlag::NON)
                rows.append(*o);
        }
        // Relinked invoices were appended after the queued ones, so the merged list has to be
        // sorted again by id.
        std::sort(rows.begin(), rows.end(),
                  [](const Order &a, const Order &b) { return a.id < b.id; });
        return ApiResultData<QList<Order>>(rows);
    });
}

// Nullopt means that no settlement move is waiting for the invoice; a database error is thrown to
// the caller.
std::optional<OrderRelink> OrdersLocalService::pendingRelink(qint64 orderId) const
{
    return Collection<OrderRelink>(database(), u"OrderRelink").get(orderId);
}

} // namespace kv
