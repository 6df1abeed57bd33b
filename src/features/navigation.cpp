/*
 * Keeps the page key together with the kind that was selected with it, and maps document kinds to
 * routes. A selection goes from setCurrentPage through the scope's notifier to select(), which
 * stores both values and signals a changed key. documentRouteByType is a plain lookup beside this:
 * it reads no state and selects nothing.
 */
#include "features/navigation.h"

using namespace Qt::StringLiterals;

namespace kv {

void NavigationStackNotifier::select(const QString &key, std::optional<TransType> type)
{
    // Stored ahead of the early return: selecting "home" with Sell while "home" is already the key
    // replaces the kind but emits nothing.
    m_type = type;
    if (key == m_key)
        return;
    // The key is set before the signals, so a listener that reads state() or type() finds the new
    // values.
    m_key = key;
    Q_EMIT keyChanged(key);
    Q_EMIT changed();
}

const ChangeNotifierProvider<NavigationStackNotifier>
    navigationStackProvider(u"NavigationStackNotifier"_s);

void setCurrentPage(ProviderContainer &scope, const QString &key, std::optional<TransType> type)
{
    scope.notifier(navigationStackProvider)->select(key, type);
}

// Similar names can part ways here: CashRec gives "cash", while CashRecDoc gives "doc".
std::optional<QString> documentRouteByType(TransType type)
{
    using T = TransType;
    switch (type) {
    case T::Product:
    case T::Buy:
    case T::Sell:
    case T::RevertSell:
    case T::RevertBuy:
    case T::AssetBuy:
    case T::AssetSell:
    case T::CardPay:
    case T::CardRec:
    case T::PreSell:
    case T::RevertTrustIn:
    case T::RevertTrustOut:
    case T::TrustIn:
    case T::TrustOut:
    case T::Wastages:
    case T::ContrastPositive:
    case T::ContrastNegative:
    case T::WastageSell:
    case T::WastageNonSell:
    case T::Production:
    case T::Use:
    case T::UseInProduction:
    case T::PreBuy:
    case T::BankAccounts:
    case T::CashBox:
    case T::BankMovements:
    case T::BankActs:
    case T::Customer:
    case T::CurrencyHistory:
    case T::Asset:
    case T::CashBoxFirstBalance:
    case T::BankAccountFirstBalance:
    case T::CustomerAccountFirstBalance:
        return u"home"_s;
    case T::FishRec:
    case T::FishPay:
    case T::Capitals:
    case T::Transfer:
    case T::Deduction:
    case T::Addition:
    case T::CashRecDoc:
    case T::CashPayDoc:
    case T::CardRecDoc:
    case T::CardPayDoc:
    case T::FishRecDoc:
    case T::FishPayDoc:
        return u"doc"_s;
    case T::CashRec:
    case T::CashPay:
        return u"cash"_s;
    case T::Income:
    case T::Outgo:
        return u"inout"_s;
    case T::InstalmentItems:
        return u"instalment"_s;
    case T::Instalmentlist:
        return u"instalmentlist"_s;
    case T::ChequeRec:
        return u"chequeRec"_s;
    case T::ChequePay:
        return u"chequePay"_s;
    // These kinds leave the switch and give nullopt, so callers must test the result. There is no
    // default label, which lets compilers that check enum switches report a kind added later.
    case T::NON:
    case T::Instalment:
    case T::Settlement:
    case T::Distribution:
    case T::Flags:
    case T::UnsettledInvoice:
    case T::UnsettledPerson:
    case T::Max:
        break;
    }
    return std::nullopt;
}

} // namespace kv
