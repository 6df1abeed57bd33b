/*
 * Builds, for each kind of record, the query that stands in for the server's list, and holds the
 * lookups and saves that go beyond a plain page. PagedStore::gets picks the localListQuery
 * overload by the filter's type and hands the query to page, so an overload only adds conditions
 * and, where it needs one, an order. Zero references, empty texts and absent bounds add no
 * condition. Queries run directly on the collection get no removal test unless they add it
 * themselves.
 */
#include "localdb/stores/field_stores.h"

#include "localdb/query.h"

namespace kv {

using namespace Qt::StringLiterals;

// The localListQuery overloads leave this condition out; a query that goes straight to the
// collection and must hide removed rows has to add it, as localVisitLast does.
Condition notRemovedLocally()
{
    return Condition::notEqual(u"syncFlag"_s, qint64(enumIndex(SyncFlag::Deleted)));
}

namespace {

// The bounds of a range on a date property; an absent bound selects nothing.
void withinBounds(Query &q, const QString &property, const DateRange &range)
{
    // Both ends are inclusive and independent, so a range with just one bound is open on the other
    // side.
    if (range.from)
        q.where({Condition::Op::GreaterOrEqual, property, {}, {range.from->toUSecsSinceEpoch()}, {}});
    if (range.to)
        q.where({Condition::Op::LessOrEqual, property, {}, {range.to->toUSecsSinceEpoch()}, {}});
}

// A range whose kind is consulted when it is sent: of kind all it sends no bounds.
void withinRange(Query &q, const QString &property, const DateRange &range)
{
    // Bounds left in a range of kind all are ignored, so changing the kind is enough to lift the
    // limit.
    if (range.type != DateRangeType::all)
        withinBounds(q, property, range);
}

void equalUnlessZero(Query &q, const QString &property, qint64 value)
{
    // A reference of 0 in a filter means that nothing was asked, so it must not become a search
    // for rows holding 0.
    if (value != 0)
        q.where(Condition::equal(property, value));
}

} // namespace

Query localListQuery(const ChequeListFilter &f)
{
    Query q;
    equalUnlessZero(q, u"customerRef"_s, f.customerRef);
    if (!f.states.isEmpty()) {
        QVariantList states;
        for (const LastactCheqeType state : f.states)
            states << qint64(enumIndex(state));
        q.where(Condition::anyOf(u"lastActRef"_s, states));
    }
    withinRange(q, u"expireyDate"_s, f.expireyDate);
    withinRange(q, u"exportDate"_s, f.exportDate);
    withinRange(q, u"dateLastAct"_s, f.dateLastAct);
    // Ordered by the first date the filter limits: expiry, last act, export; else expiry.
    QString sorted = u"expireyDate"_s;
    // The choice goes by the kind of each range, not by its bounds: with expiry set to all and
    // both other dates limited, last act wins over export. A limited expiry range decides the
    // order even when it carries no bounds.
    if (f.expireyDate.type == DateRangeType::all) {
        if (f.dateLastAct.type != DateRangeType::all)
            sorted = u"dateLastAct"_s;
        else if (f.exportDate.type != DateRangeType::all)
            sorted = u"exportDate"_s;
    }
    q.orderBy(sorted);
    return q;
}

// Income rows are stored with type 1 and expense rows with 0, so a filter type of 2 is searched as
// 0, while a filter type of 0 lists both. The newest date comes first.
Query localListQuery(const InOutListFilter &f)
{
    Query q;
    withinRange(q, u"date"_s, f.dateRange);
    // The list's kind: 1 income, any other but 0 expense.
    if (f.type != 0)
        q.where(Condition::equal(u"type"_s, qint64(f.type == 1 ? 1 : 0)));
    equalUnlessZero(q, u"subRef"_s, f.subref);
    equalUnlessZero(q, u"customerRef"_s, f.customerRef);
    if (!f.contain.isEmpty())
        q.where(Condition::contains(u"description"_s, f.contain));
    q.orderBy(u"date"_s, true);
    return q;
}

// The late test needs a moment to compare with, so the caller passes it in and the same filter
// gives the same query for the same `now`. Unlike most lists here, the start date range applies
// without looking at its kind, and no order is set.
Query localListQuery(const InstalmentListFilter &f, const DateTime &now)
{
    Query q;
    equalUnlessZero(q, u"customerRef"_s, f.customerRef);
    withinBounds(q, u"startDate"_s, f.dateRange);
    // The states asked, any of them: 1 late (an instalment unpaid past its due date),
    // 2 unsettled (not completed), 3 settled (completed); an unknown one matches every plan.
    if (!f.statusRefs.isEmpty()) {
        QList<Condition> states;
        // Each state adds one alternative, so 1 and 3 together select plans that are late or
        // settled. Both late conditions must hold for the same instalment: a plan with a paid
        // overdue instalment and an unpaid future one is not late.
        for (const qint64 state : f.statusRefs) {
            if (state == 1)
                states << Condition::someElement(
                    u"items"_s,
                    {Condition::notEqual(u"recive"_s, qint64(1)),
                     Condition::less(u"expireDate"_s, now.toUSecsSinceEpoch())});
            else if (state == 2)
                states << Condition::notEqual(u"completed"_s, qint64(1));
            else if (state == 3)
                states << Condition::equal(u"completed"_s, qint64(1));
            else
                states << Condition::allOf({});
        }
        // The alternatives are joined into a single condition, which then narrows the other
        // conditions of the filter instead of widening them.
        q.where(Condition::oneOf(states));
    }
    // Plans with an instalment due within the range's bounds.
    if (f.itemExpire.from || f.itemExpire.to) {
        QList<Condition> due;
        if (f.itemExpire.from)
            due << Condition {Condition::Op::GreaterOrEqual,
                              u"expireDate"_s,
                              {},
                              {f.itemExpire.from->toUSecsSinceEpoch()},
                              {}};
        if (f.itemExpire.to)
            due << Condition {Condition::Op::LessOrEqual,
                              u"expireDate"_s,
                              {},
                              {f.itemExpire.to->toUSecsSinceEpoch()},
                              {}};
        // Both bounds go into one element test so that a single instalment must meet them. For
        // days 10 to 20, a plan with instalments on days 5 and 25 is not selected, though two
        // separate tests would each find a match.
        q.where(Condition::someElement(u"items"_s, due));
    }
    if (!f.contain.isEmpty())
        q.where(Condition::oneOf({Condition::contains(u"code"_s, f.contain),
                                  Condition::contains(u"description"_s, f.contain)}));
    return q;
}

// PagedStore::gets passes only the filter, so it lands here; the current time is read anew for
// each query, and a plan can become late between two pages.
Query localListQuery(const InstalmentListFilter &f)
{
    return localListQuery(f, DateTime::currentDateTime());
}

// The filter's `type` is not applied here; getsOfKind adds it for the lists that are limited to
// one area.
Query localListQuery(const ListQueryArgs &f)
{
    Query q;
    if (!f.contain.isEmpty())
        q.where(Condition::contains(u"name"_s, f.contain));
    q.orderBy(u"id"_s, true);
    return q;
}

Query localListQuery(const VisitListFilter &f)
{
    Query q;
    equalUnlessZero(q, u"customerRef"_s, f.customerRef);
    equalUnlessZero(q, u"visitorRef"_s, f.visitorRef);
    equalUnlessZero(q, u"typeRef"_s, f.typeRef);
    withinRange(q, u"date"_s, f.dateRange);
    if (!f.contain.isEmpty())
        q.where(Condition::contains(u"description"_s, f.contain));
    q.orderBy(u"id"_s, true);
    return q;
}

Query localListQuery(const TrackingListFilter &f)
{
    Query q;
    // The server's accountRef names the visitor of the points.
    equalUnlessZero(q, u"visitorRef"_s, f.accountRef);
    // The bounds count whatever the range's kind is, unlike in the visit list.
    withinBounds(q, u"date"_s, f.dateRange);
    // Newest first, as the list asks the server.
    q.orderBy(u"date"_s, true);
    // Points of the same moment are ordered by id, highest first, so that their order stays fixed
    // from page to page.
    q.orderBy(u"id"_s, true);
    return q;
}

ApiResult<Instalment> InstalmentsLocalService::get(const QString &key) const
{
    // Only the first small c is taken off: "c1024" looks up code "1024" and "cc5" looks up "c5". A
    // capital C is no prefix, so "C5" is not a number either and ends as id 0.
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
        // No match is reported as a failure with empty text, which lets a caller tell it from an
        // error that carries a message.
        if (found.isEmpty())
            return ApiResultFailure<Instalment>(QString());
        return ApiResultData<Instalment>(found.first());
    });
}

ApiResult<QString> PlacesLocalService::save(QList<Place> places) const
{
    // The list was taken by value, so setting the flag changes this copy and not the caller's
    // places.
    for (Place &p : places)
        p.syncFlag = SyncFlag::NON;
    if (places.isEmpty())
        return ApiResultData<QString>(QString());
    return LocalStore::save(places);
}

ApiResult<QList<Place>> PlacesLocalService::getsOfKind(const ListQueryArgs &filter) const
{
    Query q = localListQuery(filter);
    // The area is added to the finished name query, so the search text and the order by id stay in
    // force.
    equalUnlessZero(q, u"parentID"_s, filter.type);
    return page(filter.page, filter.take, q);
}

ApiResult<Visit> VisitsLocalService::localVisitLast(qint64 customerRef) const
{
    return guard<Visit>([&] {
        // Sorting by date with the newest first and stopping at one row gives the latest visit;
        // the removal test comes before the limit, so a removed newest visit gives way to the one
        // before it.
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
