#pragma once

// The idempotency key under which a record made here is first sent to the server. It is kept
// until the server's record has replaced the local one, so a push that is cut off and run
// again sends the same key and the server creates nothing twice.

#include "localdb/schema.h"
#include "models/enums.h"

namespace kv {

class LocalDatabase;

struct PushKey
{
    qint64 id = 0; // the hash of "<collection>:<local id>"
    QString collection;
    qint64 localId = 0;
    QString key;
    SyncFlag syncFlag = SyncFlag::NON;
};

const CollectionSchema<PushKey> &pushKeySchema();

// The key of the local row, made and stored on first use.
QString pushKeyFor(LocalDatabase &db, const QString &collection, qint64 localId);
// Keeps the key a create of the row was already sent with (before the row was stored), so the
// push sends that key again.
void keepPushKey(LocalDatabase &db, const QString &collection, qint64 localId, const QString &key);
// Whether a key was made for the row: a create of it was sent before and may have reached the
// server.
bool hasPushKey(LocalDatabase &db, const QString &collection, qint64 localId);
// Drops the key once the row is on the server (inside the caller's transaction).
void forgetPushKey(LocalDatabase &db, const QString &collection, qint64 localId);

} // namespace kv
