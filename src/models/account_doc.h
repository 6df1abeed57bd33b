#pragma once

// Accounts, journal lines, journal documents and codings.

#include "core/date_time.h"
#include "models/enums.h"
#include "models/json_io.h"
#include "models/nested.h"
#include "models/trans_type.h"

#include <QList>
#include <optional>

namespace kv {

struct Trans;

// An account of the chart of accounts with its running balances.
struct Account
{
    qint64 id = 0;
    QString name;
    double first = 0;
    double debtor = 0;
    double creditor = 0;
    double remain = 0;
    qint64 codingRef = 0;
    qint64 refID = 0;
    TransType refTable = TransType::NON;
    qint64 currencyRef = 0;
    Nested<Trans> transaction; // the opening (first) journal line, or none
    SyncFlag syncFlag = SyncFlag::NON;

    bool operator==(const Account &o) const; // every field
};

// A settlement link of a line (`Pairint`).
struct Pairint
{
    qint64 key = 0;
    qint64 value = 0;
    bool operator==(const Pairint &) const = default;
};

// The fields of a journal line, shared by the line as the server sends it and as the local
// store keeps it.
struct TransFields
{
    qint64 id = 0;
    DateTime date;
    std::optional<DateTime> dateAct;
    std::optional<qint64> userAct;
    std::optional<QString> action;
    TransType type = TransType::NON; // JSON "typeRef"
    qint64 idRef = 0; // JSON "iDRef"
    qint64 docRef = 0;
    qint64 ownerRef = 0;
    qint64 row = 0;
    qint64 accountRef = 0;
    Account account; // JSON "Account"
    qint64 codingRef = 0;
    double creditorReserved = 0;
    double debtorReserved = 0;
    double creditor = 0;
    double debtor = 0;
    double creditorRemain = 0;
    double debtorRemain = 0;
    qint64 currencyRef = 0;
    double currencyRatioM = 1.0;
    double currencyRatioD = 1.0;
    QString description;
    SyncFlag syncFlag = SyncFlag::NON;
    std::optional<bool> tempType;
    std::optional<QList<Pairint>> settleLocal;
};

// One journal line.
struct Trans : TransFields
{
    // Equality fields: id, date, type, idRef, accountRef, codingRef, the six
    // amounts, currencyRef, the ratios, description.
    bool operator==(const Trans &o) const;
};

// A journal line as the local store keeps it; a separate type, so that a stored line turns
// into a Trans (and back) only through the copies below.
struct Transs : TransFields
{
};

// ---- Account ----

// The given id (0) and name (empty); zero balances, refTable NON, no transaction, NON.
Account createAccount(qint64 id = 0, const QString &name = {});
// "id", "name", "first", "debtor", "creditor", "remain", "codingRef", "refTable", "refID",
// "currencyRef".
JsonMap accountToJson(const Account &a);
inline JsonMap writeAccountJson(const Account &a)
{
    return accountToJson(a);
}
// Strict: "id", "name", "codingRef" required; balances 0.0; "refTable" index (0 when absent;
// out of range fails); "refID" 0; "currencyRef" the default currency; "Transactions" the
// first element, none for an absent or empty list (an empty list is no
// transaction, not a failure).
std::optional<Account> accountFromJson(const QJsonObject &json, QString *error = nullptr);
// The same with "codingRef" 0 when absent (the account nested in a line, a creator, a confirmer).
std::optional<Account> lenientAccountFromJson(const QJsonObject &json, QString *error = nullptr);
// A map is read; null or absent gives createAccount() with id 0; another value fails.
std::optional<Account> accountFromJsonOrEmpty(const QJsonValue &json, QString *error = nullptr);
std::optional<Account> lenientAccountFromJsonOrEmpty(const QJsonValue &json,
                                                     QString *error = nullptr);
// the given name and id, balances, codingRef, refID, refTable, currencyRef of the
// account; no first line; NON.
Account accountWithName(const Account &a, const QString &name);
// The given creditor, debtor and remain (the account's remain when not given); id, name,
// first, codingRef, refID, refTable, currencyRef and syncFlag kept; no first line.
Account accountWithBalances(const Account &a, double creditor, double debtor,
                            std::optional<double> remain = std::nullopt);

// ---- Journal line ----

// The named inputs of createTrans, all optional:
// createTrans({.type = TransType::Sell, .debtor = 10}).
struct TransArgs
{
    std::optional<qint64> id {};
    std::optional<TransType> type {};
    std::optional<qint64> idRef {};
    std::optional<DateTime> date {};
    std::optional<Account> account {};
    std::optional<qint64> accountRef {};
    std::optional<qint64> codingRef {};
    std::optional<double> creditor {};
    std::optional<double> debtor {};
    std::optional<qint64> docRef {};
    std::optional<qint64> currencyRef {};
    std::optional<double> currencyRatioM {};
    std::optional<double> currencyRatioD {};
    std::optional<bool> tempType {};
    std::optional<Pairint> settle {}; // becomes the one-element settleLocal list
};
Trans createTrans(const TransArgs &args = {});

// "id", "debtor", "creditor", "currencyRef", "date", "iDRef", "ownerRef", "docRef", "typeRef",
// "accountRef", "codingRef", "currencyRatioM", "currencyRatioD", "description".
JsonMap transToJson(const Trans &t);
// {"Transactions": [lines]}.
JsonMap transactionsToJson(const QList<Trans> &lines);
// "id", "date" (strict), "typeRef" (index; out of range fails), "accountRef", "codingRef"
// required; "dateAct" strict when present; "userAct" 0, "action" ""; "Account" lenient (or
// an empty account); amounts 0.0; "currencyRef" the default currency; ratios 1.0.
std::optional<Trans> transFromJson(const QJsonObject &json, QString *error = nullptr);

struct TransChanges
{
    std::optional<qint64> id {};
    std::optional<DateTime> date {};
    std::optional<TransType> type {};
    std::optional<qint64> idRef {}, docRef {};
    std::optional<Account> account {};
    std::optional<qint64> accountRef {}, codingRef {};
    std::optional<double> creditor {}, debtor {};
    std::optional<qint64> currencyRef {};
    std::optional<double> currencyRatioM {}, currencyRatioD {};
    std::optional<QString> description {};
    std::optional<SyncFlag> syncFlag {};
    std::optional<bool> tempType {};
};
// given fields replaced; action fields, ownerRef, reserved and remaining amounts
// and settleLocal kept; row 0; tempType the given value or none.
Trans transCopyWith(const Trans &t, const TransChanges &changes = {});

// The copy between the two line records: every field of the source but tempType and
// settleLocal (none), row 0, and a NON flag made Added (a line kept locally is one still
// to send).
void initTransFrom(TransFields &target, const TransFields &source);
Transs toTranssRecord(const Trans &line);
Trans toTransRecord(const Transs &stored);

// Text of a line: "#", idRef (else id), " : ", account name, " ( ", the first
// positive of creditor, debtor, creditorReserved, debtorReserved (else 0) by formatAmount, " )".
QString describeTrans(const Trans &t);

// ---- Journal document ----

struct Doc
{
    qint64 id = 0;
    DateTime date;
    std::optional<QString> subject;
    qint64 refID = 0;
    TransType type = TransType::NON; // JSON "refTable"
    qint64 statusRef = 0;
    double creditor = 0;
    double debtor = 0;
    double rateM = 1.0;
    double rateD = 1.0;
    bool addTransactionOnly = false;
    QString description;
    std::optional<QString> attachRef;
    QString idempotencyKey;
    QList<Trans> items;
    Trans from;
    Trans to;
    Trans creator;
    qint64 accountFromRef = 0;
    qint64 accountToRef = 0;
    qint64 creatorRef = 0;
    qint64 confirmerRef = 0;
    Account AccountFrom;
    Account AccountTo;
    Account AccountCreator;
    Account AccountConfirmer;
    SyncFlag syncFlag = SyncFlag::NON;

