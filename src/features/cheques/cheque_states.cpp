/*
 * Holds the rules for a cheque's state: how a new cheque starts, which states may follow the
 * recorded one, and what a save demands. A form would build or load a cheque, offer the list from
 * the next-states functions, pass the choice through applyChequeStateChoice and ask the refusal
 * function before saving. The functions share no state and work on copies, so nothing here stores
 * or sends a cheque. Choosing and checking are separate steps: applying a state does not test
 * whether it was offered.
 */
#include "features/cheques/cheque_states.h"

#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

using S = LastactCheqeType;

// The clock is read once and copied, so the export, expiry and last-act dates of a new cheque are
// exactly equal.
ChequePay initChequePay(qint64 id)
{
    ChequePay c;
    c.id = id;
    c.serial = u"0"_s;
    c.exportDate = DateTime::currentDateTime();
    c.expireyDate = c.exportDate;
    c.currentYear = false;
    c.lastActRef = S::Payment3Pay;
    c.dateLastAct = c.exportDate;
    return c;
}

ChequeRec initChequeRec(qint64 id)
{
    ChequeRec c;
    c.id = id;
    c.serial = u"0"_s;
    c.exportDate = DateTime::currentDateTime();
    c.expireyDate = c.exportDate;
    c.lastActRef = S::Rec7Rec;
    return c;
}

// Paid and received variants of one outcome share a case, so their labels cannot drift apart. A
// value outside the listed states falls out of the switch and gives an empty text.
QString chequeStateLabel(LastactCheqeType state)
{
    switch (state) {
    case S::Payment3Pay:
        return Tr {u"پێدان "_s, u"پرداختی"_s, u"Payment"_s};
    case S::Recovered4Pay:
    case S::Recovered14Rec:
        return Tr {u"وەرگرت"_s, u"وصول شده"_s, u"collected"_s};
    case S::ReturnedPay5Pay:
    case S::Returned9Rec:
        return Tr {u"گەڕاندنەوە"_s, u"برگشتی"_s, u"returned"_s};
    case S::Frustrated6Pay:
    case S::Frustrated10Rec:
        return Tr {u"پووچەڵ کرایەوە"_s, u"باطل شده"_s, u"cancelled"_s};
    case S::Relapse15Pay:
    case S::Relapse16Rec:
        return Tr {u"گەڕانەوەی چەک"_s, u"عودت چک"_s, u"check refund"_s};
    case S::Rec7Rec:
        return Tr {u"وەرگرتوە"_s, u"دریافتی"_s, u"received"_s};
    case S::Cashed8Rec:
        return Tr {u"بەپارەکراو"_s, u"نقدشده"_s, u"cashed"_s};
    case S::SurrenderToBuyer11Rec:
        return Tr {u"دەگوازرێتەوە بۆ کڕیار"_s, u"واگذار به خریدار"_s, u"transferred to buyer"_s};
    case S::SurrenderToSeller12Rec:
        return Tr {u"دەگوازرێتەوە بۆ فرۆشیار"_s, u"واگذار به فروشنده"_s,
                   u"transferred to seller"_s};
    case S::SurrenderToBank13Rec:
        return Tr {u"گواستنەوە بۆ بانک"_s, u"واگذار به بانک"_s, u"Transfer to other bank"_s};
    }
    return {};
}

// An open cheque, newly paid or relapsed, can be closed in three ways; a closed one can only stay
// or relapse. Recovered4Pay, for example, gives Recovered4Pay and Relapse15Pay, and once
// Relapse15Pay is recorded the three closing states are offered again.
QList<LastactCheqeType> paidChequeNextStates(LastactCheqeType recorded)
{
    if (recorded == S::Payment3Pay || recorded == S::Relapse15Pay)
        return {recorded, S::Recovered4Pay, S::ReturnedPay5Pay, S::Frustrated6Pay};
    return {recorded, S::Relapse15Pay};
}

