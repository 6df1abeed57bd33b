/*
 * Reads and writes instalment plans with their items and info block, and makes changed copies of
 * plans and items. instalmentFromJson passes the nested parts to the info and item readers through
 * its own JsonIn, and the caller gets a plan only when the final finish succeeds. In JSON the info
 * block is a string that itself holds JSON text, not a nested object. The written form differs
 * from the one read, so the output of instalmentToJson is not input for instalmentFromJson.
 */
#include "models/instalment.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kv {

// Both keys are required. instalmentFromJson comes here only when its info text is not empty and
// holds an object.
std::optional<InstalmentInfo> instalmentInfoFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"InstalmentInfo");
    InstalmentInfo info;
    info.area = in.reqStr(u"area"_s);
    info.floor = in.reqStr(u"floor"_s);
    if (!in.finish(error))
        return std::nullopt;
    return info;
}

JsonMap instalmentInfoToJson(const InstalmentInfo &info)
{
    JsonMap m;
    m.insert(u"area"_s, info.area);
    m.insert(u"floor"_s, info.floor);
    return m;
}

// "recDate" and "docRef" may be absent and are then left without a value, while the ids,
// "expireDate" and "recive" are required.
std::optional<InstalmentItem> instalmentItemFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"InstalmentItem");
    InstalmentItem item;
    item.id = in.reqInt(u"id"_s);
    item.instalmentRef = in.reqInt(u"instalmentRef"_s);
    item.amount = in.numOr(u"amount"_s);
    item.amountRecive = in.numOr(u"amountRecive"_s);
    item.expireDate = in.reqDate(u"expireDate"_s);
    item.recive = in.reqBool(u"recive"_s);
    item.recDate = in.optDate(u"recDate"_s);
    item.description = in.strOr(u"description"_s);
    item.docRef = in.optInt(u"docRef"_s);
    if (!in.finish(error))
        return std::nullopt;
    return item;
}

JsonMap instalmentItemToJson(const InstalmentItem &item)
{
    JsonMap m;
    m.insert(u"id"_s, item.id);
    m.insert(u"instalmentRef"_s, item.instalmentRef);
    m.insert(u"amount"_s, item.amount);
    m.insert(u"amountRecive"_s, item.amountRecive);
    m.insert(u"expireDate"_s, item.expireDate.toIso());
    m.insert(u"recive"_s, item.recive);
    m.insert(u"recDate"_s, isoOrNull(item.recDate));
    m.insert(u"description"_s, item.description);
    m.insert(u"docRef"_s, item.docRef);
    return m;
}

// id, instalmentRef and docRef are carried over from the original, so the copy still stands for
// the same item of the same plan.
InstalmentItem copyInstalmentItemWith(const InstalmentItem &item, const InstalmentItemChanges &c)
{
    InstalmentItem q = item;
    if (c.amount)
        q.amount = *c.amount;
    if (c.amountRecive)
        q.amountRecive = *c.amountRecive;
    if (c.expireDate)
        q.expireDate = *c.expireDate;
    if (c.recive)
        q.recive = *c.recive;
    if (c.recDate)
        q.recDate = *c.recDate;
    if (c.description)
        q.description = *c.description;
    // Reset even when no change is set, so a copy does not inherit the original's flag.
    q.syncFlag = SyncFlag::NON;
    return q;
}

