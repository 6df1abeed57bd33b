// The customer screens against the development server and the real local database: the
// shared customer list and its pages, the customer page creating, editing and refusing by
// keys, the opening balance saved into the customer's own document, the filter panel, the
// accounts pane's list, and their look under the Persian and the Kurdish profile.

#include "../../support/event_turns.h"
#include "../../api/repository_fixture.h"
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "core/number_format.h"
#include "features/customers/customer_account_panel.h"
#include "features/finance/forms/doc_form_providers.h"
#include "features/customers/customer_actions.h"
#include "features/customers/customer_data.h"
#include "features/customers/customer_filter_panel.h"
#include "features/customers/customer_form.h"
#include "features/customers/customer_grid.h"
#include "features/customers/customer_list_screen.h"
#include "features/customers/customer_rules.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/lists/order_lists.h"
#include "features/money_forms.h"
#include "features/navigation.h"
#include "models/market.h"
#include "platform/log/logger.h"
#include "platform/router/router.h"
#include "widgets/async_value_view.h"
#include "widgets/error_message_dialog.h"
#include "widgets/messages.h"
#include "widgets/paged_list.h"
#include "widgets/wait_dialog.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Starts from the guest profile and overrides the username and the role, so every other field
// keeps its guest value. init() makes an ADMIN with it before each test; statisticsStrip()
// switches to a VISITOR halfway through.
Profile userOf(AppRoles role)
{
    Profile user = guestProfile();
    user.username = u"someone"_s;
    user.appRole = role;
    return user;
}

// Sends one key click per QChar with Qt::Key_unknown and the character as the event's text, so
// letters without a key code, such as Persian ones, go in as well. The events go straight to the
// given widget, and the text lands at its cursor without clearing what is already there; retype()
// does the clearing.
void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Selects everything and presses Backspace before typing, so the new text replaces the old instead
// of being added to it. Key events are used rather than setText() because QLineEdit emits
// textEdited for user edits alone; a form that listens to that signal would miss a text set by
// code.
void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

// The page once its customer is shown.
CustomerPage *openPage(test::FeatureFixture &f, std::optional<qint64> id)
{
    // An id opens that customer, std::nullopt a new one. The page loads asynchronously and its
    // "name" field does not exist until then, so the wait keeps the event loop running for up to
    // ten seconds. A timeout gives nullptr, which each caller turns into a test failure with
    // QVERIFY(page).
    auto *page = f.show(new CustomerPage(f.context(), id, false));
    if (!QTest::qWaitFor([page] { return page->field(u"name"_s) != nullptr; }, 10000))
        return nullptr;
    return page;
}

// Reads the row from the server's own table, not from the page or the local database, so a match
// proves that the save arrived. An unknown id gives an empty object, whose fields read as an empty
// string or 0; a comparison with a real value then fails without a crash. Inside QTRY_COMPARE the
// table is read again on each try.
QJsonObject serverCustomer(const test::RepositoryFixture &server, qint64 id)
{
    for (const QJsonValue &row : test::serverRows(server.peer, u"customers"_s)) {
        if (row[u"id"_s].toInteger() == id)
            return row.toObject();
    }
    return {};
}

// Closes the error dialog a refusal opened, and gives its text.
QString closeErrorDialog(QWidget *window)
{
    // The condition assigns the pointer and tests it in one step, since the dialog may open some
    // turns after the click that caused it. If none appears within five seconds the result is an
    // empty string.
    ErrorMessageDialog *dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = window->findChild<ErrorMessageDialog *>()); }, 5000))
        return {};
    // The texts of all labels are joined, one per line, so a caller need not know which label
    // holds the message.
    QString text;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        text += label->text() + u'\n';
    dialog->reject();
    return text;
}

} // namespace

