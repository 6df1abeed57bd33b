/*
 * Turns statistics kinds and distribution row states into display text. Fixed tables hold each
 * label in Kurdish, Persian and English; the build functions walk them, let the given texts pick
 * one of the three, and fill a hash. The lookup functions at the end read hashes obtained through
 * perLanguage, which takes the build function as its template argument. Wording is therefore
 * changed in the tables alone, and a new InfoType value needs a row in one of the two InfoType
 * tables.
 */
#include "models/info_type.h"

#include "core/texts.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Kinds whose label is one stored phrase, 25 of the 37; the other 12 are in infoTypeWordLabels.
// The texts of a row stand in the order Kurdish, Persian, English. All three have the same type,
// so a swapped pair compiles and shows the wrong language.
const QList<std::pair<InfoType, Tr>> &infoTypeSingleLabels()
{
    // A function-local static is filled once, on the first call, and C++ makes that initialisation
    // thread-safe.
    static const QList<std::pair<InfoType, Tr>> labels = {
        {InfoType::non, {u"هیچ کامیان"_s, u"هیچکدام"_s, u"NONE"_s}},
        {InfoType::Income, {u"داهات"_s, u"درآمد"_s, u"Income"_s}},
        {InfoType::Outgo, {u"خهرج"_s, u"هزینه"_s, u"Expense"_s}},
        {InfoType::Sell, {u"فرۆش"_s, u"فروش"_s, u"Sell"_s}},
        {InfoType::Buy, {u"کڕین"_s, u"خرید"_s, u"Buy"_s}},
        {InfoType::PreSell, {u"داواکاری"_s, u"پیش فاکتور فروش"_s, u"Order"_s}},
        {InfoType::RevertSell, {u"گەڕاوە له فرۆش"_s, u"برگشت از فروش"_s, u"Returned"_s}},
        {InfoType::RevertBuy, {u"گەڕاوە له کڕین "_s, u"برگشت از خرید"_s, u"Back from shopping"_s}},
        {InfoType::Recive, {u"وەرگیراو"_s, u"دریافتی"_s, u"Recive"_s}},
        {InfoType::NotRecived, {u"وەرنەگیراو"_s, u"دریافت نشده"_s, u"not Received"_s}},
        {InfoType::Pay, {u"پێدان "_s, u"پرداختی"_s, u"Payment"_s}},
        {InfoType::Profit, {u"قازانج"_s, u"سود"_s, u"Profit"_s}},
        {InfoType::Debtor, {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}},
        {InfoType::Creditor, {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s}},
        {InfoType::ChequePay, {u"چەکەی  پێدان"_s, u"چکهای پرداختی"_s, u"Cheque Pays"_s}},
        {InfoType::ChequeRec, {u"چەکی وەرگیراو"_s, u"چکهای دریافتی"_s, u"Cheque receipts"_s}},
        {InfoType::BankAccount, {u"حیساب"_s, u"حساب"_s, u"Account"_s}},
        {InfoType::Cashbox, {u"سندوق"_s, u"صندوق"_s, u"Cashbox"_s}},
        {InfoType::InstalmentLate,
         {u"قیستی وەرنەگیراو"_s, u"اقساط دریافت نشده"_s, u"instalment Unsettled"_s}},
        {InfoType::InstalmentSettled,
         {u"قیستی وەرگیراو"_s, u"اقساط دریافتی"_s, u"instalment Settled"_s}},
        {InfoType::Visited, {u"سەردانکراو"_s, u"ویزیت شده"_s, u"Visited"_s}},
        {InfoType::Visiting, {u"سەرداننەکراو"_s, u"در صف ویزیت"_s, u"Visiting"_s}},
        {InfoType::Commission, {u"بڕی مەندوب"_s, u"پورسانت"_s, u"Commission"_s}},
        {InfoType::Transfer, {u"حەواڵە"_s, u"جابجایی"_s, u"Transfer"_s}},
        {InfoType::Consumption, {u"بەكاردەهێنرێت"_s, u"مصرفی"_s, u"Use"_s}},
    };
    return labels;
}

