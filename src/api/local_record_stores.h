#pragma once

// The local stores of journal documents and settlements as the document and settlement
// repositories take them.

#include "api/accounting_repositories.h"
#include "localdb/stores/settle_doc_stores.h"

#include <limits>

namespace kv {

// What the server's document list selects for the filter it is sent, in its order (newest
// first): the offline list holds the rows the server gives for the same filter. Documents kept
// only until the server hears of their removal are left out.
Query localDocListQuery(const DocListFilter &filter);

class LocalDocStore : public DocStore
{
public:
    explicit LocalDocStore(DocsLocalService store = DocsLocalService())
        : m_store(std::move(store))
    {
    }
    ApiResult<QList<Doc>> gets(const DocListFilter &filter) const override
    {
        const int take = int(qMin<qint64>(filter.take, std::numeric_limits<int>::max()));
        return m_store.gets(filter.page, take, localDocListQuery(filter));
    }
    ApiResult<Doc> get(qint64 id) const override { return m_store.get(id); }
    ApiResult<Doc> add(Doc record) const override { return m_store.add(std::move(record)); }
    ApiResult<Doc> update(Doc record, bool offlineMode = true) const override
    {
        return m_store.update(std::move(record), offlineMode);
    }
    ApiResult<Doc> delByID(qint64 id) const override { return m_store.delByID(id); }
    ApiResult<Doc> delSafe(Doc record) const override { return m_store.delSafe(std::move(record)); }
    ApiResult<QList<Doc>> all() const override { return m_store.all(); }

private:
    DocsLocalService m_store;
};

class LocalSettleStore : public SettleStore
{
public:
    explicit LocalSettleStore(SettlesLocalService store = SettlesLocalService())
        : m_store(std::move(store))
    {
    }
    ApiResult<QList<Settle>> gets(const ListQueryArgs &filter) const override
    {
        return m_store.gets(filter);
    }
    ApiResult<Settle> get(qint64 id) const override { return m_store.get(id); }
    ApiResult<Settle> add(Settle record) const override { return m_store.add(std::move(record)); }
    ApiResult<Settle> update(Settle record, bool offlineMode = true) const override
    {
        return m_store.update(std::move(record), offlineMode);
    }
    ApiResult<Settle> delByID(qint64 id) const override { return m_store.delByID(id); }
    ApiResult<Settle> delSafe(Settle record) const override
    {
        return m_store.delSafe(std::move(record));
    }
    ApiResult<QList<Settle>> all() const override { return m_store.all(); }

private:
    SettlesLocalService m_store;
};

} // namespace kv
