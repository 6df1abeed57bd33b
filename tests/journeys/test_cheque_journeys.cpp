// Received cheques with the program as main starts it: the admin, on a narrow window in the
// Persian edition, opens "Cheque receipts" from the home page, records a cheque from Cab
// Traders with its account number as typed, reopens it by its id, moves it to "cashed" into
// the main cash box through the account list and saves it; with the server stopped a save is
// refused and the form keeps what was typed.

#include "api/field_repositories.h"
#include "api/repository_rule.h"
#include "core/language_profile.h"
#include "desk_steps.h"
#include "features/cheques/cheque_cards.h"
#include "features/cheques/cheque_pay_page.h"
#include "features/cheques/cheque_pay_report.h"
#include "features/cheques/cheque_providers.h"
#include "features/cheques/cheque_rec_page.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/cheques/cheque_states.h"
#include "features/cheques/settlements/settlement_page.h"
#include "features/customers/customer_picker.h"
#include "features/home/home_menu.h"
#include "features/home/home_page.h"
#include "features/routes.h"
#include "journey.h"
#include "selector_steps.h"
#include "test_paths.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/data_grid.h"
#include "widgets/filter_dialog.h"
#include "widgets/icon_text_tile.h"
#include "widgets/report_command_menu.h"
#include "widgets/report_page.h"
#include "widgets/report_view.h"
#include "widgets/selector_list_view.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Sends each character as its own key event with Key_unknown and the character as its text, so
// letters of any script can be typed and a field's input filter sees them one at a time, as from a
// keyboard.
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Selects the whole content and deletes it before typing, since Backspace without the selection
// would take off a single character and the new text would join the old. It does not press Enter;
// a caller that wants the value submitted sends Key_Return itself.
void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

// Null both when no modal window is up and when the active one is of another type, so callers poll
// it until their dialog appears.
template<typename D> D *modal()
{
    return qobject_cast<D *>(QApplication::activeModalWidget());
}

// A QVERIFY that fails in here marks the running test as failed but returns from this helper only,
// so the test goes on after the call. mkpath succeeds too when the folder is already there.
void grab(QWidget *w, const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + u'/' + name + u".png"_s));
}

// Clicks the button, waits up to five seconds for the calculator sheet, then presses its keys one
// by one and accepts it. False means that the sheet never came; true does not prove that the field
// took the number, so callers compare the field's value afterwards.
bool enterOnKeypad(QPushButton *button, const QString &keys)
{
    QTest::mouseClick(button, Qt::LeftButton);
    CalculatorSheet *sheet = nullptr;
    if (!QTest::qWaitFor([&] { return (sheet = modal<CalculatorSheet>()) != nullptr; }, 5000))
        return false;
    // Pressed before the digits so that they start a new number and do not continue one already on
    // the sheet.
    sheet->keypad()->press(u"AC"_s);
    for (const QChar c : keys)
        sheet->keypad()->press(QString(c));
    sheet->accept();
    return true;
}

// Looks the cheque up in the server's own rows, so a check on it does not rely on what the page
// believes it saved. Received cheques are the default; paid ones need the path "cheques.pays".
// With no such id the result is an empty object whose numbers read as 0, which lets a polling
// compare keep trying.
QJsonObject serverCheque(const test::Journey &j, qint64 id,
                         const QString &path = u"cheques.recs"_s)
{
    for (const QJsonValue &v : j.serverRows(path))
        if (v.toObject().value(u"id"_s).toInteger() == id)
            return v.toObject();
    return {};
}

} // namespace

