// What cheques, deductions and additions do to the balances the program reads back from the
// development server: a cheque's money stands where its state says (the cash box or the bank
// account it names, nowhere once given back), a deduction lowers the customer's debt and an
// addition raises it, and a bank account or cash box made here can be named on a cheque by the
// reference the cheque forms take from its account.

#include "../../api/repository_fixture.h"
#include "../../support/awaited.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "api/local_record_stores.h"
#include "features/cheques/cheque_states.h"
#include "features/finance/documents/doc_save.h"
#include "features/finance/documents/doc_sides.h"
#include "models/person_account.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using T = TransType;
using S = LastactCheqeType;

using test::made;
using test::waited;

constexpr qint64 customer = 4;
constexpr qint64 bank1 = 1102001; // bank account 1's ledger
constexpr qint64 box1 = 1101001; // cash box 1's ledger

// An account's balance as its readers take it: the creditor side less the debtor side.
double balance(qint64 account)
{
    const Account a = made(waited(AccountRepository().get(account)), "account");
    return a.creditor - a.debtor;
}

Account person()
{
    Account a = createAccount(personAccountId(customer), u"Cab"_s);
    a.codingRef = 1103;
    a.refID = customer;
    return a;
}

ChequeRec receivedCheque(double amount)
{
    ChequeRec c = initChequeRec();
    c.serial = u"R-9"_s;
    c.customerRef = customer;
    c.amount = amount;
    return made(waited(ChequeRecRepository().create(c)), "received cheque");
}

ChequePay paidCheque(qint64 bankAccount, double amount)
{
    ChequePay c = initChequePay();
    c.serial = u"P-9"_s;
    c.customerRef = customer;
    c.accountRef = bankAccount;
    c.amount = amount;
    return made(waited(ChequePayRepository().create(c)), "paid cheque");
}

// A deduction or an addition for the customer as its form sends it: the customer on the side
// the form shows, the counter account supplied by the save.
Doc personDoc(T kind, double amount)
{
    const bool personFrom = kind == T::Addition;
    const Account party = person();
    Doc d = initDoc({.type = kind});
    (personFrom ? d.AccountFrom : d.AccountTo) = party;
    (personFrom ? d.accountFromRef : d.accountToRef) = party.id;
    const Trans side = createTrans({.type = kind,
                                    .account = party,
                                    .accountRef = party.id,
                                    .codingRef = 1103,
                                    .currencyRef = 1});
    const Trans counter = createTrans({.type = kind, .currencyRef = 1});
    d.from = personFrom ? side : counter;
    d.to = personFrom ? counter : side;
    const DocSaveStep step
        = prepareDocSave(docWithAmount(d, amount), {}, {}, DateTime::currentDateTime());
    if (step.kind != DocSaveStep::Kind::Send)
        qFatal("the document is not sent: %s", qPrintable(step.message));
    return step.doc;
}

} // namespace

Q_DECLARE_METATYPE(kv::TransType)