std::optional<Instalment> instalmentFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Instalment");
    Instalment p;
    p.id = in.reqInt(u"id"_s);
    p.startDate = in.reqDate(u"startDate"_s);
    p.code = in.strOr(u"code"_s);
    p.type = in.intOr(u"type"_s, 0);
    p.totalAmount = in.numOr(u"totalAmount"_s);
    p.preAmount = in.numOr(u"preAmount"_s);
    p.discount = in.numOr(u"discount"_s);
    p.amount = in.numOr(u"amount"_s);
    p.receivedAmount = in.numOr(u"receivedAmount"_s);
    p.itemAmount = in.numOr(u"itemAmount"_s);
    p.itemCount = in.reqInt(u"itemCount"_s);
    p.countPay = in.reqInt(u"countPay"_s);
    p.periodType = in.reqInt(u"periodType"_s);
    p.periodCount = in.reqInt(u"periodCount"_s);
    p.description = in.strOr(u"description"_s);
    p.completed = in.reqBool(u"completed"_s);
    p.customerRef = in.reqInt(u"customerRef"_s);
    const QJsonObject customer = in.reqObj(u"Customer"_s);
    // The customer has a JsonIn of its own, so its failure must be handed to the outer reader, or
    // finish would not see it. After an earlier failure the block is skipped, since the customer
    // object itself may be what was missing.
    if (!in.failed()) {
        JsonIn c(customer, u"Instalment.Customer");
        p.customerName = c.strOr(u"name"_s);
        if (c.failed())
            in.fail(c.error());
    }
    p.docRef = in.reqInt(u"docRef"_s);
    // The value is JSON text inside a string, such as {"area":"120","floor":"3"}, and needs a
    // second parse. An empty text leaves the plan's initial info in place.
    const QString infoText = in.strOr(u"info"_s);
    if (!infoText.isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(infoText.toUtf8(), &parseError);
        // Malformed text gives a null document, for which isObject is false just as for an array
        // like [1], so one test rejects both.
        if (!doc.isObject())
            in.fail(u"Instalment: \"info\" is not the JSON text of an object"_s);
        else if (auto info = in.nested<InstalmentInfo>(doc.object(), instalmentInfoFromJson))
            p.info = *info;
    }
    // Tested apart from the reading below so that an absent list is an error, while an empty list
    // gives a plan without items.
    if (!in.has(u"items"_s))
        in.fail(u"Instalment: missing required key \"items\""_s);
    // Const: walked through a mutable list, the array would be copied out of the document.
    const QJsonArray list = in.listOr(u"items"_s);
    for (const QJsonValue &v : list) {
        if (!v.isObject()) {
            in.fail(u"Instalment: \"items\" is not a list of maps"_s);
            // The plan is already rejected here, so the remaining elements need no reading.
            break;
        }
        if (auto item = in.nested<InstalmentItem>(v.toObject(), instalmentItemFromJson))
            p.items.append(std::move(*item));
    }
    if (!in.finish(error))
        return std::nullopt;
    return p;
}

// customerName is not written and the items go out under "Items", whereas the reader requires a
// "Customer" object and the key "items".
JsonMap instalmentToJson(const Instalment &p)
{
    JsonMap m;
    m.insert(u"id"_s, p.id);
    // An empty code is written as null. Both branches are JsonNode because the conditional
    // operator needs a common type.
    m.insert(u"code"_s, p.code.isEmpty() ? JsonNode() : JsonNode(p.code));
    m.insert(u"type"_s, p.type);
    m.insert(u"totalAmount"_s, p.totalAmount);
    m.insert(u"preAmount"_s, p.preAmount);
    m.insert(u"receivedAmount"_s, p.receivedAmount);
    m.insert(u"discount"_s, p.discount);
    m.insert(u"itemAmount"_s, p.itemAmount);
    m.insert(u"startDate"_s, p.startDate.toIso());
    m.insert(u"amount"_s, p.amount);
    m.insert(u"itemCount"_s, p.itemCount);
    m.insert(u"description"_s, p.description);
    m.insert(u"customerRef"_s, p.customerRef);
    m.insert(u"countPay"_s, p.countPay);
    m.insert(u"periodType"_s, p.periodType);
    m.insert(u"periodCount"_s, p.periodCount);
    m.insert(u"completed"_s, p.completed);
    m.insert(u"docRef"_s, p.docRef);
    // Packed into a string to suit the second parse in instalmentFromJson. An info with empty
    // fields still gives the text of an object, not an empty string.
    m.insert(u"info"_s, QString::fromUtf8(instalmentInfoToJson(p.info).toJson()));
    JsonList items;
    for (const InstalmentItem &item : p.items)
        items.append(instalmentItemToJson(item));
    m.insert(u"Items"_s, items);
    return m;
}

// Each set field replaces the old value whole: new items take the place of the full list and are
// not merged by id. Nothing is recomputed from them, so itemCount and the amounts keep their old
// values unless they are set in the same call. type and docRef are carried over.
Instalment instalmentCopyWith(const Instalment &p, const InstalmentChanges &c)
{
    Instalment q = p;
    if (c.id)
        q.id = *c.id;
    if (c.code)
        q.code = *c.code;
    if (c.totalAmount)
        q.totalAmount = *c.totalAmount;
    if (c.preAmount)
        q.preAmount = *c.preAmount;
    if (c.discount)
        q.discount = *c.discount;
    if (c.receivedAmount)
        q.receivedAmount = *c.receivedAmount;
    if (c.itemAmount)
        q.itemAmount = *c.itemAmount;
    if (c.amount)
        q.amount = *c.amount;
    if (c.itemCount)
        q.itemCount = *c.itemCount;
    if (c.countPay)
        q.countPay = *c.countPay;
    if (c.periodType)
        q.periodType = *c.periodType;
    if (c.periodCount)
        q.periodCount = *c.periodCount;
    if (c.startDate)
        q.startDate = *c.startDate;
    if (c.completed)
        q.completed = *c.completed;
    if (c.description)
        q.description = *c.description;
    if (c.customerRef)
        q.customerRef = *c.customerRef;
    if (c.customerName)
        q.customerName = *c.customerName;
    if (c.info)
        q.info = *c.info;
    if (c.items)
        q.items = *c.items;
    return q;
}

} // namespace kv
