/*
 * Builds the display texts for amounts and account balances. Both amount forms go through
 * formatAmount without a symbol and then take the digits of the current profile; the balance text
 * adds a word for its side.
 */
#include "widgets/account_balance.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

QString deskAmountText(double value)
{
    return toLocalDigits(currentProfile(),
                         formatAmount(value, {.symbol = false, .allowCompact = false}));
}

QString formatCompactAmount(double value)
{
    return toLocalDigits(
        currentProfile(),
        formatAmount(value, {.symbol = false, .allowCompact = true, .forceCompact = true}));
}

QString formatAccountBalance(const Account &account, bool compact)
{
    if (account.remain == 0)
        return Tr {u"بێحیساب"_s, u"بیحساب"_s, u"Untold"_s};
    const auto amount
        = [compact](double v) { return compact ? formatCompactAmount(v) : deskAmountText(v); };
    // A positive creditor amount wins; anything else reads as debt, so creditor 0 and debtor 500
    // give the 500 with "Debtor".
    if (account.creditor > 0)
        return amount(account.creditor) + u' '
            + Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s}.str();
    return amount(account.debtor) + u' ' + Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}.str();
}

} // namespace kv
