#pragma once

// Cash boxes, banks, bank accounts and cash documents, and the
// process-wide money holders that the receive/pay documents use.

#include "core/date_time.h"
#include "models/account_doc.h"
#include "models/json_io.h"

#include <QMap>
#include <optional>

namespace kv {

struct CashBox
{
    qint64 id = 0;
    DateTime date;
    std::optional<qint64> type;
    QString name;
    QString description;
    qint64 currencyRef = 0;
    QString currencyName; // derived on reading from the currency table
    Account account;
    Trans firstTransaction;
    SyncFlag syncFlag = SyncFlag::NON;

    // Equality fields: id, currencyRef, name.
    bool operator==(const CashBox &o) const
    {
        return id == o.id && currencyRef == o.currencyRef && name == o.name;
    }
};

// A new empty cash box: id 0, now, an empty account, a new opening line.
CashBox createCashBox();
// "description", "name", "type", "id", "currencyRef", "date", "account", "transaction".
JsonMap cashBoxToJson(const CashBox &c);
// "id", "date" (strict), "currencyRef", "name" required; the currency name from the currency
// table (empty for an id the table lacks); "type" optional; "description" "";
// "account" or an empty account; the opening line from "FirstTransaction", else a new line.
std::optional<CashBox> cashBoxFromJson(const QJsonObject &json, QString *error = nullptr);
CashBox cashBoxWithName(const CashBox &c, const QString &name); // NON

struct CashBoxChanges
{
    std::optional<qint64> id {};
    std::optional<DateTime> date {};
    std::optional<qint64> currencyRef {};
    std::optional<QString> currencyName {}, name {}, description {};
    std::optional<Trans> firstTransaction {};
};
// type, account and syncFlag always kept.
CashBox cashBoxCopyWith(const CashBox &c, const CashBoxChanges &changes = {});

struct Bank
{
    qint64 id = 0;
    QString name;
    SyncFlag syncFlag = SyncFlag::NON;
    bool operator==(const Bank &) const = default;
};
Bank initBank(qint64 id = 0, const QString &name = {});
JsonMap bankToJson(const Bank &b); // {"id", "name"}
std::optional<Bank> bankFromJson(const QJsonObject &json, QString *error = nullptr);
Bank bankWithName(const Bank &b, const QString &name); // NON
Bank bankWithId(const Bank &b, qint64 id); // name and syncFlag kept

struct BankAccount
{
    qint64 id = 0;
    DateTime date;
    qint64 bankRef = 0;
    QString bankName; // "Bank"."name" on reading
    QString type;
    QString name;
    QString cardNumber;
    QString description;
    Account account;
    Trans firstTransaction;
    SyncFlag syncFlag = SyncFlag::NON;

    // Equality fields: id, bankRef, name, cardNumber.
    bool operator==(const BankAccount &o) const
    {
        return id == o.id && bankRef == o.bankRef && name == o.name && cardNumber == o.cardNumber;
    }
};
BankAccount createBankAccount();
// "description", "cardNumber", "name", "type", "id", "bankRef", "date", "account", "transaction".
JsonMap bankAccountToJson(const BankAccount &b);
// "id", "date", "bankRef", "name", "Bank"."name", "FirstTransaction" required.
std::optional<BankAccount> bankAccountFromJson(const QJsonObject &json, QString *error = nullptr);
BankAccount bankAccountWithName(const BankAccount &b, const QString &name); // NON

struct BankAccountChanges
{
    std::optional<qint64> id {};
    std::optional<DateTime> date {};
    std::optional<qint64> bankRef {};
    std::optional<QString> bankName {}, name {}, description {};
    std::optional<Account> account {};
    std::optional<Trans> firstTransaction {};
};
// type, cardNumber and syncFlag always kept.
BankAccount bankAccountCopyWith(const BankAccount &b, const BankAccountChanges &changes = {});

// A cash receipt (type true) or payment (false); not kept locally.
struct Cash
{
    qint64 id = 0;
    DateTime date;
    bool type = true;
    double amount = 0;
    QString description;
    qint64 customerRef = 0;
    std::optional<QString> customerName;
    std::optional<qint64> visitorRef;
    qint64 cashboxRef = 0;
    qint64 currencyRef = 0;
    double currencyRatioM = 1.0;
    double currencyRatioD = 1.0;

    // Equality fields: id, date, type, amount, customerRef, description.
    bool operator==(const Cash &o) const
    {
        return id == o.id && date == o.date && type == o.type && amount == o.amount
            && customerRef == o.customerRef && description == o.description;
    }
};
std::optional<Cash> cashFromJson(const QJsonObject &json, QString *error = nullptr);
// "visitorRef", "customerRef", "date", "type", "description", "amount", "cashboxRef",
// "currencyRef", "currencyRatioM", "currencyRatioD", "id".
JsonMap cashToJson(const Cash &c);
struct CashChanges
{
    std::optional<DateTime> date {};
    std::optional<double> amount {};
    std::optional<qint64> cashboxRef {}, currencyRef {};
    std::optional<double> currencyRatioM {}, currencyRatioD {};
    std::optional<qint64> customerRef {};
    std::optional<QString> customerName {}, description {};
};
// id, type and visitorRef always kept.
Cash cashCopyWith(const Cash &c, const CashChanges &changes = {});

// ---- Process-wide money holders ----

// The cash boxes by id, kept in the order they were loaded (the server's order): the first box
// of a currency is the first the server lists, not the one of the lowest id.
class CashBoxCache
{
public:
    CashBoxCache() = default;
    CashBoxCache(std::initializer_list<std::pair<qint64, CashBox>> boxes);
    // The boxes of a loaded list, in its order.
    static CashBoxCache fromList(const QList<CashBox> &boxes);

    // The box of the id, or a blank one.
    CashBox value(qint64 id) const;
    bool contains(qint64 id) const { return m_ids.contains(id); }
    // The box of the id replaced where it stands, or added at the end.
    void insert(qint64 id, const CashBox &box);
    void clear();
    qsizetype size() const { return m_boxes.size(); }
    bool isEmpty() const { return m_boxes.isEmpty(); }
    const QList<CashBox> &values() const { return m_boxes; }
    QList<CashBox>::const_iterator begin() const { return m_boxes.cbegin(); }
    QList<CashBox>::const_iterator end() const { return m_boxes.cend(); }

private:
    QList<qint64> m_ids;
    QList<CashBox> m_boxes;
};

// The known cash boxes (the cash box loader fills it).
CashBoxCache &knownCashBoxes();
// The default cash box: a new empty cash box until one is chosen.
CashBox &defaultCashBox();
// The bank account of card and deposit-voucher documents: the first one the preload after the
// sign-in loads (loadBankAccounts), a new empty one until then and after a load of none.
BankAccount &defaultBankAccount();
// The first known cash box of the currency (in the loaded order), else the default cash box.
CashBox findCashboxById(qint64 currencyRef);

} // namespace kv
