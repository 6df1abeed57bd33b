/*
 * Gives the transaction kinds their texts in Kurdish, Persian and English and finds a kind again
 * from its text. Two fixed tables feed everything: one gives each kind a single name, the other
 * holds the labels, in which a kind may occur twice and different kinds may share a text. The
 * build functions take the texts for one AppLocalizations and turn the tables into lookup maps and
 * a list of choices. The public accessors reach those through perLanguage, and the lookups by kind
 * or label work on the results.
 */
#include "models/trans_type.h"

#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

// The check is made on the 64-bit value, before the cast to int, because a number such as
// 4294967297 would be narrowed to 1 and look valid. The upper bound is exclusive. settleFromJson
// relies on the empty result to reject a bad "refTable".
std::optional<TransType> transTypeFromIndex(qint64 index)
{
    if (index < 0 || index >= enumCount<TransType>())
        return std::nullopt;
    return TransType(int(index));
}

// Pre-orders count as trade only on the selling side: PreSell is listed, PreBuy is not. Trust,
// wastage and asset kinds also give false.
bool isTradeKind(TransType kind)
{
    switch (kind) {
    case TransType::PreSell:
    case TransType::Sell:
    case TransType::Buy:
    case TransType::RevertSell:
    case TransType::RevertBuy:
        return true;
    // A kind added to the enumeration lands here without a compiler warning, so a new trade kind
    // has to be added to the list above by hand.
    default:
        return false;
    }
}

