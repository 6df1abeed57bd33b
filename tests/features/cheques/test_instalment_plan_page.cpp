// The instalment plan page against the development server, driven by keys under offscreen:
// the buttons of a new and a stored plan, the owner row, the amount while typing, the
// instalment amount and count, the refusals of the save, what a result does to typed fields,
// the items grid and cards, the receipts in cash and through the plan's settlement, the loads
// by code, and the screenshots under both profiles. The page's delays run on a held clock.

#include "../../api/repository_fixture.h"
#include "../../support/event_turns.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"

#include "api/customer_repository.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "features/cheques/instalments/instalment_item_cards.h"
#include "features/cheques/instalments/instalment_item_grid.h"
#include "features/cheques/instalments/instalment_plan_editor.h"
#include "features/cheques/instalments/instalment_plan_page.h"
#include "features/cheques/instalments/instalment_plan_rules.h"
#include "features/cheques/instalments/instalment_plan_state.h"
#include "features/cheques/instalments/instalment_receipt.h"
#include "features/money_forms.h"
#include "features/settlement_state.h"
#include "features/shared_providers.h"
#include "models/cash_bank.h"
#include "models/market.h"
#include "platform/sms/sms_sender.h"
#include "widgets/choice_dialog.h"
#include "widgets/drag_scroll.h"
#include "widgets/error_message_dialog.h"
#include "widgets/field_error.h"
#include "widgets/fit_label.h"
#include "widgets/messages.h"
#include "widgets/search_field.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// The caller owns the fixture and wraps it in a unique_ptr, so the window and page go away at the
// end of the test. The width chooses the layout: 1280 gives the items grid, 600 the two tabs with
// cards.
test::FeatureFixture *makeFixture(int width = 1280)
{
    FeatureServices services;
    const QList<std::pair<TransType, Act>> rights {{TransType::Instalment, Act::Read},
                                                   {TransType::Instalment, Act::Create},
                                                   {TransType::Instalment, Act::Update},
                                                   {TransType::Instalment, Act::Delete}};
    services.userAccess = [rights] { return test::accessOf(u"fa"_s, AppRoles::CASHER, rights); };
    return new test::FeatureFixture(services, width);
}

// The page's delays, held until the test lets them run.
struct HeldClock
{
    // Each entry keeps the delay it was queued with. That number is never counted down:
    // advance(999) followed by advance(1000) runs a 1000 ms entry on the second call, but two
    // calls of advance(999) would never run it.
    QList<std::pair<int, std::function<void()>>> pending;
    // Replaces the state's way of delaying work, so nothing delayed through it runs until a test
    // calls advance. A test can then check both sides of a delay without waiting for it.
    void attach(InstalmentPlanState &state)
    {
        state.setLater([this](int ms, std::function<void()> work) {
            pending.append({ms, std::move(work)});
        });
    }
    // Runs what is due within the milliseconds; answers how many ran.
    int advance(int ms)
    {
        int ran = 0;
        // The scan starts over after each run, because the work may queue more entries and change
        // the list under the index. Work that queues something due within the same milliseconds
        // has that run in this call too.
        for (bool again = true; again;) {
            again = false;
            for (qsizetype i = 0; i < pending.size(); ++i) {
                if (pending[i].first <= ms) {
                    // Taken out of the list before it is called, so work that touches the list
                    // cannot disturb or repeat its own entry.
                    auto work = std::move(pending[i].second);
                    pending.removeAt(i);
                    work();
                    ++ran;
                    again = true;
                    break;
                }
            }
        }
        return ran;
    }
};

// The expected wordings are spelled out here instead of being taken from the page's code, so a
// changed text fails the comparison.
QString completedText()
{
    return Tr {u"یه کلاکردن"_s, u"کامل"_s, u"Completed"_s};
}
QString receiveTitle()
{
    return Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s};
}
QString okText()
{
    return Tr {u"باشە"_s, u"تایید"_s, u"OK"_s};
}

// Customer 4 is also a customer of the development database, with a mobile number. The test of the
// "sms" button reads it back from the server and needs that number.
Customer cabTraders()
{
    Customer c;
    c.id = 4;
    c.name = u"Cab Traders"_s;
    return c;
}

// Goes through real key presses, so the field's own handling of typing runs, such as grouping
// digits or dropping letters. The focus stays in the field; a test that needs the field to be left
// must move the focus itself.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Gives an empty text when no notice is shown, so it can be polled by QTRY_COMPARE while the page
// is still working.
QString snack(QWidget *page)
{
    Messenger *m = Messenger::of(page);
    return m && m->currentSnackBar() ? m->currentSnackBar()->text() : QString();
}

// The fields show digits in the script of the profile. Only the digits are made Latin here, so the
// grouping comma stays in the text that is compared.
QString latin(const QLineEdit *e)
{
    return toLatinNumberText(e->text());
}

// Reads what the server has stored, not what the page believes. An id that is not found gives an
// empty object, which the deletion test waits for.
QJsonObject serverPlan(const test::PeerServer &peer, qint64 id)
{
    for (const QJsonValue &row : test::serverRows(peer, u"instalments"_s))
        if (row.toObject().value(u"id"_s).toInteger() == id)
            return row.toObject();
    return {};
}

InstalmentPlanPage *openPage(test::FeatureFixture &f, PlanId key, HeldClock *clock = nullptr)
{
    // An empty key opens a new plan, a string loads by code and a number loads by id. The customer
    // picker and the confirmation are replaced by ready answers, so no dialog holds up a test; a
    // test that cares about them sets its own afterwards.
    auto *page = f.show(new InstalmentPlanPage(f.context(), std::move(key)));
    page->setCustomerPicker(
        [](QWidget *) -> QCoro::Task<std::optional<Customer>> { co_return cabTraders(); });
    page->setConfirmation([](QString, QString) -> QCoro::Task<bool> { co_return true; });
    if (clock)
        clock->attach(page->state());
    (void)QTest::qWaitForWindowActive(f.window.get());
    // The focus moves used to leave a field need an active window, so it is waited for. The result
    // is ignored, and a window that stays inactive shows up in the later checks.
    return page;
}

