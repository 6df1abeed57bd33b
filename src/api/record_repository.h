#pragma once

// One shape that many repositories share: a record kind with a get, a list, a create, an
// update and a remove on the server, and a local store, each call on the road of the
// repository rule (repository_rule.h). A repository of that shape is a RecordRepository with
// its operations and its kind's write rule; what differs is added beside it.

#include "api/graphql_runner.h"
#include "api/offline_push.h"
#include "api/repository_rule.h"
#include "models/json_io.h"

namespace kv {

namespace detail {

// A list call's server answer: its list, or the error state of a failed call (never an empty
// list in place of a failure).
template<typename T> ApiResult<QList<T>> serverList(ApiResult<QList<T>> result)
{
    if (apiResultHasNoError(result) && !result.data())
        return ApiResultFailure<QList<T>>(QStringLiteral("the server answered without a list"));
    return result;
}

template<typename T, typename Run> ServerCall<QList<T>> listCall(Run run)
{
    return [run]() -> QCoro::Task<ApiResult<QList<T>>> {
        QCoro::Task<ApiResult<QList<T>>> task = run();
        co_return serverList(co_await task);
    };
}

// A page from the server is kept only when it holds something.
template<typename T, typename Save> MirrorCall<QList<T>> saveAll(Save save)
{
    return [save](const QList<T> &rows) {
        if (!rows.isEmpty())
            save(rows);
    };
}

} // namespace detail

// The server's side of one record kind: root field names and operation texts.
template<typename R> struct RecordOperations
{
    struct Operation
    {
        QString name; // also the data key
        QString text;
    };
    std::optional<R> (*read)(const QJsonObject &, QString *) = nullptr;
    JsonMap (*variables)(const R &) = nullptr; // the record's JSON form
    Operation get, list, create, update, remove;
};

template<typename R> class RecordRemoteSource
{
public:
    explicit RecordRemoteSource(RecordOperations<R> ops)
        : m_ops(std::move(ops))
    {
    }

    QCoro::Task<ApiResult<R>> get(QJsonObject variables) const
    {
        return runGraphQLOperation(m_ops.get.name, m_ops.get.text, std::move(variables),
                                   m_ops.read);
    }
    QCoro::Task<ApiResult<R>> get(qint64 id) const { return get(QJsonObject {{QStringLiteral("id"), id}}); }
    // The answer without a list is a failure, never an empty list.
    QCoro::Task<ApiResult<QList<R>>> list(QJsonObject variables) const
    {
        QCoro::Task<ApiResult<QList<R>>> task = runGraphQLListOperation(
            m_ops.list.name, m_ops.list.text, std::move(variables), m_ops.read);
        co_return detail::serverList(co_await task);
    }
    // With a key (a push from the synchronisation) the server creates nothing twice.
    QCoro::Task<ApiResult<R>> create(R record, QString idempotencyKey = {}) const
    {
        QJsonObject variables = m_ops.variables(record).toObject();
        if (!idempotencyKey.isEmpty())
            variables.insert(QStringLiteral("idempotencyKey"), idempotencyKey);
        return runGraphQLOperation(m_ops.create.name, m_ops.create.text, variables, m_ops.read);
    }
    QCoro::Task<ApiResult<R>> update(R record) const
    {
        return runGraphQLOperation(m_ops.update.name, m_ops.update.text,
                                   m_ops.variables(record).toObject(), m_ops.read);
    }
    QCoro::Task<ApiResult<R>> remove(qint64 id) const
    {
        return runGraphQLOperation(m_ops.remove.name, m_ops.remove.text,
                                   QJsonObject {{QStringLiteral("id"), id}}, m_ops.read);
    }
    // The server's create, update and remove, for pushOfflineChanges.
    PushOperations<R> pushOperations() const
    {
        const RecordRemoteSource self = *this;
        return {[self](R r, QString key) { return self.create(std::move(r), std::move(key)); },
                [self](R r) { return self.update(std::move(r)); },
                [self](R r) { return self.remove(r.id); }};
    }

private:
    RecordOperations<R> m_ops;
};

// Whether a kind's server answers are also written to its local store (in Both mode while
// ONLINE, repository_rule.h). Without mirroring the local store holds only what was made or
// changed here and waits for the server.
enum class Mirroring { None, ServerAnswers };

// Get, list, create, update and remove by the rule. With ServerAnswers the answers are
// mirrored into the local store (lists only when they hold something); a removal without the
// server takes the store's safe delete, so a record still Added goes at once and any other is
// kept Deleted until the server has been told.
template<typename R, typename Store, typename Filter> class RecordRepository
{
public:
    using ListVariables = JsonMap (*)(const Filter &);

    RecordRepository(WriteRule rule, RecordOperations<R> ops, ListVariables listVariables,
                     Mirroring mirroring, Store local = Store())
        : m_rule(rule)
        , m_remote(std::move(ops))
        , m_listVariables(listVariables)
        , m_mirroring(mirroring)
        , m_local(std::move(local))
    {
    }

    QCoro::Task<ApiResult<R>> get(qint64 id) const
    {
        const Store local = m_local;
        const RecordRemoteSource<R> remote = m_remote;
        return ruleRead<R>(
            {.id = id}, [=] { return local.get(id); }, [=] { return remote.get(id); },
            mirror<R>([=](const R &answer) { local.update(answer, false); }));
    }

    QCoro::Task<ApiResult<QList<R>>> list(Filter filter) const
    {
        const Store local = m_local;
        const RecordRemoteSource<R> remote = m_remote;
        const QJsonObject variables = m_listVariables(filter).toObject();
        return ruleRead<QList<R>>(
            {}, [=] { return local.gets(filter); }, [=] { return remote.list(variables); },
            mirror<QList<R>>(
                detail::saveAll<R>([=](const QList<R> &rows) { local.save(rows); })));
    }

    // Stored Added when the rule keeps it here; id 0 takes a local id.
    QCoro::Task<ApiResult<R>> create(R record) const
    {
        const Store local = m_local;
        const RecordRemoteSource<R> remote = m_remote;
        R added = record;
        added.syncFlag = SyncFlag::Added;
        return ruleWrite<R>(
            m_rule, WriteKind::Create, 0, [=] { return local.add(added); },
            [=] { return remote.create(record); },
            mirror<R>([=](const R &answer) { local.add(answer); }));
    }

    QCoro::Task<ApiResult<R>> update(R record) const
    {
        const Store local = m_local;
        const RecordRemoteSource<R> remote = m_remote;
        return ruleWrite<R>(
            m_rule, WriteKind::Update, record.id, [=] { return local.update(record); },
            [=] { return remote.update(record); },
            mirror<R>([=](const R &answer) { local.update(answer, false); }));
    }

    QCoro::Task<ApiResult<R>> remove(R record) const
    {
        const Store local = m_local;
        const RecordRemoteSource<R> remote = m_remote;
        return ruleWrite<R>(
            m_rule, WriteKind::Remove, record.id, [=] { return local.delSafe(record); },
            [=] { return remote.remove(record.id); },
            mirror<R>([=](const R &) { local.delByID(record.id); }));
    }

    const Store &local() const { return m_local; }
    const RecordRemoteSource<R> &remote() const { return m_remote; }
    WriteRule rule() const { return m_rule; }

protected:
    // The write-back of a server answer, or none when the kind does not mirror.
    template<typename T> MirrorCall<T> mirror(MirrorCall<T> write) const
    {
        return m_mirroring == Mirroring::ServerAnswers ? std::move(write) : MirrorCall<T>();
    }

private:
    WriteRule m_rule;
    RecordRemoteSource<R> m_remote;
    ListVariables m_listVariables;
    Mirroring m_mirroring;
    Store m_local;
};

} // namespace kv