// Generated: the entries of transTypeNames in the map's order.
const QList<NamedKind> &transTypeNameEntries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each kind occurs once, which lets buildTransTypeNames append without looking for
    // duplicates.
    static const QList<NamedKind> entries = {
        {TransType::NON, u"کاتی"_s, u"موقت"_s, u"Temp"_s},
        {TransType::Product, u"بونی دەسپێک کاڵا"_s, u"موجودی اولیه کالا"_s,
         u"Product First Supply"_s},
        {TransType::Buy, u"کڕین"_s, u"خرید"_s, u"Buy"_s},
        {TransType::Sell, u"فرۆش"_s, u"فروش"_s, u"Sell"_s},
        {TransType::RevertSell, u"گەڕاوە له فرۆش"_s, u"برگشت از فروش"_s, u"Returned"_s},
        {TransType::RevertBuy, u"گەڕاوە له کڕین "_s, u"برگشت از خرید"_s, u"Back from shopping"_s},
        {TransType::AssetBuy, u"کڕینی ماڵ و دارایی"_s, u"خرید اموال"_s, u"Asset Buy"_s},
        {TransType::AssetSell, u"فرۆشی ماڵ و دارایی"_s, u"فروش اموال"_s, u"Asset Sell"_s},
        {TransType::CardPay, u"پێدان به کارت"_s, u"پرداخت کارت"_s, u"Card Pay"_s},
        {TransType::CardRec, u"وه رگرتن به کارت"_s, u"دریافت کارت"_s, u"Card receipts"_s},
        {TransType::FishRec, u"فیشی وەرگرتنی"_s, u"دریافت فیش"_s, u"Receipt Receive"_s},
        {TransType::FishPay, u"فیشی پێدان"_s, u"پرداخت فیش"_s, u"Payment Receipt"_s},
        {TransType::FishRecDoc, u"فیشی وەرگرتنی."_s, u".دریافت فیش"_s, u"Receipt Receive"_s},
        {TransType::FishPayDoc, u".فیشی پێدان"_s, u".پرداخت فیش"_s, u"Payment Receipt"_s},
        {TransType::InstalmentItems, u"قیستهكان"_s, u"اقساط"_s, u"Instalments"_s},
        {TransType::Income, u"داهات"_s, u"درآمد"_s, u"Income"_s},
        {TransType::Outgo, u"خهرج"_s, u"هزینه"_s, u"Expense"_s},
        {TransType::PreSell, u"داواکاری"_s, u"پیش فاکتور فروش"_s, u"Order"_s},
        {TransType::RevertTrustIn, u"وەسڵی گەڕاوه ئهمانەتی لای ئیمه"_s,
         u"فاکتور برگشت از امانی نزد ما"_s, u"Revert Trust In"_s},
        {TransType::RevertTrustOut, u"وەسڵی گەڕاوه ئهمانەتی لای ئهوانی تر"_s,
         u"فاکتور برگشت از امانی نزد دیگران"_s, u"Revert Trust Out"_s},
        {TransType::TrustIn, u"وەسڵی ئهسپاردهیی"_s, u"فاکتور امانی"_s, u"Consignment"_s},
        {TransType::TrustOut, u"وەسڵی ئهسپاردەیی لای ئهوانیتر"_s, u"فاکتور امانی نزد دیگران"_s,
         u"To Consignment"_s},
        {TransType::Wastages, u"تێكچوی کاڵا"_s, u"ضایعات،مصرفی،مغایرت"_s, u"Wastage"_s},
        {TransType::ContrastPositive, u"راستکردنەوە(زیادکردنی کۆگا)"_s, u"مغایرت (اضافات انبار)"_s,
         u"Contrast Positive"_s},
        {TransType::ContrastNegative, u"راستکردنەوە(کەم کردنی کۆگا)"_s, u"مغایرت (کسری انبار)"_s,
         u"Contrast Negative"_s},
        {TransType::WastageSell, u"تێكچوهكانی کە بۆ فرۆش دەبن"_s, u"ضایعات قابل فروش"_s,
         u"Sellable Wastage "_s},
        {TransType::WastageNonSell, u"تێكچوهكانی کە نافرۆشرێن"_s, u"ضایعات غیر قابل فروش"_s,
         u"UnSellable Wastage "_s},
        {TransType::Production, u"بەرهەم"_s, u"محصول تولیدی"_s, u"Production"_s},
        {TransType::Use, u"بەكاردەهێنرێت"_s, u"مصرفی"_s, u"Use"_s},
        {TransType::ChequeRec, u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s},
        {TransType::UseInProduction, u"سود وەرگرتن لە کاڵا"_s, u"استفاده در محصول"_s,
         u"Use In Production"_s},
        {TransType::PreBuy, u"وەسڵی پێش کڕین"_s, u"پیش فاکتور خرید"_s, u"Purchase"_s},
        {TransType::BankAccounts, u"ژماره حیساب "_s, u"حساب بانکی"_s, u"Bank Accounts"_s},
        {TransType::CashBox, u"سندوق"_s, u"صندوق"_s, u"Cashbox"_s},
        {TransType::BankMovements, u"جێبەجێکردنی لە نێوان حیسابەکان"_s, u"انتقال بین حساب ها"_s,
         u"Bank Movement"_s},
        {TransType::BankActs, u"گواستنەوەی نێوان حیساب و سندوق"_s, u"انتقال بین حساب و صندوق"_s,
         u"Bank Acts"_s},
        {TransType::Capitals, u"ڕژاندن و ههڵگرتنی شەریکەکان"_s, u"واریز و برداشت شرکاء"_s,
         u"Capital"_s},
        {TransType::CashRec, u"وەرگرتنی نەقدی"_s, u"دریافت نقد"_s, u"Cash receipts"_s},
        {TransType::ChequePay, u"چەکەی  پێدان"_s, u"پرداخت چک"_s, u"Cheque Pays"_s},
        {TransType::Instalment, u"قیست"_s, u"قسط"_s, u"Instalment"_s},
        {TransType::Customer, u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s},
        {TransType::CurrencyHistory, u"مێژوی دراو"_s, u"تاریخچه ی ضریب ارزها"_s,
         u"Currency History"_s},
        {TransType::Asset, u"ماڵ و دارایی"_s, u"اموال و دارایی"_s, u"Asset"_s},
        {TransType::CashPay, u"پێدانی نهقدی"_s, u"پرداخت نقد"_s, u"Cash pay"_s},
        {TransType::CashBoxFirstBalance, u"بونی دەسپێک سندوق"_s, u"اولیه صندوق"_s,
         u"Cashbox First Balance"_s},
        {TransType::BankAccountFirstBalance, u"بونی دەسپێک حیساب"_s, u"اولیه حساب"_s,
         u"Bank Account First Balance"_s},
        {TransType::CustomerAccountFirstBalance, u"بونی دەسپێک"_s, u"اولیه حساب"_s,
         u"Customer Account First Balance"_s},
        {TransType::Transfer, u"حەواڵە"_s, u"جابجایی"_s, u"Transfer"_s},
        {TransType::Deduction, u"داشکاندن"_s, u"کاهش بدهی | تخفیف فروش"_s, u"Deduction"_s},
        {TransType::Addition, u"خستنەسەر"_s, u"افزایش بدهی | تخفیف خرید"_s, u"Addition"_s},
        {TransType::CashRecDoc, u".وەرگرتنی نەقدی"_s, u".دریافت نقد"_s, u"Cash receipts"_s},
        {TransType::CashPayDoc, u".پێدانی نهقدی"_s, u".پرداخت نقد"_s, u"Cash pay"_s},
        {TransType::CardRecDoc, u"وه رگرتن به کارت"_s, u"دریافت کارت"_s, u"Card receipts"_s},
        {TransType::CardPayDoc, u".پێدان به کارت"_s, u".پرداخت کارت"_s, u"Card Pay"_s},
        {TransType::Distribution, u"دابەش"_s, u"توزیع"_s, u"distribution"_s},
    };
    return entries;
}

