/*
 * Turns a document list filter into a query on the local rows, adding one condition for each
 * filter field that is set and sorting by date. LocalDocStore::gets hands the query to its store
 * together with the page and size.
 */
#include "api/local_record_stores.h"

#include "localdb/stores/removable_store.h"

namespace kv {

using namespace Qt::StringLiterals;

Query localDocListQuery(const DocListFilter &f)
{
    Query q;
    q.where(notRemovedLocally());
    if (!f.typerefs.isEmpty()) {
        QVariantList kinds;
        for (const TransType t : f.typerefs)
            kinds << qint64(enumIndex(t));
        q.where(Condition::anyOf(u"type"_s, kinds));
    }
    // A creator of 0 counts as unset, like a missing one, and so does a confirmer of 0 below.
    if (f.creatorRef && *f.creatorRef != 0)
        q.where(Condition::equal(u"creatorRef"_s, *f.creatorRef));
    if (f.confirmerRef && *f.confirmerRef != 0)
        q.where(Condition::equal(u"confirmerRef"_s, *f.confirmerRef));
    if (!f.statusRefs.isEmpty()) {
        QVariantList states;
        for (const qint64 s : f.statusRefs)
            states << s;
        q.where(Condition::anyOf(u"statusRef"_s, states));
    }
    // Strictly greater: fromId 100 lets in 101 but not 100.
    if (f.fromId)
        q.where(Condition::greater(u"id"_s, *f.fromId));
    // Dates compare as microseconds since the epoch, with both ends of the range included.
    if (f.dateRange.from)
        q.where({Condition::Op::GreaterOrEqual, u"date"_s, {},
                 {f.dateRange.from->toUSecsSinceEpoch()}, {}});
    if (f.dateRange.to)
        q.where({Condition::Op::LessOrEqual, u"date"_s, {},
                 {f.dateRange.to->toUSecsSinceEpoch()}, {}});
    if (!f.contain.isEmpty())
        q.where(Condition::contains(u"subject"_s, f.contain));
    q.orderBy(u"date"_s, true);
    return q;
}

} // namespace kv