// A plan of the amount, its schedule made and saved on the server.
Instalment savedPlan(InstalmentPlanPage *page, double total, double pre, qint64 count,
                     const QString &code = {})
{
    // Returns the plan as it was handed to the page, without the id and the items. The save is
    // still under way on return, so callers wait for the page's id to rise above 0 and for
    // isWriting to end, then read the page's state.
    Instalment p = initInstalmentPlan(1);
    p.code = code;
    p.customerRef = 4;
    p.customerName = u"Cab Traders"_s;
    p.totalAmount = total;
    p.preAmount = pre;
    p.periodType = 0;
    p.itemCount = count;
    // The net amount spread evenly: (1000 - 100) / 3 = 300, and (1400 - 500) / 3 = 300. The sums
    // expected by the tests of receipts build on these 300s.
    p.itemAmount = (total - pre) / double(count);
    page->state().plan().setPlan(p);
    page->state().republish();
    page->generateSchedule();
    page->save();
    return p;
}

} // namespace

// Drives the page as a user would and checks both its own state and what reached the server. One
// server, the profile, the default currency and the known cash boxes are shared by the tests and
// set up once. The database is fresh for each test, which lets tests compare request counts with
// fixed numbers and use the same seeded plan 71. Whatever a test changes in the shared things it
// must put back itself.
class TestInstalmentPlanPage : public QObject
{
    Q_OBJECT

