/*
 * Works out an instalment plan's figures on plain values: it reads no screen and calls no server,
 * and callers pass in the current time where a receipt needs it. A plan's amount is spread into
 * due items by the schedule, and money received then marks those items paid, either by
 * re-spreading a whole total or by applying one receipt. The pre-payment has no paid flag here;
 * its share is derived as the received amount less what the items hold, so those two figures must
 * stay in step. Items are matched by row key, because new ones share id 0. The rest builds the
 * cash document and the translated texts.
 */
#include "features/cheques/instalments/instalment_plan_rules.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "models/person_account.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

constexpr qint64 customerCoding = 1103;
constexpr qint64 cashCoding = 1101;
// In microseconds, the unit addUSecs takes: 24 × 3600 × 1,000,000. The value exceeds 32 bits, so
// the arithmetic must stay in qint64.
constexpr qint64 usecPerDay = 86'400'000'000LL;

QString localNumber(qint64 n)
{
    return toLocalDigits(currentProfile(), QString::number(n));
}

QString localAmount(double v)
{
    return toLocalDigits(currentProfile(), formatAmount(v));
}

QString codeLabel()
{
    return Tr {u"کۆدی شوقە "_s, u"کد "_s, u"instalment code"_s}.str() + u' '
        + Tr {u"شوقە"_s, u"ایتم"_s, u"item"_s}.str();
}

} // namespace

Instalment initInstalmentPlan(qint64 type, qint64 id)
{
    Instalment plan = initInstalment();
    plan.id = id;
    plan.type = type;
    plan.itemCount = 1;
    // Any type other than 0 makes the schedule step in whole days, so with periodCount 1 the items
    // of an untouched new plan fall due one day apart.
    plan.periodType = 2;
    plan.periodCount = 1;
    plan.syncFlag = SyncFlag::NON;
    return plan;
}

// A total of 1000 with 200 pre-paid and 50 discount leaves 750; a total of 100 with 150 pre-paid
// gives 0, not -50.
double instalmentPlanAmount(const Instalment &plan)
{
    const double rest = plan.totalAmount - plan.preAmount - plan.discount;
    return rest > 0 ? rest : 0.0; // NaN compares false
}

void replaceInstalmentItem(Instalment &plan, const InstalmentItem &item)
{
    for (InstalmentItem &held : plan.items) {
        if (held.rowKey == item.rowKey) {
            held = item;
            return;
        }
    }
}

// The quotient is not rounded: 1000 over 3 gives 333.33…
std::optional<double> instalmentItemAmountFor(double amount, qint64 count)
{
    if (count <= 0)
        return std::nullopt;
    return amount / double(count);
}

// 1000 at 300 each gives 3.33, so 4 instalments; the schedule then makes the fourth one 100.
qint64 instalmentItemCountFor(double amount, double itemAmount)
{
    if (!(itemAmount != 0) || !std::isfinite(itemAmount) || !std::isfinite(amount))
        return 0;
    const double count = std::ceil(amount / itemAmount);
    // Two finite numbers can still divide to infinity when the item amount is tiny, and infinity
    // must not be cast to an integer.
    return std::isfinite(count) ? qint64(count) : 0;
}

bool instalmentItemsCoverAmount(const Instalment &plan)
{
    double sum = 0;
    for (const InstalmentItem &item : plan.items)
        sum += item.amount;
    const double gap = plan.amount - sum;
    // Without items the tolerance below is 0 and its strict comparison fails even for a gap of 0,
    // so an exact match is accepted first.
    if (gap == 0)
        return true;
    // The tolerance absorbs instalments rounded by hand: three of 333 against 1000 leave a gap of
    // 1, which is below 6.
    return std::abs(gap) < 2.0 * double(plan.items.size());
}

DateTime nextMonthlyDueDate(const DateTime &from)
{
    const QDate d = from.date();
    // Counting days on from the first of the next month lets a missing day run over, where
    // addMonths on the date itself would stop at the month's end. 31 January becomes 1 February
    // plus 30 days, which is 3 March in a common year; the next step starts from that 3 March, so
    // the day stays 3.
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(1);
    return DateTime(first.addDays(d.day() - 1), 0);
}

