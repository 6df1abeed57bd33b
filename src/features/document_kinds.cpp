/*
 * Decides which kinds of new document a user is offered, names them in three languages, and sorts
 * transaction types into groups. A fixed table gives the candidates and their order; the edition,
 * the caller's cheque choice and the user's role or rights filter it, and the labels are made from
 * the filtered result. The type tests at the end do not read that table, so a new kind has to be
 * added to them separately.
 */
#include "features/document_kinds.h"

#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The three flags are set by position, so swapping two of them in a table row still compiles and
// changes who is offered the kind.
struct Candidate
{
    TransType kind;
    bool otherEditionsOnly; // not in the Kurdish edition
    bool cheque;
    bool byRole; // rows that test the role, not the rights
};

// A kind added here also needs a case in newDocumentKindText, or its label comes out empty.
const Candidate candidates[] = {
    {TransType::CashRecDoc, false, false, false}, {TransType::CashPayDoc, false, false, false},
    {TransType::CardRecDoc, true, false, false},  {TransType::CardPayDoc, true, false, false},
    {TransType::ChequeRec, true, true, false},    {TransType::ChequePay, true, true, false},
    {TransType::FishRecDoc, true, false, false},  {TransType::FishPayDoc, true, false, false},
    {TransType::Transfer, false, false, true},    {TransType::Capitals, false, false, true},
    {TransType::Deduction, false, false, true},   {TransType::Addition, false, false, true},
};

} // namespace

QList<TransType> listAllowedNewDocumentKinds(const UserAccess &access, bool includeCheques)
{
    const bool kurdish = access.editionCode == u"ku"_s;
    QList<TransType> kinds;
    // For example, a user who is no manager gets at most the two cash kinds in the "ku" edition:
    // six rows fall to the edition test and the last four to the role test.
    for (const Candidate &c : candidates) {
        if (c.otherEditionsOnly && kurdish)
            continue;
        if (c.cheque && !includeCheques)
            continue;
        // Administrators and managers may create every kind; the rows by role no one else.
        const bool allowed
            = c.byRole ? isManagerRole(access.role) : access.holds(c.kind, Act::Create);
        if (allowed)
            kinds.append(c.kind);
    }
    return kinds;
}

QStringList listAllowedNewDocumentLabels(const UserAccess &access, bool includeCheques)
{
    QStringList labels;
    // No label is skipped, not even an empty one, which keeps the positions equal to those of the
    // kinds.
    for (TransType kind : listAllowedNewDocumentKinds(access, includeCheques))
        labels.append(newDocumentKindLabel(kind));
    return labels;
}

QString newDocumentKindLabel(TransType kind)
{
    return newDocumentKindText(kind);
}

Tr newDocumentKindText(TransType kind)
{
    switch (kind) {
    case TransType::CashRecDoc:
        return Tr {u".وەرگرتنی نەقدی"_s, u".دریافت نقد"_s, u"Cash receipts"_s};
    case TransType::CashPayDoc:
        return Tr {u".پێدانی نهقدی"_s, u".پرداخت نقد"_s, u"Cash pay"_s};
    case TransType::CardRecDoc:
        return Tr {u"وه رگرتن به کارت"_s, u"دریافت کارت"_s, u"Card receipts"_s};
    case TransType::CardPayDoc:
        return Tr {u".پێدان به کارت"_s, u".پرداخت کارت"_s, u"Card Pay"_s};
    case TransType::ChequeRec:
        return Tr {u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s};
    case TransType::ChequePay:
        return Tr {u"چەکەی  پێدان"_s, u"پرداخت چک"_s, u"Cheque Pays"_s};
    case TransType::FishRecDoc:
        return Tr {u".فیشی وەرگرتنی"_s, u".دریافت فیش"_s, u"Receipt Receive"_s};
    case TransType::FishPayDoc:
        return Tr {u".فیشی پێدان"_s, u".پرداخت فیش"_s, u"Payment Receipt"_s};
    case TransType::Transfer:
        return Tr {u"حەواڵە"_s, u"جابجایی"_s, u"Transfer"_s};
    case TransType::Capitals:
        return Tr {u"ڕژاندن و ههڵگرتنی شەریکەکان"_s, u"واریز و برداشت شرکاء"_s, u"Capital"_s};
    case TransType::Deduction:
        return Tr {u"داشکاندن"_s, u"کاهش بدهی | تخفیف فروش"_s, u"Deduction"_s};
    case TransType::Addition:
        return Tr {u"خستنەسەر"_s, u"افزایش بدهی | تخفیف خرید"_s, u"Addition"_s};
    default:
        return {};
    }
}

bool isCashOrCardKind(TransType type)
{
    using T = TransType;
    // The fish kinds are not in this group though isCashDocument accepts them; for plain records
    // such as CashPay it is the other way round.
    switch (type) {
    case T::CashPay:
    case T::CashRec:
    case T::CashPayDoc:
    case T::CashRecDoc:
    case T::CardPay:
    case T::CardRec:
    case T::CardPayDoc:
    case T::CardRecDoc:
        return true;
    default:
        return false;
    }
}

bool isCashDocument(TransType type)
{
    using T = TransType;
    // The cheque kinds answer false although the table offers them, so this test cannot stand in
    // for the list of kinds a user may create.
    switch (type) {
    case T::CardPayDoc:
    case T::CardRecDoc:
    case T::CashPayDoc:
    case T::CashRecDoc:
    case T::FishPayDoc:
    case T::FishRecDoc:
    case T::Transfer:
    case T::Capitals:
    case T::Deduction:
    case T::Addition:
        return true;
    default:
        return false;
    }
}

bool isTradeInvoice(const Settle &settle)
{
    using T = TransType;
    return settle.type == T::PreSell || settle.type == T::Sell || settle.type == T::Buy
        || settle.type == T::RevertSell || settle.type == T::RevertBuy;
}

} // namespace kv
