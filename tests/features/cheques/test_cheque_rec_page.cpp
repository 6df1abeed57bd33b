// The received-cheque form against the development server, driven by keys: a new cheque with
// its account number as typed, the load by id, the state moved to "cashed" with its cash box,
// the refusals that send nothing (no amount, no cash box, no person, a short account, no
// server), the fields that refuse letters, and the screenshots under both profiles.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/field_repositories.h"
#include "api/repository_rule.h"
#include "core/language_profile.h"
#include "features/cheques/cheque_rec_page.h"
#include "features/cheques/cheque_states.h"
#include "models/account_doc.h"
#include "widgets/amount_field.h"
#include "widgets/icon_text_tile.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

using S = LastactCheqeType;

// Drives the received-cheque form with key and mouse events and compares three things after each
// step: the widgets, the cheque in page->state(), and the rows and request counts of the
// development server. One server serves the whole class, and init() gives each test function and
// data row a fresh database. makeFixture() builds the user's rights, and each test builds its own
// page on the result and puts coroutines in place of the pickers and the delete question. The
// language profile is global: "fa" is the resting value, so a test that changes it has to bring it
// back.
test::FeatureFixture *makeFixture(bool full = true, bool mayDelete = false)
{
    FeatureServices services;
    // These three rights are held in every case. Without the FULL entry below, the user can still
    // open and save a cheque, but the customer and the money-side lines are hidden, which
    // surrenderNeedsAPerson() relies on.
    QList<std::pair<TransType, Act>> rights {{TransType::ChequeRec, Act::Read},
                                             {TransType::ChequeRec, Act::Create},
                                             {TransType::ChequeRec, Act::Update}};
    if (full)
        rights.append({TransType::ChequeRec, Act::FULL});
    if (mayDelete)
        rights.append({TransType::ChequeRec, Act::Delete});
    // The list is captured by value because the fixture calls the lambda after this function has
    // returned.
    services.userAccess = [rights] { return test::accessOf(u"fa"_s, AppRoles::CASHER, rights); };
    // The caller owns the result; the tests put it in a unique_ptr at once.
    return new test::FeatureFixture(services, 700);
}

Customer customer(qint64 id, const QString &name)
{
    Customer c;
    c.id = id;
    c.name = name;
    return c;
}

// The id matters to the form, which derives the cash-box reference from it: 1101001 gives
// reference 1, while the four digits of 1101 give none and are refused.
Account account(qint64 id, const QString &name)
{
    Account a;
    a.id = id;
    a.name = name;
    return a;
}

// Selecting everything first makes the keys replace the old text. The text goes in as key events,
// so the field's input rules apply, which setText() would pass by: "0012-34x5678" arrives as
// "0012-345678".
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Scans the server's rows for the id and returns an empty object when none has it. copyAndDelete()
// reads that empty object as proof that the row is gone.
QJsonObject serverCheque(const test::PeerServer &peer, qint64 id)
{
    for (const QJsonValue &row : test::serverRows(peer, u"cheques.recs"_s))
        if (row.toObject().value(u"id"_s).toInteger() == id)
            return row.toObject();
    return {};
}

} // namespace

