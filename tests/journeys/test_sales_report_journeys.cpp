// The sales reports with the program as main starts it: the administrator sells at the desk
// and saves with F3, opens the profit-and-loss report from the home page's reports, finds the
// sale among its rows with its profit and loss, and opens its detail from the row. Pictured
// under both profiles.

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/app_state.h"
#include "features/cheques/cheque_pay_report.h"
#include "features/cheques/cheque_rec_report.h"
#include "features/customers/customer_picker.h"
#include "features/home/home_menu.h"
#include "features/invoices/core/invoice_controller.h"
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
#include "models/connection_state.h"
#include "widgets/async_value_view.h"
#include "widgets/report_command_menu.h"
#include "journey.h"
#include "test_paths.h"
#include "widgets/report_page.h"

#include <QDialog>
#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QTabBar>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void typeText(QWidget *field, const QString &text, int delayMs = 0)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        if (delayMs)
            QTest::qWait(delayMs);
    }
}

InvoiceController &desk(const test::Journey &j)
{
    return invoiceController(*j.window()->scope());
}

InvoiceFormPage *shownDesk(const test::Journey &j)
{
    for (InvoiceFormPage *p : j.window()->findChildren<InvoiceFormPage *>())
        if (p->isVisible())
            return p;
    return nullptr;
}

bool pressNewInvoiceTile(const test::Journey &j, TransType kind)
{
    HomeMenu *menu = j.page()->findChild<HomeMenu *>();
    if (!menu)
        return false;
    for (int i = 0; i < menu->entries().size(); ++i) {
        const MenuTarget &t = menu->entries().at(i).target;
        if (t.kind == MenuTarget::Kind::NewInvoice && t.type == kind) {
            QWidget *tile = menu->tiles().value(i);
            if (!tile)
                return false;
            QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
            return true;
        }
    }
    return false;
}

void scan(InvoiceFormPage *page, const QString &code)
{
    QWidget *grid = page->itemGrid()->grid()->view();
    grid->setFocus();
    typeText(grid, code);
    QTest::keyClick(grid, Qt::Key_Return);
}

QString shotPath(const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u'/' + name + u'_' + currentProfile().editionCode + u".png"_s;
}

void grabUnderBothProfiles(test::Journey &j, const QString &name,
                           const std::function<QWidget *()> &grab)
{
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        QVERIFY(switchLanguage(*j.window()->scope(), localeOf(code))
                || currentProfile().localeCode == code);
        QTest::qWait(300);
        QWidget *shot = grab();
        QVERIFY(shot);
        QCOMPARE(shot->layoutDirection(), Qt::RightToLeft);
        QVERIFY(shot->grab().save(shotPath(name)));
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    QTest::qWait(300);
}

int rowOfOrder(PagedGridView *frame, qint64 id)
{
    for (int r = 0; r < frame->grid()->model()->rowCount(); ++r)
        if (frame->grid()->model()->displayedRow(r).value(u"id"_s).toLongLong() == id)
            return r;
    return -1;
}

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
    for (P *page : j.window()->findChildren<P *>())
        if (page->isVisible())
            return page;
    return nullptr;
}

// The home page's reports, their menu tab, then the report's entry.
template<typename P> P *openReport(test::Journey &j, const QString &tileName)
{
    if (!j.click(u"destination_reportForm"_s))
        return nullptr;
    QTabBar *tabs = nullptr;
    if (!QTest::qWaitFor([&] {
            tabs = j.window()->findChild<QTabBar *>(u"reportTabs"_s);
            return tabs && tabs->isVisible();
        }))
        return nullptr;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QWidget *tile = nullptr;
    if (!QTest::qWaitFor([&] {
            tile = j.window()->findChild<QWidget *>(tileName);
            return tile && tile->isVisible();
        }))
        return nullptr;
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    (void)QTest::qWaitFor([&] { return shownReport<P>(j) != nullptr; }, 10000);
    return shownReport<P>(j);
}

} // namespace

class TestSalesReportJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSaleInTheProfitAndLossReport()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));

        // A sale at the desk: a customer, a scanned product, F3.
        QVERIFY(j.click(u"destination_account"_s));
        QTest::qWait(2000);
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(pressNewInvoiceTile(j, TransType::Sell));
        InvoiceFormPage *deskPage = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((deskPage = shownDesk(j)), 10000);
        QPushButton *bar = deskPage->header()->customerBar();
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
        scan(deskPage, u"00123"_s);
        QTRY_COMPARE_WITH_TIMEOUT(desk(j).order().items.size(), qsizetype(1), 10000);
        QTest::keyClick(deskPage->itemGrid()->grid()->view(), Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(desk(j).order().id > 0 && !desk(j).order().change, 10000);
        const Order sale = desk(j).order();

        // Home → reports → Profit & Loss Report.
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(j.click(u"destination_reportForm"_s));
        QWidget *tile = nullptr;
        QTRY_VERIFY((tile = j.window()->findChild<QWidget *>(u"ordersReportTile"_s))
                    && tile->isVisible());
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
        QTRY_VERIFY_WITH_TIMEOUT((row = rowOfOrder(frame, sale.id)) >= 0, 15000);
        const GridRowData shown = frame->grid()->model()->displayedRow(row);
        QCOMPARE(shown.value(u"customerName"_s).toString(), u"Cab Traders"_s);
        QCOMPARE(shown.value(u"realsum"_s).toDouble(), sale.realsum);
        // The administrator sees the profit and loss columns.
        QStringList fields;
        for (const GridColumn &c : frame->options().columns)
            fields.append(c.field);
        QVERIFY(fields.contains(u"profit"_s) && fields.contains(u"loss"_s));

        grabUnderBothProfiles(j, u"orders_report_grid"_s, [&] {
            return static_cast<QWidget *>(shownReport<OrdersReportPage>(j));
        });

        // The row's View: the sale's detail (a dialog in this wide window).
        // A new language builds the page again.
        QTRY_VERIFY(report = shownReport<OrdersReportPage>(j));
        frame = report->frame();
        QTRY_VERIFY_WITH_TIMEOUT((row = rowOfOrder(frame, sale.id)) >= 0, 15000);
        QVERIFY(frame->grid()->triggerRowAction(GridRowAction::View, row));
        OrderDetailPage *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = w->findChild<OrderDetailPage *>(); d && d->isVisible())
                        detail = d;
                if (!detail)
                    detail = j.pageAs<OrderDetailPage>();
                return detail && detail->menuButton()->isEnabled();
            }(),
            15000);
        if (QDialog *dialog = qobject_cast<QDialog *>(detail->window()); dialog && static_cast<QWidget *>(dialog) != j.window())
            dialog->close();

        // Back home; the lines report: the sale's line with its invoice and customer.
        QTest::keyClick(report, Qt::Key_Escape);
        QTRY_VERIFY(!shownReport<OrdersReportPage>(j));
        const qint64 product = sale.items.constFirst().product.id;
        auto *lines = openReport<OrderItemsReportPage>(j, u"orderItemsReportTile"_s);
        QVERIFY(lines);
        QCOMPARE(lines->aggregation(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(lines->frame(), u"orderId"_s, sale.id) >= 0, 15000);
        const GridRowData line = lines->frame()->grid()->model()->displayedRow(
            rowOf(lines->frame(), u"orderId"_s, sale.id));
        QCOMPARE(line.value(u"orderCustomerName"_s).toString(), u"Cab Traders"_s);
        QCOMPARE(line.value(u"productRef"_s).toLongLong(), product);
        QVERIFY(!line.value(u"productName"_s).toString().isEmpty());
        QCOMPARE(lines->frame()->options().columns.size(), 23);
        grabUnderBothProfiles(j, u"order_items_report_grid"_s, [&] {
            return static_cast<QWidget *>(shownReport<OrderItemsReportPage>(j));
        });
        QTest::keyClick(shownReport<OrderItemsReportPage>(j), Qt::Key_Escape);
        QTRY_VERIFY(!shownReport<OrderItemsReportPage>(j));

        // The per-product report asks with aggregation 1 from its first request: one row for
        // the product, its description the product's name.
        auto *agg = openReport<OrderItemsAggReportPage>(j, u"orderItemsAggReportTile"_s);
        QVERIFY(agg);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(agg->frame(), u"productRef"_s, product) >= 0, 15000);
        int products = 0;
        for (int r = 0; r < agg->frame()->grid()->model()->rowCount(); ++r)
            products += agg->frame()->grid()->model()->displayedRow(r).value(u"productRef"_s)
                            .toLongLong() == product;
        QCOMPARE(products, 1);
        QCOMPARE(agg->frame()->options().columns.size(), 12);
        grabUnderBothProfiles(j, u"order_items_agg_report_grid"_s, [&] {
            return static_cast<QWidget *>(shownReport<OrderItemsAggReportPage>(j));
        });
        agg = shownReport<OrderItemsAggReportPage>(j);

        // The server stopped: Refresh says why, with Retry, and shows no rows.
        QVERIFY(j.loseServer());
        QVERIFY(agg->frame()->menu()->press(
            Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}.str()));
        QTRY_COMPARE(agg->frame()->errorPanel()->errorText(), connectionRefusalText().str());
        QCOMPARE(agg->frame()->grid()->model()->rowCount(), 0);
        QVERIFY(agg->frame()->errorPanel()->retryButton()->isVisible());
        QVERIFY(j.bringServerBack());
        QTRY_VERIFY_WITH_TIMEOUT(connectionState().serverReachable.value(), 20000);
        QTest::mouseClick(agg->frame()->errorPanel()->retryButton(), Qt::LeftButton);
        // The restarted server holds its seed only: the answer is asked again and shown.
        QTRY_VERIFY_WITH_TIMEOUT(j.peer.requestCount(u"OrderItems"_s) > 0, 15000);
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
        for (int r = 0; r < products->model()->rowCount(); ++r)
            if (qint64(gridCellNumber(products->model()->displayedRow(r).value(u"id"_s))) == 1)
                row = r;
        QVERIFY(row >= 0);
        QVERIFY(products->triggerRowAction(GridRowAction::View, row));
        CardexReportPage *cardex = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cardex = j.pageAs<CardexReportPage>()), 10000);
        QCOMPARE(cardex->reportFilter().productId, std::optional<qint64>(1));
        QTRY_COMPARE_WITH_TIMEOUT(cardex->frame()->grid()->model()->rowCount(), 2, 15000);
        const GridRowData newest = cardex->frame()->grid()->model()->displayedRow(0);
        QCOMPARE(newest.value(u"id"_s).toLongLong(), 502);
        QCOMPARE(newest.value(u"valueR"_s).toDouble(), 6.0);
        grabUnderBothProfiles(j, u"cardex_report_grid"_s, [&] {
            return static_cast<QWidget *>(j.pageAs<CardexReportPage>());
        });

        // Back home; the stock report from the reports: the products as stock cards.
        QTest::keyClick(j.pageAs<CardexReportPage>(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<CardexReportPage>());
        QVERIFY(j.click(u"destination_home"_s));
        auto *stock = openReport<StockReportPage>(j, u"reportStockTile"_s);
        QVERIFY(stock);
        QTRY_VERIFY_WITH_TIMEOUT(!stock->cards().isEmpty(), 15000);
        grabUnderBothProfiles(j, u"stock_report_cards"_s, [&] {
            return static_cast<QWidget *>(shownReport<StockReportPage>(j));
        });

        // The cheque reports are entries of the same reports.
        QTest::keyClick(shownReport<StockReportPage>(j), Qt::Key_Escape);
        QTRY_VERIFY(!shownReport<StockReportPage>(j));
        QVERIFY(openReport<ChequeRecReportPage>(j, u"chequeRecReportTile"_s));
        QTest::keyClick(shownReport<ChequeRecReportPage>(j), Qt::Key_Escape);
        QTRY_VERIFY(!shownReport<ChequeRecReportPage>(j));
        QVERIFY(openReport<ChequePayReportPage>(j, u"chequePayReportTile"_s));
    }

    // The storekeeper may open the sales reports (full rights on products) but may not see
    // profit: neither the orders grid nor the per-product grid has profit or loss columns.
    void noProfitForTheStorekeeper()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"storekeeper"_s, u"storekeeper-pass-26"_s, &error),
                 qPrintable(error));
        QVERIFY(!mayReadProfit());
        auto *orders = openReport<OrdersReportPage>(j, u"ordersReportTile"_s);
        QVERIFY(orders);
        QStringList fields;
        for (const GridColumn &c : orders->frame()->options().columns)
            fields << c.field;
        QVERIFY(!fields.contains(u"profit"_s) && !fields.contains(u"loss"_s));
        QTest::keyClick(orders, Qt::Key_Escape);
        QTRY_VERIFY(!shownReport<OrdersReportPage>(j));
        auto *agg = openReport<OrderItemsAggReportPage>(j, u"orderItemsAggReportTile"_s);
        QVERIFY(agg);
        QCOMPARE(agg->frame()->options().columns.size(), 10);
    }
};

QTEST_MAIN(TestSalesReportJourneys)
#include "test_sales_report_journeys.moc"
