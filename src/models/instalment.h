#pragma once

// Instalment plans with their items and info block.

#include "core/date_time.h"
#include "models/enums.h"
#include "models/json_io.h"
#include "models/order.h"

#include <QList>
#include <optional>

namespace kv {

struct InstalmentInfo
{
    QString area;
    QString floor;
    bool operator==(const InstalmentInfo &) const = default;
};
// "area", "floor" required texts.
std::optional<InstalmentInfo> instalmentInfoFromJson(const QJsonObject &json,
                                                     QString *error = nullptr);
JsonMap instalmentInfoToJson(const InstalmentInfo &info);

struct InstalmentItem
{
    qint64 id = 0;
    UniqueKey2 rowKey = UniqueKey2::create(); // identity inside the plan; neither stored nor sent
    qint64 instalmentRef = 0;
    double amount = 0;
    double amountRecive = 0;
    DateTime expireDate;
    bool recive = false;
    std::optional<DateTime> recDate;
    QString description;
    std::optional<qint64> docRef;
    SyncFlag syncFlag = SyncFlag::NON;
    bool operator==(const InstalmentItem &) const = default;
};
// "id", "instalmentRef", "expireDate", "recive" required; "recDate" none when absent or not a
// date; "docRef" integer or null; a new rowKey.
std::optional<InstalmentItem> instalmentItemFromJson(const QJsonObject &json,
                                                     QString *error = nullptr);
// "id", "instalmentRef", "amount", "amountRecive", "expireDate", "recive", "recDate",
// "description", "docRef".
JsonMap instalmentItemToJson(const InstalmentItem &item);

struct InstalmentItemChanges
{
    std::optional<double> amount {}, amountRecive {};
    std::optional<DateTime> expireDate {};
    std::optional<bool> recive {};
    std::optional<DateTime> recDate {};
    std::optional<QString> description {};
};
// id, rowKey, instalmentRef and docRef kept; syncFlag NON.
InstalmentItem copyInstalmentItemWith(const InstalmentItem &item,
                                      const InstalmentItemChanges &changes = {});

struct Instalment
{
    qint64 id = 0;
    QString code;
    qint64 type = 0;
    double totalAmount = 0;
    double preAmount = 0;
    double discount = 0;
    double receivedAmount = 0;
    double itemAmount = 0;
    double amount = 0;
    qint64 itemCount = 0;
    qint64 countPay = 0;
    qint64 periodType = 0;
    qint64 periodCount = 0;
    DateTime startDate;
    bool completed = false;
    QString description;
    qint64 customerRef = 0;
    QString customerName;
    qint64 docRef = 0;
    InstalmentInfo info;
    QList<InstalmentItem> items;
    SyncFlag syncFlag = SyncFlag::NON;
    bool operator==(const Instalment &) const = default;
};
// Reading: "info" the JSON text of {"area", "floor"} (empty text or absent: both "").
std::optional<Instalment> instalmentFromJson(const QJsonObject &json, QString *error = nullptr);
// "code" null when empty; "info" as JSON text; the items under "Items".
JsonMap instalmentToJson(const Instalment &plan);

struct InstalmentChanges
{
    std::optional<qint64> id {};
    std::optional<QString> code {};
    std::optional<double> totalAmount {}, preAmount {}, discount {}, receivedAmount {},
        itemAmount {}, amount {};
    std::optional<qint64> itemCount {}, countPay {}, periodType {}, periodCount {};
    std::optional<DateTime> startDate {};
    std::optional<bool> completed {};
    std::optional<QString> description {};
    std::optional<qint64> customerRef {};
    std::optional<QString> customerName {};
    std::optional<InstalmentInfo> info {};
    std::optional<QList<InstalmentItem>> items {};
};
// type, docRef and syncFlag kept.
Instalment instalmentCopyWith(const Instalment &plan, const InstalmentChanges &changes = {});

} // namespace kv
