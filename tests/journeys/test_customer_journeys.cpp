// A manager keeps the shop's customers with the program as main starts it: the accounts pane
// opens in the table of the server's customers and a cell changed there is saved when its row
// is left; the cards list the same customers, a search narrows them, a customer opens and its
// changed mobile number reaches the server; "Add" refuses a blank name and creates a named
// customer; a customer added in Offline mode reaches the server once back in Both mode; the
// history filter's "Customer" tile picks a customer; the filter panel narrows the list and
// keeps the search; an opening balance is saved into the customer's own document; and with the
// server gone a refused save keeps what was typed.

#include "../support/screen_look.h"
#include "api/field_repositories.h"
#include "api/repository_rule.h"
#include "core/app_settings.h"
#include "core/language_profile.h"
#include "desk_steps.h"
#include "features/app_state.h"
#include "features/command_menu.h"
#include "features/customers/customer_account_panel.h"
#include "features/customers/customer_actions.h"
#include "features/customers/customer_filter_panel.h"
#include "features/customers/customer_form.h"
#include "features/customers/customer_grid.h"
#include "features/customers/customer_list_screen.h"
#include "features/customers/customer_picker.h"
#include "features/customers/customer_rules.h"
#include "features/customers/customer_selection.h"
#include "features/home/home_menu.h"
#include "features/reports/account_turnover_report.h"
#include "features/reports/order_items_reports.h"
#include "features/shared_providers.h"
#include "features/start_hooks.h"
#include "features/visits/sms_page.h"
#include "features/visits/sms_settings.h"
#include "features/visits/visit_form.h"
#include "journey.h"
#include "localdb/stores/customers_local_service.h"
#include "platform/sms/sms_sender.h"
#include "test_paths.h"
#include "widgets/filter_dialog.h"
#include "widgets/button_row.h"
#include "widgets/error_message_dialog.h"
#include "widgets/icon_choice_strip.h"
#include "widgets/menu_tile.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QScopeGuard>
#include <QListView>
#include <QListWidget>
#include <QTableView>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

QJsonObject serverCustomer(const test::Journey &j, const std::function<bool(const QJsonObject &)> &is)
{
    for (const QJsonValue &row : j.serverRows(u"customers"_s)) {
        if (is(row.toObject()))
            return row.toObject();
    }
    return {};
}

CustomerListScreen *shownList(const test::Journey &j)
{
    for (CustomerListScreen *s : j.page()->findChildren<CustomerListScreen *>()) {
        if (s->isVisible())
            return s;
    }
    return nullptr;
}

// The customer page on top, once its customer is shown.
CustomerPage *shownCustomerPage(const test::Journey &j)
{
    CustomerPage *page = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            page = j.pageAs<CustomerPage>();
            return page && page->field(u"name"_s);
        },
        15000);
    return page;
}

// The window in Persian and in Kurdish into the screenshots folder, each picture looked at;
// the run's profile after.
void grabUnderBothProfiles(test::Journey &j, const QString &name,
                           const test::LookOptions &look = {})
{
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        switchLanguage(*j.window()->scope(), localeOf(code));
        test::Journey::settleRebuiltPages();
        // A notice of an earlier step stands in the words it was told in: the picture is of the page.
        if (ToastHost *host = ToastHost::of(j.window()))
            for (Toast *t : host->toasts())
                delete t;
        // Saved first, so that a picture that fails the check can be looked at.
        QVERIFY(j.window()->grab().save(
            test::screenshotPath(name + u'_' + currentProfile().editionCode)));
        KV_VERIFY_LOOK(j.window(), look);
        if (currentProfile().editionCode == u"ku"_s) {
            const QStringList persian = test::persianTextsShown(j.window());
            QVERIFY2(persian.isEmpty(), qPrintable(persian.join(u'\n')));
        }
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    test::Journey::settleRebuiltPages();
}