// Generated: the display texts in the order of the label table.
const QList<NamedKind> &transTypeLabelEntries()
{
    // The order matters here: a later entry takes over a label shared with an earlier one, and the
    // first entry of a kind supplies its choice text. Leading dots and stray spaces are part of
    // the labels. In Persian the dot is all that separates CashRecDoc from CashRec, so tidying it
    // away would merge the two in the label map.
    static const QList<NamedKind> entries = {
        {TransType::NON, u"کاتی"_s, u"موقت"_s, u"Temp"_s}, // 1
        {TransType::Product, u"بونی دەسپێک کاڵا"_s, u"موجودی اولیه کالا"_s,
         u"Product First Supply"_s}, // 2
        {TransType::Buy, u"کڕین"_s, u"خرید"_s, u"Buy"_s}, // 3
        {TransType::Sell, u"فرۆش"_s, u"فروش"_s, u"Sell"_s}, // 4
        {TransType::RevertSell, u"گەڕاوە له فرۆش"_s, u"برگشت از فروش"_s, u"Returned"_s}, // 5
        {TransType::RevertBuy, u"گەڕاوە له کڕین "_s, u"برگشت از خرید"_s,
         u"Back from shopping"_s}, // 6
        {TransType::AssetBuy, u"کڕینی ماڵ و دارایی"_s, u"خرید اموال"_s, u"Asset Buy"_s}, // 7
        {TransType::AssetSell, u"فرۆشی ماڵ و دارایی"_s, u"فروش اموال"_s, u"Asset Sell"_s}, // 8
        {TransType::CardPay, u"پێدان به کارت"_s, u"پرداخت کارت"_s, u"Card Pay"_s}, // 9
        {TransType::CardRec, u"وه رگرتن به کارت"_s, u"دریافت کارت"_s, u"Card receipts"_s}, // 10
        {TransType::FishRec, u"فیشی وەرگرتنی"_s, u"دریافت فیش"_s, u"Receipt Receive"_s}, // 11
        {TransType::FishPayDoc, u".فیشی پێدان"_s, u".پرداخت فیش"_s, u"Payment Receipt"_s}, // 12
        {TransType::FishRecDoc, u".فیشی وەرگرتنی"_s, u".دریافت فیش"_s, u"Receipt Receive"_s}, // 13
        {TransType::FishPay, u"فیشی پێدان"_s, u"پرداخت فیش"_s, u"Payment Receipt"_s}, // 14
        {TransType::InstalmentItems, u"قیستهكان"_s, u"اقساط"_s, u"Instalments"_s}, // 15
        {TransType::Income, u"داهات"_s, u"درآمد"_s, u"Income"_s}, // 16
        {TransType::Outgo, u"خهرج"_s, u"هزینه"_s, u"Expense"_s}, // 17
        {TransType::PreSell, u"داواکاری"_s, u"پیش فاکتور فروش"_s, u"Order"_s}, // 18
        {TransType::PreSell, u"داواکاری"_s, u"سفارش"_s, u"Order"_s}, // 19
        {TransType::RevertTrustIn, u"وەسڵی گەڕاوه ئهمانەتی لای ئیمه"_s,
         u"فاکتور برگشت از امانی نزد ما"_s, u"Revert Trust In"_s}, // 20
        {TransType::RevertTrustOut, u"وەسڵی گەڕاوه ئهمانەتی لای ئهوانی تر"_s,
         u"فاکتور برگشت از امانی نزد دیگران"_s, u"Revert Trust Out"_s}, // 21
        {TransType::TrustIn, u"وەسڵی ئه سپاردهیی"_s, u"فاکتور امانی"_s, u"Consignment"_s}, // 22
        {TransType::TrustOut, u"وەسڵی ئه سپاردەیی لای ئهوانیتر"_s, u"فاکتور امانی نزد دیگران"_s,
         u"To Consignment"_s}, // 23
        {TransType::Wastages, u"تێكچوی کاڵا"_s, u"ضایعات،مصرفی،مغایرت"_s, u"Wastage"_s}, // 24
        {TransType::ContrastPositive, u"راستکردنەوە(زیادکردنی کۆگا)"_s, u"مغایرت (اضافات انبار)"_s,
         u"Contrast Positive"_s}, // 25
        {TransType::ContrastNegative, u"راستکردنەوە(کەم کردنی کۆگا)"_s, u"مغایرت (کسری انبار)"_s,
         u"Contrast Negative"_s}, // 26
        {TransType::WastageSell, u"تێكچوهكانی کە بۆ فرۆش دەبن"_s, u"ضایعات قابل فروش"_s,
         u"Sellable Wastage "_s}, // 27
        {TransType::WastageNonSell, u"تێكچوهكانی کە نافرۆشرێن"_s, u"ضایعات غیر قابل فروش"_s,
         u"UnSellable Wastage "_s}, // 28
        {TransType::Production, u"بەرهەم"_s, u"محصول تولیدی"_s, u"Production"_s}, // 29
        {TransType::Use, u"بەكاردەهێنرێت"_s, u"مصرفی"_s, u"Use"_s}, // 30
        {TransType::ChequeRec, u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s}, // 31
        {TransType::UseInProduction, u"سود وەرگرتن لە کاڵا"_s, u"استفاده در محصول"_s,
         u"Use In Production"_s}, // 32
        {TransType::PreBuy, u"وەسڵی پێش کڕین"_s, u"پیش فاکتور خرید"_s, u"Purchase"_s}, // 33
        {TransType::BankAccounts, u"ژماره حیساب "_s, u"حساب بانکی"_s, u"Bank Accounts"_s}, // 34
        {TransType::CashBox, u"سندوق"_s, u"صندوق"_s, u"Cashbox"_s}, // 35
        {TransType::BankMovements, u"جێبەجێکردنی لە نێوان حیسابەکان"_s, u"انتقال بین حساب ها"_s,
         u"Bank Movement"_s}, // 36
        {TransType::BankActs, u"گواستنەوەی نێوان حیساب و سندوق"_s, u"انتقال بین حساب و صندوق"_s,
         u"Bank Acts"_s}, // 37
        {TransType::Capitals, u"ڕژاندن و ههڵگرتنی شەریکەکان"_s, u"واریز و برداشت شرکاء"_s,
         u"Capital"_s}, // 38
        {TransType::CashRec, u"وەرگرتنی نەقدی"_s, u"دریافت نقد"_s, u"Cash receipts"_s}, // 39
        {TransType::ChequePay, u"چەکەی  پێدان"_s, u"پرداخت چک"_s, u"Cheque Pays"_s}, // 40
        {TransType::Instalment, u"قیست"_s, u"قسط"_s, u"Instalment"_s}, // 41
        {TransType::Customer, u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}, // 42
        {TransType::CurrencyHistory, u"مێژوی دراو"_s, u"تاریخچه ی ضریب ارزها"_s,
         u"Currency History"_s}, // 43
        {TransType::Asset, u"ماڵ و دارایی"_s, u"اموال و دارایی"_s, u"Asset"_s}, // 44
        {TransType::CashPay, u"پێدانی نهقدی"_s, u"پرداخت نقد"_s, u"Cash pay"_s}, // 45
        {TransType::CashBoxFirstBalance, u"بونی دەسپێک سندوق"_s, u"اولیه صندوق"_s,
         u"Cashbox First Balance"_s}, // 46
        {TransType::BankAccountFirstBalance, u"بونی دەسپێک حیساب"_s, u"اولیه حساب"_s,
         u"Bank Account First Balance"_s}, // 47
        {TransType::CustomerAccountFirstBalance, u"بونی دەسپێک"_s, u"اولیه حساب"_s,
         u"Customer Account First Balance"_s}, // 48
        {TransType::Transfer, u"حەواڵە"_s, u"جابجایی"_s, u"Transfer"_s}, // 49
        {TransType::Deduction, u"داشکاندن"_s, u"کاهش بدهی | تخفیف فروش"_s, u"Deduction"_s}, // 50
        {TransType::Addition, u"خستنەسەر"_s, u"افزایش بدهی | تخفیف خرید"_s, u"Addition"_s}, // 51
        {TransType::CashRecDoc, u".وەرگرتنی نەقدی"_s, u".دریافت نقد"_s, u"Cash receipts"_s}, // 52
        {TransType::CashPayDoc, u".پێدانی نهقدی"_s, u".پرداخت نقد"_s, u"Cash pay"_s}, // 53
        {TransType::CardRecDoc, u"وه رگرتن به کارت"_s, u"دریافت کارت"_s, u"Card receipts"_s}, // 54
        {TransType::CardPayDoc, u".پێدان به کارت"_s, u".پرداخت کارت"_s, u"Card Pay"_s}, // 55
        {TransType::Distribution, u"دابەش"_s, u"توزیع"_s, u"distribution"_s}, // 56
    };
    return entries;
}

