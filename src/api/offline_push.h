#pragma once

// Sends the changes of one collection that were kept offline (rows marked Added, Updated or
// Deleted) to the server, one row at a time. The synchronisation calls the push of each record
// kind that keeps offline changes before it sends the documents that refer to them, and moves
// those documents to the new ids of the report.
//
// Each row goes once: a create carries an idempotency key kept with the row until the server's
// record has replaced it (so a push cut off and run again creates nothing twice), and the row
// is replaced, cleared or removed in the same transaction that drops the key and keeps the
// server's id for the local one. A row the server refuses stays as it is, and the push goes on
// with the next. A row edited while it was being sent keeps the edit, queued as Updated.

#include "api/error_decoding.h"
#include "localdb/local_store.h"
#include "localdb/stores/push_keys.h"
#include "localdb/stores/sync_marks.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

namespace kv {

struct OfflinePushReport
{
    QHash<qint64, qint64> newIds; // local id -> the id the server gave
    int sent = 0;
    int attempts = 0; // rows sent, whatever came of it
    int answered = 0; // sends the server answered, accepted or refused
    QStringList failures; // one text per refused row
    bool ok() const { return failures.isEmpty(); }
};

template<typename R> struct PushOperations
{
    // The record arrives without its local id.
    std::function<QCoro::Task<ApiResult<R>>(R record, QString idempotencyKey)> create;
    std::function<QCoro::Task<ApiResult<R>>(R record)> update;
    std::function<QCoro::Task<ApiResult<R>>(R record)> remove;
    // Before a row is sent: rewrites the ids it names; a text holds the row back for that reason.
    std::function<QString(R &record)> prepare = {};
};

// The server's answer that the record is not there: a removal of it has nothing left to do.
template<typename R> bool answeredNotFound(const ApiResult<R> &result)
{
    const auto &e = result.exception();
    if (!e || e->graphqlErrors.isEmpty())
        return false;
    const ServerErrorPayload payload = serverErrorPayloadOf(e);
    return payload.statusCode == 404
        || e->graphqlErrors.first().message.trimmed().endsWith(QStringLiteral("not found"),
                                                                Qt::CaseInsensitive);
}

// Whether two forms of a row are stored alike: the row a step read before it sent it and the
// row stored at the moment of its mark (an edit made meanwhile makes them differ).
template<typename R> bool storedAlike(const Collection<R> &c, const R &a, const R &b)
{
    QList<QJsonValue> first;
    QList<QJsonValue> second;
    return c.schema().serialize(a, first) == c.schema().serialize(b, second) && first == second;
}

template<typename R>
QCoro::Task<OfflinePushReport> pushOfflineChanges(LocalStore<R> store, PushOperations<R> ops)
{
    OfflinePushReport report;
    QList<R> rows;
    try {
        rows = store.collection().find(
            Query().where(Condition::anyOf(QStringLiteral("syncFlag"),
                                           {qint64(enumIndex(SyncFlag::Added)),
                                            qint64(enumIndex(SyncFlag::Updated)),
                                            qint64(enumIndex(SyncFlag::Deleted))})));
    } catch (const std::exception &e) {
        report.failures << QString::fromUtf8(e.what());
        co_return report;
    }
    for (const R &row : rows) {
        try {
            const Collection<R> c = store.collection();
            const qint64 id = c.schema().key(row);
            const QString name = c.info().name;
            R sent = row;
            sent.syncFlag = SyncFlag::NON;
            if (ops.prepare) {
                if (const QString held = ops.prepare(sent); !held.isEmpty()) {
                    report.failures << name + u' ' + QString::number(id) + QStringLiteral(": ")
                            + held;
                    continue;
                }
            }
            std::optional<ApiResult<R>> result;
            if (row.syncFlag == SyncFlag::Added) {
                const QString key = pushKeyFor(c.database(), name, id);
                c.schema().setKey(sent, 0);
                QCoro::Task<ApiResult<R>> task = ops.create(sent, key);
                result = co_await task;
            } else if (row.syncFlag == SyncFlag::Updated) {
                QCoro::Task<ApiResult<R>> task = ops.update(sent);
                result = co_await task;
            } else {
                QCoro::Task<ApiResult<R>> task = ops.remove(sent);
                result = co_await task;
            }
            ++report.attempts;
            if (apiResultHasNoError(*result)
                || (result->exception() && !result->exception()->graphqlErrors.isEmpty()))
                ++report.answered;
            // Removed before, its answer lost: nothing is left to remove.
            if (row.syncFlag == SyncFlag::Deleted && answeredNotFound(*result))
                result = ApiResultData<R>(sent);
            if (!apiResultHasNoError(*result)) {
                report.failures << name + u' ' + QString::number(id) + QStringLiteral(": ")
                        + errorMessageOf(result->exception(), result->errorText());
                continue;
            }
            std::optional<R> answer = result->data();
            if (row.syncFlag == SyncFlag::Added && !answer) {
                report.failures << name + u' ' + QString::number(id)
                        + QStringLiteral(": the server answered without the record");
                continue;
            }
            if (answer)
                answer->syncFlag = SyncFlag::NON;
            c.database().write([&] {
                // Edited while it was on its way: the edit stays, to be sent as an update.
                const std::optional<R> now = c.get(id);
                const bool edited = now && !storedAlike(c, *now, row);
                if (row.syncFlag == SyncFlag::Deleted) {
                    c.remove(id);
                } else if (row.syncFlag == SyncFlag::Added) {
                    c.remove(id);
                    R kept = answer ? *answer : sent;
                    if (edited && answer) {
                        kept = *now;
                        c.schema().setKey(kept, c.schema().key(*answer));
                        kept.syncFlag = SyncFlag::Updated;
                    }
                    c.put(kept);
                    forgetPushKey(c.database(), name, id);
                    if (answer)
                        keepServerId(c.database(), name, id, c.schema().key(*answer));
                } else if (!edited) {
                    c.put(answer ? *answer : sent);
                }
            });
            if (row.syncFlag == SyncFlag::Added && answer)
                report.newIds.insert(id, c.schema().key(*answer));
            ++report.sent;
        } catch (const std::exception &e) {
            report.failures << QString::fromUtf8(e.what());
        }
    }
    co_return report;
}

} // namespace kv
