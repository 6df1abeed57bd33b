// The sales reports with the program as main starts it: the administrator sells at the desk
// and saves with F3, opens the profit-and-loss report from the home page's reports, finds the
// sale among its rows with its profit and loss, and opens its detail from the row; edited from
// the report's row and card, the sale opens on the desk beside the invoice left unsaved there.
// Pictured under both profiles.

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "features/cheques/cheque_pay_report.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/customers/customer_picker.h"
#include "features/home/home_menu.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/open_tabs.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/item_grid.h"
#include "features/invoices/screens/order_detail_page.h"
#include "api/repository_rule.h"
#include "features/products/product_list_page.h"
#include "features/products/product_table_view.h"
#include "features/reports/cardex_report.h"
#include "features/reports/order_items_reports.h"
#include "features/reports/orders_report.h"
#include "features/reports/stock_report.h"
#include "features/reports/sales_report_cards.h"
#include "features/events/wastage/wastage_page.h"
#include "api/wastage_repository.h"
#include "localdb/stores/product_catalog.h"
#include "models/trans_type.h"
#include "widgets/report_view.h"
#include "models/connection_state.h"
#include "widgets/async_value_view.h"
#include "widgets/report_command_menu.h"
#include "features/visits/distribution_list_page.h"
#include "features/visits/distribution_page.h"
#include "widgets/button_row.h"
#include "widgets/menu_tile.h"
#include "../support/grid_row_click.h"
#include "journey.h"
#include "test_paths.h"
#include "widgets/report_page.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QListView>
#include <QPushButton>
#include <QTabBar>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// With a delay, a person's pace after each key (slower than a scanner's burst); nothing is
// waited for.
void typeText(QWidget *field, const QString &text, int delayMs = 0)
{
    // The function sends the keys straight to the given widget, so callers name the widget that
    // reads them: the grid's view for a scan, the cell editor for a quantity, the search field for
    // a name.
    for (const QChar c : text) {
        // Qt::Key_unknown with the character as the event's text serves a digit and a letter
        // alike: the field reads the text, and no key code has to be found for the character.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // qWait runs the event loop between two characters, so timers and queued work in the field
        // get their turn. With 0 the characters follow each other without such a pause, which is
        // how scan() sends a code.
        if (delayMs)
            QTest::qWait(delayMs);
    }
}

// Looks the controller up through the window's scope at each call. The wait conditions below call
// it anew on every turn, so they see the order as it stands then and not a copy from before the
// wait.
InvoiceController &desk(const test::Journey &j)
{
    return invoiceController(*j.window()->scope());
}

// Goes through the invoice pages under the window and returns the first visible one, because
// findChildren also returns pages that are hidden. It does not wait: callers poll it after
// pressing a tile, and null means that no desk is shown yet.
InvoiceFormPage *shownDesk(const test::Journey &j)
{
    for (InvoiceFormPage *p : j.window()->findChildren<InvoiceFormPage *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

// Finds the tile by what it opens, a new invoice of the given kind, and not by its label, so it
// works under any language. True means that the click was sent; the caller waits for the desk
// itself.
bool pressNewInvoiceTile(const test::Journey &j, TransType kind)
{
    // The home page has to be the current page by now. The callers click destination_home first;
    // without a HomeMenu under the page the answer is false at once, with no wait.
    HomeMenu *menu = j.page()->findChild<HomeMenu *>();
    if (!menu)
        return false;
    for (int i = 0; i < menu->entries().size(); ++i) {
        const MenuTarget &t = menu->entries().at(i).target;
        if (t.kind == MenuTarget::Kind::NewInvoice && t.type == kind) {
            // Entries and tiles are matched by index: entry 2 belongs to tile 2. value() gives
            // null when there is no tile at that index, which the next check turns into false.
            QWidget *tile = menu->tiles().value(i);
            if (!tile)
                return false;
            QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
            return true;
        }
    }
    return false;
}

// Sends the code to the grid's view without a pause and ends it with Return, as a scanner does.
// The line is added after that, so callers wait until the order has its item before they go on.
void scan(InvoiceFormPage *page, const QString &code)
{
    QWidget *grid = page->itemGrid()->grid()->view();
    grid->setFocus();
    typeText(grid, code);
    QTest::keyClick(grid, Qt::Key_Return);
}

// The quantity typed into the first line's cell, as the cashier does.
bool typeQuantity(InvoiceFormPage *page, int quantity)
{
    // The steps depend on each other: the cell is opened, its editor awaited, the digits typed and
    // Return pressed, and then the controller's order is watched until the sums agree. False means
    // that the editor or the sums did not come within 5 seconds.
    DataGrid *items = page->itemGrid()->grid();
    if (!items->editCell(0, u"value"_s)
        || !QTest::qWaitFor([&] { return items->cellEditor() != nullptr; }, 5000))
        return false;
    // At 80 ms a key the digits arrive as typing by hand and not as the burst of a scanner, which
    // in this grid would stand for a product code.
    typeText(items->cellEditor(), QString::number(quantity), 80);
    QTest::keyClick(items->cellEditor(), Qt::Key_Return);
    // The controller comes from the page's own scope, so the helper needs no Journey.
    InvoiceController &c = invoiceController(*page->context().scope);
    // The line and the invoice's sums (its tax after them) follow the new quantity.
    return QTest::qWaitFor(
        [&] {
            const Order &o = c.order();
            // value(0) gives a default item when the order has no lines, so the condition can be
            // asked at any moment without reading past the end of the list.
            const ProductQuantity &q = o.items.value(0).productQuantity;
            // For a quantity of 3 at a per of 100 the sum must be 300; with a discount of 20 and
            // 10 percent tax, the tax must be (300 - 20) * 10 / 100 = 28. Adding 1 to both sides
            // of qFuzzyCompare matters when the tax is 0, since its comparison is relative and
            // does not work against zero.
            return q.quantity == double(quantity) && o.sumPrice == quantity * q.per
                && qFuzzyCompare(1 + o.tax, 1 + (o.sumPrice - o.discount) * o.taxPercent / 100);
        },
        5000);
}

// The edition code of the current profile is part of the file name, so the pictures of two
// profiles lie side by side instead of the second replacing the first.
QString shotPath(const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    // Saving a picture does not create folders, so the folder is made first. mkpath also succeeds
    // when the folder is already there.
    QDir().mkpath(dir);
    return dir + u'/' + name + u'_' + currentProfile().editionCode + u".png"_s;
}

// Takes a function and not a widget, because a language switch builds the page again and an old
// pointer would no longer be the page shown. Pointers that the caller held into the page must be
// fetched anew afterwards. It returns void because QVERIFY and QCOMPARE leave a function with a
// plain return.
void grabUnderBothProfiles(test::Journey &j, const QString &name,
                           const std::function<QWidget *()> &grab)
{
    // Remembered so that the test goes on in the language it started with; the checks after a
    // picture compare texts and labels of that language.
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        // A false answer from switchLanguage is accepted when the profile already has the wanted
        // code, as happens when the test starts in one of the two languages.
        QVERIFY(switchLanguage(*j.window()->scope(), localeOf(code))
                || currentProfile().localeCode == code);
        QWidget *shot = grab();
        QVERIFY(shot);
        // Delivers events still in the queue, such as layout requests and deferred updates, so
        // that the picture shows the finished layout.
        QCoreApplication::sendPostedEvents();
        // Right to left is expected under both codes: the en profile keeps the layout direction of
        // the fa one.
        QCOMPARE(shot->layoutDirection(), Qt::RightToLeft);
        QVERIFY(shot->grab().save(shotPath(name)));
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    // Called once more after the language is restored, without a picture: the callbacks wait for
    // the page to be shown and loaded, so the caller continues on a page that is ready.
    QVERIFY(grab());
    QCoreApplication::sendPostedEvents();
}

// Returns the index among the displayed rows, the same index that triggerRowAction and
// clickRowAction are given, or -1. It looks at rows the model holds at this moment, so callers
// poll it until the answer is 0 or more.
int rowOfOrder(PagedGridView *frame, qint64 id)
{
    for (int r = 0; r < frame->grid()->model()->rowCount(); ++r)
        if (frame->grid()->model()->displayedRow(r).value(u"id"_s).toLongLong() == id)
            return r;
    return -1;
}

// The same search by a field of the caller's choice, such as orderId, productRef or refId. When
// several rows share the value, the topmost one is returned.
int rowOf(PagedGridView *frame, const QString &field, qint64 value)
{
    for (int r = 0; r < frame->grid()->model()->rowCount(); ++r)
        if (frame->grid()->model()->displayedRow(r).value(field).toLongLong() == value)
            return r;
    return -1;
}

// A report as the reports screen shows it: the page of its tab, or a page of its own.
template<typename P> P *shownReport(const test::Journey &j)
{
    if (P *page = j.pageAs<P>())
        return page;
    // The tabs of other open reports stay in the window as hidden widgets, so visibility decides
    // which page counts as shown.
    for (P *page : j.window()->findChildren<P *>())
        if (page->isVisible())
            return page;
    // Null is an expected answer too: after Escape the tests wait for it before they open the next
    // report.
    return nullptr;
}

// The report shown, once its grid has rows and asks for no more; null when that does not come.
template<typename P> QWidget *loadedGrid(const test::Journey &j)
{
    P *page = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // Asked again on each turn, because the page that was shown when the wait began may be
            // replaced by the one built for a new language.
            page = shownReport<P>(j);
            // Rows alone are not enough: while a fetch is running the grid may still change, and
            // the picture would catch it halfway.
            return page && page->frame()->loadedRows() > 0 && !page->frame()->isFetching();
        },
        15000);
    // After the wait, having rows decides the result. An empty report gives null, which fails the
    // QVERIFY on the picture's widget instead of saving an empty grid.
    return page && page->frame()->loadedRows() > 0 ? page : nullptr;
}

