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
// - a settlement create that may have reached the server first asks the server for the
//   settlement of its kind and reference, and takes that one when it is there;
// - a record and the local changes that follow its acceptance are one transaction.

#include "api/accounting_repositories.h"
#include "api/order_repository.h"
#include "core/texts.h"
#include "platform/state/notifier.h"

#include <QCoroTask>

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
    // False when the settlements of an accepted document could not be pointed at its server
    // lines; the other documents are still sent.
    QCoro::Task<bool> syncQueuedDocs() const;
    QCoro::Task<bool> syncQueuedSettlements() const;
    // The settlement to send: an Added one from the local row, an Updated trade settlement
    // from the server's; completed with a line settling its reference when it has none.
    QCoro::Task<ApiResult<Settle>> settlementForSync(Settle local) const;

    // Inside the caller's transaction: the local settlement lines that settle the document's
    // local lines point at the server's lines made from them (same position).
    void relinkDocSettlements(const QList<Trans> &localLines,
                              const QList<Trans> &serverLines) const;

private:
    ApiResult<Order> finishOrderCreate(const Order &local, const OrderRelink &relink) const;

    OrdersLocalService m_orders;
    DocsLocalService m_docs;
    OrderRemoteSource m_orderRemote;
    DocRemoteSource m_docRemote;
    SettlementRemoteSource m_settleRemote;
};

// One run of the process's synchronisation (nothing when one is going on already).
QCoro::Task<void> runOfflineSync();

// The queue flag's listener: each flip starts a run (the records saved locally are sent).
// Lives as long as `context`.
void rerunOfflineSync(QObject *context);

} // namespace kv
