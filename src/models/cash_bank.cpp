/*
 * Builds, reads, writes and copies cash boxes, banks, bank accounts and cash documents, and owns
 * the process-wide holders of the known and default ones. The readers gather failures in a JsonIn
 * and return a record only when finish accepts it. The copy functions leave their argument
 * unchanged and return a new value. The holders are function-local statics returned by reference,
 * so a change made through one caller is seen by the others.
 */
#include "models/cash_bank.h"

#include "models/market.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace kv {

// The account and opening line come from their own factories, so a box made here differs from a
// plain CashBox(), which has only the member defaults.
CashBox createCashBox()
{
    CashBox c;
    c.date = DateTime::currentDateTime();
    c.account = createAccount(0);
    c.firstTransaction = createTrans();
    return c;
}

// currencyName is left out because it is derived from currencyRef on reading. The opening line
// goes out as "transaction", while cashBoxFromJson looks for it under "FirstTransaction".
JsonMap cashBoxToJson(const CashBox &c)
{
    JsonMap m;
    m.insert(u"description"_s, c.description);
    m.insert(u"name"_s, c.name);
    m.insert(u"type"_s, c.type);
    m.insert(u"id"_s, c.id);
    m.insert(u"currencyRef"_s, c.currencyRef);
    m.insert(u"date"_s, c.date.toIso());
    m.insert(u"account"_s, accountToJson(c.account));
    m.insert(u"transaction"_s, transToJson(c.firstTransaction));
    return m;
}

std::optional<CashBox> cashBoxFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"CashBox");
    CashBox c;
    c.id = in.reqInt(u"id"_s);
    c.date = in.reqDate(u"date"_s);
    c.currencyRef = in.reqInt(u"currencyRef"_s);
    // The name is looked up once, at reading time, so the currency table has to be filled before
    // cash boxes are read; a later change of the table does not reach boxes already read.
    c.currencyName = currencyTable().nameOf(c.currencyRef);
    c.name = in.reqStr(u"name"_s);
    c.type = in.optInt(u"type"_s);
    c.description = in.strOr(u"description"_s);
    QString err;
    // The raw value is passed on so that the account reader itself can tell a missing account from
    // a malformed one; its error text is then carried over to this reader.
    if (auto a = accountFromJsonOrEmpty(in.raw(u"account"_s), &err))
        c.account = std::move(*a);
    else
        in.fail(err);
    // Only an absent opening line gets a new one. One that is present but unreadable is a failure
    // of the whole cash box.
    if (const auto first = in.optObj(u"FirstTransaction"_s)) {
        if (auto t = in.nested<Trans>(*first, transFromJson))
            c.firstTransaction = std::move(*t);
    } else {
        c.firstTransaction = createTrans();
    }
    if (!in.finish(error))
        return std::nullopt;
    return c;
}

// The sync flag is reset with the new name, whereas cashBoxCopyWith keeps the flag.
CashBox cashBoxWithName(const CashBox &c, const QString &name)
{
    CashBox copy = c;
    copy.name = name;
    copy.syncFlag = SyncFlag::NON;
    return copy;
}

// An unset change keeps the old value, while a set but empty text does overwrite it. The fields
// are independent: a new currencyRef does not update currencyName, so a caller changing the
// currency has to give both.
CashBox cashBoxCopyWith(const CashBox &c, const CashBoxChanges &ch)
{
    CashBox copy = c;
    if (ch.id)
        copy.id = *ch.id;
    if (ch.date)
        copy.date = *ch.date;
    if (ch.currencyRef)
        copy.currencyRef = *ch.currencyRef;
    if (ch.currencyName)
        copy.currencyName = *ch.currencyName;
    if (ch.name)
        copy.name = *ch.name;
    if (ch.description)
        copy.description = *ch.description;
    if (ch.firstTransaction)
        copy.firstTransaction = *ch.firstTransaction;
    return copy;
}

Bank initBank(qint64 id, const QString &name)
{
    Bank b;
    b.id = id;
    b.name = name;
    return b;
}

JsonMap bankToJson(const Bank &b)
{
    JsonMap m;
    m.insert(u"id"_s, b.id);
    m.insert(u"name"_s, b.name);
    return m;
}

std::optional<Bank> bankFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Bank");
    Bank b;
    b.id = in.reqInt(u"id"_s);
    b.name = in.reqStr(u"name"_s);
    if (!in.finish(error))
        return std::nullopt;
    return b;
}

