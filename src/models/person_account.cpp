/*
 * Turns customer ids into account numbers and back by decimal digits alone: customer 42 gives
 * 110300042, and in currency 3 gives 1103000423.
 */
#include "models/person_account.h"

#include <QString>

namespace kv {

qint64 personAccountId(qint64 customerId)
{
    return 110300000 + customerId;
}

qint64 personAccountId(qint64 customerId, qint64 currencyId)
{
    return personAccountId(customerId) * 10 + currencyId;
}

bool isPersonAccountId(qint64 accountId)
{
    return (accountId >= 110300001 && accountId <= 110399998)
        || (accountId >= 1103000001 && accountId <= 1103999998);
}

qint64 customerIdOfAccount(qint64 accountId)
{
    bool ok = false;
    // Characters 4 to 8 of 1103000423 are 00042, hence 42.
    const qint64 id = QString::number(accountId).mid(4, 5).toLongLong(&ok);
    return ok ? id : 0;
}

} // namespace kv
