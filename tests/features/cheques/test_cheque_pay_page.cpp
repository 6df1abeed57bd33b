// The paid-cheque form against the development server, driven by keys: the refusals in their
// order (customer, bank account, amount) with nothing sent, a cheque to Shirin Bakery on the
// Sepah account created, reopened by id and collected, the amount and bank account locked once
// collected, and the screenshots under both profiles.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/field_repositories.h"
#include "core/language_profile.h"
#include "features/cheques/cheque_pay_page.h"
#include "features/cheques/cheque_states.h"
#include "models/account_doc.h"
#include "widgets/amount_field.h"
#include "widgets/icon_text_tile.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using S = LastactCheqeType;

// Builds a cashier who may read, create and update paid cheques, and delete them only on request.
// The access callback runs after this function has returned, so it holds its own copy of the
// rights. The caller owns the returned fixture, and the cases put it straight into a unique_ptr.
test::FeatureFixture *makeFixture(bool mayDelete = false)
{
    FeatureServices services;
    QList<std::pair<TransType, Act>> rights {{TransType::ChequePay, Act::Read},
                                             {TransType::ChequePay, Act::Create},
                                             {TransType::ChequePay, Act::Update}};
    if (mayDelete)
        rights.append({TransType::ChequePay, Act::Delete});
    services.userAccess = [rights] { return test::accessOf(u"fa"_s, AppRoles::CASHER, rights); };
    return new test::FeatureFixture(services, 700);
}

// Looks the cheque up among the rows the server holds, not in the form's state. An unknown id
// gives an empty object, whose fields read as 0, so the result can be polled until a write arrives
// and can also prove a removal.
QJsonObject serverCheque(const test::PeerServer &peer, qint64 id)
{
    for (const QJsonValue &row : test::serverRows(peer, u"cheques.pays"_s))
        if (row.toObject().value(u"id"_s).toInteger() == id)
            return row.toObject();
    return {};
}

} // namespace

