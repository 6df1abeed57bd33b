/*
 * Turns production and wastage records into JSON maps and back. Each reader wraps the object in a
 * JsonIn, copies the keys into optional fields, and lets the closing finish() decide whether the
 * caller gets the record or nullopt. Nested objects go through the reader of their own type, so a
 * wastage record pulls in a product and a production, and a production its info. The writers need
 * no such check: they insert every key, with null standing for an empty field.
 */
#include "models/production.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Takes the value whatever its JSON type, so a number, a text or an object all pass. The has()
// test keeps an absent key as nullopt.
std::optional<QJsonValue> anyValue(JsonIn &in, const QString &key)
{
    if (!in.has(key))
        return std::nullopt;
    return in.raw(key);
}
// An empty optional becomes a default JsonNode, so the key is still written, as null.
JsonNode anyNode(const std::optional<QJsonValue> &v)
{
    return v ? JsonNode(*v) : JsonNode();
}
} // namespace

std::optional<ProductionInfo> productionInfoFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"ProductionInfo");
    ProductionInfo info;
    info.weight = in.optNum(u"weight"_s);
    // The verdict comes only after the reads, so a failure discards the partly filled record.
    if (!in.finish(error))
        return std::nullopt;
    return info;
}

JsonMap productionInfoToJson(const ProductionInfo &info)
{
    JsonMap m;
    m.insert(u"weight"_s, info.weight);
    return m;
}

std::optional<Production> productionFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Production");
    Production p;
    p.id = in.optInt(u"id"_s);
    p.status = in.optInt(u"status"_s);
    p.type = in.optInt(u"type"_s);
    p.name = in.optStr(u"name"_s);
    p.startDate = in.optStr(u"startDate"_s);
    p.endDate = in.optStr(u"endDate"_s);
    p.date = in.optStr(u"date"_s);
    p.itemCostFirst = in.optNum(u"itemCostFirst"_s);
    p.itemCountFirst = in.optNum(u"itemCountFirst"_s);
    p.itemCount = in.optNum(u"itemCount"_s);
    p.itemCost = in.optNum(u"itemCost"_s);
    p.totalCost = in.optNum(u"totalCost"_s);
    p.groupRef = anyValue(in, u"groupRef"_s);
    p.linkRef = anyValue(in, u"linkRef"_s);
    // Without an "info" object the field stays empty, and productionToJson then writes null for
    // it.
    if (const auto info = in.optObj(u"info"_s))
        p.info = in.nested<ProductionInfo>(*info, productionInfoFromJson);
    if (!in.finish(error))
        return std::nullopt;
    return p;
}

JsonMap productionToJson(const Production &p)
{
    JsonMap m;
    m.insert(u"id"_s, p.id);
    m.insert(u"name"_s, p.name);
    m.insert(u"itemCostFirst"_s, p.itemCostFirst);
    m.insert(u"itemCountFirst"_s, p.itemCountFirst);
    m.insert(u"startDate"_s, p.startDate);
    m.insert(u"endDate"_s, p.endDate);
    m.insert(u"status"_s, p.status);
    m.insert(u"date"_s, p.date);
    m.insert(u"type"_s, p.type);
    m.insert(u"groupRef"_s, anyNode(p.groupRef));
    m.insert(u"info"_s, p.info ? JsonNode(productionInfoToJson(*p.info)) : JsonNode());
    m.insert(u"linkRef"_s, anyNode(p.linkRef));
    m.insert(u"itemCount"_s, p.itemCount);
    m.insert(u"itemCost"_s, p.itemCost);
    m.insert(u"totalCost"_s, p.totalCost);
    return m;
}

std::optional<WastageRecord> wastageRecordFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"WastageRecord");
    WastageRecord w;
    w.id = in.optInt(u"id"_s);
    w.productRef = in.optInt(u"productRef"_s);
    w.type = in.optInt(u"type"_s);
    // Read as a number because a unit may hold a fractional count, such as 12.5, whereas the two
    // currency ratios below are read as integers.
    w.unitRatio = in.optNum(u"unitRatio"_s);
    w.currencyRef = in.optInt(u"currencyRef"_s);
    w.currencyRatioM = in.optInt(u"currencyRatioM"_s);
    w.currencyRatioD = in.optInt(u"currencyRatioD"_s);
    w.projectRef = in.optInt(u"projectRef"_s);
    w.value = in.optNum(u"value"_s);
    w.amount = in.optNum(u"amount"_s);
    w.baseAmount = in.optNum(u"baseAmount"_s);
    w.description = in.optStr(u"description"_s);
    w.unitName = in.optStr(u"unitName"_s);
    w.typeDes = in.optStr(u"typeDes"_s);
    w.refID = anyValue(in, u"refID"_s);
    w.docID = anyValue(in, u"docID"_s);
    // Asking has() first makes the date optional: a record without the key skips reqDate and keeps
    // w.date empty.
    if (in.has(u"date"_s))
        w.date = in.reqDate(u"date"_s);
    if (const auto product = in.optObj(u"Product"_s))
        w.Product = in.nested<Product>(
            *product, [](const QJsonObject &o, QString *e) { return productFromJson(o, e); });
    if (const auto project = in.optObj(u"Project"_s))
        w.Project = in.nested<Production>(*project, productionFromJson);
    if (!in.finish(error))
        return std::nullopt;
    return w;
}

JsonMap wastageRecordToJson(const WastageRecord &w)
{
    JsonMap m;
    m.insert(u"id"_s, w.id);
    m.insert(u"productRef"_s, w.productRef);
    m.insert(u"value"_s, w.value);
    // An optional DateTime has to be turned into ISO text by hand, and the empty case needs its
    // own null.
    m.insert(u"date"_s, w.date ? JsonNode(w.date->toIso()) : JsonNode());
    m.insert(u"description"_s, w.description);
    m.insert(u"type"_s, w.type);
    m.insert(u"amount"_s, w.amount);
    m.insert(u"refID"_s, anyNode(w.refID));
    m.insert(u"unitName"_s, w.unitName);
    m.insert(u"unitRatio"_s, w.unitRatio);
    m.insert(u"docID"_s, anyNode(w.docID));
    m.insert(u"currencyRef"_s, w.currencyRef);
    m.insert(u"currencyRatioM"_s, w.currencyRatioM);
    m.insert(u"currencyRatioD"_s, w.currencyRatioD);
    m.insert(u"baseAmount"_s, w.baseAmount);
    m.insert(u"typeDes"_s, w.typeDes);
    m.insert(u"projectRef"_s, w.projectRef);
    // wrapProductJson already returns {"Product": map}, so the output nests the name twice:
    // "Product": {"Product": {...}}. The project below is written as its bare map.
    m.insert(u"Product"_s, w.Product ? JsonNode(wrapProductJson(*w.Product)) : JsonNode());
    m.insert(u"Project"_s, w.Project ? JsonNode(productionToJson(*w.Project)) : JsonNode());
    return m;
}

} // namespace kv
