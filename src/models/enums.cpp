/*
 * Finds the cheque action for a stored code and gives the three-language text of an account state.
 */
#include "models/enums.h"

#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

// Codes do not follow the index (code 15 sits at index 4), so the values are searched, not cast.
std::optional<LastactCheqeType> lastActFromCode(qint64 code)
{
    for (int i = 0; i < enumCount<LastactCheqeType>(); ++i) {
        if (lastActCode(LastactCheqeType(i)) == code)
            return LastactCheqeType(i);
    }
    return std::nullopt;
}

Tr accountStateTypeText(AccountStateType state)
{
    switch (state) {
    case AccountStateType::UNTOLD:
        return {u"بێحیساب"_s, u"بیحساب"_s, u"Untold"_s};
    case AccountStateType::DEBTOR:
        return {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s};
    case AccountStateType::CREDITOR:
        return {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s};
    }
    return {};
}

} // namespace kv