// Every case drives a real page and then compares two sides: what the form's state holds and what
// the server stored. Requests finish later than the click that starts them, so results are awaited
// with the QTRY macros. One server serves the whole run, and its database is renewed before each
// case.
class TestChequePayPage : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    // The server has to be up before the first init() renews its database. If it fails to start,
    // Qt Test runs none of the cases.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    void init() { m_server.freshDatabase(); }

    void createdThenCollected()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = f->show(new ChequePayPage(f->context(), std::nullopt));
        std::optional<Customer> customer;
        // The picker reads the variable above by reference at the time it is called. The same
        // picker can thus first act as closed without a choice and later return the bakery, once
        // the variable is filled.
        page->setCustomerPicker([&customer](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            co_return customer;
        });
        Account sepah;
        sepah.id = 1102001;
        sepah.name = u"Sepah account"_s;
        page->setAccountPicker([sepah](QWidget *, AccountPickerNotifier *)
                                   -> QCoro::Task<std::optional<Account>> { co_return sepah; });
        QVERIFY(!page->stateField()->isEnabled());
        QCOMPARE(page->state().cheque->serial, u"0"_s);

        // No customer chosen: the picker, closed without one, sends nothing.
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing may be sent
        // The abandoned choice must leave the form without a customer.
        QCOMPARE(page->state().cheque->customerRef, 0);
        customer = Customer();
        customer->id = 5;
        customer->name = u"Shirin Bakery"_s;
        // The picker now answers, so this press gets past the customer and stops at the next
        // missing item, the bank account.
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(page->messageLabel()->text(), chequeBankAccountText());
        QTest::mouseClick(page->bankAccountLine(), Qt::LeftButton);
        // The chosen account has the id 1102001, but the cheque refers to the bank account as 1.
        // The same 1 is expected in the server's row later.
        QTRY_COMPARE(page->state().cheque->accountRef, 1);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(page->messageLabel()->text(), chequeAmountText());
        // Three presses of Save have been refused by now, and none may have led to a create
        // request.
        QCOMPARE(m_server.peer.requestCount(u"chequePayCreate"_s), 0);

        page->state().cheque->amount = 750000;
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // A new cheque has id 0, so a positive id shows that the server's answer has reached the
        // form. The id is kept in a variable because the form is blanked further down.
        QTRY_VERIFY(!page->isWriting() && page->state().cheque->id > 0);
        const qint64 id = page->state().cheque->id;
        QTRY_COMPARE(page->messageLabel()->text(), chequeOrderIdText(id));
        QCOMPARE(serverCheque(m_server.peer, id).value(u"accountRef"_s).toInt(), 1);
        QCOMPARE(serverCheque(m_server.peer, id).value(u"customerRef"_s).toInt(), 5);

        // Collected: the amount and the bank account are locked at once, the recorded state
        // stays first.
        QCOMPARE(page->stateField()->count(), 4);
        // This changes only the form; the server learns of it with the next Save. The locks must
        // therefore follow the chosen state and not wait for the recorded one.
        page->chooseState(S::Recovered4Pay);
        QVERIFY(page->amountField()->isReadOnly());
        QVERIFY(!page->bankAccountLine()->isEnabled());
        QCOMPARE(page->stateField()->itemData(0).toInt(), int(S::Payment3Pay));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(serverCheque(m_server.peer, id).value(u"lastActRef"_s).toInt(), 4);
        // The server's row can change before the form has its answer. The choices are rebuilt from
        // the new recorded state, four before and two now, so they are counted after the write has
        // ended.
        QTRY_VERIFY(!page->isWriting());
        QCOMPARE(page->stateField()->count(), 2);

        // A new form shows the stored cheque by its id.
        QTest::mouseClick(page->findChild<QPushButton *>(u"add"_s), Qt::LeftButton);
        // Waits for the blank form first; otherwise the old id would still be showing, and the
        // check after reopening would prove nothing.
        QTRY_COMPARE(page->state().cheque->id, 0);
        page->idField()->setText(QString::number(id));
        QTest::keyClick(page->idField(), Qt::Key_Return);
        QTRY_COMPARE(page->state().cheque->id, id);
        QVERIFY(page->amountField()->isReadOnly());
    }

    // A copy is a new cheque of the same customer, serial and state with no amount; a removal
    // needs the Delete right, and once done the form shows a new blank cheque and stays.
    void copyAndDelete()
    {
        ChequePay c = initChequePay();
        c.serial = u"P-9"_s;
        c.customerRef = 5;
        c.accountRef = 1;
        c.amount = 300;
        // Created through the repository and not through the form. Both rounds below work on this
        // one cheque, so the round without the right must come first: the second one removes it.
        const qint64 id = QCoro::waitFor(ChequePayRepository().create(c)).data()->id;
        for (bool mayDelete : {false, true}) {
            std::unique_ptr<test::FeatureFixture> f(makeFixture(mayDelete));
            auto *page = f->show(new ChequePayPage(f->context(), id));
            // Answers yes without a dialog, which leaves the right as the only thing that can stop
            // the removal.
            page->setDeleteConfirmation([]() -> QCoro::Task<bool> { co_return true; });
            QTRY_VERIFY(page->state().cheque && page->state().cheque->id == id);
            QVERIFY(page->copyButton()->isVisible() && page->deleteButton()->isVisible());
            if (!mayDelete) {
                QTest::mouseClick(page->copyButton(), Qt::LeftButton);
                // Taken as a copy, because openById below replaces the cheque in the page's state.
                const ChequePay copy = *page->state().cheque;
                QCOMPARE(copy.id, 0);
                QCOMPARE(copy.amount, 0.0);
                QCOMPARE(copy.serial, u"P-9"_s);
                QCOMPARE(copy.customerRef, 5);
                QCOMPARE(copy.lastActRef, S::Payment3Pay);
                // The copy has id 0 and is not stored yet, so there is nothing to copy or delete.
                QVERIFY(!page->copyButton()->isVisible() && !page->deleteButton()->isVisible());
                // Back to the stored cheque, so that the press of Delete below is aimed at a
                // cheque that exists.
                page->openById(QString::number(id));
                QTRY_COMPARE(page->state().cheque->id, id);
            }
            QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
            if (!mayDelete) {
                // Without the right the button is still shown; pressing it brings a message and no
                // request.
                QTRY_VERIFY(page->messageLabel()->isVisible());
                QCOMPARE(m_server.peer.requestCount(u"chequePayRemove"_s), 0);
                continue;
            }
            QTRY_COMPARE(m_server.peer.requestCount(u"chequePayRemove"_s), 1);
            QTRY_COMPARE(page->state().cheque->id, 0);
            QCOMPARE(page->state().cheque->serial, u"0"_s);
            QVERIFY(serverCheque(m_server.peer, id).isEmpty());
        }
    }

    void screenshots()
    {
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            // Set before the fixture and the page are made, so that the page is built in that
            // language.
            test::useProfile(code);
            std::unique_ptr<test::FeatureFixture> f(makeFixture());
            f->window->resize(700, 1000);
            auto *page = f->show(new ChequePayPage(f->context(), std::nullopt));
            // Lets pending events run before the window is grabbed. The edition code in the file
            // name keeps the two pictures apart.
            test::letTurnsPass();
            QVERIFY(f->window->grab().save(
                test::screenshotPath(u"cheque_pay_new_"_s + currentProfile().editionCode)));
            (void)page;
        }
        test::useProfile(u"fa"_s);
    }
};

QTEST_MAIN(TestChequePayPage)
#include "test_cheque_pay_page.moc"
