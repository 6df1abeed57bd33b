#pragma once

// InfoType, the 37 statistics kinds, with the labels, and the labels
// of the distribution row states. Both maps are built at their first use in the language of the
// texts then current and keep it for the rest of the run.

#include "models/enums.h"

#include <QHash>
#include <QString>

namespace kv {

class AppLocalizations;

enum class InfoType {
    non,
    Income,
    Outgo,
    Sell,
    Buy,
    PreSell,
    RevertSell,
    RevertBuy,
    SellPreAmount,
    BuyPreAmount,
    SellDiscount,
    BuyDiscount,
    SellTax,
    BuyTax,
    Recive,
    NotRecived,
    Pay,
    Profit,
    Debtor,
    Creditor,
    Stock,
    ChequePay,
    ChequeRec,
    BankAccount,
    Cashbox,
    InstalmentLate,
    InstalmentSettled,
    IncomeSettled,
    OutgoSettled,
    ChequePaySettled,
    ChequeRecSettled,
    Visited,
    Visiting,
    TakenOrder,
    Commission,
    Transfer,
    Consumption
};
KV_ENUM_NAMES(InfoType, u"non", u"Income", u"Outgo", u"Sell", u"Buy", u"PreSell", u"RevertSell",
              u"RevertBuy", u"SellPreAmount", u"BuyPreAmount", u"SellDiscount", u"BuyDiscount",
              u"SellTax", u"BuyTax", u"Recive", u"NotRecived", u"Pay", u"Profit", u"Debtor",
              u"Creditor", u"Stock", u"ChequePay", u"ChequeRec", u"BankAccount", u"Cashbox",
              u"InstalmentLate", u"InstalmentSettled", u"IncomeSettled", u"OutgoSettled",
              u"ChequePaySettled", u"ChequeRecSettled", u"Visited", u"Visiting", u"TakenOrder",
              u"Commission", u"Transfer", u"Consumption");
static_assert(enumCount<InfoType>() == 37);

// The label maps under given texts (every value has an entry).
QHash<InfoType, QString> buildInfoTypeLabels(const AppLocalizations &texts);
QHash<DistributionItemState, QString>
buildDistributionItemStateNames(const AppLocalizations &texts);

// The process-wide maps.
const QHash<InfoType, QString> &infoTypeLabelMap();
const QHash<DistributionItemState, QString> &distributionItemStateNameMap();
QString infoTypeLabels(InfoType kind);
QString distributionItemStateNames(DistributionItemState state);

} // namespace kv