// Each test slot builds its own Journey and signs in afresh; ids, pages and dialogs are handed on
// within a slot, not from one slot to the next.
class TestChequeJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test slot, so the process-wide state is reset before that slot
    // creates its Journey.
    void init() { test::Journey::resetProcessState(); }

    // Follows one cheque by its id through the form, the server's rows, the program's providers
    // and the report. The first form stays on the route stack below the report, so the same page
    // pointer serves again for the refused save at the end.
    void receivedChequeRecordedAndCashed()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.resizeWindow(900, 760));

        QVERIFY(test::tapHomeTile(j, Tr {u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s}));
        ChequeRecPage *page = nullptr;
        QTRY_VERIFY((page = j.pageAs<ChequeRecPage>()) != nullptr);
        // The page can be there before its form is built, and until then the button is null; the
        // fields are touched only after this wait.
        QTRY_VERIFY(page->saveButton() != nullptr);
        // On a new cheque the state cannot be chosen yet; it is changed further down, once the
        // cheque is stored.
        QVERIFY(!page->stateField()->isEnabled());

        QTest::mouseClick(page->customerField(), Qt::LeftButton);
        QVERIFY(pickCustomer(j, u"Cab"_s));
        QTRY_VERIFY(page->customerField()->label().contains(u"Cab Traders"_s));
        QVERIFY(page->amountField()->sheetButton());
        QVERIFY(enterOnKeypad(page->amountField()->sheetButton(), u"5000000"_s));
        QTRY_COMPARE(page->amountField()->value(), 5000000.0);
        // The field drops the letter and keeps digits and hyphen: "0012-3x45678" becomes
        // "0012-345678". The leading zeros must survive, so the number is compared as text here
        // and on the server.
        retype(page->field(u"accountNumber"_s), u"0012-3x45678"_s);
        QCOMPARE(page->field(u"accountNumber"_s)->text(), u"0012-345678"_s);
        retype(page->field(u"serial"_s), u"A-1045"_s);
        retype(page->field(u"bankName"_s), u"Melli"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // A new cheque carries id 0, so an id above 0 shows that the server's answer has reached
        // the form.
        QTRY_VERIFY_WITH_TIMEOUT(page->state().cheque && page->state().cheque->id > 0, 10000);
        const qint64 id = page->state().cheque->id;
        QTRY_COMPARE(page->messageLabel()->text(), chequeOrderIdText(id));
        QCOMPARE(serverCheque(j, id).value(u"accountNumber"_s).toString(), u"0012-345678"_s);
        // 4 is the reference that picking "Cab" must have put on the cheque.
        QCOMPARE(serverCheque(j, id).value(u"customerRef"_s).toInt(), 4);
        // The stored cheque is the program's edited one and its last outcome, an ADD.
        ProviderContainer *scope = j.window()->scope();
        QTRY_COMPARE(scope->read(currentChequeRecEdit).id, id);
        QCOMPARE(scope->read(currentChequeRecResult).actionType, ActionType::ADD);

        // A new form, then the cheque by its id.
        QTest::mouseClick(page->findChild<QPushButton *>(u"add"_s), Qt::LeftButton);
        // The form must be back at id 0 first; otherwise the wait for the id below would pass on
        // the cheque still shown, without any lookup.
        QTRY_COMPARE(page->state().cheque->id, 0);
        retype(page->idField(), QString::number(id));
        QTest::keyClick(page->idField(), Qt::Key_Return);
        QTRY_COMPARE(page->state().cheque->id, id);
        QCOMPARE(page->stateField()->count(), 8);
        // The last outcome turns from ADD to GET, which shows that the cheque was read again and
        // not just left over from the save.
        QTRY_COMPARE(scope->read(currentChequeRecResult).actionType, ActionType::GET);

        // "cashed", into the main cash box.
        const int cashed = page->stateField()->findData(int(LastactCheqeType::Cashed8Rec));
        // findData gives -1 for a missing state, and row 0 would need no key press, so both are
        // ruled out.
        QVERIFY(cashed > 0);
        page->stateField()->setFocus();
        // One Down per row, counted from the first entry: a state at row 3 takes three presses.
        // This holds only while the reopened cheque stands at row 0.
        for (int i = 0; i < cashed; ++i)
            QTest::keyClick(page->stateField(), Qt::Key_Down);
        // The cash box line may be null or hidden until "cashed" is chosen, so both are polled
        // before the click.
        QTRY_VERIFY(page->cashboxLine() && page->cashboxLine()->isVisible());
        QTest::mouseClick(page->cashboxLine(), Qt::LeftButton);
        QVERIFY(test::pickFromSelector(u"Main cash box"_s));
        // The reference is optional; value_or(0) makes an unset one differ from the main cash box,
        // which is 1.
        QTRY_COMPARE(page->state().cheque->cashboxRef.value_or(0), 1);
        grab(j.window(), u"journey_cheque_rec_cashed_fa"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(serverCheque(j, id).value(u"lastActRef"_s).toInt(), 8, 10000);
        QCOMPARE(serverCheque(j, id).value(u"cashboxRef"_s).toInt(), 1);
        // The server's row can change before the page has handled the answer, so the write is
        // awaited before another route covers the form.
        QTRY_VERIFY(!page->isWriting());

        // The received report, through the router: listed under "cashed", alone for its serial.
        pushRoute(*j.window()->router(), routes::chequeRecReport);
        ChequeRecReportPage *report = nullptr;
        QTRY_VERIFY((report = j.pageAs<ChequeRecReportPage>()) != nullptr);
        // At least two rows before filtering, so that narrowing to "cashed" and then to one serial
        // has something to leave out.
        QTRY_VERIFY_WITH_TIMEOUT(report->frame()->loadedRows() >= 2, 10000);
        // The report's list filter is the run's one of received cheques.
        QCOMPARE(&report->listFilter(), scope->read(chequeRecListFilter).get());
        const int cashedRow = report->stateFilter()->findData(int(LastactCheqeType::Cashed8Rec));
        report->stateFilter()->setFocus();
        // Puts the filter on its first row, so that the number of Down presses equals the row of
        // "cashed".
        report->stateFilter()->setCurrentIndex(0);
        for (int i = 0; i < cashedRow; ++i)
            QTest::keyClick(report->stateFilter(), Qt::Key_Down);
        QTRY_VERIFY(!report->frame()->isFetching() && report->frame()->loadedRows() >= 1);
        // The rows of the earlier fetch may still stand when the wait above passes, so this polls
        // until none but cashed cheques are left. It would also hold for an empty list, which is
        // why the cheque itself is looked for next.
        QTRY_VERIFY(std::ranges::all_of(report->state().loaded, [](const ChequeRec &c) {
            return c.lastActRef == LastactCheqeType::Cashed8Rec;
        }));
        QVERIFY(std::ranges::any_of(report->state().loaded,
                                    [id](const ChequeRec &c) { return c.id == id; }));
        retype(report->searchField(), u"A-1045"_s);
        QTest::keyClick(report->searchField(), Qt::Key_Return);
        QTRY_VERIFY(!report->frame()->isFetching() && report->frame()->loadedRows() == 1);
        QCOMPARE(report->state().loaded.first().id, id);
        grab(j.window(), u"journey_cheque_rec_report_fa"_s);

        // "View" shows the same cheque as a card; the filter dialog, cancelled, lists it again.
        QVERIFY(report->frame()->menu()->press(Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}));
        QTRY_VERIFY(report->showsCards());
        QTRY_COMPARE_WITH_TIMEOUT(report->cardWidgets().size(), 1, 10000);
        QCOMPARE(qobject_cast<ChequeCard *>(report->cardWidgets().first())->chequeId(), id);
        // Delivers the layout and other events still queued, so that the picture shows the cards
        // in their final places.
        QCoreApplication::sendPostedEvents();
        grab(j.window(), u"journey_cheque_rec_report_cards_fa"_s);
        // Kept for its address alone: cancelling the dialog makes the report take a new list, and
        // the old one may be gone by then, so it must not be dereferenced.
        const ChequeRecPagedNotifier *before = report->list();
        QTest::mouseClick(report->filterButton(), Qt::LeftButton);
        DialogRoute *dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<DialogRoute *>(QApplication::activeModalWidget())));
        QVERIFY(dialog->findChild<ReportView *>());
        grab(dialog, u"journey_cheque_rec_report_filter_fa"_s);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(report->list() != before);
        QTRY_COMPARE_WITH_TIMEOUT(report->cardWidgets().size(), 1, 10000);
        // A card opens its cheque's form.
        QTest::mouseClick(qobject_cast<ChequeCard *>(report->cardWidgets().first())->openButton(),
                          Qt::LeftButton);
        ChequeRecPage *opened = nullptr;
        // The first form is of the same type and still lies below on the stack, hence the check
        // that this is another page.
        QTRY_VERIFY((opened = j.pageAs<ChequeRecPage>()) != nullptr && opened != page);
        QTRY_COMPARE_WITH_TIMEOUT(opened->state().cheque ? opened->state().cheque->id : 0, id, 10000);
        j.window()->router()->pop();
        // The very same report page must come back, not a new one built by the pop.
        QTRY_COMPARE(j.pageAs<ChequeRecReportPage>(), report);

        // Its view opens the cheque again.
        j.window()->router()->pop();
        QTRY_COMPARE(j.pageAs<ChequeRecPage>(), page);

        // Without the server the save is refused and what was typed stays.
        QVERIFY(j.loseServer());
        // Typed after the server is gone, so this text exists nowhere but in the form, and a
        // refused save that reloaded or cleared the form would lose it.
        retype(page->field(u"accountOwner"_s), u"Karim"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->messageLabel()->text(), connectionRefusalText().str(), 15000);
        QCOMPARE(page->field(u"accountOwner"_s)->text(), u"Karim"_s);
    }

    // From "Cheque Pays": a cheque to Shirin Bakery on the Sepah account, collected, and listed
    // under "collected" in the paid report.
    void paidChequeCreatedAndCollected()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.resizeWindow(900, 760));

        QVERIFY(test::tapHomeTile(j, Tr {u"چەکەی  پێدان"_s, u"پرداخت چک"_s, u"Cheque Pays"_s}));
        ChequePayPage *page = nullptr;
        QTRY_VERIFY((page = j.pageAs<ChequePayPage>()) != nullptr);
        QTRY_VERIFY(page->saveButton() != nullptr);
        QTest::mouseClick(page->customerField(), Qt::LeftButton);
        QVERIFY(pickCustomer(j, u"Shirin"_s));
        QTest::mouseClick(page->bankAccountLine(), Qt::LeftButton);
        QVERIFY(test::pickFromSelector(u"Sepah account"_s));
        QTRY_COMPARE(page->state().cheque->accountRef, 1);
        QVERIFY(enterOnKeypad(page->amountField()->sheetButton(), u"750000"_s));
        QTRY_COMPARE(page->amountField()->value(), 750000.0);
        retype(page->field(u"serial"_s), u"P-77"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->state().cheque && page->state().cheque->id > 0, 10000);
        const qint64 id = page->state().cheque->id;
        // 5 is the customer that "Shirin" must have led to; the row is sought among the paid
        // cheques.
        QCOMPARE(serverCheque(j, id, u"cheques.pays"_s).value(u"customerRef"_s).toInt(), 5);

        page->stateField()->setFocus();
        // A single Down is enough here because "collected" directly follows the state a new paid
        // cheque starts in.
        QTest::keyClick(page->stateField(), Qt::Key_Down);
        QTRY_COMPARE(page->state().cheque->lastActRef, LastactCheqeType::Recovered4Pay);
        // The amount locks as soon as "collected" is chosen, before anything is saved.
        QVERIFY(page->amountField()->isReadOnly());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(
            serverCheque(j, id, u"cheques.pays"_s).value(u"lastActRef"_s).toInt(), 4, 10000);
        QTRY_VERIFY(!page->isWriting());

        pushRoute(*j.window()->router(), routes::chequePayReport);
        ChequePayReportPage *report = nullptr;
        QTRY_VERIFY((report = j.pageAs<ChequePayReportPage>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(report->frame()->loadedRows() >= 1, 10000);
        const int collected = report->stateFilter()->findData(int(LastactCheqeType::Recovered4Pay));
        report->stateFilter()->setFocus();
        for (int i = 0; i < collected; ++i)
            QTest::keyClick(report->stateFilter(), Qt::Key_Down);
        QTRY_VERIFY(!report->frame()->isFetching()
                    && std::ranges::any_of(report->state().loaded,
                                           [id](const ChequePay &c) { return c.id == id; }));
        // An empty list would pass this too; the wait above has already found the cheque in it.
        QVERIFY(std::ranges::all_of(report->state().loaded, [](const ChequePay &c) {
            return c.lastActRef == LastactCheqeType::Recovered4Pay;
        }));
        grab(j.window(), u"journey_cheque_pay_report_fa"_s);

        // As cards, under "collected" still.
        QVERIFY(report->frame()->menu()->press(Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}));
        QTRY_VERIFY(report->showsCards());
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::any_of(report->cardWidgets(), [id](QWidget *w) {
            return qobject_cast<ChequeCard *>(w)->chequeId() == id;
        }), 10000);
        // Checks the records behind the cards, so a wrong one is caught even if no card has been
        // made for it.
        QVERIFY(std::ranges::all_of(*report->list()->state().cheques, [](const ChequePay &c) {
            return c.lastActRef == LastactCheqeType::Recovered4Pay;
        }));
        QCoreApplication::sendPostedEvents();
        grab(j.window(), u"journey_cheque_pay_report_cards_fa"_s);
    }

    // On a wide window the view of a paid cheque's row shows it in the settlement pane's
    // paid-cheque tab, the report stepping aside.
    void reportRowOpensTheSettlementPane()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.resizeWindow(1280, 800));
        ChequePay pay = initChequePay();
        pay.serial = u"P-88"_s;
        pay.customerRef = 5;
        pay.accountRef = 1;
        pay.amount = 420000;
        // Stored straight through the repository, as the form is not what this test is about;
        // waitFor keeps the event loop running until the call has finished.
        const ApiResult<ChequePay> made = QCoro::waitFor(ChequePayRepository().create(pay));
        // On failure there is no data, and the id must not be read from it.
        QVERIFY(made.data());
        const qint64 id = made.data()->id;

        pushRoute(*j.window()->router(), routes::chequePayReport);
        ChequePayReportPage *report = nullptr;
        QTRY_VERIFY((report = j.pageAs<ChequePayReportPage>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::any_of(report->state().loaded,
                                                     [id](const ChequePay &c) { return c.id == id; }),
                                 10000);
        int row = 0;
        // Ends only because the wait above has found the id in the list. The index then serves as
        // the grid's row, so the grid must show the rows in loaded order.
        while (report->state().loaded.at(row).id != id)
            ++row;
        QVERIFY(report->frame()->grid()->triggerRowAction(GridRowAction::View, row));

        HomePage *home = nullptr;
        // The home page is the current page again once the report has stepped aside for the pane.
        QTRY_VERIFY((home = j.pageAs<HomePage>()) != nullptr);
        SettlementPage *settlement = nullptr;
        // The pane may be the settlement page itself or a wrapper around it. findChild does not
        // consider the object it is called on, so the cast is tried first.
        QTRY_VERIFY(home->currentPane()
                    && (settlement = qobject_cast<SettlementPage *>(home->currentPane())
                            ? qobject_cast<SettlementPage *>(home->currentPane())
                            : home->currentPane()->findChild<SettlementPage *>())
                        != nullptr);
        // Index 2, the third tab, is the paid cheque's; the page is taken from the stack at the
        // same index.
        QTRY_COMPARE(settlement->tabBar()->currentIndex(), 2);
        auto *paid = qobject_cast<ChequePayPage *>(settlement->tabPages()->widget(2));
        QVERIFY(paid);
        // The form appears before its cheque is loaded; until then the id counts as 0 and the
        // compare keeps polling.
        QTRY_COMPARE_WITH_TIMEOUT(paid->state().cheque ? paid->state().cheque->id : 0, id, 10000);
        QCOMPARE(paid->field(u"serial"_s)->text(), u"P-88"_s);
        QCoreApplication::sendPostedEvents();
        grab(j.window(), u"journey_cheque_pay_in_settlement_fa"_s);
    }
};

// Supplies a main with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestChequeJourneys)
#include "test_cheque_journeys.moc"