class TestChequeRecPage : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    // When this fails, Qt Test runs none of the test functions, so they can take a running server
    // for granted.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
    }
    void init() { m_server.freshDatabase(); }

    // The bank follows the first digits of the account number while at most six are typed; a
    // bank written by hand then stays. The prefixes are the Persian edition's banks'.
    void bankFollowsTheFirstDigits_data()
    {
        // The profile is a column because the prefixes apply to one edition only: 603799 names a
        // bank under "fa" and leaves the field empty under "en".
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("bank");
        QTest::newRow("a whole prefix") << u"fa"_s << u"603799"_s << u"بانک ملی ایران"_s;
        QTest::newRow("in Persian digits") << u"fa"_s << u"۶۱۰۴۳۳"_s << u"بانک ملت"_s;
        QTest::newRow("enough digits to tell") << u"fa"_s << u"62198"_s << u"بانک سامان"_s;
        QTest::newRow("several banks begin so") << u"fa"_s << u"6037"_s << QString();
        QTest::newRow("no bank begins so") << u"fa"_s << u"0012-34"_s << QString();
        QTest::newRow("Kurdish edition") << u"en"_s << u"603799"_s << QString();
    }
    void bankFollowsTheFirstDigits()
    {
        QFETCH(QString, profile);
        QFETCH(QString, typed);
        QFETCH(QString, bank);
        test::useProfile(profile);
        // A failed QCOMPARE returns from the function at once; the guard brings "fa" back on that
        // path too.
        const auto restore = qScopeGuard([] { test::useProfile(u"fa"_s); });
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = f->show(new ChequeRecPage(f->context(), std::nullopt));
        QLineEdit *number = page->field(u"accountNumber"_s);
        // Sends each character as the text of a key event. QTest::keyClicks() reduces its
        // characters to Latin-1 and would lose the Persian digits of the second row. Nothing is
        // selected first, so repeated calls append.
        const auto type = [number](const QString &text) {
            number->setFocus();
            for (const QChar c : text)
                QTest::sendKeyEvent(QTest::Click, number, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        };
        type(typed);
        QCOMPARE(page->field(u"bankName"_s)->text(), bank);
        // Past six characters the number decides nothing: a bank written by hand stays.
        type(u"1"_s.repeated(qMax(0, 6 - int(number->text().size()))));
        // The number has at least six characters by now: "6037" was padded with two 1s, "62198"
        // with one, and "0012-34" with none, since it has seven and qMax stops at 0. The digits
        // typed next therefore go past the limit.
        page->field(u"bankName"_s)->setText(u"Melli"_s);
        type(u"234"_s);
        QCOMPARE(page->field(u"bankName"_s)->text(), u"Melli"_s);
    }

    // Recorded, reopened by id, cashed into the main cash box: what the server holds.
    void recordedThenCashed()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = f->show(new ChequeRecPage(f->context(), std::nullopt));
        // Both pickers are replaced by coroutines that answer without a dialog, so a click on the
        // line is enough to choose.
        page->setCustomerPicker([](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            co_return customer(4, u"Cab Traders"_s);
        });
        // The account picker captures this variable by reference. Assigning to it later changes
        // what the next click picks, without setting a new picker.
        std::optional<Account> picked = account(1101001, u"Main cash box"_s);
        page->setAccountPicker([&picked](QWidget *, AccountPickerNotifier *)
                                   -> QCoro::Task<std::optional<Account>> { co_return picked; });
        QVERIFY(!page->stateField()->isEnabled());
        QVERIFY(!page->cashboxLine()->isVisible());

        // Letters never reach the account number; dashes and leading zeros stay.
        typeInto(page->field(u"accountNumber"_s), u"0012-34x5678"_s);
        QCOMPARE(page->field(u"accountNumber"_s)->text(), u"0012-345678"_s);
        typeInto(page->field(u"serial"_s), u"A-1045"_s);
        typeInto(page->field(u"bankName"_s), u"Melli"_s);

        // Without an amount nothing is sent.
        QTest::mouseClick(page->customerField(), Qt::LeftButton);
        // The picker is a coroutine, so its result is waited for rather than read straight after
        // the click.
        QTRY_VERIFY(page->customerField()->label().contains(u"Cab Traders"_s));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(page->messageLabel()->text(), chequeAmountText());
        // The customer is chosen by now, so the amount is what stops the save, and the form
        // refuses before anything reaches the server.
        QCOMPARE(m_server.peer.requestCount(u"ChequerecCreate"_s), 0);

        // The amount goes into the cheque as well as the field, so the save below does not depend
        // on the field passing it on.
        page->state().cheque->amount = 5000000;
        page->amountField()->setValue(5000000);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // An id of 0 marks a cheque that is not stored yet. Both conditions are needed: the write
        // has ended, and it brought an id.
        QTRY_VERIFY(!page->isWriting() && page->state().cheque->id > 0);
        const qint64 id = page->state().cheque->id;
        QTRY_VERIFY(page->messageLabel()->text().contains(chequeOrderIdText(id)));
        QJsonObject stored = serverCheque(m_server.peer, id);
        // The number is kept as text; as a numeric value it would lose its leading zeros and its
        // dash.
        QCOMPARE(stored.value(u"accountNumber"_s).toString(), u"0012-345678"_s);
        QCOMPARE(stored.value(u"customerRef"_s).toInt(), 4);
        QCOMPARE(stored.value(u"amount"_s).toDouble(), 5000000.0);
        QCOMPARE(stored.value(u"lastActRef"_s).toInt(), 7);

        // Opened by id from a new form: once, and not again for the same text.
        QTest::mouseClick(page->findChild<QPushButton *>(u"add"_s), Qt::LeftButton);
        QTRY_COMPARE(page->state().cheque->id, 0);
        // Loads are counted from here, so the checks below hold whatever number was started
        // before.
        const int loads = page->loadsStarted();
        typeInto(page->idField(), u"abc"_s);
        QCOMPARE(page->idField()->text(), QString());
        typeInto(page->idField(), QString::number(id));
        QTest::keyClick(page->idField(), Qt::Key_Return);
        QTRY_COMPARE(page->state().cheque->id, id);
        QCOMPARE(page->loadsStarted(), loads + 1);
        QTest::keyClick(page->idField(), Qt::Key_Return);
        QCOMPARE(page->loadsStarted(), loads + 1);
        QCOMPARE(page->field(u"accountNumber"_s)->text(), u"0012-345678"_s);

        // Eight states offered; "cashed" shows the cash-box line and locks the amount.
        QVERIFY(page->stateField()->isEnabled());
        QCOMPARE(page->stateField()->count(), 8);
        page->chooseState(S::Cashed8Rec);
        QVERIFY(page->cashboxLine()->isVisible());
        QVERIFY(page->amountField()->isReadOnly());
        // The choices still begin with "received" after "cashed" was chosen: the list follows the
        // state the cheque was stored with, not the pending choice.
        QCOMPARE(page->stateField()->itemData(0).toInt(), int(S::Rec7Rec));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(page->messageLabel()->text(), chequeCashboxText());
        QCOMPARE(m_server.peer.requestCount(u"ChequerecUpdate"_s), 0);

        // An account of four digits gives no reference: refused, nothing kept.
        picked = account(1101, u"Cash"_s);
        QTest::mouseClick(page->cashboxLine(), Qt::LeftButton);
        // The cash-box refusal may still be on screen, so waiting for a visible message alone
        // could succeed too early. The text has to differ from the old one.
        QTRY_VERIFY(page->messageLabel()->isVisible()
                    && page->messageLabel()->text() != chequeCashboxText());
        QVERIFY(!page->state().cheque->cashboxRef);

        picked = account(1101001, u"Main cash box"_s);
        QTest::mouseClick(page->cashboxLine(), Qt::LeftButton);
        // value_or(0) gives the wait something to compare while the reference is still unset.
        QTRY_COMPARE(page->state().cheque->cashboxRef.value_or(0), 1);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server.peer.requestCount(u"ChequerecUpdate"_s), 1);
        // The request can be counted before its answer has been handled; the row is read only
        // after the write has ended.
        QTRY_VERIFY(!page->isWriting());
        stored = serverCheque(m_server.peer, id);
        QCOMPARE(stored.value(u"lastActRef"_s).toInt(), 8);
        QCOMPARE(stored.value(u"cashboxRef"_s).toInt(), 1);
        QCOMPARE(page->stateField()->count(), 2); // cashed offers itself and a refund
    }

    // A surrender without a person is refused and nothing is sent; a user without full access
    // sees no customer and no money-side line.
    void surrenderNeedsAPerson()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = f->show(new ChequeRecPage(f->context(), std::nullopt));
        // Customer and amount are filled in, so the missing person is the one thing left to
        // refuse.
        ChequeRec c = initChequeRec(77);
        c.customerRef = 4;
        c.amount = 10;
        page->showCheque(c);
        page->chooseState(S::SurrenderToBuyer11Rec);
        QVERIFY(page->personLine()->isVisible());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(page->messageLabel()->text(), chequeCustomerText());
        QCOMPARE(m_server.peer.requestCount(u"ChequerecUpdate"_s), 0);

        // The same cheque for a user without the FULL right. "Cashed" shows the cash-box line to a
        // full user, as recordedThenCashed() checks, so its absence here comes from the rights.
        std::unique_ptr<test::FeatureFixture> g(makeFixture(false));
        auto *limited = g->show(new ChequeRecPage(g->context(), std::nullopt));
        limited->showCheque(c);
        limited->chooseState(S::Cashed8Rec);
        QVERIFY(!limited->customerField()->isVisible());
        QVERIFY(!limited->cashboxLine()->isVisible());
    }

    // Without the server the save is refused with the connection text, in every mode, and the
    // form keeps what was typed.
    void refusedWithoutTheServer_data()
    {
        // The mode travels as an int and is cast back to WorkMode in the test.
        QTest::addColumn<int>("mode");
        QTest::newRow("online") << int(WorkMode::Online);
        QTest::newRow("both") << int(WorkMode::Both);
        QTest::newRow("offline") << int(WorkMode::Offline);
    }
    void refusedWithoutTheServer()
    {
        QFETCH(int, mode);
        m_server.setRoad(WorkMode(mode), false);
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = f->show(new ChequeRecPage(f->context(), std::nullopt));
        // The cheque has a customer and an amount and so passes the form's own checks; what
        // refuses it is the connection.
        ChequeRec c = initChequeRec();
        c.customerRef = 4;
        c.customername = u"Cab Traders"_s;
        c.amount = 5000000;
        page->showCheque(c);
        // Typed after showCheque(), so the later comparison is about the user's input and not
        // about the cheque handed in.
        typeInto(page->field(u"accountNumber"_s), u"0012-345678"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(page->messageLabel()->text(), connectionRefusalText().str());
        QCOMPARE(page->field(u"accountNumber"_s)->text(), u"0012-345678"_s);
        QCOMPARE(page->state().cheque->id, 0);
        // The setting belongs to the shared server, so it is put back for the tests that follow.
        m_server.setRoad(WorkMode::Online, true);
        QCOMPARE(m_server.peer.requestCount(u"ChequerecCreate"_s), 0);
    }

    // A copy is a new cheque of the same customer, serial and state with no amount; a removal
    // needs the Delete right, and once done the form shows a new blank cheque and stays.
    void copyAndDelete()
    {
        ChequeRec c = initChequeRec();
        c.serial = u"S-9"_s;
        c.customerRef = 4;
        c.amount = 300;
        // Stored through the repository, which gives the page an id to open. QCoro::waitFor() runs
        // an event loop until the task is done.
        const qint64 id = QCoro::waitFor(ChequeRecRepository().create(c)).data()->id;
        // The order matters: the round without the right leaves the cheque in place, and the
        // second round removes the same one.
        for (bool mayDelete : {false, true}) {
            std::unique_ptr<test::FeatureFixture> f(makeFixture(true, mayDelete));
            auto *page = f->show(new ChequeRecPage(f->context(), id));
            // The question is always answered with yes, so the refusal in the first round can only
            // come from the missing right.
            page->setDeleteConfirmation([]() -> QCoro::Task<bool> { co_return true; });
            // The cheque is unset until the load by id has finished, hence the test before it is
            // dereferenced.
            QTRY_VERIFY(page->state().cheque && page->state().cheque->id == id);
            QVERIFY(page->copyButton()->isVisible() && page->deleteButton()->isVisible());
            if (!mayDelete) {
                QTest::mouseClick(page->copyButton(), Qt::LeftButton);
                // Read straight after the click: the copy is made in the form, without waiting for
                // an answer.
                const ChequeRec copy = *page->state().cheque;
                QCOMPARE(copy.id, 0);
                QCOMPARE(copy.amount, 0.0);
                QCOMPARE(copy.serial, u"S-9"_s);
                QCOMPARE(copy.customerRef, 4);
                QCOMPARE(copy.lastActRef, S::Rec7Rec);
                QVERIFY(!page->deleteButton()->isVisible());
                // The copy has id 0 and nothing to delete, so the stored cheque is opened again
                // before the delete button is pressed.
                page->openById(QString::number(id));
                QTRY_COMPARE(page->state().cheque->id, id);
            }
            QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
            if (!mayDelete) {
                QTRY_VERIFY(page->messageLabel()->isVisible());
                QCOMPARE(m_server.peer.requestCount(u"ChequerecRemove"_s), 0);
                continue;
            }
            // Exactly one over both rounds, since the first sent none.
            QTRY_COMPARE(m_server.peer.requestCount(u"ChequerecRemove"_s), 1);
            QTRY_COMPARE(page->state().cheque->id, 0);
            QCOMPARE(page->state().cheque->serial, u"0"_s);
            QVERIFY(serverCheque(m_server.peer, id).isEmpty());
        }
    }

    // Checks only that the pictures could be saved; their content is for a person to look at. The
    // cheque shown is handed straight to the form and never stored.
    void screenshots()
    {
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            test::useProfile(code);
            std::unique_ptr<test::FeatureFixture> f(makeFixture());
            f->window->resize(700, 1250);
            auto *page = f->show(new ChequeRecPage(f->context(), std::nullopt));
            // Pending events are handled before the grab, so the picture shows the form after its
            // layout.
            test::letTurnsPass();
            QVERIFY(f->window->grab().save(test::screenshotPath(u"cheque_rec_new_"_s + currentProfile().editionCode)));
            ChequeRec c = initChequeRec(12);
            c.customerRef = 4;
            c.customername = u"Cab Traders"_s;
            c.amount = 5000000;
            c.accountNumber = u"0012-345678"_s;
            c.cashboxRef = 1;
            c.cashboxName = u"Main cash box"_s;
            page->showCheque(c);
            page->chooseState(S::Cashed8Rec);
            test::letTurnsPass();
            QVERIFY(f->window->grab().save(test::screenshotPath(u"cheque_rec_cashed_"_s + currentProfile().editionCode)));
        }
        test::useProfile(u"fa"_s);
    }
};

// Supplies main() with the application object. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestChequeRecPage)
#include "test_cheque_rec_page.moc"