// The home page's reports, their menu tab, then the report's entry.
template<typename P> P *openReport(test::Journey &j, const QString &tileName)
{
    // The reports entry belongs to the home page's destinations, so tests coming from another pane
    // or page return there before they call this.
    if (!j.click(u"destination_reportForm"_s))
        return nullptr;
    QTabBar *tabs = nullptr;
    // The tab bar is looked up inside the condition, since it may not exist until the pane has
    // been shown. No time is given, so qWaitFor's default of 5 seconds applies.
    if (!QTest::qWaitFor([&] {
            tabs = j.window()->findChild<QTabBar *>(u"reportTabs"_s);
            return tabs && tabs->isVisible();
        }))
        return nullptr;
    // Tab 0 is the menu. A report opened earlier may be the selected tab, and then the menu's
    // tiles are hidden and could not be clicked.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QWidget *tile = nullptr;
    if (!QTest::qWaitFor([&] {
            // The tile may exist before its tab is in front, so the wait asks for both its
            // presence and its visibility before the click.
            tile = j.window()->findChild<QWidget *>(tileName);
            return tile && tile->isVisible();
        }))
        return nullptr;
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    (void)QTest::qWaitFor([&] { return shownReport<P>(j) != nullptr; }, 10000);
    // Looked up once more after the wait instead of keeping the result from inside it; when the
    // report did not come within 10 seconds this is null, and the tests check it with QVERIFY.
    return shownReport<P>(j);
}

// The shown page of the type, wherever the reports put it.
template<typename P> P *shownPage(const test::Journey &j)
{
    // The same order of search as in shownReport: the current page first, then a visible widget of
    // the type. The distribution pages, which are not reports, are found through here as well.
    if (P *page = j.pageAs<P>())
        return page;
    for (P *page : j.window()->findChildren<P *>())
        if (page->isVisible())
            return page;
    return nullptr;
}

// A sale of `quantity` of the scanned product to Cab Traders, saved with F3 on the desk.
Order sellAtTheDesk(test::Journey &j, const QString &code, int quantity = 1)
{
    // Any step that fails ends the sale with a default Order, so the tests check the returned id
    // for being above 0. The tests open the customers pane before calling this, and then the sale
    // goes tile, customer, scan, quantity, F3, each step waiting for the one before it.
    if (!j.click(u"destination_home"_s) || !pressNewInvoiceTile(j, TransType::Sell))
        return {};
    InvoiceFormPage *deskPage = nullptr;
    if (!QTest::qWaitFor([&] { return (deskPage = shownDesk(j)) != nullptr; }, 10000))
        return {};
    QPushButton *bar = deskPage->header()->customerBar();
    // Space presses a button that has the focus, so the customer bar is opened from the keyboard;
    // without the focus the key would not stand for a press by a person.
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Space);
    // The picker counts as ready when it holds more than one entry. This makes the later wait for
    // exactly one row meaningful: a single row then comes from the search and not from a list that
    // is still filling.
    CustomerPicker *picker = nullptr;
    if (!QTest::qWaitFor([&] {
            return (picker = j.window()->findChild<CustomerPicker *>()) && picker->isVisible()
                   && picker->notifier()->entryCount() > 1;
        },
                         15000))
        return {};
    typeText(picker->searchField(), u"Cab"_s, 80);
    // Return is pressed once a single row is left, so there is no doubt about which customer it
    // chooses.
    if (!QTest::qWaitFor([&] { return picker->list()->model()->rowCount() == 1; }, 10000))
        return {};
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    // The customer must have reached the order before the scan; otherwise the sale could be saved
    // for someone else and the name checks in the reports would fail.
    if (!QTest::qWaitFor([&] { return desk(j).order().customer.name == u"Cab Traders"_s; }, 5000))
        return {};
    scan(deskPage, code);
    if (!QTest::qWaitFor([&] { return desk(j).order().items.size() == 1; }, 10000))
        return {};
    // For a quantity of 1 nothing is typed and the scanned line stays as it came. For 3 the cell
    // is edited, and the helper returns once the sums match.
    if (quantity != 1 && !typeQuantity(deskPage, quantity))
        return {};
    QTest::keyClick(deskPage->itemGrid()->grid()->view(), Qt::Key_F3);
    // An invoice not saved yet has id 0, so an id above 0 shows that the server has given it one,
    // and a cleared change mark shows that the desk holds nothing unsaved. Both are needed before
    // the order is read as the saved sale.
    if (!QTest::qWaitFor([&] { return desk(j).order().id > 0 && !desk(j).order().change; }, 10000))
        return {};
    // Returned by value: the caller's sale keeps its id, sums and lines while the desk goes on to
    // other invoices.
    return desk(j).order();
}

