/*
 * Reads one line of a product's stock ledger from the server's JSON. The required ids and amounts,
 * the optional unit, customer and matchings all pass through one JsonIn, whose finish call decides
 * whether the row is returned.
 */
#include "models/cardex.h"

#include "models/json_io.h"

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// Keeps one link per entry and never fails: an entry that is no object, or has no integer id,
// becomes id 0. For example, [{"id": 7}, 5] gives the ids 7 and 0.
QList<CardexLink> linksOf(const QJsonArray &list)
{
    QList<CardexLink> links;
    for (const QJsonValue &v : list)
        links.append(CardexLink {v.toObject().value(u"id"_s).toInteger()});
    return links;
}

} // namespace

std::optional<CardexRow> cardexRowFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Cardex");
    CardexRow r;
    r.id = in.reqInt(u"id"_s);
    r.productRef = in.reqInt(u"productRef"_s);
    r.refTable = in.reqInt(u"refTable"_s);
    r.refId = in.reqInt(u"refId"_s);
    r.currencyRef = in.reqInt(u"currencyRef"_s);
    r.incDec = in.reqBool(u"incDec"_s);
    r.value = in.reqNum(u"value"_s);
    r.fee = in.reqNum(u"fee"_s);
    r.sum = in.reqNum(u"sum"_s);
    r.valueR = in.reqNum(u"valueR"_s);
    r.feeR = in.reqNum(u"feeR"_s);
    r.sumR = in.reqNum(u"sumR"_s);
    r.currencyRatioM = in.reqNum(u"currencyRatioM"_s);
    r.currencyRatioD = in.reqNum(u"currencyRatioD"_s);
    r.date = in.dateOr(u"date"_s, u"2000-01-01"_s);
    r.productItemRef = in.optInt(u"productItemRef"_s);
    // The optional is handed on unopened, so the order code decides what a missing unit looks
    // like.
    r.productItem = orderItemFromUnitJson(in.optObj(u"ProductItem"_s));
    if (const auto customer = in.optObj(u"customer"_s))
        r.customer = in.nested<Customer>(*customer, &customerFromJson);
    r.matchingsBuy = linksOf(in.listOr(u"MatchingsBuy"_s));
    r.matchingsSell = linksOf(in.listOr(u"MatchingsSell"_s));
    if (!in.finish(error))
        return std::nullopt;
    return r;
}

} // namespace kv