// Kinds whose label is put together from shared words. buildInfoTypeLabels joins them in list
// order, so under English texts SellPreAmount becomes "pre Amount receive Sell" and BuyTax becomes
// "Tax Buy". The same word order serves all three languages.
const QList<std::pair<InfoType, QList<Tr>>> &infoTypeWordLabels()
{
    // The words stand before the table because its initialiser copies them. A corrected word
    // reaches each composed label that uses it, as settled does in four of them, but not the
    // separate phrases in infoTypeSingleLabels.
    static const Tr preAmount {u"پێشەکی "_s, u"مبلغ پیش"_s, u"pre Amount"_s};
    static const Tr receive {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s};
    static const Tr pay {u"پێدان"_s, u"پرداخت"_s, u"pay"_s};
    static const Tr sell {u"فرۆش"_s, u"فروش"_s, u"Sell"_s};
    static const Tr buy {u"کڕین"_s, u"خرید"_s, u"Buy"_s};
    static const Tr discount {u"داشکان"_s, u"تخفیف"_s, u"discount"_s};
    static const Tr tax {u"خستنەسەر"_s, u"ارزش افزوده"_s, u"Tax"_s};
    static const Tr takenOrder {u"داواکاری"_s, u"سفارش دریافتی"_s, u"Taken Order"_s};
    static const Tr visitor {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s};
    static const Tr chequePays {u"چەکەی  پێدان"_s, u"چکهای پرداختی"_s, u"Cheque Pays"_s};
    static const Tr chequeReceipts {u"چەکی وەرگیراو"_s, u"چکهای دریافتی"_s, u"Cheque receipts"_s};
    static const Tr income {u"داهات"_s, u"درآمد"_s, u"Income"_s};
    static const Tr expense {u"خهرج"_s, u"هزینه"_s, u"Expense"_s};
    static const Tr settled {u"یهکلایی کراو"_s, u"تسویه شده"_s, u"Settled"_s};
    static const Tr stock {u"بون"_s, u"موجودی"_s, u"Stock"_s};
    static const Tr products {u"بەرهەمەکان"_s, u"محصولات"_s, u"Products"_s};
    static const QList<std::pair<InfoType, QList<Tr>>> labels = {
        {InfoType::SellPreAmount, {preAmount, receive, sell}},
        {InfoType::BuyPreAmount, {preAmount, pay, buy}},
        {InfoType::SellDiscount, {discount, sell}},
        {InfoType::BuyDiscount, {discount, buy}},
        {InfoType::SellTax, {tax, sell}},
        {InfoType::BuyTax, {tax, buy}},
        {InfoType::Stock, {stock, products}},
        {InfoType::IncomeSettled, {income, settled}},
        {InfoType::OutgoSettled, {expense, settled}},
        {InfoType::ChequePaySettled, {chequePays, settled}},
        {InfoType::ChequeRecSettled, {chequeReceipts, settled}},
        {InfoType::TakenOrder, {takenOrder, visitor}},
    };
    return labels;
}

// A state without a row here gets no entry in the built map, and its name is then empty.
const QList<std::pair<DistributionItemState, Tr>> &distributionItemStateTexts()
{
    static const QList<std::pair<DistributionItemState, Tr>> labels = {
        {DistributionItemState::NON, {u"هیچ کامیان"_s, u"هیچکدام"_s, u"NONE"_s}},
        {DistributionItemState::DELIVERED, {u"گەیندراوە"_s, u"تحویل شده"_s, u"Delivered"_s}},
        {DistributionItemState::RETURNED, {u"گەڕاندنەوە"_s, u"برگشتی"_s, u"returned"_s}},
    };
    return labels;
}
} // namespace

// Fills one hash from both tables. QHash::insert replaces the value of a key already present, so a
// kind listed in both would end up with its composed label; the tables share no kind and together
// cover all 37.
QHash<InfoType, QString> buildInfoTypeLabels(const AppLocalizations &texts)
{
    QHash<InfoType, QString> map;
    for (const auto &[kind, text] : infoTypeSingleLabels())
        map.insert(kind, texts.pick(text));
    for (const auto &[kind, parts] : infoTypeWordLabels()) {
        QStringList words;
        for (const Tr &w : parts)
            words.append(texts.pick(w));
        map.insert(kind, words.join(u' '));
    }
    return map;
}

QHash<DistributionItemState, QString> buildDistributionItemStateNames(const AppLocalizations &texts)
{
    QHash<DistributionItemState, QString> map;
    for (const auto &[state, text] : distributionItemStateTexts())
        map.insert(state, texts.pick(text));
    return map;
}

const QHash<InfoType, QString> &infoTypeLabelMap()
{
    return perLanguage<&buildInfoTypeLabels>();
}

const QHash<DistributionItemState, QString> &distributionItemStateNameMap()
{
    return perLanguage<&buildDistributionItemStateNames>();
}

// A kind missing from the map would give an empty text: QHash::value returns a default-constructed
// QString and adds no entry.
QString infoTypeLabels(InfoType kind)
{
    return infoTypeLabelMap().value(kind);
}

QString distributionItemStateNames(DistributionItemState state)
{
    return distributionItemStateNameMap().value(state);
}

} // namespace kv
