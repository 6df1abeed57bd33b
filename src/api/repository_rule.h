#pragma once

// The road every repository call takes: the server, the local store, or a refusal. Every
// repository builds its calls on ruleRead and ruleWrite (at the bottom), so the rule lives
// here once.
//
// How a repository uses it (CustomerRepository in customer_repository.cpp is the full
// example):
//
//   // Per record kind, once, in the table below: is a change made offline kept until the
//   // synchronisation sends it (Pushed), or refused (Refused)?
//   QCoro::Task<ApiResult<Customer>> CustomerRepository::repoUpdateCustomer(Customer c) const
//   {
//       const CustomersLocalService local = m_local; // copies: the task may outlive us
//       return ruleWrite<Customer>(
//           customerWriteRule, WriteKind::Update, c.id,
//           [=] { return local.update(c); },                       // the local path
//           [=] { return CustomerRemoteSource().update(c); },    // the server path
//           [=](const Customer &answer) { local.update(answer, false); }); // the mirror
//   }
//
//   Reads: ruleRead<T>({.id = id}, local, server, mirror); removes pass the store's delSafe
//   as the local path, so a record still Added goes at once and any other is marked Deleted.
//
// The rule, for each call:
// 1. Offline work mode, or no connection: the local store. A change of a kind whose offline
//    changes are Refused gives the connection refusal instead (nothing the synchronisation
//    does not send is kept, so nothing is overwritten and lost at the next sign-in). Without a
//    connection in Both or Online mode, a kind with refuseWhenUnreachable refuses too.
// 2. A record with a local id (made here, not yet on the server) is handled locally whatever
//    the connection: the server has never seen its id, and the synchronisation sends it.
// 3. Otherwise the server. A success is also written to the local store ("mirrored") while
//    the sync state is ONLINE and the work mode is not Online. A failure comes back as it
//    came and never falls back to the local store. Inside a MirrorBatch (local_database.h)
//    the mirrored answers of gets, lists, creates and updates share commits.
// 4. Queue variant (`queued`: the ordersQueue preference for invoices and journal
//    documents): changes take the local path even while connected; a create stored that way
//    flips the sync trigger, which starts the synchronisation.
// Mode, connection and sync state are read once at the start and again before mirroring.

#include "core/texts.h"
#include "localdb/local_database.h"
#include "models/api_result.h"
#include "models/connection_state.h"
#include "models/enums.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <functional>

namespace kv {

enum class Road { Local, Server, Refused };

// What offline changes of a record kind become.
enum class OfflineChanges {
    Pushed, // kept with their sync flag; the synchronisation sends them
    Refused // "check Internet connection !" whenever the server cannot take the change
};

enum class WriteKind { Create, Update, Remove };

struct WriteRule
{
    OfflineChanges offline = OfflineChanges::Refused;
    // Without a connection in Both or Online mode: refuse even a change that could be pushed.
    bool refuseWhenUnreachable = false;
    // Changes go to the local store while connected (the ordersQueue preference).
    bool queued = false;
};

// What each record kind does with a change made offline, in one place. A kind is Pushed only
// when the synchronisation sends it (customers: pushOfflineCustomers, run before the documents
// that name them); every other kind is refused offline. Access rows are refused so that
// rights are never raised without the server.
inline constexpr WriteRule customerWriteRule {.offline = OfflineChanges::Pushed,
                                              .refuseWhenUnreachable = true};
inline constexpr WriteRule settingWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule profileWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule accessWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule itemgroupWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule currencyWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule marketWriteRule {.offline = OfflineChanges::Refused};
// No synchronisation sends products, product groups or their categories.
inline constexpr WriteRule productWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule productGroupWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule categoryWriteRule {.offline = OfflineChanges::Refused};
// No synchronisation sends codings, banks, bank accounts or cash boxes.
inline constexpr WriteRule codingWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule bankWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule bankAccountWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule cashBoxWriteRule {.offline = OfflineChanges::Refused};
// Journal documents and settlements are sent by the synchronisation; a document is refused
// without a connection in Both or Online mode. Their repositories set `queued` from the
// ordersQueue preference (documents: creates and updates; settlements: creates).
inline constexpr WriteRule docWriteRule {.offline = OfflineChanges::Pushed,
                                         .refuseWhenUnreachable = true};
inline constexpr WriteRule settleWriteRule {.offline = OfflineChanges::Pushed};
// The payment of an invoice kept on the device (made without the server) goes where the
// invoice went, and the synchronisation sends it after it: refused, the money taken would be
// missing from an invoice and books that already hold the sale.
inline constexpr WriteRule heldInvoicePaymentRule {.offline = OfflineChanges::Pushed};
// No synchronisation sends cheques, income and expense documents, instalment plans or places:
// their changes are refused offline. Visits and tracking points made in the field are sent by
// pushOfflineVisits and pushOfflineTrackings.
inline constexpr WriteRule chequeWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule inOutWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule instalmentWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule placeWriteRule {.offline = OfflineChanges::Refused};
inline constexpr WriteRule visitWriteRule {.offline = OfflineChanges::Pushed};
inline constexpr WriteRule trackingWriteRule {.offline = OfflineChanges::Pushed};

struct ReadRule
{
    qint64 id = 0; // the record asked for; 0 for lists
    // Read locally in Both mode too, while connected (the customer list without last visit).
    bool localInBoth = false;
    // Read locally whatever the mode and connection (a list filter's "offline" switch).
    bool localOnly = false;
};

// The mode, connection and sync state of one moment.
struct CallState
{
    WorkMode mode = WorkMode::Online;
    bool connected = true;
    SyncState syncState = SyncState::ONLINE;

