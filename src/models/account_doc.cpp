/*
 * Builds, copies, compares, prints, and converts to and from JSON the accounts, journal lines,
 * two-sided documents and codings of a bookkeeping model. Reading runs through a JsonIn that
 * gathers failures while the fields are filled, so a record comes back only if finish() accepts
 * the whole of it. The readers nest: a document reads its lines, a line reads its account, and an
 * account may read one opening line. Changes are made on copies, where an empty optional means the
 * field is kept. The document helpers then use the kind of the document to decide which side holds
 * the money account and which amount field a line uses.
 */
#include "models/account_doc.h"

#include "core/texts.h"
#include "models/cash_bank.h"
#include "models/format_bridge.h"
#include "models/market.h"
#include "models/user.h"

#include <QUuid>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

// Each call gives a different text, and Doc equality includes the key, so two documents from
// separate initDoc calls compare unequal even with the same arguments.
QString newUniqueKeyText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// ---- Account ----

bool Account::operator==(const Account &o) const
{
    // The amounts are compared exactly, without a tolerance, so a rounding difference makes two
    // accounts unequal, and a NaN balance makes an account unequal even to itself.
    return id == o.id && name == o.name && first == o.first && debtor == o.debtor
        && creditor == o.creditor && remain == o.remain && codingRef == o.codingRef
        && refID == o.refID && refTable == o.refTable && currencyRef == o.currencyRef
        && transaction == o.transaction && syncFlag == o.syncFlag;
}

// Fields not set here keep the struct defaults. That leaves currencyRef 0, which createTrans takes
// as "no currency of its own".
Account createAccount(qint64 id, const QString &name)
{
    Account a;
    a.id = id;
    a.name = name;
    return a;
}

JsonMap accountToJson(const Account &a)
{
    JsonMap m;
    m.insert(u"id"_s, a.id);
    m.insert(u"name"_s, a.name);
    m.insert(u"first"_s, a.first);
    m.insert(u"debtor"_s, a.debtor);
    m.insert(u"creditor"_s, a.creditor);
    m.insert(u"remain"_s, a.remain);
    m.insert(u"codingRef"_s, a.codingRef);
    m.insert(u"refTable"_s, enumIndex(a.refTable));
    m.insert(u"refID"_s, a.refID);
    m.insert(u"currencyRef"_s, a.currencyRef);
    return m;
}

namespace {

// An absent optional key gives NON without a failure, while an index outside the enum fails the
// reader and is not quietly turned into NON.
TransType readTransType(JsonIn &in, const QString &key, bool required)
{
    std::optional<qint64> index;
    if (required)
        index = in.reqInt(key);
    else
        index = in.optInt(key);
    // This must come before the lookup: index may be empty, and after a failed reqInt its value
    // means nothing. A failure recorded earlier on the same reader also ends here with NON, which
    // does no harm because the record is rejected anyway.
    if (!index || in.failed())
        return TransType::NON;
    const auto kind = transTypeFromIndex(*index);
    if (!kind) {
        in.fail(u"key \"%1\": %2 is not a TransType index"_s.arg(key).arg(*index));
        return TransType::NON;
    }
    return *kind;
}

// Shared by the strict and lenient readers, which differ only in whether "codingRef" may be
// absent. After a failure the remaining fields are still read, and the half-filled account is
// dropped at the end.
std::optional<Account> readAccount(const QJsonObject &json, QString *error, bool lenient)
{
    JsonIn in(json, lenient ? u"Account (lenient)" : u"Account");
    Account a;
    a.id = in.reqInt(u"id"_s);
    a.name = in.reqStr(u"name"_s);
    a.first = in.numOr(u"first"_s);
    a.debtor = in.numOr(u"debtor"_s);
    a.creditor = in.numOr(u"creditor"_s);
    a.remain = in.numOr(u"remain"_s);
    a.codingRef = lenient ? in.intOr(u"codingRef"_s, 0) : in.reqInt(u"codingRef"_s);
    a.refTable = readTransType(in, u"refTable"_s, false);
    a.refID = in.intOr(u"refID"_s, 0);
    a.currencyRef = in.intOr(u"currencyRef"_s, defaultCurrency().id);
    const QJsonArray lines = in.listOr(u"Transactions"_s);
    // Only the first element is looked at. In a list of three, the second and third are ignored,
    // even if they are not maps. That first line may hold an account of its own, so the reading
    // recurses as deep as the JSON is nested.
    if (!lines.isEmpty()) {
        if (!lines.first().isObject())
            in.fail(u"Account: \"Transactions\" is not a list of maps"_s);
        else if (auto t = in.nested<Trans>(lines.first().toObject(), transFromJson))
            a.transaction = std::move(*t);
    }
    if (!in.finish(error))
        return std::nullopt;
    return a;
}

// An explicit null and a missing key both count as "no account" and give one with id 0. Callers
// therefore test the id, not the optional, to tell an empty account from a real one; nullopt means
// the input was bad.
std::optional<Account> readAccountOrEmpty(const QJsonValue &json, QString *error, bool lenient)
{
    if (json.isNull() || json.isUndefined())
        return createAccount(0);
    if (!json.isObject())
        return failRead<Account>(error, u"Account: not a map"_s);
    return readAccount(json.toObject(), error, lenient);
}

} // namespace