// A manager's "Add" asks what to add (a customer, a cash box, a bank account): the customer.
void chooseToAddCustomer()
{
    QDialog *chooser = nullptr;
    QTRY_VERIFY((chooser = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                && chooser->objectName() == u"customerAddChooser"_s);
    auto *strip = chooser->findChild<IconChoiceStrip *>();
    QVERIFY(strip && !strip->cells().isEmpty());
    QTest::mouseClick(strip->cells().at(0), Qt::LeftButton);
}

} // namespace

class TestCustomerJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The texts the screens ask for are noted, so that a Kurdish picture can be checked for
    // Persian ones.
    void initTestCase() { setTextWatcher(&test::watchTexts); }

    void managerKeepsCustomers()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"manager"_s, u"manager-pass-26"_s, &error), qPrintable(error));
        QCOMPARE(settingValues().workMode, int(WorkMode::Both));
        // The currency table is loaded at sign-in by its own screens; until then the journey
        // gives the opening balance its currencies.
        Currency dinar;
        dinar.id = 1;
        dinar.name = u"دینار"_s;
        setCurrencyTable({dinar});

        // The accounts pane by its rail button: it opens in the table of the server's
        // customers.
        QVERIFY(j.click(u"destination_account"_s));
        const int onServer = int(j.serverRows(u"customers"_s).size());
        const auto gridRows = [&j]() -> int {
            CustomerListScreen *s = shownList(j);
            return s && s->gridScreen() && s->gridScreen()->isVisible()
                ? s->gridScreen()->grid()->model()->displayedCount()
                : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(gridRows(), onServer, 20000);
        CustomerListScreen *list = shownList(j);
        CustomerGridScreen *grid = list->gridScreen();
        grabUnderBothProfiles(j, u"journey_customer_grid"_s);
        if (QTest::currentTestFailed())
            return;
        list = shownList(j);
        grid = list->gridScreen();

        // "Edit" unlocks the cells; a changed cell is saved when the row is left.
        QTest::mouseClick(grid->menu()->commands()->buttons().at(grid->commandNames().indexOf(u"Edit"_s)),
                          Qt::LeftButton);
        QVERIFY(!grid->isLocked());
        QTableView *table = grid->grid()->view();
        int shirin = -1;
        for (int r = 0; r < grid->grid()->model()->displayedCount(); ++r)
            if (grid->grid()->model()->displayedRow(r).value(u"name"_s).toString() == u"Shirin Bakery"_s)
                shirin = r;
        QVERIFY(shirin >= 0);
        const qint64 shirinId
            = qint64(gridCellNumber(grid->grid()->model()->displayedRow(shirin).value(u"id"_s)));
        table->setFocus();
        QVERIFY(grid->grid()->editCell(shirin, u"description"_s));
        QLineEdit *editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<QLineEdit *>(grid->grid()->cellEditor())) && editor->isVisible());
        editor->selectAll();
        typeText(editor, u"Bread at six"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // Another row made current: the left row is saved.
        QVERIFY(grid->grid()->editCell(shirin == 0 ? 1 : 0, u"name"_s));
        QTRY_COMPARE_WITH_TIMEOUT(
            serverCustomer(j, [shirinId](const QJsonObject &c) { return c[u"id"_s].toInteger() == shirinId; })
                [u"description"_s]
                    .toString(),
            u"Bread at six"_s, 10000);

        // The row's first button: the account turnover report on Shirin's account; Escape
        // leads back to the table.
        const auto shirinCustomer
            = std::find_if(grid->loadedCustomers().cbegin(), grid->loadedCustomers().cend(),
                           [shirinId](const Customer &c) { return c.id == shirinId; });
        QVERIFY(shirinCustomer != grid->loadedCustomers().cend());
        const qint64 shirinAccount = shirinCustomer->accountRef;
        QVERIFY(grid->grid()->triggerRowAction(GridRowAction::View, shirin));
        TransReportPage *turnover = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((turnover = j.pageAs<TransReportPage>()) != nullptr, 10000);
        QCOMPARE(turnover->filter().accountRef, shirinAccount);
        QCOMPARE(turnover->filter().page, 1);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<TransReportPage>());
        QTRY_VERIFY(shownList(j) && shownList(j)->gridScreen() && shownList(j)->gridScreen()->isVisible());
        list = shownList(j);
        grid = list->gridScreen();

        // "View" leaves the table for the cards, which list the same customers.
        QTest::mouseClick(grid->menu()->commands()->buttons().at(grid->commandNames().indexOf(u"View"_s)),
                          Qt::LeftButton);
        QTRY_VERIFY(list->list()->isVisible());
        QTRY_COMPARE(list->list()->model()->rowCount(), onServer);
        // Each card view, looked at; "View" from the last card view goes back to the table,
        // and once more to the first card view.
        for (const char *view : {"ITEM", "TILE2", "TILE1"}) {
            list = shownList(j);
            QCOMPARE(enumName(list->viewMode()), QString::fromLatin1(view));
            grabUnderBothProfiles(j, u"journey_customer_list_"_s + QString::fromLatin1(view));
            if (QTest::currentTestFailed())
                return;
            list = shownList(j);
            QTest::mouseClick(list->button(u"view"_s), Qt::LeftButton);
        }
        QTRY_VERIFY(shownList(j)->gridScreen() && shownList(j)->gridScreen()->isVisible());
        grid = shownList(j)->gridScreen();
        QTest::mouseClick(grid->menu()->commands()->buttons().at(grid->commandNames().indexOf(u"View"_s)),
                          Qt::LeftButton);
        list = shownList(j);
        QTRY_VERIFY(list->list()->isVisible());
        QCOMPARE(list->viewMode(), ListViewMode::ITEM);

        // A search narrows it; Enter on the customer opens its page.
        list->searchField()->setFocus();
        typeText(list->searchField(), u"Cab"_s);
        QTRY_COMPARE(list->list()->model()->rowCount(), 1);
        list->list()->setFocus();
        list->list()->setCurrentIndex(list->list()->model()->index(0, 0));
        QTest::keyClick(list->list(), Qt::Key_Return);
        CustomerPage *page = shownCustomerPage(j);
        QVERIFY(page);
        QCOMPARE(page->field(u"name"_s)->text(), u"Cab Traders"_s);
        const qint64 cabId = page->state().customer->id;

        // A changed mobile number, saved, is on the server.
        retype(page->field(u"mobile"_s), u"0912777000"_s);
        QTest::keyClick(page->field(u"mobile"_s), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(
            serverCustomer(j, [cabId](const QJsonObject &c) { return c[u"id"_s].toInteger() == cabId; })
                [u"mobile"_s]
                    .toString(),
            u"0912777000"_s, 10000);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // "Add": a blank name is refused, a name creates the customer on the server.
        list = shownList(j);
        QVERIFY(list);
        QTest::mouseClick(list->button(u"add"_s), Qt::LeftButton);
        chooseToAddCustomer();
        page = shownCustomerPage(j);
        QVERIFY(page);
        const int creates = j.peer.requestCount(u"CustomerCreate"_s);
        QTest::keyClick(page->field(u"name"_s), Qt::Key_Return);
        QVERIFY(page->nameMessage()->isVisible());
        QCOMPARE(j.peer.requestCount(u"CustomerCreate"_s), creates);
        typeText(page->field(u"name"_s), u"Journey Customer"_s);
        QTest::keyClick(page->field(u"name"_s), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(page->state().customer && page->state().customer->id > 0, 10000);
        const qint64 newId = page->state().customer->id;
        QCOMPARE(serverCustomer(j, [newId](const QJsonObject &c) { return c[u"id"_s].toInteger() == newId; })
                     [u"name"_s]
                         .toString(),
                 u"Journey Customer"_s);
        // The word "ID" of the Persian profile ("شماره") with the id right after it, in a
        // toast on the wide window.
        QCOMPARE(currentProfile().localeCode, u"fa"_s);
        QStringList told {toLatinDigits(currentProfile(), j.snackBarText())};
        for (Toast *toast : ToastHost::of(j.window())->toasts()) {
            for (QLabel *label : toast->findChildren<QLabel *>())
                told << toLatinDigits(currentProfile(), label->text());
        }
        QVERIFY2(told.contains(u"شماره"_s + QString::number(newId)), qPrintable(told.join(u'|')));
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // In Offline mode a new customer is kept on this device, marked Added, and nothing is
        // sent; back in Both mode, after the next synchronisation, the server holds it once.
        list = shownList(j);
        QTest::mouseClick(list->button(u"add"_s), Qt::LeftButton);
        chooseToAddCustomer();
        page = shownCustomerPage(j);
        QVERIFY(page);
        settingValues().workMode = int(WorkMode::Offline);
        auto backToBoth = qScopeGuard([] { settingValues().workMode = int(WorkMode::Both); });
        const int createsBefore = j.peer.requestCount(u"CustomerCreate"_s);
        typeText(page->field(u"name"_s), u"Kept Offline"_s);
        QTest::keyClick(page->field(u"name"_s), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(page->state().customer && page->state().customer->id != 0, 10000);
        const qint64 keptId = page->state().customer->id;
        QVERIFY(isLocalId(keptId));
        const std::optional<Customer> kept = CustomersLocalService().getbyid(keptId);
        QVERIFY(kept && kept->syncFlag == SyncFlag::Added);
        QCOMPARE(j.peer.requestCount(u"CustomerCreate"_s), createsBefore);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
        // The network goes and comes back in Both mode: what was kept is sent, once.
        j.peer.control({{u"fault"_s, QJsonObject {{u"kind"_s, u"drop"_s}, {u"count"_s, -1}}}});
        settingValues().workMode = int(WorkMode::Both);
        QTRY_VERIFY_WITH_TIMEOUT(!connectionState().serverReachable.value(), 30000);
        j.peer.reset();
        QTRY_COMPARE_WITH_TIMEOUT(test::serverCount(j.peer, u"customers"_s, u"name"_s, u"Kept Offline"_s), 1,
                                  20000);
        QTRY_VERIFY_WITH_TIMEOUT(connectionState().serverReachable.value(), 10000);
        test::letTurnsPass();
        QTest::qWait(3500); // one more check of the connection sends nothing again
        QCOMPARE(test::serverCount(j.peer, u"customers"_s, u"name"_s, u"Kept Offline"_s), 1);

        // The history filter's "Customer" tile opens the customer picker; the picked customer
        // shows on the tile.
        QVERIFY(j.click(u"destination_history"_s));
        MenuTile *tile = nullptr;
        const auto findTile = [&j, &tile] {
            for (MenuTile *t : j.window()->findChildren<MenuTile *>(u"customer"_s))
                if (t->isVisible())
                    tile = t;
            return tile != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(findTile(), 15000);
        QTest::mouseClick(tile, Qt::LeftButton);
        CustomerPicker *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((picker = j.window()->findChild<CustomerPicker *>()) && picker->isVisible(),
                                 10000);
        typeText(picker->searchField(), u"Cab"_s);
        QTRY_COMPARE_WITH_TIMEOUT(picker->list()->model()->rowCount(), 1, 10000);
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QTRY_VERIFY(!j.window()->findChild<CustomerPicker *>());
        QTRY_VERIFY_WITH_TIMEOUT(
            [&j] {
                for (MenuTile *t : j.window()->findChildren<MenuTile *>(u"customer"_s))
                    if (t->isVisible() && t->options().value == u"Cab Traders"_s)
                        return true;
                return false;
            }(),
            5000);
        QVERIFY(j.click(u"destination_account"_s));

        // The filter panel narrows the list to the debtors and keeps the search text.
        list = shownList(j);
        retype(list->searchField(), u"C-"_s);
        QTRY_VERIFY(list->list()->model()->rowCount() >= 2);
        const int searched = list->list()->model()->rowCount();
        QTest::mouseClick(list->button(u"filters"_s), Qt::LeftButton);
        CustomerFilterPanel *panel = nullptr;
        QTRY_VERIFY((panel = j.window()->findChild<CustomerFilterPanel *>()) && panel->isVisible());
        panel->statesList()->item(1)->setCheckState(Qt::Checked);
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(!j.window()->findChild<CustomerFilterPanel *>());
        QTRY_VERIFY(list->list()->model()->rowCount() < searched);
        QCOMPARE(list->searchField()->text(), u"C-"_s);
        for (int row = 0; row < list->list()->model()->rowCount(); ++row)
            QVERIFY(list->list()->model()->index(row, 0).data(CustomerCardModel::RemainRole).toDouble()
                    < 0);

        // An opening balance saved into the customer's own document on the server.
        list->list()->setFocus();
        int kaveh = -1;
        for (int row = 0; row < list->list()->model()->rowCount(); ++row) {
            if (list->list()->model()->index(row, 0).data().toString() == u"کاوە ئەحمەد"_s)
                kaveh = row;
        }
        QVERIFY(kaveh >= 0);
        list->list()->setCurrentIndex(list->list()->model()->index(kaveh, 0));
        QTest::keyClick(list->list(), Qt::Key_Return);
        page = shownCustomerPage(j);
        QVERIFY(page);
        FirstBalanceForm *balance = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((balance = page->findChild<FirstBalanceForm *>())
                                     && balance->documentLoaded(),
                                 10000);
        QComboBox *side = balance->sideChooser(0);
        side->setFocus();
        QTest::keyClick(side, Qt::Key_Down); // "Creditor"
        QTRY_VERIFY(balance->amountField(0)->isEnabled());
        retype(balance->amountField(0), u"150"_s);
        QTest::mouseClick(balance->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(balance->status(), SaveStatus::success, 10000);
        bool onServerLine = false;
        for (const QJsonValue &row : j.serverRows(u"accounting.lines"_s)) {
            onServerLine |= row[u"docRef"_s].toInteger() == 900
                && row[u"accountRef"_s].toInteger() == 1103000021
                && row[u"creditor"_s].toDouble() == 150.0;
        }
        QVERIFY(onServerLine);
        // The numbers stand as they are stored.
        grabUnderBothProfiles(
            j, u"journey_customer_form"_s,
            {.dataTexts = {page->field(u"mobile"_s)->text(), page->field(u"tel"_s)->text()}});
        if (QTest::currentTestFailed())
            return;

        // The server goes: in Both mode the save is refused and what was typed stays.
        page = shownCustomerPage(j);
        QVERIFY(j.loseServer());
        retype(page->field(u"mobile"_s), u"0750999888"_s);
        retype(page->field(u"code"_s), u"C-2-offline"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        ErrorMessageDialog *refusal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((refusal = j.window()->findChild<ErrorMessageDialog *>()), 10000);
        refusal->reject();
        QCOMPARE(page->field(u"mobile"_s)->text(), u"0750999888"_s);
        QCOMPARE(page->field(u"code"_s)->text(), u"C-2-offline"_s);
        QVERIFY(page->isVisible());

        // Every pushed page backs out with Escape.
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
    }

    // The desk's new customer comes back onto the invoice; the cards' totals and their own
    // buttons (turnover, products sold, a call, the form, a new invoice); "sms" opens the
    // message screen and the form's "sms" hands the account-state message on.
    void cardsDeskAndMessages()
    {
        QList<QStringList> handed;
        setSmsHandOver(
            [&handed](const QString &, const QStringList &numbers) -> std::optional<QString> {
                handed.append(numbers);
                return std::nullopt;
            });
        const auto restoreSender = qScopeGuard([] { setSmsHandOver({}); });
        QList<QUrl> dialled;
        setUrlOpener([&dialled](const QUrl &address) {
            dialled << address;
            return true;
        });
        const auto restoreOpener = qScopeGuard([] { setUrlOpener({}); });
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"manager"_s, u"manager-pass-26"_s, &error), qPrintable(error));

        // The desk's new-customer button: the customer page with no id; saved, the customer
        // is the invoice's.
        QVERIFY(j.click(u"destination_entry"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shownDesk(j), 15000);
        QToolButton *add = shownDesk(j)->header()->newCustomerButton();
        QTRY_VERIFY(add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);
        CustomerPage *made = nullptr;
        // The page the button opened stands in its dialog; the accounts pane may hold a
        // customer page of its own.
        const auto openedPage = [&j]() -> CustomerPage * {
            for (CustomerPage *p : j.window()->findChildren<CustomerPage *>())
                if (p->isVisible() && p->field(u"name"_s) && qobject_cast<DialogRoute *>(p->window()))
                    return p;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT((made = openedPage()), 15000);
        QVERIFY(!made->state().customer || made->state().customer->id == 0);
        typeText(made->field(u"name"_s), u"Met At The Desk"_s);
        QTest::keyClick(made->field(u"name"_s), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().customer.name, u"Met At The Desk"_s, 15000);
        QVERIFY(desk(j).order().customer.id > 0);
        QCOMPARE(test::serverCount(j.peer, u"customers"_s, u"name"_s, u"Met At The Desk"_s), 1);
        QTRY_VERIFY(!add->isVisible());

        // The accounts pane's cards, with the debtors' and creditors' totals above them.
        QVERIFY(j.click(u"destination_account"_s));
        CustomerListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = shownList(j)) && list->gridScreen()
                                     && list->gridScreen()->isVisible(),
                                 20000);
        CustomerGridScreen *grid = list->gridScreen();
        QTest::mouseClick(grid->menu()->commands()->buttons().at(grid->commandNames().indexOf(u"View"_s)),
                          Qt::LeftButton);
        QTRY_VERIFY(list->list()->isVisible());
        QVERIFY(list->statisticsStrip());
        QTRY_COMPARE_WITH_TIMEOUT(list->statisticsStrip()->tiles().size(), 2, 15000);
        list->searchField()->setFocus();
        typeText(list->searchField(), u"Cab"_s);
        // The search reads the device's copy, which the session fills a little after signing in.
        QTRY_COMPARE_WITH_TIMEOUT(list->list()->model()->rowCount(), 1, 20000);
        grabUnderBothProfiles(j, u"journey_customer_cards"_s);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(shownList(j) && shownList(j)->list()->model()->rowCount() == 1);
        const Customer cab = shownList(j)->list()->model()->index(0, 0)
                                 .data(CustomerCardModel::CustomerRole)
                                 .value<Customer>();
        QCOMPARE(cab.name, u"Cab Traders"_s);
        const auto press = [&j](CustomerCardAction action) {
            QListView *cards = shownList(j)->list();
            const QModelIndex index = cards->model()->index(0, 0);
            const QRect box = CustomerCardDelegate::actionRect(cards->visualRect(index),
                                                               cards->layoutDirection(),
                                                               customerCardActions(false, false), action);
            QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, box.center());
        };

        // Turnover: the report of Cab's account; products sold: the lines of Cab alone.
        press(CustomerCardAction::turnover);
        TransReportPage *turnover = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((turnover = j.pageAs<TransReportPage>()) != nullptr, 10000);
        QCOMPARE(turnover->filter().accountRef, cab.accountRef);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());
        press(CustomerCardAction::products);
        OrderItemsReportPage *sold = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sold = j.pageAs<OrderItemsReportPage>()) != nullptr, 10000);
        QCOMPARE(sold->reportFilter().customerId, std::optional<qint64>(cab.id));
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // A call dials the stored number, reduced to its digits.
        press(CustomerCardAction::call);
        QCOMPARE(dialled, QList<QUrl> {*phoneDialAddress(customerCallNumber(cab))});

        // "sms": the message screen over the loaded customers; there the messages are set to
        // go to the mobile numbers, and saved.
        QTest::mouseClick(shownList(j)->button(u"sms"_s), Qt::LeftButton);
        SmsPage *messages = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((messages = j.pageAs<SmsPage>()) && messages->isVisible(), 15000);
        QSignalSpy loaded(messages, &SmsPage::loaded);
        (void)loaded.wait(5000); // its settings may have come before the spy
        messages->phoneMenu()->setFocus();
        QTest::keyClick(messages->phoneMenu(), Qt::Key_Down);
        QTRY_COMPARE(messages->phoneMenu()->currentIndex(), 1);
        QSignalSpy stored(messages, &SmsPage::saved);
        QTest::mouseClick(messages->button(u"save"_s), Qt::LeftButton);
        QVERIFY(stored.wait(15000));
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // The card's edit opens the form; its Item menu's "sms" sends the account state.
        press(CustomerCardAction::edit);
        CustomerPage *page = shownCustomerPage(j);
        QVERIFY(page);
        QCOMPARE(page->state().customer->id, cab.id);
        QSignalSpy sent(page, &CustomerPage::messageSent);
        QTest::mouseClick(page->itemButton(), Qt::LeftButton);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = page->findChild<QMenu *>(u"customerMenu"_s)) && menu->isVisible());
        QAction *sms = menu->findChild<QAction *>(u"customerSms"_s);
        QVERIFY(sms);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(sms).center());
        QVERIFY(sent.wait(15000));
        QCOMPARE(sent.at(0).at(0).toBool(), true);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed.at(0), cleanSmsNumbers(customerStateSmsNumbers(cab, j.app->scope->notifier(smsSettingsProvider)->value)));
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // A new invoice for Cab: the desk shows, with Cab on the invoice.
        press(CustomerCardAction::newInvoice);
        QTRY_VERIFY_WITH_TIMEOUT(shownDesk(j), 10000);
        QCOMPARE(desk(j).order().customer.id, cab.id);
    }

    // A wholesale customer made at the desk buys at the wholesale price: the form's "Wholesale
    // Price" reaches the server as the number the invoice reads, and the scanned product's
    // new line is priced at the product's wholesale price, not its plain one.
    void wholesaleCustomerBuysAtTheWholesalePrice()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"manager"_s, u"manager-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.click(u"destination_entry"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shownDesk(j), 15000);
        QToolButton *add = shownDesk(j)->header()->newCustomerButton();
        QTRY_VERIFY(add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);
        CustomerPage *made = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (made = [&j]() -> CustomerPage * {
                for (CustomerPage *p : j.window()->findChildren<CustomerPage *>())
                    if (p->isVisible() && p->field(u"name"_s)
                        && qobject_cast<DialogRoute *>(p->window()))
                        return p;
                return nullptr;
            }()),
            15000);
        // The full form holds the price type.
        QTest::mouseClick(made->layoutToggle(), Qt::LeftButton);
        QComboBox *price = nullptr;
        QTRY_VERIFY((price = made->findChild<QComboBox *>(u"customerPriceType"_s)));
        price->setFocus();
        while (price->currentIndex() < price->count() - 1)
            QTest::keyClick(price, Qt::Key_Down);
        QCOMPARE(price->currentText(), QString(Tr {u"نرخی فرۆشی سێیەم"_s, u"قیمت عمده"_s,
                                                   u"Wholesale Price "_s}));
        typeText(made->field(u"name"_s), u"Wholesale Buyer"_s);
        QTest::keyClick(made->field(u"name"_s), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().customer.name, u"Wholesale Buyer"_s, 15000);
        const QJsonObject stored = serverCustomer(
            j, [](const QJsonObject &c) { return c[u"name"_s].toString() == u"Wholesale Buyer"_s; });
        QCOMPARE(stored[u"priceType"_s].toInt(), 4);
        QCOMPARE(desk(j).order().customer.priceType, std::optional<qint64>(4));

        // The first product scanned: its wholesale price (80), not its price (100).
        QWidget *grid = shownDesk(j)->itemGrid()->grid()->view();
        grid->setFocus();
        typeText(grid, u"00123"_s);
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        QCOMPARE(desk(j).order().items.first().product.id, qint64(1));
        QCOMPARE(desk(j).order().items.first().productQuantity.per, 80.0);
    }

    // A visitor works today's plan: ticking a customer opens the "Visit" dialog over the
    // visit; closed without saving, nothing changes; saved, the visit is today's with status 1.
    void visitorChecksIn()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"visitor"_s, u"visitor-pass-26"_s, &error), qPrintable(error));
        // The plan of today's week day on the server: Cab, last visited yesterday.
        const QDate today = QDate::currentDate();
        Visit planned;
        planned.customerRef = 4;
        planned.visitorRef = 2;
        planned.date = DateTime::fromQDateTime(QDateTime(today.addDays(-1), QTime(10, 0)));
        const QDate planDay = computeNextWeekdayDate(typeDayOf(today), today).toQDateTime().date();
        planned.dateNext = DateTime::fromQDateTime(QDateTime(planDay, QTime(12, 0)));
        planned.status = 0;
        planned.typeRef = 3; // its kind chosen when it was planned
        const ApiResult<Visit> made = QCoro::waitFor(VisitRepository().create(planned));
        QVERIFY(made.data() && made.data()->id > 0);
        const qint64 visitId = made.data()->id;

        QVERIFY(j.click(u"destination_home"_s));
        HomeMenu *menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = j.page()->findChild<HomeMenu *>()) && menu->isVisible(), 10000);
        int tile = -1;
        for (int i = 0; i < menu->entries().size(); ++i)
            if (menu->entries()[i].target.key == u"assigning"_s)
                tile = i;
        QVERIFY(tile >= 0);
        QTest::mouseClick(menu->tiles()[tile], Qt::LeftButton, {}, menu->tiles()[tile]->rect().center());
        CustomerListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = shownList(j)) && list->list()->model()->rowCount() == 1, 15000);
        QListView *cards = list->list();
        QCOMPARE(cards->model()->index(0, 0).data(CustomerCardModel::CustomerRole).value<Customer>().id,
                 qint64(4));
        QCOMPARE(cards->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // The list is built again under the other profile: each step finds it anew.
        const auto tick = [&j] {
            QListView *shown = shownList(j)->list();
            const QRect box = CustomerCardDelegate::actionRect(
                shown->visualRect(shown->model()->index(0, 0)), shown->layoutDirection(),
                customerCardActions(true, true), CustomerCardAction::choose);
            QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, box.center());
        };
        const auto shownDialog = []() -> QWidget * {
            for (QWidget *w : QApplication::allWidgets())
                if (w->objectName() == u"visitDialog"_s && w->isVisible())
                    return w;
            return nullptr;
        };

        // Closed without saving: nothing is sent and the box stays empty.
        grabUnderBothProfiles(j, u"journey_customer_visit_list"_s);
        if (QTest::currentTestFailed())
            return;
        const int updates = j.peer.requestCount(u"VisitUpdate"_s);
        tick();
        QWidget *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shownDialog()), 15000);
        QVERIFY(QTest::qWaitForWindowExposed(dialog->window()));
        test::Journey::settleRebuiltPages();
        QVERIFY(dialog->window()->grab().save(
            test::screenshotPath(u"journey_customer_visit_dialog"_s)));
        KV_VERIFY_LOOK(dialog->window());
        QTest::keyClick(dialog->window(), Qt::Key_Escape);
        QTRY_VERIFY(!shownDialog());
        QCOMPARE(j.peer.requestCount(u"VisitUpdate"_s), updates);
        QTRY_VERIFY(shownList(j));
        QCOMPARE(shownList(j)->list()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));

        // Saved: the visit reopened today with status 1, and the box ticked after the reload.
        tick();
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shownDialog()), 15000);
        VisitForm *form = dialog->findChild<VisitForm *>();
        QVERIFY(form && form->saveButton());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shownDialog(), 15000);
        QJsonObject stored;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QJsonValue &row : j.serverRows(u"visits"_s))
                    if (row[u"id"_s].toInteger() == visitId)
                        stored = row.toObject();
                return stored[u"status"_s].toInt() == 1;
            }(),
            10000);
        QVERIFY(stored[u"date"_s].toString().startsWith(today.toString(Qt::ISODate)));
        QTRY_COMPARE_WITH_TIMEOUT(shownList(j)->list()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(),
                                  int(Qt::Checked), 10000);
    }
};

QTEST_MAIN(TestCustomerJourneys)
#include "test_customer_journeys.moc"
