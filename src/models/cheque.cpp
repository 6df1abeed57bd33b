/*
 * Compares, copies and converts received and paid cheques, with a parallel set of functions for
 * each kind. Reading collects every field through one JSON reader and checks for failure once at
 * the end, so a cheque is returned complete or not at all. Both readers share a helper that turns
 * the stored last-act code into its enum value, and both writers apply the reverse mapping. The
 * copy functions replace just those fields whose optional holds a value.
 */
#include "models/cheque.h"

using namespace Qt::StringLiterals;

namespace kv {

// Left out are the sync flag, the date of the last act, the bank account, person and cashbox
// references, and the four looked-up names. Two cheques that differ only in cashboxRef therefore
// compare equal, so this operator cannot be used to detect such a move.
bool ChequeRec::operator==(const ChequeRec &o) const
{
    return id == o.id && serial == o.serial && exportDate == o.exportDate
        && expireyDate == o.expireyDate && amount == o.amount && bankName == o.bankName
        && description == o.description && customerRef == o.customerRef
        && lastActRef == o.lastActRef && toPerson == o.toPerson && accountNumber == o.accountNumber
        && accountOwner == o.accountOwner && sayadNo == o.sayadNo && systemState == o.systemState;
}

// Unlike the received cheque, this comparison includes the date of the last act and the customer
// name. The account name and the sync flag are left out.
bool ChequePay::operator==(const ChequePay &o) const
{
    return id == o.id && serial == o.serial && exportDate == o.exportDate
        && expireyDate == o.expireyDate && amount == o.amount && accountRef == o.accountRef
        && description == o.description && customerRef == o.customerRef
        && currentYear == o.currentYear && toPerson == o.toPerson && sayadNo == o.sayadNo
        && systemState == o.systemState && customername == o.customername
        && lastActRef == o.lastActRef && dateLastAct == o.dateLastAct;
}

namespace {

// Reads the required code and maps it to an enum value. The value returned on failure is a mere
// filler: the reader is marked as failed by then, so the caller discards the cheque.
LastactCheqeType readLastAct(JsonIn &in)
{
    const qint64 code = in.reqInt(u"lastActRef"_s);
    // This also stops when an earlier field has failed, since the flag belongs to the whole
    // reader; the code is then not looked up.
    if (in.failed())
        return LastactCheqeType::Payment3Pay;
    const auto value = lastActFromCode(code);
    // A code is not an enum index, so it needs a lookup, and a number that matches no value
    // rejects the cheque instead of being cast.
    if (!value) {
        in.fail(u"Cheque: \"lastActRef\" %1 is the code of no LastactCheqeType"_s.arg(code));
        return LastactCheqeType::Payment3Pay;
    }
    return *value;
}

} // namespace

JsonMap chequeRecToJson(const ChequeRec &c)
{
    JsonMap m;
    m.insert(u"id"_s, c.id);
    m.insert(u"serial"_s, c.serial);
    m.insert(u"exportDate"_s, c.exportDate.toIso());
    m.insert(u"expireyDate"_s, c.expireyDate.toIso());
    m.insert(u"amount"_s, c.amount);
    m.insert(u"bankName"_s, c.bankName);
    m.insert(u"description"_s, c.description);
    m.insert(u"customerRef"_s, c.customerRef);
    // Written as a code, the form that readLastAct expects back; writing the enum index would
    // break reading.
    m.insert(u"lastActRef"_s, lastActCode(c.lastActRef));
    m.insert(u"toPerson"_s, c.toPerson);
    m.insert(u"accountNumber"_s, c.accountNumber);
    m.insert(u"sayadNo"_s, c.sayadNo);
    m.insert(u"systemState"_s, c.systemState);
    m.insert(u"dateLastAct"_s, isoOrNull(c.dateLastAct));
    m.insert(u"bankAccountRef"_s, c.bankAccountRef);
    m.insert(u"cashboxRef"_s, c.cashboxRef);
    m.insert(u"personRef"_s, c.personRef);
    m.insert(u"accountOwner"_s, c.accountOwner);
    return m;
}

std::optional<ChequeRec> chequeRecFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"ChequeRec");
    ChequeRec c;
    c.id = in.reqInt(u"id"_s);
    c.customerRef = in.reqInt(u"customerRef"_s);
    c.serial = in.strOr(u"serial"_s);
    c.description = in.strOr(u"description"_s);
    c.bankName = in.strOr(u"bankName"_s);
    c.toPerson = in.strOr(u"toPerson"_s);
    c.accountNumber = in.strOr(u"accountNumber"_s);
    c.sayadNo = in.strOr(u"sayadNo"_s);
    c.systemState = in.strOr(u"systemState"_s);
    c.accountOwner = in.strOr(u"accountOwner"_s);
    c.exportDate = in.reqDate(u"exportDate"_s);
    c.expireyDate = in.reqDate(u"expireyDate"_s);
    // A missing amount reads as 0 and does not reject the cheque, in contrast to the dates above.
    c.amount = in.numOr(u"amount"_s, 0);
    c.lastActRef = readLastAct(in);
    c.dateLastAct = in.optDate(u"dateLastAct"_s);
    c.cashboxRef = in.optInt(u"cashboxRef"_s);
    c.bankAccountRef = in.optInt(u"bankAccountRef"_s);
    c.personRef = in.optInt(u"personRef"_s);
    // These four names come from nested objects and are for reading only. The writer emits just
    // the references, so a cheque read back from its own output has no names.
    c.customername = in.nestedName(u"Customer"_s);
    c.bankAccountName = in.nestedName(u"Bankaccount"_s);
    c.personName = in.nestedName(u"Person"_s);
    c.cashboxName = in.nestedName(u"Cashbox"_s);
    if (!in.finish(error))
        return std::nullopt;
    return c;
}

