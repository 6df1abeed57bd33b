// A stored sale looked at again, with the program as main starts it: the admin sells at the
// desk and saves with F3, then opens the sale through the route "orderDetail" of the
// application's router (as a page, where the back control and Escape lead home) and as the
// detail dialog of a wide window; its "Edit" sets aside the invoice left open with unsaved lines
// and opens the sale on the desk. A reminder added from the detail is listed by the calendar
// opened from its home tile. In windows of 599 and 600 the detail is the route and the
// dialog, pictured under both profiles.

#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/customers/customer_picker.h"
#include "features/events/calendar/calendar_route_page.h"
#include "features/events/calendar/event_form.h"
#include "features/events/calendar/event_reminder_button.h"
#include "features/events/calendar/event_sheets.h"
#include "features/home/home_menu.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/lists/order_commands.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/item_grid.h"
#include "features/invoices/screens/order_detail_page.h"
#include "features/navigation.h"
#include "features/route_declaration.h"
#include "features/routes.h"
#include "../support/screen_look.h"
#include "desk_steps.h"
#include "journey.h"
#include "laptop_look.h"
#include "models/invoice_math.h"
#include "test_paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {

// A keyboard scanner's characters and its Enter on the desk's grid.
void scan(InvoiceFormPage *page, const QString &code)
{
    QWidget *grid = page->itemGrid()->grid()->view();
    grid->setFocus();
    typeText(grid, code);
    QTest::keyClick(grid, Qt::Key_Return);
}

PageContext windowContext(const test::Journey &j)
{
    return {j.window()->scope(), j.app->router, j.app->router->current(), j.window(), j.window()};
}

QDialog *shownDialog(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible() && d->objectName() == name)
            return d;
    return nullptr;
}

bool loaded(OrderDetailPage *page)
{
    return page && page->menuButton()->isEnabled();
}

QString shotPath(const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u'/' + name + u'_' + currentProfile().editionCode + u".png"_s;
}

