#pragma once

// Sends the changes of one collection that were kept offline (rows marked Added, Updated or
// Deleted) to the server, one row at a time. The synchronisation calls the push of each record
// kind that keeps offline changes before it sends the documents that refer to them, and moves
// those documents to the new ids of the report.
//
// Each row goes once: a create carries an idempotency key kept with the row until the server's
// record has replaced it (so a push cut off and run again creates nothing twice), and the row
// is replaced, cleared or removed in the same transaction that drops the key. A row the server
// refuses stays as it is, and the push goes on with the next.

#include "api/error_decoding.h"
#include "localdb/local_store.h"
#include "localdb/stores/push_keys.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

namespace kv {

struct OfflinePushReport
{
    QHash<qint64, qint64> newIds; // local id -> the id the server gave
    int sent = 0;
    QStringList failures; // one text per refused row
    bool ok() const { return failures.isEmpty(); }
};

template<typename R> struct PushOperations
{
    // The record arrives without its local id.
    std::function<QCoro::Task<ApiResult<R>>(R record, QString idempotencyKey)> create;
    std::function<QCoro::Task<ApiResult<R>>(R record)> update;
    std::function<QCoro::Task<ApiResult<R>>(R record)> remove;
};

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
                if (row.syncFlag == SyncFlag::Deleted) {
                    c.remove(id);
                } else if (row.syncFlag == SyncFlag::Added) {
                    c.remove(id);
                    c.put(answer ? *answer : sent);
                    forgetPushKey(c.database(), name, id);
                } else {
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
