// Documents a stored settlement holds, against the development server. Removed, a document's
// line leaves the settlement and its sums, as when it goes from a document list, which saves no
// settlement. Changed, a document keeps the journal lines it had, so that the settlement
// screen's update finds the line it holds and the saved sums follow the new amount.

#include "../../api/repository_fixture.h"
#include "../../support/awaited.h"

#include "api/accounting_repositories.h"
#include "api/error_decoding.h"
#include "api/field_repositories.h"
#include "api/local_record_stores.h"
#include "features/cheques/cheque_states.h"
#include "features/cheques/settlements/settlement_commands.h"
#include "features/finance/documents/doc_save.h"
#include "features/finance/documents/doc_sides.h"
#include "features/settlement_state.h"
#include "models/person_account.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using T = TransType;

// The documents a party's settlement holds a line of.
enum class Held { Receipt, Cash, ChequeRec, ChequePay, Expense };

using test::made;
using test::waited;

// The tests rely on this customer's person account starting with a single opening line of 800,
// which openingLine() looks up.
constexpr qint64 customer = 4;

// Each call builds a new repository on a new store, so no repository object is kept from one step
// to the next.
SettlementRepository settlements()
{
    return SettlementRepository(std::make_shared<LocalSettleStore>());
}
DocRepository documents()
{
    return DocRepository(std::make_shared<LocalDocStore>());
}

// A cash receipt document of the customer into the main cash box, as its form sends it.
Doc receiptDoc(double amount)
{
    Account person = createAccount(personAccountId(customer), u"Cab"_s);
    person.codingRef = 1103;
    person.refID = customer;
    Account box = createAccount(1101001, u"Main cash box"_s);
    box.codingRef = 1101;
    Doc d = initDoc({.type = T::CashRecDoc});
    d.AccountFrom = person;
    d.AccountTo = box;
    d.accountFromRef = person.id;
    d.accountToRef = box.id;
    // Each side names its account both as a whole and by id, matching AccountFrom/accountFromRef
    // and AccountTo/accountToRef above. Change a side in all of these places together.
    d.from = createTrans({.type = T::CashRecDoc,
                          .account = person,
                          .accountRef = person.id,
                          .codingRef = 1103,
                          .currencyRef = 1});
    d.to = createTrans({.type = T::CashRecDoc,
                        .account = box,
                        .accountRef = box.id,
                        .codingRef = 1101,
                        .currencyRef = 1});
    // The two lines above carry no amount; docWithAmount() sets it before prepareDocSave() turns
    // the document into what is sent.
    return prepareDocSave(docWithAmount(d, amount), {}, {}, DateTime::currentDateTime()).doc;
}

// One document of each kind, made, changed and removed through its repository; its lines as
// the settlement screen reads them after a save.
struct Document
{
    // The kind is fixed here and picks which one of the record members is used; the others stay as
    // constructed. make() has to run before change(), remove(), lines() or partyLine(), since
    // these work from the record it stored.
    explicit Document(Held h)
        : held(h)
    {
    }
    Held held;
    Doc doc;
    Cash cash;
    ChequeRec rec;
    ChequePay pay;
    InOut inout;

    void make(double amount)
    {
        switch (held) {
        case Held::Receipt:
            // The server's answer replaces the local record in each case, because the later calls
            // need the id it carries.
            doc = made(waited(documents().create(receiptDoc(amount))), "receipt");
            break;
        case Held::Cash:
            cash.date = DateTime::currentDateTime();
            // True makes this a receipt, which is why lines() asks for T::CashRec.
            cash.type = true;
            cash.amount = amount;
            cash.customerRef = customer;
            cash.cashboxRef = 1;
            cash.currencyRef = 1;
            cash = made(waited(CashRemoteSource().create(cash)), "cash receipt");
            break;
        case Held::ChequeRec:
            rec = initChequeRec();
            rec.serial = u"R-1"_s;
            rec.customerRef = customer;
            rec.amount = amount;
            rec = made(waited(ChequeRecRepository().create(rec)), "received cheque");
            break;
        case Held::ChequePay:
            pay = initChequePay();
            pay.serial = u"P-1"_s;
            pay.customerRef = customer;
            pay.accountRef = 1;
            pay.amount = amount;
            pay = made(waited(ChequePayRepository().create(pay)), "paid cheque");
            break;
        case Held::Expense:
            inout.date = DateTime::currentDateTime();
            // False makes this an expense, which is why lines() asks for T::Outgo.
            inout.type = false;
            inout.subRef = 7301;
            inout.customerRef = customer;
            inout.currencyRef = 1;
            inout.amount = amount;
            inout = made(waited(InOutRepository().create(inout)), "expense");
            break;
        }
    }