// Each test builds its own FeatureFixture, drives a real widget by keys and clicks, and then
// compares three places: the widget, the server's rows and the server's request counts. QTest runs
// the slots in the order they are declared, and rows saved by one test are still on the server for
// the next. Moving a test can therefore change the counts another one sees.
class TestCustomerScreens : public QObject
{
    Q_OBJECT

private:
    // One server serves the whole run. Request counts are not assumed to start at zero: a test
    // notes the count first and compares the difference afterwards.
    test::RepositoryFixture m_server;

private Q_SLOTS:
    // Runs once before all tests; if it fails, QTest runs none of them.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.peer.errorText()));
        test::useProfile(u"fa"_s);
        // Two currencies are enough for the balance and account tests. Their ids are used as
        // currencyRef later: the first row of the opening balance is saved with 1, the second is
        // looked up with 2, and statusPanel() uses 9, which is missing here, to get "Unknown".
        Currency dinar, dollar;
        dinar.id = 1;
        dinar.name = u"دینار"_s;
        dollar.id = 2;
        dollar.name = u"دولار"_s;
        setCurrencyTable({dinar, dollar});
    }

    // Runs before each test and before each data row, so a test may change the connection, the
    // local database or the user without putting them back. The language profile and
    // settingValues() are not set here: a test that depends on the list view sets it itself, and
    // screenshots() puts the profile back at its end.
    void init()
    {
        m_server.freshDatabase();
        m_server.setRoad(WorkMode::Online, true);
        setCurrentUser(userOf(AppRoles::ADMIN));
    }

    // In Online mode a short search looks through the loaded customers, a forced one asks the
    // server; "NONE" then "All" on the first page only, named in the profile's language.
    void listPages()
    {
        // Five is the number of customers on the server before createByKeys() and onTheSpot() add
        // theirs. This test and chosenOnly(), which also expects five, depend on running before
        // them.
        CustomerListNotifier list;
        const int before = m_server.peer.requestCount(u"Customers"_s);
        QCoro::waitFor(list.fetchPage(1, 50));
        QCOMPARE(list.state().items.size(), 5);
        QCOMPARE(m_server.peer.requestCount(u"Customers"_s), before + 1);
        // "Ca" fits one of the five loaded customers and "Zq" none. The count is still before + 1
        // after both, so even an empty result does not make the list fall back to the server.
        list.setSearchText(u"Ca"_s);
        QCoro::waitFor(list.fetchPage(1, 50));
        QCOMPARE(list.state().items.size(), 1);
        list.setSearchText(u"Zq"_s);
        QCoro::waitFor(list.fetchPage(1, 50));
        QVERIFY(list.state().items.isEmpty());
        QCOMPARE(m_server.peer.requestCount(u"Customers"_s), before + 1);
        // The flag works for a single fetch: the list asks the server once, giving before + 2, and
        // clears the flag itself. If it stayed set, each later keystroke in the search would
        // become a request.
        list.filter().refreshFromServer = true;
        QCoro::waitFor(list.fetchPage(1, 50));
        QCOMPARE(m_server.peer.requestCount(u"Customers"_s), before + 2);
        QVERIFY(!list.filter().refreshFromServer);

        // The filter's take of 2 decides the page size here, not the 50 passed to fetchPage().
        // Page 1 therefore holds two synthetic rows and two customers, four in all.
        CustomerListNotifier named;
        named.showAll = named.showNone = true;
        named.filter().take = 2;
        QCoro::waitFor(named.fetchPage(1, 50));
        QCOMPARE(named.state().items.size(), 4);
        QCOMPARE(named.state().items.at(0).id, -1);
        QCOMPARE(named.state().items.at(0).name, u"هیچکدام"_s);
        QCOMPARE(named.state().items.at(1).id, 0);
        QCOMPARE(named.state().items.at(1).name, u"همه"_s);
        // A full page asks the next; the short last one ends; no synthetic rows after page 1.
        QCOMPARE(named.state().nextPageKey, std::optional(2));
        // Page 2 brings two more customers and page 3 the last one: 4 + 2 + 1 = 7 rows. One row is
        // less than the take of 2, which is how the list knows that no page follows and sets
        // nextPageKey to nullopt.
        QCoro::waitFor(named.fetchPage(2, 50));
        QCoro::waitFor(named.fetchPage(3, 50));
        QCOMPARE(named.state().nextPageKey, std::nullopt);
        QCOMPARE(named.state().items.size(), 7);
        // Fetching page 1 again replaces the seven rows instead of adding to them. showAll and
        // showNone are still on, yet with a search text the result is the one matching customer,
        // so the synthetic rows give way to a search.
        named.setSearchText(u"Cab"_s);
        named.filter().refreshFromServer = true;
        QCoro::waitFor(named.fetchPage(1, 50));
        QCOMPARE(named.state().items.size(), 1);
        QVERIFY(named.state().items.first().id > 0);
    }

    void chosenOnly()
    {
        // With showChosenOnly set, the list is built from the customers kept in filter().selected.
        // The search text, which fits nobody, is ignored, no request goes out, and loadedCount
        // keeps the 5 of the last real load instead of dropping to 1.
        test::FeatureFixture f;
        CustomerSelectorNotifier *shared = f.scope->notifier(customerSelectorProvider);
        QCoro::waitFor(shared->fetchPage(1, 20));
        QCOMPARE(shared->filter().loadedCount, 5);
        // Copied by value because the next fetch replaces the items this one comes from.
        const Customer two = shared->state().items.at(1);
        shared->filter().selected.insert(two.id, two);
        shared->filter().showChosenOnly = true;
        shared->filter().contain = u"nothing matches this"_s;
        const int before = m_server.peer.requestCount(u"Customers"_s);
        QCoro::waitFor(shared->fetchPage(1, 20));
        QCOMPARE(shared->state().items.size(), 1);
        QCOMPARE(shared->state().items.first().id, two.id);
        QCOMPARE(shared->filter().loadedCount, 5);
        QCOMPARE(m_server.peer.requestCount(u"Customers"_s), before);
    }

    // A blank name is refused on the page and nothing is sent; with a name the server holds
    // the new customer and the page shows its id.
    void createByKeys()
    {
        test::FeatureFixture f;
        CustomerPage *page = openPage(f, std::nullopt);
        QVERIFY(page);
        QCOMPARE(page->title(), u"مشتری جدید"_s);
        // Return in the name field submits the form. The refusal is decided within the key event
        // itself, so the message and the unchanged request count can be checked at once, without
        // waiting.
        const int creates = m_server.peer.requestCount(u"CustomerCreate"_s);
        QTest::keyClick(page->field(u"name"_s), Qt::Key_Return);
        QVERIFY(page->nameMessage()->isVisible());
        QCOMPARE(page->nameMessage()->text(), u"لطفا نام را تعیین کنید"_s);
        QCOMPARE(m_server.peer.requestCount(u"CustomerCreate"_s), creates);

        typeText(page->field(u"name"_s), u"Newcomer"_s);
        typeText(page->field(u"mobile"_s), u"0770111"_s);
        QTest::keyClick(page->field(u"mobile"_s), Qt::Key_Return);
        // A save is asynchronous, so there are two waits: first for the request to reach the
        // server, then for the answer to reach the page. Reading the id after the first wait alone
        // could still find the unsaved customer.
        QTRY_COMPARE(m_server.peer.requestCount(u"CustomerCreate"_s), creates + 1);
        QTRY_VERIFY(page->state().customer && page->state().customer->id > 0);
        const qint64 id = page->state().customer->id;
        QCOMPARE(serverCustomer(m_server, id)[u"name"_s].toString(), u"Newcomer"_s);
        QCOMPARE(serverCustomer(m_server, id)[u"mobile"_s].toString(), u"0770111"_s);
        QCOMPARE(page->title(), u"Newcomer"_s);
        // The id label is written in the digits of the current profile, so the expected text goes
        // through the same conversion; a plain QString::number() would not match under a profile
        // with its own digits.
        QCOMPARE(page->findChild<QLabel *>(u"customerId"_s)->text(),
                 toLocalDigits(currentProfile(), QString::number(id)));
    }

    // The new-customer action of other screens: the customer page with no id; the saved
    // customer comes back, a page backed out of gives nothing.
    void onTheSpot_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("backed out") << false;
    }
    void onTheSpot()
    {
        QFETCH(bool, save);
        test::FeatureFixture f;
        // No page is shown through the fixture here, so the window has to be shown by hand; the
        // action under test opens its page itself.
        f.window->show();
        bool done = false;
        std::optional<Customer> answer;
        // The task finishes when the user saves or leaves the page, and in this test the user is
        // the code further down. QCoro::waitFor() would block before a key could be sent, so the
        // result is taken by a callback that sets done.
        QCoro::connect(createCustomerOnTheSpot(f.context(), f.window.get()), this,
                       [&](std::optional<Customer> c) {
                           answer = std::move(c);
                           done = true;
                       });
        CustomerPage *page = nullptr;
        // The action does not hand out its page, so it is searched among all widgets of the
        // application. A page counts once its "name" field exists, that is, once it has loaded and
        // can take keys.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&page] {
                for (QWidget *w : QApplication::allWidgets())
                    if (auto *p = qobject_cast<CustomerPage *>(w); p && p->field(u"name"_s))
                        page = p;
                return page != nullptr;
            }(),
            10000);
        QVERIFY(!page->state().customer || page->state().customer->id == 0);
        if (save) {
            typeText(page->field(u"name"_s), u"At the desk"_s);
            QTest::keyClick(page->field(u"name"_s), Qt::Key_Return);
        } else {
            QTest::keyClick(page->field(u"name"_s), Qt::Key_Escape);
        }
        // Both ways out have to finish the task: Return after a save with a customer, Escape
        // without one. A task left hanging would fail here after ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(answer.has_value(), save);
        if (save) {
            QVERIFY(answer->id > 0);
            QCOMPARE(answer->name, u"At the desk"_s);
            QCOMPARE(serverCustomer(m_server, answer->id)[u"name"_s].toString(), u"At the desk"_s);
        }
    }

    void editMobile()
    {
        // Customer 4 is "Cab Traders" on the server. This is the path of a plain edit: load,
        // retype one field, press Save, then check the server's row and the field of the page
        // after the answer.
        test::FeatureFixture f;
        CustomerPage *page = openPage(f, 4);
        QVERIFY(page);
        QCOMPARE(page->field(u"name"_s)->text(), u"Cab Traders"_s);
        retype(page->field(u"mobile"_s), u"0912000111"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(serverCustomer(m_server, 4)[u"mobile"_s].toString(), u"0912000111"_s);
        QTRY_COMPARE(page->field(u"mobile"_s)->text(), u"0912000111"_s);
        // The log tells the event and the customer's id, never the name or the number.
        bool told = false;
        // The whole history of the shared logger is searched, not just the lines of this save.
        // Entries below Info are skipped, so the rule covers Info and above. At least one of these
        // has to contain "of customer 4", otherwise a save that logs nothing would pass as well.
        for (const LogEntry &entry : AppLogger::instance().history()) {
            if (entry.level < LogLevel::Info)
                continue;
            QVERIFY2(!entry.message.contains(u"Cab Traders"_s)
                         && !entry.message.contains(u"0912000111"_s),
                     qPrintable(entry.message));
            told |= entry.message.contains(u"of customer 4"_s);
        }
        QVERIFY(told);
    }

    // Without a connection in Both mode the repository refuses: the message shows, nothing
    // reaches the server and every typed value stays, also after a rebuild of the page.
    void refusalKeepsTyped()
    {
        // init() has emptied the local database, so the server's customers are stored locally
        // first. This must happen while the mode is still Online: after setRoad(Both, false) the
        // list could not be fetched, and the page would have no customer 4 to open.
        const auto all = QCoro::waitFor(CustomerRemoteSource().list(CustomerListFilter()));
        CustomersLocalService().save(*all.data());
        m_server.setRoad(WorkMode::Both, false);
        test::FeatureFixture f;
        CustomerPage *page = openPage(f, 4);
        QVERIFY(page);
        retype(page->field(u"name"_s), u"Cab Traders Two"_s);
        retype(page->field(u"mobile"_s), u"0999"_s);
        const int updates = m_server.peer.requestCount(u"CustomerUpdate"_s);
        // The spy is attached before the click so that a refusal emitted straight away is not
        // missed. Exactly one refused signal is expected, with the message as its first argument.
        QSignalSpy refused(page, &CustomerPage::refused);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(refused.size(), 1);
        QCOMPARE(refused.first().first().toString(), u"ارتباط اینترنت را چک کنید!"_s);
        closeErrorDialog(f.window.get());
        QCOMPARE(m_server.peer.requestCount(u"CustomerUpdate"_s), updates);
        QCOMPARE(page->field(u"name"_s)->text(), u"Cab Traders Two"_s);
        QCOMPARE(page->field(u"mobile"_s)->text(), u"0999"_s);
        // The local row must be untouched too. It is compared with the list read at the start,
        // since a refused save that had already written "0999" locally would leave the two
        // databases different.
        for (const Customer &c : *all.data()) {
            if (c.id == 4)
                QCOMPARE(CustomersLocalService().getbyid(4)->mobile, c.mobile);
        }
        // A page built again for the same key finds what was typed.
        auto *again = f.show(new CustomerPage(f.context(), 4, false));
        // The second page is built before the first is deleted, so there is no moment without a
        // page for key 4. The field then shows "0999" and not the stored number, which means the
        // typed values live outside the page widget.
        delete page;
        QTRY_VERIFY(again->field(u"mobile"_s));
        QCOMPARE(again->field(u"mobile"_s)->text(), u"0999"_s);
    }

    // A result of a save the page did not start leaves it as it is.
    void ownResultsOnly()
    {
        test::FeatureFixture f;
        CustomerPage *page = openPage(f, std::nullopt);
        QVERIFY(page);
        typeText(page->field(u"name"_s), u"Half typed"_s);
        // Customer 77 has nothing to do with the open page. Its ADD result is put into the shared
        // customerResultProvider, the place where this page would also see the result of its own
        // save.
        Customer other = createCustomer({.id = 77, .name = u"Elsewhere"_s});
        ApiResult<Customer> added = ApiResultData<Customer>(other);
        added.actionType = ActionType::ADD;
        f.scope->notifier(customerResultProvider)->setState(added);
        // Something that must not happen cannot be waited for as a condition, so the test gives
        // the page time to react and then checks it. The id must still be 0: a page that took the
        // foreign result would show 77 or close.
        test::letTurnsPass();
        QTest::qWait(50); // a while in which the page may not close
        QVERIFY(page->isVisible());
        QCOMPARE(page->state().customer->id, 0);
        QCOMPARE(page->field(u"name"_s)->text(), u"Half typed"_s);
    }

    // While a save of the page waits on the server, another opener's wait dialog comes on top,
    // another page is pushed and results of another customer's saves arrive: the page goes on
    // waiting, then closes its own wait dialog and nothing else.
    void ownWaitOnly()
    {
        // Delays the answer to CustomerUpdate by 1.5 seconds. That leaves room for everything up
        // to the 100 ms wait below to happen while the page is still waiting for its save.
        m_server.peer.control({{u"fault"_s,
                                QJsonObject {{u"kind"_s, u"delay"_s},
                                             {u"ms"_s, 1500},
                                             {u"operation"_s, u"CustomerUpdate"_s}}}});
        // A failed check returns from the test at once, so the fault is removed by a guard;
        // otherwise later tests could meet a delayed server.
        const auto guard = qScopeGuard([this] { m_server.peer.reset(); });
        test::FeatureFixture f;
        CustomerPage *page = openPage(f, 4);
        QVERIFY(page);
        retype(page->field(u"mobile"_s), u"0912000111"_s);
        // Looks the wait dialogs up by object name and keeps the visible ones, because a closed
        // dialog can remain a child of the window until it is deleted.
        const auto shownWaits = [&f] {
            QList<QDialog *> shown;
            for (QDialog *d : f.window->findChildren<QDialog *>(u"waitDialog"_s))
                if (d->isVisible())
                    shown << d;
            return shown;
        };
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(shownWaits().size(), 1);
        // Held in a QPointer because closing may delete the dialog. The later wait accepts both
        // outcomes, deleted or merely hidden.
        const QPointer<QDialog> own = shownWaits().first();
        WaitDialogHandle other = showWaitDialog(f.window.get());
        // Declared after the fixture and so run before it is destroyed: the second dialog is
        // closed while its window still exists.
        const auto closeOther = qScopeGuard([&other] { other.close(); });
        // The stack is noted after the push, so a page that answers its finished save by going
        // back would remove the "/sms" route, and the size and current name checked at the end
        // would show it.
        f.router->push(u"/sms"_s);
        const QList<RouterState> routes = f.router->stack();
        const Customer elsewhere = createCustomer({.id = 77, .name = u"Elsewhere"_s});
        // Each kind of result is sent for customer 77, so the page cannot tell its own result by
        // the action type; an UPDATE of another customer looks the same as its own apart from the
        // customer.
        for (ActionType kind :
             {ActionType::ADD, ActionType::EDIT, ActionType::UPDATE, ActionType::DEL}) {
            ApiResult<Customer> result = ApiResultData<Customer>(elsewhere);
            result.actionType = kind;
            f.scope->notifier(customerResultProvider)->setState(result);
        }
        test::letTurnsPass();
        QTest::qWait(100); // a while in which the page may not close
        QVERIFY(own && own->isVisible());
        QVERIFY(page->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!own || !own->isVisible(), 10000);
        QCOMPARE(serverCustomer(m_server, 4)[u"mobile"_s].toString(), u"0912000111"_s);
        QVERIFY(other.isOpen());
        QCOMPARE(shownWaits(), QList<QDialog *> {other.dialog()});
        QCOMPARE(f.router->stack().size(), routes.size());
        QCOMPARE(f.router->current().name, u"sms"_s);
        QVERIFY(page->isVisible());
        QCOMPARE(page->state().customer->id, 4);
    }

    // A user without full access to customers sees no Type, Group or Visitor, and a save keeps
    // the stored ones; a longitude of 0 hides "Show location".
    void limitedAccess()
    {
        FeatureServices services;
        // The access comes from a callback given to the fixture, which replaces the rights of the
        // ADMIN set in init(). This seller may read and update customers and nothing else.
        services.userAccess = [] {
            return test::accessOf(u"fa"_s, AppRoles::SELLER,
                                  {{TransType::Customer, Act::Update}, {TransType::Customer, Act::Read}});
        };
        test::FeatureFixture f(services, 900);
        // Written before the page is built so that it opens with the full form; the width of 900
        // then selects the tabbed layout, while 1280 gives the columns side by side, as in
        // screenshots().
        f.settings.writeBool(u"customertminiform"_s, false);
        CustomerPage *page = openPage(f, 2);
        QVERIFY(page);
        QCOMPARE(page->layoutShown(), CustomerFormLayout::tabbed);
        QVERIFY(!page->tile(u"type"_s));
        QVERIFY(!page->tile(u"group"_s));
        QVERIFY(!page->tile(u"visitor"_s));
        QVERIFY(page->tile(u"city"_s));
        // isVisibleTo(page) is used rather than isVisible() because it does not depend on whether
        // the window itself is on the screen; it tells whether the button is hidden within the
        // page.
        QVERIFY(!page->showLocationButton()->isVisibleTo(page));
        // Just the code is changed. The type 502 and the visitor 7 must survive on the server
        // although their tiles are missing: a form that built the customer from its visible fields
        // would store them empty.
        retype(page->field(u"code"_s), u"C-22"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(serverCustomer(m_server, 2)[u"code"_s].toString(), u"C-22"_s);
        QCOMPARE(serverCustomer(m_server, 2)[u"typeRef"_s].toInt(), 502);
        QCOMPARE(serverCustomer(m_server, 2)[u"visitorRef"_s].toInt(), 7);
        // "Save" is hidden on the Visit and Account tabs; "New" shows on the first only.
        page->tabs()->setCurrentIndex(2);
        QVERIFY(!page->saveButton()->isVisibleTo(page));
        QVERIFY(!page->newButton()->isVisibleTo(page));
        page->tabs()->setCurrentIndex(3);
        QVERIFY(page->saveButton()->isVisibleTo(page));
        QVERIFY(!page->newButton()->isVisibleTo(page));
    }

    // Each door to a change of customers opens with its own right and asks for it again when
    // used: the table's "Add", "Edit" and "Customer Excel tools", the list's "Add" and the
    // form's "Delete".
    void rightsAtEachDoor_data()
    {
        QTest::addColumn<QList<int>>("acts"); // granted besides Read
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("listAdds");
        QTest::addColumn<bool>("formDeletes");
        // The rows show how the rights divide. Create opens "Add", the Excel tools and the list's
        // button; Update opens "Edit" alone; Delete adds no table command and shows up in the
        // form's menu.
        QTest::newRow("read only") << QList<int> {} << QStringList {} << false << false;
        QTest::newRow("create") << QList<int> {int(Act::Create)}
                                << QStringList {u"Add"_s, u"Customer Excel tools"_s} << true
                                << false;
        QTest::newRow("update") << QList<int> {int(Act::Update)} << QStringList {u"Edit"_s} << false
                                << false;
        QTest::newRow("delete") << QList<int> {int(Act::Delete)} << QStringList {} << false << true;
    }
    void rightsAtEachDoor()
    {
        QFETCH(QList<int>, acts);
        QFETCH(QStringList, offered);
        QFETCH(bool, listAdds);
        QFETCH(bool, formDeletes);
        // The list of rights is shared between the test and the callback, and the access is built
        // from it on each call. Clearing it later takes the rights away from screens that are
        // already open.
        auto granted = std::make_shared<QList<std::pair<TransType, Act>>>();
        granted->append({TransType::Customer, Act::Read});
        for (int act : acts)
            granted->append({TransType::Customer, Act(act)});
        FeatureServices services;
        services.userAccess
            = [granted] { return test::accessOf(u"fa"_s, AppRoles::SELLER, *granted); };
        test::FeatureFixture f(services);
        // A router of its own with the few routes the doors lead to. Whether a door acted can then
        // be read from the name of the current route: "root" means that it did not.
        Router router({{u"root"_s, u"/"_s},
                       {u"customerForm"_s, u"/customerForm"_s},
                       {u"customerDetail"_s, u"/customerDetail"_s},
                       {u"customerExcelImport"_s, u"/customerExcelImport"_s}});
        router.go(u"/"_s);
        PageContext context = f.context();
        context.router = &router;

        CustomerGridOptions options;
        options.refreshMs = 0;
        auto *grid = f.show(new CustomerGridScreen(context, options));
        // The table leaves out a command the user has no right to. The list behaves differently:
        // its "add" button is there in every row, and without the right a click on it leaves the
        // route at "root".
        for (const QString &door : {u"Add"_s, u"Edit"_s, u"Customer Excel tools"_s})
            QCOMPARE(grid->commandNames().contains(door), offered.contains(door));
        auto *list = f.show(new CustomerListScreen(context, false));
        QVERIFY(list->button(u"add"_s));
        QTest::mouseClick(list->button(u"add"_s), Qt::LeftButton);
        QCOMPARE(router.current().name, listAdds ? u"customerForm"_s : u"root"_s);
        // Back to the root, so the check after the rights are gone does not see a route left over
        // from this click.
        router.go(u"/"_s);

        CustomerPage *page = f.show(new CustomerPage(context, 4, false));
        QTRY_VERIFY(page->field(u"name"_s));
        QTest::mouseClick(page->itemButton(), Qt::LeftButton);
        QMenu *menu = nullptr;
        // The menu is built on demand, so it is looked up on each try until it is visible. Without
        // the right, "customerDelete" is missing from it altogether, not merely disabled.
        QTRY_VERIFY((menu = page->findChild<QMenu *>(u"customerMenu"_s)) && menu->isVisible());
        QCOMPARE(menu->findChild<QAction *>(u"customerDelete"_s) != nullptr, formDeletes);
        menu->close();

        // The rights taken away while the doors stand open: none of them acts.
        granted->clear();
        for (const QString &door : offered)
            grid->triggerCommand(door);
        QCOMPARE(router.current().name, u"root"_s);
        QVERIFY(grid->isLocked());
        QTest::mouseClick(list->button(u"add"_s), Qt::LeftButton);
        QCOMPARE(router.current().name, u"root"_s);
        int asked = 0;
        // The confirmation counts its calls and agrees at once. Zero calls show that the right is
        // checked before the user is asked, and its "yes" means that a missing check would show as
        // a CustomerRemove request.
        page->setDeleteConfirmation([&asked]() -> QCoro::Task<bool> {
            ++asked;
            co_return true;
        });
        const int removals = m_server.peer.requestCount(u"CustomerRemove"_s);
        QCoro::waitFor(page->remove());
        QCOMPARE(asked, 0);
        QCOMPARE(m_server.peer.requestCount(u"CustomerRemove"_s), removals);
        QVERIFY(page->field(u"name"_s));
    }

    // The opening balance goes into the customer's own document on the server; without the
    // server the failure shows and the edits stay.
    void firstBalance()
    {
        test::FeatureFixture f;
        CustomerPage *page = openPage(f, 2);
        QVERIFY(page);
        FirstBalanceForm *form = nullptr;
        // The form loads its document after the page has loaded, so finding the widget is not
        // enough. Document 900 is the one the server holds for customer 2.
        QTRY_VERIFY((form = page->findChild<FirstBalanceForm *>()) && form->documentLoaded());
        QCOMPARE(form->document().id, 900);
        QComboBox *side = form->sideChooser(0);
        QLineEdit *amount = form->amountField(0);
        QVERIFY(!amount->isEnabled());
        // The hint of an empty amount is written in the profile's digits.
        QVERIFY2(!test::look::foreignDigits(amount->placeholderText(), {}),
                 qPrintable(amount->placeholderText()));
        // setCurrentIndex() from code does not emit QComboBox::activated, which is reserved for a
        // choice by the user, so the signal is emitted by hand. The amount field stays disabled
        // until a side is chosen.
        side->setCurrentIndex(1);
        Q_EMIT side->activated(1);
        QVERIFY(amount->isEnabled());
        amount->setFocus();
        // "12x" is not a number: the form shows a message, keeps the text for correction and stays
        // idle, so no save has begun. The same field then accepts 150.
        typeText(amount, u"12x"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(!form->messageText().isEmpty());
        QCOMPARE(amount->text(), u"12x"_s);
        QCOMPARE(form->status(), SaveStatus::idle);
        retype(amount, u"150"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(form->status(), SaveStatus::success);
        QJsonObject line;
        // The line is found by document and currency, 900 and 1. Side index 1 stores the 150 as
        // creditor; index 2, used further down, stands for debtor.
        for (const QJsonValue &row : test::serverRows(m_server.peer, u"accounting.lines"_s)) {
            if (row[u"docRef"_s].toInteger() == 900 && row[u"currencyRef"_s].toInteger() == 1)
                line = row.toObject();

        }
        QCOMPARE(line[u"accountRef"_s].toInteger(), qint64(1103000021));
        QCOMPARE(line[u"creditor"_s].toDouble(), 150.0);
        QCOMPARE(line[u"codingRef"_s].toInteger(), qint64(310105));
        // The success state passes by itself after a moment. Waiting for idle keeps the second
        // save from being judged by the status of the first.
        QTRY_COMPARE_WITH_TIMEOUT(form->status(), SaveStatus::idle, 4000);

        // Both mode without a connection makes the second save fail. The form's document must
        // still hold debtor 40 for currency 2, so the user can try again without entering it a
        // second time.
        m_server.setRoad(WorkMode::Both, false);
        form->sideChooser(1)->setCurrentIndex(2);
        Q_EMIT form->sideChooser(1)->activated(2);
        retype(form->amountField(1), u"40"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(form->status(), SaveStatus::fail);
        QVERIFY(!form->messageText().isEmpty());
        QCOMPARE(firstBalanceSideOf(form->document(), 2), std::make_pair(BalanceSide::debtor, 40.0));
    }

    // Until the customer's own document has come, Save stays disabled and the reason shows.
    // The price types the form offers carry the numbers the invoice prices a line by: "Price"
    // 0, "Price Back" 2, "Wholesale Price" 4; the one chosen by keys is the customer's.
    void priceTypeChoices()
    {
        test::FeatureFixture f;
        CustomerPage *page = openPage(f, std::nullopt);
        QVERIFY(page);
        // The full form holds it.
        QTest::mouseClick(page->layoutToggle(), Qt::LeftButton);
        QComboBox *choice = nullptr;
        QTRY_VERIFY((choice = page->findChild<QComboBox *>(u"customerPriceType"_s)));
        QList<qint64> numbers;
        // The numbers are taken from the item data, because the position in the list is not the
        // number stored: index 1 carries 2 and index 2 carries 4. Storing the index would give the
        // customer a different price type.
        for (int i = 0; i < choice->count(); ++i)
            numbers << choice->itemData(i).toLongLong();
        QCOMPARE(numbers, (QList<qint64> {0, 2, 4}));
        QCOMPARE(choice->currentIndex(), 0);
        choice->setFocus();
        // A key press counts as a choice by the user, so each Key_Down changes the selection and
        // also reaches the customer: from 0 to 2, then to 4.
        QTest::keyClick(choice, Qt::Key_Down);
        QTRY_COMPARE(page->state().customer->priceType, std::optional<qint64>(2));
        QTest::keyClick(choice, Qt::Key_Down);
        QTRY_COMPARE(page->state().customer->priceType, std::optional<qint64>(4));
    }

    // The status panel asks for the customer's accounts again whenever a journal document has
    // been saved, the opening balance beside it included, and shows what the server then
    // holds.
    void statusPanelFollowsSavedDocuments()
    {
        test::FeatureFixture f;
        DocResultNotifier &saved = f.scope->read(docFormProvidersProvider)->result();
        CustomerPage *page = openPage(f, 2);
        QVERIFY(page);
        CustomerStatusPanel *panel = page->findChild<CustomerStatusPanel *>();
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->cards().isEmpty(), 10000);
        // Cards are showing, so the first read is already counted; one is taken off to make that
        // read number before + 1. With a count of 6, before is 5, the saved balance has to bring
        // it to 7 and the saved document to 8.
        const int before = m_server.peer.requestCount(u"Accounts"_s) - 1;
        // Asks the panel for its cards on each call instead of keeping a pointer, so it still
        // works after the panel has rebuilt them from a new answer.
        const auto shown = [panel](const char *field) {
            return panel->cards().last()->findChild<QLabel *>(QString::fromLatin1(field))->text();
        };
        // Formats the server's amount as the panel does, in the profile's digits, so both sides
        // can be compared as text. If the account is not found the result is an empty string.
        const auto onServer = [this](const char *field) {
            for (const QJsonValue &row : test::serverRows(m_server.peer, u"accounting.accounts"_s))
                if (row[u"id"_s].toInteger() == 110300002)
                    return toLocalDigits(currentProfile(),
                                         formatAmount(row[QString::fromLatin1(field)].toDouble()));
            return QString();
        };

        FirstBalanceForm *form = nullptr;
        QTRY_VERIFY((form = page->findChild<FirstBalanceForm *>()) && form->documentLoaded());
        form->sideChooser(0)->setCurrentIndex(1);
        Q_EMIT form->sideChooser(0)->activated(1);
        retype(form->amountField(0), u"150"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(form->status(), SaveStatus::success);
        QTRY_COMPARE(m_server.peer.requestCount(u"Accounts"_s), before + 2);
        // The request is counted before its answer is drawn, so the label needs a wait of its own.
        // Once the creditor label is right, the debtor label belongs to the same answer and is
        // compared directly.
        QTRY_COMPARE(shown("creditorAmount"), onServer("creditor"));
        QCOMPARE(shown("debtorAmount"), onServer("debtor"));

        // A document saved through the document form.
        saved.setResult(ApiResultData<Doc>(Doc()));
        QTRY_COMPARE(m_server.peer.requestCount(u"Accounts"_s), before + 3);
    }

    void firstBalanceWaitsForItsDocument_data()
    {
        QTest::addColumn<qint64>("docId");
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("no document") << qint64(0) << QJsonObject();
        QTest::newRow("the server fails")
            << qint64(900)
            << QJsonObject {
                   {u"kind"_s, u"status"_s}, {u"status"_s, 500}, {u"operation"_s, u"Doc"_s}};
        QTest::newRow("a document the server lacks") << qint64(987654) << QJsonObject();
        // The read answers with document 901, which carries a debt of 77 on this customer.
        const QJsonObject line {{u"id"_s, 5901},          {u"date"_s, u"2026-03-10T10:00:00.000"_s},
                                {u"codingRef"_s, 310105}, {u"accountRef"_s, qint64(1103000021)},
                                {u"typeRef"_s, 38},       {u"iDRef"_s, 2},
                                {u"docRef"_s, 901},       {u"creditor"_s, 0},
                                {u"debtor"_s, 77},        {u"currencyRef"_s, 1},
                                {u"currencyRatioD"_s, 1}, {u"currencyRatioM"_s, 1}};
        // This document matches the customer in everything but its id: refID is 2 and the line is
        // on the same account as in firstBalance(). Only the 901 in place of 900 tells the form
        // that it is not the one it asked for.
        const QJsonObject another {{u"id"_s, 901},
                                   {u"date"_s, u"2026-03-10T10:00:00.000"_s},
                                   {u"refTable"_s, 38},
                                   {u"refID"_s, 2},
                                   {u"statusRef"_s, 0},
                                   {u"rateM"_s, 1},
                                   {u"rateD"_s, 1},
                                   {u"subject"_s, u""_s},
                                   {u"Transactions"_s, QJsonArray {line}}};
        QTest::newRow("another document")
            << qint64(900)
            << QJsonObject {
                   {u"kind"_s, u"answer"_s},
                   {u"operation"_s, u"Doc"_s},
                   {u"body"_s, QJsonObject {{u"data"_s, QJsonObject {{u"Doc"_s, another}}}}}};
    }
    void firstBalanceWaitsForItsDocument()
    {
        QFETCH(qint64, docId);
        QFETCH(QJsonObject, fault);
        if (!fault.isEmpty())
            m_server.peer.control({{u"fault"_s, fault}});
        const auto guard = qScopeGuard([this] { m_server.peer.reset(); });
        test::FeatureFixture f;
        // The customer is put together here rather than read from the server, so each row can give
        // it the docID it needs.
        Customer two = createCustomer({.id = 2, .name = u"Two"_s});
        two.docID = docId;
        const int reads = m_server.peer.requestCount(u"Doc"_s);
        auto *form = f.show(new FirstBalanceForm(f.context(), two));
        QTRY_VERIFY_WITH_TIMEOUT(!form->messageText().isEmpty(), 10000);
        // Without a document id there is nothing to ask for, so no request goes out. In the other
        // rows exactly one is sent: the form does not repeat a failed read by itself.
        QCOMPARE(m_server.peer.requestCount(u"Doc"_s) - reads, docId > 0 ? 1 : 0);
        QVERIFY(!form->documentLoaded());
        QVERIFY(!form->saveButton()->isEnabled());
        // Nothing of an answer that is not the customer's document reaches the fields.
        QCOMPARE(form->document().id, 0);
        QCOMPARE(form->sideChooser(0)->currentData().toInt(), int(BalanceSide::none));
        QVERIFY(form->amountField(0)->text().isEmpty());
        QVERIFY(!form->amountField(0)->isEnabled());
        const int writes = m_server.peer.requestCount(u"DocUpdate"_s);
        // Calls save() directly, past the disabled button. The method has to refuse on its own as
        // well, since a save without the loaded document would write onto something the form has
        // not seen.
        QCoro::waitFor(form->save());
        QCOMPARE(m_server.peer.requestCount(u"DocUpdate"_s), writes);
        QCOMPARE(form->status(), SaveStatus::idle);
        // Only the rows with document 900 have something to load on a second try. The fault was
        // set without a "count", and the second read is expected to be answered properly although
        // no reset comes in between.
        if (docId != 900)
            return;
        // Asked again with the server answering as it should, the form takes the customer's
        // own document.
        auto *again = f.show(new FirstBalanceForm(f.context(), two));
        QTRY_VERIFY_WITH_TIMEOUT(again->documentLoaded(), 10000);
        QCOMPARE(again->document().id, 900);
        QVERIFY(again->saveButton()->isEnabled());
        QVERIFY(again->messageText().isEmpty());
    }

    void statusPanel()
    {
        test::FeatureFixture f;
        // The accounts go straight into the shared notifier, so no server is needed. They are
        // given with currencies 9, 1 and 2 and must be shown as 1, 2 and 9. Order by account id
        // would give 2, 9, 1, so neither the given order nor the ids decide it.
        Account other;
        other.id = 110399999;
        other.currencyRef = 1;
        Account own;
        own.id = 110300004;
        own.currencyRef = 9;
        Account before;
        before.id = 110300000;
        before.currencyRef = 2;
        f.scope->notifier(accountListNotifierProvider)
            ->setState(ApiResultData<QList<Account>>(QList<Account> {own, other, before}));
        CustomerStatusPanel panel(f.context());
        QCOMPARE(panel.cardCurrencies(), (QStringList {u"دینار"_s, u"دولار"_s, u"Unknown"_s}));
        QCOMPARE(panel.cards().last()->objectName(), u"customerOwnAccount"_s);
    }

    // Applying the panel narrows the shared filter and keeps its search text.
    void filterPanelKeepsSearch()
    {
        test::FeatureFixture f;
        FilterHolder<CustomerListFilter> *shared = f.scope->read(customerFilterProvider);
        shared->value.contain = u"Cab"_s;
        // The panel edits a state of its own, so ticking boxes does not touch the shared filter
        // until "Apply" is clicked. Item 1 stands for DEBTOR and reaches that state as soon as it
        // is checked.
        CustomerFilterPanelState state;
        CustomerFilterPanel panel(f.context(), &state);
        panel.statesList()->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(state.filter.states, QList<CustomerStateType> {CustomerStateType::DEBTOR});
        // With all four states ticked the panel shows a message, but applying still works and
        // passes on all four. The "Cab" in the shared filter was never in the panel's state;
        // applying has to leave it alone.
        for (int i : {0, 2, 3})
            panel.statesList()->item(i)->setCheckState(Qt::Checked);
        QVERIFY(!panel.statesMessage().isEmpty());
        QTest::mouseClick(panel.applyButton(), Qt::LeftButton);
        QCOMPARE(shared->value.contain, u"Cab"_s);
        QCOMPARE(shared->value.states.size(), 4);
    }

    // The accounts pane's list: the server's customers, narrowed as the user types; "View"
    // steps through the views and stores each.
    void listScreen()
    {
        test::FeatureFixture f;
        auto *screen = f.show(new CustomerListScreen(f.context(), false));
        // The server's customers (the earlier cases added some).
        const int onServer = int(test::serverRows(m_server.peer, u"customers"_s).size());
        QTRY_COMPARE(screen->list()->model()->rowCount(), onServer);
        screen->searchField()->setFocus();
        typeText(screen->searchField(), u"Cab"_s);
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        QTest::keyClick(screen->searchField(), Qt::Key_Down);
        // Starts from the table view so that the sequence is known. Four clicks store 0, 2, 3 and
        // 4; the value 1 is not among them. The default of -1 would show a click that stored
        // nothing.
        settingValues().customerListView = int(ListViewMode::TABLE);
        QList<qint64> stored;
        for (int i = 0; i < 4; ++i) {
            QTest::mouseClick(screen->button(u"view"_s), Qt::LeftButton);
            stored << f.settings.readInt(u"customerListView"_s, -1);
        }
        QCOMPARE(stored, (QList<qint64> {0, 2, 3, 4}));
        QVERIFY(!screen->button(u"count"_s));
        // Selection mode offers none of the working list's "Add", "sms", "Accounts" and "View".
        auto *choosing = f.show(new CustomerListScreen(f.context(), true));
        for (const QString &key : {u"add"_s, u"sms"_s, u"accounts"_s, u"view"_s}) {
            QVERIFY2(screen->button(key), qPrintable(key));
            QVERIFY2(!choosing->button(key), qPrintable(key));
        }
        QVERIFY(choosing->button(u"count"_s) && choosing->button(u"selectAll"_s));
    }

    // One customer is an answer: the end shows and nothing is read again. A failed read shows
    // its error, is tried again a few times only, and "Retry" tries once more.
    void fewCustomersOrAFailure_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("one customer") << false;
        QTest::newRow("the server fails") << true;
    }
    void fewCustomersOrAFailure()
    {
        QFETCH(bool, failing);
        if (failing) {
            // The count of -1 keeps the fault in force for all the reads below, including the one
            // after "Retry". The other case works offline with a single customer in the local
            // database that init() has just emptied.
            m_server.peer.control({{u"fault"_s,
                                    QJsonObject {{u"kind"_s, u"status"_s},
                                                 {u"status"_s, 500},
                                                 {u"operation"_s, u"Customers"_s},
                                                 {u"count"_s, -1}}}});
        } else {
            CustomersLocalService().save({createCustomer({.id = 4, .name = u"Cab Traders"_s})});
            m_server.setRoad(WorkMode::Offline, false);
        }
        const auto guard = qScopeGuard([this] { m_server.peer.reset(); });
        settingValues().customerListView = int(ListViewMode::ITEM);
        const int before = m_server.peer.requestCount(u"Customers"_s);
        test::FeatureFixture f;
        auto *screen = f.show(new CustomerListScreen(f.context(), false));
        if (!failing) {
            QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
            QTRY_VERIFY(screen->endLabel()->isVisible());
            // Attached after the list has settled, so it records later changes alone. A list that
            // took its one row for an unfinished page would go on reading and be caught here.
            QSignalSpy read(screen->customers(), &NotifierBase::changed);
            test::letTurnsPass();
            QTest::qWait(4500); // longer than a retry interval, in which nothing may be read
            QCOMPARE(read.size(), 0);
            QVERIFY(screen->errorPanel()->errorText().isEmpty());
            return;
        }
        // The first read and three more, four seconds apart; then it waits for the user.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.peer.requestCount(u"Customers"_s) - before, 4, 20000);
        QVERIFY(!screen->errorPanel()->errorText().isEmpty());
        QVERIFY(!screen->endLabel()->isVisible());
        test::letTurnsPass();
        QTest::qWait(4500); // longer than a retry interval, in which nothing may be asked
        QCOMPARE(m_server.peer.requestCount(u"Customers"_s) - before, 4);
        QTest::mouseClick(screen->errorPanel()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server.peer.requestCount(u"Customers"_s) - before, 5);
    }

    // The buttons of a card, in order, by the screen's mode and the visit list mode.
    void cardActionRow_data()
    {
        using A = CustomerCardAction;
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("lastVisit");
        QTest::addColumn<QList<A>>("actions");
        // The row depends on the two flags alone, so no screen is needed. When choosing, "choose"
        // takes the place of "edit" and "newInvoice" is left out; with the visit list, "visitMark"
        // also takes the place of "call".
        QTest::newRow("working list")
            << false << false << QList<A> {A::edit, A::call, A::turnover, A::products, A::newInvoice};
        QTest::newRow("choosing for messages")
            << true << false << QList<A> {A::choose, A::call, A::turnover, A::products};
        QTest::newRow("choosing a visit day")
            << true << true << QList<A> {A::choose, A::visitMark, A::turnover, A::products};
    }
    void cardActionRow()
    {
        QFETCH(bool, selection);
        QFETCH(bool, lastVisit);
        QFETCH(QList<CustomerCardAction>, actions);
        QCOMPARE(customerCardActions(selection, lastVisit), actions);
    }

    // A card's buttons clicked where the card draws them: the turnover and the products sold
    // of that customer, a call to its number, a new invoice for it on the desk; "sms" hands the
    // loaded customers to the message screen.
    void cardButtons()
    {
        test::FeatureFixture f;
        QList<QUrl> opened;
        // Replaces the function that opens addresses, so the test records the call instead of
        // starting a dialler. It is shared by the whole program and refers to a local list, so the
        // guard below puts it back when the test ends.
        setUrlOpener([&opened](const QUrl &address) {
            opened << address;
            return true;
        });
        const auto restore = qScopeGuard([] { setUrlOpener({}); });
        settingValues().customerListView = int(ListViewMode::ITEM);
        auto *screen = f.show(new CustomerListScreen(f.context(), false));
        QListView *cards = screen->list();
        QTRY_VERIFY_WITH_TIMEOUT(cards->model()->rowCount() >= 2, 10000);
        // Takes the first customer with a real id and a number that can be dialled, since
        // customers saved by earlier tests may have no number.
        int row = -1;
        for (int r = 0; r < cards->model()->rowCount() && row < 0; ++r) {
            const Customer c = cards->model()->index(r, 0).data(CustomerCardModel::CustomerRole).value<Customer>();
            if (c.id > 0 && phoneDialAddress(customerCallNumber(c)))
                row = r;
        }
        QVERIFY(row >= 0);
        const QModelIndex index = cards->model()->index(row, 0);
        const Customer c = index.data(CustomerCardModel::CustomerRole).value<Customer>();
        // A row outside the visible part has no place to click, so it is scrolled into view first.
        cards->scrollTo(index);
        // The buttons are painted by the delegate and are not widgets, so the click goes to the
        // viewport at the point the delegate calculates. Layout direction and list of actions must
        // be those used for drawing, or the click would hit another button.
        const auto click = [&](CustomerCardAction action) {
            const QRect box = CustomerCardDelegate::actionRect(
                cards->visualRect(index), cards->layoutDirection(), customerCardActions(false, false),
                action);
            QVERIFY(cards->viewport()->rect().contains(box));
            QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, box.center());
        };

        OrderItemsReportFilter &items = f.scope->notifier(orderItemsFilterProvider)->value;
        // Leftovers of an earlier report are planted first. Opening the products of one customer
        // has to clear them: a productRef of 7 kept by mistake would narrow the report to that
        // product.
        items.productRef = 7;
        items.aggregation = 1;
        click(CustomerCardAction::products);
        QCOMPARE(items.customerRef, c.id);
        QCOMPARE(items.productRef, 0);
        QCOMPARE(items.aggregation, 0);
        QCOMPARE(items.page, 0);
        click(CustomerCardAction::turnover);
        QCOMPARE(f.scope->read(accountTurnoverFilterProvider)->value.accountRef, c.accountRef);
        click(CustomerCardAction::call);
        QCOMPARE(opened, QList<QUrl> {*phoneDialAddress(customerCallNumber(c))});
        click(CustomerCardAction::newInvoice);
        QCOMPARE(invoiceController(*f.scope).order().customer.id, c.id);
        QCOMPARE(f.scope->read(navigationStackProvider)->state(), u"entry"_s);

        QTest::mouseClick(screen->button(u"sms"_s), Qt::LeftButton);
        // The loaded customers travel as the route's extra value, so their number must equal the
        // number of items in the list's state at this moment.
        QTRY_COMPARE(f.router->current().name, u"sms"_s);
        QCOMPARE(f.router->current().extra.value<QList<Customer>>().size(),
                 screen->customers()->state().items.size());
    }

    // A number from data that cannot be dialled opens nothing and says so in the profile's
    // language; a good one dials its digits.
    void dialling_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("dialled");
        // A filled phone number wins over the mobile, and spaces and brackets are dropped while a
        // leading plus stays: "+98 (912) 555" becomes "+98912555". In the "no digit" row the phone
        // field is filled but useless, and the mobile is not tried in its place.
        QTest::newRow("tel first") << u"+98 (912) 555"_s << u"0750 1"_s << u"tel:+98912555"_s;
        QTest::newRow("mobile without tel") << QString() << u"0750 123"_s << u"tel:0750123"_s;
        QTest::newRow("no digit") << u"call me"_s << u"0750"_s << QString();
        QTest::newRow("an address in the field") << u"file:///etc/passwd"_s << QString() << QString();
        QTest::newRow("none") << QString() << QString() << QString();
    }
    void dialling()
    {
        QFETCH(QString, tel);
        QFETCH(QString, mobile);
        QFETCH(QString, dialled);
        QList<QUrl> opened;
        setUrlOpener([&opened](const QUrl &address) {
            opened << address;
            return true;
        });
        const auto restore = qScopeGuard([] { setUrlOpener({}); });
        Customer c = createCustomer({.id = 9, .name = u"Nine"_s});
        c.tel = tel;
        c.mobile = mobile;
        // An empty message means success. On failure just the start of the text is compared, so
        // what follows it may vary.
        const QString message = dialCustomer(c);
        if (dialled.isEmpty()) {
            QVERIFY(opened.isEmpty());
            QVERIFY2(message.startsWith(u"امکان تماس نیست"_s), qPrintable(message));
        } else {
            QCOMPARE(opened, QList<QUrl> {QUrl(dialled)});
            QVERIFY(message.isEmpty());
        }
    }

    // "Show location" of a customer whose stored position has no latitude opens nothing and
    // tells it as a failure in the profile's language.
    void mapRefused()
    {
        Customer nowhere = createCustomer({.id = 9, .name = u"Nowhere"_s});
        // A NaN latitude stands for a missing one. The longitude of 51.4 is needed too: with 0 the
        // button would be hidden, as limitedAccess() shows, and the refusal could not be reached.
        nowhere.latitudes = std::nan("");
        nowhere.longitudes = 51.4;
        CustomersLocalService().save({nowhere});
        // Offline, so the page reads the customer just stored in the local database and does not
        // ask the server for customer 9.
        m_server.setRoad(WorkMode::Offline, false);
        QList<QUrl> opened;
        setUrlOpener([&opened](const QUrl &address) {
            opened << address;
            return true;
        });
        const auto restore = qScopeGuard([] { setUrlOpener({}); });
        test::FeatureFixture f;
        f.settings.writeBool(u"customertminiform"_s, false);
        CustomerPage *page = openPage(f, 9);
        QVERIFY(page);
        QVERIFY(!page->showLocationButton()->isHidden());
        page->showLocationButton()->click();
        QVERIFY(opened.isEmpty());
        // The text is looked for in the snack bar of the page, and the toasts of the window have
        // to stay empty, so the failure is told once and in one place.
        SnackBar *told = Messenger::of(page)->currentSnackBar();
        QVERIFY(told);
        QCOMPARE(told->text(), u"نقشه باز نشد"_s);
        QVERIFY(ToastHost::of(f.window.get())->toasts().isEmpty());
    }

    // The refresh under the cards drops the advanced options and asks the repository for the
    // first page again; the search text stays.
    void refreshUnderTheCards()
    {
        test::FeatureFixture f;
        settingValues().customerListView = int(ListViewMode::ITEM);
        auto *screen = f.show(new CustomerListScreen(f.context(), false));
        QTRY_VERIFY_WITH_TIMEOUT(screen->list()->model()->rowCount() >= 2, 10000);
        // A reference to the filter in use, not a copy, so the checks after the click see what the
        // refresh did to it.
        CustomerListFilter &filter = screen->customers()->filter();
        filter.deptorGreaterthan = 100;
        filter.catRef = 3;
        filter.contain = u"Cab"_s;
        filter.page = 4;
        const int asked = m_server.peer.requestCount(u"Customers"_s);
        QVERIFY(screen->refreshButton()->isVisible());
        QTest::mouseClick(screen->refreshButton()->button(), Qt::LeftButton);
        // More than one request is allowed, since it only matters that the server was asked. The
        // list then narrows to one row, because "Cab" is still applied to the new answer.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.peer.requestCount(u"Customers"_s) > asked, 10000);
        QCOMPARE(filter.deptorGreaterthan, 0.0);
        QVERIFY(!filter.catRef);
        QCOMPARE(filter.contain, u"Cab"_s);
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
    }

    // Managers see the debtors' and creditors' totals above the list; the others do not.
    void statisticsStrip()
    {
        test::FeatureFixture f;
        settingValues().customerListView = int(ListViewMode::ITEM);
        auto *screen = f.show(new CustomerListScreen(f.context(), false));
        // The user is the ADMIN from init(). The two tiles arrive with a later answer, which is
        // why they are waited for while the strip itself is there at once.
        QVERIFY(screen->statisticsStrip());
        QTRY_COMPARE_WITH_TIMEOUT(screen->statisticsStrip()->tiles().size(), 2, 10000);
        QVERIFY(!screen->statisticsStrip()->failure()->isVisible());
        // The manager's screen is removed before the user changes, so the new screen is built
        // entirely under the VISITOR role. For that role the strip is not created at all, rather
        // than hidden.
        delete screen;
        setCurrentUser(userOf(AppRoles::VISITOR));
        auto *visitor = f.show(new CustomerListScreen(f.context(), false));
        QVERIFY(!visitor->statisticsStrip());
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("width");
        // The width chooses the layout, 1280 for side by side and 900 for tabs. The profile is
        // part of each picture's file name, so the four rows do not overwrite each other.
        QTest::newRow("persian, side by side") << u"fa"_s << 1280;
        QTest::newRow("persian, tabbed") << u"fa"_s << 900;
        QTest::newRow("kurdish, side by side") << u"en"_s << 1280;
        QTest::newRow("kurdish, tabbed") << u"en"_s << 900;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        QFETCH(int, width);
        // The profile and the application's look are set before the fixture builds its window, so
        // the widgets are created with the right language and style from the start.
        test::useProfile(profile);
        test::applyApplicationLook();
        test::FeatureFixture f({}, width);
        applyProfileLook(f.window.get());
        f.settings.writeBool(u"customertminiform"_s, false);
        CustomerPage *page = openPage(f, 2);
        QVERIFY(page);
        // Waits for the balance document as well, or the picture could show the form half loaded.
        QTRY_VERIFY(page->findChild<FirstBalanceForm *>()
                    && page->findChild<FirstBalanceForm *>()->documentLoaded());
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        const QString name = u"customer_form_"_s + profile + u'_' + QString::number(width);
        QVERIFY(f.window->grab().save(test::screenshotPath(name)));
        // These texts come from the customer's stored data and not from the profile's
        // translations, so they are named to the check. "C-22" is the code that limitedAccess()
        // saved for customer 2, which ties this list to that test.
        KV_VERIFY_LOOK(page, {.dataTexts = {u"0750000000"_s, u"abdul@example.org"_s, u"C-22"_s}});
        if (width == 900) {
            page->tabs()->setCurrentIndex(2);
            QVERIFY(f.window->grab().save(test::screenshotPath(u"customer_account_"_s + profile)));
        }
        // The form is removed before the list is shown, so the next picture holds the list alone.
        delete page;
        auto *list = f.show(new CustomerListScreen(f.context(), false));
        QTRY_VERIFY(list->list()->model()->rowCount() >= 5);
        QVERIFY(f.window->grab().save(test::screenshotPath(u"customer_list_"_s + profile + u'_'
                                                           + QString::number(width))));
        KV_VERIFY_LOOK(list);
        // init() does not set a profile, so the one chosen in initTestCase() is put back here
        // after an "en" row.
        test::useProfile(u"fa"_s);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included by hand
// because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TestCustomerScreens)
#include "test_customer_screens.moc"