QList<LastactCheqeType> receivedChequeNextStates(LastactCheqeType recorded)
{
    switch (recorded) {
    case S::Cashed8Rec:
    case S::Returned9Rec:
    case S::Frustrated10Rec:
    case S::SurrenderToBuyer11Rec:
    case S::SurrenderToSeller12Rec:
    case S::Recovered14Rec:
        return {recorded, S::Relapse16Rec};
    case S::SurrenderToBank13Rec:
        return {recorded, S::Returned9Rec, S::Frustrated10Rec, S::Recovered14Rec, S::Relapse16Rec};
    // Rec7Rec and Relapse16Rec both land here, so a relapsed cheque gets the full choice back. So
    // does any state not named above, with itself as the first entry.
    default:
        return {recorded,
                S::Cashed8Rec,
                S::Returned9Rec,
                S::Frustrated10Rec,
                S::SurrenderToBuyer11Rec,
                S::SurrenderToSeller12Rec,
                S::SurrenderToBank13Rec,
                S::Recovered14Rec};
    }
}

ChequePay applyChequeStateChoice(const ChequePay &cheque, LastactCheqeType state)
{
    ChequePay c = cheque;
    c.lastActRef = state;
    c.dateLastAct = DateTime::currentDateTime();
    return c;
}

ChequeRec applyChequeStateChoice(const ChequeRec &cheque, LastactCheqeType state)
{
    ChequeRec c = cheque;
    c.lastActRef = state;
    c.dateLastAct = DateTime::currentDateTime();
    return c;
}

// Outer blanks are trimmed, but a blank between digits rejects the whole text. Persian ۱۲-۳
// becomes 12-3, since 0x06F1 - 0x06F0 is 1, and so on. Empty input yields an empty string, not
// nullopt, so callers must tell the two apart.
std::optional<QString> chequeAccountNumber(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar ch : typed.trimmed()) {
        const ushort u = ch.unicode();
        if (ch == u'-' || (u >= '0' && u <= '9'))
            out.append(ch);
        else if (u >= 0x06F0 && u <= 0x06F9) // Persian digits
            out.append(QChar(u'0' + (u - 0x06F0)));
        else if (u >= 0x0660 && u <= 0x0669) // Arabic-Indic digits
            out.append(QChar(u'0' + (u - 0x0660)));
        else
            return std::nullopt;
    }
    return out;
}

std::optional<qint64> chequeAccountReference(qint64 accountId)
{
    const QString digits = QString::number(accountId);
    // The size test guarantees at least one digit after the cut, and the sign test keeps a minus
    // from being counted as a digit. For 110200012 the rest is "00012", read as 12.
    if (accountId <= 0 || digits.size() <= 4)
        return std::nullopt;
    return digits.mid(4).toLongLong();
}

QString chequeCustomerText()
{
    return Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
}

QString chequeBankAccountText()
{
    return Tr {u"ژماره حیساب "_s, u"حساب بانکی"_s, u"Bank Accounts"_s};
}

QString chequeAmountText()
{
    return Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s};
}

QString chequeCashboxText()
{
    return Tr {u"سندوق"_s, u"صندوق"_s, u"Cashbox"_s};
}

QString chequeBankNameText()
{
    return Tr {u"ناوی بانک"_s, u"نام بانک"_s, u"bankName"_s};
}

QString paidChequeSaveRefusal(const ChequePay &cheque)
{
    if (cheque.customerRef <= 0)
        return chequeCustomerText();
    if (cheque.accountRef <= 0)
        return chequeBankAccountText();
    if (cheque.amount <= 0)
        return chequeAmountText();
    return {};
}

// The order decides which label is shown, as only the first failure is returned: customer, then
// the reference the state needs, then the amount. A Cashed8Rec cheque with a customer but neither
// cash box nor amount is refused with the cash box label. An absent reference counts as 0 and is
// refused alike.
QString receivedChequeSaveRefusal(const ChequeRec &cheque)
{
    if (cheque.customerRef <= 0)
        return chequeCustomerText();
    switch (cheque.lastActRef) {
    case S::Cashed8Rec:
        if (cheque.cashboxRef.value_or(0) <= 0)
            return chequeCashboxText();
        break;
    case S::Recovered14Rec:
        if (cheque.bankAccountRef.value_or(0) <= 0)
            return chequeBankNameText();
        break;
    case S::SurrenderToBuyer11Rec:
    case S::SurrenderToSeller12Rec:
        if (cheque.personRef.value_or(0) <= 0)
            return chequeCustomerText();
        break;
    default:
        break;
    }
    if (cheque.amount <= 0)
        return chequeAmountText();
    return {};
}

} // namespace kv