// A window as it stands, under the current profile only: a language switch would build the
// page under it again.
void grabShown(QWidget *window, const QString &name)
{
    // Checks and names the picture as grabUnderBothProfiles does, with one file for the profile in
    // use.
    QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
    QVERIFY(window->grab().save(shotPath(name)));
}

// The home menu's tile of that label, pressed from the home page; false when there is none.
bool tapHomeMenuTile(test::Journey &j, const QString &label)
{
    if (!j.click(u"destination_home"_s))
        return false;
    HomeMenu *menu = nullptr;
    // The menu may appear a little after the click on the home destination, so it is awaited here,
    // unlike in pressNewInvoiceTile.
    if (!QTest::qWaitFor([&] { return (menu = j.page()->findChild<HomeMenu *>()) != nullptr; }, 5000))
        return false;
    // The label is compared in the current language, so callers pass a Tr with the three texts.
    // The index of the entry is also the number in the tile's object name: entry 4 is clicked as
    // menuTile4.
    for (qsizetype i = 0; i < menu->entries().size(); ++i)
        if (menu->entries()[i].label == label)
            return j.click(u"menuTile%1"_s.arg(i));
    return false;
}

// The report's card of that order once it shows, or null after 15 s.
OrderReportRowCard *cardOfOrder(OrdersReportPage *page, qint64 id)
{
    OrderReportRowCard *card = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // The cards are listed anew on each turn, as they are made when the rows arrive and
            // not when the page opens.
            for (OrderReportRowCard *c : page->orderCards())
                if (c->order().id == id)
                    card = c;
            return card != nullptr;
        },
        15000);
    return card;
}

// The label of the report menu's command that changes between grid and cards. press() is given the
// label, so it is worked out at each call, in the language then in use.
QString viewText()
{
    return Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s};
}

} // namespace