Bank bankWithName(const Bank &b, const QString &name)
{
    Bank copy = b;
    copy.name = name;
    copy.syncFlag = SyncFlag::NON;
    return copy;
}

// Unlike bankWithName, this keeps the sync flag, so only the id differs from the source.
Bank bankWithId(const Bank &b, qint64 id)
{
    Bank copy = b;
    copy.id = id;
    return copy;
}

BankAccount createBankAccount()
{
    BankAccount b;
    b.date = DateTime::currentDateTime();
    b.account = createAccount(0);
    b.firstTransaction = createTrans();
    return b;
}

JsonMap bankAccountToJson(const BankAccount &b)
{
    JsonMap m;
    m.insert(u"description"_s, b.description);
    m.insert(u"cardNumber"_s, b.cardNumber);
    m.insert(u"name"_s, b.name);
    m.insert(u"type"_s, b.type);
    m.insert(u"id"_s, b.id);
    m.insert(u"bankRef"_s, b.bankRef);
    m.insert(u"date"_s, b.date.toIso());
    m.insert(u"account"_s, accountToJson(b.account));
    m.insert(u"transaction"_s, transToJson(b.firstTransaction));
    return m;
}

std::optional<BankAccount> bankAccountFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"BankAccount");
    BankAccount b;
    b.id = in.reqInt(u"id"_s);
    b.date = in.reqDate(u"date"_s);
    b.bankRef = in.reqInt(u"bankRef"_s);
    const QJsonObject bank = in.reqObj(u"Bank"_s);
    // The nested object is read only while nothing has failed so far, so an earlier error is not
    // followed by a misleading one about the bank's name.
    if (!in.failed()) {
        JsonIn bi(bank, u"BankAccount.Bank");
        b.bankName = bi.reqStr(u"name"_s);
        // The inner reader keeps its own failure state, so its error must be handed to the outer
        // one or finish would not see it.
        if (bi.failed())
            in.fail(bi.error());
    }
    b.cardNumber = in.strOr(u"cardNumber"_s);
    b.name = in.reqStr(u"name"_s);
    b.type = in.strOr(u"type"_s);
    b.description = in.strOr(u"description"_s);
    QString err;
    if (auto a = accountFromJsonOrEmpty(in.raw(u"account"_s), &err))
        b.account = std::move(*a);
    else
        in.fail(err);
    // The opening line is mandatory here, unlike for a cash box, where a missing one is replaced
    // by a new line.
    const QJsonObject first = in.reqObj(u"FirstTransaction"_s);
    if (!in.failed()) {
        if (auto t = in.nested<Trans>(first, transFromJson))
            b.firstTransaction = std::move(*t);
    }
    if (!in.finish(error))
        return std::nullopt;
    return b;
}

BankAccount bankAccountWithName(const BankAccount &b, const QString &name)
{
    BankAccount copy = b;
    copy.name = name;
    copy.syncFlag = SyncFlag::NON;
    return copy;
}

// The same rule as for cash boxes: unset fields keep their value, and bankRef and bankName have to
// be changed together by the caller.
BankAccount bankAccountCopyWith(const BankAccount &b, const BankAccountChanges &ch)
{
    BankAccount copy = b;
    if (ch.id)
        copy.id = *ch.id;
    if (ch.date)
        copy.date = *ch.date;
    if (ch.bankRef)
        copy.bankRef = *ch.bankRef;
    if (ch.bankName)
        copy.bankName = *ch.bankName;
    if (ch.name)
        copy.name = *ch.name;
    if (ch.description)
        copy.description = *ch.description;
    if (ch.account)
        copy.account = *ch.account;
    if (ch.firstTransaction)
        copy.firstTransaction = *ch.firstTransaction;
    return copy;
}

std::optional<Cash> cashFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Cash");
    Cash c;
    c.id = in.reqInt(u"id"_s);
    c.date = in.reqDate(u"date"_s);
    c.type = in.reqBool(u"type"_s);
    c.amount = in.reqNum(u"amount"_s);
    c.cashboxRef = in.reqInt(u"cashboxRef"_s);
    c.currencyRef = in.reqInt(u"currencyRef"_s);
    c.currencyRatioM = in.reqNum(u"currencyRatioM"_s);
    c.currencyRatioD = in.reqNum(u"currencyRatioD"_s);
    c.customerRef = in.reqInt(u"customerRef"_s);
    // Two cases stay apart: without a "Customer" object the name is a set but empty text, while a
    // customer object without a name leaves customerName unset.
    if (const auto customer = in.optObj(u"Customer"_s)) {
        JsonIn ci(*customer, u"Cash.Customer");
        c.customerName = ci.optStr(u"name"_s);
        if (ci.failed())
            in.fail(ci.error());
    } else {
        c.customerName = QString();
    }
    c.visitorRef = in.optInt(u"visitorRef"_s);
    c.description = in.reqStr(u"description"_s);
    if (!in.finish(error))
        return std::nullopt;
    return c;
}

