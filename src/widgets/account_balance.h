#pragma once

// How an amount and an account's balance read wherever a customer's standing is shown: the
// desk's customer bar, the home header, printouts.

#include "models/account_doc.h"

#include <QString>

namespace kv {

// "Untold" when nothing remains, else the creditor or debtor amount with its word; the
// amount compact unless asked otherwise.
QString formatAccountBalance(const Account &account, bool compact = true);
// An amount as the desk shows it: grouped, without currency sign, in the profile's digits.
QString deskAmountText(double value);
// The amount in the compact number form, without currency sign.
QString formatCompactAmount(double value);

} // namespace kv
