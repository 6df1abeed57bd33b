// The cheque states and the rules of the two forms that need no screen: the new cheques, the
// next states of every recorded state, the choice of a state, the labels after a language
// switch, the drawer's account number, the account reference and the refusals of a save.

#include "core/texts.h"
#include "features/cheques/cheque_states.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {
using S = LastactCheqeType;
}

// Runs without a window, since the rules are plain functions over the cheque records. A slot
// ending in _data fills a table, and the slot of the same name runs once for each of its rows. The
// loaded language is shared by the whole process, so the slots that compare texts load "fa"
// themselves instead of relying on the slot before them.
class TestChequeStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newCheques()
    {
        // With no argument the id is 0. The serial starts as the text "0", not as an empty string,
        // and a paid cheque carries today's date from the start.
        const ChequePay pay = initChequePay();
        QCOMPARE(pay.id, 0);
        QCOMPARE(pay.serial, u"0"_s);
        QCOMPARE(pay.lastActRef, S::Payment3Pay);
        QVERIFY(pay.dateLastAct.has_value());
        QCOMPARE(pay.dateLastAct->toQDateTime().date(), QDate::currentDate());
        const ChequeRec rec = initChequeRec(9);
        QCOMPARE(rec.id, 9);
        QCOMPARE(rec.serial, u"0"_s);
        QCOMPARE(rec.lastActRef, S::Rec7Rec);
        // Unlike a paid cheque, a received one has no last-act date until a state is chosen for
        // it.
        QVERIFY(!rec.dateLastAct.has_value());
        QVERIFY(!rec.cashboxRef && !rec.bankAccountRef && !rec.personRef);
        // The local store keeps the index, the server the code.
        QCOMPARE(int(S::Relapse15Pay), 4);
        QCOMPARE(int(S::Rec7Rec), 5);
        // The enumerator's own value is the index and lastActFromCode takes the code, so code 15
        // finds the enumerator with index 4. Reordering the enumerators would change the meaning
        // of indexes already stored.
        QCOMPARE(lastActFromCode(15), S::Relapse15Pay);
        QCOMPARE(lastActFromCode(7), S::Rec7Rec);
        // The known codes run from 3 to 16. These lie just outside both ends and must give an
        // empty optional, not some nearby state.
        for (qint64 bad : {1, 2, 17})
            QVERIFY(!lastActFromCode(bad));
    }

    void nextStates_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<int>("recorded");
        QTest::addColumn<QList<int>>("offered");
        // Turns the states into their indexes, as the table's column holds a QList<int>. The order
        // counts, because the lists are compared element by element, and the recorded state stands
        // first in each row.
        const auto row = [](const char *name, bool paid, S recorded, QList<S> offered) {
            QList<int> codes;
            for (S s : offered)
                codes << int(s);
            QTest::newRow(name) << paid << int(recorded) << codes;
        };
        row("payment", true, S::Payment3Pay,
            {S::Payment3Pay, S::Recovered4Pay, S::ReturnedPay5Pay, S::Frustrated6Pay});
        row("paid refund", true, S::Relapse15Pay,
            {S::Relapse15Pay, S::Recovered4Pay, S::ReturnedPay5Pay, S::Frustrated6Pay});
        // Once a paid cheque has an outcome, the one way on is back to Relapse15Pay, from which
        // the three outcomes are offered again.
        row("paid collected", true, S::Recovered4Pay, {S::Recovered4Pay, S::Relapse15Pay});
        row("paid returned", true, S::ReturnedPay5Pay, {S::ReturnedPay5Pay, S::Relapse15Pay});
        row("paid cancelled", true, S::Frustrated6Pay, {S::Frustrated6Pay, S::Relapse15Pay});
        const QList<S> outcomes {S::Cashed8Rec,           S::Returned9Rec,
                                 S::Frustrated10Rec,      S::SurrenderToBuyer11Rec,
                                 S::SurrenderToSeller12Rec, S::SurrenderToBank13Rec,
                                 S::Recovered14Rec};
        row("received", false, S::Rec7Rec, QList<S> {S::Rec7Rec} + outcomes);
        row("received refund", false, S::Relapse16Rec, QList<S> {S::Relapse16Rec} + outcomes);
        // A cheque handed to another bank can come back, be cancelled or be recovered, but it
        // cannot go straight to Cashed8Rec.
        row("to another bank", false, S::SurrenderToBank13Rec,
            {S::SurrenderToBank13Rec, S::Returned9Rec, S::Frustrated10Rec, S::Recovered14Rec,
             S::Relapse16Rec});
        for (S s : {S::Cashed8Rec, S::Returned9Rec, S::Frustrated10Rec, S::SurrenderToBuyer11Rec,
                    S::SurrenderToSeller12Rec, S::Recovered14Rec})
            row(qPrintable(u"outcome %1"_s.arg(lastActCode(s))), false, s, {s, S::Relapse16Rec});
    }

    void nextStates()
    {
        QFETCH(bool, paid);
        QFETCH(int, recorded);
        QFETCH(QList<int>, offered);
        const QList<S> got = paid ? paidChequeNextStates(S(recorded))
                                  : receivedChequeNextStates(S(recorded));
        QList<int> codes;
        for (S s : got)
            codes << int(s);
        QCOMPARE(codes, offered);
        // States the bank rule a second time, apart from the table, so that a careless edit of the
        // row above cannot drop it.
        if (!paid && S(recorded) == S::SurrenderToBank13Rec)
            QVERIFY(!got.contains(S::Cashed8Rec));
    }

    // Choosing the current state still moves the last-act date to now.
    void stateChoiceMovesTheDate()
    {
        ChequePay pay = initChequePay(5);
        // An old date is put in first, so today's date afterwards can come from nowhere but the
        // choice.
        pay.dateLastAct = DateTime(2020, 1, 1);
        const ChequePay same = applyChequeStateChoice(pay, S::Payment3Pay);
        QCOMPARE(same.lastActRef, S::Payment3Pay);
        QCOMPARE(same.dateLastAct->toQDateTime().date(), QDate::currentDate());
        const ChequeRec rec = applyChequeStateChoice(initChequeRec(5), S::Cashed8Rec);
        QCOMPARE(rec.lastActRef, S::Cashed8Rec);
        QVERIFY(rec.dateLastAct.has_value());
    }

    // Labels are read at each use, so a switch of language shows at once.
    void labelsFollowTheLanguage()
    {
        QVERIFY(loadLocalizedTexts(u"fa"_s));
        QCOMPARE(chequeStateLabel(S::Relapse15Pay), u"عودت چک"_s);
        QCOMPARE(chequeStateLabel(S::Cashed8Rec), u"نقدشده"_s);
        QVERIFY(loadLocalizedTexts(u"ku"_s));
        QCOMPARE(chequeStateLabel(S::Relapse15Pay), u"گەڕانەوەی چەک"_s);
        QCOMPARE(chequeStateLabel(S::Payment3Pay), u"پێدان "_s);
        // The language outlives this slot, so "fa" is put back for what runs next.
        QVERIFY(loadLocalizedTexts(u"fa"_s));
    }

    void accountNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept"); // "!" refused
        QTest::newRow("leading zeros and dash") << u"0012-345678"_s << u"0012-345678"_s;
        QTest::newRow("plain") << u"0012345678"_s << u"0012345678"_s;
        QTest::newRow("persian digits") << u"۰۰۱۲-۳۴"_s << u"0012-34"_s;
        QTest::newRow("arabic-indic digits") << u"٠١٢"_s << u"012"_s;
        QTest::newRow("letters") << u"12a4"_s << u"!"_s;
        // A comma is refused and not stripped: the account number is text, in which leading zeros
        // and dashes count, and not an amount.
        QTest::newRow("grouping comma") << u"12,345"_s << u"!"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void accountNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        const std::optional<QString> got = chequeAccountNumber(typed);
        // An empty entry is accepted and kept empty, which differs from a refusal. In the other
        // branch value_or turns an unexpected refusal into "!", so the failure shows in the
        // comparison instead of reading an empty optional.
        if (kept == u"!"_s)
            QVERIFY(!got);
        else
            QCOMPARE(got.value_or(u"!"_s), kept);
    }

    void accountReference()
    {
        // The reference is what follows the first four digits, without its leading zeros: 1102 and
        // 00012 give 12. A bare 1102 has nothing after them and gives no reference.
        QCOMPARE(chequeAccountReference(110200012), 12);
        QCOMPARE(chequeAccountReference(110100003), 3);
        QVERIFY(!chequeAccountReference(1102));
        QVERIFY(!chequeAccountReference(0));
    }

    void saveRefusals()
    {
        QVERIFY(loadLocalizedTexts(u"fa"_s));
        ChequePay pay = initChequePay();
        // One refusal is given at a time, in a fixed order: customer, bank account, amount. Each
        // step below fills the field just asked for, and an empty text means the cheque may be
        // saved.
        QCOMPARE(paidChequeSaveRefusal(pay), chequeCustomerText());
        pay.customerRef = 4;
        QCOMPARE(paidChequeSaveRefusal(pay), chequeBankAccountText());
        pay.accountRef = 12;
        QCOMPARE(paidChequeSaveRefusal(pay), chequeAmountText());
        pay.amount = 10;
        QVERIFY(paidChequeSaveRefusal(pay).isEmpty());

        ChequeRec rec = initChequeRec(3);
        QCOMPARE(receivedChequeSaveRefusal(rec), chequeCustomerText());
        rec.customerRef = 4;
        QCOMPARE(receivedChequeSaveRefusal(rec), chequeAmountText());
        rec.lastActRef = S::Cashed8Rec;
        QCOMPARE(receivedChequeSaveRefusal(rec), u"صندوق"_s); // before the amount
        rec.cashboxRef = 1;
        rec.amount = 5000000;
        QVERIFY(receivedChequeSaveRefusal(rec).isEmpty());
        // What is required follows the state: cashing needs a cash box, recovery a bank name. The
        // cash box set above does not stand in for the bank.
        rec.lastActRef = S::Recovered14Rec;
        QCOMPARE(receivedChequeSaveRefusal(rec), chequeBankNameText());
        for (S s : {S::SurrenderToBuyer11Rec, S::SurrenderToSeller12Rec}) {
            rec.lastActRef = s;
            // The text is the one for a missing customer, though customerRef is already 4. It is
            // personRef that is missing here, and it is cleared again below so that the second
            // state starts without it too.
            QCOMPARE(receivedChequeSaveRefusal(rec), chequeCustomerText());
            rec.personRef = 4;
            QVERIFY(receivedChequeSaveRefusal(rec).isEmpty());
            rec.personRef.reset();
        }
    }
};

QTEST_GUILESS_MAIN(TestChequeStates)
#include "test_cheque_states.moc"