std::optional<QString> TransTypeNames::value(TransType kind) const
{
    // kinds and names are parallel lists, so a position found in one is used in the other. Both
    // must have the same length, or at() would be called out of range.
    const qsizetype i = kinds.indexOf(kind);
    if (i < 0)
        return std::nullopt;
    return names.at(i);
}

// Kind and name are appended in pairs, which keeps the two lists aligned for
// TransTypeNames::value.
TransTypeNames buildTransTypeNames(const AppLocalizations &texts)
{
    TransTypeNames map;
    for (const NamedKind &e : transTypeNameEntries()) {
        map.kinds.append(e.kind);
        map.names.append(texts.pick(Tr {e.ku, e.fa, e.en}));
    }
    return map;
}

const TransTypeNames &transTypeNames()
{
    return perLanguage<&buildTransTypeNames>();
}

// A kind without an entry yields a null string rather than an error, so a caller that must tell
// the difference should ask transTypeNames().value(kind) itself.
QString transTypeName(TransType kind)
{
    return transTypeNames().value(kind).value_or(QString());
}

// A label that is already present keeps its place and takes the new kind, so keys stay unique and
// in the order of their first insertion. With the English texts, "Card Pay" is inserted for
// CardPay and later for CardPayDoc: it remains at its early position but now leads to CardPayDoc.
void KindLabelMap::insert(const QString &label, TransType kind)
{
    const qsizetype i = m_keys.indexOf(label);
    if (i >= 0) {
        m_kinds[i] = kind;
        return;
    }
    m_keys.append(label);
    m_kinds.append(kind);
}

