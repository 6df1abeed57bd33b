// The money document without its screen: the kinds offered, what a change of kind does to the
// sides and lines, the side lists and what choosing an account fills in, the rate between two
// line currencies, the checks and completions of a save (person references, dates, counter
// lines), and the message to the party.

#include "../../support/feature_fixture.h"

#include "features/finance/cash/cash_box_records.h"
#include "features/finance/documents/doc_message.h"
#include "features/finance/documents/doc_save.h"
#include "features/finance/documents/doc_sides.h"
#include "core/number_format.h"
#include "models/cash_bank.h"
#include "models/market.h"
#include "models/person_account.h"
#include "platform/log/logger.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using T = TransType;

// Id and name go through createAccount; currency and coding are then set on the record. With
// coding left out it stays 0, which docBetween copies onto the line made from the account.
Account account(qint64 id, qint64 currency, qint64 coding = 0, const QString &name = {})
{
    Account a = createAccount(id, name);
    a.currencyRef = currency;
    a.codingRef = coding;
    return a;
}

// A document of the kind between the two accounts, the amount on each line's side.
Doc docBetween(TransType kind, const Account &from, const Account &to, double amount,
               qint64 currency = 1)
{
    // Header and lines each name the accounts, so both are filled here, as record and as ref. The
    // currency argument goes on both lines whatever the accounts' own currencies are: a transfer
    // from box1 to box2 still gets currency 1 on its to line unless the test changes it.
    Doc d = initDoc({.type = kind});
    d.AccountFrom = from;
    d.AccountTo = to;
    d.accountFromRef = from.id;
    d.accountToRef = to.id;
    d.from = createTrans({.type = kind, .account = from, .accountRef = from.id,
                          .codingRef = from.codingRef, .currencyRef = currency});
    d.to = createTrans({.type = kind, .account = to, .accountRef = to.id,
                        .codingRef = to.codingRef, .currencyRef = currency});
    // The amount goes in last, because it needs the kind and both lines in place. For a cash
    // receipt of 100, kindChange then finds creditor 100 on both lines.
    return docWithAmount(d, amount);
}

// These constants are initialised at namespace scope, before initTestCase runs, so building them
// must not depend on the profile or the currency table set there.
const Account customer12 = account(personAccountId(12), 1, 1103, u"Cab"_s);
const Account box1 = account(1101001, 1, 1101, u"Main cash box"_s);
// The one account of the four in currency 2. It is not the default box, so a result holding its id
// shows a choice by currency or an account that was kept, not the fallback to box1.
const Account box2 = account(1101002, 2, 1101, u"Dollar cash box"_s);
const Account bank1 = account(1102001, 1, 1102, u"Sepah account"_s);

// The box's currency is given apart from its ledger account's, so a caller has to pass matching
// values. The tests look at the ledger account, since its id is what ends up on a document side.
CashBox cashBox(qint64 id, qint64 currency, const Account &ledger)
{
    CashBox b = newCashBoxRecord(id);
    b.currencyRef = currency;
    b.account = ledger;
    return b;
}

UserAccess user(const QString &edition, AppRoles role, QList<std::pair<TransType, Act>> rights)
{
    return test::accessOf(edition, role, std::move(rights));
}

} // namespace

// These types travel through QTest columns, Market inside a QList. The macro specialises a Qt
// template, so it has to stand at global scope with qualified names, ahead of the class that uses
// the columns.
Q_DECLARE_METATYPE(kv::Doc)
Q_DECLARE_METATYPE(kv::Market)
Q_DECLARE_METATYPE(kv::DocSaveStep::Kind)