ChequeRec chequeRecCopyWith(const ChequeRec &c, const ChequeRecChanges &ch)
{
    // Starting from a full copy keeps everything not mentioned in the changes, including the sync
    // flag, so a caller that tracks edits has to set that flag itself.
    ChequeRec q = c;
    if (ch.id)
        q.id = *ch.id;
    if (ch.serial)
        q.serial = *ch.serial;
    if (ch.exportDate)
        q.exportDate = *ch.exportDate;
    if (ch.expireyDate)
        q.expireyDate = *ch.expireyDate;
    // The test is for presence, not for a non-zero value: an amount of 0 given in the changes
    // replaces an amount of 500, while an unset one keeps the 500.
    if (ch.amount)
        q.amount = *ch.amount;
    if (ch.bankName)
        q.bankName = *ch.bankName;
    if (ch.customerRef)
        q.customerRef = *ch.customerRef;
    if (ch.customername)
        q.customername = *ch.customername;
    if (ch.accountNumber)
        q.accountNumber = *ch.accountNumber;
    if (ch.lastActRef)
        q.lastActRef = *ch.lastActRef;
    if (ch.dateLastAct)
        q.dateLastAct = *ch.dateLastAct;
    if (ch.description)
        q.description = *ch.description;
    if (ch.toPerson)
        q.toPerson = *ch.toPerson;
    // References are replaced independently of one another. Setting a bank account on a cheque
    // that has cashboxRef 3 leaves the 3 in place, and since an empty optional means keep, it
    // cannot be cleared here.
    if (ch.bankAccountRef)
        q.bankAccountRef = *ch.bankAccountRef;
    if (ch.bankAccountName)
        q.bankAccountName = *ch.bankAccountName;
    if (ch.personRef)
        q.personRef = *ch.personRef;
    if (ch.personName)
        q.personName = *ch.personName;
    if (ch.cashboxRef)
        q.cashboxRef = *ch.cashboxRef;
    if (ch.cashboxName)
        q.cashboxName = *ch.cashboxName;
    if (ch.accountOwner)
        q.accountOwner = *ch.accountOwner;
    if (ch.sayadNo)
        q.sayadNo = *ch.sayadNo;
    if (ch.systemState)
        q.systemState = *ch.systemState;
    return q;
}

