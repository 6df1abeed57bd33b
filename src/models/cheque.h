#pragma once

// Cheques received and paid.

#include "core/date_time.h"
#include "models/enums.h"
#include "models/json_io.h"

#include <optional>

namespace kv {

struct ChequeRec
{
    qint64 id = 0;
    QString serial;
    DateTime exportDate;
    DateTime expireyDate;
    double amount = 0;
    QString bankName;
    qint64 customerRef = 0;
    QString customername;
    QString accountNumber;
    LastactCheqeType lastActRef = LastactCheqeType::Rec7Rec;
    std::optional<DateTime> dateLastAct; // optional
    QString description;
    QString toPerson;
    std::optional<qint64> bankAccountRef;
    QString bankAccountName;
    std::optional<qint64> personRef;
    QString personName;
    std::optional<qint64> cashboxRef;
    QString cashboxName;
    QString accountOwner;
    QString sayadNo;
    QString systemState;
    SyncFlag syncFlag = SyncFlag::NON;

    // Equality fields.
    bool operator==(const ChequeRec &o) const;
};

// "id", "serial", "exportDate", "expireyDate", "amount", "bankName", "description",
// "customerRef", "lastActRef" (code), "toPerson", "accountNumber", "sayadNo", "systemState",
// "dateLastAct" (or null), "bankAccountRef", "cashboxRef", "personRef" (or null), "accountOwner".
JsonMap chequeRecToJson(const ChequeRec &c);
// "id", "customerRef", "exportDate", "expireyDate", "lastActRef" (a code some value has) required.
std::optional<ChequeRec> chequeRecFromJson(const QJsonObject &json, QString *error = nullptr);

struct ChequeRecChanges
{
    std::optional<qint64> id {};
    std::optional<QString> serial {};
    std::optional<DateTime> exportDate {}, expireyDate {};
    std::optional<double> amount {};
    std::optional<QString> bankName {};
    std::optional<qint64> customerRef {};
    std::optional<QString> customername {}, accountNumber {};
    std::optional<LastactCheqeType> lastActRef {};
    std::optional<DateTime> dateLastAct {};
    std::optional<QString> description {}, toPerson {};
    std::optional<qint64> bankAccountRef {};
    std::optional<QString> bankAccountName {};
    std::optional<qint64> personRef {};
    std::optional<QString> personName {};
    std::optional<qint64> cashboxRef {};
    std::optional<QString> cashboxName {}, accountOwner {}, sayadNo {}, systemState {};
};
// Every field but syncFlag replaceable; a copy cannot set a field to none.
ChequeRec chequeRecCopyWith(const ChequeRec &c, const ChequeRecChanges &changes = {});

struct ChequePay
{
    qint64 id = 0;
    QString serial;
    DateTime exportDate;
    DateTime expireyDate;
    double amount = 0;
    qint64 customerRef = 0;
    qint64 accountRef = 0;
    QString accountname;
    QString description;
    QString toPerson;
    bool currentYear = true;
    QString sayadNo;
    QString systemState;
    QString customername;
    LastactCheqeType lastActRef = LastactCheqeType::Payment3Pay;
    // Optional; absent reads as none and none is written as null (the reader no
    // longer invents the current time).
    std::optional<DateTime> dateLastAct;
    SyncFlag syncFlag = SyncFlag::NON;

    // Equality fields.
    bool operator==(const ChequePay &o) const;
};

// "id", "serial", "exportDate", "expireyDate", "amount", "description", "customerRef",
// "lastActRef" (code), "toPerson", "dateLastAct" (or null), "accountRef", "currentYear",
// "sayadNo", "systemState".
JsonMap chequePayToJson(const ChequePay &c);
// "id", "customerRef", "accountRef", "exportDate", "expireyDate", "lastActRef", "currentYear"
// required; "dateLastAct" none when absent or not a date.
std::optional<ChequePay> chequePayFromJson(const QJsonObject &json, QString *error = nullptr);

struct ChequePayChanges
{
    std::optional<qint64> id {};
    std::optional<QString> serial {};
    std::optional<DateTime> exportDate {}, expireyDate {};
    std::optional<double> amount {};
    std::optional<qint64> customerRef {}, accountRef {};
    std::optional<QString> accountname {}, description {}, toPerson {}, sayadNo {}, systemState {},
        customername {};
    std::optional<LastactCheqeType> lastActRef {};
    std::optional<DateTime> dateLastAct {};
};
// currentYear and syncFlag always kept.
ChequePay chequePayCopyWith(const ChequePay &c, const ChequePayChanges &changes = {});

} // namespace kv
