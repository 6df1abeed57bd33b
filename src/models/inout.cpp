/*
 * Converts income and expense documents between JSON and InOut, makes changed copies of them, and
 * supplies the names of document kinds. A document is read through a JsonIn whose failures are
 * checked once, at finish, so a caller gets a complete document or nullopt. The names are ordered
 * lists, kept behind a mutex in one table per language and edition; documentKindName searches the
 * list for the current pair, and describeOrder puts the name it finds in front of the order's id
 * and sum.
 */
#include "models/inout.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "models/format_bridge.h"
#include "models/market.h"
#include "models/order.h"

#include <QMutex>
#include <map>

using namespace Qt::StringLiterals;

namespace kv {

// subName, customerName and syncFlag are not written; the category and customer go out as
// references alone.
JsonMap inOutToJson(const InOut &i)
{
    JsonMap m;
    m.insert(u"visitorRef"_s, i.visitorRef);
    m.insert(u"customerRef"_s, i.customerRef);
    m.insert(u"date"_s, i.date.toIso());
    m.insert(u"type"_s, i.type);
    m.insert(u"description"_s, i.description);
    m.insert(u"amount"_s, i.amount);
    m.insert(u"id"_s, i.id);
    m.insert(u"subRef"_s, i.subRef);
    m.insert(u"projectRef"_s, i.projectID);
    m.insert(u"DocID"_s, i.DocID);
    m.insert(u"currencyRef"_s, i.currencyRef);
    m.insert(u"currencyRatioM"_s, i.currencyRatioM);
    m.insert(u"currencyRatioD"_s, i.currencyRatioD);
    m.insert(u"recPayAmount"_s, i.recPayAmount);
    return m;
}

// Reading goes on after a failed key, and a half-filled document is dropped at finish. The two
// names come from the nested "Category" and "Customer" objects, and syncFlag keeps its initial
// NON.
std::optional<InOut> inOutFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"InOut");
    InOut i;
    i.id = in.reqInt(u"id"_s);
    i.subRef = in.reqInt(u"subRef"_s);
    i.customerRef = in.reqInt(u"customerRef"_s);
    i.date = in.reqDate(u"date"_s);
    i.subName = in.nestedName(u"Category"_s);
    i.DocID = in.intOr(u"docID"_s, 0);
    i.projectID = in.optInt(u"projectRef"_s);
    i.type = in.reqBool(u"type"_s);
    i.amount = in.reqNum(u"amount"_s);
    i.recPayAmount = in.numOr(u"recPayAmount"_s, 0);
    i.customerName = in.nestedName(u"Customer"_s);
    i.visitorRef = in.intOr(u"visitorRef"_s, 0);
    // Without this key the document gets the default currency's id, not the 0 a new InOut starts
    // with.
    i.currencyRef = in.intOr(u"currencyRef"_s, defaultCurrency().id);
    i.currencyRatioM = in.numOr(u"currencyRatioM"_s, 1.0);
    i.currencyRatioD = in.numOr(u"currencyRatioD"_s, 1.0);
    i.description = in.strOr(u"description"_s);
    if (!in.finish(error))
        return std::nullopt;
    return i;
}

// What counts is whether a change is set, not its value: an amount of 0 or an empty description
// overwrites the old one, while an unset field leaves it alone.
InOut inOutCopyWith(const InOut &i, const InOutChanges &c)
{
    InOut q = i;
    if (c.id)
        q.id = *c.id;
    if (c.date)
        q.date = *c.date;
    if (c.subRef)
        q.subRef = *c.subRef;
    if (c.subName)
        q.subName = *c.subName;
    if (c.amount)
        q.amount = *c.amount;
    if (c.recPayAmount)
        q.recPayAmount = *c.recPayAmount;
    if (c.customerRef)
        q.customerRef = *c.customerRef;
    if (c.customerName)
        q.customerName = *c.customerName;
    if (c.currencyRef)
        q.currencyRef = *c.currencyRef;
    if (c.currencyRatioM)
        q.currencyRatioM = *c.currencyRatioM;
    if (c.currencyRatioD)
        q.currencyRatioD = *c.currencyRatioD;
    if (c.description)
        q.description = *c.description;
    return q;
}