    static CallState now();
    // A server answer is also written locally: ONLINE and not Online mode.
    bool mirrors() const { return syncState == SyncState::ONLINE && mode != WorkMode::Online; }
};

// A server answer as it is kept locally: without a local mark, since the server has it.
template<typename R> R unmarked(R record)
{
    record.syncFlag = SyncFlag::NON;
    return record;
}

// An id the local stores gave a record made here; never sent to the server.
inline bool isLocalId(qint64 id)
{
    return id > localIdBase;
}

Road readRoad(const CallState &state, const ReadRule &rule = {});
Road writeRoad(const CallState &state, const WriteRule &rule, qint64 recordId = 0);

// "check Internet connection !" in the language of the moment.
Tr connectionRefusalText();
template<typename T> ApiResult<T> connectionRefusal()
{
    return ApiResultFailure<T>(connectionRefusalText().str());
}

namespace detail {
void flipSyncTrigger();
} // namespace detail

template<typename T> using LocalCall = std::function<ApiResult<T>()>;
template<typename T> using ServerCall = std::function<QCoro::Task<ApiResult<T>>()>;
template<typename T> using MirrorCall = std::function<void(const T &)>;

// A get or a list by the rule. `mirror` may be empty (nothing is written locally).
template<typename T>
QCoro::Task<ApiResult<T>> ruleRead(ReadRule rule, LocalCall<T> local, ServerCall<T> server,
                                   MirrorCall<T> mirror = {})
{
    if (readRoad(CallState::now(), rule) == Road::Local)
        co_return local();
    // Named, not a temporary inside co_await: GCC 12 destroys such temporaries twice.
    QCoro::Task<ApiResult<T>> task = server();
    ApiResult<T> result = co_await task;
    if (mirror && apiResultHasNoError(result) && result.data() && CallState::now().mirrors()) {
        const MirrorWrites answers;
        mirror(*result.data());
    }
    co_return result;
}

// A create, update or remove by the rule.
template<typename T>
QCoro::Task<ApiResult<T>> ruleWrite(WriteRule rule, WriteKind kind, qint64 recordId,
                                    LocalCall<T> local, ServerCall<T> server,
                                    MirrorCall<T> mirror = {})
{
    const CallState state = CallState::now();
    switch (writeRoad(state, rule, recordId)) {
    case Road::Refused:
        co_return connectionRefusal<T>();
    case Road::Local: {
        // Stored once it is on the disk: the commit leaves its flush to the database's thread.
        ApiResult<T> stored = [&] {
            const DeferredFlush later;
            return local();
        }();
        co_await flushLocalWrites();
        if (rule.queued && kind == WriteKind::Create && state.connected
            && state.mode != WorkMode::Offline && apiResultHasNoError(stored))
            detail::flipSyncTrigger();
        co_return stored;
    }
    case Road::Server:
        break;
    }
    QCoro::Task<ApiResult<T>> task = server();
    ApiResult<T> result = co_await task;
    if (mirror && apiResultHasNoError(result) && result.data() && CallState::now().mirrors()) {
        if (kind == WriteKind::Remove) {
            // A removal is written at once, batch or not: a local row of a record the server
            // no longer has must not come back with a crash.
            mirror(*result.data());
        } else {
            const MirrorWrites answers;
            mirror(*result.data());
        }
    }
    co_return result;
}

} // namespace kv
