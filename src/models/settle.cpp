/*
 * Creates settlements with defaults, writes them and their lines to JSON maps, and reads them back
 * from JSON objects. Reading goes through a JsonIn, which takes the problems met on the way; the
 * result is given out only if its finish call succeeds at the end. settleFromJson reads each line
 * with settleItemFromJson, and settleToJson writes each with settleItemToJson. The lines are
 * written under "SettlementItems" but read from "Settlements", so the two directions do not mirror
 * each other.
 */
#include "models/settle.h"

using namespace Qt::StringLiterals;

namespace kv {

JsonMap settleItemToJson(const SettleItem &item, bool withId)
{
    JsonMap m;
    if (withId)
        m.insert(u"id"_s, item.id);
    m.insert(u"row"_s, item.row);
    m.insert(u"settlementHeaderRef"_s, item.docRef);
    m.insert(u"statusRef"_s, item.statusRef);
    m.insert(u"debtor"_s, item.debtor);
    m.insert(u"creditor"_s, item.creditor);
    m.insert(u"transactionRef"_s, item.transactionRef);
    return m;
}

// An empty list still produces the key, with an empty list as its value. Here the caller decides
// about the ids, whereas settleToJson derives that from the settlement's own id.
JsonMap settleItemsToJson(const QList<SettleItem> &items, bool withId)
{
    JsonList list;
    for (const SettleItem &item : items)
        list.append(settleItemToJson(item, withId));
    JsonMap m;
    m.insert(u"SettlementItems"_s, list);
    return m;
}

std::optional<SettleItem> settleItemFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"SettleItem");
    SettleItem item;
    item.id = in.reqInt(u"id"_s);
    item.row = in.reqInt(u"row"_s);
    item.docRef = in.reqInt(u"settlementHeaderRef"_s);
    item.statusRef = in.reqInt(u"statusRef"_s);
    item.transactionRef = in.reqInt(u"transactionRef"_s);
    item.debtor = in.numOr(u"debtor"_s);
    item.creditor = in.numOr(u"creditor"_s);
    // A line without "Transaction" gets the result of createTrans rather than the
    // default-constructed member.
    if (const auto trans = in.optObj(u"Transaction"_s)) {
        if (auto t = in.nested<Trans>(*trans, transFromJson))
            item.trans = std::move(*t);
    } else {
        item.trans = createTrans();
    }
    if (!in.finish(error))
        return std::nullopt;
    return item;
}

Settle createSettle(const SettleArgs &a)
{
    Settle s;
    s.id = a.id.value_or(0);
    // The conditional reads the clock only when no date was given; value_or would evaluate its
    // argument either way.
    s.date = a.date ? *a.date : DateTime::currentDateTime();
    s.type = a.type.value_or(TransType::NON);
    s.refID = a.refID.value_or(0);
    s.accountFromRef = a.accountFromRef.value_or(0);
    s.items = a.items.value_or(QList<SettleItem>());
    // SettleArgs has no accounts, so the four are set to createAccount(0) whatever the caller
    // passes. accountToRef, creatorRef and confirmerRef keep their 0 and have to be set
    // afterwards.
    s.AccountFrom = createAccount(0);
    s.AccountTo = createAccount(0);
    s.AccountCreator = createAccount(0);
    s.AccountConfirmer = createAccount(0);
    return s;
}

