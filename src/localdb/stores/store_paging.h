#pragma once

#include "localdb/query.h"

#include <QtGlobal>

namespace kv {

// Page `page` (from 1) of `take` rows of a query; take may be as large as "every record".
inline Query pageOf(Query query, int page, qint64 take)
{
    query.offset(qint64(qMax(page, 1) - 1) * take).limit(take);
    return query;
}

} // namespace kv