class TestMoneyPostings : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }
    void init() { m_server.freshDatabase(); }
    void cleanupTestCase() { closeLocalDatabase(); }

    // A cheque of 1000 of the customer taken through its states as its form saves them: how
    // much the customer's, bank account 1's and cash box 1's balances moved.
    void chequeStatesBookWhereTheMoneyIs_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<qint64>("box");
        QTest::addColumn<double>("personMoved");
        QTest::addColumn<double>("bankMoved");
        QTest::addColumn<double>("boxMoved");
        const auto code = [](S s) { return lastActCode(s); };
        QTest::newRow("received, collected into the bank")
            << false << QList<int> {code(S::Recovered14Rec)} << qint64(1) << qint64(0) << 1000.0
            << -1000.0 << 0.0;
        QTest::newRow("received, cashed, a bank account picked before")
            << false << QList<int> {code(S::Cashed8Rec)} << qint64(1) << qint64(1) << 1000.0 << 0.0
            << -1000.0;
        QTest::newRow("received, collected, given back")
            << false << QList<int> {code(S::Recovered14Rec), code(S::Relapse16Rec)} << qint64(1)
            << qint64(0) << 0.0 << 0.0 << 0.0;
        QTest::newRow("paid, collected") << true << QList<int> {code(S::Recovered4Pay)} << qint64(1)
                                         << qint64(0) << -1000.0 << 1000.0 << 0.0;
        QTest::newRow("paid, collected, handed back")
            << true << QList<int> {code(S::Recovered4Pay), code(S::Relapse15Pay)} << qint64(1)
            << qint64(0) << 0.0 << 0.0 << 0.0;
    }
    void chequeStatesBookWhereTheMoneyIs()
    {
        QFETCH(bool, paid);
        QFETCH(QList<int>, states);
        QFETCH(qint64, bank);
        QFETCH(qint64, box);
        QFETCH(double, personMoved);
        QFETCH(double, bankMoved);
        QFETCH(double, boxMoved);
        const qint64 party = personAccountId(customer);
        const double personBefore = balance(party);
        const double bankBefore = balance(bank1);
        const double boxBefore = balance(box1);

        if (paid) {
            ChequePay c = paidCheque(bank, 1000);
            for (int state : states)
                c = made(waited(ChequePayRepository().update(
                             applyChequeStateChoice(c, *lastActFromCode(state)))),
                         "paid cheque");
        } else {
            ChequeRec c = receivedCheque(1000);
            for (int state : states) {
                c = applyChequeStateChoice(c, *lastActFromCode(state));
                if (bank)
                    c.bankAccountRef = bank;
                if (box)
                    c.cashboxRef = box;
                c = made(waited(ChequeRecRepository().update(c)), "received cheque");
            }
        }

        QCOMPARE(balance(party) - personBefore, personMoved);
        QCOMPARE(balance(bank1) - bankBefore, bankMoved);
        QCOMPARE(balance(box1) - boxBefore, boxMoved);
    }

    // A deduction of 20 lowers the customer's debt by 20, an addition of 30 raises it by 30.
    void deductionsAndAdditionsMoveTheDebt_data()
    {
        QTest::addColumn<T>("kind");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("moved");
        QTest::newRow("deduction") << T::Deduction << 20.0 << 20.0;
        QTest::newRow("addition") << T::Addition << 30.0 << -30.0;
    }
    void deductionsAndAdditionsMoveTheDebt()
    {
        QFETCH(T, kind);
        QFETCH(double, amount);
        QFETCH(double, moved);
        const qint64 party = personAccountId(customer);
        const double before = balance(party);
        made(waited(
                 DocRepository(std::make_shared<LocalDocStore>()).create(personDoc(kind, amount))),
             "document");
        QCOMPARE(balance(party) - before, moved);
    }

    // A bank account or a cash box made here, picked for a cheque by the reference the cheque
    // forms take from its account: a paid cheque of 1000 drawn on the bank account credits it,
    // a received one cashed into the box debits it.
    void newMoneyHoldersTakeTheirCheques_data()
    {
        QTest::addColumn<bool>("bankAccount");
        QTest::addColumn<double>("moved");
        QTest::newRow("bank account, paid cheque") << true << 1000.0;
        QTest::newRow("cash box, cheque cashed") << false << -1000.0;
    }
    void newMoneyHoldersTakeTheirCheques()
    {
        QFETCH(bool, bankAccount);
        QFETCH(double, moved);
        if (bankAccount) {
            BankAccount b = createBankAccount();
            b.bankRef = 3;
            b.name = u"Mellat current"_s;
            const BankAccount account
                = made(waited(BankAccountRepository().create(b)), "bank account");
            const std::optional<qint64> reference = chequeAccountReference(account.account.id);
            QVERIFY2(reference, qPrintable(QString::number(account.account.id)));
            QCOMPARE(*reference, account.id);
            const auto holder = [&] {
                const BankAccount read
                    = made(waited(BankAccountRepository().get(account.id)), "bank account");
                return read.account.creditor - read.account.debtor;
            };
            const double before = holder();
            paidCheque(*reference, 1000);
            QCOMPARE(holder() - before, moved);
        } else {
            CashBox c = createCashBox();
            c.name = u"Till 3"_s;
            c.currencyRef = 1;
            const CashBox box = made(waited(CashBoxRepository().create(c)), "cash box");
            const std::optional<qint64> reference = chequeAccountReference(box.account.id);
            QVERIFY2(reference, qPrintable(QString::number(box.account.id)));
            QCOMPARE(*reference, box.id);
            const auto holder = [&] {
                const CashBox read = made(waited(CashBoxRepository().get(box.id)), "cash box");
                return read.account.creditor - read.account.debtor;
            };
            const double before = holder();
            ChequeRec cheque = applyChequeStateChoice(receivedCheque(1000), S::Cashed8Rec);
            cheque.cashboxRef = *reference;
            made(waited(ChequeRecRepository().update(cheque)), "received cheque");
            QCOMPARE(holder() - before, moved);
        }
    }
};

QTEST_MAIN(TestMoneyPostings)
#include "test_money_postings.moc"
