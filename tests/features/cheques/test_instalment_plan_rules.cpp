// The number rules of an instalment plan: the amount, a new plan, the item found by its key,
// the instalment amount and count, the schedule, the coverage of the amount, the allocation of
// a received total, one receipt in cash, the cash document's lines and the printout's text.

#include "../../support/feature_fixture.h"

#include "core/language_profile.h"
#include "features/cheques/instalments/instalment_list_state.h"
#include "features/cheques/instalments/instalment_plan_editor.h"
#include "features/cheques/instalments/instalment_plan_rules.h"
#include "features/settlement_state.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The id and the row key stay at their defaults, so items built here count as unsaved. The
// received amount and the paid flag are set apart from each other, which lets a test build a
// partly received row such as 100 of 300 with the flag still off.
InstalmentItem item(double amount, const DateTime &due, double received = 0, bool paid = false)
{
    InstalmentItem i;
    i.amount = amount;
    i.expireDate = due;
    i.amountRecive = received;
    i.recive = paid;
    return i;
}

// The amount is written straight into the plan and not derived from a total and a pre-payment, so
// a test that needs those sets them afterwards. Due dates run from 1 February 2024, one day apart,
// which leaves the items already in due order. The plan's itemCount is not touched and keeps its
// starting value whatever the list holds.
Instalment planOf(double amount, QList<double> items)
{
    Instalment p = initInstalmentPlan(1);
    p.amount = amount;
    int day = 1;
    for (double a : items)
        p.items.append(item(a, DateTime(2024, 2, day++)));
    return p;
}

using Dates = QList<DateTime>;
using Amounts = QList<double>;

} // namespace