// For an amount of 750, an item amount of 300 and a count of 4, the passes make 300, 300 and 150,
// the fourth makes nothing, and the plan's count becomes 3. The count is also the upper limit:
// with 2 the items reach only 600, which instalmentItemsCoverAmount rejects.
InstalmentSchedule generateInstalmentSchedule(const Instalment &plan)
{
    InstalmentSchedule out {plan, false, {}};
    if (!(plan.amount > 0))
        return out;
    // Paid items hold money already booked: a new schedule would forget it.
    const bool paid = std::any_of(plan.items.cbegin(), plan.items.cend(),
                                  [](const auto &i) { return i.recive || i.amountRecive > 0; });
    // An amount received without the paid flag is enough to refuse.
    if (paid) {
        out.refusal = instalmentHaveRecPayText();
        return out;
    }
    double remaining = plan.amount;
    DateTime due = plan.startDate;
    QList<InstalmentItem> items;
    for (qint64 pass = 0; pass < plan.itemCount; ++pass) {
        if (!(remaining > 0))
            continue;
        // Each due date builds on the one before, so the first item falls one period after the
        // start date. The monthly type ignores periodCount.
        due = plan.periodType == 0 ? nextMonthlyDueDate(due)
                                   : due.addUSecs(plan.periodCount * usecPerDay);
        InstalmentItem item;
        item.id = 0;
        // Every new item has id 0, so this key is what lets replaceInstalmentItem find it later.
        item.rowKey = UniqueKey2::create();
        item.instalmentRef = plan.id;
        item.amount = plan.itemAmount < remaining ? plan.itemAmount : remaining;
        if (std::isnan(plan.itemAmount))
            item.amount = remaining;
        item.amountRecive = 0;
        item.expireDate = due;
        item.recive = false;
        item.description = QString();
        item.docRef = 0;
        item.syncFlag = SyncFlag::NON;
        items.append(item);
        // The full instalment is taken off even when the last item was smaller; the remainder then
        // drops to 0 or below and the later passes make nothing. A NaN item amount turns the
        // remainder into NaN, which also stops after one item of the whole amount.
        remaining -= plan.itemAmount;
    }
    out.plan.items = items;
    out.plan.itemCount = items.size();
    out.made = true;
    return out;
}

// With a total of 500, a pre-payment of 200, one paid item of 300 and one open item of 300, the
// paid item keeps its 300, the pre-payment takes the other 200 and the open item stays unpaid.
void allocateReceivedTotal(Instalment &plan, double total, double preAmount, const DateTime &now)
{
    std::stable_sort(plan.items.begin(), plan.items.end(),
                     [](const auto &a, const auto &b) { return a.expireDate < b.expireDate; });
    // What was received for an item stays on that item, whatever the order of the receipts:
    // the items already paid are covered first, in due order, then the pre-payment, then the
    // items still open. An item paid before the pre-payment would otherwise lose its money to
    // the pre-payment and be collected a second time. Only a total that no longer covers a
    // paid item (a receipt taken off the settlement) makes it open again.
    double cover = total;
    for (InstalmentItem &item : plan.items) {
        if (!item.recive)
            continue;
        if (cover >= item.amount) {
            item.amountRecive = item.amount;
            cover -= item.amount;
        } else {
            item.amountRecive = 0;
            item.recive = false;
        }
    }
    // A negative pre-payment counts as 0, so it cannot add to the cover.
    cover -= std::min(cover, std::max(preAmount, 0.0));
    qint64 paid = 0;
    for (InstalmentItem &item : plan.items) {
        if (item.recive) {
            ++paid;
            continue;
        }
        item.amountRecive = 0;
        // An item is covered whole or not at all. One too large for the cover is passed over, and
        // a smaller one due later can still be paid.
        if (cover >= item.amount) {
            ++paid;
            item.amountRecive = item.amount;
            item.recDate = now;
            item.recive = true;
            cover -= item.amount;
        }
    }
    plan.receivedAmount = total;
    plan.countPay = paid;
    plan.completed = paid >= plan.items.size();
}

