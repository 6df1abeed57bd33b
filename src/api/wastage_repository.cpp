/*
 * Reads and writes wastage entries on the server, one GraphQL operation for each call. A read asks
 * for the full selection in wastageSel; a write sends an input made from the record's JSON form
 * and asks back the id. Every answer goes through wastageRecordFromJson, so after a write the
 * other fields of the returned record were not sent by the server, and a caller that needs them
 * calls get.
 */
#include "api/wastage_repository.h"

#include "api/graphql_runner.h"

namespace kv {

using namespace Qt::StringLiterals;

namespace {

const QString wastageSel
    = u"id productRef value date description type amount refID unitName unitRatio docID "
      u"currencyRef currencyRatioM currencyRatioD baseAmount typeDes projectRef "
      u"Project { id name } Product { id name unitName price value }"_s;

// Removing a key the object lacks does nothing, so the list may name both "Product" and "product".
// A form that is not a JSON object gives an empty input.
QJsonObject inputWithout(const WastageRecord &record, std::initializer_list<QString> dropped)
{
    QJsonObject input = wastageRecordToJson(record).toObject();
    for (const QString &key : dropped)
        input.remove(key);
    return input;
}

// The variable's name serves as the argument's name too. Root "wastageRoot", variable "in" and
// type "T" give "mutation wastageRoot($in: T!) { wastageRoot(in: $in) { id } }", so the caller's
// variables must hold the key "in".
QString writeText(const QString &root, const QString &variable, const QString &type)
{
    return u"mutation "_s + root + u"($"_s + variable + u": "_s + type + u"!) {\n  "_s + root
        + u'(' + variable + u": $"_s + variable + u") { id }\n}\n"_s;
}

} // namespace

QJsonObject wastageCreateInput(const WastageRecord &record)
{
    return inputWithout(record, {u"id"_s, u"Product"_s, u"product"_s, u"Project"_s, u"refID"_s,
                                 u"docID"_s});
}

QJsonObject wastageUpdateInput(const WastageRecord &record)
{
    // "id" stays in, since the input is the mutation's single argument and nothing else names the
    // entry to change.
    return inputWithout(record, {u"Product"_s, u"product"_s, u"Project"_s, u"refID"_s, u"docID"_s});
}

QCoro::Task<ApiResult<WastageRecord>> WastageRemoteSource::get(qint64 id) const
{
    return runGraphQLOperation(u"wastage"_s,
                               u"query wastage($id: Int!) {\n  wastage(id: $id) { "_s + wastageSel
                                   + u" }\n}\n"_s,
                               {{u"id"_s, id}}, &wastageRecordFromJson);
}

QCoro::Task<ApiResult<WastageRecord>> WastageRemoteSource::create(WastageRecord record) const
{
    return runGraphQLMutation(
        u"wastageCreate"_s,
        writeText(u"wastageCreate"_s, u"createWastageInput"_s, u"CreateWastageDto"_s),
        {{u"createWastageInput"_s, wastageCreateInput(record)}}, &wastageRecordFromJson);
}

QCoro::Task<ApiResult<WastageRecord>> WastageRemoteSource::update(WastageRecord record) const
{
    return runGraphQLMutation(
        u"wastageUpdate"_s,
        writeText(u"wastageUpdate"_s, u"updateWastageInput"_s, u"UpdateWastageDto"_s),
        {{u"updateWastageInput"_s, wastageUpdateInput(record)}}, &wastageRecordFromJson);
}

QCoro::Task<ApiResult<WastageRecord>> WastageRemoteSource::remove(qint64 id) const
{
    return runGraphQLMutation(u"wastageRemove"_s,
                              u"mutation wastageRemove($id: Int!) {\n  wastageRemove(id: $id) "_s
                              u"{ id }\n}\n"_s,
                              {{u"id"_s, id}}, &wastageRecordFromJson);
}

} // namespace kv
