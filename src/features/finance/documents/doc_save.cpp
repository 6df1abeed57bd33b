/*
 * Turns an edited money document into the next step of saving it: send, refuse with a text, or
 * open the list of a side that has no account. prepareDocSave first compares the two lines, then
 * completes a copy, and only then checks accounts, kind, amount and rate on that copy. The order
 * matters, because the counter account of an addition or deduction is filled in before the
 * accounts are checked.
 */
#include "features/finance/documents/doc_save.h"

#include "core/texts.h"
#include "features/finance/documents/doc_sides.h"

using namespace Qt::StringLiterals;

namespace kv {

QString docSaveFailedText()
{
    return Tr {u"شکستی هێنا"_s, u"ناموفق"_s, u"Faild"_s};
}

QString docEnterTypeText()
{
    return Tr {u"جۆری دیاریبکەن"_s, u"نوعی را مشخص نمایید"_s, u"Plase Enter Type"_s};
}

QString docEnterAmountText()
{
    return Tr {u"بڕێک دیاریبکەن"_s, u"مبلغی را مشخص نمایید"_s, u"Plase Enter Amount"_s};
}

QString docEnterRateText()
{
    return Tr {u"ڕێژەی گۆڕینەوە دیاریبکەن"_s, u"نرخ تبدیل را مشخص نمایید"_s,
               u"Plase Enter Exchange Rate"_s};
}

// The range test looks at the account's id, while the digit is appended to the reference. For
// account 110300005 with the same reference and currency 3 the result is 1103000053; an id outside
// 110300001 to 110399998 leaves the reference as it is.
qint64 sentSideReference(qint64 reference, const Account &account, qint64 currencyRef)
{
    if (account.id >= 110300001 && account.id <= 110399998)
        return reference * 10 + currencyRef;
    return reference;
}

// Only the calendar days are compared. A document dated today at 00:00 and saved at 14:30 gets
// 14:30; one dated yesterday keeps its own date and time.
DateTime sentDocDate(const DateTime &chosen, const DateTime &now)
{
    return chosen.date() == now.date() ? now : chosen;
}

namespace {

// A coding already on the line wins; 0 counts as unset and takes the account's coding.
Trans completedLine(const Trans &line, qint64 reference, const Account &account,
                    const DateTime &date, const QString &description)
{
    return transCopyWith(line, {.date = date,
                                .accountRef = reference,
                                .codingRef = line.codingRef != 0 ? line.codingRef
                                                                 : account.codingRef,
                                .description = description});
}

} // namespace

DocSaveStep prepareDocSave(const Doc &edited, const QString &description,
                           const QString &reference, const DateTime &now)
{
    // A new step starts as Refuse, so the checks below that only set a message and return are
    // refusals.
    DocSaveStep step;
    const TransType kind = edited.type;
    // Only a transfer or a capital movement may have lines that differ in currency or amount. This
    // check comes first, so a document without a kind is also stopped here when its lines differ.
    if (kind != TransType::Transfer && kind != TransType::Capitals) {
        if (edited.from.currencyRef != edited.to.currencyRef
            || lineAmount(edited.from) != lineAmount(edited.to)) {
            step.message = docSaveFailedText();
            return step;
        }
    }
    const qint64 fromRef
        = sentSideReference(edited.accountFromRef, edited.AccountFrom, edited.from.currencyRef);
    const qint64 toRef
        = sentSideReference(edited.accountToRef, edited.AccountTo, edited.to.currencyRef);
    // Taken from the edited document, since the header's date may be replaced by the present
    // moment while the lines keep the chosen one.
    const DateTime lineDate = edited.date;

    Doc doc = edited;
    doc.date = sentDocDate(edited.date, now);
    doc.description = description;
    doc.attachRef = reference;
    doc.subject = docKindLabel(kind);
    doc.accountFromRef = fromRef;
    doc.accountToRef = toRef;
    doc.from = completedLine(edited.from, fromRef, edited.AccountFrom, lineDate, description);
    doc.to = completedLine(edited.to, toRef, edited.AccountTo, lineDate, description);

    if (kind == TransType::Addition) {
        // The to side is replaced by the counter account of the from line's currency, for example
        // 62020003 for currency 3. Both lines then share one currency, which is why the rate is
        // set to 1 : 1.
        const qint64 counter = additionAccountBase + doc.from.currencyRef;
        doc.to = transCopyWith(doc.to, {.type = TransType::Addition,
                                        .idRef = 0,
                                        .account = createAccount(counter),
                                        .accountRef = counter,
                                        .codingRef = additionCoding,
                                        .creditor = 0.0,
                                        .debtor = doc.from.debtor,
                                        .currencyRef = doc.from.currencyRef,
                                        .currencyRatioM = doc.from.currencyRatioM,
                                        .currencyRatioD = doc.from.currencyRatioD});
        doc.accountToRef = counter;
        doc.rateM = 1.0;
        doc.rateD = 1.0;
    } else if (kind == TransType::Deduction) {
        // The mirror of the addition: here the from side is replaced, for example by 72010003 for
        // currency 3, and takes its amount and currency from the to line.
        const qint64 counter = deductionAccountBase + doc.to.currencyRef;
        doc.from = transCopyWith(doc.from, {.type = TransType::Deduction,
                                            .idRef = 0,
                                            .account = createAccount(counter),
                                            .accountRef = counter,
                                            .codingRef = deductionCoding,
                                            .creditor = doc.to.creditor,
                                            .debtor = 0.0,
                                            .currencyRef = doc.to.currencyRef,
                                            .currencyRatioM = doc.to.currencyRatioM,
                                            .currencyRatioD = doc.to.currencyRatioD});
        doc.accountFromRef = counter;
        doc.rateM = 1.0;
        doc.rateD = 1.0;
    }
    // Built after the counter line is in place; earlier, the items would still hold the line it
    // replaces.
    doc.items = {doc.from, doc.to};

    if (doc.accountFromRef == 0) {
        step.kind = DocSaveStep::Kind::OpenFromSide;
        return step;
    }
    if (doc.accountToRef == 0) {
        step.kind = DocSaveStep::Kind::OpenToSide;
        return step;
    }
    if (kind == TransType::NON) {
        step.message = docEnterTypeText();
        return step;
    }
    if (docAmount(doc) <= 0) {
        step.message = docEnterAmountText();
        return step;
    }
    // Two currencies without a rate between them: the to-line would book nothing, or a made-up
    // one to one.
    if (doc.from.currencyRef != doc.to.currencyRef && !(doc.rateM > 0 && doc.rateD > 0)) {
        // docWithChosenAccount leaves rateM at 0 when it finds no rate, so such a document stops
        // here until a rate is entered.
        step.message = docEnterRateText();
        return step;
    }
    step.kind = DocSaveStep::Kind::Send;
    step.doc = doc;
    return step;
}

} // namespace kv