std::optional<Account> accountFromJson(const QJsonObject &json, QString *error)
{
    return readAccount(json, error, false);
}

std::optional<Account> lenientAccountFromJson(const QJsonObject &json, QString *error)
{
    return readAccount(json, error, true);
}

std::optional<Account> accountFromJsonOrEmpty(const QJsonValue &json, QString *error)
{
    return readAccountOrEmpty(json, error, false);
}

std::optional<Account> lenientAccountFromJsonOrEmpty(const QJsonValue &json, QString *error)
{
    return readAccountOrEmpty(json, error, true);
}

// The copy keeps the id but drops the opening line and the sync state, so it can differ from its
// source in more than the name.
Account accountWithName(const Account &a, const QString &name)
{
    Account c = a;
    c.name = name;
    c.transaction.reset();
    c.syncFlag = SyncFlag::NON;
    return c;
}

// The remain is not worked out from the two other balances. With creditor 50, debtor 20, no remain
// given and an old remain of 5, the copy still says 5. Unlike accountWithName, this keeps
// syncFlag.
Account accountWithBalances(const Account &a, double creditor, double debtor,
                            std::optional<double> remain)
{
    Account c = a;
    c.creditor = creditor;
    c.debtor = debtor;
    if (remain)
        c.remain = *remain;
    c.transaction.reset();
    return c;
}

// ---- Trans ----

bool Trans::operator==(const Trans &o) const
{
    // Not compared are docRef, ownerRef, row, the nested account, dateAct, userAct, action,
    // syncFlag, tempType and settleLocal. Doc equality compares its lines through this operator,
    // so documents differing only in those line fields also count as equal.
    return id == o.id && date == o.date && type == o.type && idRef == o.idRef
        && accountRef == o.accountRef && codingRef == o.codingRef
        && creditorReserved == o.creditorReserved && debtorReserved == o.debtorReserved
        && creditor == o.creditor && debtor == o.debtor && creditorRemain == o.creditorRemain
        && debtorRemain == o.debtorRemain && currencyRef == o.currencyRef
        && currencyRatioM == o.currencyRatioM && currencyRatioD == o.currencyRatioD
        && description == o.description;
}

