#pragma once

// The local stores of the reference data that documents and screens look up offline: lookup
// entries, currencies, exchange rates and the server's setting rows. Each keeps the common
// operations of LocalStore; what differs is here.

#include "core/list_query_args.h"
#include "localdb/local_store.h"
#include "models/itemgroup.h"
#include "models/market.h"
#include "models/user.h"

namespace kv {

namespace detail {
// Puts every record in one transaction, whatever its id: these collections have no removals
// by negative id.
template<typename R> ApiResult<QString> putAll(const LocalStore<R> &store, const QList<R> &records)
{
    try {
        const Collection<R> c = store.collection();
        c.database().write([&] {
            for (const R &r : records)
                c.put(r);
        });
        return ApiResultData<QString>(QString());
    } catch (const std::exception &e) {
        return ApiResultFailure<QString>(QString::fromUtf8(e.what()));
    }
}
} // namespace detail

// Lookup entries; a list holds one ItemgroupPart, given by its index in `type`. The store keeps
// no image and no subtitle of an entry.
class ItemgroupsLocalService : public LocalStore<Itemgroup>
{
public:
    explicit ItemgroupsLocalService(LocalDatabase *db = nullptr);
    using LocalStore<Itemgroup>::gets;
    ApiResult<QList<Itemgroup>> gets(const ListQueryArgs &args) const;
    ApiResult<QString> save(QList<Itemgroup> records) const;
    ApiResult<Itemgroup> add(Itemgroup record) const;
    ApiResult<Itemgroup> update(Itemgroup record, bool offlineMode = true) const;
};

class CurrenciesLocalService : public LocalStore<Currency>
{
public:
    explicit CurrenciesLocalService(LocalDatabase *db = nullptr);
    // Every currency, in id order.
    ApiResult<QList<Currency>> gets() const;
    ApiResult<QString> save(const QList<Currency> &records) const;
};

class MarketsLocalService : public LocalStore<Market>
{
public:
    explicit MarketsLocalService(LocalDatabase *db = nullptr);
    // Every rate, in id order.
    ApiResult<QList<Market>> gets() const;
    ApiResult<QString> save(const QList<Market> &records) const;
    // Carries a new market (id 0, ratios 1), not the removed id.
    ApiResult<Market> delByID(qint64 id) const;
    ApiResult<Market> del(const Market &record) const { return delByID(record.id); }
};

// The server's setting rows, keyed by the hash of the name (letter case counts).
class LocalSettingStore : public LocalStore<Setting>
{
public:
    explicit LocalSettingStore(LocalDatabase *db = nullptr);
    // One page of rows in key order.
    ApiResult<QList<Setting>> gets(const ListQueryArgs &args) const;
    ApiResult<Setting> get(const QString &name) const;
    ApiResult<QString> save(const QList<Setting> &records) const;
};

} // namespace kv