    void change(double amount)
    {
        switch (held) {
        case Held::Receipt:
            // The update starts from the stored document, not from a new receiptDoc(), so the id
            // and the lines already filed go back with the new amount.
            doc = made(waited(documents().update(docWithAmount(doc, amount))), "receipt");
            break;
        case Held::Cash:
            cash.amount = amount;
            cash = made(waited(CashRemoteSource().update(cash)), "cash receipt");
            break;
        case Held::ChequeRec:
            rec.amount = amount;
            rec = made(waited(ChequeRecRepository().update(rec)), "received cheque");
            break;
        case Held::ChequePay:
            pay.amount = amount;
            pay = made(waited(ChequePayRepository().update(pay)), "paid cheque");
            break;
        case Held::Expense:
            inout.amount = amount;
            inout = made(waited(InOutRepository().update(inout)), "expense");
            break;
        }
    }

    // Success is judged by whether the answer holds data, so a refusal gives false and the
    // caller's QVERIFY fails. The record members keep their values afterwards.
    bool remove() const
    {
        switch (held) {
        case Held::Receipt:
            return waited(documents().remove(doc.id)).data().has_value();
        case Held::Cash:
            return waited(CashRemoteSource().remove(cash.id)).data().has_value();
        case Held::ChequeRec:
            return waited(ChequeRecRepository().remove(rec)).data().has_value();
        case Held::ChequePay:
            return waited(ChequePayRepository().remove(pay)).data().has_value();
        case Held::Expense:
            return waited(InOutRepository().remove(inout)).data().has_value();
        }
        // Each kind returns in the switch; this only gives the function a result for a value
        // outside the enumeration.
        return false;
    }

    // A receipt document carries its lines in its last saved answer. The other kinds hold none, so
    // each call asks the server again and sees the state after the latest change.
    QList<Trans> lines() const
    {
        if (held == Held::Receipt)
            return doc.items;
        TransListFilter filter;
        // The type goes with the id because cash records, cheques and expenses are separate
        // records whose ids may be equal.
        filter.typerefs = {held == Held::Cash            ? T::CashRec
                               : held == Held::ChequeRec ? T::ChequeRec
                               : held == Held::ChequePay ? T::ChequePay
                                                         : T::Outgo};
        filter.idRef = held == Held::Cash ? cash.id
            : held == Held::ChequeRec     ? rec.id
            : held == Held::ChequePay     ? pay.id
                                          : inout.id;
        // A coding condition left in the filter could drop the line on one of the sides, and
        // partyLine() might then find nothing.
        filter.codingRef.reset();
        filter.codingRefNot.reset();
        filter.codingRefNots.clear();
        return made(waited(TransRepository().list(filter)), "lines");
    }

    // The line on the customer's account.
    Trans partyLine() const
    {
        // Only the line's account is cut to nine characters, as it may have a currency digit after
        // the person's number: 1103000041 still matches 110300004. An account id longer than nine
        // digits from personAccountId() would never match.
        for (const Trans &line : lines())
            if (QString::number(line.accountRef).left(9)
                == QString::number(personAccountId(customer)))
                return line;
        // qFatal ends the whole test program, not just the current row, so no return is needed
        // after it.
        qFatal("no line of the customer");
    }
};

// The customer's opening line: 800 owed.
Trans openingLine()
{
    TransListFilter filter;
    filter.accountRef = personAccountId(customer);
    filter.typerefs = {T::CustomerAccountFirstBalance};
    filter.codingRef.reset();
    filter.codingRefNot.reset();
    filter.codingRefNots.clear();
    const QList<Trans> lines = made(waited(TransRepository().list(filter)), "opening line");
    // With more than one line the expected 800 would be ambiguous, so any count but one stops the
    // run. The cast makes the size fit %lld on every platform.
    if (lines.size() != 1)
        qFatal("%lld opening lines", qint64(lines.size()));
    return lines.first();
}

