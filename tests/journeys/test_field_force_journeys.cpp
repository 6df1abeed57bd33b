// The field force's screens in the program as main starts it, against the development server,
// with a recording messaging application in place of the system's: the manager assigns a
// customer to a visitor on the board and messages two debtors; the visitor opens his own
// read-only weekly plan.

#include "journey.h"

#include "features/customers/customer_list_screen.h"
#include "features/customers/customer_picker.h"
#include "features/home/home_menu.h"
#include "features/shared_providers.h"
#include "features/start_hooks.h"
#include "features/visits/assign_board.h"
#include "features/visits/sms_page.h"
#include "features/visits/visit_plan.h"
#include "localdb/stores/customers_local_service.h"
#include "platform/sms/sms_sender.h"
#include "widgets/choice_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Sends one key click per character, carrying the character as the event's text under
// Qt::Key_unknown, so Persian letters need no key code. The text goes in at the cursor: a field
// that already holds a value must have it selected first.
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A second picture of the same name replaces the first. A failed save marks the test failed but
// returns from this helper alone.
void grab(test::Journey &j, const QString &name)
{
    // Posted events are delivered before the picture so that pending layout work shows in it.
    QDir().mkpath(test::binaryDir() + u"/screenshots"_s);
    QCoreApplication::sendPostedEvents();
    QVERIFY(j.window()->grab().save(test::binaryDir() + u"/screenshots/"_s + name + u".png"_s));
}

// Clicks the home menu's tile that pushes the route.
bool clickHomeTile(test::Journey &j, const QString &route)
{
    // Escape leaves a screen for the home page.
    if (!j.pageAs<HomePage>() && j.page())
        QTest::keyClick(j.page(), Qt::Key_Escape);
    if (!QTest::qWaitFor([&j] { return j.pageAs<HomePage>() != nullptr; }, 10000))
        return false;
    if (!j.click(u"destination_home"_s))
        return false;
    // The wait's condition assigns `menu` as it polls, so once it succeeds the pointer is set and
    // the menu is on screen.
    HomeMenu *menu = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (menu = j.page()->findChild<HomeMenu *>()) && menu->isVisible(); }, 10000))
        return false;
    // Entries and tiles are read by the same index. The match is on the target and not the label,
    // so it holds in either language.
    for (int i = 0; i < menu->entries().size(); ++i) {
        const MenuTarget &target = menu->entries()[i].target;
        if (target.kind != MenuTarget::Kind::PushRoute || target.key != route)
            continue;
        QWidget *tile = menu->tiles()[i];
        if (!QTest::qWaitFor([tile] { return tile->isVisible(); }, 5000))
            return false;
        // click() works without a mouse position, so a button tile need not lie in the visible
        // part of the menu; another kind of tile gets a real click at its centre.
        if (auto *button = qobject_cast<QAbstractButton *>(tile))
            button->click();
        else
            QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        // True means the tile was clicked, not that its page is open: the caller waits for the
        // page.
        return true;
    }
    return false;
}

// The picker may be a window of its own or sit inside one, so both are tried. Hidden ones are
// passed over, and null lets the caller go on polling.
CustomerPicker *shownPicker()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        CustomerPicker *picker = qobject_cast<CustomerPicker *>(w);
        if (!picker)
            picker = w->findChild<CustomerPicker *>();
        if (picker && picker->isVisible())
            return picker;
    }
    return nullptr;
}

// Reads the server's rows, so it shows what was really stored and not what the board displays. -1
// means there is no such customer; a row without a numeric visitorRef gives 0.
int visitorOf(const test::Journey &j, qint64 customer)
{
    for (const QJsonValue &c : j.serverRows(u"customers"_s))
        if (c[u"id"_s].toInteger() == customer)
            return c[u"visitorRef"_s].toInt();
    return -1;
}

} // namespace

class TestFieldForceJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void managerAndVisitor()
    {
        // Declared before the guard and the journey because the hook holds a reference to it: on
        // leaving, the journey goes first, then the hook is reset, and this list goes last.
        QList<QStringList> handed;
        setSmsHandOver(
            [&handed](const QString &, const QStringList &numbers) -> std::optional<QString> {
                // One entry per call, not per number, so two separate messages make the size 2,
                // while one message to two numbers would make it 1.
                handed.append(numbers);
                return std::nullopt;
            });
        // A failing check returns from the slot early; the guard resets the hook on that path too.
        const auto restoreSender = qScopeGuard([] { setSmsHandOver({}); });

        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        j.window()->resize(1400, 860);
        // The lists read the local copy of the customers, which fills after the sign-in.
        CustomerListFilter everyone;
        initCustomerListFilter(everyone);
        // A read that fails counts as an empty list, so it is tried again until the time runs out.
        QTRY_VERIFY_WITH_TIMEOUT(
            CustomersLocalService().gets(everyone).data().value_or(QList<Customer>()).size() >= 5,
            30000);

        // The "Assigning" tile opens the board on a wide window.
        QVERIFY(clickHomeTile(j, u"assigning"_s));
        AssignmentBoardPage *board = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((board = j.pageAs<AssignmentBoardPage>()) && board->isVisible(),
                                 15000);
        const int customers
            = board->modeChoice()->findData(int(TypeAssigning::CustomersToVisitors));
        board->modeChoice()->setCurrentIndex(customers);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so it is emitted by hand.
        Q_EMIT board->modeChoice()->activated(customers);
        QTRY_VERIFY_WITH_TIMEOUT(!board->firstList()->customers().isEmpty(), 15000);
        // The visitor from the picker: the tile opens it, a search and Enter choose him.
        QTest::mouseClick(board->groupTile(), Qt::LeftButton);
        CustomerPicker *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((picker = shownPicker()), 15000);
        typeText(picker->searchField(), u"Cab"_s);
        // Return is pressed once the search has narrowed the list to a single row; pressed
        // earlier, it could meet the unfiltered list.
        QTRY_COMPARE_WITH_TIMEOUT(picker->list()->model()->rowCount(), 1, 30000);
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(board->selection().id, qint64(4), 15000);
        // The id is taken before the action, as the first row may be another customer afterwards.
        const qint64 moved = board->firstList()->customers().first().id;
        // On this list a row's View action is what assigns: the server must then show visitor 4,
        // the one picked above, on that customer.
        QVERIFY(board->firstList()->grid()->triggerRowAction(GridRowAction::View, 0));
        QTRY_COMPARE_WITH_TIMEOUT(visitorOf(j, moved), 4, 15000);
        QTRY_VERIFY(!board->secondList()->customers().isEmpty());
        grab(j, u"journey_assigning_board"_s);

        // The "sms" tile opens the message screen; two debtors chosen get one message each.
        QVERIFY(clickHomeTile(j, u"sms"_s));
        SmsPage *sms = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sms = j.pageAs<SmsPage>()) && sms->isVisible(), 15000);
        QSignalSpy loaded(sms, &SmsPage::loaded);
        QVERIFY(loaded.wait(15000));
        // A reference and not a copy, so the later check of two selected customers sees what the
        // ticks below put into the shared filter.
        CustomerListFilter &filter = j.app->scope->notifier(customerFilterProvider)->value;
        QListView *cards = sms->customerList()->list();
        QTRY_VERIFY_WITH_TIMEOUT(cards->model()->rowCount() >= 2, 15000);
        int ticked = 0;
        for (int r = 0; r < cards->model()->rowCount() && ticked < 2; ++r) {
            const QModelIndex index = cards->model()->index(r, 0);
            const Customer c = index.data(CustomerCardModel::CustomerRole).value<Customer>();
            // Passes over customers who owe nothing or have no mobile number, since the test
            // expects one message for each customer it ticks.
            if (c.account.debtor <= 0 || c.mobile.isEmpty())
                continue;
            cards->model()->setData(index, Qt::Checked, Qt::CheckStateRole);
            ++ticked;
        }
        QCOMPARE(ticked, 2);
        QTRY_COMPARE(filter.selected.size(), 2);
        const int plain = sms->kindMenu()->findData(int(MessageType::sms));
        sms->kindMenu()->setCurrentIndex(plain);
        Q_EMIT sms->kindMenu()->activated(plain);
        sms->phoneMenu()->setCurrentIndex(1);
        Q_EMIT sms->phoneMenu()->activated(1);
        QLineEdit *pause = sms->field(u"IntervalSend"_s);
        pause->setFocus();
        // With the old value selected, the typed 0 replaces it; otherwise a 5 there could become
        // 50 or 05.
        pause->selectAll();
        typeText(pause, u"0"_s);
        sms->messageBox()->setFocus();
        typeText(sms->messageBox(), u"Please settle your account"_s);
        QTest::mouseClick(sms->button(u"send"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 2, 15000);
        // The screen's own count must agree with the calls the recording hook received.
        QCOMPARE(j.app->scope->notifier(smsSettingsProvider)->value.sent, 2);
        grab(j, u"journey_sms"_s);

        // The visitor, on the same server: his "Visit" tile opens his own plan, read only.
        QVERIFY2(j.restart(&error), qPrintable(error));
        SignInPage *signIn = j.waitForSignInPage();
        QVERIFY(signIn);
        test::Journey::retype(signIn->userNameField(), u"visitor"_s);
        test::Journey::retype(signIn->passwordField(), u"visitor-pass-26"_s);
        QTest::mouseClick(signIn->loginButton(), Qt::LeftButton);
        // This question may or may not come up after signing in. If it does, Yes is clicked; if
        // not, the wait runs its ten seconds and the test goes on.
        ChoiceDialog *question = nullptr;
        if (QTest::qWaitFor([&] { return (question = j.window()->findChild<ChoiceDialog *>()); },
                            10000))
            QTest::mouseClick(question->button(ChoiceDialog::Yes), Qt::LeftButton);
        QVERIFY(j.waitForHome(30000));
        QVERIFY(j.waitForPreload());
        j.window()->resize(1400, 860);
        // The same route opened the assignment board for the admin; for the visitor it must open
        // the plan page.
        QVERIFY(clickHomeTile(j, u"assigning"_s));
        VisitPlanPage *plan = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((plan = j.pageAs<VisitPlanPage>()) && plan->isVisible(), 15000);
        QVERIFY(!plan->isManager());
        // Read only shows in two ways: the save button does not exist at all, while the visitor
        // tile exists but is disabled.
        QVERIFY(!plan->saveButton());
        QVERIFY(!plan->visitorTile()->isEnabled());
        // Nobody was picked since the restart, so the selection must already stand on the visitor
        // himself, id 2.
        QCOMPARE(j.app->scope->read(visitorSelectionProvider).id, qint64(2));
        grab(j, u"journey_visit_plan"_s);
    }
};

QTEST_MAIN(TestFieldForceJourneys)
#include "test_field_force_journeys.moc"
