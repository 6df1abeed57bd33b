/*
 * Serves lookup entries, currencies, rates and settings out of the local database, each store
 * bound to the collection its constructor names. List reads run a find inside guard, which hands
 * the outcome back as an ApiResult, while list saves go through putAll and share one write
 * transaction. Lookup entries lose their image in save, add and update alike, and a setting is
 * found by a key computed from its name.
 */
#include "localdb/stores/reference_stores.h"

#include "localdb/fnv_hash.h"
#include "localdb/stores/store_paging.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Works on its own copy, so the caller's entry keeps its image while the stored one has none.
Itemgroup withoutImage(Itemgroup g)
{
    g.image.reset();
    return g;
}

} // namespace

ItemgroupsLocalService::ItemgroupsLocalService(LocalDatabase *db)
    : LocalStore<Itemgroup>(u"Itemgroups"_s, db)
{
}

ApiResult<QList<Itemgroup>> ItemgroupsLocalService::gets(const ListQueryArgs &args) const
{
    return guard<QList<Itemgroup>>([&] {
        // A valid type is an index from 0 to the count of ItemgroupPart minus one; the check comes
        // before the query, so a bad index is reported instead of passing for an empty list.
        if (args.type < 0 || args.type >= enumCount<ItemgroupPart>())
            throw ArgumentError(u"Unknown lookup list: "_s + QString::number(args.type));
        const Query q = Query().where(Condition::equal(u"part"_s, qint64(args.type)));
        return ApiResultData<QList<Itemgroup>>(
            collection().find(pageOf(q, args.page, args.take)));
    });
}

ApiResult<QString> ItemgroupsLocalService::save(QList<Itemgroup> records) const
{
    // The list was taken by value, so clearing images here leaves the caller's records as they
    // were.
    for (Itemgroup &g : records)
        g.image.reset();
    return detail::putAll<Itemgroup>(*this, records);
}

ApiResult<Itemgroup> ItemgroupsLocalService::add(Itemgroup record) const
{
    return LocalStore<Itemgroup>::add(withoutImage(std::move(record)));
}

ApiResult<Itemgroup> ItemgroupsLocalService::update(Itemgroup record, bool offlineMode) const
{
    return LocalStore<Itemgroup>::update(withoutImage(std::move(record)), offlineMode);
}

CurrenciesLocalService::CurrenciesLocalService(LocalDatabase *db)
    : LocalStore<Currency>(u"Currency"_s, db)
{
}

ApiResult<QList<Currency>> CurrenciesLocalService::gets() const
{
    return guard<QList<Currency>>([&] { return ApiResultData<QList<Currency>>(collection().find()); });
}

ApiResult<QString> CurrenciesLocalService::save(const QList<Currency> &records) const
{
    return detail::putAll<Currency>(*this, records);
}

MarketsLocalService::MarketsLocalService(LocalDatabase *db)
    : LocalStore<Market>(u"Market"_s, db)
{
}

ApiResult<QList<Market>> MarketsLocalService::gets() const
{
    return guard<QList<Market>>([&] { return ApiResultData<QList<Market>>(collection().find()); });
}

ApiResult<QString> MarketsLocalService::save(const QList<Market> &records) const
{
    return detail::putAll<Market>(*this, records);
}

ApiResult<Market> MarketsLocalService::delByID(qint64 id) const
{
    const ApiResult<Market> removed = LocalStore<Market>::delByID(id);
    // The inherited removal's data is swapped for a default Market on both branches; a failure
    // keeps its error text, or an empty one when it had none.
    if (removed.variant() == ApiResult<Market>::Variant::Data)
        return ApiResultData<Market>(Market {});
    return ApiResultFailure<Market>(removed.errorText().value_or(QString()), ActionType::NON,
                                    Market {});
}

LocalSettingStore::LocalSettingStore(LocalDatabase *db)
    : LocalStore<Setting>(u"Setting"_s, db)
{
}

ApiResult<QList<Setting>> LocalSettingStore::gets(const ListQueryArgs &args) const
{
    return guard<QList<Setting>>([&] {
        // Page 3 with a take of 20 skips 40 rows; page 0 or a negative page reads as page 1.
        return ApiResultData<QList<Setting>>(collection().find(pageOf({}, args.page, args.take)));
    });
}

ApiResult<Setting> LocalSettingStore::get(const QString &name) const
{
    // Finds the row only if it was stored under the id fnv1a64 gives for exactly this name.
    return LocalStore<Setting>::get(fnv1a64(name));
}

ApiResult<QString> LocalSettingStore::save(const QList<Setting> &records) const
{
    return detail::putAll<Setting>(*this, records);
}

} // namespace kv
