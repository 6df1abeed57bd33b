/*
 * Reduces creditor and debtor figures to one amount and a side for display, with one shared
 * comparison deciding the side.
 */
#include "features/finance/forms/money_record.h"

namespace kv {

namespace {

AccountStateType sideOf(double creditor, double debtor)
{
    if (creditor > debtor)
        return AccountStateType::CREDITOR;
    if (creditor < debtor)
        return AccountStateType::DEBTOR;
    return AccountStateType::UNTOLD;
}

} // namespace

BalanceShown firstBalanceShown(const Trans &first)
{
    BalanceShown shown;
    // Amount and side are found separately: with only creditorReserved at 50, the amount is 50 but
    // the side stays UNTOLD.
    for (const double amount :
         {first.creditor, first.debtor, first.creditorReserved, first.debtorReserved}) {
        if (amount > 0) {
            shown.amount = amount;
            break;
        }
    }
    shown.side = sideOf(first.creditor, first.debtor);
    return shown;
}

BalanceShown presentStateShown(const Account &account)
{
    // The larger total, not the difference: creditor 30 and debtor 80 show 80, DEBTOR.
    return {account.creditor >= account.debtor ? account.creditor : account.debtor,
            sideOf(account.creditor, account.debtor)};
}

Trans withFirstBalance(Trans first, double creditor, double debtor)
{
    first.creditor = creditor;
    first.debtor = debtor;
    return first;
}

} // namespace kv
