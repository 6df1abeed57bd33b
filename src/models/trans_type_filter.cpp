/*
 * Turns a filter choice into the list of journal kinds it admits, by plain switches with no shared
 * state. The two-step overload settles the narrowed choices itself and hands the wide RECPAY and
 * FACTORS cases to the section overload, so those two lists stand in one place. An empty list
 * means "no restriction", so a caller must not read it as "nothing matches". A type that
 * subFilterTypesOf offers needs its own branch in the two-step overload, or it gives the whole
 * group.
 */
#include "models/trans_type_filter.h"

namespace kv {

QList<TransType> transTypesForFilter(TabTransList section)
{
    using T = TransType;
    switch (section) {
    case TabTransList::ALL:
        return {};
    case TabTransList::RECPAY:
        return {T::CashRec, T::CardRec, T::CardRecDoc, T::CashRecDoc, T::FishRec, T::FishRecDoc,
                T::CashPay, T::CardPay, T::CardPayDoc, T::CashPayDoc, T::FishPay, T::FishPayDoc};
    case TabTransList::FACTORS:
        return {T::PreBuy, T::Buy, T::Sell, T::PreSell, T::RevertBuy, T::RevertSell};
    case TabTransList::CHEQUEREC:
        return {T::ChequeRec};
    case TabTransList::CHEQUEPAY:
        return {T::ChequePay};
    case TabTransList::INOUT:
        return {T::Income, T::Outgo};
    }
    // A value outside the cases lands here and, like ALL, restricts nothing.
    return {};
}

QList<TransType> transTypesForFilter(MainFilterType main, SubFilterType sub)
{
    using T = TransType;
    using S = SubFilterType;
    switch (main) {
    case MainFilterType::ALL:
        return {};
    case MainFilterType::RECPAY:
        if (sub == S::Rec)
            return {T::CashRec, T::CardRec, T::CardRecDoc, T::CashRecDoc, T::FishRec, T::FishRecDoc};
        if (sub == S::Pay)
            return {T::CashPay, T::CardPay, T::CardPayDoc, T::CashPayDoc, T::FishPay, T::FishPayDoc};
        // Takes ALL and also a type of another group: RECPAY with S::Sell gives all twelve kinds,
        // not an empty list.
        return transTypesForFilter(TabTransList::RECPAY);
    case MainFilterType::FACTORS:
        switch (sub) {
        case S::Buy:
            return {T::Buy};
        case S::Sell:
            return {T::Sell};
        case S::PreSell:
            return {T::PreSell};
        case S::PreBuy:
            return {T::PreBuy};
        case S::RevertBuy:
            return {T::RevertBuy};
        case S::RevertSell:
            return {T::RevertSell};
        default:
            return transTypesForFilter(TabTransList::FACTORS);
        }
    case MainFilterType::CHEQUEREC:
        return {T::ChequeRec};
    case MainFilterType::CHEQUEPAY:
        return {T::ChequePay};
    case MainFilterType::INOUT:
        if (sub == S::Income)
            return {T::Income};
        if (sub == S::Outgo)
            return {T::Outgo};
        // The same pair stands in the INOUT case of the section overload; change both together.
        return {T::Income, T::Outgo};
    }
    return {};
}

QList<SubFilterType> subFilterTypesOf(MainFilterType main)
{
    using S = SubFilterType;
    switch (main) {
    case MainFilterType::RECPAY:
        return {S::ALL, S::Rec, S::Pay};
    case MainFilterType::FACTORS:
        return {S::ALL, S::Sell, S::PreSell, S::RevertSell, S::Buy, S::RevertBuy, S::PreBuy};
    case MainFilterType::INOUT:
        return {S::ALL, S::Income, S::Outgo};
    // The cheque groups hold one kind each and ALL holds no list, so there is nothing to narrow.
    default:
        return {S::ALL};
    }
}

} // namespace kv