// The refs come from their own fields and not from the Account objects, so code that replaces
// AccountTo must also set accountToRef for the change to be written. The accounts themselves,
// syncFlag and idLocal stay out of the map.
JsonMap settleToJson(const Settle &s)
{
    JsonMap m;
    m.insert(u"id"_s, s.id);
    m.insert(u"refID"_s, s.refID);
    m.insert(u"accountFromRef"_s, s.accountFromRef);
    m.insert(u"accountToRef"_s, s.accountToRef);
    m.insert(u"creatorRef"_s, s.creatorRef);
    m.insert(u"confirmerRef"_s, s.confirmerRef);
    m.insert(u"refTable"_s, enumIndex(s.type));
    m.insert(u"statusRef"_s, s.statusRef);
    m.insert(u"date"_s, s.date.toIso());
    m.insert(u"subject"_s, s.subject.value_or(QString()));
    m.insert(u"sumDebtor"_s, s.sumDebtor);
    m.insert(u"sumCreditor"_s, s.sumCreditor);
    m.insert(u"rateD"_s, s.rateD);
    m.insert(u"rateM"_s, s.rateM);
    // The settlement's id decides for all lines at once. With settlement id 0 no line carries
    // "id"; with id 12 each does, even a line whose own id is still 0.
    JsonList items;
    for (const SettleItem &item : s.items)
        items.append(settleItemToJson(item, s.id > 0));
    m.insert(u"SettlementItems"_s, items);
    return m;
}

std::optional<Settle> settleFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Settle");
    Settle s;
    s.accountFromRef = in.intOr(u"accountFromRef"_s, 0);
    s.accountToRef = in.intOr(u"accountToRef"_s, 0);
    s.creatorRef = in.intOr(u"creatorRef"_s, 0);
    s.confirmerRef = in.intOr(u"confirmerRef"_s, 0);
    s.id = in.reqInt(u"id"_s);
    s.date = in.reqDate(u"date"_s);
    s.refID = in.reqInt(u"refID"_s);
    s.sumDebtor = in.numOr(u"sumDebtor"_s);
    s.sumCreditor = in.numOr(u"sumCreditor"_s);
    s.rateD = in.numOr(u"rateD"_s, 1.0);
    s.rateM = in.numOr(u"rateM"_s, 1.0);
    s.subject = in.strOr(u"subject"_s);
    // An absent "refTable" leaves the type at NON, while a number outside the enumeration is
    // reported as a failure instead of being replaced by NON.
    if (const auto index = in.optInt(u"refTable"_s)) {
        if (const auto kind = transTypeFromIndex(*index))
            s.type = *kind;
        else
            in.fail(u"Settle: \"refTable\" %1 is not a TransType index"_s.arg(*index));
    }
    s.statusRef = in.intOr(u"statusRef"_s, 0);
    s.description = in.strOr(u"description"_s);
    // Const: walked through a mutable list, the array would be copied out of the document.
    const QJsonArray list = in.listOr(u"Settlements"_s);
    for (const QJsonValue &v : list) {
        // One entry that is not an object fails the reading of the settlement. The loop stops
        // there, so the message is given once and not for each further bad entry.
        if (!v.isObject()) {
            in.fail(u"Settle: \"Settlements\" is not a list of maps"_s);
            break;
        }
        if (auto item = in.nested<SettleItem>(v.toObject(), settleItemFromJson))
            s.items.append(std::move(*item));
    }
    // Reads one account and puts the key before its error text, as in "Settle.Creator: " followed
    // by the reader's message. The empty account returned after a failure merely lets the
    // remaining keys be read until finish is asked.
    const auto account = [&in](const QString &key, bool lenient) {
        QString err;
        auto a = lenient ? lenientAccountFromJsonOrEmpty(in.raw(key), &err)
                         : accountFromJsonOrEmpty(in.raw(key), &err);
        if (!a) {
            in.fail(u"Settle.%1: "_s.arg(key) + err);
            return createAccount(0);
        }
        return *a;
    };
    s.AccountFrom = account(u"AccountFrom"_s, false);
    s.AccountTo = account(u"AccountTo"_s, false);
    // These two keys lack the "Account" prefix of their members, and they use the lenient reader,
    // unlike the two accounts above.
    s.AccountCreator = account(u"Creator"_s, true);
    s.AccountConfirmer = account(u"Confirmer"_s, true);
    if (!in.finish(error))
        return std::nullopt;
    return s;
}

} // namespace kv