// Qt Test runs the private slots in turn, and a slot ending in _data supplies the rows for the
// slot of the same name, which then runs once per row. The tests build their own plans and share
// only the language profile.
class TestInstalmentPlanRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. The Persian names and the amounts without decimals
    // expected further down depend on this profile being active.
    void initTestCase() { test::useProfile(u"fa"_s); }

    // The amount is the total less the pre-payment and the discount, never below 0: 1000 - 200 -
    // 50 gives 750, while 100 - 80 - 30 would be -10 and gives 0.
    void amountRule_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("pre");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("amount");
        QTest::newRow("rest") << 1000.0 << 200.0 << 50.0 << 750.0;
        QTest::newRow("more taken than the total") << 100.0 << 80.0 << 30.0 << 0.0;
        QTest::newRow("nothing taken") << 100.0 << 0.0 << 0.0 << 100.0;
        QTest::newRow("discount above the pre-payment") << 100.0 << 10.0 << 95.0 << 0.0;
        // A NaN total makes the whole subtraction NaN, and NaN compares false with everything, so
        // a floor at 0 has to catch it on purpose. The expected result is a plain 0.
        QTest::newRow("not a number")
            << std::numeric_limits<double>::quiet_NaN() << 0.0 << 0.0 << 0.0;
    }
    void amountRule()
    {
        QFETCH(double, total);
        QFETCH(double, pre);
        QFETCH(double, discount);
        QFETCH(double, amount);
        Instalment p = initInstalmentPlan(1);
        p.totalAmount = total;
        p.preAmount = pre;
        p.discount = discount;
        // A marker value: setting the plan recomputes the amount but must leave the instalment
        // amount the user typed alone.
        p.itemAmount = 77;
        InstalmentEditNotifier edit;
        edit.setPlan(p);
        // The test never fills p.amount, so the 750 of the first row can only come from setPlan
        // computing it. The next check calls the rule directly on the same plan, so the editor and
        // the rule cannot drift apart.
        QCOMPARE(edit.state().amount, amount);
        QCOMPARE(instalmentPlanAmount(p), amount);
        QCOMPARE(edit.state().itemAmount, 77.0);
    }

    void newPlan()
    {
        const Instalment p = initInstalmentPlan(1);
        QCOMPARE(p.id, 0);
        QCOMPARE(p.type, 1);
        QCOMPARE(p.itemCount, 1);
        QCOMPARE(p.periodCount, 1);
        QCOMPARE(instalmentPeriodTypeName(p.periodType), u"ترکیبی"_s);
        // A code without a name of its own, such as 7, falls back to the name a new plan shows
        // instead of an empty text.
        QCOMPARE(instalmentPeriodTypeName(7), u"ترکیبی"_s);
        QCOMPARE(p.startDate.date(), QDate::currentDate());
        QVERIFY(p.code.isEmpty());
        QVERIFY(p.items.isEmpty());
    }

    // Two unsaved items both have id 0: the key decides which is replaced.
    void replacedByKey()
    {
        Instalment p = planOf(600, {300, 300});
        QCOMPARE(p.items[0].id, p.items[1].id);
        // The copy keeps the row key of the item it was made from. With a fresh key the
        // replacement would not find its row.
        InstalmentItem second = copyInstalmentItemWith(p.items[1], {.description = u"B"_s});
        replaceInstalmentItem(p, second);
        QCOMPARE(p.items.size(), 2);
        QCOMPARE(p.items[0].description, QString());
        QCOMPARE(p.items[1].description, u"B"_s);
        // A later edit of the same item wins.
        replaceInstalmentItem(p, copyInstalmentItemWith(second, {.description = u"C"_s}));
        // This copy was made from second and not from the row in the plan, so the key has passed
        // through two copies and still leads to row 1.
        QCOMPARE(p.items[1].description, u"C"_s);
    }

    // The settlement line refers back to the transaction through its id: 9001 becomes
    // transactionRef, while the row and the document come from the arguments.
    void settlementLineTakesTheLinesId()
    {
        Trans line = createTrans({.id = 9001, .creditor = 250000, .debtor = 0});
        const SettleItem s = settleItemFromTrans(line, 3, 44, 0);
        QCOMPARE(s.transactionRef, 9001);
        QCOMPARE(s.row, 3);
        QCOMPARE(s.docRef, 44);
        QCOMPARE(s.creditor, 250000.0);
    }

    // The period type is 0 for months, 1 for days and 2 for hybrid. The count column is what the
    // plan asks for; the lengths of the two lists are what is really made, and they may be
    // shorter.
    void schedule_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("each");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("periodType");
        QTest::addColumn<qint64>("periodCount");
        QTest::addColumn<DateTime>("start");
        QTest::addColumn<Amounts>("amounts");
        QTest::addColumn<Dates>("dates");
        // The time of day is there to show that stepping by months drops it: the expected dates
        // are at midnight.
        const DateTime jan31(2024, 1, 31, 15, 20);
        // Three items of 300 leave 100 for the fourth, so the fifth one asked for is not made. 31
        // January plus a month would be 31 February, which runs over to 2 March in a leap year.
        // The next step starts from that result, hence 2 April and not 31 March. The period count
        // of 9 has no effect on months.
        QTest::newRow("monthly from the 31st, the last takes the rest")
            << 1000.0 << 300.0 << qint64(5) << qint64(0) << qint64(9) << jan31
            << Amounts {300, 300, 300, 100}
            << Dates {DateTime(2024, 3, 2), DateTime(2024, 4, 2), DateTime(2024, 5, 2),
                      DateTime(2024, 6, 2)};
        QTest::newRow("monthly from the 15th")
            << 200.0 << 100.0 << qint64(2) << qint64(0) << qint64(1) << DateTime(2024, 3, 15, 9)
            << Amounts {100, 100} << Dates {DateTime(2024, 4, 15), DateTime(2024, 5, 15)};
        // Stepping by days keeps the time, so these rows expect 10:30 on the due dates as well.
        const DateTime start(2024, 1, 1, 10, 30);
        // With an instalment of 0 the amount is never used up, so the count alone decides how many
        // items there are, and the last one does not take the remaining 1000.
        QTest::newRow("instalment 0: items of 0, the dates still move")
            << 1000.0 << 0.0 << qint64(3) << qint64(2) << qint64(1) << start << Amounts {0, 0, 0}
            << Dates {start.addDays(1), start.addDays(2), start.addDays(3)};
        // The first item falls due one period after the start, not on it: day 7, then 14, 21 and
        // 28.
        QTest::newRow("days, the last four periods after the start")
            << 1000.0 << 250.0 << qint64(4) << qint64(1) << qint64(7) << start
            << Amounts {250, 250, 250, 250}
            << Dates {start.addDays(7), start.addDays(14), start.addDays(21), start.addDays(28)};
        QTest::newRow("hybrid counts days as day does")
            << 1000.0 << 250.0 << qint64(4) << qint64(2) << qint64(7) << start
            << Amounts {250, 250, 250, 250}
            << Dates {start.addDays(7), start.addDays(14), start.addDays(21), start.addDays(28)};
        // A period of 0 is accepted and not refused; the items then share one due date.
        QTest::newRow("a period of 0 days: all on the start")
            << 500.0 << 250.0 << qint64(2) << qint64(1) << qint64(0) << start << Amounts {250, 250}
            << Dates {start, start};
    }
    void schedule()
    {
        QFETCH(double, amount);
        QFETCH(double, each);
        QFETCH(qint64, count);
        QFETCH(qint64, periodType);
        QFETCH(qint64, periodCount);
        QFETCH(DateTime, start);
        QFETCH(Amounts, amounts);
        QFETCH(Dates, dates);
        Instalment p = initInstalmentPlan(1);
        p.amount = amount;
        p.itemAmount = each;
        p.itemCount = count;
        p.periodType = periodType;
        p.periodCount = periodCount;
        p.startDate = start;
        const InstalmentSchedule s = generateInstalmentSchedule(p);
        QVERIFY(s.made);
        // The returned plan's itemCount is corrected to the number made: 5 asked for in the first
        // row, 4 returned.
        QCOMPARE(s.plan.itemCount, amounts.size());
        Amounts madeAmounts;
        Dates madeDates;
        // New items all have id 0, so the row key is the only thing that tells them apart in a
        // later replacement. A repeated serial would make this set smaller than the list.
        QSet<quint64> keys;
        for (const InstalmentItem &i : s.plan.items) {
            madeAmounts << i.amount;
            madeDates << i.expireDate;
            keys.insert(i.rowKey.serial);
            QCOMPARE(i.id, 0);
            QVERIFY(!i.recive);
        }
        QCOMPARE(madeAmounts, amounts);
        QCOMPARE(madeDates, dates);
        QCOMPARE(keys.size(), amounts.size());
    }

    void scheduleRefusals()
    {
        // Nothing to spread: the items stay.
        Instalment empty = planOf(0, {50});
        // The instalment amount and count are usable, so the amount of 0 is the one reason left to
        // refuse. That refusal carries no text, unlike the one for a paid item.
        empty.itemAmount = 10;
        empty.itemCount = 3;
        InstalmentSchedule s = generateInstalmentSchedule(empty);
        QVERIFY(!s.made);
        QVERIFY(s.refusal.isEmpty());
        QCOMPARE(s.plan.items.size(), 1);
        // A paid item is not thrown away.
        Instalment paid = planOf(600, {300, 300});
        // 3 x 200 would fill the 600 exactly, so without the paid item this schedule would be
        // made.
        paid.items[0].recive = true;
        paid.items[0].amountRecive = 300;
        paid.itemAmount = 200;
        paid.itemCount = 3;
        s = generateInstalmentSchedule(paid);
        QVERIFY(!s.made);
        QCOMPARE(s.refusal, instalmentHaveRecPayText().str());
        // The refused result still carries the old items, so taking over its plan loses nothing.
        QCOMPARE(s.plan.items, paid.items);
    }

    // The amount for a count comes back as an optional, empty for a count of 0 where the division
    // has no answer. Shown digits follow the profile, so they are turned into Latin ones before
    // comparing.
    void amountAndCount()
    {
        // The Persian profile writes amounts without decimals.
        QCOMPARE(toLatinNumberText(instalmentFieldAmount(*instalmentItemAmountFor(1000, 3))),
                 u"333"_s);
        // The count is rounded up: 1000 / 300 is 3.33 and needs a fourth, smaller item, while 1000
        // / 250 is exactly 4. An instalment of 0 gives 0 without dividing.
        QCOMPARE(instalmentItemCountFor(1000, 300), 4);
        QCOMPARE(instalmentItemCountFor(1000, 250), 4);
        QCOMPARE(instalmentItemCountFor(1000, 0), 0);
        QCOMPARE(instalmentItemCountFor(1000, std::numeric_limits<double>::infinity()), 0);
        QVERIFY(!instalmentItemAmountFor(1000, 0));
        // 0 is written, not left empty.
        QCOMPARE(toLatinNumberText(instalmentFieldAmount(0)), u"0"_s);
        // Never the compact form, never the symbol.
        QCOMPARE(toLatinNumberText(instalmentFieldAmount(1250000)), u"1,250,000"_s);
    }

    // The items cover the amount when the gap is below 2 per item, which leaves room for rounded
    // instalments: 3 x 333 is 999, a gap of 1 against a limit of 6.
    void coverage_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<Amounts>("items");
        QTest::addColumn<bool>("covered");
        QTest::newRow("333 x 3 of 1000, gap 1") << 1000.0 << Amounts {333, 333, 333} << true;
        QTest::newRow("300 x 3 of 1000, gap 100") << 1000.0 << Amounts {300, 300, 300} << false;
        // The items add up to 1000, so the gap is 6 and the limit is 2 x 3 = 6. The limit itself
        // is already too much.
        QTest::newRow("gap of exactly 2 x n") << 1006.0 << Amounts {333, 333, 334} << false;
        // The gap counts in both directions. Taken with its sign, 500 - 1000 would be -500 and
        // pass as below the limit.
        QTest::newRow("items above a lowered total") << 500.0 << Amounts {500, 500} << false;
        // No items means a limit of 0, and a gap of 0 is not below 0, so this case has to be
        // accepted separately from the strict comparison.
        QTest::newRow("fully pre-paid, no items") << 0.0 << Amounts {} << true;
        QTest::newRow("an amount without items") << 1000.0 << Amounts {} << false;
        QTest::newRow("three items of 0") << 1000.0 << Amounts {0, 0, 0} << false;
        QTest::newRow("exact") << 1000.0 << Amounts {250, 250, 250, 250} << true;
    }
    void coverage()
    {
        QFETCH(double, amount);
        QFETCH(Amounts, items);
        QFETCH(bool, covered);
        QCOMPARE(instalmentItemsCoverAmount(planOf(amount, items)), covered);
    }

    void allocation()
    {
        const DateTime now(2024, 7, 1, 12);
        const DateTime earlier(2024, 6, 1, 8);
        // Out of due order on purpose: the allocation sorts them.
        Instalment p = initInstalmentPlan(1);
        p.preAmount = 100;
        // The paid item, due in February, stands in the middle; after sorting it is expected at
        // index 0.
        p.items = {item(300, DateTime(2024, 4, 1)), item(300, DateTime(2024, 2, 1), 300, true),
                   item(300, DateTime(2024, 3, 1))};
        p.items[1].recDate = earlier;

        // The allocation sorts and changes the plan in place, so the three cases start from copies
        // of their own.
        Instalment covered = p;
        // Of the 700, 100 goes to the pre-payment and 600 pays February and March in full. April
        // gets nothing. The received amount keeps the whole 700, pre-payment included.
        allocateReceivedTotal(covered, 100 + 600, 100, now);
        QCOMPARE(covered.items[0].expireDate, DateTime(2024, 2, 1));
        QVERIFY(covered.items[0].recive && covered.items[1].recive && !covered.items[2].recive);
        QCOMPARE(covered.items[0].recDate, std::optional<DateTime>(earlier)); // already paid
        QCOMPARE(covered.items[1].recDate, std::optional<DateTime>(now));
        QCOMPARE(covered.items[1].amountRecive, 300.0);
        QCOMPARE(covered.countPay, 2);
        QCOMPARE(covered.receivedAmount, 700.0);
        QVERIFY(!covered.completed);

        Instalment onlyPre = p;
        // The total of 100 no longer holds the 300 that February had received, so its paid flag
        // and its amount are taken back. The whole 100 counts as pre-payment.
        allocateReceivedTotal(onlyPre, 100, 100, now);
        for (const InstalmentItem &i : onlyPre.items) {
            QVERIFY(!i.recive);
            QCOMPARE(i.amountRecive, 0.0);
        }
        QCOMPARE(onlyPre.countPay, 0);
        QCOMPARE(onlyPre.receivedAmount, 100.0);

        Instalment all = p;
        // 100 + 3 x 300 uses up the total exactly, which completes the plan.
        allocateReceivedTotal(all, 1000, 100, now);
        QCOMPARE(all.countPay, 3);
        QVERIFY(all.completed);
    }

    // The plan of 1 200 000 with 200 000 down and four items of 250 000, its money taken in
    // different orders: an item received in cash, the pre-payment received in cash, and the
    // "receive" command's reallocation over what the settlement holds (every cash receipt adds
    // its line there). Whatever the order, an item once paid stays paid, and the card's paid
    // figure is what the items received.
    void receiptsInAnyOrder_data()
    {
        QTest::addColumn<QStringList>("steps"); // "item1", "pre", "settle", "settle:<total>"
        QTest::addColumn<int>("countPay");
        QTest::addColumn<bool>("preTaken");
        QTest::addColumn<double>("paid");
        // The settlement holds 250 000. Setting the pre-payment of 200 000 aside first would leave
        // 50 000 and undo the paid item, so what paid items hold must be kept before the
        // pre-payment gets its share.
        QTest::newRow("item, then receive unchanged")
            << QStringList {u"item1"_s, u"settle"_s} << 1 << false << 250000.0;
        QTest::newRow("item, pre-payment, receive")
            << QStringList {u"item1"_s, u"pre"_s, u"settle"_s} << 1 << true << 250000.0;
        QTest::newRow("pre-payment, item, receive")
            << QStringList {u"pre"_s, u"item1"_s, u"settle"_s} << 1 << true << 250000.0;
        // 450 000 less the 250 000 already held by the item leaves 200 000, exactly the
        // pre-payment.
        QTest::newRow("item, then the pre-payment in the settlement")
            << QStringList {u"item1"_s, u"settle:450000"_s} << 1 << true << 250000.0;
        QTest::newRow("pre-payment and two items in the settlement")
            << QStringList {u"settle:700000"_s} << 2 << true << 500000.0;
        // 100 000 cannot carry the paid item's 250 000, so the item is reopened. The money is also
        // short of the pre-payment, which stays unticked.
        QTest::newRow("a receipt taken off the settlement")
            << QStringList {u"item1"_s, u"settle:100000"_s} << 0 << false << 0.0;
    }
    void receiptsInAnyOrder()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, countPay);
        QFETCH(bool, preTaken);
        QFETCH(double, paid);
        const DateTime now(2024, 7, 1, 12);
        Instalment plan = planOf(1000000, {250000, 250000, 250000, 250000});
        plan.id = 57;
        plan.totalAmount = 1200000;
        plan.preAmount = 200000;
        for (int i = 0; i < plan.items.size(); ++i)
            plan.items[i].id = i + 1;
        for (const QString &step : steps) {
            if (step == u"item1"_s) {
                // The receipt is built from the plan as it stands at this step, so it sees what
                // earlier steps have already put on the item.
                plan = applyInstalmentReceipt(plan, {plan.items.first(), false}, now);
            } else if (step == u"pre"_s) {
                plan = applyInstalmentReceipt(plan, instalmentPrePaymentReceipt(plan, now), now);
            } else {
                // The part after the colon is the new total. A bare "settle" gives an empty text,
                // and the plan's own received amount is then allocated again.
                const QString total = step.section(u':', 1);
                allocateReceivedTotal(plan, total.isEmpty() ? plan.receivedAmount : total.toDouble(),
                                      plan.preAmount, now);
            }
        }
        QCOMPARE(plan.countPay, countPay);
        // Money fills the items in due order, so if any item is paid the first one is.
        QCOMPARE(plan.items.first().recive, countPay > 0);
        QCOMPARE(instalmentPrePaymentTicked(plan), preTaken);
        QCOMPARE(instalmentPaidAmount(plan), paid);
        // A paid first item has nothing left to collect in cash.
        QCOMPARE(instalmentReceiptOutstanding({plan.items.first(), false}),
                 countPay > 0 ? 0.0 : 250000.0);
    }

    void cashReceiptOfItem()
    {
        const DateTime now(2024, 7, 1, 12);
        Instalment p = planOf(900, {300, 300, 300});
        p.id = 57;
        p.items[0].id = 1;
        p.items[0].amountRecive = 100;
        p.receivedAmount = 100;
        // The receipt carries its own copy of the item, with 100 of 300 already in, so 200 is
        // still to collect.
        const InstalmentReceipt r {p.items[0], false};
        QCOMPARE(instalmentReceiptOutstanding(r), 200.0);
        // Only the outstanding 200 is added, to the item and to the plan's received amount alike,
        // which takes both from 100 to 300. Adding the full 300 would count the first 100 twice.
        const Instalment next = applyInstalmentReceipt(p, r, now);
        QCOMPARE(next.items[0].amountRecive, 300.0);
        QVERIFY(next.items[0].recive);
        QCOMPARE(next.items[0].recDate, std::optional<DateTime>(now));
        QCOMPARE(next.receivedAmount, 300.0);
        QCOMPARE(next.countPay, 1);
        QVERIFY(!next.completed);
        // A paid item receives nothing.
        const InstalmentReceipt again {next.items[0], false};
        QCOMPARE(instalmentReceiptOutstanding(again), 0.0);
        // Applying a receipt with nothing outstanding returns an equal plan, so a repeated receipt
        // changes neither the totals nor the date of payment.
        QCOMPARE(applyInstalmentReceipt(next, again, now), next);
    }

    // The pre-payment is told apart by its own flag, and what it took is the received amount
    // less what the items took.
    void prePaymentAfterAnItem()
    {
        const DateTime now(2024, 7, 1, 12);
        Instalment p = planOf(1000000, {250000, 250000, 250000, 250000});
        p.id = 60;
        p.preAmount = 200000;
        QVERIFY(instalmentPrePaymentOpen(p));
        QVERIFY(!instalmentPrePaymentTicked(p));
        p = applyInstalmentReceipt(p, {p.items[0], false}, now);
        QCOMPARE(p.receivedAmount, 250000.0);
        // The received 250 000 is more than the pre-payment of 200 000, yet all of it belongs to
        // the item: 250 000 - 250 000 leaves 0. Comparing the received amount alone would tick the
        // pre-payment here.
        QVERIFY(!instalmentPrePaymentTicked(p));
        QVERIFY(instalmentPrePaymentOpen(p));
        const InstalmentReceipt pre = instalmentPrePaymentReceipt(p, now);
        QVERIFY(pre.prePayment);
        QCOMPARE(instalmentReceiptOutstanding(pre), 200000.0);
        p = applyInstalmentReceipt(p, pre, now);
        // The pre-payment raises the received amount but is not an item, so the number of paid
        // items stays at 1.
        QCOMPARE(p.receivedAmount, 450000.0);
        QCOMPARE(p.countPay, 1);
        QVERIFY(instalmentPrePaymentTicked(p));
        QVERIFY(!instalmentPrePaymentOpen(p));

        // Nothing to take: a pre-payment of 0 never opens, and shows ticked once money came.
        Instalment none = planOf(300, {300});
        none.id = 61;
        QVERIFY(!instalmentPrePaymentOpen(none));
        // What is left over after the items is 0 both before and after the receipt, and so is the
        // pre-payment. The tick therefore also depends on money having come in.
        QVERIFY(!instalmentPrePaymentTicked(none));
        none = applyInstalmentReceipt(none, {none.items[0], false}, now);
        QVERIFY(instalmentPrePaymentTicked(none));
        QVERIFY(!instalmentPrePaymentOpen(none));
    }

    void cashDocumentLines()
    {
        Instalment p = planOf(300, {300});
        p.id = 80;
        p.customerRef = 57;
        p.docRef = 5;
        Account box;
        box.id = 1101001;
        box.codingRef = 1101;
        // The customer's side gets no account passed in: its reference is built from customer 57
        // under coding 1103. The receiving side takes both references from the box unchanged. Both
        // sides carry the 300 as creditor.
        const Doc d = buildInstalmentCashDoc(p, p.items[0], 300, 1, box, 777, DateTime(2024, 7, 1));
        QCOMPARE(d.type, TransType::CashRecDoc);
        QCOMPARE(d.from.accountRef, 1103000571);
        QCOMPARE(d.from.codingRef, 1103);
        QCOMPARE(d.to.accountRef, 1101001);
        QCOMPARE(d.to.codingRef, 1101);
        QCOMPARE(d.from.creditor, 300.0);
        QCOMPARE(d.to.creditor, 300.0);
        QCOMPARE(d.from.debtor, 0.0);
        QCOMPARE(d.from.currencyRef, 1);
        QCOMPARE(d.accountFromRef, 1103000571);
        QCOMPARE(d.accountToRef, 1101001);
        QCOMPARE(d.items.size(), 2);
        // QVERIFY leaves the test when it fails, so the lines below never dereference an absent
        // list. Its single entry is keyed by the plan's own docRef, 5.
        QVERIFY(d.from.settleLocal);
        QCOMPARE(d.from.settleLocal->size(), 1);
        QCOMPARE(d.from.settleLocal->first().key, 5);
    }

    void texts()
    {
        Instalment p = planOf(1200000, {});
        p.id = 57;
        p.customerName = u"Cab Traders"_s;
        // planOf does not set the count from its list, so it is given by hand.
        p.itemCount = 4;
        p.info = {u"120"_s, u"3"_s};
        p.description = u"north block"_s;
        const QString printed = instalmentPrintText(p);
        QVERIFY2(printed.startsWith(u"Cab Traders -  "_s), qPrintable(printed));
        QVERIFY(printed.endsWith(u" - north block"_s));
        // The id is printed in the profile's digits, so a search for 57 needs the Latin form
        // first.
        QVERIFY(toLatinNumberText(printed).contains(u" : 57   - "_s));
        const QString message = instalmentMessageText(p, u"Cab Traders"_s);
        QVERIFY(message.startsWith(u"Cab Traders \r\n  "_s));
        // The message puts its parts on separate lines where the printout joins them with dashes.
        // Six breaks make seven lines, so a part added or dropped shows up here.
        QCOMPARE(message.count(u"\r\n"_s), 6);
        QVERIFY(message.endsWith(u"north block"_s));
    }
};

// The class with Q_OBJECT lives in a source file, so the generated moc code has to be included
// after it; without that include the test does not link.
QTEST_MAIN(TestInstalmentPlanRules)
#include "test_instalment_plan_rules.moc"
