#pragma once

// Wastage and production lines. Every field may be none; "number" fields keep
// their value as it came (a whole number is written back whole), "any" fields keep the JSON
// value without a type check. Not kept in the local database.

#include "core/date_time.h"
#include "models/json_io.h"
#include "models/product.h"

#include <QJsonValue>
#include <optional>

namespace kv {

struct ProductionInfo
{
    std::optional<double> weight;
    bool operator==(const ProductionInfo &) const = default;
};
std::optional<ProductionInfo> productionInfoFromJson(const QJsonObject &json,
                                                     QString *error = nullptr);
JsonMap productionInfoToJson(const ProductionInfo &info); // {"weight"}

struct Production
{
    std::optional<qint64> id;
    std::optional<QString> name, startDate, endDate;
    std::optional<qint64> status;
    std::optional<QString> date;
    std::optional<qint64> type;
    std::optional<QJsonValue> groupRef;
    std::optional<ProductionInfo> info;
    std::optional<QJsonValue> linkRef;
    std::optional<double> itemCount, itemCost, totalCost, itemCountFirst, itemCostFirst;
    bool operator==(const Production &) const = default;
};
std::optional<Production> productionFromJson(const QJsonObject &json, QString *error = nullptr);
// "id", "name", "itemCostFirst", "itemCountFirst", "startDate", "endDate", "status", "date",
// "type", "groupRef", "info", "linkRef", "itemCount", "itemCost", "totalCost".
JsonMap productionToJson(const Production &p);

struct WastageRecord
{
    std::optional<qint64> id, productRef;
    std::optional<double> value;
    std::optional<DateTime> date; // local time
    std::optional<QString> description;
    std::optional<qint64> type;
    std::optional<double> amount;
    std::optional<QJsonValue> refID;
    std::optional<QString> unitName;
    std::optional<double> unitRatio; // pieces a unit, as the product's unit has it (12.5)
    std::optional<QJsonValue> docID;
    std::optional<qint64> currencyRef, currencyRatioM, currencyRatioD; // integers only
    std::optional<double> baseAmount;
    std::optional<QString> typeDes;
    std::optional<qint64> projectRef;
    std::optional<kv::Product> Product;
    std::optional<kv::Production> Project;
    bool operator==(const WastageRecord &) const = default;
};
// Every key optional with the Part's type rules; "date" turned into local time; "Product" read
// by productFromJson; "Project" by productionFromJson.
std::optional<WastageRecord> wastageRecordFromJson(const QJsonObject &json,
                                                   QString *error = nullptr);
// Every key, none as null; "Product" wrapped by wrapProductJson.
JsonMap wastageRecordToJson(const WastageRecord &w);

} // namespace kv