// Each test builds its own Journey and signs in by itself, so none depends on what another one
// sold or opened. Within a test the order of the steps matters, since later reports look for the
// sale made at its start.
class TestSalesReportJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one sale of 3 through the orders report, its detail, the lines report, the
    // per-product report and the product's stock ledger. Stopping the server comes last on
    // purpose: the restarted server no longer has the sale, so no check for it could follow.
    void aSaleInTheProfitAndLossReport()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));

        // A sale of 3 at the desk: a customer, a scanned product, its quantity typed, F3.
        QVERIFY(j.openCustomersPane());
        const Order sale = sellAtTheDesk(j, u"00123"_s, 3);
        QVERIFY(sale.id > 0);
        // Makes sure that the typed 3 was saved and not the quantity of the scan; the checks on
        // the line, the sum and the ledger below rest on this number.
        QCOMPARE(sale.items.constFirst().productQuantity.quantity, 3.0);

        // Home → reports → Profit & Loss Report.
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(j.click(u"destination_reportForm"_s));
        QWidget *tile = nullptr;
        QTRY_VERIFY((tile = j.window()->findChild<QWidget *>(u"ordersReportTile"_s))
                    && tile->isVisible());
        // Counted before the click, so that a higher count afterwards proves that opening the
        // report asked the server, and not some earlier screen.
        const int asked = j.peer.requestCount(u"Orders"_s);
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        QTRY_VERIFY(shownReport<OrdersReportPage>(j));
        auto *report = shownReport<OrdersReportPage>(j);
        PagedGridView *frame = report->frame();
        const QString title = Tr {u"ڕاپۆرتی وەسڵه کان ، قازانج و زەرەر"_s, u"گزارش فاکتور ، سود و زیان"_s,
                                  u"Profit & Loss Report"_s};
        QCOMPARE(frame->title(), title);
        QVERIFY(frame->menuCommands().contains(ReportMenuCommand::Filters));
        QTRY_VERIFY_WITH_TIMEOUT(j.peer.requestCount(u"Orders"_s) > asked, 15000);
        int row = -1;
        // The assignment inside the condition keeps the index that was found. Rows arrive after
        // the request has been counted, so the search is repeated until the sale is there.
        QTRY_VERIFY_WITH_TIMEOUT((row = rowOfOrder(frame, sale.id)) >= 0, 15000);
        const GridRowData shown = frame->grid()->model()->displayedRow(row);
        QCOMPARE(shown.value(u"customerName"_s).toString(), u"Cab Traders"_s);
        QCOMPARE(shown.value(u"realsum"_s).toDouble(), sale.realsum);
        // The administrator sees the profit and loss columns.
        QStringList fields;
        for (const GridColumn &c : frame->options().columns)
            fields.append(c.field);
        // The columns are told by their field names, which do not change with the language. The
        // storekeeper's test checks the opposite with the same two names.
        QVERIFY(fields.contains(u"profit"_s) && fields.contains(u"loss"_s));

        grabUnderBothProfiles(j, u"orders_report_grid"_s, [&] { return loadedGrid<OrdersReportPage>(j); });

        // The row's View: the sale's detail (a dialog in this wide window).
        // A new language builds the page again.
        QTRY_VERIFY(report = shownReport<OrdersReportPage>(j));
        // The old frame belonged to the page that the language switch replaced. Both the frame and
        // the row's index are taken again, since the rows were loaded anew too.
        frame = report->frame();
        QTRY_VERIFY_WITH_TIMEOUT((row = rowOfOrder(frame, sale.id)) >= 0, 15000);
        QVERIFY(frame->grid()->triggerRowAction(GridRowAction::View, row));
        OrderDetailPage *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // A dialog is a window of its own and not a child of the main window, so the
                // search goes through the top-level widgets.
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = w->findChild<OrderDetailPage *>(); d && d->isVisible())
                        detail = d;
                if (!detail)
                    detail = j.pageAs<OrderDetailPage>();
                // The page alone is not enough: the step counts as done when the detail's menu
                // button is enabled, so the dialog is not closed while it is still coming up.
                return detail && detail->menuButton()->isEnabled();
            }(),
            15000);
        // Closes the detail when it stands in its own dialog. The comparison with j.window() keeps
        // the program's main window from being closed when the detail was shown as a page inside
        // it.
        if (QDialog *dialog = qobject_cast<QDialog *>(detail->window()); dialog && static_cast<QWidget *>(dialog) != j.window())
            dialog->close();

        // Back home; the lines report: the sale's line with its invoice and customer.
        QTest::keyClick(report, Qt::Key_Escape);
        // Waiting until the report is gone keeps the next search from finding the page that is
        // just closing.
        QTRY_VERIFY(!shownReport<OrdersReportPage>(j));
        const qint64 product = sale.items.constFirst().product.id;
        auto *lines = openReport<OrderItemsReportPage>(j, u"orderItemsReportTile"_s);
        QVERIFY(lines);
        // Aggregation 0 means one row for each invoice line; the per-product report below uses 1
        // and adds them up.
        QCOMPARE(lines->aggregation(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(lines->frame(), u"orderId"_s, sale.id) >= 0, 15000);
        const GridRowData line = lines->frame()->grid()->model()->displayedRow(
            rowOf(lines->frame(), u"orderId"_s, sale.id));
        QCOMPARE(line.value(u"orderCustomerName"_s).toString(), u"Cab Traders"_s);
        QCOMPARE(line.value(u"productRef"_s).toLongLong(), product);
        QCOMPARE(gridCellNumber(line.value(u"quantity"_s)), 3.0);
        QCOMPARE(line.value(u"visitorName"_s).toString(), sale.Visitor.name);
        QVERIFY(!line.value(u"productName"_s).toString().isEmpty());
        QCOMPARE(lines->frame()->options().columns.size(), 23);
        grabUnderBothProfiles(j, u"order_items_report_grid"_s, [&] { return loadedGrid<OrderItemsReportPage>(j); });
        // Asked for again instead of using lines, which pointed to the page from before the
        // language switches.
        QTest::keyClick(shownReport<OrderItemsReportPage>(j), Qt::Key_Escape);
        QTRY_VERIFY(!shownReport<OrderItemsReportPage>(j));

        // The per-product report asks with aggregation 1 from its first request: one row for
        // the product, its description the product's name.
        auto *agg = openReport<OrderItemsAggReportPage>(j, u"orderItemsAggReportTile"_s);
        QVERIFY(agg);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(agg->frame(), u"productRef"_s, product) >= 0, 15000);
        int products = 0;
        // The comparison is worked out before the addition, so each row adds 1 or 0. Two rows for
        // the same product would make 2 and show that the lines were not added up.
        for (int r = 0; r < agg->frame()->grid()->model()->rowCount(); ++r)
            products += agg->frame()->grid()->model()->displayedRow(r).value(u"productRef"_s)
                            .toLongLong() == product;
        QCOMPARE(products, 1);
        // Added up: the 3 sold are in the product's quantity.
        const GridRowData added = agg->frame()->grid()->model()->displayedRow(
            rowOf(agg->frame(), u"productRef"_s, product));
        // At least 3 and not exactly 3, because the sum may also hold other sales of the same
        // product.
        QVERIFY(gridCellNumber(added.value(u"quantity"_s)) >= 3.0);
        QCOMPARE(agg->frame()->options().columns.size(), 12);
        grabUnderBothProfiles(j, u"order_items_agg_report_grid"_s, [&] { return loadedGrid<OrderItemsAggReportPage>(j); });
        QTest::keyClick(shownReport<OrderItemsAggReportPage>(j), Qt::Key_Escape);
        QTRY_VERIFY(!shownReport<OrderItemsAggReportPage>(j));

        // The products pane's stock-history button of the product: its ledger, whose newest
        // line is the sale of 3 with the stock that remains after it.
        QVERIFY(j.click(u"destination_products"_s));
        ProductsTab *tab = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Cleared on each turn, so that a tab found earlier but hidden since does not
                // count as the one shown.
                tab = nullptr;
                for (ProductsTab *t : j.page()->findChildren<ProductsTab *>())
                    if (t->isVisible())
                        tab = t;
                // The table must have finished loading and have rows that pass its filter; a
                // search for the product in a table still loading could miss it.
                return tab && tab->table() && !tab->table()->screen()->isLoading()
                    && tab->table()->grid()->model()->passingCount() > 0;
            }(),
            20000);
        DataGrid *productGrid = tab->table()->grid();
        int productRow = -1;
        // The row is found by the product's id and not by its position, so the order in which the
        // table is sorted does not matter.
        for (int r = 0; r < productGrid->model()->rowCount(); ++r)
            if (qint64(gridCellNumber(productGrid->model()->displayedRow(r).value(u"id"_s)))
                == product)
                productRow = r;
        QVERIFY(productRow >= 0);
        QVERIFY(productGrid->triggerRowAction(GridRowAction::View, productRow));
        CardexReportPage *cardex = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cardex = j.pageAs<CardexReportPage>()), 10000);
        QCOMPARE(cardex->reportFilter().productId, std::optional<qint64>(product));
        QTRY_VERIFY_WITH_TIMEOUT(!cardex->loadedRecords().isEmpty(), 15000);
        // The ledger lists the newest line first, so the sale just saved must be at the top.
        const CardexRow sold = cardex->loadedRecords().constFirst();
        QCOMPARE(sold.refTable, qint64(TransType::Sell));
        QCOMPARE(sold.refId, sale.id);
        QCOMPARE(sold.value, 3.0);
        QVERIFY(!sold.incDec);
        const std::optional<Product> stocked = ProductCatalog().findInCachedList(product);
        QVERIFY(stocked);
        // The catalogue's stock has the reserved part taken off, while the ledger counts it in. A
        // catalogue value of 40 with 5 reserved must therefore meet a remaining stock of 45;
        // without server values nothing is added.
        QCOMPARE(sold.valueR,
                 stocked->value
                     + (stocked->serverValues ? stocked->serverValues->reservedSubtracted : 0.0));
        // The ledger row's View opens the sale.
        QTRY_VERIFY(rowOf(cardex->frame(), u"refId"_s, sale.id) >= 0);
        // The index is worked out again at the moment of use, as rows may have been added since
        // the check above.
        QVERIFY(cardex->frame()->grid()->triggerRowAction(
            GridRowAction::View, rowOf(cardex->frame(), u"refId"_s, sale.id)));
        OrderDetailPage *saleDetail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The same search as for the first detail, since View may show the sale in a
                // dialog or as a page here too.
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = w->findChild<OrderDetailPage *>(); d && d->isVisible())
                        saleDetail = d;
                if (!saleDetail)
                    saleDetail = j.pageAs<OrderDetailPage>();
                return saleDetail && saleDetail->menuButton()->isEnabled();
            }(),
            15000);
        if (QDialog *dialog = qobject_cast<QDialog *>(saleDetail->window());
            dialog && static_cast<QWidget *>(dialog) != j.window())
            dialog->close();
        QTest::keyClick(j.pageAs<CardexReportPage>(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<CardexReportPage>());
        // The ledger was opened from the products pane, so the test goes back to the home page,
        // from where openReport can reach the reports.
        QVERIFY(j.click(u"destination_home"_s));
        agg = openReport<OrderItemsAggReportPage>(j, u"orderItemsAggReportTile"_s);
        QVERIFY(agg);
        // The report has to show rows before the server is stopped; otherwise the check for an
        // empty grid afterwards would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(agg->frame(), u"productRef"_s, product) >= 0, 15000);

        // The server stopped: Refresh says why, with Retry, and shows no rows.
        QVERIFY(j.loseServer());
        QVERIFY(agg->frame()->menu()->press(
            Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}.str()));
        // Compared with the text the program itself gives for a refused connection, so the check
        // holds in whichever language is in use.
        QTRY_COMPARE(agg->frame()->errorPanel()->errorText(), connectionRefusalText().str());
        // The rows loaded before are gone: next to an error, old figures could be taken for
        // current ones.
        QCOMPARE(agg->frame()->grid()->model()->rowCount(), 0);
        QVERIFY(agg->frame()->errorPanel()->retryButton()->isVisible());
        QVERIFY(j.bringServerBack());
        // Retry is pressed once the program itself has noticed that the server is back, not merely
        // once the server runs, so the request is not made while the connection still counts as
        // lost.
        QTRY_VERIFY_WITH_TIMEOUT(connectionState().serverReachable.value(), 20000);
        QTest::mouseClick(agg->frame()->errorPanel()->retryButton(), Qt::LeftButton);
        // The restarted server holds its seed only: the answer is asked again and shown.
        QTRY_VERIFY_WITH_TIMEOUT(j.peer.requestCount(u"OrderItems"_s) > 0, 15000);
        // The error text is read after the fetch has ended, since it says nothing about the
        // outcome while the request is still running.
        QTRY_VERIFY(!agg->frame()->isFetching());
        QVERIFY(agg->frame()->errorPanel()->errorText().isEmpty());
    }

    // The products pane's row View opens the product's stock ledger, newest line first.
    void aProductsStockLedger()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.click(u"destination_products"_s));
        ProductsTab *tab = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                tab = nullptr;
                for (ProductsTab *t : j.page()->findChildren<ProductsTab *>())
                    if (t->isVisible())
                        tab = t;
                return tab && tab->table() && !tab->table()->screen()->isLoading()
                       && tab->table()->grid()->model()->passingCount() > 0;
            }(),
            20000);
        DataGrid *products = tab->table()->grid();
        int row = -1;
        // Looks for product 1, whose ledger lines come with the server's starting data. This test
        // sells nothing, so the figures below can be exact.
        for (int r = 0; r < products->model()->rowCount(); ++r)
            if (qint64(gridCellNumber(products->model()->displayedRow(r).value(u"id"_s))) == 1)
                row = r;
        QVERIFY(row >= 0);
        QVERIFY(products->triggerRowAction(GridRowAction::View, row));
        CardexReportPage *cardex = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cardex = j.pageAs<CardexReportPage>()), 10000);
        QCOMPARE(cardex->reportFilter().productId, std::optional<qint64>(1));
        // Exactly 2 lines: one more would mean that something in this run had moved the product's
        // stock.
        QTRY_COMPARE_WITH_TIMEOUT(cardex->frame()->grid()->model()->rowCount(), 2, 15000);
        const GridRowData newest = cardex->frame()->grid()->model()->displayedRow(0);
        // Row 0 is the newest line, id 502, with a remaining stock of 6. An ascending order would
        // put the other line here and fail both checks.
        QCOMPARE(newest.value(u"id"_s).toLongLong(), 502);
        QCOMPARE(newest.value(u"valueR"_s).toDouble(), 6.0);
        grabUnderBothProfiles(j, u"cardex_report_grid"_s, [&] { return loadedGrid<CardexReportPage>(j); });

        // Back home; the stock report from the reports: the products as stock cards.
        QTest::keyClick(j.pageAs<CardexReportPage>(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<CardexReportPage>());
        QVERIFY(j.click(u"destination_home"_s));
        auto *stock = openReport<StockReportPage>(j, u"reportStockTile"_s);
        QVERIFY(stock);
        QTRY_VERIFY_WITH_TIMEOUT(!stock->cards().isEmpty(), 15000);
        grabUnderBothProfiles(j, u"stock_report_cards"_s, [&]() -> QWidget * {
            StockReportPage *page = nullptr;
            // Gives null when no cards appear within 15 seconds, and the picture's QVERIFY then
            // fails. The page is looked up on each turn because it is built again for each
            // language.
            return QTest::qWaitFor(
                       [&] { return (page = shownReport<StockReportPage>(j)) && !page->cards().isEmpty(); },
                       15000)
                ? page
                : nullptr;
        });

        // The cheque reports are entries of the same reports.
        QTest::keyClick(shownReport<StockReportPage>(j), Qt::Key_Escape);
        QTRY_VERIFY(!shownReport<StockReportPage>(j));
        QVERIFY(openReport<ChequeRecReportPage>(j, u"chequeRecReportTile"_s));
        QTest::keyClick(shownReport<ChequeRecReportPage>(j), Qt::Key_Escape);
        QTRY_VERIFY(!shownReport<ChequeRecReportPage>(j));
        QVERIFY(openReport<ChequePayReportPage>(j, u"chequePayReportTile"_s));
    }

    // Edit in the profit-and-loss report, on the sale's grid row and then on its card: the sale
    // opens on the desk, and each invoice that was being written there stays open with its
    // line, marked changed among the open invoices.
    void editFromTheReportKeepsTheUnsavedInvoice()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.openCustomersPane());
        // The saved sale is made once and opened for editing in both rounds of the loop.
        const Order sale = sellAtTheDesk(j, u"00123"_s);
        QVERIFY(sale.id > 0);
        // Collects the key of the unsaved invoice from each round, so the second round also checks
        // that the first one's invoice is still held.
        QList<qint64> unsaved;
        // The first round edits from the grid row, the second from the card. The unsaved invoice
        // is made anew each time, because the desk shows the saved sale after the round before.
        for (const bool cards : {false, true}) {
            // A new sale with a scanned line, not saved.
            QVERIFY(j.click(u"destination_home"_s));
            QVERIFY(pressNewInvoiceTile(j, TransType::Sell));
            InvoiceFormPage *deskPage = nullptr;
            // A visible desk is not enough, since it may still show the saved sale; id 0 tells
            // that the new, unsaved invoice is the current one.
            QTRY_VERIFY_WITH_TIMEOUT((deskPage = shownDesk(j)) && desk(j).order().id == 0, 10000);
            scan(deskPage, u"00123"_s);
            QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
            QVERIFY(desk(j).order().change);
            // An unsaved invoice has id 0, which cannot tell two of them apart, so invoiceKey is
            // what the later checks use to find each one again.
            unsaved.append(invoiceKey(desk(j).order()));

            QVERIFY(j.click(u"destination_home"_s));
            auto *report = openReport<OrdersReportPage>(j, u"ordersReportTile"_s);
            QVERIFY(report);
            if (cards) {
                // View switches both ways, so it is pressed when the grid is showing; pressed on
                // the cards it would bring the grid back.
                if (report->showsGrid())
                    QVERIFY(report->frame()->menu()->press(viewText()));
                OrderReportRowCard *card = cardOfOrder(report, sale.id);
                QVERIFY(card);
                QVERIFY(card->button(u"edit"_s));
                QTest::mouseClick(card->button(u"edit"_s), Qt::LeftButton);
            } else {
                QVERIFY(report->showsGrid());
                int row = -1;
                QTRY_VERIFY_WITH_TIMEOUT((row = rowOfOrder(report->frame(), sale.id)) >= 0, 15000);
                QVERIFY(test::clickRowAction(report->frame()->grid(), GridRowAction::Edit, row));
            }
            QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().id, sale.id, 15000);
            QTRY_VERIFY(shownDesk(j));
            // One line as it was saved. Two would mean that the line of the unsaved invoice had
            // been mixed into the sale.
            QCOMPARE(desk(j).order().items.size(), qsizetype(1));
            for (const qint64 key : unsaved)
                QVERIFY(desk(j).holdsUnsaved(key));
        }
        const QList<OpenTab> open = j.window()->scope()->notifier(openTabsProvider)->getOpenTabs();
        for (const qint64 key : unsaved) {
            // An open invoice's id holds the same key that invoiceKey gave, so the two can be
            // compared directly.
            const auto kept = std::find_if(open.cbegin(), open.cend(),
                                           [key](const OpenTab &t) { return t.id == key; });
            QVERIFY(kept != open.cend());
            // The mark is optional: an empty one fails here just as false does.
            QCOMPARE(kept->changed, std::optional<bool>(true));
        }
        // Back to the first of them: its line is there.
        QCoro::waitFor(desk(j).loadOrderForEdit(unsaved.first()));
        QCOMPARE(invoiceKey(desk(j).order()), unsaved.first());
        // Loading the invoice back must not clear its change mark, or its line would pass for
        // saved although the server never got it.
        QVERIFY(desk(j).order().change);
        QCOMPARE(desk(j).order().items.size(), qsizetype(1));
    }

    // The storekeeper may open the sales reports (full rights on products) but may not see
    // profit: neither the orders grid nor the per-product grid has profit or loss columns.
    void noProfitForTheStorekeeper()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"storekeeper"_s, u"storekeeper-pass-26"_s, &error),
                 qPrintable(error));
        // Asked after signing in, because the answer depends on the rights of the user who is
        // signed in. The column checks below then test the screens and not the right itself.
        QVERIFY(!mayReadProfit());
        auto *orders = openReport<OrdersReportPage>(j, u"ordersReportTile"_s);
        QVERIFY(orders);
        QStringList fields;
        for (const GridColumn &c : orders->frame()->options().columns)
            fields << c.field;
        QVERIFY(!fields.contains(u"profit"_s) && !fields.contains(u"loss"_s));
        QTest::keyClick(orders, Qt::Key_Escape);
        QTRY_VERIFY(!shownReport<OrdersReportPage>(j));
        // An added-up line that carries a loss, as the server answers those who may see it:
        // still no profit box and no green or red on the prices of its card.
        const QJsonObject line {{u"id"_s, 1},
                                {u"quantity"_s, 2},
                                {u"per"_s, 100},
                                {u"productRef"_s, 1},
                                {u"discount"_s, 0},
                                {u"sum"_s, 200},
                                {u"unitName"_s, u"x"_s},
                                {u"description"_s, u"Tea"_s},
                                {u"unitRatio"_s, 1},
                                {u"sellPrice"_s, 100},
                                {u"visitorPrice"_s, 0},
                                {u"profit"_s, -30}};
        // The answer is set before the report is opened, because the report sends its request on
        // opening. The line holds a profit of -30, so a card that ignored the user's rights would
        // have a loss to show.
        j.peer.control(
            {{u"fault"_s,
              QJsonObject {{u"kind"_s, u"answer"_s},
                           {u"operation"_s, u"OrderItems"_s},
                           {u"count"_s, 2},
                           {u"body"_s,
                            QJsonObject {{u"data"_s,
                                          QJsonObject {{u"OrderItems"_s, QJsonArray {line}}}}}}}}});
        auto *agg = openReport<OrderItemsAggReportPage>(j, u"orderItemsAggReportTile"_s);
        QVERIFY(agg);
        // Two fewer than the 12 columns the administrator gets in this report.
        QCOMPARE(agg->frame()->options().columns.size(), 10);
        // Its cards: no profit box and no green or red on the prices.
        QVERIFY(agg->frame()->menu()->press(viewText()));
        QTRY_VERIFY_WITH_TIMEOUT(!agg->cards()->cardWidgets().isEmpty(), 15000);
        for (QWidget *w : agg->cards()->cardWidgets()) {
            auto *card = qobject_cast<OrderItemsAggRowCard *>(w);
            // The cast gives null for another kind of widget, so the check fails cleanly instead
            // of reading from it; a card without a profit box returns null for it.
            QVERIFY(card && !card->profitBox());
            // The tone property is what would mark a price as gain or loss. A label on which it
            // was never set also gives an empty text, so both cases count as no tone.
            QVERIFY(card->text(u"perValue"_s)->property("tone").toString().isEmpty());
            QVERIFY(card->text(u"sumValue"_s)->property("tone").toString().isEmpty());
        }
        QTest::keyClick(agg, Qt::Key_Escape);
        QTRY_VERIFY(!shownReport<OrderItemsAggReportPage>(j));
        auto *lines = openReport<OrderItemsReportPage>(j, u"orderItemsReportTile"_s);
        QVERIFY(lines);
        // Two fewer than the administrator's 23 columns in the lines report.
        QCOMPARE(lines->frame()->options().columns.size(), 21);
    }
    // The reports as cards: a desk sale among the line report's cards, narrowed to sales
    // through the filter's "Type"; its line, newest, in the product's ledger with the stock
    // that remains; a wastage entry of the same product in the ledger's cards, whose open
    // button shows the wastage screen. Pictured under both profiles.
    void theReportsAsCards()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.openCustomersPane());
        const Order sale = sellAtTheDesk(j, u"00123"_s);
        QVERIFY(sale.id > 0);
        const qint64 product = sale.items.constFirst().product.id;

        // The line report, then View: the sale's line as a card with its invoice's id.
        QVERIFY(j.click(u"destination_home"_s));
        auto *lines = openReport<OrderItemsReportPage>(j, u"orderItemsReportTile"_s);
        QVERIFY(lines);
        QVERIFY(lines->frame()->menu()->press(viewText()));
        QVERIFY(!lines->showsGrid());
        // Looks up the page and its cards anew at each call, so the same function serves before
        // the filter, after it and after a language switch. Lines without an invoice are passed
        // over, since their order is empty.
        const auto saleCard = [&]() -> OrderItemReportRowCard * {
            OrderItemsReportPage *page = shownPage<OrderItemsReportPage>(j);
            if (!page || !page->cards())
                return nullptr;
            for (QWidget *w : page->cards()->cardWidgets())
                if (auto *c = qobject_cast<OrderItemReportRowCard *>(w);
                    c && c->line().order.has_value() && c->line().order->id == sale.id)
                    return c;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(saleCard(), 15000);
        // The card shows the number in the digits of the current profile, so the id is converted
        // the same way before the comparison.
        QCOMPARE(saleCard()->text(u"orderChip"_s)->text(),
                 toLocalDigits(currentProfile(), QString::number(sale.id)));

        // Filters, "Type": sales only.
        QTest::mouseClick(lines->cardPage()->filterButton(), Qt::LeftButton);
        ReportView *form = nullptr;
        // The filter form may stand inside the main window or in a window of its own, so both
        // places are searched on each turn.
        QTRY_VERIFY_WITH_TIMEOUT((form = j.window()->findChild<ReportView *>(u"reportFilterForm"_s))
                                     || [&] {
                                            for (QWidget *w : QApplication::topLevelWidgets())
                                                if ((form = w->findChild<ReportView *>(u"reportFilterForm"_s)))
                                                    return true;
                                            return false;
                                        }(),
                                 10000);
        QVERIFY(form->fieldRoles().contains(u"type"_s));
        QString sellLabel;
        // The label is found through the kind it stands for and not written out here, so the
        // choice works in any language.
        for (const QString &label : invoiceKindChoices())
            if (transTypeByLabel().value(label) == TransType::Sell)
                sellLabel = label;
        form->chooseType(sellLabel);
        // Choosing a type fills in the form; the filter provider, and with it the request, is
        // checked once Apply has been pressed.
        QTest::mouseClick(form->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(j.window()->scope()->notifier(orderItemsFilterProvider)->value.factorType,
                     QList<TransType> {TransType::Sell});
        // The cards are filled again for the new filter, so the sale is awaited once more before
        // each card's kind is checked.
        QTRY_VERIFY_WITH_TIMEOUT(saleCard(), 15000);
        for (QWidget *w : lines->cards()->cardWidgets())
            QCOMPARE(qobject_cast<OrderItemReportRowCard *>(w)->line().order->type, TransType::Sell);
        grabUnderBothProfiles(j, u"order_items_report_cards"_s, [&] {
            OrderItemsReportPage *page = shownPage<OrderItemsReportPage>(j);
            // The page built for a new language may start as a grid, so it is turned to cards
            // before the wait. The condition keeps a page that already shows cards from being
            // turned back.
            if (page && page->showsGrid())
                page->toggleView();
            (void)QTest::qWaitFor([&] { return saleCard() != nullptr; }, 10000);
            return static_cast<QWidget *>(page);
        });
        QTest::keyClick(shownPage<OrderItemsReportPage>(j), Qt::Key_Escape);
        QTRY_VERIFY(!shownPage<OrderItemsReportPage>(j));

        // The per-product report's cards and the orders report's cards.
        auto *agg = openReport<OrderItemsAggReportPage>(j, u"orderItemsAggReportTile"_s);
        QVERIFY(agg);
        QVERIFY(agg->frame()->menu()->press(viewText()));
        QTRY_VERIFY_WITH_TIMEOUT(!agg->cards()->cardWidgets().isEmpty(), 15000);
        grabUnderBothProfiles(j, u"order_items_agg_report_cards"_s, [&] {
            auto *page = shownPage<OrderItemsAggReportPage>(j);
            if (page && page->showsGrid())
                page->toggleView();
            (void)QTest::qWaitFor([&] { return !page->cards()->cardWidgets().isEmpty(); }, 10000);
            return static_cast<QWidget *>(page);
        });
        QTest::keyClick(shownPage<OrderItemsAggReportPage>(j), Qt::Key_Escape);
        QTRY_VERIFY(!shownPage<OrderItemsAggReportPage>(j));
        auto *orders = openReport<OrdersReportPage>(j, u"ordersReportTile"_s);
        QVERIFY(orders);
        QVERIFY(orders->statusTile());
        QVERIFY(orders->frame()->menu()->press(viewText()));
        QTRY_VERIFY_WITH_TIMEOUT(!orders->orderCards().isEmpty(), 15000);
        grabUnderBothProfiles(j, u"orders_report_cards"_s, [&] {
            auto *page = shownPage<OrdersReportPage>(j);
            if (page && page->showsGrid())
                page->toggleView();
            (void)QTest::qWaitFor([&] { return !page->orderCards().isEmpty(); }, 10000);
            return static_cast<QWidget *>(page);
        });
        QTest::keyClick(shownPage<OrdersReportPage>(j), Qt::Key_Escape);
        QTRY_VERIFY(!shownPage<OrdersReportPage>(j));

        // A wastage of one of the product, then the product's ledger from the products pane.
        WastageRecord wastage;
        wastage.productRef = product;
        // One unit at a ratio of 1 takes exactly 1 from the stock, and the check on the remaining
        // stock below counts on that.
        wastage.value = 1;
        wastage.unitRatio = 1;
        wastage.type = int(TransType::Wastages);
        wastage.amount = 0;
        // Dated now, after the sale, so that the ledger's newest-first order puts the wastage
        // above it.
        wastage.date = DateTime::currentDateTime();
        const ApiResult<WastageRecord> made
            = QCoro::waitFor(WastageRepository().create(wastage));
        // data() is null when the server refused the entry, and the id is there once it has been
        // stored. Both are checked, because the ledger would otherwise lack the line this test is
        // about.
        QVERIFY(made.data() && made.data()->id);
        QVERIFY(j.click(u"destination_products"_s));
        ProductsTab *tab = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                tab = nullptr;
                for (ProductsTab *t : j.page()->findChildren<ProductsTab *>())
                    if (t->isVisible())
                        tab = t;
                return tab && tab->table() && !tab->table()->screen()->isLoading()
                       && tab->table()->grid()->model()->passingCount() > 0;
            }(),
            20000);
        DataGrid *products = tab->table()->grid();
        int row = -1;
        for (int r = 0; r < products->model()->rowCount(); ++r)
            if (qint64(gridCellNumber(products->model()->displayedRow(r).value(u"id"_s))) == product)
                row = r;
        QVERIFY(row >= 0);
        QVERIFY(products->triggerRowAction(GridRowAction::View, row));
        CardexReportPage *cardex = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cardex = j.pageAs<CardexReportPage>()), 10000);
        // At least the wastage and the sale have to be loaded before the two top lines are read.
        QTRY_VERIFY_WITH_TIMEOUT(cardex->loadedRecords().size() >= 2, 15000);
        // Newest first: the wastage, then the sale, whose remain is the stock after it.
        const CardexRow newest = cardex->loadedRecords().at(0);
        const CardexRow sold = cardex->loadedRecords().at(1);
        QCOMPARE(newest.refTable, qint64(TransType::Wastages));
        QCOMPARE(sold.refTable, qint64(TransType::Sell));
        QCOMPARE(sold.refId, sale.id);
        // If 9 remain after the sale, 8 must remain after the wastage of 1.
        QCOMPARE(newest.valueR, sold.valueR - 1);
        // The ledger counts what is on the shelf, the reserved part included: the catalogue's
        // stock comes to the remain after the wastage once its pass over changed products ran.
        const auto shelf = [product] {
            // Worked out afresh at each call, because the wait below watches the cached product
            // change. For a product missing from the cache the result is -1, which does not match
            // a remaining stock of 0 or more, so the wait goes on.
            const std::optional<Product> stocked = ProductCatalog().findInCachedList(product);
            return stocked ? stocked->value
                                 + (stocked->serverValues ? stocked->serverValues->reservedSubtracted : 0.0)
                           : -1.0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(shelf(), newest.valueR, 25000);
        QVERIFY(cardex->frame()->menu()->press(viewText()));
        CardexRowCard *wastageCard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *w : cardex->cards()->cardWidgets())
                    if (auto *c = qobject_cast<CardexRowCard *>(w);
                        c && c->line().refTable == int(TransType::Wastages))
                        wastageCard = c;
                return wastageCard != nullptr;
            }(),
            15000);
        grabUnderBothProfiles(j, u"cardex_report_cards"_s, [&] {
            auto *page = shownPage<CardexReportPage>(j);
            if (page && page->showsGrid())
                page->toggleView();
            (void)QTest::qWaitFor([&] { return !page->cards()->cardWidgets().isEmpty(); }, 10000);
            return static_cast<QWidget *>(page);
        });
        // The pointer from before the pictures belonged to a page that the language switches
        // replaced, so the page, its view and its card are all fetched again.
        cardex = shownPage<CardexReportPage>(j);
        if (cardex->showsGrid())
            cardex->toggleView();
        // Without this the wait would end at once with the card of the replaced page, and the
        // clicks below would go to a widget that is no longer shown.
        wastageCard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *w : cardex->cards()->cardWidgets())
                    if (auto *c = qobject_cast<CardexRowCard *>(w);
                        c && c->line().refTable == int(TransType::Wastages))
                        wastageCard = c;
                return wastageCard != nullptr;
            }(),
            15000);
        // View does nothing for a wastage line; open shows its screen.
        QTest::mouseClick(wastageCard->button(u"view"_s), Qt::LeftButton);
        // A while in which no other page must open.
        test::letTurnsPass();
        QTest::qWait(500);
        // Still being on the ledger shows that View opened nothing; the click on the open button
        // then starts from the same page.
        QVERIFY(j.pageAs<CardexReportPage>());
        QTest::mouseClick(wastageCard->button(u"open"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(j.pageAs<WastagePage>(), 15000);
    }
    // The distribution's "add invoices" opens the orders report to pick from: its cards carry
    // ticks and no buttons, the confirm button comes first, and the ticked sale becomes the
    // distribution's line.
    void invoicesPickedForADistribution()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        QVERIFY(j.openCustomersPane());
        const Order sale = sellAtTheDesk(j, u"00123"_s);
        QVERIFY(sale.id > 0);

        QVERIFY(j.resizeWindow(900, 760));
        QVERIFY(tapHomeMenuTile(j, Tr {u"دابەش"_s, u"توزیع"_s, u"distribution"_s}));
        DistributionListPage *list = nullptr;
        QTRY_VERIFY((list = shownPage<DistributionListPage>(j)) != nullptr);
        QTest::mouseClick(list->statusRow()->buttons().first(), Qt::LeftButton);
        DistributionPage *editor = nullptr;
        QTRY_VERIFY((editor = shownPage<DistributionPage>(j)) != nullptr);
        // The button may not exist yet when the editor first shows, so the condition tests the
        // pointer before asking whether it is visible.
        QTRY_VERIFY(editor->invoicesButton() && editor->invoicesButton()->isVisible());
        QTest::mouseClick(editor->invoicesButton(), Qt::LeftButton);
        OrdersReportPage *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The picker is a window of its own, found by its object name. Asking for
                // visibility leaves out a picker that was closed before but still exists.
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->objectName() == u"ordersPickerDialog"_s && top->isVisible())
                        picker = top->findChild<OrdersReportPage *>();
                return picker != nullptr;
            }(),
            10000);
        QVERIFY(picker->pickerMode());
        QVERIFY(picker->frame()->confirmButton());
        if (picker->showsGrid())
            QVERIFY(picker->frame()->menu()->press(viewText()));
        OrderReportRowCard *card = cardOfOrder(picker, sale.id);
        QVERIFY(card);
        QVERIFY(card->buttonNames().isEmpty());
        // Item 0 of the foot row's layout is its first widget, so this checks the order of the
        // buttons and not just that the confirm button is there.
        QCOMPARE(picker->cardPage()->footRow()->layout()->itemAt(0)->widget(),
                 picker->cardPage()->confirmButton());
        // The picture is taken after the window system has shown the dialog, when it has its real
        // size and layout.
        QVERIFY(QTest::qWaitForWindowExposed(picker->window()));
        grabShown(picker->window(), u"orders_report_picker"_s);
        // Escape closes the picker alone, picking nothing; the distribution stays.
        QTest::keyClick(picker, Qt::Key_Escape);
        QTRY_VERIFY(!picker->window()->isVisible());
        QCOMPARE(shownPage<DistributionPage>(j), editor);
        // The line count is the proof that Escape picked nothing; the check at the end waits for
        // it to rise above 0.
        QCOMPARE(editor->linesGrid()->model()->rowCount(), 0);
        QTest::mouseClick(editor->invoicesButton(), Qt::LeftButton);
        // Cleared because the first picker's pointer would satisfy the wait at once, and the steps
        // below would then work on the closed dialog.
        picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->objectName() == u"ordersPickerDialog"_s && top->isVisible())
                        picker = top->findChild<OrdersReportPage *>();
                return picker != nullptr;
            }(),
            10000);
        if (picker->showsGrid())
            QVERIFY(picker->frame()->menu()->press(viewText()));
        // The second picker has cards of its own, so the sale's card is looked up again before it
        // is ticked.
        card = cardOfOrder(picker, sale.id);
        QVERIFY(card);
        card->tick()->click();
        QTest::mouseClick(picker->cardPage()->confirmButton(), Qt::LeftButton);
        // Waits for the picker itself to go. Another modal window, such as one shown while the
        // lines are loading, does not hold up this step.
        QTRY_VERIFY(!QApplication::activeModalWidget()
                    || QApplication::activeModalWidget()->objectName() != u"ordersPickerDialog"_s);
        QTRY_VERIFY_WITH_TIMEOUT(editor->linesGrid()->model()->rowCount() > 0, 15000);
    }
};

QTEST_MAIN(TestSalesReportJourneys)
#include "test_sales_report_journeys.moc"
