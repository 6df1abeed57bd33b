#pragma once

// The states a cheque moves through and what its forms offer and refuse: the new cheques, the
// label of a state in the current language, the next states of a recorded state, the choice
// of a state, the drawer's account number as typed and the checks of a save.

#include "models/cheque.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// A new paid cheque: serial "0", `Payment3Pay` and now as its last-act date.
ChequePay initChequePay(qint64 id = 0);
// A new received cheque: serial "0", `Rec7Rec` and no last-act date.
ChequeRec initChequeRec(qint64 id = 0);

// The label of a state, read in the current language at each call.
QString chequeStateLabel(LastactCheqeType state);

// The states a form offers for the state recorded when it opened, that state first.
QList<LastactCheqeType> paidChequeNextStates(LastactCheqeType recorded);
QList<LastactCheqeType> receivedChequeNextStates(LastactCheqeType recorded);

// The cheque moved to the chosen state, its last-act date now (also for the current state).
ChequePay applyChequeStateChoice(const ChequePay &cheque, LastactCheqeType state);
ChequeRec applyChequeStateChoice(const ChequeRec &cheque, LastactCheqeType state);

// The drawer's account number as typed: digits (Persian and Arabic-Indic read as Latin) and
// dashes, kept in their order and never formatted; none when anything else is in it.
std::optional<QString> chequeAccountNumber(const QString &typed);

// A picked cash box's or bank account's reference: its id without the first four digits
// (110200012 gives 12); none for an id of four digits or fewer, which gives no reference.
std::optional<qint64> chequeAccountReference(qint64 accountId);

// The first refusal of a save as the label of the field at fault, or empty when it may go:
// customer, bank account, amount for a paid cheque; customer, amount, then the state's cash
// box ("Cashbox"), bank account ("bankName") or person ("Customer") for a received one.
QString paidChequeSaveRefusal(const ChequePay &cheque);
QString receivedChequeSaveRefusal(const ChequeRec &cheque);

// The labels the refusals name.
QString chequeCustomerText();
QString chequeBankAccountText();
QString chequeAmountText();
QString chequeCashboxText();
QString chequeBankNameText();

} // namespace kv