// Builds a line from whatever is given. A given account wins over separately given references, so
// that the line cannot point at one account and carry another.
Trans createTrans(const TransArgs &args)
{
    Trans t;
    t.id = args.id.value_or(0);
    t.date = args.date ? *args.date : DateTime::currentDateTime();
    t.type = args.type.value_or(TransType::NON);
    // With an account present, args.accountRef and args.codingRef are ignored; they count only
    // when the line is made from bare references.
    if (args.account) {
        t.account = *args.account;
        t.accountRef = args.account->id;
        t.codingRef = args.account->codingRef;
    } else {
        t.account = createAccount(0);
        t.accountRef = args.accountRef.value_or(0);
        t.codingRef = args.codingRef.value_or(0);
    }
    // An account currency of 0 means none is set. An account in currency 3 with args.currencyRef 5
    // gives 3; an account with currency 0 gives 5, or the default currency if no argument was
    // passed.
    if (args.account && args.account->currencyRef != 0)
        t.currencyRef = args.account->currencyRef;
    else
        t.currencyRef = args.currencyRef.value_or(defaultCurrency().id);
    t.creditor = args.creditor.value_or(0);
    t.debtor = args.debtor.value_or(0);
    t.currencyRatioM = args.currencyRatioM.value_or(1.0);
    t.currencyRatioD = args.currencyRatioD.value_or(1.0);
    t.idRef = args.idRef.value_or(0);
    t.docRef = args.docRef.value_or(0);
    t.tempType = args.tempType;
    if (args.settle)
        t.settleLocal = QList<Pairint> {*args.settle};
    return t;
}

// The reserved and remaining amounts and the nested account are not written, so a line sent
// through this and transFromJson comes back with those amounts 0 and an empty account.
JsonMap transToJson(const Trans &t)
{
    JsonMap m;
    m.insert(u"id"_s, t.id);
    m.insert(u"debtor"_s, t.debtor);
    m.insert(u"creditor"_s, t.creditor);
    m.insert(u"currencyRef"_s, t.currencyRef);
    m.insert(u"date"_s, t.date.toIso());
    // The odd capitals of "iDRef" are part of the format. transFromJson looks up the same spelling
    // and would silently read 0 under another one.
    m.insert(u"iDRef"_s, t.idRef);
    m.insert(u"ownerRef"_s, t.ownerRef);
    m.insert(u"docRef"_s, t.docRef);
    m.insert(u"typeRef"_s, enumIndex(t.type));
    m.insert(u"accountRef"_s, t.accountRef);
    m.insert(u"codingRef"_s, t.codingRef);
    m.insert(u"currencyRatioM"_s, t.currencyRatioM);
    m.insert(u"currencyRatioD"_s, t.currencyRatioD);
    m.insert(u"description"_s, t.description);
    return m;
}

JsonMap transactionsToJson(const QList<Trans> &lines)
{
    JsonList list;
    for (const Trans &t : lines)
        list.append(transToJson(t));
    JsonMap m;
    m.insert(u"Transactions"_s, list);
    return m;
}

std::optional<Trans> transFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Trans");
    Trans t;
    t.id = in.reqInt(u"id"_s);
    t.date = in.reqDate(u"date"_s);
    // The date may be missing, but once present it has to parse; a malformed one fails the whole
    // line.
    if (in.has(u"dateAct"_s))
        t.dateAct = in.reqDate(u"dateAct"_s);
    t.userAct = in.intOr(u"userAct"_s, 0);
    t.action = in.strOr(u"action"_s);
    t.type = readTransType(in, u"typeRef"_s, true);
    t.idRef = in.intOr(u"iDRef"_s, 0);
    t.docRef = in.intOr(u"docRef"_s, 0);
    t.ownerRef = in.intOr(u"ownerRef"_s, 0);
    t.accountRef = in.reqInt(u"accountRef"_s);
    // The nested account is read leniently, so one without "codingRef" does not reject the line.
    // Its id is not checked against the line's accountRef.
    if (const auto account = in.optObj(u"Account"_s)) {
        if (auto a = in.nested<Account>(*account, lenientAccountFromJson))
            t.account = std::move(*a);
    } else {
        t.account = createAccount(0);
    }
    t.codingRef = in.reqInt(u"codingRef"_s);
    t.creditorReserved = in.numOr(u"creditorReserved"_s);
    t.debtorReserved = in.numOr(u"debtorReserved"_s);
    t.creditor = in.numOr(u"creditor"_s);
    t.debtor = in.numOr(u"debtor"_s);
    t.creditorRemain = in.numOr(u"creditorRemain"_s);
    t.debtorRemain = in.numOr(u"debtorRemain"_s);
    t.currencyRef = in.intOr(u"currencyRef"_s, defaultCurrency().id);
    t.currencyRatioM = in.numOr(u"currencyRatioM"_s, 1.0);
    t.currencyRatioD = in.numOr(u"currencyRatioD"_s, 1.0);
    t.description = in.strOr(u"description"_s);
    t.row = 0;
    if (!in.finish(error))
        return std::nullopt;
    return t;
}

