#pragma once

// What the cash-box and bank-account forms show of a record's money: the first balance from
// its opening line and the present state of its ledger account, each as an amount and a side.

#include "models/account_doc.h"
#include "models/enums.h"

namespace kv {

struct BalanceShown
{
    double amount = 0;
    AccountStateType side = AccountStateType::UNTOLD;
    bool operator==(const BalanceShown &) const = default;
};

// The first of creditor, debtor, creditorReserved, debtorReserved above 0 (else 0); the side
// CREDITOR when creditor > debtor, DEBTOR when less, UNTOLD when equal.
BalanceShown firstBalanceShown(const Trans &first);
// The creditor total when it is at least the debtor total, else the debtor total; the side as
// above.
BalanceShown presentStateShown(const Account &account);
// The opening line with the two amounts the first-balance control reports.
Trans withFirstBalance(Trans first, double creditor, double debtor);

} // namespace kv
