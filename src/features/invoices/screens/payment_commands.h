#pragma once

// The desk's ways of taking money on the open invoice: the wide page's "cash F6" and card
// buttons (an amount typed into a dialog), F6 (the whole remainder), the narrow page's "cash"
// and card buttons (the amount keypad) and its "Recive" field. Each ends in one recording; an
// amount that is not one number is refused where the clerk sees it, and nothing is recorded.

#include "features/invoices/core/invoice_payment.h"
#include "features/invoices/screens/invoice_commands.h"

namespace kv {

// The card button's label: "Card Pay" on goods in, else "Card receipts".
QString cardCommandText(const Order &order);
QString cashCommandText();

// The amount dialog of the wide page's buttons, opened on the remainder.
QCoro::Task<PaymentOutcome> askAmountAndRecord(DeskContext desk, PaymentMoney money);
// F6: cash for the whole remainder, without asking.
QCoro::Task<PaymentOutcome> takeWholeRemainder(DeskContext desk);
// The narrow page's buttons: the keypad opened on the remainder; only a confirmed amount.
QCoro::Task<PaymentOutcome> keypadAmountAndRecord(DeskContext desk, PaymentMoney money);
// The narrow page's "Recive" field confirmed at `received`: what it is above the invoice's
// received amount is recorded, by card in the "fa" edition, else in cash.
QCoro::Task<PaymentOutcome> recordReceivedRaise(DeskContext desk, double received);

// What the clerk is shown of an outcome: the refusal in the snack bar; nothing otherwise
// (the save's own result is shown by the page).
void showPaymentOutcome(const DeskContext &desk, const PaymentOutcome &outcome);

} // namespace kv
