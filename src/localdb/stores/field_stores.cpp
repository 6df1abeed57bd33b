#include "localdb/stores/field_stores.h"

#include "localdb/query.h"

namespace kv {

using namespace Qt::StringLiterals;

Condition notRemovedLocally()
{
    return Condition::notEqual(u"syncFlag"_s, qint64(enumIndex(SyncFlag::Deleted)));
}

ApiResult<Instalment> InstalmentsLocalService::get(const QString &key) const
{
    if (key.startsWith(u'c'))
        return getByCode(key.mid(1));
    bool ok = false;
    const qint64 id = key.toLongLong(&ok);
    return getById(ok ? id : 0);
}

ApiResult<Instalment> InstalmentsLocalService::getByCode(const QString &code) const
{
    return guard<Instalment>([&] {
        const QList<Instalment> found
            = collection().find(Query().where(Condition::equal(u"code"_s, code)).limit(1));
        if (found.isEmpty())
            return ApiResultFailure<Instalment>(QString());
        return ApiResultData<Instalment>(found.first());
    });
}

ApiResult<QString> PlacesLocalService::save(QList<Place> places) const
{
    for (Place &p : places)
        p.syncFlag = SyncFlag::NON;
    if (places.isEmpty())
        return ApiResultData<QString>(QString());
    return LocalStore::save(places);
}

ApiResult<Visit> VisitsLocalService::localVisitLast(qint64 customerRef) const
{
    return guard<Visit>([&] {
        const QList<Visit> found = collection().find(
            Query()
                .where(Condition::equal(u"customerRef"_s, customerRef))
                .where(notRemovedLocally())
                .orderBy(u"date"_s, true)
                .limit(1));
        if (found.isEmpty())
            return ApiResultFailure<Visit>(QString());
        return ApiResultData<Visit>(found.first());
    });
}

} // namespace kv
