#pragma once

// Settlements and their lines.

#include "core/date_time.h"
#include "models/account_doc.h"
#include "models/json_io.h"

#include <QList>
#include <optional>

namespace kv {

struct SettleItem
{
    qint64 id = 0;
    qint64 row = 0;
    qint64 docRef = 0; // "settlementHeaderRef"
    qint64 statusRef = 0;
    double debtor = 0;
    double creditor = 0;
    qint64 transactionRef = 0;
    Trans trans; // read from "Transaction", never written

    // Equality fields: id, row.
    bool operator==(const SettleItem &o) const { return id == o.id && row == o.row; }
};
// "id" (only when withId), "row", "settlementHeaderRef", "statusRef", "debtor", "creditor",
// "transactionRef".
JsonMap settleItemToJson(const SettleItem &item, bool withId);
// {"SettlementItems": [lines]}.
JsonMap settleItemsToJson(const QList<SettleItem> &items, bool withId);
// "id", "row", "settlementHeaderRef", "statusRef", "transactionRef" required; amounts 0.0;
// "Transaction" or a new empty line.
std::optional<SettleItem> settleItemFromJson(const QJsonObject &json, QString *error = nullptr);

struct Settle
{
    qint64 id = 0;
    DateTime date;
    std::optional<QString> subject;
    qint64 refID = 0;
    TransType type = TransType::NON; // "refTable"
    qint64 statusRef = 0;
    double rateM = 1.0;
    double rateD = 1.0;
    double sumCreditor = 0;
    double sumDebtor = 0;
    QString description;
    qint64 accountFromRef = 0;
    qint64 accountToRef = 0;
    qint64 creatorRef = 0;
    qint64 confirmerRef = 0;
    Account AccountFrom;
    Account AccountTo;
    Account AccountCreator;
    Account AccountConfirmer;
    QList<SettleItem> items;
    SyncFlag syncFlag = SyncFlag::NON;
    qint64 idLocal = 0;

    // Stored with the local copy.
    double remain() const { return sumCreditor - sumDebtor; }
    bool operator==(const Settle &) const = default;
};

struct SettleArgs
{
    std::optional<qint64> id {};
    std::optional<DateTime> date {};
    std::optional<TransType> type {};
    std::optional<qint64> refID {};
    std::optional<qint64> accountFromRef {};
    std::optional<QList<SettleItem>> items {};
};
// `createSettle`: id 0, now, NON, refID 0, accountFromRef 0, no lines, rates 1.0,
// empty accounts, NON, idLocal 0 unless given.
Settle createSettle(const SettleArgs &args = {});

// Key order; the lines under "SettlementItems" with their ids only when id > 0.
JsonMap settleToJson(const Settle &s);
inline JsonMap writeSettleJson(const Settle &s)
{
    return settleToJson(s);
}
// Reading; the lines from "Settlements".
std::optional<Settle> settleFromJson(const QJsonObject &json, QString *error = nullptr);

} // namespace kv