    test::RepositoryFixture m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
        Currency rial;
        rial.id = 1;
        setDefaultCurrency(rial);
        CashBox box = createCashBox();
        box.id = 1;
        // The box is in currency 1, the default set above. Receipts look for a cash box in the
        // default currency and are refused without one, as receiptsInCash shows.
        box.currencyRef = 1;
        box.name = u"Main cash box"_s;
        box.account = createAccount(1101001, u"Main cash box"_s);
        box.account.codingRef = 1101;
        knownCashBoxes().insert(1, box);
    }
    void init() { m_server.freshDatabase(); }

    // A new plan: its buttons, the owner row, the amount while typing, the instalment amount
    // and count, a tick before it is stored, and the save's refusals.
    void newPlanEditing()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage(*f, std::nullopt);
        // The type is 0 until the new plan has been set up, which happens after the page is shown.
        // Waiting for 1 keeps the checks below from reading an empty plan.
        QTRY_COMPARE(page->state().current().type, 1);
        InstalmentFormPanel *e = page->editor();
        QCOMPARE(page->shownButtons(),
                 (QStringList {u"newCustomer"_s, u"instalments"_s, u"save"_s, u"cancel"_s}));
        QVERIFY(!e->prePaymentBox()->isVisible());
        QVERIFY(e->periodTypeGroup()->button(2)->isChecked()); // hybrid
        QCOMPARE(latin(e->field(u"itemCount"_s)), u"1"_s);
        // No items: an empty grid whose sums are 0.
        DataGrid *grid = page->itemsGrid()->grid();
        // The grid scrolls by dragging only if a DragScroller sits on its viewport.
        // itemsGridScrollsByDragging tests how it behaves.
        QVERIFY(grid->view()->viewport()->findChild<DragScroller *>());
        QCOMPARE(grid->model()->displayedCount(), 0);
        QCOMPARE(grid->model()->sum(grid->columnOf(u"amount"_s)), 0.0);
        QCOMPARE(grid->model()->sum(grid->columnOf(u"amountRecive"_s)), 0.0);

        // "New Customer": the customer added while its page is open becomes the plan's.
        const qsizetype depth = f->router->stack().size();
        QTest::mouseClick(page->button(u"newCustomer"_s), Qt::LeftButton);
        QTRY_COMPARE(f->router->stack().size(), depth + 1);
        Customer added = cabTraders();
        added.id = 9;
        added.name = u"Dara Build"_s;
        // Stands for the customer page reporting a stored customer. The plan page listens to the
        // shared result while it is covered, and its plan holds the new customer after the pop.
        f->scope->notifier(customerResultProvider)
            ->publish(ApiResultData<Customer>(added, ActionType::ADD));
        QVERIFY(f->router->pop());
        QTRY_COMPARE(page->state().current().customerRef, 9);
        QCOMPARE(page->state().current().customerName, u"Dara Build"_s);
        // Takes the customer away again, straight in the state, to bring back the case of a plan
        // without one.
        Instalment nobody = page->state().current();
        nobody.customerRef = 0;
        nobody.customerName.clear();
        page->state().plan().setPlan(nobody);

        // Save without a customer asks for one.
        int picks = 0;
        // An empty answer is a picker closed without a choice. The save opens the picker once, and
        // as there is still no customer it stops before anything is sent.
        page->setCustomerPicker([&picks](QWidget *) -> QCoro::Task<std::optional<Customer>> {
            ++picks;
            co_return std::nullopt;
        });
        QTest::mouseClick(page->button(u"save"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(page), instalmentSelectCustomerText().str());
        QCOMPARE(picks, 1);
        QCOMPARE(m_server.peer.requestCount(u"InstalmentCreate"_s), 0);
        page->setCustomerPicker(
            [](QWidget *) -> QCoro::Task<std::optional<Customer>> { co_return cabTraders(); });
        QTest::mouseClick(e->ownerRow(), Qt::LeftButton);
        QTRY_COMPARE(page->state().current().customerRef, 4);
        QVERIFY(e->ownerRow()->text().contains(u"Cab Traders"_s));

        retype(e->field(u"totalAmount"_s), u"1000"_s);
        // Amounts group their digits as they are typed.
        QCOMPARE(latin(e->field(u"totalAmount"_s)), u"1,000"_s);
        retype(e->field(u"preAmount"_s), u"200"_s);
        // The rest follows the typing at once, before the field is left or the form applied: 1000
        // - 200 = 800.
        QCOMPARE(latin(e->field(u"amount"_s)), u"800"_s);
        // Applied with a stored discount of 50.
        Instalment withDiscount = page->state().current();
        withDiscount.discount = 50;
        page->state().plan().setPlan(withDiscount);
        // Applying moves the fields into the plan and works out the rest with the discount the
        // plan holds: 1000 - 200 - 50 = 750. The result is also written back to the field, which
        // showed 800 until now.
        QVERIFY(e->applyForm());
        QCOMPARE(page->state().current().amount, 750.0);
        QCOMPARE(latin(e->field(u"amount"_s)), u"750"_s);

        // Leaving the instalment amount unchanged still works the count out.
        retype(e->field(u"itemAmount"_s), u"300"_s);
        // Moving the focus away is what triggers the calculation. The rest of 750 over 300 is 2.5,
        // and the count becomes 3, so that the instalments cover the whole rest.
        e->field(u"code"_s)->setFocus();
        QCOMPARE(latin(e->field(u"itemCount"_s)), u"3"_s);
        e->field(u"itemAmount"_s)->setFocus();
        e->field(u"code"_s)->setFocus();
        QCOMPARE(latin(e->field(u"itemCount"_s)), u"3"_s);
        // A count of 0 leaves the instalment amount; a count of 3 gives 250.
        retype(e->field(u"itemCount"_s), u"0"_s);
        // A count of 0 cannot divide the rest, so the amount typed before stays at 300. With 3 it
        // becomes 750 / 3 = 250, the amount used for the schedule below.
        e->field(u"code"_s)->setFocus();
        QCOMPARE(latin(e->field(u"itemAmount"_s)), u"300"_s);
        retype(e->field(u"itemCount"_s), u"3"_s);
        e->field(u"code"_s)->setFocus();
        QCOMPARE(latin(e->field(u"itemAmount"_s)), u"250"_s);

        // The grid counts its redraws. Comparing with the count before the click shows that making
        // a schedule redraws the items once and not once for each item.
        const int drawn = page->itemsGrid()->reloads();
        QTest::mouseClick(page->button(u"instalments"_s), Qt::LeftButton);
        QCOMPARE(page->state().current().items.size(), 3);
        QCOMPARE(page->itemsGrid()->reloads(), drawn + 1);
        QVERIFY(page->button(u"save"_s)->isVisible());

        // A tick on the unsaved plan books nothing and says why.
        page->itemsGrid()->boxTapped(1);
        // A receipt is booked against a stored plan, so the tap ends in a notice and the item
        // stays open.
        QTRY_COMPARE(snack(page), instalmentSaveFirstText().str());
        QCOMPARE(m_server.peer.requestCount(u"DocCreate"_s), 0);
        QVERIFY(!page->state().current().items[1].recive);

        // The count changed after the schedule.
        retype(e->field(u"itemCount"_s), u"4"_s);
        // The schedule still has 3 items while the field says 4. The save compares the two and
        // refuses, leaving it to the user to make the schedule again.
        QTest::mouseClick(page->button(u"save"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(page), instalmentCountMismatchText());
        QCOMPARE(m_server.peer.requestCount(u"InstalmentCreate"_s), 0);
        // Items above a lowered total.
        retype(e->field(u"itemCount"_s), u"3"_s);
        // The count agrees again, but the three items of 250 add up to 750, more than the new
        // total of 500. This refusal also hides the save button.
        retype(e->field(u"totalAmount"_s), u"500"_s);
        QTest::mouseClick(page->button(u"save"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(page), instalmentAmountMismatchText().str());
        QVERIFY(!page->button(u"save"_s)->isVisible());
        QCOMPARE(m_server.peer.requestCount(u"InstalmentCreate"_s), 0);
        // A total left without a number (letters are not taken) stops the apply step: the
        // field is marked, "Instalments" says why, and the plan keeps what it held.
        const Instalment held = page->state().current();
        // The field drops the letters, so what remains is an empty field and not the text "abc".
        retype(e->field(u"totalAmount"_s), u"abc"_s);
        QCOMPARE(e->field(u"totalAmount"_s)->text(), QString());
        QVERIFY(!e->applyForm());
        QVERIFY(hasFieldError(e->field(u"totalAmount"_s)));
        QVERIFY(!hasFieldError(e->field(u"preAmount"_s)));
        // The refusal names the field by its label and adds the reason, so the user can find it
        // even when the mark is out of sight.
        const QString why = instalmentFieldsRefusedText(
            Tr {u"کۆی گشتی"_s, u"جمع کل"_s, u"Total Amount"_s}, Tr {u"پێویستە"_s, u"الزامی است"_s, u"Required"_s});
        QCOMPARE(e->formRefusal(), why);
        QTest::mouseClick(page->button(u"instalments"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(page), why);
        // The whole plan is compared, not just the total: a refused form must not leave some of
        // its fields applied and others not.
        QCOMPARE(page->state().current(), held);
        QCOMPARE(m_server.peer.requestCount(u"InstalmentCreate"_s), 0);
        // Typing a number takes the mark away.
        retype(e->field(u"totalAmount"_s), u"1200"_s);
        QVERIFY(!hasFieldError(e->field(u"totalAmount"_s)));
    }

    // Saved: the server's plan, the buttons of a stored plan, what a result does to the
    // fields, a description typed in the grid, and a save refused without the server.
    void savedPlanAndResults()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        HeldClock clock;
        auto *page = openPage(*f, std::nullopt, &clock);
        // Runs whatever the page queued with no delay, so the new plan is in place without waiting
        // for real time.
        clock.advance(0);
        QCOMPARE(page->state().current().type, 1);
        savedPlan(page, 1000, 100, 3);
        // Taken as soon as savedPlan returns, after the schedule was drawn and before the server's
        // answer is handled. The answer may then redraw the grid once.
        const int drawnBeforeSave = page->itemsGrid()->reloads();
        // The id comes with the server's answer, so a value above 0 is the sign that the plan is
        // stored. The writing flag is waited for separately, as the page may still be finishing
        // after the plan has changed.
        QTRY_VERIFY_WITH_TIMEOUT(page->state().current().id > 0, 10000);
        QTRY_VERIFY(!page->isWriting());
        QCOMPARE(page->itemsGrid()->reloads(), drawnBeforeSave + 1);
        const qint64 id = page->state().current().id;
        const QJsonObject stored = serverPlan(m_server.peer, id);
        // An empty code is stored as null. The deletion test covers the other case, where "77" is
        // stored as typed.
        QVERIFY(stored.value(u"code"_s).isNull());
        QStringList notices;
        // Messages and titles go into one list, so the check holds whichever of the two carries
        // the number.
        for (Toast *t : ToastHost::of(f->window.get())->toasts())
            notices << t->message() << t->title();
        QVERIFY2(notices.contains(savedNoticeText(id)), qPrintable(notices.join(u'|')));
        QCOMPARE(toLatinNumberText(savedNoticeText(57)), u"شماره57"_s);
        QCOMPARE(toLatinNumberText(instalmentDeletedText(57)), u"حذف 57"_s);
        QCOMPARE(stored.value(u"items"_s).toArray().size(), 3);
        // Once stored, the plan can be printed, received, sent and deleted, while "newCustomer" is
        // gone. The owner can no longer be changed either, as the disabled row below shows.
        QCOMPARE(page->shownButtons(),
                 (QStringList {u"instalments"_s, u"save"_s, u"cancel"_s, u"new"_s, u"print"_s,
                               u"receive"_s, u"sms"_s, u"delete"_s}));
        InstalmentFormPanel *e = page->editor();
        QVERIFY(!e->ownerRow()->isEnabled());
        QCOMPARE(latin(e->field(u"id"_s)), QString::number(id));

        // "sms": the plan's message text, with the customer's whole name, to the customer's
        // mobile number through the messaging application.
        QList<std::pair<QString, QStringList>> handed;
        // Takes the place of the messaging application and records what it would be given. The
        // empty answer means the hand-over went well; a text would be an error.
        setSmsHandOver(
            [&handed](const QString &text, const QStringList &numbers) -> std::optional<QString> {
                handed.append({text, numbers});
                return std::nullopt;
            });
        // The replacement is shared by the process and points at a local list. A failed check
        // returns from the slot at once, so a guard is used to take it out on that path too.
        const auto restoreSender = qScopeGuard([] { setSmsHandOver({}); });
        // The plan holds the customer's reference and name but no mobile number, so the expected
        // values are read from the server.
        const ApiResult<Customer> owner = QCoro::waitFor(
            CustomerRepository().repoGetCustomer(page->state().current().customerRef));
        QVERIFY(owner.data() && !owner.data()->mobile.isEmpty());
        QTest::mouseClick(page->button(u"sms"_s), Qt::LeftButton);
        QTRY_COMPARE(handed.size(), 1);
        QCOMPARE(handed.first().first,
                 instalmentMessageText(page->state().current(), owner.data()->name));
        QCOMPARE(handed.first().second, QStringList {owner.data()->mobile});

        // Typed while a result arrives: kept; a field left alone takes the plan's value.
        e->descriptionField()->setFocus();
        QTest::keyClicks(e->descriptionField(), u"typed"_s);
        Instalment changed = page->state().current();
        changed.description = u"server"_s;
        changed.info.area = u"120"_s;
        page->state().plan().setPlan(changed);
        // Republishing sends the plan to the editor again. The description was typed by the user
        // and wins over "server", while the untouched area field takes 120.
        page->state().republish();
        QCOMPARE(e->descriptionField()->toPlainText(), u"typed"_s);
        QCOMPARE(e->field(u"area"_s)->text(), u"120"_s);

        // A description typed on row 3 lands on item 3, a second later.
        const int drawn = page->itemsGrid()->reloads();
        DataGrid *grid = page->itemsGrid()->grid();
        // Rows count from 0, so row 2 is the third item.
        QVERIFY(grid->editCell(2, u"description"_s));
        QTest::keyClicks(grid->cellEditor(), u"last one"_s);
        QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
        // Nothing reaches the plan when Return is pressed: the change waits on the held clock. It
        // is still waiting at 999 ms and lands at 1000.
        QCOMPARE(page->state().current().items[2].description, QString());
        QCOMPARE(clock.advance(999), 0);
        QCOMPARE(clock.advance(1000), 1);
        QCOMPARE(page->state().current().items[2].description, u"last one"_s);
        QCOMPARE(page->state().current().items[0].description, QString());
        // The delayed change redraws the grid once, so typing does not set off a redraw for each
        // key.
        QCOMPARE(page->itemsGrid()->reloads(), drawn + 1);
        // The due date is not edited here.
        QVERIFY(!grid->editCell(0, u"expireDate"_s) || !grid->cellEditor());

        // Without the server the save is refused and the plan stays.
        m_server.setRoad(WorkMode::Both, false);
        QTest::mouseClick(page->button(u"save"_s), Qt::LeftButton);
        ErrorMessageDialog *dialog = nullptr;
        // The dialog appears some turns after the click, so the search itself is repeated and its
        // result kept for the checks that follow.
        QTRY_VERIFY((dialog = page->window()->findChild<ErrorMessageDialog *>()) != nullptr);
        QVERIFY2(dialog->message().contains(u"ارتباط اینترنت را چک کنید!"_s),
                 qPrintable(dialog->message()));
        QTRY_VERIFY(!page->isWriting());
        // A failed save must leave both the id and the unsaved description in place, so that the
        // user can try again without typing anything twice.
        QCOMPARE(page->state().current().id, id);
        QCOMPARE(page->state().current().items[2].description, u"last one"_s);
        dialog->close();
        // The server object is shared between the tests, so the connection is opened again before
        // the next one.
        m_server.setRoad(WorkMode::Both, true);
    }

    // The pre-payment and an item taken in cash, the plan's settlement, and Delete.
    void receiptsInCash()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage(*f, std::nullopt);
        QTRY_COMPARE(page->state().current().type, 1);
        savedPlan(page, 1400, 500, 3);
        QTRY_VERIFY_WITH_TIMEOUT(page->state().current().id > 0, 10000);
        QTRY_VERIFY(!page->isWriting());
        const qint64 id = page->state().current().id;
        QCheckBox *pre = page->editor()->prePaymentBox();
        QVERIFY(pre->isVisible());
        QVERIFY(pre->isEnabled());
        QVERIFY(!pre->isChecked());
        // No cash box in the default currency: refused, nothing booked.
        const CashBoxCache boxes = knownCashBoxes();
        // The cache is shared by the process, so a copy was taken first and is written back below.
        // Without it this receipt and those of later tests would find no cash box.
        knownCashBoxes().clear();
        QTest::mouseClick(pre, Qt::LeftButton);
        QTRY_COMPARE(snack(page), instalmentNoCashBoxText().str());
        QCOMPARE(m_server.peer.requestCount(u"DocCreate"_s), 0);
        QCOMPARE(page->state().current().receivedAmount, 0.0);
        knownCashBoxes() = boxes;
        QTest::mouseClick(pre, Qt::LeftButton);
        // The pre-payment of 500 is added to the received amount but does not count as a paid
        // instalment, so countPay stays at 0.
        QTRY_COMPARE_WITH_TIMEOUT(page->state().current().receivedAmount, 500.0, 10000);
        QTRY_VERIFY(!page->isWriting());
        QVERIFY(pre->isChecked());
        QVERIFY(!pre->isEnabled());
        QCOMPARE(page->state().current().countPay, 0);
        QCOMPARE(serverPlan(m_server.peer, id).value(u"receivedAmount"_s).toDouble(), 500.0);
        // A second tap takes nothing more.
        QTest::mouseClick(pre, Qt::LeftButton);
        // An absence cannot be waited for, so the pending turns and a short while pass before
        // counting. A second booking would have arrived by then.
        test::letTurnsPass();
        QTest::qWait(100); // a while in which nothing more may be sent
        QCOMPARE(m_server.peer.requestCount(u"DocCreate"_s), 1);

        // An item, asked first: "No" books nothing.
        int asked = 0;
        bool yes = false;
        QStringList questions;
        // Counts the questions and keeps their wording. The answer is read from a variable when
        // the question is asked, so the same page can be told "No" first and "Yes" later.
        page->setConfirmation([&](QString title, QString message) -> QCoro::Task<bool> {
            ++asked;
            questions << title + u'/' + message;
            co_return yes;
        });
        page->itemsGrid()->boxTapped(0);
        QTRY_COMPARE(asked, 1);
        QCOMPARE(questions.first(), receiveTitle() + u'/' + okText());
        test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing more may be sent
        QCOMPARE(m_server.peer.requestCount(u"DocCreate"_s), 1);
        yes = true;
        const int drawn = page->itemsGrid()->reloads();
        page->itemsGrid()->boxTapped(0);
        QTRY_COMPARE_WITH_TIMEOUT(page->state().current().countPay, 1, 10000);
        QTRY_VERIFY(!page->isWriting());
        QCOMPARE(page->itemsGrid()->reloads(), drawn + 1);
        // The pre-payment of 500 and the first instalment of 300.
        QCOMPARE(page->state().current().receivedAmount, 800.0);
        QVERIFY(page->state().current().items[0].recive);
        // Once received its box does nothing.
        page->itemsGrid()->boxTapped(0);
        test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing may be asked
        // The two questions are the ones answered above. The third tap neither asks nor books,
        // which protects a received item from being taken twice.
        QCOMPARE(asked, 2);
        QCOMPARE(m_server.peer.requestCount(u"DocCreate"_s), 2);

        // The plan's settlement holds both receipts.
        int lines = -1;
        // The settlement is found by the kind of record it belongs to together with the plan's id,
        // since an id alone may belong to another kind. The count starts at -1, so a missing
        // settlement is told apart from one without lines.
        for (const QJsonValue &v : test::serverRows(m_server.peer, u"accounting.settlements"_s)) {
            const QJsonObject s = v.toObject();
            if (s.value(u"refTable"_s).toInt() == int(TransType::Instalment)
                && s.value(u"refID"_s).toInteger() == id)
                lines = int(s.value(u"items"_s).toArray().size());
        }
        QCOMPARE(lines, 2);

        // A plan with money received is refused by the page itself, and no request for removal
        // goes out.
        QTest::mouseClick(page->button(u"delete"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(page), instalmentHaveRecPayText().str());
        QCOMPARE(m_server.peer.requestCount(u"InstalmentRemove"_s), 0);
    }

    // A plan whose pre-payment was received and no item is still refused; one without money
    // goes, with its notice.
    void deletion()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage(*f, std::nullopt);
        QTRY_COMPARE(page->state().current().type, 1);
        savedPlan(page, 900, 0, 3, u"77"_s);
        QTRY_VERIFY_WITH_TIMEOUT(page->state().current().id > 0, 10000);
        QTRY_VERIFY(!page->isWriting());
        const qint64 id = page->state().current().id;
        QCOMPARE(serverPlan(m_server.peer, id).value(u"code"_s).toString(), u"77"_s);
        QVERIFY(!page->editor()->prePaymentBox()->isEnabled()); // nothing to take
        Instalment pre = page->state().current();
        // Changed only in the page's state; the server knows nothing of this amount. countPay is
        // 0, so the refusal rests on the received amount alone.
        pre.receivedAmount = 100;
        page->state().plan().setPlan(pre);
        QTest::mouseClick(page->button(u"delete"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(page), instalmentHaveRecPayText().str());
        pre.receivedAmount = 0;
        page->state().plan().setPlan(pre);
        QTest::mouseClick(page->button(u"delete"_s), Qt::LeftButton);
        // The server's row is waited for first, as proof that the plan is really gone, and then
        // the page's own result. The notice is looked up after both.
        QTRY_VERIFY_WITH_TIMEOUT(serverPlan(m_server.peer, id).isEmpty(), 10000);
        QTRY_COMPARE(page->state().result().state().actionType, ActionType::DEL);
        QStringList notices;
        for (Toast *t : ToastHost::of(f->window.get())->toasts())
            notices << t->message() << t->title();
        QVERIFY2(notices.contains(instalmentDeletedText(id)), qPrintable(notices.join(u'|')));
    }

    // A long schedule scrolls by dragging its rows, as the report grids do: the drag moves the
    // rows with the pointer, opens no cell (though it started on one that can be edited) and
    // ticks no box; a click on that cell then opens it.
    void itemsGridScrollsByDragging()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage(*f, std::nullopt);
        QTRY_COMPARE(page->state().current().type, 1);
        Instalment plan = initInstalmentPlan(1);
        plan.customerRef = 4;
        plan.customerName = u"Cab Traders"_s;
        plan.totalAmount = 4000;
        plan.periodType = 0;
        // Forty instalments of 100 make up the 4000, far more rows than fit in the window, so
        // there is something to scroll.
        plan.itemCount = 40;
        plan.itemAmount = 100;
        page->state().plan().setPlan(plan);
        page->state().republish();
        page->generateSchedule();
        DataGrid *grid = page->itemsGrid()->grid();
        QTRY_COMPARE(grid->model()->rowCount(), 40);
        QTableView *view = grid->view();
        QScrollBar *bar = view->verticalScrollBar();
        // The scroll range appears once the view has laid out its rows. Before that a drag would
        // have nowhere to go.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(0);
        const QList<InstalmentItem> before = page->state().current().items;
        QWidget *viewport = view->viewport();
        const int note = grid->columnOf(u"description"_s);
        // Takes a row from the middle of the view, which leaves room to drag upwards, and the
        // description column, because its cells can be edited. A drag begun on a cell that cannot
        // be edited would prove nothing about cells staying closed.
        const QModelIndex pressed
            = view->model()->index(view->indexAt(viewport->rect().center()).row(), note);
        QVERIFY(pressed.isValid());
        QVERIFY(pressed.flags() & Qt::ItemIsEditable);
        // The column may lie outside the view, so it is scrolled in first. The position is read
        // afterwards, as scrolling moves the cell.
        view->scrollTo(pressed);
        const QPoint from = view->visualRect(pressed).center();
        QVERIFY(viewport->rect().contains(from));
        // Sends the mouse events straight to the viewport, with the held buttons given for each. A
        // move carries no button of its own but reports the left one as held, as in a real drag.
        const auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButton button,
                                     Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(viewport->mapToGlobal(at)),
                              button, held, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Four steps of 30 pixels, 120 in total, each measured from the starting point.
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, from - QPoint(0, 30 * step), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from - QPoint(0, 120), Qt::LeftButton, Qt::NoButton);
        QVERIFY(bar->value() > 0);
        // The row pressed went up with the pointer.
        QVERIFY(view->visualRect(pressed).center().y() < from.y() - 60);
        QVERIFY(!grid->cellEditor());
        // The whole list is compared, so a box ticked or a text changed by the drag would show.
        QCOMPARE(page->state().current().items, before);
        // A click edits.
        const QPoint click = view->visualRect(pressed).center();
        QVERIFY(viewport->rect().contains(click));
        send(QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton);
        // The press alone opens nothing, because it could still become a drag. The editor opens
        // after the release.
        QVERIFY(!grid->cellEditor());
        send(QEvent::MouseButtonRelease, click, Qt::LeftButton, Qt::NoButton);
        QTRY_VERIFY(grid->cellEditor());
        QCOMPARE(view->currentIndex(), pressed);
    }

    // The received total of the plan's own settlement marks items paid; another header's
    // total changes nothing.
    void settlementAllocation()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture());
        auto *page = openPage(*f, std::nullopt);
        QTRY_COMPARE(page->state().current().type, 1);
        savedPlan(page, 1000, 100, 3);
        QTRY_VERIFY_WITH_TIMEOUT(page->state().current().id > 0, 10000);
        QTRY_VERIFY(!page->isWriting());
        const Instalment shown = page->state().current();

        // This settlement has the plan's id but belongs to a sale. The number matches and the kind
        // does not, so its total must not be taken for the plan's.
        Settle other = createSettle({.id = 91, .type = TransType::Sell, .refID = shown.id});
        other.sumCreditor = 1000;
        f->scope->notifier(currentSettlementProvider)->set(other);
        QCoro::Task<InstalmentReceiptOutcome> refused
            = allocatePlanSettlement(*f->scope, page->state(), shown, page);
        InstalmentReceiptOutcome outcome;
        // A small coroutine awaits the task and leaves the answer in a local variable, which the
        // test then polls. Task and pointer are passed as parameters because a coroutine keeps its
        // parameters, whereas captures would die with the temporary lambda.
        [](QCoro::Task<InstalmentReceiptOutcome> t,
           InstalmentReceiptOutcome *out) -> QCoro::Task<void> {
            *out = co_await t;
        }(std::move(refused), &outcome);
        QTRY_COMPARE(outcome.status, InstalmentReceiptOutcome::Status::Refused);
        QCOMPARE(page->state().current(), shown);

        // Counted relative to this point, so updates sent earlier do not matter.
        const int updates = m_server.peer.requestCount(u"InstalmentUpdate"_s);
        Settle own = createSettle({.id = 92, .type = TransType::Instalment, .refID = shown.id});
        // The total first covers the pre-payment of 100. The remaining 600 pays two instalments of
        // 300, and the third stays open.
        own.sumCreditor = 100 + 300 + 300;
        f->scope->notifier(currentSettlementProvider)->set(own);
        // Cleared so that nothing of the refusal before can be mistaken for the second answer.
        outcome = {};
        [](QCoro::Task<InstalmentReceiptOutcome> t,
           InstalmentReceiptOutcome *out) -> QCoro::Task<void> {
            *out = co_await t;
        }(allocatePlanSettlement(*f->scope, page->state(), shown, page), &outcome);
        QTRY_COMPARE(outcome.status, InstalmentReceiptOutcome::Status::Recorded);
        QTRY_VERIFY(outcome.saved.has_value());
        QCOMPARE(m_server.peer.requestCount(u"InstalmentUpdate"_s), updates + 1);
        // Read from the page, to show that the allocation updates the plan on screen as well as
        // the one on the server.
        const Instalment after = page->state().current();
        QCOMPARE(after.countPay, 2);
        QVERIFY(after.items[0].recive && after.items[1].recive && !after.items[2].recive);
        QCOMPARE(after.receivedAmount, 700.0);
        QCOMPARE(serverPlan(m_server.peer, shown.id).value(u"countPay"_s).toInt(), 2);
    }

    // Loads by key: a known code, an unknown code once, and an id that fails without the
    // code's message; a failed load starts a new plan a second later.
    void loadsByKey()
    {
        {
            // The key is made a QString on purpose, which selects the load by code; the qint64
            // further down selects the load by id. The code 1001 belongs to the seeded plan 71.
            std::unique_ptr<test::FeatureFixture> f(makeFixture());
            auto *page = openPage(*f, QString(u"c1001"_s));
            QTRY_COMPARE(page->state().current().id, 71);
            QCOMPARE(page->itemsGrid()->grid()->model()->displayedCount(), 1);
            QCOMPARE(page->itemsGrid()->reloads(), 2); // built, then loaded
            QVERIFY(page->button(u"delete"_s)->isVisible());
        }
        {
            std::unique_ptr<test::FeatureFixture> f(makeFixture());
            HeldClock clock;
            // Counts how often the notice appears, not just whether it is there now. A second
            // identical notice would be invisible to a check of the current text.
            int shown = 0;
            auto *page = openPage(*f, QString(u"c999"_s), &clock);
            connect(Messenger::of(page), &Messenger::currentChanged, page, [&shown](SnackBar *bar) {
                if (bar && bar->text() == instalmentNoItemsFoundText().str())
                    ++shown;
            });
            QTRY_COMPARE(page->state().result().state().actionType, ActionType::GET);
            // After the failed load there is no plan yet. The new one is queued with a delay of
            // 1000 ms, which leaves the notice on screen for a moment before the page starts
            // afresh.
            QCOMPARE(page->state().current().type, 0);
            QTRY_COMPARE(snack(page), instalmentNoItemsFoundText().str());
            QCOMPARE(clock.advance(999), 0);
            QCOMPARE(clock.advance(1000), 1);
            QCOMPARE(page->state().current().type, 1);
            QCOMPARE(page->state().current().id, 0);
            test::letTurnsPass(); // the turns in which a second notice would come
            QCOMPARE(shown, 1);
        }
        {
            std::unique_ptr<test::FeatureFixture> f(makeFixture());
            auto *page = openPage(*f, qint64(999));
            // A failed load also ends in a GET result, so waiting for it proves that the answer
            // came before the absence of the notice is checked.
            QTRY_COMPARE(page->state().result().state().actionType, ActionType::GET);
            test::letTurnsPass();
            QTest::qWait(50); // a while in which no notice may come
            QVERIFY(snack(page) != instalmentNoItemsFoundText().str());
        }
    }

    // Without the rights to write plans, nothing is sent.
    void rightsAsked()
    {
        FeatureServices services;
        // The user may read plans but not create, change or delete them.
        services.userAccess = [] {
            return test::accessOf(u"fa"_s, AppRoles::CASHER, {{TransType::Instalment, Act::Read}});
        };
        test::FeatureFixture f(services);
        auto *page = openPage(f, std::nullopt);
        QTRY_COMPARE(page->state().current().type, 1);
        Instalment p = page->state().current();
        // With a customer set, and a count of 0 that agrees with the empty list of items, the
        // checks tested in newPlanEditing have nothing to refuse. What stops the save is then the
        // missing right.
        p.customerRef = 4;
        p.customerName = u"Cab Traders"_s;
        page->state().plan().setPlan(p);
        // A fully pre-paid plan: no items, a count of 0.
        retype(page->editor()->field(u"itemCount"_s), u"0"_s);
        QTest::mouseClick(page->button(u"save"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(page),
                     (Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s}).str());
        QCOMPARE(m_server.peer.requestCount(u"InstalmentCreate"_s), 0);

        // The code typed in the header opens that plan.
        QLineEdit *search = page->codeSearch()->entry();
        search->setFocus();
        search->selectAll();
        QTest::keyClicks(search, u"1001"_s);
        // Reading is allowed, so the plan opens. It also gives the delete button below a stored
        // plan to be refused on.
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(page->state().current().id, 71);
        QTest::mouseClick(page->button(u"delete"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(page),
                     (Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Access denied"_s}).str());
        QCOMPARE(m_server.peer.requestCount(u"InstalmentRemove"_s), 0);
    }

    void cards()
    {
        Instalment plan = initInstalmentPlan(1);
        plan.code = u"A12"_s;
        plan.customerName = u"Cab Traders"_s;
        InstalmentItem item;
        item.id = 7;
        item.amount = 300;
        // The item's amount is fully received while its flag is still off. The card then shows a
        // remainder of 0 and not the word for completed: the flag decides, not the sum.
        item.amountRecive = 300;
        plan.items = {item};
        InstalmentCard card(plan);
        QCOMPARE(toLatinNumberText(card.titleLabel()->text()), u"#A12 #7"_s);
        QCOMPARE(parseAmountText(card.remainLabel()->text()).value_or(0), 0.0);
        QVERIFY(card.remainLabel()->text() != completedText());
        item.recive = true;
        QCOMPARE(instalmentCardRemainText(item), completedText());
        int taps = 0;
        card.onTap = [&taps](const Instalment &) { ++taps; };
        card.show();
        QTest::mouseClick(&card, Qt::LeftButton);
        QCOMPARE(taps, 1);

        // A received item's box cannot be cleared; an open one asks.
        InstalmentItemCard paid(item, 1);
        int asks = 0;
        paid.onAskReceive = [&asks](const InstalmentItem &) { ++asks; };
        paid.show();
        // A click would normally clear a ticked box. Here it stays ticked and nothing is asked, as
        // a receipt is not undone from the card.
        QTest::mouseClick(paid.receiptBox(), Qt::LeftButton);
        QVERIFY(paid.receiptBox()->isChecked());
        QCOMPARE(asks, 0);
        item.recive = false;
        // The same item with the flag off, so the difference in behaviour comes from the flag
        // alone.
        InstalmentItemCard open(item, 2);
        open.onAskReceive = [&asks](const InstalmentItem &) { ++asks; };
        QStringList handed;
        open.onDescription = [&handed](const QString &text) { handed << text; };
        open.show();
        // Typing needs a window that is on screen and active, so it is waited for and then
        // activated before the field gets the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&open));
        QTest::mouseClick(open.receiptBox(), Qt::LeftButton);
        QCOMPARE(asks, 1);
        // The tap only asks. The box stays open until the receipt has been booked, so a refused or
        // failed receipt leaves no false tick.
        QVERIFY(!open.receiptBox()->isChecked());
        open.activateWindow();
        open.descriptionField()->setFocus();
        QTest::keyClicks(open.descriptionField(), u"first"_s);
        QTest::keyClick(open.descriptionField(), Qt::Key_Return);
        QTest::keyClicks(open.descriptionField(), u" and later"_s);
        QTest::mouseClick(open.descriptionButton(), Qt::LeftButton);
        // Return hands the text over and leaves it in the field, so the next keys add to it. The
        // button then hands over the whole text and not just the added part.
        QCOMPARE(handed, (QStringList {u"first"_s, u"first and later"_s}));
    }

    // The narrow page: the editor, then the cards, whose description reaches the plan a
    // second later.
    void narrowCards()
    {
        std::unique_ptr<test::FeatureFixture> f(makeFixture(600));
        HeldClock clock;
        auto *page = openPage(*f, std::nullopt, &clock);
        clock.advance(0);
        // The tabs exist only in the narrow layout: the first holds the editor, the second the
        // cards.
        QVERIFY(page->tabs());
        QCOMPARE(page->tabs()->count(), 2);
        QVERIFY(!page->button(u"new"_s)->isVisible());
        Instalment p = page->state().current();
        p.totalAmount = 900;
        p.itemAmount = 300;
        p.itemCount = 3;
        page->state().plan().setPlan(p);
        page->state().republish();
        // Gives the editor the same numbers the state holds, so form and plan agree when the
        // schedule is made: 900 in 3 instalments of 300.
        page->editor()->takePlan(p);
        page->generateSchedule();
        page->tabs()->setCurrentIndex(1);
        // The cards are built after the tab is shown, so they are waited for.
        QTRY_COMPARE(page->itemCards().size(), 3);
        InstalmentItemCard *second = page->itemCards().at(1);
        QCOMPARE(toLatinNumberText(second->rowLabel()->text()), u"2"_s);
        // Calls what the card would call for a typed description. The change takes the same 1000
        // ms delay as in the grid and must reach the second item alone.
        second->onDescription(u"by card"_s);
        QCOMPARE(clock.advance(1000), 1);
        QCOMPARE(page->state().current().items[1].description, u"by card"_s);
        QCOMPARE(page->state().current().items[0].description, QString());
    }

    void screenshots()
    {
        // "en" is the Kurdish profile.
        for (const QString &code : {u"fa"_s, u"en"_s}) {
            test::useProfile(code);
            for (int width : {1280, 600}) {
                std::unique_ptr<test::FeatureFixture> f(makeFixture(width));
                f->window->resize(width, 800);
                auto *page = openPage(*f, std::nullopt);
                QTRY_COMPARE(page->state().current().type, 1);
                Instalment p = page->state().current();
                // The id is set only in the page, which makes it look like a stored plan with its
                // full row of buttons. Nothing is saved on the server for the picture.
                p.id = 57;
                p.customerRef = 4;
                p.customerName = u"Cab Traders"_s;
                p.totalAmount = 1200000;
                p.preAmount = 200000;
                // The amounts fit together: 1200000 - 200000 leaves 1000000, which is 4
                // instalments of 250000.
                p.itemAmount = 250000;
                p.itemCount = 4;
                p.periodType = 0;
                p.startDate = DateTime(2024, 3, 20);
                p.info = {u"120"_s, u"3"_s};
                page->state().plan().setPlan(p);
                page->generateSchedule();
                // The payment is marked after the schedule is made, because the items do not exist
                // before that. The item's own fields and the plan's totals are set together, so
                // the picture shows one consistent receipt.
                Instalment withPaid = page->state().current();
                withPaid.items[0].recive = true;
                withPaid.items[0].amountRecive = 250000;
                withPaid.items[0].recDate = DateTime(2024, 4, 20);
                withPaid.receivedAmount = 250000;
                withPaid.countPay = 1;
                page->state().plan().setPlan(withPaid);
                page->state().republish();
                test::letTurnsPass();
                // The notices stand over the page for a few seconds: the picture is of the page.
                for (Toast *t : ToastHost::of(f->window.get())->toasts())
                    delete t;
                // The notice bar belongs to the page's messenger and not to the toasts removed
                // above, so it has to be hidden separately.
                if (Messenger *m = Messenger::of(page))
                    m->hideCurrentSnackBar();
                test::letTurnsPass();
                const QString suffix
                    = (width > 700 ? u"wide_"_s : u"narrow_"_s) + currentProfile().editionCode;
                QVERIFY(
                    f->window->grab().save(test::screenshotPath(u"instalment_plan_"_s + suffix)));
                // Checked after the picture is saved, so a failed look still leaves the picture to
                // examine.
                KV_VERIFY_LOOK(f->window.get());
                // Only the narrow page has tabs; its cards lie on the second one and need a
                // picture of their own.
                if (page->tabs()) {
                    page->tabs()->setCurrentIndex(1);
                    test::letTurnsPass();
                    QVERIFY(f->window->grab().save(
                        test::screenshotPath(u"instalment_plan_cards_"_s + suffix)));
                }
            }
            {
                // The receipt's question, as the page asks it.
                std::unique_ptr<test::FeatureFixture> f(makeFixture(600));
                f->window->resize(600, 500);
                // Built without openPage, which would replace the confirmation by a ready "Yes".
                // Here the page's real dialog is wanted.
                auto *page = f->show(new InstalmentPlanPage(f->context(), std::nullopt));
                QTRY_COMPARE(page->state().current().type, 1);
                Instalment p = page->state().current();
                p.id = 57;
                InstalmentItem open;
                open.amount = 250000;
                p.items = {open};
                page->state().plan().setPlan(p);
                // Called directly instead of through a tick. The plan has an id, so the question
                // is asked and not the notice to save first.
                page->askReceiveItem(page->state().current().items.first());
                ChoiceDialog *dialog = nullptr;
                QTRY_VERIFY((dialog = f->window->findChild<ChoiceDialog *>()) != nullptr);
                // The dialog can be found before it is shown, so its visibility is waited for
                // separately. Otherwise the picture could be taken too early.
                QTRY_VERIFY(dialog->isVisible());
                QCOMPARE(dialog->title(), receiveTitle());
                QCOMPARE(dialog->message(), okText());
                test::letTurnsPass();
                QVERIFY(dialog->grab().save(test::screenshotPath(u"instalment_receipt_question_"_s
                                                                 + currentProfile().editionCode)));
                // Answering "No" ends the waiting question before the fixture goes away, and shows
                // that nothing was booked.
                QTest::mouseClick(dialog->button(ChoiceDialog::No), Qt::LeftButton);
                QTRY_VERIFY(!f->window->findChild<ChoiceDialog *>());
                QCOMPARE(m_server.peer.requestCount(u"DocCreate"_s), 0);
            }
            InstalmentItem item;
            item.id = 1007;
            item.amount = 250000;
            item.expireDate = DateTime(2024, 4, 20);
            item.description = u"north block"_s;
            // The card is shown on its own, without page or server, at about the width it has on a
            // narrow screen.
            InstalmentItemCard card(item, 1);
            card.resize(360, 140);
            card.show();
            test::letTurnsPass();
            QVERIFY(card.grab().save(
                test::screenshotPath(u"instalment_item_card_"_s + currentProfile().editionCode)));
        }
        // The loop leaves the other profile active. It is shared by the process, so "fa" is
        // restored as initTestCase had set it.
        test::useProfile(u"fa"_s);
    }
};

// Widgets need a QApplication, which this macro creates before the slots run.
QTEST_MAIN(TestInstalmentPlanPage)
#include "test_instalment_plan_page.moc"
