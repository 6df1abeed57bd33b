/*
 * Turns an amount of money into one recorded payment on the invoice open at the desk. The amount
 * comes from a text dialog, a keypad, the whole remainder or a raised received total, and goes to
 * the local record, which awaits recordPayment and shows a refusal. Where a dialog comes first,
 * the order is read twice: once to fill the dialog and again after it closes. A path that ends
 * without a usable amount hands back an outcome and records nothing.
 */
#include "features/invoices/screens/payment_commands.h"

#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_rights.h"
#include "features/invoices/screens/desk_messages.h"
#include "platform/state/provider_container.h"
#include "widgets/calculator_sheet.h"
#include "widgets/text_entry_dialog.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Desk and order are taken by value: the coroutine may still be suspended in recordPayment when
// the caller's own variables are gone.
QCoro::Task<PaymentOutcome> record(DeskContext desk, Order order, double amount,
                                   PaymentMoney money)
{
    PaymentOutcome outcome = co_await recordPayment(*desk.scope, std::move(order), amount, money);
    showPaymentOutcome(desk, outcome);
    co_return outcome;
}

} // namespace

QString cardCommandText(const Order &order)
{
    return order.inc() ? Tr {u"پێدان به کارت"_s, u"پرداخت کارت"_s, u"Card Pay"_s}.str()
                       : Tr {u"وه رگرتن به کارت"_s, u"دریافت کارت"_s, u"Card receipts"_s}.str();
}

QString cashCommandText()
{
    return Tr {u"پارە"_s, u"نقد"_s, u"cash"_s};
}

void showPaymentOutcome(const DeskContext &desk, const PaymentOutcome &outcome)
{
    if (outcome.status == PaymentOutcome::Status::Refused && desk.page)
        showMessageSnackBar(desk.page, outcome.message);
}

QCoro::Task<PaymentOutcome> askAmountAndRecord(DeskContext desk, PaymentMoney money)
{
    const Order open = invoiceController(*desk.scope).order();
    const QString title = money == PaymentMoney::Card ? cardCommandText(open) : cashCommandText();
    const std::optional<QString> typed = co_await showTextInputDialog(
        desk.page, title, Tr {u"باشە"_s, u"تایید"_s, u"OK"_s}.str(),
        deskAmountText(open.remainAmount));
    // A cancelled dialog and a page that went away while it was open end alike: nothing is
    // recorded or shown.
    if (!typed || !desk.page)
        co_return {};
    const TypedAmount amount = readTypedAmount(*typed);
    // This text does not reach record, so the message is shown here; the Refused status lets the
    // caller tell it from a cancelled dialog.
    if (amount.kind == TypedAmount::Kind::NotNumber) {
        showMessageSnackBar(desk.page, notANumberText());
        PaymentOutcome refused;
        refused.status = PaymentOutcome::Status::Refused;
        refused.message = notANumberText();
        co_return refused;
    }
    // The negated comparison also turns away NaN, which a test for "at most 0" would let through.
    if (amount.kind == TypedAmount::Kind::Empty || !(amount.value > 0))
        co_return {};
    // The invoice as it is now: the dialog may have stayed open a while.
    co_return co_await record(desk, invoiceController(*desk.scope).order(), amount.value, money);
}

QCoro::Task<PaymentOutcome> takeWholeRemainder(DeskContext desk)
{
    // The remainder of a recording still running is not known yet: a second F6 would take it
    // twice.
    if (paymentRunning(*desk.scope)) {
        if (desk.page)
            showMessageSnackBar(desk.page, Tr {u"تکایە چاوەڕوان بن..."_s, u"صبور باشید..."_s,
                                               u"Plase wait..."_s});
        co_return {};
    }
    // Nothing is awaited between this read and the recording, so one read of the order is enough
    // here.
    const Order open = invoiceController(*desk.scope).order();
    co_return co_await record(desk, open, open.remainAmount, PaymentMoney::Cash);
}

QCoro::Task<PaymentOutcome> keypadAmountAndRecord(DeskContext desk, PaymentMoney money)
{
    const Order open = invoiceController(*desk.scope).order();
    const std::optional<double> amount = co_await showAmountDialog(desk.page, open.remainAmount);
    if (!amount || !(*amount > 0) || !desk.page)
        co_return {};
    co_return co_await record(desk, invoiceController(*desk.scope).order(), *amount, money);
}

QCoro::Task<PaymentOutcome> recordReceivedRaise(DeskContext desk, double received)
{
    const Order open = invoiceController(*desk.scope).order();
    // With 300 already received and the field confirmed at 500, 200 is recorded; confirmed at 300
    // or below, nothing is.
    const double raise = received - open.recAmount;
    if (!(raise > 0))
        co_return {};
    // The "fa" edition takes it by card; a user who may take only cash takes it in cash.
    const UserAccess access = currentUserAccess(*desk.scope);
    // In "fa" cash is chosen only when the user may take cash and not card; with neither right it
    // stays card.
    const bool card = access.editionCode == u"fa"_s
        && (mayTakeCard(access, open) || !mayTakeCash(access, open));
    co_return co_await record(desk, open, raise, card ? PaymentMoney::Card : PaymentMoney::Cash);
}

} // namespace kv