    bool operator==(const Doc &) const = default;
};

struct DocArgs
{
    std::optional<qint64> id {};
    std::optional<DateTime> date {};
    std::optional<TransType> type {};
    std::optional<QString> description {};
    std::optional<Trans> from {}, to {};
    std::optional<QList<Trans>> items {};
    std::optional<qint64> accountFromRef {}, accountToRef {};
    std::optional<Account> AccountFrom {}, AccountTo {};
    std::optional<double> debtor {}, creditor {};
};
// Defaults: now, NON, rates 1.0, attachRef "", a new idempotency key, from/to new
// lines of the given accounts, creator a new line, empty accounts.
Doc initDoc(const DocArgs &args = {});

// Written form; "Transactions" all of items for kind Customer, else [from, to].
JsonMap docToJson(const Doc &d);
inline JsonMap writeDocJson(const Doc &d)
{
    return docToJson(d);
}
// Reading ("rateM"/"rateD" 1.0 when absent, as a new document).
std::optional<Doc> docFromJson(const QJsonObject &json, QString *error = nullptr);

struct DocChanges
{
    std::optional<qint64> id {};
    std::optional<DateTime> date {};
    std::optional<std::optional<QString>> subject {};
    std::optional<TransType> type {};
    std::optional<QString> description {};
    std::optional<std::optional<QString>> attachRef {};
    std::optional<double> rateM {}, rateD {};
    std::optional<qint64> accountFromRef {}, accountToRef {}, creatorRef {};
    std::optional<Trans> from {}, to {};
    std::optional<Account> AccountFrom {}, AccountTo {};
    std::optional<QList<Trans>> items {};
};
// Given fields replaced; items: the given list, else [from, to] when both are given, else kept.
Doc docCopyWith(const Doc &d, const DocChanges &changes = {});

// The receive/pay form's copy of a document for a currency: the money account of
// the selected bank account (card and deposit-voucher kinds) or of the cash box of the
// currency (the configured default box when it holds the currency) on the paying/receiving
// side, creatorRef from the signed-in user's customer.
Doc docWithPaymentAccount(const Doc &d, std::optional<qint64> currencyRef = std::nullopt);

bool isPayingDocKind(TransType kind); // CashPayDoc, CardPayDoc, FishPayDoc
bool isReceivingDocKind(TransType kind); // CashRecDoc, CardRecDoc, FishRecDoc
bool isFromLineDebtor(TransType kind);
bool isToLineDebtor(TransType kind);
double docFromLineAmount(const Doc &d);
double docToLineAmount(const Doc &d);
// The first positive of creditor, debtor, creditorReserved, debtorReserved of a line, else 0.
double lineAmount(const Trans &t);
// The from-line's first positive amount, else the to-line's, else 0.
double docAmount(const Doc &d);
// The notice text of a document.
QString describeDoc(const Doc &d);

// ---- Coding ----

struct Coding
{
    qint64 id = 0;
    qint64 type = 7;
    qint64 account = 0;
    QString name;
    SyncFlag syncFlag = SyncFlag::NON;

    // Equality fields: id, name.
    bool operator==(const Coding &o) const { return id == o.id && name == o.name; }
};
// {"name", "type", "account", "id"}.
JsonMap codingToJson(const Coding &c);
// All four keys required.
std::optional<Coding> codingFromJson(const QJsonObject &json, QString *error = nullptr);
// id, type and account kept, the given name, NON.
Coding codingWithName(const Coding &c, const QString &name);

// A fresh idempotency key: the text form of a new UniqueKey2 (a UUID without braces).
QString newUniqueKeyText();

} // namespace kv
