/*
 * Turns a customer list filter into conditions on the stored customer rows and reads the matching
 * page, and answers single lookups and change reads from the same collection. The list path builds
 * its query in filterQuery and then pages it, while the change reads build their own short queries
 * and so also see rows marked Deleted. Reads that return an ApiResult run inside guard; those that
 * return an optional catch the exception themselves and log it.
 */
#include "localdb/stores/customers_local_service.h"

#include "localdb/stores/store_paging.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Reals compare with the old store's tolerance.
constexpr double tolerance = 0.00001;

Condition remain(Condition c)
{
    // The balance sits in the embedded remain object, so a condition on account must be redirected
    // there before it is added to a query.
    return c.inEmbedded(u"remain"_s);
}

// Dates are compared as whole microseconds since the epoch, so each bound goes through this
// conversion first.
qint64 usecs(const DateTime &t)
{
    return t.toUSecsSinceEpoch();
}

} // namespace

CustomersLocalService::CustomersLocalService(LocalDatabase *db)
    : LocalStore<Customer>(u"Customers"_s, db)
{
}

Query CustomersLocalService::filterQuery(const CustomerListFilter &f, const DateTime &now)
{
    Query q;
    q.where(Condition::greater(u"id"_s, 0));
    q.where(Condition::notEqual(u"syncFlag"_s, qint64(enumIndex(SyncFlag::Deleted))));
    if (!f.contain.isEmpty()) {
        q.where(Condition::oneOf({Condition::contains(u"name"_s, f.contain),
                                  Condition::contains(u"code"_s, f.contain),
                                  Condition::contains(u"mobile"_s, f.contain),
                                  Condition::contains(u"tel"_s, f.contain)}));
    }
    // Debtors have a negative account, so the limit is negated: 500 selects accounts below -500,
    // and exactly -500 is left out.
    if (f.deptorGreaterthan && *f.deptorGreaterthan != 0)
        q.where(remain(Condition::less(u"account"_s, -*f.deptorGreaterthan)));
    if (f.placeRef && *f.placeRef != 0)
        q.where(Condition::equal(u"placeRef"_s, *f.placeRef));
    for (const CustomerStateType state : f.states) {
        // The tolerance keeps rounding remainders out of both sides: an account of 0.000005 counts
        // as UNTOLD, not as CREDITOR.
        switch (state) {
        case CustomerStateType::UNTOLD:
            q.where(remain(Condition::between(u"account"_s, -tolerance, tolerance)));
            break;
        case CustomerStateType::DEBTOR:
            q.where(remain(Condition::less(u"account"_s, -tolerance)));
            break;
        case CustomerStateType::CREDITOR:
            q.where(remain(Condition::greater(u"account"_s, tolerance)));
            break;
        default:
            break; // the other states have no local test
        }
    }
    if (f.categoryId != 0)
        q.where(Condition::equal(u"cat"_s, f.categoryId).inEmbedded(u"id"_s));
    // Unlike placeRef, a visitorRef of 0 that is present is a real condition; only an unset one is
    // skipped.
    if (f.visitorRef)
        q.where(Condition::equal(u"visitorRef"_s, *f.visitorRef));
    if (f.catRef) {
        if (*f.catRef != 0) {
            q.where(Condition::equal(u"catRef"_s, *f.catRef));
        } else {
            // Asking for category 0 means customers without a category, which may be stored as
            // null, as absentLong or as 0, so all three forms are matched.
            q.where(Condition::oneOf({Condition::isNull(u"catRef"_s),
                                      Condition::equal(u"catRef"_s, absentLong),
                                      Condition::equal(u"catRef"_s, 0)}));
        }
    }
    if (f.intervalDays && *f.intervalDays != 0) {
        // The days become microseconds in 64 bits, as one day alone exceeds the 32-bit range: 7
        // days put the limit 604,800,000,000 microseconds before now.
        const qint64 before = usecs(now) - qint64(*f.intervalDays) * 86'400'000'000LL;
        q.where(Condition::less(u"dateSendSms"_s, before));
    }
    if (!f.types.isEmpty()) {
        QVariantList values;
        for (const int t : f.types)
            values << qint64(t);
        q.where(Condition::anyOf(u"type"_s, values).inEmbedded(u"value"_s));
    }
    if (f.type != 0) {
        const Condition value = Condition::equal(u"type"_s, f.type).inEmbedded(u"value"_s);
        // Type 2 also takes in the rows that have no type stored; any other type needs an exact
        // match.
        if (f.type == 2)
            q.where(Condition::oneOf({value, Condition::isNull(u"type"_s)}));
        else
            q.where(value);
    }
    // Both bounds are inclusive and apply whatever the range's kind says; either may be absent.
    if (f.dateRange.from)
        q.where(Condition {Condition::Op::GreaterOrEqual, u"dateCreate"_s, {}, {usecs(*f.dateRange.from)}, {}});
    if (f.dateRange.to)
        q.where(Condition {Condition::Op::LessOrEqual, u"dateCreate"_s, {}, {usecs(*f.dateRange.to)}, {}});
    if (f.updateDate && f.updateDate->isValid())
        q.where(Condition::greater(u"updateDate"_s, usecs(*f.updateDate)));
    return q;
}

ApiResult<QList<Customer>> CustomersLocalService::gets(const CustomerListFilter &filter) const
{
    return guard<QList<Customer>>([&] {
        // Pages read in turn go on after the last key of the page before, so the customer
        // table loading every page costs as much per page at the end as at the start.
        if (filter.take > 0)
            return ApiResultData<QList<Customer>>(
                collection().findPage(filterQuery(filter), filter.page, filter.take));
        return ApiResultData<QList<Customer>>(
            collection().find(pageOf(filterQuery(filter), filter.page, filter.take)));
    });
}

// Nullopt stands both for a customer that is not stored and for a failed read; only the log tells
// them apart.
std::optional<Customer> CustomersLocalService::getbyid(qint64 id) const
{
    try {
        return collection().get(id);
    } catch (const std::exception &e) {
        logStoreError(e);
        return std::nullopt;
    }
}

// Given the value of getsLastUpdate, this returns just the later changes; a row stamped with
// exactly that microsecond is not repeated.
ApiResult<QList<Customer>> CustomersLocalService::getsUpdates(const DateTime &last) const
{
    return guard<QList<Customer>>([&] {
        return ApiResultData<QList<Customer>>(collection().find(
            Query().where(Condition::greater(u"updateDate"_s, usecs(last))).orderBy(u"updateDate"_s)));
    });
}

std::optional<DateTime> CustomersLocalService::getsLastUpdate() const
{
    try {
        // Sorting by updateDate in descending order makes the first row the newest, so no other
        // row has to be compared.
        const auto newest = collection().findFirst(Query().orderBy(u"updateDate"_s, true));
        if (!newest)
            return std::nullopt;
        return newest->updateDate;
    } catch (const std::exception &e) {
        logStoreError(e);
        return std::nullopt;
    }
}

} // namespace kv