// The label must match exactly, including case, dots and trailing spaces. "Sellable Wastage"
// without its final space finds nothing in the English map.
std::optional<TransType> KindLabelMap::value(const QString &label) const
{
    const qsizetype i = m_keys.indexOf(label);
    if (i < 0)
        return std::nullopt;
    return m_kinds.at(i);
}

// The label builders below all get their texts here, so a label shown as a choice is spelled the
// same as the key in the lookup maps. Calling texts.pick directly on a table entry would lose the
// special Kurdish forms and make those lookups miss.
QString transTypeLabelText(const NamedKind &entry, const AppLocalizations &texts)
{
    if (texts.kind() == AppLocalizations::Kind::Ku) {
        // The "ku" locale's own forms of three Kurdish texts.
        switch (entry.kind) {
        // These three texts equal the Kurdish ones in transTypeNameEntries, so under this locale
        // the label and the name of the three kinds agree. FishRecDoc, for example, has its dot at
        // the end here and at the start in the label table.
        case TransType::FishRecDoc:
            return u"فیشی وەرگرتنی."_s;
        case TransType::TrustIn:
            return u"وەسڵی ئهسپاردهیی"_s;
        case TransType::TrustOut:
            return u"وەسڵی ئهسپاردەیی لای ئهوانیتر"_s;
        // Any other kind leaves the switch and takes its text from the table entry.
        default:
            break;
        }
    }
    return texts.pick(Tr {entry.ku, entry.fa, entry.en});
}