// Presence is tested, not the value, so passing 0 or an empty text really sets it: {.idRef = 0}
// clears the reference, while leaving idRef out keeps it.
Trans transCopyWith(const Trans &t, const TransChanges &c)
{
    Trans copy = t;
    if (c.id)
        copy.id = *c.id;
    if (c.date)
        copy.date = *c.date;
    if (c.type)
        copy.type = *c.type;
    if (c.idRef)
        copy.idRef = *c.idRef;
    if (c.docRef)
        copy.docRef = *c.docRef;
    // The account and its references are independent here. Passing only the account leaves the old
    // accountRef and codingRef on the line, so a caller moving a line to another account must pass
    // all three, as docWithPaymentAccount does.
    if (c.account)
        copy.account = *c.account;
    if (c.accountRef)
        copy.accountRef = *c.accountRef;
    if (c.codingRef)
        copy.codingRef = *c.codingRef;
    if (c.creditor)
        copy.creditor = *c.creditor;
    if (c.debtor)
        copy.debtor = *c.debtor;
    if (c.currencyRef)
        copy.currencyRef = *c.currencyRef;
    if (c.currencyRatioM)
        copy.currencyRatioM = *c.currencyRatioM;
    if (c.currencyRatioD)
        copy.currencyRatioD = *c.currencyRatioD;
    if (c.description)
        copy.description = *c.description;
    if (c.syncFlag)
        copy.syncFlag = *c.syncFlag;
    // Assigned without a test, unlike the fields above: a copy loses its tempType unless the
    // caller passes it again.
    copy.tempType = c.tempType;
    copy.row = 0;
    return copy;
}

// Works on the shared base, so one function serves both directions between Trans and Transs.
void initTransFrom(TransFields &target, const TransFields &source)
{
    // The whole copy has to come first, since it would overwrite the adjustments below.
    target = source;
    target.row = 0;
    // Only NON is changed; any other flag passes through. A NON line taken to a Transs and back
    // therefore returns as Added, not NON.
    if (target.syncFlag == SyncFlag::NON)
        target.syncFlag = SyncFlag::Added;
    target.tempType.reset();
    target.settleLocal.reset();
}

Transs toTranssRecord(const Trans &line)
{
    Transs stored;
    initTransFrom(stored, line);
    return stored;
}

Trans toTransRecord(const Transs &stored)
{
    Trans line;
    initTransFrom(line, stored);
    return line;
}

// The order decides when several amounts are set: creditor 0, debtor 250 and creditorReserved 40
// give 250. Negative amounts are skipped, so creditor -5 with the rest 0 gives 0.
double lineAmount(const Trans &t)
{
    for (const double v : {t.creditor, t.debtor, t.creditorReserved, t.debtorReserved}) {
        if (v > 0) // a NaN is not greater
            return v;
    }
    return 0;
}

QString describeTrans(const Trans &t)
{
    // An idRef of 0 means no reference, so a line with id 17 and idRef 0 starts with "#17".
    return u"#"_s + QString::number(t.idRef != 0 ? t.idRef : t.id) + u" : "_s + t.account.name
        + u" ( "_s + detail::amountText(lineAmount(t)) + u" )"_s;
}