JsonMap chequePayToJson(const ChequePay &c)
{
    JsonMap m;
    m.insert(u"id"_s, c.id);
    m.insert(u"serial"_s, c.serial);
    m.insert(u"exportDate"_s, c.exportDate.toIso());
    m.insert(u"expireyDate"_s, c.expireyDate.toIso());
    m.insert(u"amount"_s, c.amount);
    m.insert(u"description"_s, c.description);
    m.insert(u"customerRef"_s, c.customerRef);
    m.insert(u"lastActRef"_s, lastActCode(c.lastActRef));
    m.insert(u"toPerson"_s, c.toPerson);
    // A cheque without a last act still gets this key, with null as its value, which the reader
    // takes back as none.
    m.insert(u"dateLastAct"_s, isoOrNull(c.dateLastAct));
    m.insert(u"accountRef"_s, c.accountRef);
    m.insert(u"currentYear"_s, c.currentYear);
    m.insert(u"sayadNo"_s, c.sayadNo);
    m.insert(u"systemState"_s, c.systemState);
    return m;
}

std::optional<ChequePay> chequePayFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"ChequePay");
    ChequePay c;
    c.id = in.reqInt(u"id"_s);
    c.customerRef = in.reqInt(u"customerRef"_s);
    c.accountRef = in.reqInt(u"accountRef"_s);
    c.serial = in.strOr(u"serial"_s);
    c.description = in.strOr(u"description"_s);
    c.toPerson = in.strOr(u"toPerson"_s);
    c.sayadNo = in.strOr(u"sayadNo"_s);
    c.systemState = in.strOr(u"systemState"_s);
    c.exportDate = in.reqDate(u"exportDate"_s);
    c.expireyDate = in.reqDate(u"expireyDate"_s);
    c.amount = in.numOr(u"amount"_s, 0);
    c.lastActRef = readLastAct(in);
    // The field defaults to true in the struct, but that default is not used for incoming data: a
    // document without this key is rejected.
    c.currentYear = in.reqBool(u"currentYear"_s);
    c.dateLastAct = in.optDate(u"dateLastAct"_s);
    // Both names come from nested objects that chequePayToJson does not write, so they do not
    // survive a write and a read.
    c.accountname = in.nestedName(u"Bankaccount"_s);
    c.customername = in.nestedName(u"Customer"_s);
    if (!in.finish(error))
        return std::nullopt;
    return c;
}

ChequePay chequePayCopyWith(const ChequePay &c, const ChequePayChanges &ch)
{
    ChequePay q = c;
    if (ch.id)
        q.id = *ch.id;
    if (ch.serial)
        q.serial = *ch.serial;
    if (ch.exportDate)
        q.exportDate = *ch.exportDate;
    if (ch.expireyDate)
        q.expireyDate = *ch.expireyDate;
    if (ch.amount)
        q.amount = *ch.amount;
    if (ch.customerRef)
        q.customerRef = *ch.customerRef;
    // The reference and the account name are separate changes. Giving a new accountRef alone
    // leaves the old account's name on the copy, so callers should pass both together; the same
    // holds for the customer.
    if (ch.accountRef)
        q.accountRef = *ch.accountRef;
    if (ch.accountname)
        q.accountname = *ch.accountname;
    if (ch.description)
        q.description = *ch.description;
    if (ch.toPerson)
        q.toPerson = *ch.toPerson;
    if (ch.sayadNo)
        q.sayadNo = *ch.sayadNo;
    if (ch.systemState)
        q.systemState = *ch.systemState;
    if (ch.customername)
        q.customername = *ch.customername;
    if (ch.lastActRef)
        q.lastActRef = *ch.lastActRef;
    if (ch.dateLastAct)
        q.dateLastAct = *ch.dateLastAct;
    return q;
}

} // namespace kv