// customerName is not written; the output refers to the customer by customerRef alone.
JsonMap cashToJson(const Cash &c)
{
    JsonMap m;
    m.insert(u"visitorRef"_s, c.visitorRef);
    m.insert(u"customerRef"_s, c.customerRef);
    m.insert(u"date"_s, c.date.toIso());
    m.insert(u"type"_s, c.type);
    m.insert(u"description"_s, c.description);
    m.insert(u"amount"_s, c.amount);
    m.insert(u"cashboxRef"_s, c.cashboxRef);
    m.insert(u"currencyRef"_s, c.currencyRef);
    m.insert(u"currencyRatioM"_s, c.currencyRatioM);
    m.insert(u"currencyRatioD"_s, c.currencyRatioD);
    m.insert(u"id"_s, c.id);
    return m;
}

// A new currencyRef leaves both ratios as they were, and a new customerRef leaves customerName, so
// related values have to be passed together. customerName can be replaced but not made unset.
Cash cashCopyWith(const Cash &c, const CashChanges &ch)
{
    Cash copy = c;
    if (ch.date)
        copy.date = *ch.date;
    if (ch.amount)
        copy.amount = *ch.amount;
    if (ch.cashboxRef)
        copy.cashboxRef = *ch.cashboxRef;
    if (ch.currencyRef)
        copy.currencyRef = *ch.currencyRef;
    if (ch.currencyRatioM)
        copy.currencyRatioM = *ch.currencyRatioM;
    if (ch.currencyRatioD)
        copy.currencyRatioD = *ch.currencyRatioD;
    if (ch.customerRef)
        copy.customerRef = *ch.customerRef;
    if (ch.customerName)
        copy.customerName = *ch.customerName;
    if (ch.description)
        copy.description = *ch.description;
    return copy;
}

// Going through insert settles repeated ids: with 5, 2, 5 the order is 5, 2, and the entry for 5
// holds the last box given.
CashBoxCache::CashBoxCache(std::initializer_list<std::pair<qint64, CashBox>> boxes)
{
    for (const auto &[id, box] : boxes)
        insert(id, box);
}

CashBoxCache CashBoxCache::fromList(const QList<CashBox> &boxes)
{
    CashBoxCache cache;
    for (const CashBox &box : boxes)
        cache.insert(box.id, box);
    return cache;
}

CashBox CashBoxCache::value(qint64 id) const
{
    const qsizetype at = m_ids.indexOf(id);
    // An unknown id gives a plain CashBox(), not the default cash box; use contains to tell it
    // from a stored one.
    return at < 0 ? CashBox() : m_boxes.at(at);
}

// m_ids and m_boxes are parallel lists: the same index means the same box, so both must change
// together. Replacing in place keeps the loaded order, on which findCashboxById relies. The id
// argument is the key, and box.id is not compared with it.
void CashBoxCache::insert(qint64 id, const CashBox &box)
{
    const qsizetype at = m_ids.indexOf(id);
    if (at >= 0) {
        m_boxes[at] = box;
        return;
    }
    m_ids.append(id);
    m_boxes.append(box);
}

void CashBoxCache::clear()
{
    m_ids.clear();
    m_boxes.clear();
}

CashBoxCache &knownCashBoxes()
{
    static CashBoxCache boxes;
    return boxes;
}

// Built on the first call, so the date of the initial box is the time of that call and not of the
// program start.
CashBox &defaultCashBox()
{
    static CashBox box = createCashBox();
    return box;
}

BankAccount &defaultBankAccount()
{
    static BankAccount account = createBankAccount();
    return account;
}

// The argument is a currency id, not a cash box id. If box 9 and then box 4 were loaded with
// currency 1, asking for 1 returns box 9. The fallback is not checked for its currency, so the
// result may belong to another one. The caller gets a copy, and changing it does not affect the
// cache.
CashBox findCashboxById(qint64 currencyRef)
{
    for (const CashBox &box : std::as_const(knownCashBoxes())) {
        if (box.currencyRef == currencyRef)
            return box;
    }
    return defaultCashBox();
}

} // namespace kv