// Money that covers no whole item also counts here: 500 received with 300 on the items gives 200.
double instalmentPrePaymentReceived(const Instalment &plan)
{
    double items = 0;
    for (const InstalmentItem &item : plan.items)
        items += item.amountRecive;
    return qMax(0.0, plan.receivedAmount - items);
}

bool instalmentPrePaymentTicked(const Instalment &plan)
{
    return plan.receivedAmount > 0 && plan.preAmount <= instalmentPrePaymentReceived(plan);
}

bool instalmentPrePaymentOpen(const Instalment &plan)
{
    return plan.id > 0 && plan.preAmount > instalmentPrePaymentReceived(plan);
}

// The pre-payment takes the shape of an item so that both kinds of receipt share the outstanding
// calculation. It has no key of a plan item, and the prePayment flag keeps applyInstalmentReceipt
// from looking for one.
InstalmentReceipt instalmentPrePaymentReceipt(const Instalment &plan, const DateTime &now)
{
    InstalmentItem item;
    item.id = 0;
    item.instalmentRef = plan.id;
    item.amount = plan.preAmount;
    item.amountRecive = instalmentPrePaymentReceived(plan);
    item.expireDate = now;
    item.recDate = now;
    item.recive = false;
    item.docRef = 0;
    return {item, true};
}

double instalmentReceiptOutstanding(const InstalmentReceipt &receipt)
{
    return receipt.item.amount - receipt.item.amountRecive;
}

// Works on a copy and leaves the given plan alone. An item of 300 with 100 already received adds
// 200 to the received amount. The item must belong to the plan and still be open, since countPay
// rises without a check.
Instalment applyInstalmentReceipt(const Instalment &plan, const InstalmentReceipt &receipt,
                                  const DateTime &now)
{
    const double outstanding = instalmentReceiptOutstanding(receipt);
    Instalment next = plan;
    if (!(outstanding > 0))
        return next;
    next.receivedAmount = plan.receivedAmount + outstanding;
    // Raising the received amount is enough, because the pre-payment's share is derived from it.
    if (receipt.prePayment)
        return next;
    InstalmentItem paid = receipt.item;
    paid.amountRecive = paid.amount;
    paid.recDate = now;
    paid.recive = true;
    replaceInstalmentItem(next, paid);
    next.countPay = plan.countPay + 1;
    next.completed = next.countPay >= next.items.size();
    return next;
}

Doc buildInstalmentCashDoc(const Instalment &plan, const InstalmentItem &item, double outstanding,
                           qint64 currencyId, const Account &cashAccount, qint64 stamp,
                           const DateTime &now)
{
    const TransType type = TransType::CashRecDoc;
    const qint64 customerAccount = personAccountId(plan.customerRef, currencyId);
    // Fills in what both lines share, overwriting those fields in the arguments; the callers give
    // only account, coding, currency and settlement.
    const auto line = [&](TransArgs args) {
        args.type = type;
        args.idRef = 0;
        args.docRef = 0;
        args.date = now;
        args.currencyRatioM = 1.0;
        args.currencyRatioD = 1.0;
        args.creditor = outstanding;
        args.debtor = 0.0;
        return createTrans(args);
    };
    // Only the customer's line carries the settlement pair, which ties the receipt to the plan's
    // document.
    const Trans customer = line({.accountRef = customerAccount,
                                 .codingRef = customerCoding,
                                 .currencyRef = currencyId,
                                 .settle = Pairint {plan.docRef, stamp}});
    const Trans cash = line({.account = cashAccount,
                             .accountRef = cashAccount.id,
                             .codingRef = cashCoding,
                             .currencyRef = currencyId});
    // The document takes the item's receipt date when it has one, while its lines are always dated
    // now.
    Doc doc = initDoc({.date = item.recDate.value_or(now),
                       .type = type,
                       .from = customer,
                       .to = cash,
                       .accountFromRef = customerAccount,
                       .accountToRef = cashAccount.id,
                       .AccountTo = cashAccount});
    doc.items = {doc.from, doc.to};
    return doc;
}