// The result is a list because a QHash would not keep the order written here. Of the 17 kinds, 11
// are marked always: the Kurdish edition gets those 11, other editions all 17. The edition decides
// only which kinds appear; the wording comes from texts, so the two can be combined freely.
QList<std::pair<TransType, QString>> buildDocumentKindNames(const AppLocalizations &texts,
                                                            bool kurdishEdition)
{
    struct Entry
    {
        TransType kind;
        Tr text;
        bool always;
    };
    const QList<Entry> entries = {
        {TransType::Income, {u"داهات"_s, u"درآمد"_s, u"Income"_s}, true},
        {TransType::Outgo, {u"خهرج"_s, u"هزینه"_s, u"Expense"_s}, true},
        {TransType::CashPay, {u"پێدانی نهقدی"_s, u"پرداخت نقد"_s, u"Cash pay"_s}, true},
        {TransType::CashRec, {u"وەرگرتنی نەقدی"_s, u"دریافت نقد"_s, u"Cash receipts"_s}, true},
        {TransType::PreSell, {u"داواکاری"_s, u"پیش فاکتور فروش"_s, u"Order"_s}, true},
        {TransType::Sell, {u"فرۆش"_s, u"فروش"_s, u"Sell"_s}, true},
        {TransType::Buy, {u"کڕین"_s, u"خرید"_s, u"Buy"_s}, true},
        {TransType::RevertSell, {u"گەڕاوە له فرۆش"_s, u"برگشت از فروش"_s, u"Returned"_s}, true},
        {TransType::RevertBuy,
         {u"گەڕاوە له کڕین "_s, u"برگشت از خرید"_s, u"Back from shopping"_s},
         true},
        {TransType::ChequePay, {u"چەکەی  پێدان"_s, u"پرداخت چک"_s, u"Cheque Pays"_s}, false},
        {TransType::ChequeRec, {u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s}, false},
        {TransType::CardPay, {u"پێدان به کارت"_s, u"پرداخت کارت"_s, u"Card Pay"_s}, false},
        {TransType::CardRec, {u"وه رگرتن به کارت"_s, u"دریافت کارت"_s, u"Card receipts"_s}, false},
        {TransType::FishPay, {u"فیشی پێدان"_s, u"پرداخت فیش"_s, u"Payment Receipt"_s}, false},
        {TransType::FishRec, {u"فیشی وەرگرتنی"_s, u"دریافت فیش"_s, u"Receipt Receive"_s}, false},
        {TransType::Transfer, {u"حەواڵە"_s, u"جابجایی"_s, u"Transfer"_s}, true},
        {TransType::Capitals,
         {u"ڕژاندن و ههڵگرتنی شەریکەکان"_s, u"واریز و برداشت شرکاء"_s, u"Capital"_s},
         true},
    };
    QList<std::pair<TransType, QString>> map;
    for (const Entry &e : entries) {
        if (e.always || !kurdishEdition)
            map.append({e.kind, texts.pick(e.text)});
    }
    return map;
}

// The returned reference is used after the lock is gone. That works because std::map does not move
// its nodes on insertion and no table is altered or erased here, so a list handed out earlier
// stays valid when the language changes.
const QList<std::pair<TransType, QString>> &documentKindNames()
{
    // One table per language and edition: the Kurdish edition lists fewer kinds.
    static QMutex mutex;
    static std::map<std::pair<int, bool>, QList<std::pair<TransType, QString>>> tables;
    const bool kurdish = isKurdishEdition(currentProfile());
    const std::pair key {int(currentTexts().kind()), kurdish};
    // Search and insertion share one lock, so two threads cannot both build a table. QMutex is not
    // recursive by default, so buildDocumentKindNames, which runs while it is held, must not call
    // documentKindNames.
    const QMutexLocker lock(&mutex);
    auto it = tables.find(key);
    if (it == tables.end())
        it = tables.emplace(key, buildDocumentKindNames(currentTexts(), kurdish)).first;
    return it->second;
}

QString documentKindName(TransType kind)
{
    for (const auto &[k, name] : documentKindNames()) {
        if (k == kind)
            return name;
    }
    return {};
}

// Under English texts a Sell order with id 12 reads "Sell - 12 - " followed by the amount. For a
// kind without a name the line begins with " - ".
QString describeOrder(const Order &order)
{
    return documentKindName(order.type) + u" - "_s + QString::number(order.id) + u" - "_s
        + detail::amountText(order.sumPrice);
}

} // namespace kv