// ---- Doc ----

Doc initDoc(const DocArgs &args)
{
    Doc d;
    d.id = args.id.value_or(0);
    d.date = args.date ? *args.date : DateTime::currentDateTime();
    d.type = args.type.value_or(TransType::NON);
    d.description = args.description.value_or(QString());
    d.attachRef = QString();
    // The key is made once per new document. docCopyWith has no field for it, so edited copies
    // keep the key of the document they came from.
    d.idempotencyKey = newUniqueKeyText();
    d.AccountFrom = args.AccountFrom.value_or(createAccount(0));
    d.AccountTo = args.AccountTo.value_or(createAccount(0));
    // A given line is used as it is; otherwise one is made on the given account. With only
    // AccountFrom of id 12 passed, the line gets accountRef 12 while the document's accountFromRef
    // stays 0, which is why docWithPaymentAccount asks the line first.
    d.from = args.from
        ? *args.from
        : createTrans({.account = args.AccountFrom ? args.AccountFrom : std::optional<Account>()});
    d.to = args.to
        ? *args.to
        : createTrans({.account = args.AccountTo ? args.AccountTo : std::optional<Account>()});
    d.creator = createTrans();
    d.items = args.items.value_or(QList<Trans>());
    d.accountFromRef = args.accountFromRef.value_or(0);
    d.accountToRef = args.accountToRef.value_or(0);
    d.AccountCreator = createAccount(0);
    d.AccountConfirmer = createAccount(0);
    d.debtor = args.debtor.value_or(0);
    d.creditor = args.creditor.value_or(0);
    return d;
}

JsonMap docToJson(const Doc &d)
{
    JsonMap m;
    m.insert(u"id"_s, d.id);
    m.insert(u"refID"_s, d.refID);
    m.insert(u"refTable"_s, enumIndex(d.type));
    m.insert(u"date"_s, d.date.toIso());
    // A missing subject is written as an empty text, so the difference between "none" and "empty"
    // does not survive writing and reading.
    m.insert(u"subject"_s, d.subject.value_or(QString()));
    m.insert(u"debtor"_s, d.debtor);
    m.insert(u"creditor"_s, d.creditor);
    m.insert(u"rateD"_s, d.rateD);
    m.insert(u"rateM"_s, d.rateM);
    m.insert(u"accountFromRef"_s, d.accountFromRef);
    m.insert(u"accountToRef"_s, d.accountToRef);
    m.insert(u"creatorRef"_s, d.creatorRef);
    m.insert(u"confirmerRef"_s, d.confirmerRef);
    m.insert(u"addTransactionOnly"_s, d.addTransactionOnly);
    m.insert(u"idempotencyKey"_s, d.idempotencyKey);
    JsonMap info;
    info.insert(u"attachRef"_s, d.attachRef);
    m.insert(u"info"_s, info);
    JsonList lines;
    // For kinds other than Customer the items list is ignored, so an edit must reach from and to
    // in order to be written. For Customer it is the other way round: only items count.
    if (d.type == TransType::Customer) {
        for (const Trans &t : d.items)
            lines.append(transToJson(t));
    } else {
        lines.append(transToJson(d.from));
        lines.append(transToJson(d.to));
    }
    m.insert(u"Transactions"_s, lines);
    return m;
}