// The widget `grab` gives, under the Persian and the Kurdish profile (locale "en"), into the
// screenshots folder; the run's profile after.
void grabUnderBothProfiles(test::Journey &j, const QString &name,
                           const std::function<QWidget *()> &grab)
{
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        QVERIFY(switchLanguage(*j.window()->scope(), localeOf(code))
                || currentProfile().localeCode == code);
        // The rebuilt page, once it has loaded, and the layouts its rebuild asked for.
        QWidget *shot = grab();
        QVERIFY(shot);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shot->layoutDirection(), Qt::RightToLeft);
        QVERIFY(shot->grab().save(shotPath(name)));
        KV_VERIFY_LOOK(shot, {.dataTexts = {u"Cab Traders"_s}});
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestOrderViewJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aStoredSaleLookedAtAndEditedAgain()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));

        // A sale at the desk: the customer by typing, a scanned product, F3. The customers'
        // pane once first, as the day starts: the device's copy of the customers.
        QVERIFY(j.openCustomersPane());
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(pressNewInvoiceTile(j, TransType::Sell));
        InvoiceFormPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = shownDesk(j)), 10000);
        QPushButton *bar = page->header()->customerBar();
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Space);
        CustomerPicker *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (picker = j.window()->findChild<CustomerPicker *>()) && picker->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(picker->notifier()->entryCount() > 1, 15000);
        typeText(picker->searchField(), u"Cab"_s, 80);
        QTRY_COMPARE_WITH_TIMEOUT(picker->list()->model()->rowCount(), 1, 10000);
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().customer.name, u"Cab Traders"_s, 5000);
        scan(page, u"00123"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        const int creates = j.peer.requestCount(u"OrderCreate"_s);
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id > 0 && !desk(j).order().change, 10000);
        QCOMPARE(j.peer.requestCount(u"OrderCreate"_s), creates + 1);
        const Order sale = desk(j).order();

        // A new invoice with a line left unsaved.
        QTest::keyClick(page->itemGrid()->grid()->view(), Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id != sale.id, 5000);
        scan(page, u"00123"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        QVERIFY(desk(j).order().change);
        const qint64 unsaved = invoiceKey(desk(j).order());

        // The route through the application's router: a page with its way back.
        Router *router = j.app->router;
        const QString home = router->current().name;
        pushRoute(*router, routes::orderDetail, sale);
        OrderDetailPage *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(loaded(detail = j.pageAs<OrderDetailPage>()), 10000);
        QVERIFY(!detail->inDialog());
        QCOMPARE(detail->state().orderId, sale.id);
        QCOMPARE(detail->findChild<QLabel *>(u"orderLineCount"_s)->text(),
                 toLocalDigits(currentProfile(), u"1"_s));
        QVERIFY(detail->findChild<QToolButton *>(u"back"_s)->isVisible());
        // The saved sale has no reminder yet: its box offers to add one.
        auto *reminder = detail->findChild<EventReminderButton *>(u"orderReminder"_s);
        QVERIFY(reminder);
        QTRY_COMPARE_WITH_TIMEOUT(reminder->shown(), EventReminderButton::Shown::addButton, 10000);
        QCOMPARE(reminder->height(), 260);
        // A reminder for it, through its add sheet: stored on the server with the sale's id.
        QTest::mouseClick(reminder->addButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(reminder->editor() && reminder->editor()->isVisible(), 5000);
        EventFormPage *form = reminder->editor()->form();
        form->titleField()->setFocus();
        form->titleField()->selectAll();
        QTest::keyClicks(form->titleField(), u"ask Cab Traders to pay"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(reminder->shown(), EventReminderButton::Shown::event, 10000);
        QJsonObject stored;
        for (const QJsonValue &row : j.serverRows(u"events"_s))
            if (row[u"titel"_s].toString() == u"ask Cab Traders to pay"_s)
                stored = row.toObject();
        QCOMPARE(stored.value(u"iDRef"_s).toInteger(), sale.id);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_COMPARE(router->current().name, home);
        pushRoute(*router, routes::orderDetail, sale);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(detail = j.pageAs<OrderDetailPage>()), 10000);
        QTest::mouseClick(detail->findChild<QToolButton *>(u"back"_s), Qt::LeftButton);
        QTRY_COMPARE(router->current().name, home);

        // A wide window: the detail is a dialog.
        QVERIFY(j.window()->width() >= kOrderDetailDialogMinWidth);
        QDialog *dialog = showOrderDetail(windowContext(j), sale);
        QVERIFY(dialog);
        QCOMPARE(dialog->width(), qMin(j.window()->width(), kOrderDetailDialogMaxWidth));
        auto *inDialog = dialog->findChild<OrderDetailPage *>();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(inDialog), 10000);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!shownDialog(u"orderDetailDialog"_s));
        QCOMPARE(router->current().name, home);

        // "Edit" from its sheet: the unsaved invoice is set aside, the sale is on the desk.
        dialog = showOrderDetail(windowContext(j), sale);
        inDialog = dialog->findChild<OrderDetailPage *>();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(inDialog), 10000);
        QTest::mouseClick(inDialog->menuButton(), Qt::LeftButton);
        QDialog *sheet = nullptr;
        QTRY_VERIFY((sheet = shownDialog(u"orderDetailSheet"_s)));
        QTest::mouseClick(sheet->findChild<QPushButton *>(u"sheetEdit"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().id, sale.id, 10000);
        QVERIFY(desk(j).holdsUnsaved(unsaved));
        QCOMPARE(j.window()->scope()->notifier(navigationStackProvider)->state(), u"entry"_s);
        // The back control of the dialog closes it.
        QTest::mouseClick(inDialog->findChild<QToolButton *>(u"back"_s), Qt::LeftButton);
        QTRY_VERIFY(!shownDialog(u"orderDetailDialog"_s));
        QCOMPARE(router->current().name, home);

        // The calendar, from its home tile, lists the reminder made on the sale.
        QVERIFY(test::tapHomeTile(j, Tr {u"رۆژمێر"_s, u"تقویم"_s, u"calendar"_s}.str()));
        CalendarRoutePage *calendar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                calendar = nullptr;
                for (CalendarRoutePage *p : j.window()->findChildren<CalendarRoutePage *>())
                    if (p->isVisible())
                        calendar = p;
                return calendar && calendar->notifier()->state().load == CalendarLoadStatus::loaded;
            }(),
            15000);
        QStringList titles;
        (void)QTest::qWaitFor(
            [&] {
                titles.clear();
                for (const CalendarEntry &e : calendar->notifier()->controller()->allEntries())
                    titles << e.title;
                return titles.filter(u"ask Cab Traders to pay"_s).size() == 1;
            },
            10000);
        // Shown under the kind of its document.
        QVERIFY2(titles.filter(u"ask Cab Traders to pay"_s).size() == 1,
                 qPrintable(titles.join(u'|') + u" / "_s + QString::fromUtf8(QJsonDocument(stored).toJson())));
    }

    // Windows of 599 and 600 from the sign-in on (the home page is built narrow): the sale's
    // detail is the pushed route at 599 and a dialog at 600, each with its way back; pictured
    // under both profiles.
    void aStoredSaleInNarrowWindows()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.begin(&error), qPrintable(error));
        QVERIFY(j.resizeWindow(599, 800));
        QVERIFY(j.signInThroughPage(u"admin"_s, u"admin-pass-26"_s));
        QVERIFY(j.waitForPreload());
        QCOMPARE(j.window()->width(), 599);
        // The sale, stored through the program's own repository.
        Customer c;
        c.id = 4;
        c.name = u"Cab Traders"_s;
        Order o = createOrder({.customer = c, .type = TransType::Sell});
        Product tea;
        tea.id = 1;
        tea.name = u"چای سبز"_s;
        tea.price = 1250;
        tea.unitName = u"عدد"_s;
        std::optional<OrderItem> line = newOrderLine(o, tea, 3);
        QVERIFY(line);
        appendOrderLine(o, *line, {});
        o = recalcOrderTotals(o, {});
        o.description = u"تحویل پیش از ظهر"_s;
        const ApiResult<Order> stored = QCoro::waitFor(OrderRepository().create(o));
        QVERIFY(stored.data() && stored.data()->id > 0);
        const Order sale = *stored.data();
        Router *router = j.app->router;
        const QString home = router->current().name;

        // 599: the route.
        QVERIFY(!showOrderDetail(windowContext(j), sale));
        QTRY_COMPARE(router->current().name, u"orderDetail"_s);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(j.pageAs<OrderDetailPage>()), 10000);
        grabUnderBothProfiles(j, u"journey_order_detail_page"_s, [&j]() -> QWidget * {
            auto *shown = j.pageAs<OrderDetailPage>();
            return QTest::qWaitFor([shown] { return loaded(shown); }, 10000) ? j.window()
                                                                              : nullptr;
        });
        QCOMPARE(j.window()->width(), 599);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_COMPARE(router->current().name, home);

        // 600: the dialog, as wide as the window.
        QVERIFY(j.resizeWindow(600, 800));
        QCOMPARE(j.window()->width(), 600);
        QPointer<QDialog> pictured;
        grabUnderBothProfiles(j, u"journey_order_detail_dialog"_s, [&]() -> QWidget * {
            if (pictured)
                pictured->reject();
            pictured = showOrderDetail(windowContext(j), sale);
            auto *p = pictured ? pictured->findChild<OrderDetailPage *>() : nullptr;
            return QTest::qWaitFor([p] { return loaded(p); }, 10000) ? pictured.data() : nullptr;
        });
        QVERIFY(pictured);
        QCOMPARE(pictured->width(), 600);
        // On the laptop windows too it shows what was received and what remains.
        const auto reopened = [&]() -> QWidget * {
            if (pictured)
                pictured->reject();
            pictured = showOrderDetail(windowContext(j), sale);
            auto *p = pictured ? pictured->findChild<OrderDetailPage *>() : nullptr;
            return QTest::qWaitFor([p] { return loaded(p); }, 10000) ? pictured.data() : nullptr;
        };
        KV_VERIFY_LOOK_AT_LAPTOP_SIZES_UNDER_BOTH_PROFILES(j, u"journey_order_detail_dialog"_s, {},
                                                           reopened,
                                                           {.dataTexts = {u"Cab Traders"_s}});
        pictured = qobject_cast<QDialog *>(reopened());
        QVERIFY(pictured);
        QCOMPARE(router->current().name, home);
        // The line names its unit beside the ratio.
        auto *unit = pictured->findChild<QLabel *>(u"lineUnit"_s);
        QVERIFY(unit);
        QCOMPARE(unit->text(), u"عدد - "_s + toLocalDigits(currentProfile(), u"1"_s));
        auto *page = pictured->findChild<OrderDetailPage *>();
        QTest::mouseClick(page->findChild<QToolButton *>(u"back"_s), Qt::LeftButton);
        QTRY_VERIFY(!shownDialog(u"orderDetailDialog"_s));
        QCOMPARE(router->current().name, home);
    }
};

QTEST_MAIN(TestOrderViewJourneys)
#include "test_order_view_journeys.moc"
