#pragma once

// What the synchronisation keeps between runs besides the queued rows themselves:
// - the server id each record made here was given, so every later step (of the same run or
//   of a later one) sends the server's id wherever a queued record still names the local one;
// - what a settlement create knew of the server before it was first sent, so that a retry
//   recognises its own settlement and never takes another one for it.

#include "localdb/schema.h"
#include "models/enums.h"

#include <optional>

namespace kv {

class LocalDatabase;

// The kinds of ids the map keeps: the collection names of the records, and the journal lines
// of a document (the server makes new lines from them).
namespace idKinds {
inline constexpr char16_t customer[] = u"Customers";
inline constexpr char16_t order[] = u"Order";
inline constexpr char16_t doc[] = u"Doc";
inline constexpr char16_t docLine[] = u"DocLine";
inline constexpr char16_t settle[] = u"Settle";
inline constexpr char16_t visit[] = u"Visit";
inline constexpr char16_t tracking[] = u"Tracking";
} // namespace idKinds

struct ServerIdLink
{
    qint64 id = 0; // the hash of "<kind>:<local id>"
    QString kind;
    qint64 localId = 0;
    qint64 serverId = 0;
    SyncFlag syncFlag = SyncFlag::NON;
};
const CollectionSchema<ServerIdLink> &serverIdLinkSchema();

// Inside the caller's transaction when there is one.
void keepServerId(LocalDatabase &db, QStringView kind, qint64 localId, qint64 serverId);
std::optional<qint64> serverIdOf(LocalDatabase &db, QStringView kind, qint64 localId);
// The server's id for a local one that was mapped; any other id as it is.
qint64 toServerId(LocalDatabase &db, QStringView kind, qint64 id);

// A settlement create's state, kept from before its first send until the server's settlement
// is confirmed. The server's lookup by reference answers one settlement of a reference (not
// necessarily the one sent), so a new settlement is first created under a reference of its own
// (`mark`, negative: no record has that id), which the lookup then answers alone, and moved to
// its real reference once its id is known.
struct SettleSend
{
    qint64 id = 0; // the local settlement's id
    qint64 mark = 0;
    qint64 serverId = 0; // known once the server answered the create under the mark
    // What the last create sent: its totals and number of lines.
    double sentDebtor = 0;
    double sentCreditor = 0;
    qint64 sentLines = 0;
    SyncFlag syncFlag = SyncFlag::NON;
};
const CollectionSchema<SettleSend> &settleSendSchema();

std::optional<SettleSend> settleSendOf(LocalDatabase &db, qint64 settleId);
void keepSettleSend(LocalDatabase &db, const SettleSend &send);
void forgetSettleSend(LocalDatabase &db, qint64 settleId);

// Whether the server may hold a record made here that still counts as new: it was given a
// server id, or a create of it was sent (its answer may have been lost, or its acceptance not
// yet written). Its removal must reach the server.
bool mayBeOnServer(LocalDatabase &db, QStringView kind, qint64 localId);

} // namespace kv