// The order matters in the first half: the references and the lines have to be read before the
// from, to and creator lines can be picked out of them.
std::optional<Doc> docFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Doc");
    Doc d;
    d.accountFromRef = in.intOr(u"accountFromRef"_s, 0);
    d.accountToRef = in.intOr(u"accountToRef"_s, 0);
    d.creatorRef = in.intOr(u"creatorRef"_s, 0);
    d.confirmerRef = in.intOr(u"confirmerRef"_s, 0);
    // Const: walked through a mutable list, the array would be copied out of the document.
    const QJsonArray list = in.listOr(u"Transactions"_s);
    for (const QJsonValue &v : list) {
        if (!v.isObject()) {
            in.fail(u"Doc: \"Transactions\" is not a list of maps"_s);
            break;
        }
        if (auto t = in.nested<Trans>(v.toObject(), transFromJson))
            d.items.append(std::move(*t));
    }
    // Finds the first line on an account. With lines on accounts 5 and 9 and accountFromRef 9, the
    // from line is the second one. Two lines on the same account give the earlier one, and no
    // match gives a new empty line instead of a failure.
    const auto lineOf = [&d](qint64 accountRef) {
        for (const Trans &t : d.items) {
            if (t.accountRef == accountRef)
                return t;
        }
        return createTrans();
    };
    d.from = lineOf(d.accountFromRef);
    d.to = lineOf(d.accountToRef);
    d.creator = lineOf(d.creatorRef);
    // A document without its own description takes that of its from line, so this has to follow
    // the lookup above.
    d.description = in.has(u"description"_s) ? in.strOr(u"description"_s) : d.from.description;
    if (const auto info = in.optObj(u"info"_s)) {
        JsonIn i(*info, u"Doc.info");
        d.attachRef = i.optStr(u"attachRef"_s);
        // The inner reader keeps its own failure state. Without passing it on, a bad "attachRef"
        // would go unnoticed and the document would be accepted.
        if (i.failed())
            in.fail(i.error());
    }
    d.idempotencyKey = in.strOr(u"idempotencyKey"_s);
    d.id = in.reqInt(u"id"_s);
    d.date = in.reqDate(u"date"_s);
    d.refID = in.reqInt(u"refID"_s);
    d.debtor = in.numOr(u"debtor"_s);
    d.creditor = in.numOr(u"creditor"_s);
    d.rateD = in.numOr(u"rateD"_s, 1.0);
    d.rateM = in.numOr(u"rateM"_s, 1.0);
    d.subject = in.strOr(u"subject"_s);
    d.type = readTransType(in, u"refTable"_s, false);
    d.statusRef = in.intOr(u"statusRef"_s, 0);
    // Puts the key in front of the error so that the message names which of the four accounts was
    // bad. The empty account returned after a failure only lets the reading go on; finish() then
    // rejects the document.
    const auto account = [&in](const QString &key, bool lenient) {
        QString err;
        auto a = lenient ? lenientAccountFromJsonOrEmpty(in.raw(key), &err)
                         : accountFromJsonOrEmpty(in.raw(key), &err);
        if (!a) {
            in.fail(u"Doc.%1: "_s.arg(key) + err);
            return createAccount(0);
        }
        return *a;
    };
    d.AccountFrom = account(u"AccountFrom"_s, false);
    d.AccountTo = account(u"AccountTo"_s, false);
    // The creator and confirmer may lack "codingRef", while the two sides of the document must
    // have it. The JSON keys here differ from the field names.
    d.AccountCreator = account(u"Creator"_s, true);
    d.AccountConfirmer = account(u"Confirmer"_s, true);
    // docToJson writes this flag but it is not read back, so a document that was read starts with
    // it off.
    d.addTransactionOnly = false;
    if (!in.finish(error))
        return std::nullopt;
    return d;
}

