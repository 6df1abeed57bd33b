#pragma once

// The account numbers of persons (customers and suppliers): a person's account is 110300000
// plus its id, and its account in one currency that number times ten plus the currency id. The
// person is read back from the five digits after the leading "1103", so both forms name the
// same customer.

#include <QtGlobal>

namespace kv {

qint64 personAccountId(qint64 customerId);
qint64 personAccountId(qint64 customerId, qint64 currencyId);
// 110300001 to 110399998, or 1103000001 to 1103999998.
bool isPersonAccountId(qint64 accountId);
// The customer id written by the fifth to ninth digits of the account id; 0 when they are not
// a number.
qint64 customerIdOfAccount(qint64 accountId);

} // namespace kv
