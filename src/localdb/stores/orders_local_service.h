#pragma once

// The invoices kept locally: made while the server could not be reached, or while the
// ordersQueue preference sends them here first. An invoice is stored with its customer
// journal line and its settlement, all three in one transaction.

#include "localdb/stores/accounting_stores.h"
#include "localdb/stores/settle_doc_stores.h"
#include "models/list_filters.h"
#include "models/order.h"

namespace kv {

// An invoice the server has accepted whose local settlement has not yet been moved to the
// server's ids (the move failed or was cut off). Kept until the move is done, so the
// synchronisation retries the move alone and never creates the invoice again.
struct OrderRelink
{
    qint64 id = 0; // the invoice's local id
    qint64 serverId = 0;
    qint64 serverDocRef = 0; // the server's settlement of the invoice
    SyncFlag syncFlag = SyncFlag::Added; // counts as waiting to be sent
};
const CollectionSchema<OrderRelink> &orderRelinkSchema();

// The settlement of an invoice: one line settling the invoice's journal line, the remaining
// amount as debtor, as creditor for Buy and RevertSell. Flag NON.
Settle settlementFromOrder(const Order &order, const Trans &line);

class OrdersLocalService : private LocalStore<Order>
{
public:
    explicit OrdersLocalService(LocalDatabase *db = nullptr)
        : LocalStore<Order>(QStringLiteral("Order"), db)
        , m_transs(db)
        , m_settles(db)
        , m_db(db)
    {
    }

    // One page in id order; no filter condition applies.
    ApiResult<QList<Order>> gets(int page, int take) const
    {
        return LocalStore<Order>::gets(page, take);
    }
    // The filter's page of the invoices it selects, as the server's orders list gives them:
    // its customer, visitor, types, status and date range (bounds only when its kind is not
    // all), newest first; none removed here and waiting to tell the server.
    ApiResult<QList<Order>> gets(const OrderListFilter &filter) const;
    using LocalStore<Order>::get;
    using LocalStore<Order>::delByID;
    using LocalStore<Order>::count;
    using LocalStore<Order>::collection;

    // A new invoice (id 0) takes the next local id and change false; its journal line and
    // settlement are stored with it and their ids written into transID and docRef. One
    // transaction: on any failure nothing is stored. The sync flag is the caller's.
    ApiResult<Order> add(Order order) const;
    // Added stays Added, anything else becomes Updated; the invoice and its journal line in
    // one transaction. `offlineMode` is accepted and not used.
    ApiResult<Order> update(Order order, bool offlineMode = true) const;
    // Removes the invoice, its journal line and, with `withSettlement`, its settlement, in one
    // transaction. The result is delByID's.
    ApiResult<Order> localRemoveOrder(const Order &order, bool withSettlement) const;
    // The same inside the caller's transaction; throws on a database failure.
    void removeOrThrow(const Order &order, bool withSettlement) const;
    // Added: removed with its line and settlement; otherwise kept, Deleted.
    ApiResult<Order> delSafe(Order order) const;
    // An invoice made here that the server may already hold: its line and settlement, which
    // never left this machine, go; the invoice stays, Deleted, until the server is told.
    ApiResult<Order> keepRemovalForServer(Order order) const;
    // Queued invoices and those waiting for their settlement to move, in id order.
    ApiResult<QList<Order>> toSync() const;

    std::optional<OrderRelink> pendingRelink(qint64 orderId) const;
    const TranssLocalService &transs() const { return m_transs; }
    const SettlesLocalService &settles() const { return m_settles; }
    LocalDatabase &database() const;

private:
    TranssLocalService m_transs;
    SettlesLocalService m_settles;
    LocalDatabase *m_db;
};

} // namespace kv