// Creates a settlement of the given lines and returns it as read back by id, so the tests compare
// with what the server stored and not with the answer to the create.
Settle stored(const QList<Trans> &lines)
{
    Settle s = createSettle({.type = T::Settlement});
    // Rows count from 1 in the order given, and the header reference is 0 because the settlement
    // has no id yet.
    for (const Trans &line : lines)
        s.items.append(settleItemFromTrans(line, s.items.size() + 1, 0, 0));
    const Settle saved = made(waited(settlements().create(s)), "settlement");
    return made(waited(settlements().get(saved.id)), "settlement");
}

// Both tests take their rows from here, so a new kind in Held needs a row here as well as a case
// in each switch of Document.
void addRows()
{
    QTest::addColumn<Held>("held");
    QTest::newRow("cash receipt document") << Held::Receipt;
    QTest::newRow("cash record") << Held::Cash;
    QTest::newRow("received cheque") << Held::ChequeRec;
    QTest::newRow("paid cheque") << Held::ChequePay;
    QTest::newRow("expense") << Held::Expense;
}

} // namespace

// Lets QTest carry Held in a data column. The macro specialises a Qt template, so it has to stand
// at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Held)

class TestSettledDocuments : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    // A failure here makes QTest skip the tests, as none can run without the server.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText())); }
    // Runs before each data row, so the fixed cheque serials and the opening balance do not meet
    // leftovers of the row before.
    void init() { m_server.freshDatabase(); }
    void cleanupTestCase() { closeLocalDatabase(); }

    // A settlement of the customer's opening line (800 owed) and a document's line: with the
    // document gone, the opening line alone and its sums.
    void aRemovedDocumentLeavesTheSettlement_data() { addRows(); }
    void aRemovedDocumentLeavesTheSettlement()
    {
        QFETCH(Held, held);
        const Trans opening = openingLine();
        QCOMPARE(opening.debtor, 800.0);
        Document document(held);
        document.make(250);
        const Settle before = stored({opening, document.partyLine()});
        QCOMPARE(before.items.size(), 2);
        // The two sums are added because the side the document falls on depends on its kind: 800 +
        // 250 = 1050 either way.
        QCOMPARE(before.sumDebtor + before.sumCreditor, 1050.0);

        QVERIFY(document.remove());
        // The test saves no settlement after the removal; reading it again shows what removing the
        // document alone did to it.
        const Settle after = made(waited(settlements().get(before.id)), "settlement");
        QCOMPARE(after.items.size(), 1);
        QCOMPARE(after.items.first().trans.id, opening.id);
        QCOMPARE(after.sumDebtor, 800.0);
        // Together with the 800 above, this shows the 250 gone whichever side it was on.
        QCOMPARE(after.sumCreditor, 0.0);
    }

    // A document of 300 that the settlement holds, changed to 450: the screen's update replaces
    // the held line by the changed one and saves; the settlement then holds that journal line
    // at 450.
    void aChangedDocumentKeepsItsLine_data() { addRows(); }
    void aChangedDocumentKeepsItsLine()
    {
        QFETCH(Held, held);
        Document document(held);
        document.make(300);
        const Trans held300 = document.partyLine();
        const Settle before = stored({held300});

        document.change(450);
        const QList<Trans> lines = document.lines();
        const Trans line = document.partyLine();
        QCOMPARE(line.debtor + line.creditor, 450.0);
        SettlementNotifier edited;
        // The state set here was read before the change, so its item still shows 300, as on a
        // screen left open while the document is edited.
        edited.set(before);
        QVERIFY(applySavedDocument(edited, ActionType::UPDATE, line, lines));
        made(waited(settlements().update(edited.state())), "saved settlement");

        const Settle after = made(waited(settlements().get(before.id)), "settlement");
        // One item means the changed line replaced the held one; an appended line would make two.
        QCOMPARE(after.items.size(), 1);
        QCOMPARE(after.items.first().trans.id, line.id);
        QCOMPARE(after.items.first().trans.debtor + after.items.first().trans.creditor, 450.0);
        // The sums are compared side by side with the changed line, so an amount of 450 saved on
        // the wrong side fails too.
        QCOMPARE(after.sumDebtor, line.debtor);
        QCOMPARE(after.sumCreditor, line.creditor);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included at
// its end.
QTEST_MAIN(TestSettledDocuments)
#include "test_settled_documents.moc"