// Goes through the whole label table, so where kinds share a text the last one wins. In English
// "Payment Receipt" belongs to FishPayDoc (entry 12) and then to FishPay (entry 14), and ends as
// FishPay. The two PreSell entries do no harm: in Persian they become two labels for the same
// kind, in English a single "Order".
KindLabelMap buildTransTypeByLabel(const AppLocalizations &texts)
{
    KindLabelMap map;
    for (const NamedKind &e : transTypeLabelEntries())
        map.insert(transTypeLabelText(e, texts), e.kind);
    return map;
}

QStringList buildTransTypeChoices(const AppLocalizations &texts)
{
    QStringList choices;
    // The heading takes position 0, which puts the text of the kind with index 1 at position 1,
    // and so on. transTypeChoice depends on this shift.
    choices.append(texts.pick(Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}));
    // The bound is fixed and does not follow enumCount, so kinds above index 44 are no choices.
    // Position and index agree only while each index in this range has a label entry; a kind
    // without one would be skipped silently and pull the later texts one place forward.
    for (int index = 1; index <= 44; ++index) {
        const auto kind = TransType(index);
        // The first entry of the kind: entry 18 for PreSell.
        for (const NamedKind &e : transTypeLabelEntries()) {
            if (e.kind == kind) {
                choices.append(transTypeLabelText(e, texts));
                // Without this break PreSell would add two texts, and each choice after it would
                // sit one place beyond the index of its kind.
                break;
            }
        }
    }
    return choices;
}

// Covers just the twelve kinds listed, in the order of the array and not of the label table.
// Leaving out the others also settles shared texts: in English "Payment Receipt" leads to
// FishPayDoc here, while transTypeByLabel gives FishPay for it. The two maps are therefore not
// interchangeable.
KindLabelMap buildAccountingDocKindByLabel(const AppLocalizations &texts)
{
    static constexpr TransType order[] = {
        TransType::Transfer,   TransType::Capitals,   TransType::Deduction,  TransType::Addition,
        TransType::CashRecDoc, TransType::CashPayDoc, TransType::CardRecDoc, TransType::CardPayDoc,
        TransType::FishRecDoc, TransType::FishPayDoc, TransType::ChequeRec,  TransType::ChequePay,
    };
    KindLabelMap map;
    for (TransType kind : order) {
        for (const NamedKind &e : transTypeLabelEntries()) {
            if (e.kind == kind) {
                map.insert(transTypeLabelText(e, texts), kind);
                // Only the first entry of a kind is taken, so each kind in the array contributes
                // at most one label.
                break;
            }
        }
    }
    return map;
}

// Each accessor passes its builder to perLanguage as a template argument, so the different tables
// use separate instantiations even where the result type is the same, as with the two KindLabelMap
// accessors.
const KindLabelMap &transTypeByLabel()
{
    return perLanguage<&buildTransTypeByLabel>();
}

const QStringList &transTypeChoices()
{
    return perLanguage<&buildTransTypeChoices>();
}

const KindLabelMap &accountingDocKindByLabel()
{
    return perLanguage<&buildAccountingDocKindByLabel>();
}

QString transTypeChoice(TransType kind)
{
    // QList::value returns an empty string for a position outside the list, so a kind with an
    // index above 44 gives no text instead of failing. The kind with index 0 would get the heading
    // at position 0, not its own label; transTypeName is the lookup for a kind's own name.
    return transTypeChoices().value(int(kind));
}

} // namespace kv
