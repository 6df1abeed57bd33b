#pragma once

// Wastage entries: every call asks the server, in every work mode (no local store).

#include "models/api_result.h"
#include "models/production.h"

#include <QCoroTask>

namespace kv {

class WastageRemoteSource
{
public:
    QCoro::Task<ApiResult<WastageRecord>> get(qint64 id) const;
    // The three writes answer the id alone.
    QCoro::Task<ApiResult<WastageRecord>> create(WastageRecord record) const;
    QCoro::Task<ApiResult<WastageRecord>> update(WastageRecord record) const;
    QCoro::Task<ApiResult<WastageRecord>> remove(qint64 id) const;
};

// The input of a new entry: the record's JSON form without "id", "Product", "product",
// "Project", "refID" and "docID"; of a changed one, the same with "id".
QJsonObject wastageCreateInput(const WastageRecord &record);
QJsonObject wastageUpdateInput(const WastageRecord &record);

class WastageRepository
{
public:
    explicit WastageRepository(WastageRemoteSource remote = WastageRemoteSource())
        : m_remote(remote)
    {
    }
    QCoro::Task<ApiResult<WastageRecord>> get(qint64 id) const { return m_remote.get(id); }
    QCoro::Task<ApiResult<WastageRecord>> create(WastageRecord record) const
    {
        return m_remote.create(std::move(record));
    }
    QCoro::Task<ApiResult<WastageRecord>> update(WastageRecord record) const
    {
        return m_remote.update(std::move(record));
    }
    QCoro::Task<ApiResult<WastageRecord>> remove(qint64 id) const { return m_remote.remove(id); }

private:
    WastageRemoteSource m_remote;
};

} // namespace kv
