#pragma once

// The number rules of an instalment plan, free of screens and the server: a new plan, the
// amount spread over the items, the instalment amount and count while typing, the schedule,
// whether the items cover the amount, and how received money marks items paid.

#include "api/field_repositories.h"
#include "core/texts.h"
#include "models/account_doc.h"
#include "models/instalment.h"

#include <optional>

namespace kv {

// A new plan of the type: count 1, period "hybrid" (2) of 1 day, started now, nothing else.
Instalment initInstalmentPlan(qint64 type, qint64 id = 0);

// The total less the pre-payment and the discount; 0 when that is not above 0 or not a number.
double instalmentPlanAmount(const Instalment &plan);

// Puts the item where the plan's item of the same key stands; the id does not decide (every
// item of an unsaved plan has id 0). Nothing changes when no item has that key.
void replaceInstalmentItem(Instalment &plan, const InstalmentItem &item);

// The instalment amount for a count; none for a count that is not above 0.
std::optional<double> instalmentItemAmountFor(double amount, qint64 count);
// The count for an instalment amount: the smallest whole number not below amount ÷ item
// amount; 0 when the item amount is 0 or not a finite number.
qint64 instalmentItemCountFor(double amount, double itemAmount);

// Whether the items add up to the amount: |amount − sum| < 2 × the number of items, or no gap
// at all (a fully pre-paid plan without items).
bool instalmentItemsCoverAmount(const Instalment &plan);

// What "Instalments" makes of a plan.
struct InstalmentSchedule
{
    // The plan with its new items and count; unchanged when nothing was made.
    Instalment plan;
    bool made = false;
    // Why nothing was made when the user must be told; empty otherwise.
    QString refusal;
};
// The due items from the start date: one period apart (a calendar month for period type 0,
// else periodCount whole days), each the instalment amount and the last what is left. A plan
// whose amount is not above 0 keeps its items; one with a paid item is refused ("Have RecPay").
InstalmentSchedule generateInstalmentSchedule(const Instalment &plan);
// The due date one calendar month later at 00:00; a day the month lacks runs on into the next.
DateTime nextMonthlyDueDate(const DateTime &from);

// Spreads the received total over the plan: first the items already paid (they stay paid as
// long as the total covers them), then the pre-payment, then the open items in due order, as
// far as it reaches; the rest are unpaid. The items are sorted by due date.
void allocateReceivedTotal(Instalment &plan, double total, double preAmount, const DateTime &now);

// The part of the received amount that the pre-payment took: what was received less what the
// items received.
double instalmentPrePaymentReceived(const Instalment &plan);
// The pre-payment box: ticked once the pre-payment is taken, and it takes a tap only while
// part of a positive pre-payment is outstanding.
bool instalmentPrePaymentTicked(const Instalment &plan);
bool instalmentPrePaymentOpen(const Instalment &plan);

// What one cash receipt stands for: an item of the plan, or the pre-payment.
struct InstalmentReceipt
{
    InstalmentItem item;
    bool prePayment = false;
};
// The pre-payment as a receipt: its amount and what of it was received.
InstalmentReceipt instalmentPrePaymentReceipt(const Instalment &plan, const DateTime &now);
// What is still to be received of it; nothing to receive when not above 0.
double instalmentReceiptOutstanding(const InstalmentReceipt &receipt);
// The plan after the outstanding amount was received in cash: the item paid (countPay + 1),
// or for the pre-payment only the received amount raised.
Instalment applyInstalmentReceipt(const Instalment &plan, const InstalmentReceipt &receipt,
                                  const DateTime &now);

// The cash receipt of an outstanding amount: the customer line on the customer's account in
// the currency, coding 1103, and the cash box's line, both creditor the amount.
Doc buildInstalmentCashDoc(const Instalment &plan, const InstalmentItem &item, double outstanding,
                           qint64 currencyId, const Account &cashAccount, qint64 stamp,
                           const DateTime &now);

// The printout's title and the message text of a plan, with the customer's whole name.
QString instalmentPrintText(const Instalment &plan);
QString instalmentMessageText(const Instalment &plan, const QString &customerName);

// Texts the plan screens share.
Tr instalmentHaveRecPayText();
// "Delete", a space and the removed plan's id.
QString instalmentDeletedText(qint64 id);
Tr instalmentNoItemsFoundText();
QString instalmentCountMismatchText();
Tr instalmentAmountMismatchText();
Tr instalmentSelectCustomerText();
QString instalmentPeriodTypeName(qint64 periodType);

} // namespace kv