Doc docCopyWith(const Doc &d, const DocChanges &c)
{
    Doc copy = d;
    if (c.id)
        copy.id = *c.id;
    if (c.date)
        copy.date = *c.date;
    // The optional is doubled: the outer one says whether to change the subject, the inner one may
    // be empty to clear it. attachRef below works the same way.
    if (c.subject)
        copy.subject = *c.subject;
    if (c.type)
        copy.type = *c.type;
    if (c.description)
        copy.description = *c.description;
    if (c.attachRef)
        copy.attachRef = *c.attachRef;
    if (c.rateM)
        copy.rateM = *c.rateM;
    if (c.rateD)
        copy.rateD = *c.rateD;
    if (c.accountFromRef)
        copy.accountFromRef = *c.accountFromRef;
    if (c.accountToRef)
        copy.accountToRef = *c.accountToRef;
    if (c.creatorRef)
        copy.creatorRef = *c.creatorRef;
    if (c.from)
        copy.from = *c.from;
    if (c.to)
        copy.to = *c.to;
    if (c.AccountFrom)
        copy.AccountFrom = *c.AccountFrom;
    if (c.AccountTo)
        copy.AccountTo = *c.AccountTo;
    // Giving only one of from and to leaves items as they were, still holding the old line. Giving
    // both without items replaces the whole list by two lines, which matters for a Customer
    // document, whose written lines come from items.
    if (c.items)
        copy.items = *c.items;
    else if (c.from && c.to)
        copy.items = QList<Trans> {*c.from, *c.to};
    return copy;
}

// No kind is both paying and receiving, so docWithPaymentAccount puts the money account on at most
// one side.
bool isPayingDocKind(TransType kind)
{
    return kind == TransType::CashPayDoc || kind == TransType::CardPayDoc
        || kind == TransType::FishPayDoc;
}

bool isReceivingDocKind(TransType kind)
{
    return kind == TransType::CashRecDoc || kind == TransType::CardRecDoc
        || kind == TransType::FishRecDoc;
}

// Puts the money account on the from side of a paying kind or the to side of a receiving kind. For
// other kinds both lines change currency, but neither gets the money account.
Doc docWithPaymentAccount(const Doc &d, std::optional<qint64> currencyRef)
{
    const qint64 c = currencyRef.value_or(defaultCurrency().id);
    const bool bankKind = d.type == TransType::CardPayDoc || d.type == TransType::CardRecDoc
        || d.type == TransType::FishPayDoc || d.type == TransType::FishRecDoc;
    // The configured default box when it holds the currency; else the currency's first box.
    const CashBox &configured = defaultCashBox();
    // An account id of 0 means the configured box has no real account, so it is passed over even
    // when its currency matches.
    const bool takesDefault = configured.currencyRef == c && configured.account.id != 0;
    const Account money = bankKind ? defaultBankAccount().account
                                   : (takesDefault ? configured : findCashboxById(c)).account;
    const bool paying = isPayingDocKind(d.type);
    const bool receiving = isReceivingDocKind(d.type);

    DocChanges changes;
    // The side without the money account prefers the account on its line and falls back to the
    // document's reference. For a CashPayDoc with money account 30 and a to line on account 12,
    // the references become 30 and 12; if the to line had accountRef 0 and the document
    // accountToRef 8, they would be 30 and 8.
    changes.accountFromRef
        = paying ? money.id : (d.from.accountRef != 0 ? d.from.accountRef : d.accountFromRef);
    changes.accountToRef
        = receiving ? money.id : (d.to.accountRef != 0 ? d.to.accountRef : d.accountToRef);
    changes.creatorRef = currentUser().customer.accountRef;
    // Moves a line to the money account, setting account, accountRef and codingRef together so
    // they agree. The idRef of 0 clears any earlier reference.
    const auto onMoney = [&](const Trans &line) {
        return transCopyWith(line,
                             {.type = d.type,
                              .idRef = 0,
                              .account = money,
                              .accountRef = money.id,
                              .codingRef = money.codingRef,
                              .currencyRef = c});
    };
    const auto currencyOnly
        = [&](const Trans &line) { return transCopyWith(line, {.currencyRef = c}); };
    // Both lines are set for every kind, so docCopyWith also rebuilds items from these two and no
    // outdated line stays in the list.
    changes.from = paying ? onMoney(d.from) : currencyOnly(d.from);
    changes.to = receiving ? onMoney(d.to) : currencyOnly(d.to);
    if (paying)
        changes.AccountFrom = money;
    if (receiving)
        changes.AccountTo = money;
    return docCopyWith(d, changes);
}