class TestDocSides : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Profile, currency table and default currency are shared by the whole run and init does not
    // restore them. A test that changes one must put it back, or the tests after it see the
    // change.
    void initTestCase()
    {
        test::useProfile(u"fa"_s);
        setCurrencyTable(
            {initCurrency(1, u"dinar"_s), initCurrency(2, u"dollar"_s), initCurrency(3, u"euro"_s)});
        // Currency 1 is the pivot for the derived rates in transferRateFromRatesIntoTheDefault;
        // another default would change all the rates expected there.
        setDefaultCurrencyById(1);
    }
    // QTest calls this before each test function and again before each data row, so a row may
    // overwrite the boxes, the bank account or the rates without affecting the next one.
    void init()
    {
        // One box for each of two currencies, keyed by id, lets partyChosen tell a lookup by line
        // currency (box2 for 2) from the default box (box1).
        knownCashBoxes() = {{1, cashBox(1, 1, box1)}, {2, cashBox(2, 2, box2)}};
        defaultCashBox() = cashBox(1, 1, box1);
        BankAccount bank = createBankAccount();
        bank.id = 1;
        bank.account = bank1;
        defaultBankAccount() = bank;
        // Rates stored by an earlier test would otherwise supply a rate where a row expects none,
        // as in "no rows".
        setMarketRates({});
    }

    // Each money kind with Create on it; no card or voucher kind in the Kurdish edition; the
    // four other kinds to ADMIN and MANAGER only; never a cheque kind.
    void kindsOffered_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<AppRoles>("role");
        QTest::addColumn<QList<TransType>>("granted");
        QTest::addColumn<QList<TransType>>("offered");
        const QList<TransType> money {T::CashRecDoc, T::CashPayDoc, T::CardRecDoc,
                                      T::CardPayDoc, T::FishRecDoc, T::FishPayDoc};
        // The grant list is empty, so the whole list of form kinds comes from the role alone.
        QTest::newRow("admin") << u"fa"_s << AppRoles::ADMIN << QList<TransType>()
                               << docFormKinds();
        // Of the six money kinds only the cash pair is left, and the four other kinds follow it.
        // The order counts, because QCOMPARE on lists compares element by element.
        QTest::newRow("admin, Kurdish edition")
            << u"ku"_s << AppRoles::ADMIN << QList<TransType>()
            << QList<TransType> {T::CashRecDoc, T::CashPayDoc, T::Transfer, T::Capitals,
                                 T::Deduction, T::Addition};
        QTest::newRow("cashier with cash receipts only")
            << u"fa"_s << AppRoles::CASHER << QList<TransType> {T::CashRecDoc}
            << QList<TransType> {T::CashRecDoc};
        // Both payments are granted, but the edition takes the card one away: a grant does not
        // override the edition.
        QTest::newRow("seller with card payments, Kurdish edition")
            << u"ku"_s << AppRoles::SELLER << QList<TransType> {T::CardPayDoc, T::CashPayDoc}
            << QList<TransType> {T::CashPayDoc};
        // Transfer is granted here and still not offered, as the role is neither ADMIN nor
        // MANAGER; the two cheque kinds drop out as well, leaving the six money kinds in their
        // order.
        QTest::newRow("seller granted every money kind and the cheques")
            << u"fa"_s << AppRoles::SELLER
            << (money + QList<TransType> {T::ChequePay, T::ChequeRec, T::Transfer}) << money;
    }
    void kindsOffered()
    {
        QFETCH(QString, edition);
        QFETCH(AppRoles, role);
        QFETCH(QList<TransType>, granted);
        QFETCH(QList<TransType>, offered);
        QList<std::pair<TransType, Act>> rights;
        // Each granted kind becomes one Create right; no row tries a kind held with some other
        // act.
        for (TransType t : granted)
            rights.append({t, Act::Create});
        QCOMPARE(allowedDocKinds(user(edition, role, rights)), offered);
    }

    // What a change of kind does to the sides and the lines.
    void kindChange()
    {
        // Every change in the first half starts from this receipt: customer12 on the from side,
        // box1 on the to side, 100 as creditor on both lines.
        const Doc receipt = docBetween(T::CashRecDoc, customer12, box1, 100);
        QCOMPARE(receipt.from.creditor, 100.0);
        QCOMPARE(receipt.to.creditor, 100.0);

        // Cash receipt to cash payment: the sides exchange, debtor and creditor swap.
        const Doc pay = docWithKind(receipt, T::CashPayDoc);
        // Header account, header ref and line amount are checked one by one, since a swap that
        // missed one of them would leave the document contradicting itself.
        QCOMPARE(pay.AccountFrom.id, box1.id);
        QCOMPARE(pay.AccountTo.id, customer12.id);
        QCOMPARE(pay.accountFromRef, box1.id);
        QCOMPARE(pay.accountToRef, customer12.id);
        QCOMPARE(pay.from.debtor, 100.0);
        QCOMPARE(pay.from.creditor, 0.0);
        QCOMPARE(pay.to.debtor, 100.0);
        QCOMPARE(pay.to.type, T::CashPayDoc);

        // Cash receipt to card payment: the party on the to side, the bank on the from side.
        const Doc card = docWithKind(receipt, T::CardPayDoc);
        QCOMPARE(card.AccountTo.id, customer12.id);
        QCOMPARE(card.to.debtor, 100.0);
        // The cash box cannot serve a card payment, so it gives way to the ledger account of
        // defaultBankAccount(), 1102001. Header record, header ref and line ref must all change
        // together.
        QCOMPARE(card.AccountFrom.id, bank1.id);
        QCOMPARE(card.accountFromRef, bank1.id);
        QCOMPARE(card.from.accountRef, bank1.id);
        QCOMPARE(card.from.debtor, 100.0);

        // Voucher payment to voucher receipt: exchanged like the cash pair.
        const Doc voucherPay = docBetween(T::FishPayDoc, bank1, customer12, 70);
        const Doc voucherRec = docWithKind(voucherPay, T::FishRecDoc);
        QCOMPARE(voucherRec.AccountFrom.id, customer12.id);
        QCOMPARE(voucherRec.from.creditor, 70.0);
        QCOMPARE(voucherRec.to.creditor, 70.0);

        // To or from the kinds of no family: both lines empty, the accounts kept.
        for (const auto &[from, to] : QList<std::pair<TransType, TransType>> {
                 {T::CashRecDoc, T::Transfer}, {T::CashRecDoc, T::Capitals},
                 {T::CashRecDoc, T::Deduction}, {T::CashRecDoc, T::Addition},
                 {T::CashRecDoc, T::NON}, {T::Transfer, T::Capitals}}) {
            // The amount of 100 is dropped, so docAmount reads 0, while the sides stay where they
            // were. That holds even when the old kind was a cash receipt, whose sides would be
            // exchanged for a cash payment.
            const Doc before = docBetween(from, customer12, box1, 100);
            const Doc after = docWithKind(before, to);
            QCOMPARE(after.type, to);
            QCOMPARE(docAmount(after), 0.0);
            QCOMPARE(after.AccountFrom.id, customer12.id);
            QCOMPARE(after.AccountTo.id, box1.id);
            QCOMPARE(after.accountFromRef, customer12.id);
            QCOMPARE(after.accountToRef, box1.id);
        }
        // From a kind of no family to a money kind: its money account on its side.
        const Doc fromTransfer = docWithKind(docBetween(T::Transfer, customer12, box2, 5),
                                             T::CardRecDoc);
        // box2 was on the to side, but a card receipt needs a bank account there, so the default
        // one replaces it. The customer already stands on the party's side and stays.
        QCOMPARE(fromTransfer.accountToRef, bank1.id);
        QCOMPARE(fromTransfer.AccountFrom.id, customer12.id);
    }

    // Which list each side opens, by kind and role.
    void sideLists_data()
    {
        QTest::addColumn<TransType>("kind");
        QTest::addColumn<AppRoles>("role");
        QTest::addColumn<bool>("fromAccounts");
        QTest::addColumn<bool>("toAccounts");
        // The pair with the next row isolates the role: for the same cash receipt the to side
        // opens the account list for a cashier but not for a seller.
        QTest::newRow("seller's receipt") << T::CashRecDoc << AppRoles::SELLER << false << false;
        QTest::newRow("cashier's receipt") << T::CashRecDoc << AppRoles::CASHER << false << true;
        QTest::newRow("cashier's payment") << T::CashPayDoc << AppRoles::CASHER << true << false;
        QTest::newRow("manager's transfer") << T::Transfer << AppRoles::MANAGER << true << true;
        QTest::newRow("admin's capital") << T::Capitals << AppRoles::ADMIN << true << true;
        // Even for ADMIN neither side opens the account list, unlike the capital row above.
        QTest::newRow("admin's deduction") << T::Deduction << AppRoles::ADMIN << false << false;
    }
    void sideLists()
    {
        QFETCH(TransType, kind);
        QFETCH(AppRoles, role);
        QFETCH(bool, fromAccounts);
        QFETCH(bool, toAccounts);
        QCOMPARE(sideListsAccounts(kind, DocSide::From, role), fromAccounts);
        QCOMPARE(sideListsAccounts(kind, DocSide::To, role), toAccounts);
    }

    // The account list's kinds and currency before a side opens.
    void sideFilter()
    {
        AccountListFilter filter;
        // Leftovers of an earlier search, set so that the checks below can show them cleared. The
        // same filter then goes through all three calls, so each must overwrite what the previous
        // one left.
        filter.contain = u"old"_s;
        filter.firstSupplyCustomer = 4;
        const Doc payment = docBetween(T::CashPayDoc, box2, customer12, 10, 2);
        prepareSideFilter(filter, payment, DocSide::From);
        QCOMPARE(filter.refTable, QList<TransType> {T::CashBox});
        // The currency is that of the document's lines, 2, so a cash payment lists only boxes that
        // can pay it.
        QCOMPARE(filter.currencyRef, 2);
        QVERIFY(filter.contain.isEmpty());
        QCOMPARE(filter.firstSupplyCustomer, 0);
        QVERIFY(filter.refreshFromServer);

        prepareSideFilter(filter, docBetween(T::FishPayDoc, bank1, customer12, 10, 2),
                          DocSide::From);
        // The lines are again in currency 2, yet a voucher payment filters by no currency and
        // admits bank accounts as well as boxes. The extra parentheses keep the macro from
        // splitting the braced list at its comma.
        QCOMPARE(filter.refTable, (QList<TransType> {T::BankAccounts, T::CashBox}));
        QCOMPARE(filter.currencyRef, 0);
        prepareSideFilter(filter, docBetween(T::Transfer, box1, box2, 10), DocSide::To);
        // An empty list means no limit on kind. It also shows that the two kinds left by the
        // voucher call were removed.
        QVERIFY(filter.refTable.isEmpty());
        QCOMPARE(filter.currencyRef, 0);
    }

    // Choosing the party of a receipt fills the money side; a money side already there stays.
    void partyChosen()
    {
        Doc receipt = docWithPaymentAccount(initDoc({.type = T::CashRecDoc}));
        // Account, ref and line of the to side are emptied by hand after docWithPaymentAccount, so
        // that whatever stands there later was filled in by choosing the party.
        receipt.AccountTo = createAccount();
        receipt.accountToRef = 0;
        receipt.to = createTrans({.type = T::CashRecDoc, .currencyRef = 1});
        const Doc picked = docWithChosenAccount(receipt, DocSide::From, customer12, false);
        QCOMPARE(picked.accountFromRef, customer12.id);
        QCOMPARE(picked.from.accountRef, customer12.id);
        QCOMPARE(picked.accountToRef, box1.id);
        QCOMPARE(picked.to.accountRef, box1.id);
        // The coding arrives with the box's account: the emptied line was created without one.
        QCOMPARE(picked.to.codingRef, 1101);

        // The Kurdish edition takes the cash box of the party line's currency.
        Doc inDollars = receipt;
        // Both lines move to currency 2, while customer12's own account stays in currency 1, so
        // the two possible sources of the currency give different answers.
        inDollars.from.currencyRef = 2;
        inDollars.to.currencyRef = 2;
        // The last argument turns on the choice by line currency: 2 finds box2 among
        // knownCashBoxes, where the default box would have given box1.
        QCOMPARE(docWithChosenAccount(inDollars, DocSide::From, customer12, true).accountToRef,
                 box2.id);
        // The party side keeps the line's currency.
        QCOMPARE(docWithChosenAccount(inDollars, DocSide::From, customer12, true).from.currencyRef,
                 2);

        // A money account already on the to side is kept.
        Doc withBox = docBetween(T::CashRecDoc, createAccount(), box2, 0, 2);
        // The box already present is box2, not the default box1, so finding box2 afterwards proves
        // that it was kept and not filled in again.
        withBox.accountFromRef = 0;
        QCOMPARE(docWithChosenAccount(withBox, DocSide::From, customer12, false).accountToRef,
                 box2.id);
    }

    // A transfer between accounts of two currencies takes its rate from the stored row.
    void transferRate()
    {
        // The row says 1 : 1400 from currency 1 to currency 2, the same direction as the transfer
        // below, so it is taken as it stands.
        Market row;
        row.id = 1;
        row.currencyFromRef = 1;
        row.currencyToRef = 2;
        row.currencyRatioM = 1;
        row.currencyRatioD = 1400;
        setMarketRates({row});
        // The to side is left without an account and its line in currency 1. Choosing box2 must
        // first move the line to currency 2, since only then is there a pair of currencies to look
        // up.
        Doc transfer = docBetween(T::Transfer, box1, createAccount(), 100);
        transfer = docWithChosenAccount(transfer, DocSide::To, box2, false);
        QCOMPARE(transfer.rateM, 1.0);
        QCOMPARE(transfer.rateD, 1400.0);
        QCOMPARE(transfer.to.currencyRef, 2);
        QVERIFY(showsLineCurrencies(transfer));
        // With the same currency on both lines there is nothing to convert, so the line currencies
        // are not shown.
        QVERIFY(!showsLineCurrencies(docBetween(T::Transfer, box1, box1, 5)));
    }

    // Without a stored row between two currencies the rate comes from their rates into the
    // default currency (1): a row into it or out of it, turned round as needed, and through it
    // between two foreign ones; none at all leaves the rate for the user, and the save asks.
    void transferRateFromRatesIntoTheDefault_data()
    {
        QTest::addColumn<QList<Market>>("rows");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<double>("rateM");
        QTest::addColumn<double>("rateD");
        // A rate m : d turns a from amount into a to amount by multiplying by m and dividing by d.
        // The ids are only made distinct: 2 into 1 gives 21, 1 into 3 gives 13.
        const auto row = [](qint64 from, qint64 to, double m, double d) {
            Market r = initMarket(m, d);
            r.id = from * 10 + to;
            r.currencyFromRef = from;
            r.currencyToRef = to;
            return r;
        };
        const Market dollarIn = row(2, 1, 60000, 1);
        const Market euroIn = row(3, 1, 70000, 1);
        const Market euroOut = row(1, 3, 1, 70000);
        // The stored row runs the other way, 60000 : 1 from dollar to default, so it is turned
        // round to 1 : 60000.
        QTest::newRow("default into dollar") << QList {dollarIn} << qint64(1) << qint64(2) << 1.0
                                             << 60000.0;
        QTest::newRow("dollar into default") << QList {dollarIn} << qint64(2) << qint64(1)
                                             << 60000.0 << 1.0;
        // Through the default: one euro is 70000, one dollar 60000, so a euro is 70000 / 60000,
        // about 1.167 dollars. The multiplier carries the quotient and the divisor stays 1.
        QTest::newRow("euro into dollar") << QList {dollarIn, euroIn} << qint64(3) << qint64(2)
                                          << 70000.0 / 60000.0 << 1.0;
        // The euro row leaves the default here and has to be turned round first. The result is the
        // reverse of the row above, with the quotient, about 1.167, now in the divisor.
        QTest::newRow("dollar into euro, its row out of the default")
            << QList {dollarIn, euroOut} << qint64(2) << qint64(3) << 1.0 << 70000.0 / 60000.0;
        // 0 : 1 is the state of having no rate. The multiplier is the part that is 0, so dividing
        // by the other part stays defined.
        QTest::newRow("no row of the euro") << QList {dollarIn} << qint64(1) << qint64(3) << 0.0
                                            << 1.0;
        QTest::newRow("no rows") << QList<Market> {} << qint64(1) << qint64(2) << 0.0 << 1.0;
    }
    void transferRateFromRatesIntoTheDefault()
    {
        QFETCH(QList<Market>, rows);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(double, rateM);
        QFETCH(double, rateD);
        setMarketRates(rows);
        Doc transfer = docBetween(T::Transfer, createAccount(), createAccount(), 0);
        // Both accounts are chosen through the function under test, since each choice sets its
        // line's currency; the rate can be settled only when the second one is in. The account ids
        // stay fixed and only the currencies vary.
        transfer = docWithChosenAccount(transfer, DocSide::From, account(1101001, from, 1101),
                                        false);
        transfer = docWithChosenAccount(transfer, DocSide::To, account(1101002, to, 1101), false);
        QCOMPARE(transfer.from.currencyRef, from);
        QCOMPARE(transfer.to.currencyRef, to);
        // The tolerance is absolute because QCOMPARE on doubles is relative and would leave no
        // slack where the expected rate is 0.
        QVERIFY2(qAbs(transfer.rateM - rateM) < 1e-9, qPrintable(QString::number(transfer.rateM)));
        QVERIFY2(qAbs(transfer.rateD - rateD) < 1e-9, qPrintable(QString::number(transfer.rateD)));
        // 6 000 000 typed on the from line; without a rate nothing is booked and the save asks.
        transfer = docWithFromLineAmount(transfer, 6000000);
        // At 1 : 60000 the 6000000 becomes 100 on the to line; at 60000 / 70000 style quotients
        // the same formula holds. With multiplier 0 the line stays at 0.
        QCOMPARE(docToLineAmount(transfer), rateM > 0 ? 6000000 * rateM / rateD : 0.0);
        const DocSaveStep step = prepareDocSave(transfer, {}, {}, DateTime::currentDateTime());
        QCOMPARE(step.kind, rateM > 0 ? DocSaveStep::Kind::Send : DocSaveStep::Kind::Refuse);
        QCOMPARE(step.message, rateM > 0 ? QString() : docEnterRateText());
        // The rate the user then types is taken.
        if (!(rateM > 0)) {
            // Without a stored row for the pair the test does not fix whether 50000 multiplies or
            // divides; it asks only for a positive to amount and a save that is no longer refused.
            const Doc typed = docWithRateValue(transfer, 50000);
            QVERIFY(docToLineAmount(typed) > 0);
            QCOMPARE(prepareDocSave(typed, {}, {}, DateTime::currentDateTime()).kind,
                     DocSaveStep::Kind::Send);
        }
    }

    // The to-line's amount typed: 150 against 100 is 1.5 : 1 for a multiplying pair and
    // 1 : 0.667 for a dividing one.
    void toLineRate_data()
    {
        QTest::addColumn<double>("ratioM");
        QTest::addColumn<double>("ratioD");
        QTest::addColumn<double>("rateM");
        QTest::addColumn<double>("rateD");
        // The stored ratio decides which part moves. With 1500 : 1 the multiplier takes 150 / 100
        // = 1.5 and the divisor stays 1; with 1 : 1500 the multiplier stays 1 and the divisor
        // becomes 100 / 150.
        QTest::newRow("multiplying") << 1500.0 << 1.0 << 1.5 << 1.0;
        QTest::newRow("dividing") << 1.0 << 1500.0 << 1.0 << 100.0 / 150.0;
    }
    void toLineRate()
    {
        QFETCH(double, ratioM);
        QFETCH(double, ratioD);
        QFETCH(double, rateM);
        QFETCH(double, rateD);
        Market row;
        row.currencyFromRef = 1;
        row.currencyToRef = 2;
        row.currencyRatioM = ratioM;
        row.currencyRatioD = ratioD;
        setMarketRates({row});
        Doc transfer = docBetween(T::Transfer, box1, box2, 100);
        // docBetween put currency 1 on both lines although box2 is in 2. Without this line the
        // stored row from 1 to 2 would not match the pair.
        transfer.to.currencyRef = 2;
        const Doc rated = docWithToLineAmount(transfer, 150);
        QCOMPARE(rated.rateM, rateM);
        QVERIFY(qAbs(rated.rateD - rateD) < 1e-9);
        // Both forms give back the typed amount, 100 * 1.5 / 1 and 100 * 1 / 0.667, and the from
        // line keeps its 100: only the rate gives way.
        QCOMPARE(docToLineAmount(rated), 150.0);
        QCOMPARE(docFromLineAmount(rated), 100.0);
        // A rate typed: the to-line follows.
        const Doc typed = docWithRateValue(transfer, 2);
        // The typed 2 lands in the part that the pair uses, so 100 becomes 100 * 2 = 200 when
        // multiplying and 100 / 2 = 50 when dividing. ratioM is 1500 or 1 and so tells the two
        // rows apart.
        QCOMPARE(docToLineAmount(typed), ratioM != 1 ? 200.0 : 50.0);
    }

    // The checks of a save in their order, and what is sent.
    void saveChecks_data()
    {
        QTest::addColumn<Doc>("doc");
        QTest::addColumn<DocSaveStep::Kind>("kind");
        QTest::addColumn<QString>("message");
        const QString none;
        // The lines of a receipt must agree in amount and in currency. This row breaks the first
        // rule and the next row the second, and both end in the same general message.
        Doc short90 = docBetween(T::CashRecDoc, customer12, box1, 100);
        short90.to.creditor = 90;
        QTest::newRow("receipt 100 against 90") << short90 << DocSaveStep::Kind::Refuse
                                                << docSaveFailedText();
        Doc otherCurrency = docBetween(T::CashRecDoc, customer12, box1, 100);
        otherCurrency.to.currencyRef = 2;
        QTest::newRow("receipt in two currencies") << otherCurrency << DocSaveStep::Kind::Refuse
                                                   << docSaveFailedText();
        // The same gap of 10 that stops a receipt does not stop a transfer.
        Doc transfer90 = docBetween(T::Transfer, box1, box2, 100);
        transfer90.to.debtor = 90;
        QTest::newRow("transfer 100 against 90") << transfer90 << DocSaveStep::Kind::Send << none;
        // A missing side is not a refusal: the step tells the caller which side to open and
        // carries no message.
        Doc noTo = docBetween(T::CashRecDoc, customer12, createAccount(), 100);
        QTest::newRow("no to side") << noTo << DocSaveStep::Kind::OpenToSide << none;
        Doc noFrom = docBetween(T::CashPayDoc, createAccount(), customer12, 100);
        QTest::newRow("no from side") << noFrom << DocSaveStep::Kind::OpenFromSide << none;
        QTest::newRow("no kind") << docBetween(T::NON, customer12, box1, 100)
                                 << DocSaveStep::Kind::Refuse << docEnterTypeText();
        QTest::newRow("amount 0") << docBetween(T::CashRecDoc, customer12, box1, 0)
                                  << DocSaveStep::Kind::Refuse << docEnterAmountText();
        // A negative amount gets the same answer as 0, so the check is for an amount above zero
        // and not merely for a filled field.
        QTest::newRow("amount -5") << docBetween(T::CashRecDoc, customer12, box1, -5)
                                   << DocSaveStep::Kind::Refuse << docEnterAmountText();
    }
    void saveChecks()
    {
        QFETCH(Doc, doc);
        QFETCH(DocSaveStep::Kind, kind);
        QFETCH(QString, message);
        const DocSaveStep step = prepareDocSave(doc, {}, {}, DateTime::currentDateTime());
        QCOMPARE(step.kind, kind);
        QCOMPARE(step.message, message);
    }

    // What is sent: the person in its currency, the counter lines, the codings and texts.
    void sentDocument()
    {
        const DateTime now = DateTime::currentDateTime();
        // The customer's account record moves to currency 2 while its id stays that of customer12,
        // so the save has to work out a new reference.
        Account customerIn2 = customer12;
        customerIn2.currencyRef = 2;
        Doc receipt = docBetween(T::CashRecDoc, customerIn2, box2, 40, 2);
        receipt.from.codingRef = 0;
        DocSaveStep step = prepareDocSave(receipt, u"note"_s, u"R-7"_s, now);
        QCOMPARE(step.kind, DocSaveStep::Kind::Send);
        // 1103000122 reads as coding 1103, customer 12 padded to 00012, then currency 2. Header
        // and line must carry the same reference.
        QCOMPARE(step.doc.accountFromRef, Q_INT64_C(1103000122));
        QCOMPARE(step.doc.from.accountRef, Q_INT64_C(1103000122));
        // A money account is sent under its own id; only the person's reference is rebuilt with
        // the currency.
        QCOMPARE(step.doc.accountToRef, box2.id);
        QCOMPARE(step.doc.to.accountRef, box2.id);
        // A line of coding 0 takes its account's.
        QCOMPARE(step.doc.from.codingRef, 1103);
        QCOMPARE(step.doc.description, u"note"_s);
        QCOMPARE(step.doc.to.description, u"note"_s);
        QCOMPARE(step.doc.attachRef.value_or(QString()), u"R-7"_s);
        QCOMPARE(step.doc.subject.value_or(QString()), docKindLabel(T::CashRecDoc));
        QCOMPARE(step.doc.items.size(), 2);
        // The edited document is not touched.
        QCOMPARE(receipt.accountFromRef, customer12.id);

        Account in3 = customer12;
        in3.currencyRef = 3;
        Doc addition = docBetween(T::Addition, in3, createAccount(), 50, 3);
        // A rate left over from earlier editing. Both lines of an addition are in one currency, so
        // the save must send 1 : 1 instead.
        addition.rateM = 4;
        step = prepareDocSave(addition, {}, {}, now);
        QCOMPARE(step.kind, DocSaveStep::Kind::Send);
        // The user chose no to side, yet the save does not ask for one: it builds the counter line
        // itself. Its account is coding 6202 followed by currency 3 as 0003, which gives 62020003.
        QCOMPARE(step.doc.to.accountRef, Q_INT64_C(62020003));
        QCOMPARE(step.doc.accountToRef, Q_INT64_C(62020003));
        QCOMPARE(step.doc.to.codingRef, 6202);
        QCOMPARE(step.doc.to.debtor, 50.0);
        QCOMPARE(step.doc.to.type, T::Addition);
        QCOMPARE(step.doc.rateM, 1.0);
        QCOMPARE(step.doc.rateD, 1.0);

        // The mirror case: the from side is missing and is filled with 7201 and currency 1, so
        // 72010001, with the amount as creditor where the addition had debtor.
        Doc deduction = docBetween(T::Deduction, createAccount(), customer12, 20, 1);
        step = prepareDocSave(deduction, {}, {}, now);
        QCOMPARE(step.kind, DocSaveStep::Kind::Send);
        QCOMPARE(step.doc.from.accountRef, Q_INT64_C(72010001));
        QCOMPARE(step.doc.from.codingRef, 7201);
        QCOMPARE(step.doc.from.creditor, 20.0);
        QCOMPARE(step.doc.accountFromRef, Q_INT64_C(72010001));
    }

    // Only a date on today's calendar day takes the present moment, on the header alone.
    void sentDates_data()
    {
        QTest::addColumn<QDateTime>("chosen");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("header");
        // The day is fixed and the present moment is passed in, so the result does not depend on
        // when the test runs.
        const QDate today(2026, 3, 11);
        const QDateTime yesterdayEvening(today.addDays(-1), QTime(20, 0));
        const QDateTime midnight(today, QTime(0, 0));
        const QDateTime afternoon(today, QTime(15, 10));
        // Only twelve and a half hours lie between the two moments, but midnight falls between
        // them. The row fails if "today" is measured in elapsed hours instead of calendar days.
        QTest::newRow("yesterday 20:00 saved 08:30")
            << yesterdayEvening << QDateTime(today, QTime(8, 30)) << yesterdayEvening;
        QTest::newRow("today 00:00 saved 15:10") << midnight << afternoon << afternoon;
        QTest::newRow("two days ago") << QDateTime(today.addDays(-2), QTime(9, 0)) << afternoon
                                      << QDateTime(today.addDays(-2), QTime(9, 0));
    }
    void sentDates()
    {
        QFETCH(QDateTime, chosen);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, header);
        Doc receipt = docBetween(T::CashRecDoc, customer12, box1, 10);
        receipt.date = DateTime::fromQDateTime(chosen);
        const DocSaveStep step = prepareDocSave(receipt, {}, {}, DateTime::fromQDateTime(now));
        QCOMPARE(step.doc.date, DateTime::fromQDateTime(header));
        QCOMPARE(step.doc.from.date, DateTime::fromQDateTime(chosen));
        QCOMPARE(step.doc.to.date, DateTime::fromQDateTime(chosen));
    }

    // The receipt template, the party the message is for and its number.
    void message()
    {
        Doc doc = docBetween(T::CashRecDoc, customer12, box1, 1500);
        doc.id = 57;
        Customer c;
        c.id = 12;
        c.name = u"Cab Traders"_s;
        c.mobile = u"09120001122"_s;
        c.tel = u"0211234567"_s;
        c.account.debtor = 2300;
        SmsSettings settings;
        // The placeholders stand for the document id {0}, its amount {1}, the party's name {2} and
        // its balance {3}. The amount is formatted with its symbol setting untouched, the balance
        // without a symbol.
        settings.reciveTemplate = u"{0} {1} {3}"_s;
        QCOMPARE(fillDocSmsTemplate(settings, doc, c),
                 u"57 "_s + formatAmount(1500) + u' ' + formatAmount(2300, {.symbol = false}));
        // {0} appears twice, so replacing only the first occurrence would fail here.
        settings.reciveTemplate = u"{0}/{0} {2}"_s;
        QCOMPARE(fillDocSmsTemplate(settings, doc, c), u"57/57 Cab Traders"_s);
        settings.phone = 1;
        QCOMPARE(docSmsNumber(settings, c), c.mobile);
        settings.phone = 0;
        QCOMPARE(docSmsNumber(settings, c), c.tel);
    }

    void recipient_data()
    {
        QTest::addColumn<Doc>("doc");
        QTest::addColumn<qint64>("customer");
        // The cast is needed because QTest checks that a streamed value has exactly the column's
        // type, and a plain 12 is an int.
        QTest::newRow("receipt from a customer")
            << docBetween(T::CashRecDoc, customer12, box1, 5) << qint64(12);
        QTest::newRow("payment to a customer")
            << docBetween(T::CashPayDoc, box1, customer12, 5) << qint64(12);
        QTest::newRow("ten-digit party account")
            << docBetween(T::CashPayDoc, box1, account(personAccountId(12, 2), 2), 5)
            << qint64(12);
        // Cash box 1 to bank account 2 (refID 2): nobody.
        Account bank2 = account(1102002, 1, 1102);
        // The 2 is the bank account's own reference. Taken for a customer id it would send the
        // message to customer 2, who has no part in the transfer.
        bank2.refID = 2;
        QTest::newRow("transfer between money accounts")
            << docBetween(T::Transfer, box1, bank2, 5) << qint64(0);
    }
    void recipient()
    {
        QFETCH(Doc, doc);
        QFETCH(qint64, customer);
        // An empty result is read as 0, the value the table uses for nobody.
        QCOMPARE(docSmsCustomerId(doc).value_or(0), customer);
    }

    // Handed over once through the sender; the log holds the id and no name, amount or
    // number; a refused hand-over is a failure, tried once.
    void sending()
    {
        Doc doc = docBetween(T::CashRecDoc, customer12, box1, 1500);
        doc.id = 57;
        Customer c;
        c.name = u"Cab Traders"_s;
        c.mobile = u"09120001122"_s;
        SmsSettings settings;
        settings.phone = 1;
        settings.reciveTemplate = u"{0} {1} {2}"_s;
        int calls = 0;
        QStringList sentTo;
        QString sentText;
        bool refuse = false;
        // The captures live in the lambda object and not in the coroutine's frame, so the sender
        // has to outlive its task; waitFor finishes each task while it is still in scope. Text and
        // numbers come by value and stay valid in the frame.
        const SmsSender fake = [&](QString text,
                                   QStringList numbers) -> QCoro::Task<ApiResult<bool>> {
            ++calls;
            sentText = text;
            sentTo = numbers;
            co_return refuse ? ApiResultFailure<bool>(u"gateway down"_s)
                             : ApiResultData<bool>(true);
        };
        // The log is shared by the process, so entries of earlier tests are cleared before its
        // content is searched.
        AppLogger::instance().clearHistory();
        ApiResult<bool> result = QCoro::waitFor(sendDocumentSms(settings, doc, c, fake));
        QVERIFY(apiResultHasNoError(result));
        QCOMPARE(calls, 1);
        QCOMPARE(sentTo, QStringList {c.mobile});
        QCOMPARE(sentText, fillDocSmsTemplate(settings, doc, c));
        // The history is read anew on each call, so the checks see the entries present at that
        // moment.
        const auto logged = [] {
            QString all;
            for (const LogEntry &e : AppLogger::instance().history())
                all += e.message + u'\n';
            return all;
        };
        QVERIFY(logged().contains(u"57"_s));
        QVERIFY(!logged().contains(c.name));
        QVERIFY(!logged().contains(c.mobile));
        QVERIFY(!logged().contains(formatAmount(1500)));

        refuse = true;
        result = QCoro::waitFor(sendDocumentSms(settings, doc, c, fake));
        QVERIFY(!apiResultHasNoError(result));
        // The count goes from 1 to 2 and no further, which shows that a refusal is not tried
        // again.
        QCOMPARE(calls, 2);
        // No number: nothing handed over.
        c.mobile.clear();
        // The fake would still refuse, so the failure alone proves little; it is the count staying
        // at 2 that shows the sender was not reached.
        result = QCoro::waitFor(sendDocumentSms(settings, doc, c, fake));
        QVERIFY(!apiResultHasNoError(result));
        QCOMPARE(calls, 2);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code is
// included below, after the full definition it needs.
QTEST_MAIN(TestDocSides)
#include "test_doc_sides.moc"
