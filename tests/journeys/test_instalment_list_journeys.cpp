// The instalment lists with the program as main starts it: the admin taps "List Instalments"
// on a narrow window (the list comes as a page) and on a wide one (the home page's pane). With
// three plans of two customers, one of them late, "Late" lists that one as a grid and as
// cards, the bar's search by code finds one plan alone, the items list's due-date range of
// this month lists the plan due on its last day, the sums under the grid match its rows and
// "Print" gives an A4 PDF that holds them; "Add" and a card lead to the plan page. A sale on
// the desk to a customer with a plan, printed with the instalments shown under the previous
// balance, carries the table of that customer's instalments. In Offline mode the list shows
// the plans kept on this device, asks the server nothing, and its state tabs narrow them.

#include "api/field_repositories.h"
#include "core/app_settings.h"
#include "core/date_range.h"
#include "core/language_profile.h"
#include "features/cheques/instalments/instalment_filter.h"
#include "features/cheques/instalments/instalment_list_page.h"
#include "features/command_menu.h"
#include "features/customers/customer_picker.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/screens/invoice_form_page.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/item_grid.h"
#include "features/invoices/screens/order_detail_page.h"
#include "features/routes.h"
#include "desk_steps.h"
#include "widgets/instalment_print_table.h"
#include "widgets/print_assets.h"
#include "features/home/home_menu.h"
#include "features/invoices/print/print_viewer_page.h"
#include "journey.h"
#include "test_paths.h"
#include "widgets/button_row.h"
#include "widgets/date_range_filter.h"
#include "widgets/filter_dialog.h"
#include "widgets/report_page.h"

#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

void grab(QWidget *w, const QString &name)
{
    const QString dir = test::binaryDir() + u"/screenshots"_s;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + u'/' + name + u".png"_s));
}

QString listTileLabel()
{
    return Tr {u"لیستی"_s, u"لیست"_s, u"List"_s}.str() + u' '
        + Tr {u"قیستهكان"_s, u"اقساط"_s, u"Instalments"_s}.str();
}

qint64 storedPlan(const QString &code, qint64 customer, const DateTime &due, double amount,
                  int items = 1)
{
    Instalment p = initInstalment();
    p.code = code;
    p.customerRef = customer;
    p.totalAmount = p.amount = amount;
    p.itemCount = items;
    for (int i = 0; i < items; ++i) {
        InstalmentItem item;
        item.amount = amount / items;
        item.expireDate = due.addDays(30 * i);
        p.items.append(item);
    }
    const ApiResult<Instalment> made = QCoro::waitFor(InstalmentRepository().remote().create(p));
    return made.data() ? made.data()->id : 0;
}

QStringList column(PagedGridView *grid, const QString &field)
{
    QStringList cells;
    GridModel *model = grid->grid()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        cells << model->displayedRow(r).value(field).toString();
    return cells;
}

DialogRoute *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<DialogRoute *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

QString pdfText(QByteArray bytes, QSizeF *firstPage)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text();
    if (document.pageCount() > 0)
        *firstPage = document.pagePointSize(0);
    return text;
}

// A plan as this device keeps it: one instalment due `due`, received or not.
Instalment keptPlan(const QString &code, const DateTime &due, bool received)
{
    Instalment p = initInstalment();
    p.code = code;
    p.customerRef = 4;
    p.customerName = u"Cab Traders"_s;
    p.totalAmount = p.amount = 1000;
    p.itemCount = 1;
    p.completed = received;
    InstalmentItem item;
    item.amount = 1000;
    item.expireDate = due;
    item.recive = received;
    if (received)
        item.amountRecive = 1000;
    p.items.append(item);
    return p;
}

} // namespace

class TestInstalmentListJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { test::Journey::resetProcessState(); }

    void plansListedFilteredAndPrinted()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        // The seed's plan 1001 of the walk-in customer is late; two plans of Cab Traders are
        // not, one of them due on this month's last day.
        // This month is the profile's: the Jalali one in the Persian edition.
        const bool jalali = currentProfile().editionCode == u"fa"_s;
        const DateTime now = DateTime::currentDateTime();
        const std::optional<DateRangeReport> month = computeDateRangeBounds(
            initialDateRangeFilterState({}, {}, DateRangeType::month, jalali, now), jalali, now.date());
        QVERIFY(month);
        const QDate lastDay = month->end.date();
        QVERIFY(storedPlan(u"B7"_s, 4, DateTime(lastDay.year(), lastDay.month(), lastDay.day(), 12), 2000));
        const QDate later = lastDay.addDays(20);
        QVERIFY(storedPlan(u"C3"_s, 4, DateTime(later.year(), later.month(), later.day()), 3000));

        // Narrow: the tile pushes the list as a page, a grid as the program starts.
        QVERIFY(j.resizeWindow(900, 760));
        QVERIFY(test::tapHomeTile(j, listTileLabel()));
        InstalmentListPage *page = nullptr;
        QTRY_VERIFY((page = j.pageAs<InstalmentListPage>()) != nullptr);
        QVERIFY(page->showsGrid());
        QTRY_VERIFY_WITH_TIMEOUT(page->grid()->loadedRows() == 3, 10000);
        QVERIFY(!page->filterBar());
        // "Late": the seed's plan alone, in the grid and as a card.
        QTest::mouseClick(page->gridCommands()->buttons().at(2), Qt::LeftButton);
        QTRY_COMPARE(column(page->grid(), u"code"_s), QStringList({u"1001"_s}));
        grab(j.window(), u"journey_instalment_late_grid"_s);
        page->grid()->run(ReportMenuCommand::View);
        QVERIFY(!page->showsGrid());
        QTRY_COMPARE(page->cardModel()->recordCount(), 1);
        QCOMPARE(page->cardModel()->record(0).code, u"1001"_s);
        grab(j.window(), u"journey_instalment_late_cards"_s);
        // A card opens its plan.
        QTest::mouseClick(page->cards()->viewport(), Qt::LeftButton, {},
                          page->cards()->visualRect(page->cardModel()->index(0)).center());
        QTRY_COMPARE(j.window()->router()->current().name, u"instalment"_s);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY((page = j.pageAs<InstalmentListPage>()) != nullptr);
        // Back to the grid for the next lists.
        QTest::mouseClick(page->cardMenu()->commands()->buttons().at(4), Qt::LeftButton);
        QVERIFY(page->showsGrid());
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // Wide: the tile selects the home page's pane, with the filter bar over the grid.
        QVERIFY(j.resizeWindow(1280, 800));
        QVERIFY(test::tapHomeTile(j, listTileLabel()));
        QTRY_VERIFY((page = j.page()->findChild<InstalmentListPage *>()) != nullptr);
        QTRY_VERIFY(page->isVisible() && page->filterBar());
        // The lists share their filter: the pane's grid opens on "Late", chosen before.
        QVERIFY(page->gridCommands()->entries().at(2).selected);
        QTest::mouseClick(page->gridCommands()->buttons().at(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->grid()->loadedRows() == 3, 10000);
        // The bar's search by code finds that plan alone.
        test::Journey::retype(page->filterBar()->codeField(), u"C3"_s);
        QTest::keyClick(page->filterBar()->codeField(), Qt::Key_Return);
        QTRY_COMPARE(column(page->grid(), u"code"_s), QStringList({u"C3"_s}));
        grab(j.window(), u"journey_instalment_pane_search"_s);
        page->filterBar()->codeField()->clear();
        QTRY_COMPARE(page->grid()->loadedRows(), 3);
        // The sums under the grid are those of its rows.
        double sum = 0;
        for (const QString &cell : column(page->grid(), u"amount"_s))
            sum += cell.toDouble();
        QCOMPARE(sum, 3'005'000.0);
        const QString footer = page->grid()->grid()->footerText(page->grid()->grid()->columnOf(u"amount"_s));
        QVERIFY2(footer.contains(toLocalDigits(currentProfile(), u"3,005,000"_s)), qPrintable(footer));
        // "Print": an A4 PDF with those rows.
        page->grid()->run(ReportMenuCommand::Print);
        PrintViewerPage *preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = j.pageAs<PrintViewerPage>()) != nullptr, 10000);
        QTRY_VERIFY(!preview->shownBytes().isEmpty());
        QSizeF paper;
        const QString printed = pdfText(preview->shownBytes(), &paper);
        QVERIFY(qAbs(paper.width() - 595.2756) < 0.05);
        for (const QString &code : {u"1001"_s, u"B7"_s, u"C3"_s})
            QVERIFY2(printed.contains(code), qPrintable(printed.left(400)));
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(!j.pageAs<PrintViewerPage>());

        // "Add" opens a new plan on the plan page.
        QTRY_VERIFY((page = j.page()->findChild<InstalmentListPage *>()) != nullptr);
        QTest::mouseClick(page->gridCommands()->buttons().at(0), Qt::LeftButton);
        QTRY_COMPARE(j.window()->router()->current().name, u"instalment"_s);
        QTest::keyClick(j.window(), Qt::Key_Escape);
        QTRY_VERIFY(j.pageAs<HomePage>());

        // The instalments falling due this month, on the items list.
        pushRoute(*j.window()->router(), routes::instalmentitemslist);
        InstalmentListPage *items = nullptr;
        QTRY_VERIFY((items = j.pageAs<InstalmentListPage>()) != nullptr);
        QCOMPARE(items->kind(), InstalmentListKind::Items);
        QTRY_VERIFY_WITH_TIMEOUT(items->grid()->loadedRows() == 3, 10000);
        items->openFilters();
        QTRY_VERIFY(openDialog());
        auto *drawer = openDialog()->findChild<InstalmentFilterDrawer *>();
        QVERIFY(drawer && drawer->expireRangeField());
        drawer->expireRangeField()->filter()->selectType(DateRangeType::month);
        QVERIFY(drawer->filter().itemExpire.to);
        QCOMPARE(drawer->filter().itemExpire.to->date(), lastDay);
        grab(openDialog(), u"journey_instalment_drawer"_s);
        QTest::mouseClick(drawer->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(!openDialog());
        QTRY_COMPARE(column(items->grid(), u"code"_s), QStringList({u"B7"_s}));
        grab(j.window(), u"journey_instalment_items_this_month"_s);
    }

    void offlineListsTheKeptPlans()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        const DateTime now = DateTime::currentDateTime();
        const InstalmentsLocalService kept;
        // Late: due ten days ago, unpaid; settled: paid; open: due next month.
        QVERIFY(kept.add(keptPlan(u"OFF-L"_s, now.addDays(-10), false)).data());
        QVERIFY(kept.add(keptPlan(u"OFF-S"_s, now.addDays(-40), true)).data());
        QVERIFY(kept.add(keptPlan(u"OFF-O"_s, now.addDays(30), false)).data());
        settingValues().workMode = int(WorkMode::Offline);
        auto backToBoth = qScopeGuard([] { settingValues().workMode = int(WorkMode::Both); });
        const int asked = j.peer.requestCount(u"Instalments"_s);

        QVERIFY(j.resizeWindow(900, 760));
        QVERIFY(test::tapHomeTile(j, listTileLabel()));
        InstalmentListPage *page = nullptr;
        QTRY_VERIFY((page = j.pageAs<InstalmentListPage>()) != nullptr);
        QVERIFY(page->showsGrid());
        // The kept plans, and not the server's plan 1001.
        QTRY_VERIFY_WITH_TIMEOUT(page->grid()->loadedRows() == 3, 10000);
        QTRY_VERIFY(!page->grid()->isFetching());
        QStringList codes = column(page->grid(), u"code"_s);
        codes.sort();
        QCOMPARE(codes, (QStringList {u"OFF-L"_s, u"OFF-O"_s, u"OFF-S"_s}));
        // "Late": the unpaid one past its date alone.
        QTest::mouseClick(page->gridCommands()->buttons().at(2), Qt::LeftButton);
        QTRY_COMPARE(column(page->grid(), u"code"_s), QStringList({u"OFF-L"_s}));
        grab(j.window(), u"journey_instalment_offline_late"_s);
        // "Unsettled": the two not completed.
        QTest::mouseClick(page->gridCommands()->buttons().at(3), Qt::LeftButton);
        QTRY_COMPARE(page->grid()->loadedRows(), 2);
        codes = column(page->grid(), u"code"_s);
        codes.sort();
        QCOMPARE(codes, (QStringList {u"OFF-L"_s, u"OFF-O"_s}));
        QCOMPARE(j.peer.requestCount(u"Instalments"_s), asked);
    }

    void saleCarriesTheInstalments()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"admin"_s, u"admin-pass-26"_s, &error), qPrintable(error));
        const DateTime due(2027, 2, 10);
        QVERIFY(storedPlan(u"D9"_s, 4, due, 3'330'000, 3));
        // The templates print instalments and show the previous balance.
        for (InvoicePrintSettings &set : invoicePrintTemplates()) {
            set.printInstalmentOnOff = true;
            for (PrintTemplateSettings &item : set.printInfosDetails)
                if (item.key == InfoPrintNames::previousAccountStatus)
                    item.show = true;
        }

        // A sale at the desk to Cab Traders.
        QVERIFY(j.openCustomersPane());
        QVERIFY(j.click(u"destination_home"_s));
        QVERIFY(test::pressNewInvoiceTile(j, TransType::Sell));
        InvoiceFormPage *desk = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((desk = test::shownDesk(j)), 10000);
        QPushButton *bar = desk->header()->customerBar();
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Space);
        CustomerPicker *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (picker = j.window()->findChild<CustomerPicker *>()) && picker->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(picker->notifier()->entryCount() > 1, 15000);
        test::typeText(picker->searchField(), u"Cab"_s, 80);
        QTRY_COMPARE_WITH_TIMEOUT(picker->list()->model()->rowCount(), 1, 10000);
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(test::desk(j).order().customer.name, u"Cab Traders"_s, 5000);
        QWidget *grid = desk->itemGrid()->grid()->view();
        grid->setFocus();
        test::typeText(grid, u"00123"_s);
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(test::desk(j).order().items.size(), qsizetype(1), 10000);
        QTest::keyClick(grid, Qt::Key_F3);
        QTRY_VERIFY_WITH_TIMEOUT(test::desk(j).order().id > 0 && !test::desk(j).order().change, 10000);
        const Order sale = test::desk(j).order();

        // Printed from the sale's detail.
        pushRoute(*j.window()->router(), routes::orderDetail, sale);
        OrderDetailPage *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = j.pageAs<OrderDetailPage>()) && detail->menuButton()->isEnabled(), 10000);
        QTest::mouseClick(detail->menuButton(), Qt::LeftButton);
        QPushButton *print = nullptr;
        QTRY_VERIFY([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && (print = w->findChild<QPushButton *>(u"sheetPrint"_s)))
                    return true;
            return false;
        }());
        QTest::mouseClick(print, Qt::LeftButton);
        PrintViewerPage *preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = j.pageAs<PrintViewerPage>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->shownBytes().isEmpty(), 10000);
        QSizeF paper;
        const QString printed = pdfText(preview->shownBytes(), &paper).remove(QRegularExpression(u"\\s"_s));
        // The reader gives a row's words in the order they stand: each word of a title reads back.
        for (const QString &title : instalmentPrintTitles().mid(0, 2))
            for (const QString &word : title.split(u' '))
                QVERIFY2(printed.contains(word), qPrintable(printed.right(900)));
        for (int i = 0; i < 3; ++i) {
            InstalmentItem item;
            item.amount = 1'110'000;
            item.expireDate = due.addDays(30 * i);
            QVERIFY2(printed.contains(QString(instalmentPrintCells(item).at(1)).remove(u' ')),
                     qPrintable(printed.left(600)));
        }
        QVERIFY(printed.contains(instalmentPrintCells(InstalmentItem {.amount = 1'110'000}).at(0)));
    }
};

QTEST_MAIN(TestInstalmentListJourneys)
#include "test_instalment_list_journeys.moc"