// Tells which amount field the from line is expected to use: true for debtor, false for creditor.
// A kind not listed counts as debtor.
bool isFromLineDebtor(TransType kind)
{
    switch (kind) {
    case TransType::CashRecDoc:
    case TransType::CardRecDoc:
    case TransType::FishRecDoc:
    case TransType::Transfer:
    case TransType::Deduction:
        return false;
    default:
        return true;
    }
}

// This is not the opposite of isFromLineDebtor. Transfer gives false there and true here, but
// CashPayDoc gives true in both and CashRecDoc false in both. A new kind has to be considered in
// each switch, because the defaults differ too.
bool isToLineDebtor(TransType kind)
{
    switch (kind) {
    case TransType::CashPayDoc:
    case TransType::CardPayDoc:
    case TransType::FishPayDoc:
    case TransType::Transfer:
    case TransType::Addition:
        return true;
    default:
        return false;
    }
}

namespace {

// A line's amount on the field the side rule names; a line the server booked on its other
// field (the money account's line of a receipt is a debit there) carries it on that one.
double sideAmount(const Trans &line, bool debtor)
{
    const double named = debtor ? line.debtor : line.creditor;
    // Zero counts as "not on this field". On the to line of a CashRecDoc the rule names creditor;
    // with creditor 0 and debtor 100 the result is 100. Unlike lineAmount, this can return a
    // negative value and does not look at the reserved amounts.
    return named != 0 ? named : (debtor ? line.creditor : line.debtor);
}

} // namespace

double docFromLineAmount(const Doc &d)
{
    return sideAmount(d.from, isFromLineDebtor(d.type));
}

double docToLineAmount(const Doc &d)
{
    return sideAmount(d.to, isToLineDebtor(d.type));
}

// The two sides are not added, since they are two views of one movement: from 80 and to 80 give
// 80, and from 0 with to 75 gives 75.
double docAmount(const Doc &d)
{
    const double from = lineAmount(d.from);
    if (from > 0)
        return from;
    return lineAmount(d.to);
}

// The names come from AccountFrom and AccountTo, the amounts from the two lines. Code that moves a
// line to another account must also change the matching account, or the text pairs an old name
// with the new line.
QString describeDoc(const Doc &d)
{
    const QString debtorLabel = Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}.str();
    const QString creditorLabel = Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s}.str();
    return u"#"_s + QString::number(d.id) + u" : "_s + transTypeName(d.type) + u"  "_s + u"\r\n "_s
        + debtorLabel + u" : "_s + d.AccountFrom.name + u"  ( "_s
        + detail::amountText(lineAmount(d.from)) + u" ) "_s + u"\r\n "_s + creditorLabel + u" : "_s
        + d.AccountTo.name + u" ( "_s + detail::amountText(lineAmount(d.to)) + u" )"_s;
}

// ---- Coding ----

JsonMap codingToJson(const Coding &c)
{
    JsonMap m;
    m.insert(u"name"_s, c.name);
    m.insert(u"type"_s, c.type);
    m.insert(u"account"_s, c.account);
    m.insert(u"id"_s, c.id);
    return m;
}

// Since "type" is required, the struct's default of 7 applies only to codings built in code, not
// to those read from JSON.
std::optional<Coding> codingFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Coding");
    Coding c;
    c.id = in.reqInt(u"id"_s);
    c.name = in.reqStr(u"name"_s);
    c.type = in.reqInt(u"type"_s);
    c.account = in.reqInt(u"account"_s);
    if (!in.finish(error))
        return std::nullopt;
    return c;
}

// Clearing syncFlag means the renamed copy does not inherit a pending state from its source; a
// caller that needs one has to set it afterwards.
Coding codingWithName(const Coding &c, const QString &name)
{
    Coding copy = c;
    copy.name = name;
    copy.syncFlag = SyncFlag::NON;
    return copy;
}

} // namespace kv
