#pragma once

// The offline synchronisation: sends the invoices, journal documents and settlements made or
// changed while the server could not be reached, in that order, one record at a time. Each
// record the server accepts leaves the local database; each one it refuses stays queued and
// is reported, and the others go on.
//
// Nothing is sent twice and nothing is lost, wherever a run is cut off:
// - every invoice and document create carries the idempotency key made with the record, so a
//   create whose answer was lost is answered with the first result when it is sent again;
// - an accepted invoice create is recorded (flag cleared, server ids kept) before its
//   settlement is moved to the server's ids; a move cut off is retried on its own;
// - the server's lookup by reference answers one settlement, whichever it holds first, so a
//   new settlement goes under a reference of its own first (kept with the row before the first
//   send; no other settlement has it), and a retry takes only the settlement the lookup then
//   answers and only when it holds what was sent (kind, totals, lines); once its id is known it
//   is moved to its real reference. An unconfirmed settlement is never dropped;
// - a record and the local changes that follow its acceptance are one transaction, and the
//   server's id of each record made here is kept with it, so every later record (of this run or
//   a later one) names the server's id, never the local one;
// - the mark of a record is made only on the version that was sent: a record edited meanwhile
//   stays queued as Updated and goes in the next run.
// A record that cannot be sent is reported with its reason and stays queued; every other
// record and kind still goes. A run in which the server answered ends ONLINE.

#include "api/accounting_repositories.h"
#include "api/order_repository.h"
#include "core/texts.h"
#include "platform/state/notifier.h"

#include <memory>

#include <QCoroTask>
#include <QSet>

namespace kv {

struct SyncNotice
{
    QString title;
    QString message;
    bool operator==(const SyncNotice &) const = default;
};

// The last notice of the synchronisation (the message area shows it).
Notifier<SyncNotice> &syncNotices();
// Logs "<title>: <message>" at the error level and publishes the pair.
void reportSyncError(const QString &title, const QString &message);

// The notice titles, in the language of the moment.
namespace syncTexts {
Tr start();
Tr success();
Tr orderFailed();
Tr docFailed();
Tr settlementFailed();
} // namespace syncTexts

// True while a run is in progress (process-wide).
bool offlineSyncRunning();

namespace syncDetail {
template<typename R> class EditWatch;
}

class OfflineSync
{
public:
    explicit OfflineSync(OrdersLocalService orders = OrdersLocalService(),
                         DocsLocalService docs = DocsLocalService())
        : m_orders(std::move(orders))
        , m_docs(std::move(docs))
    {
    }

    // One run: nothing while the server cannot be reached or another run is going on.
    // SYNCING while it runs; ONLINE after a complete run.
    QCoro::Task<void> syncQueuedChanges() const;
    QCoro::Task<bool> syncQueuedOrders() const;
    // Sends one invoice by its flag; the result carries the server's invoice on success.
    QCoro::Task<ApiResult<Order>> syncQueuedOrder(Order order) const;
    // A document whose settlements cannot be pointed at its server lines stays queued, and
    // only those settlements wait; the other documents and settlements still go.
    QCoro::Task<bool> syncQueuedDocs() const;
    QCoro::Task<bool> syncQueuedSettlements() const;
    // The settlement to send: an Added one from the local row, an Updated trade settlement
    // from the server's; completed with a line settling its reference when it has none.
    QCoro::Task<ApiResult<Settle>> settlementForSync(Settle local) const;

    // Inside the caller's transaction: the local settlement lines that settle a line of the
    // document point at the server line made from that very line (the lines sent, in the order
    // sent, checked by account and amounts). Throws when a line has no server counterpart.
    void relinkDocSettlements(const Doc &local, const QList<Trans> &serverLines) const;

private:
    ApiResult<Order> finishOrderCreate(const Order &local, const OrderRelink &relink) const;
    QCoro::Task<ApiResult<Settle>> sendNewSettlement(const Settle &local) const;
    // What the server holds under this reference: a settlement, none (no data), or a failure.
    QCoro::Task<ApiResult<Settle>> settlementUnder(TransType kind, qint64 refID) const;
    // The server's id of a settlement to remove, none when the server never got it; throws when
    // the server cannot tell.
    QCoro::Task<std::optional<qint64>> serverSettlementOf(const Settle &local) const;
    // The local marks of records the server accepted (removed, moved to the server's ids, kept
    // as an update when edited meanwhile), committed together at the end of each step: every
    // send is answered alike when it comes again, so a mark lost with a cut-off run only has its
    // record sent once more. Outside a run a mark is made at once.
    void deferMark(std::function<void()> mark) const;
    void flushMarks() const;
    template<typename T> void tally(const ApiResult<T> &result) const
    {
        ++m_sends;
        if (apiResultHasNoError(result)
            || (result.exception() && !result.exception()->graphqlErrors.isEmpty()))
            ++m_answered;
    }

    OrdersLocalService m_orders;
    DocsLocalService m_docs;
    OrderRemoteSource m_orderRemote;
    DocRemoteSource m_docRemote;
    SettlementRemoteSource m_settleRemote;
    // Of the run going on: settlements that wait for a document of theirs, and how many sends
    // the server answered (a refusal is an answer).
    mutable QSet<qint64> m_heldSettles;
    // The customers whose balances the invoices and documents sent moved on the server (server
    // ids), until the device's copy of each is read again.
    mutable QSet<qint64> m_customersMoved;
    mutable QList<std::function<void()>> m_marks;
    // Whether the invoices the orders step read are still stored as read, at their marks.
    mutable std::shared_ptr<syncDetail::EditWatch<Order>> m_orderWatch;
    mutable int m_sends = 0;
    mutable int m_answered = 0;
};

// One run of the process's synchronisation (nothing when one is going on already).
QCoro::Task<void> runOfflineSync();

// The queue flag's listener: each flip starts a run (the records saved locally are sent).
// Lives as long as `context`.
void rerunOfflineSync(QObject *context);

} // namespace kv