QString instalmentPrintText(const Instalment &plan)
{
    return plan.customerName + u" -  "_s + codeLabel() + u" : "_s + localNumber(plan.id)
        + u"   - "_s + Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}.str() + u" : "_s
        + localAmount(plan.amount) + u" - "_s
        + Tr {u"ژمارەی قیستەکان"_s, u"تعداد اقساط"_s, u"instalment Count"_s}.str() + u" : "_s
        + localNumber(plan.itemCount) + u" - "_s + Tr {u"نهۆم"_s, u"طبقه"_s, u"floor"_s}.str()
        + u" : "_s + plan.info.floor + u" -  "_s + Tr {u"ڕووبەر"_s, u"مساحت"_s, u"area"_s}.str()
        + u" : "_s + plan.info.area + u" - "_s + plan.description;
}

// Carries the same facts as the printout, one to a line, but takes the customer's name from the
// caller instead of the plan.
QString instalmentMessageText(const Instalment &plan, const QString &customerName)
{
    const QString next = u" \r\n  "_s;
    return customerName + next + codeLabel() + u" : "_s + localNumber(plan.id) + u"  \r\n  "_s
        + Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}.str() + u" : "_s + localAmount(plan.amount) + next
        + Tr {u"ژمارەی قیستەکان"_s, u"تعداد اقساط"_s, u"instalment Count"_s}.str() + u" : "_s
        + localNumber(plan.itemCount) + next + Tr {u"نهۆم"_s, u"طبقه"_s, u"floor"_s}.str()
        + u" : "_s + plan.info.floor + next + Tr {u"ڕووبەر"_s, u"مساحت"_s, u"area"_s}.str()
        + u" : "_s + plan.info.area + next + plan.description;
}

Tr instalmentHaveRecPayText()
{
    return Tr {u"  ئەم پسولەی وەرگرتن و پێدانی هەیە"_s, u"این فاکتور دریافت و پرداخت دارد"_s,
               u"Have RecPay"_s};
}

QString instalmentDeletedText(qint64 id)
{
    return Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}.str() + u' ' + localNumber(id);
}

Tr instalmentNoItemsFoundText()
{
    return Tr {u"هیچ شتێک نەدۆزرایەوە!"_s, u"موردی یافت نشد"_s, u"No items Found!"_s};
}

QString instalmentCountMismatchText()
{
    return Tr {u"ژمارەی قیستەکان"_s, u"تعداد اقساط"_s, u"instalment Count"_s}.str() + u' '
        + Tr {u"یەکسان نیە"_s, u"یکسان نیست"_s, u"areNotTheSame"_s}.str();
}

Tr instalmentAmountMismatchText()
{
    return Tr {u"بڕی پارەی واسڵ کراو لەگەڵ بڕی قێست یەکسان نیە"_s, u"مبلغ قسط با اقساط یکی نیست"_s,
               u"instalmentAmountNotequalMessage"_s};
}

Tr instalmentSelectCustomerText()
{
    return Tr {u"تکایە کڕیار هەڵبژێرە."_s, u"مشتری را انتخاب کنید."_s, u"Plase Select Customer."_s};
}

// Only 0 changes how the schedule steps; 1 and every other value both count days and differ just
// in name.
QString instalmentPeriodTypeName(qint64 periodType)
{
    if (periodType == 0)
        return Tr {u"مانگ"_s, u"ماه"_s, u"month"_s};
    if (periodType == 1)
        return Tr {u"رۆژ"_s, u"روز"_s, u"day"_s};
    return Tr {u"تێکەڵاو"_s, u"ترکیبی"_s, u"hybrid"_s};
}

} // namespace kv
