#pragma once

// TransType, the 61 document and transaction kinds, and its display-name tables:
// the general map (`transTypeNames`) and the three label tables.
// Each table is built once, at its first use, in the language of the texts then current, and
// keeps that language for the rest of the run.

#include "models/enum_names.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

class AppLocalizations;
struct Tr;

// JSON and the local store carry the index.
enum class TransType {
    NON,
    Product,
    Buy,
    Sell,
    RevertSell,
    RevertBuy,
    AssetBuy,
    AssetSell,
    CardPay,
    CardRec,
    FishRec,
    FishPay,
    InstalmentItems,
    Income,
    Outgo,
    PreSell,
    RevertTrustIn,
    RevertTrustOut,
    TrustIn,
    TrustOut,
    Wastages,
    ContrastPositive,
    ContrastNegative,
    WastageSell,
    WastageNonSell,
    Production,
    Use,
    ChequeRec,
    UseInProduction,
    PreBuy,
    BankAccounts,
    CashBox,
    BankMovements,
    BankActs,
    Capitals,
    CashRec,
    ChequePay,
    Instalment,
    Customer,
    CurrencyHistory,
    Asset,
    CashPay,
    CashBoxFirstBalance,
    BankAccountFirstBalance,
    CustomerAccountFirstBalance,
    Transfer,
    Deduction,
    Addition,
    CashRecDoc,
    CashPayDoc,
    CardRecDoc,
    CardPayDoc,
    Settlement,
    Distribution,
    Instalmentlist,
    Flags,
    FishRecDoc,
    FishPayDoc,
    UnsettledInvoice,
    UnsettledPerson,
    Max
};
KV_ENUM_NAMES(TransType, u"NON", u"Product", u"Buy", u"Sell", u"RevertSell", u"RevertBuy",
              u"AssetBuy", u"AssetSell", u"CardPay", u"CardRec", u"FishRec", u"FishPay",
              u"InstalmentItems", u"Income", u"Outgo", u"PreSell", u"RevertTrustIn",
              u"RevertTrustOut", u"TrustIn", u"TrustOut", u"Wastages", u"ContrastPositive",
              u"ContrastNegative", u"WastageSell", u"WastageNonSell", u"Production", u"Use",
              u"ChequeRec", u"UseInProduction", u"PreBuy", u"BankAccounts", u"CashBox",
              u"BankMovements", u"BankActs", u"Capitals", u"CashRec", u"ChequePay", u"Instalment",
              u"Customer", u"CurrencyHistory", u"Asset", u"CashPay", u"CashBoxFirstBalance",
              u"BankAccountFirstBalance", u"CustomerAccountFirstBalance", u"Transfer", u"Deduction",
              u"Addition", u"CashRecDoc", u"CashPayDoc", u"CardRecDoc", u"CardPayDoc",
              u"Settlement", u"Distribution", u"Instalmentlist", u"Flags", u"FishRecDoc",
              u"FishPayDoc", u"UnsettledInvoice", u"UnsettledPerson", u"Max");
static_assert(enumCount<TransType>() == 61);

// The kind at a JSON or stored index; nullopt for an index outside 0..60 (the reader fails).
std::optional<TransType> transTypeFromIndex(qint64 index);

// The kinds of buying and selling: the invoices, with their items and stock.
bool isTradeKind(TransType kind);

// A kind with its texts, as the Parts list them.
struct NamedKind
{
    TransType kind;
    // Kurdish, Persian, English.
    QString ku, fa, en;
};

// ----: the general map from kind to name ----

// The 55 entries in the map's order (Settlement, Instalmentlist, Flags,
// UnsettledInvoice, UnsettledPerson and Max have none).
const QList<NamedKind> &transTypeNameEntries();

// The process-wide map; built at its first read with the texts then current.
struct TransTypeNames
{
    QList<TransType> kinds; // in the map's order
    QList<QString> names;
    // The name of a kind, or nullopt for a kind without an entry.
    std::optional<QString> value(TransType kind) const;
};
TransTypeNames buildTransTypeNames(const AppLocalizations &texts);
const TransTypeNames &transTypeNames();
// The name of a kind, the empty text for the six kinds without an entry.
QString transTypeName(TransType kind);

// ----: the label tables ----

// The 56 display texts, in the order of the label table (PreSell twice).
const QList<NamedKind> &transTypeLabelEntries();

// A map from display text to kind that keeps each key at its first position; a later insert of
// the same text replaces the kind.
class KindLabelMap
{
public:
    void insert(const QString &label, TransType kind);
    std::optional<TransType> value(const QString &label) const;
    // The keys in their order: the choices that the screens offer.
    const QStringList &keys() const { return m_keys; }
    qsizetype size() const { return m_keys.size(); }

private:
    QStringList m_keys;
    QList<TransType> m_kinds;
};

// The text of a entry under the given texts: the Kurdish column for the Kurdish
// and English texts, with the three "ku"-locale forms of entries 13, 22 and 23 under the "ku"
// texts; the Persian column under the Persian texts; the English column under the Arabic ones.
QString transTypeLabelText(const NamedKind &entry, const AppLocalizations &texts);

KindLabelMap buildTransTypeByLabel(const AppLocalizations &texts);
QStringList buildTransTypeChoices(const AppLocalizations &texts);
KindLabelMap buildAccountingDocKindByLabel(const AppLocalizations &texts);

// The process-wide tables, each built on its first use and kept.
const KindLabelMap &transTypeByLabel();
// 45 texts indexed by kind index: 0 "Type", 1..44 the kinds Product to CustomerAccountFirstBalance.
const QStringList &transTypeChoices();
const KindLabelMap &accountingDocKindByLabel();

// The invoice title of a kind: transTypeChoices at its index; the empty text beyond 44.
QString transTypeChoice(TransType kind);

} // namespace kv
