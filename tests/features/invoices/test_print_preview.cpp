// The print preview and the grid printout: the paper offered for each kind, the actions on
// the document with their failures, the settings round trip, and a grid's rows as a table.

#include "../../support/feature_fixture.h"
#include "../../support/preview_pages.h"
#include "../../support/screen_look.h"
#include "features/command_menu.h"
#include "features/customers/customer_grid.h"
#include "features/invoices/print/grid_printout.h"
#include "features/invoices/print/invoice_document.h"
#include "features/invoices/print/invoice_print.h"
#include "features/invoices/print/print_viewer_page.h"
#include "features/products/product_table_view.h"
#include "features/routes.h"
#include "widgets/button_row.h"
#include "widgets/error_message_dialog.h"
#include "widgets/grid_columns.h"

#include <QBuffer>
#include <QComboBox>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Loads a finished PDF from memory so that a test can read its page count, page sizes, text and
// metadata. The member order matters: buffer is built over the address of bytes, and document
// reads through buffer, so bytes comes first and, as members are destroyed in reverse, document
// goes before the data under it.
struct ReadPdf
{
    QByteArray bytes;
    QBuffer buffer {&bytes};
    QPdfDocument document;
    explicit ReadPdf(QByteArray pdf)
        : bytes(std::move(pdf))
    {
        // The document reads through the device, so the buffer has to be open for reading before
        // load is called.
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    QString squeezed(int page)
    {
        // Text taken from a PDF can have blanks and line breaks between its pieces, so all
        // whitespace is dropped. Expected strings must be written without it too: the cell "کالا
        // 0" is looked for as "کالا0".
        return document.getAllText(page).text().remove(QRegularExpression(u"\\s"_s));
    }
};

// A sale with a single line of quantity 1, short enough to fit one A4 page. The date is the moment
// of the call, so no check should depend on it.
Order sale()
{
    Order o;
    o.id = 12;
    o.type = TransType::Sell;
    o.date = DateTime::currentDateTime();
    o.customer.name = u"فروشگاه مهرگان"_s;
    OrderItem item;
    item.row = 1;
    item.product.name = u"چای"_s;
    item.productQuantity.quantity = 1;
    item.productQuantity.unitRatio = 1;
    o.items = {item};
    return o;
}

PrintRequest invoiceRequest()
{
    // The builder below receives only a page format, so the order reaches it through this shared
    // object. Each call replaces the order there.
    currentPrintOrder() = sale();
    PrintRequest request;
    // The paper is copied here, at the time of the call. A test that needs a certain paper has to
    // set it on the template first, as previewActions does.
    request.pageSize = currentPrintTemplate().pageSize;
    request.kind = TransTypePrint::order;
    request.templatePaper = true;
    request.build = [](const PageFormat &format) { return buildInvoicePdf(format); };
    return request;
}

// Gives the grid four columns, the third of them hidden, and the asked number of rows. The column
// order fixes the cell indexes the tests use. It can be called again on the same grid to set
// another number of rows, as gridPages does.
void grid(DataGrid &g, int rows)
{
    GridColumn number = buildRowActionsGridColumn();
    number.title = u"#"_s;
    GridColumn name;
    name.field = u"name"_s;
    name.title = u"نام"_s;
    GridColumn code;
    code.field = u"code"_s;
    code.title = u"کد"_s;
    code.hidden = true;
    GridColumn price = buildNumberGridColumn(u"price"_s, u"قیمت"_s, false);
    g.setColumns({number, name, code, price});
    QList<GridRowData> data;
    // Row i is named "کالا i" and priced 1000 * i, except row 1, whose price is a null QVariant.
    // Five rows give 0, nothing, 2000, 3000 and 4000, so a zero price and an empty cell both
    // occur.
    for (int i = 0; i < rows; ++i)
        data.append({{u"name"_s, u"کالا %1"_s.arg(i)}, {u"code"_s, u"K%1"_s.arg(i)},
                     {u"price"_s, i == 1 ? QVariant() : QVariant(1000.0 * i)}});
    g.model()->setRows(data);
}

} // namespace

class TestPrintPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::useProfile(u"fa"_s); }
    // QTest runs this before each test function and before each data row. The tests write to the
    // shared template, so without the reset the A5 left by previewActions would reach the tests
    // after it. The template is selected first because the assignment goes to whichever one is
    // current.
    void init()
    {
        setCurrentPrintTemplate(0);
        currentPrintTemplate() = defaultPrintSettings(ServerSettingKeys::invoicePrintTemplate_1);
    }

    void papers_data()
    {
        // The kind is stored as int, which QTest can hold without further declaration, and is cast
        // back to the enum in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("cash") << int(TransTypePrint::cash) << QStringList {u"A5"_s};
        QTest::newRow("order") << int(TransTypePrint::order) << QStringList {u"8CM"_s, u"A4"_s, u"A5"_s};
        QTest::newRow("report8cm") << int(TransTypePrint::report8cm) << QStringList {u"8CM"_s, u"A4"_s, u"A5"_s};
    }
    void papers()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, names);
        QStringList offered;
        for (const PreviewFormat &f : previewFormats(TransTypePrint(kind)))
            offered.append(f.name);
        // The lists are compared in order, so a change in the sequence of the papers fails as well
        // as a missing one.
        QCOMPARE(offered, names);
        PrintRequest request = invoiceRequest();
        request.kind = TransTypePrint(kind);
        // This has to run while templatePaper is still true as invoiceRequest set it; with that
        // flag off no kind offers settings.
        QCOMPARE(PrintPreviewPageState(request).offersSettings(), request.kind != TransTypePrint::cash);
        request.templatePaper = false; // a grid printout keeps its own paper
        QVERIFY(!PrintPreviewPageState(request).offersSettings());
    }

    // The paper chosen is the template's afterwards; save writes "document.pdf" and a second
    // save replaces it; the picture is page 1 at 72 dpi on the template's paper.
    void previewActions()
    {
        // Set before invoiceRequest is called, because the request copies the template's paper.
        setPrintPageSize(currentPrintTemplate(), PrintPageSize::a4);
        test::FeatureFixture fixture;
        QTemporaryDir folders;
        auto *page = fixture.show(new PrintViewerPage(fixture.context(), invoiceRequest()));
        // Files go to a temporary folder that is deleted with its object. Neither subfolder exists
        // yet, so the file checks below also prove that the page creates them.
        page->state().documentsFolder = folders.path() + u"/Documents"_s;
        page->state().picturesFolder = folders.path() + u"/Pictures"_s;
        QStringList opened;
        // Stands in for opening the file on the desktop: it records the path and reports success.
        page->state().openFile = [&opened](const QString &path) { opened.append(path); return true; };
        QCOMPARE(page->paperChoice()->currentText(), u"A4"_s);
        QCOMPARE(page->document()->pageCount(), 1);
        // A4 is 210 mm wide: 210 / 25.4 * 72 = 595.2756 points. In the same way A5 at 148 mm gives
        // 419.5276 and the 80 mm roll 226.7717. The tolerance allows for rounding in the file.
        QVERIFY(qAbs(page->document()->pagePointSize(0).width() - 595.2756) < 0.05);
        // The page count and size can be read before this wait, but a screenshot taken without it
        // could show pages not yet drawn.
        QVERIFY(test::waitForPreviewPages(page->window())); // drawn on a worker
        QVERIFY(page->window()->grab().save(test::screenshotPath(u"print_preview_a4_fa"_s)));

        page->paperChoice()->setCurrentIndex(page->paperChoice()->findText(u"A5"_s));
        // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex, so
        // the test sends the signal itself.
        Q_EMIT page->paperChoice()->activated(page->paperChoice()->currentIndex());
        QCOMPARE(currentPrintTemplate().pageSize, PrintPageSize::a5);
        QVERIFY(qAbs(page->document()->pagePointSize(0).width() - 419.5276) < 0.05);
        page->paperChoice()->setCurrentIndex(page->paperChoice()->findText(u"8CM"_s));
        Q_EMIT page->paperChoice()->activated(page->paperChoice()->currentIndex());
        QCOMPARE(currentPrintTemplate().pageSize, PrintPageSize::roll8cm);
        QVERIFY(qAbs(page->document()->pagePointSize(0).width() - 226.7717) < 0.05);
        QVERIFY(test::waitForPreviewPages(page->window())); // drawn on a worker
        QVERIFY(page->window()->grab().save(test::screenshotPath(u"print_preview_roll_fa"_s)));

        QTest::mouseClick(page->action(u"printSave"_s), Qt::LeftButton);
        const QString saved = folders.path() + u"/Documents/document.pdf"_s;
        QVERIFY(QFile::exists(saved));
        QCOMPARE(opened, QStringList {saved});
        // Cutting the first file to 10 bytes makes the next check meaningful: unless the second
        // save rewrites it, it cannot load as a one-page PDF.
        QFile::resize(saved, 10);
        QTest::mouseClick(page->action(u"printSave"_s), Qt::LeftButton);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        ReadPdf read(file.readAll());
        QCOMPARE(read.document.pageCount(), 1);
        QVERIFY(qAbs(read.document.pagePointSize(0).width() - 226.7717) < 0.05);
        // One file in the folder means the second save kept the name and did not add a numbered
        // copy.
        QCOMPARE(QDir(folders.path() + u"/Documents"_s).entryList(QDir::Files).size(), 1);

        // The picture: the template's paper (now the roll), 72 dpi.
        setPrintPageSize(currentPrintTemplate(), PrintPageSize::a5);
        // The paper was changed on the template alone, not through the paper box, so the picture
        // must take its size from the template when the button is clicked.
        QTest::mouseClick(page->action(u"printPicture"_s), Qt::LeftButton);
        QImage picture(folders.path() + u"/Pictures/image.png"_s);
        QVERIFY(!picture.isNull());
        // A5 is 419.5276 by 595.2756 points. At 72 dpi a point is one pixel, which rounds to 420
        // by 595; the roll would have been 227 wide.
        QCOMPARE(picture.size(), QSize(420, 595));
    }

    // A documents folder that cannot be written, or a share that fails: the failure is shown
    // and the preview stays.
    void actionFailures()
    {
        test::FeatureFixture fixture;
        QTemporaryDir folders;
        // An ordinary file sits where the path needs a folder, so "file/Documents" cannot be
        // created, whatever rights the account running the test has.
        QFile blocker(folders.path() + u"/file"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto *page = fixture.show(new PrintViewerPage(fixture.context(), invoiceRequest()));
        page->state().documentsFolder = folders.path() + u"/file/Documents"_s;
        page->state().openFile = [](const QString &) { return true; };
        QTest::mouseClick(page->action(u"printSave"_s), Qt::LeftButton);
        ErrorMessageDialog *dialog = nullptr;
        // The search is repeated while events are processed, until the dialog turns up. The
        // assignment inside the condition keeps the pointer for the checks that follow.
        QTRY_VERIFY((dialog = fixture.window->findChild<ErrorMessageDialog *>()) != nullptr);
        QVERIFY2(dialog->message().contains(u"document.pdf"_s), qPrintable(dialog->message()));
        // Deleted at once, because otherwise the next search would find this dialog and pass
        // without the share having reported anything.
        delete dialog;
        // The folder is usable again, so the failure that follows comes from the share handler
        // returning false.
        page->state().documentsFolder = folders.path() + u"/Documents"_s;
        page->state().shareFile = [](const QString &) { return false; };
        QTest::mouseClick(page->action(u"printShare"_s), Qt::LeftButton);
        QTRY_VERIFY((dialog = fixture.window->findChild<ErrorMessageDialog *>()) != nullptr);
        QVERIFY(page->isVisible());
        delete dialog;
    }

    // Closing the settings after a paper change closes an invoice preview; without a change
    // the preview is built again.
    void settingsRoundTrip_data()
    {
        QTest::addColumn<bool>("paperChanged");
        QTest::newRow("paper changed") << true;
        QTest::newRow("unchanged") << false;
    }
    void settingsRoundTrip()
    {
        QFETCH(bool, paperChanged);
        test::FeatureFixture fixture;
        // The two added routes give the router names for the preview and for the settings page
        // that the button opens.
        Router router(test::fixtureRoutes()
                      + QList<RouteDef> {{u"printViewer"_s, u"/printViewer"_s},
                                         {u"invoceSettings"_s, u"/invoceSettings"_s}});
        router.go(u"/"_s);
        // The stack is now "/" with the preview above it. The settings page will be the third
        // entry, and popping it brings the preview back to the top.
        pushRoute(router, routes::printViewer, invoiceRequest());
        PageContext context = fixture.context();
        // The page has to navigate on this test's router and know its own entry there, otherwise
        // the stack checks below would not see what it does.
        context.router = &router;
        context.state = router.current();
        auto *page = fixture.show(new PrintViewerPage(context, invoiceRequest()));
        // Created after the page is shown, so it counts only the signals sent from here on and not
        // the first build.
        QSignalSpy rebuilt(page, &PrintViewerPage::rebuilt);
        QVERIFY(page->action(u"printSettings"_s));
        QTest::mouseClick(page->action(u"printSettings"_s), Qt::LeftButton);
        QCOMPARE(router.current().name, u"invoceSettings"_s);
        if (paperChanged)
            setPrintPageSize(currentPrintTemplate(), PrintPageSize::a4);
        router.pop();
        if (paperChanged) {
            // The preview reacts once the event loop runs, hence the retry. A stack of one means
            // it has removed itself and only "/" is left.
            QTRY_COMPARE(router.stack().size(), 1);
        } else {
            QTRY_COMPARE(rebuilt.size(), 1);
            QCOMPARE(router.current().name, u"printViewer"_s);
        }
    }

    // Two ticked rows print numbered 1 and 2; the hidden column is left out; an empty cell
    // stays empty.
    void gridRows()
    {
        DataGrid g;
        grid(g, 5);
        // Ticks rows 1 and 3 of the five. The numbers printed count the printed rows, so they come
        // out as 1 and 2 and not as grid positions.
        g.model()->setChecked(1, true);
        g.model()->setChecked(3, true);
        const QList<QList<GridPrintCell>> rows = gridRowsToStringTable(g);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(0), std::optional<QString>(u"1"_s));
        QCOMPARE(rows[1].value(0), std::optional<QString>(u"2"_s));
        QCOMPARE(rows[0].value(1), std::optional<QString>(u"کالا 1"_s));
        QCOMPARE(rows[0].size(), 3); // number, name, price: the code is hidden
        // Row 1 was given a null price. It arrives as a cell without a value, which is different
        // from an empty string or "0".
        QVERIFY(!rows[0].value(2).has_value());
        QList<QString> titles;
        for (const GridColumn &c : visibleGridColumns(g))
            titles.append(c.title);
        QCOMPARE(titles, (QList<QString> {u"#"_s, u"نام"_s, u"قیمت"_s}));
    }

    // A filter that matches no row prints an empty table under its titles.
    void emptyFilter()
    {
        DataGrid g;
        grid(g, 3);
        g.model()->setFilter([](const GridRowData &) { return false; });
        QVERIFY(gridRowsToStringTable(g).isEmpty());
        ReadPdf pdf(renderGridPdfDocument(gridPdfDocument(g, u"کالاها"_s, true, 9)));
        QCOMPARE(pdf.document.pageCount(), 1);
        QVERIFY(pdf.squeezed(0).contains(u"قیمت"_s));
        // The printout's own title "کالاها" starts with the same letters as the row names, so the
        // digit is needed to tell a row from the title.
        QVERIFY(!pdf.squeezed(0).contains(u"کالا0"_s));
    }

    // Landscape A4, "# 2/3" at the foot of the second of three pages, the creator's name.
    void gridPages()
    {
        DataGrid g;
        int rows = 20;
        grid(g, rows);
        // Adds one row at a time until the printout needs a third page, so the test does not rely
        // on how many rows fit on a page. The limit of 400 ends the loop if that never happens,
        // and the page count below then fails.
        while (rows < 400 && pagedPrintPageCount(gridPagedPrint(gridPdfDocument(g, u"موجودی"_s, false, 9))) < 3)
            grid(g, rows += 1);
        ReadPdf pdf(renderGridPdfDocument(gridPdfDocument(g, u"موجودی"_s, false, 9)));
        QCOMPARE(pdf.document.pageCount(), 3);
        // A4 on its side: 297 mm is 841.89 points wide and 210 mm is 595.28 high.
        QVERIFY(qAbs(pdf.document.pagePointSize(0).width() - 841.8897637795275) < 0.01);
        QVERIFY(qAbs(pdf.document.pagePointSize(0).height() - 595.275590551181) < 0.01);
        const QString foot = pdf.squeezed(1);
        // Beside right-to-left text the "#" may be extracted on either side of the numbers, so
        // both orders pass. On failure the last 80 characters of the page are shown.
        QVERIFY2(foot.contains(u"#2/3"_s) || foot.contains(u"2/3#"_s), qPrintable(foot.right(80)));
        QCOMPARE(pdf.document.metaData(QPdfDocument::MetaDataField::Creator).toString(), u"KelvoranApp"_s);
        QVERIFY(pdf.squeezed(2).contains(u"نام"_s)); // the titles again on every page
    }

    // The customer grid's and the product table's "Print" hand their grid to the printout,
    // titled "Customers" and by the report's words, the customers' second button in
    // landscape; without the service there is no Print.
    void gridsOfferPrint()
    {
        QStringList titles;
        QList<DataGrid *> grids;
        FeatureServices services;
        // Records each call instead of printing. The lists are captured by reference and declared
        // before the services and the fixture, so they outlive both. Landscape is marked by a
        // suffix on the title.
        services.printGrid = [&](DataGrid *grid, PageContext, QString title, bool portrait) -> QCoro::Task<void> {
            grids.append(grid);
            titles.append(title + (portrait ? QString() : u" landscape"_s));
            co_return;
        };
        test::FeatureFixture fixture(services);
        CustomerGridScreen customers(fixture.context(), {});
        QVERIFY(customers.commandNames().contains(u"Print"_s));
        customers.triggerCommand(u"Print"_s);
        // The customers' entry has a second button: the same printout in landscape.
        const int print = int(customers.commandNames().indexOf(u"Print"_s));
        QVERIFY(customers.menu()->commands()->entries().at(print).secondButton);
        // Sends the menu's signal directly, with the entry's index, as a tap on the second button
        // would.
        Q_EMIT customers.menu()->commands()->secondTapped(print);
        ProductTableView products(fixture.context(), {});
        QVERIFY(products.commandNames().contains(u"Print"_s));
        products.triggerCommand(u"Print"_s);
        // Three calls are expected: customers in portrait, customers in landscape, then products.
        // The retry allows for calls that only run from the event loop.
        QTRY_COMPARE(titles.size(), 3);
        QCOMPARE(titles[0], u"مشتریان"_s);
        QCOMPARE(titles[1], u"مشتریان landscape"_s);
        QVERIFY(titles[2].endsWith(u"گزارش موجودی کالاها"_s));
        // Pointers are compared, so each screen must hand over its own grid and not a copy.
        QCOMPARE(grids[0], customers.grid());
        QCOMPARE(grids[1], customers.grid());
        QCOMPARE(grids[2], products.grid());
        test::FeatureFixture bare;
        // This fixture is built with default services, where printGrid was never set.
        QVERIFY(!CustomerGridScreen(bare.context(), {}).commandNames().contains(u"Print"_s));
    }

    // The printout's preview offers no settings and keeps A4 whatever paper is chosen.
    void gridPreview()
    {
        test::FeatureFixture fixture;
        DataGrid g;
        grid(g, 4);
        auto *page = fixture.show(new PrintViewerPage(fixture.context(),
                                                      gridPrintRequest(&g, u"مشتریان"_s, true, 9)));
        QVERIFY(!page->action(u"printSettings"_s));
        page->paperChoice()->setCurrentIndex(0);
        // Picks the first paper offered and sends the signal by hand, as in previewActions. The
        // width must still be that of A4.
        Q_EMIT page->paperChoice()->activated(0);
        QVERIFY(qAbs(page->document()->pagePointSize(0).width() - 595.2756) < 0.05);
        QVERIFY(test::waitForPreviewPages(page->window())); // drawn on a worker
        QVERIFY(page->window()->grab().save(test::screenshotPath(u"print_preview_grid_fa"_s)));
    }
};

} // namespace kv

// Supplies main with the application object that widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(kv::TestPrintPreview)
#include "test_print_preview.moc"
