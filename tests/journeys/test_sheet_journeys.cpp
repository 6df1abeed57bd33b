/*
 * Drives the program's windows with clicks and keys against a test server, checking how customers
 * and products travel between Excel or CSV files and the server. Each journey exports a visible
 * grid, opens the import page, loads a sheet, runs the add-and-edit command and compares the row
 * statuses, the message shown and the rows the server holds. The helpers above the class answer
 * dialogs, find the visible grid and read saved files back. A file dialog's answer must be queued
 * before the click that opens it, while the command's question is answered after the click.
 * Switching the language rebuilds pages, so page pointers are fetched again after the screenshots.
 */
#include "journey.h"

#include "../support/screen_look.h"
#include "core/language_profile.h"
#include "core/number_text.h"
#include "features/app_state.h"

#include "features/command_menu.h"
#include "features/customers/customer_grid.h"
#include "features/customers/customer_list_screen.h"
#include "features/products/product_list_page.h"
#include "features/products/product_table_view.h"
#include "features/routes.h"
#include "features/sheets/customer_sheet_import.h"
#include "features/sheets/sheet_import_pages.h"
#include "localdb/stores/product_catalog.h"
#include "platform/xlsx/xlsx_reader.h"
#include "widgets/choice_dialog.h"
#include "widgets/data_grid.h"
#include "widgets/icon_text_tile.h"
#include "widgets/item_list_sheet.h"
#include "widgets/messages.h"
#include "widgets/sheet_exchange.h"
#include "widgets/sheet_import_frame.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QJsonArray>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Answers the next file dialog of the name with the path.
void answerFileDialog(const QString &name, const QString &path)
{
    // The answer runs from the event loop, so it can act while the caller is still inside the
    // click that opens the dialog. Name and path are captured by value because the caller's
    // strings may be gone by then.
    QTimer::singleShot(0, [name, path] {
        QFileDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == name && w->isVisible())
                    dialog = qobject_cast<QFileDialog *>(w);
            return dialog != nullptr;
        });
        // With no such dialog inside qWaitFor's default five seconds this gives up silently; the
        // failure then shows in the caller's own wait for the file or the loaded table.
        if (!dialog)
            return;
        dialog->selectFile(path);
        // accept() is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Presses "confirm" in the question the command asks.
bool confirm()
{
    // Waits up to qWaitFor's default five seconds for a visible top-level ChoiceDialog. It is
    // called once the click has returned, so it suits only a question that does not block that
    // click.
    ChoiceDialog *dialog = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ChoiceDialog *>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    });
    // A question that never came, or one without a Yes button, gives false, which the callers'
    // QVERIFY turns into a failure.
    if (!dialog || !dialog->button(ChoiceDialog::Yes))
        return false;
    QTest::mouseClick(dialog->button(ChoiceDialog::Yes), Qt::LeftButton);
    return true;
}

// Adds one for every server row whose code begins with the prefix. Rows sharing a code are counted
// separately, so comparing with the exact number also reveals customers made twice.
int serverCustomersCoded(const test::PeerServer &peer, const QString &prefix)
{
    int n = 0;
    for (const QJsonValue &v : test::serverRows(peer, u"customers"_s))
        n += v.toObject().value(u"code"_s).toString().startsWith(prefix);
    return n;
}

// A file that cannot be read yet gives no rows instead of an error, so a retrying comparison can
// go on while the export is still being written. Check the size before taking the first row.
SheetRows readBack(const QString &path)
{
    const auto read = readXlsxFirstSheet(path);
    return std::holds_alternative<SheetRows>(read) ? std::get<SheetRows>(read) : SheetRows();
}

// The table as the reader gives it back: trailing empty cells are not kept.
SheetRows asSaved(const SheetTable &table)
{
    // The headers become the first row, untrimmed, so a table of 1000 rows gives 1001.
    SheetRows rows {table.headers};
    for (QStringList row : table.rows) {
        // Only cells at the end go: {"S-1", "", "x", "", ""} becomes {"S-1", "", "x"}. The row is
        // a copy, so the page's table keeps its cells.
        while (!row.isEmpty() && row.constLast().isEmpty())
            row.removeLast();
        rows.append(row);
    }
    return rows;
}

// Presses the command of a command bar by its English name.
bool press(CommandMenu *menu, const QStringList &names, const QString &name)
{
    // The position of the name is used as the position of the button, so both lists must run in
    // the same order. An unknown name gives -1 and is refused below, as is a missing menu.
    const qsizetype at = names.indexOf(name);
    if (!menu || at < 0 || at >= menu->commands()->buttons().size())
        return false;
    QToolButton *b = menu->commands()->buttons().at(at);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
}

// Gives the table of a visible tab only once it has finished loading and at least one row passes
// its filter. Until then it is null, which lets QTRY_VERIFY use it as a wait condition.
ProductTableView *shownTable(const test::Journey &j)
{
    for (ProductsTab *tab : j.page()->findChildren<ProductsTab *>())
        if (tab->isVisible() && tab->table() && !tab->table()->screen()->isLoading()
            && tab->table()->grid()->model()->passingCount() > 0)
            return tab->table();
    return nullptr;
}

// The counterpart of shownTable for customers: null until a visible list screen shows its grid
// with at least one row displayed.
CustomerGridScreen *shownCustomerGrid(const test::Journey &j)
{
    for (CustomerListScreen *s : j.page()->findChildren<CustomerListScreen *>())
        if (s->isVisible() && s->gridScreen() && s->gridScreen()->isVisible()
            && s->gridScreen()->grid()->model()->displayedCount() > 0)
            return s->gridScreen();
    return nullptr;
}

// The window as the user sees it under each profile, looked at and kept in the screenshots
// folder; the profile it had comes back after.
void grabUnderBothProfiles(test::Journey &j, const QString &name)
{
    // A message of the run before stays in the words it was written in: its "OK" closes it
    // first, as the user would.
    for (int shown = 0; shown < 5 && Messenger::app() && Messenger::app()->currentSnackBar();
         ++shown) {
        SnackBar *bar = Messenger::app()->currentSnackBar();
        // A message without a button cannot be clicked away; the wait after the loop gives it up
        // to 15 seconds to leave by itself.
        if (!bar->actionButton())
            break;
        QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
        // Waits until this very bar is no longer current. Another message may follow it, which the
        // next turn closes, up to five in all.
        QTRY_VERIFY_WITH_TIMEOUT(Messenger::app()->currentSnackBar() != bar, 5000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(j.snackBarText().isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(ToastHost::of(j.window())->toasts().isEmpty(), 15000);
    const QString before = currentProfile().localeCode;
    for (const QString &code : {u"fa"_s, u"en"_s}) {
        switchLanguage(*j.window()->scope(), localeOf(code));
        test::Journey::settleRebuiltPages();
        // The picture of the "en" profile is saved with the ending "ku", so one name gives name_fa
        // and name_ku.
        const QString edition = code == u"fa"_s ? u"fa"_s : u"ku"_s;
        QVERIFY(j.window()->grab().save(test::screenshotPath(name + u'_' + edition)));
        KV_VERIFY_LOOK(j.window());
    }
    switchLanguage(*j.window()->scope(), localeOf(before));
    test::Journey::settleRebuiltPages();
}

} // namespace

// Each test builds its own Journey and temporary folder, so neither relies on what the other
// loaded or made.
class TestSheetJourneys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs one import page through four stages: a thousand rows added and then updated, the table
    // saved and its grid exported, a small sheet with bad numbers and a failing listing, and a run
    // without the server. The later stages build on the table and customers left by the earlier
    // ones.
    void customerSheet()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"manager"_s, u"manager-pass-26"_s, &error), qPrintable(error));
        QTemporaryDir dir;
        // A thousand customers, written by the program's own xlsx writer.
        const int count = 1000;
        QList<QStringList> rows;
        // The mobile is padded to six digits after 0912, so row 7 gets 0912000007. Its leading
        // zero would be lost if the cell were taken as a number, which the check after loading
        // would catch.
        for (int i = 0; i < count; ++i)
            rows.append({u"S-%1"_s.arg(i), u"Sheet customer %1"_s.arg(i),
                         u"0912%1"_s.arg(i, 6, 10, QChar(u'0'))});
        const QString sheet = dir.filePath(u"customers.xlsx"_s);
        QCOMPARE(writeRowsToWorkbook(sheet, {u"code"_s, u"name"_s, u"mobile"_s}, rows), QString());

        // The accounts pane's grid: exported as it shows, then its "Customer Excel tools".
        QVERIFY(j.click(u"destination_account"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shownCustomerGrid(j), 20000);
        CustomerGridScreen *customers = shownCustomerGrid(j);
        const QString gridFile = dir.filePath(u"customers-grid.xlsx"_s);
        answerFileDialog(u"sheetSaveDialog"_s, gridFile);
        QVERIFY(press(customers->menu(), customers->commandNames(), u"Excel"_s));
        // The file exists before its content is complete, so the row count below is retried as
        // well.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(gridFile), 20000);
        const GridSheet shownCustomers = gridSheet(*customers->grid());
        QTRY_COMPARE_WITH_TIMEOUT(readBack(gridFile).size(), shownCustomers.rows.size() + 1, 10000);
        QCOMPARE(readBack(gridFile).constFirst(), shownCustomers.headers);

        // Remembered before the import page is opened; after Escape at the end the stack must be
        // this deep again.
        const qsizetype depth = j.window()->router()->stack().size();
        QVERIFY(press(customers->menu(), customers->commandNames(), u"Customer Excel tools"_s));
        QTRY_VERIFY(j.pageAs<CustomerExcelImportPage>());
        grabUnderBothProfiles(j, u"journey_customer_import_empty"_s);
        // A failed check inside the helper returns only from the helper, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(j.pageAs<CustomerExcelImportPage>());
        // Taken only now, because the profile switches rebuilt the pages and an earlier pointer
        // could be dangling.
        auto *page = j.pageAs<CustomerExcelImportPage>();

        answerFileDialog(u"sheetOpenDialog"_s, sheet);
        QVERIFY(j.click(u"cload"_s));
        QTRY_VERIFY_WITH_TIMEOUT(page->state().table->loaded, 20000);
        QCOMPARE(page->state().table->rows.size(), count);
        QCOMPARE(page->state().table->rows.constFirst().at(2), u"0912000000"_s);

        // Twice: the second run updates every row and makes no customer again.
        for (int run = 0; run < 2; ++run) {
            QVERIFY(j.click(u"caddedit"_s));
            QVERIFY(confirm());
            QTRY_VERIFY_WITH_TIMEOUT(!page->state().running, 300000);
            // Still exactly 1000 after the second run, which shows that known codes were updated
            // and not added again.
            QCOMPARE(serverCustomersCoded(j.peer, u"S-"_s), count);
            const QString expected = run == 0 ? addSuccessText() : updateSuccessText();
            QCOMPARE(sheetText(*page->state().table, 0, u"status"_s), expected);
            QCOMPARE(sheetText(*page->state().table, count - 1, u"status"_s), expected);
            // The three numbers are rows added, updated and refused: (1000, 0, 0) for the first
            // run and (0, 1000, 0) for the second.
            QCOMPARE(j.snackBarText(),
                     run == 0 ? addUpdateSummaryText(count, 0, 0)
                              : addUpdateSummaryText(0, count, 0));
        }

        // The table saved reads back as it is, statuses and extra columns included.
        const QString saved = dir.filePath(u"saved"_s);
        answerFileDialog(u"sheetSaveDialog"_s, saved);
        QVERIFY(j.click(u"csave"_s));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), 20000);
        // Retried until the whole file can be read; asSaved drops the trailing empty cells that
        // the reader does not return.
        QTRY_COMPARE_WITH_TIMEOUT(readBack(saved), asSaved(*page->state().table), 20000);

        // The loaded sheet with its statuses, under both profiles; the page keeps its table.
        grabUnderBothProfiles(j, u"journey_customer_import_loaded"_s);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(j.pageAs<CustomerExcelImportPage>());
        page = j.pageAs<CustomerExcelImportPage>();
        QCOMPARE(page->state().table->rows.size(), count);
        QCOMPARE(sheetText(*page->state().table, 0, u"status"_s), updateSuccessText());

        // The grid exported: its titles, then its rows.
        const QString exported = dir.filePath(u"grid.xlsx"_s);
        answerFileDialog(u"sheetSaveDialog"_s, exported);
        // waitFor runs an event loop until the export task ends, which gives the queued dialog
        // answer its chance to run. The result is the path written.
        const std::optional<QString> written
            = QCoro::waitFor(exportGridToExcel(page->frame()->grid()));
        QCOMPARE(written, exported);
        const SheetRows grid = readBack(exported);
        QCOMPARE(grid.size(), count + 1);
        QCOMPARE(grid.constFirst().constFirst(), customerColumnTitle(u"code"_s));
        QCOMPARE(grid.at(1).constFirst(), u"S-0"_s);

        // New customers, one with a "remain" that is no number. The server's listing now has a
        // second page; while that page fails, the run stops before it makes anyone.
        const QString newcomers = dir.filePath(u"newcomers.csv"_s);
        {
            // The enclosing block destroys the file object, and so flushes and closes it, before
            // the page loads the sheet.
            QFile csv(newcomers);
            QVERIFY(csv.open(QIODevice::WriteOnly));
            // The quotes keep 1,25 in one cell. N-2 leaves "remain" empty and N-3 writes it in
            // Persian digits with their own thousands separator; both are accepted later, while
            // 1,25 and abc are refused.
            csv.write(u"code,name,remain\nN-1,Newcomer one,\"1,25\"\nN-2,Newcomer two,\n"
                      "N-3,Newcomer three,۱٬۲۵۰\nN-4,Newcomer four,abc\n"_s.toUtf8());
        }
        answerFileDialog(u"sheetOpenDialog"_s, newcomers);
        QVERIFY(j.click(u"cload"_s));
        // "loaded" is still true from the sheet before, so the four rows are what proves that the
        // new one has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(page->state().table->loaded
                                     && page->state().table->rows.size() == 4, 20000);
        const int listed = j.peer.requestCount(u"Customers"_s);
        // With "after" at 1 the first Customers request is answered and the next one fails, so the
        // listing breaks off halfway. The reset below lifts the fault before the next run.
        j.peer.control({{u"fault"_s,
                         QJsonObject {{u"kind"_s, u"graphqlError"_s},
                                      {u"operation"_s, u"Customers"_s},
                                      {u"message"_s, u"page lost"_s},
                                      {u"after"_s, 1},
                                      {u"count"_s, -1}}}});
        QVERIFY(j.click(u"caddedit"_s));
        QVERIFY(confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().running, 60000);
        // The expected text is built without a reason, so only its first 12 characters are
        // compared and the rest may say why.
        QVERIFY2(j.snackBarText().startsWith(serverNeededText(QString()).left(12)),
                 qPrintable(j.snackBarText()));
        // At least two more requests: the page that was answered and the one that failed.
        QVERIFY(j.peer.requestCount(u"Customers"_s) >= listed + 2); // the first page came
        QCOMPARE(serverCustomersCoded(j.peer, u"N-"_s), 0);
        // Row 1 is N-2, which the next run adds without complaint; its empty status shows that the
        // run stopped before treating any such row.
        QCOMPARE(sheetText(*page->state().table, 1, u"status"_s), QString());
        j.peer.control({{u"reset"_s, true}});

        // With the whole listing the rows go on; those with a bad number say which cell.
        QVERIFY(j.click(u"caddedit"_s));
        QVERIFY(confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().running, 60000);
        const QString notANumber = numberRefusalText(NumberRefusal::NotANumber);
        QCOMPARE(sheetText(*page->state().table, 0, u"status"_s),
                 badNumberCellText(u"remain"_s, u"1,25"_s, notANumber));
        // An empty "remain" is not a bad number, so N-2 is added.
        QCOMPARE(sheetText(*page->state().table, 1, u"status"_s), addSuccessText());
        QCOMPARE(sheetText(*page->state().table, 2, u"status"_s), addSuccessText());
        QCOMPARE(sheetText(*page->state().table, 3, u"status"_s),
                 badNumberCellText(u"remain"_s, u"abc"_s, notANumber));
        // Two added, none updated and two refused: a bad cell costs only its own row.
        QCOMPARE(j.snackBarText(), addUpdateSummaryText(2, 0, 2));
        QStringList made;
        for (const QJsonValue &v : test::serverRows(j.peer, u"customers"_s))
            if (v[u"code"_s].toString().startsWith(u"N-"_s))
                made << v[u"code"_s].toString();
        // Sorted so that the comparison does not depend on the order in which the server lists its
        // rows.
        made.sort();
        QCOMPARE(made, (QStringList {u"N-2"_s, u"N-3"_s}));

        // Without the server the command refuses, says why, and changes no status.
        const QList<QStringList> before = page->state().table->rows;
        QVERIFY(j.loseServer());
        QVERIFY(j.click(u"caddedit"_s));
        QVERIFY(confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().running, 60000);
        QVERIFY2(j.snackBarText().startsWith(serverNeededText(QString()).left(12)),
                 qPrintable(j.snackBarText()));
        QCOMPARE(page->state().table->rows, before);
        QVERIFY(j.bringServerBack());

        // Escape returns to the page below.
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_COMPARE(j.window()->router()->stack().size(), depth);
        QTRY_VERIFY_WITH_TIMEOUT(shownCustomerGrid(j), 20000);
    }

    // A product the server knows is updated from the sheet, also one not loaded here; a new
    // one is made; without the server nothing runs.
    void productSheet()
    {
        test::Journey j;
        QString error;
        QVERIFY2(j.beginSignedIn(u"manager"_s, u"manager-pass-26"_s, &error), qPrintable(error));
        QTemporaryDir dir;
        const QString sheet = dir.filePath(u"products.csv"_s);
        QFile file(sheet);
        // Four rows with three outcomes: A100 and LATE-1 are updated, BAD-1 is refused, and NEW-1
        // is added, its quoted "12" still counting as a number.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A price that is no number refuses its row; the rows after it go on.
        file.write("code,name,price\nA100,Green tea,130\nBAD-1,Bad price,\"12,5\"\n"
                   "NEW-1,Sheet product,\"12\"\nLATE-1,Late tea,75\n");
        file.close();
        // A product the server has that this program has not loaded: made there after the
        // sign-in's loading, with an update date older than what that loading saw.
        j.peer.control({{u"catalogue"_s,
                         QJsonObject {{u"put"_s,
                                       QJsonArray {QJsonObject {
                                           {u"id"_s, 9100},
                                           {u"name"_s, u"چای کوهی"_s},
                                           {u"code"_s, u"LATE-1"_s},
                                           {u"price"_s, 50},
                                           {u"active"_s, true},
                                           {u"unitName"_s, u"عدد"_s},
                                           {u"unitRatio"_s, 1},
                                           {u"date"_s, u"2024-01-01T08:00:00.000Z"_s},
                                           {u"updateDate"_s, u"2024-01-01T08:00:00.000Z"_s}}}}}}});
        QVERIFY(ProductCatalog().findInCachedList(1)); // the seed's, loaded
        // The precondition for LATE-1: it is missing from the local list, so updating it depends
        // on the program learning of it from the server.
        QVERIFY(!ProductCatalog().findInCachedList(9100));
        // From the products pane's table: its grid exported, then Tools → "Excel".
        QVERIFY(j.click(u"destination_products"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shownTable(j), 20000);
        ProductTableView *table = shownTable(j);
        const QString exported = dir.filePath(u"products.xlsx"_s);
        answerFileDialog(u"sheetSaveDialog"_s, exported);
        QVERIFY(press(table->menu(), table->commandNames(), u"Excel"_s));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(exported), 20000);
        const GridSheet shown = gridSheet(*table->grid());
        SheetRows expected {shown.headers};
        for (QStringList row : shown.rows) {
            // Trimmed like the rows in asSaved, since the reader does not give trailing empty
            // cells back.
            while (!row.isEmpty() && row.constLast().isEmpty())
                row.removeLast();
            expected.append(row);
        }
        QTRY_COMPARE_WITH_TIMEOUT(readBack(exported), expected, 10000);
        QCOMPARE(readBack(exported).size(), table->grid()->model()->passingCount() + 1);

        QVERIFY(press(table->menu(), table->commandNames(), u"Tools"_s));
        QTRY_VERIFY(ItemListSheet::current());
        // Found by its object name, which does not depend on the words shown on the tile.
        auto *excel = ItemListSheet::current()->findChild<IconTextTile *>(u"toolExcel"_s);
        QVERIFY(excel);
        QTest::mouseClick(excel, Qt::LeftButton, {}, excel->rect().center());
        QTRY_VERIFY(j.pageAs<ProductExcelImportPage>());
        grabUnderBothProfiles(j, u"journey_product_import_empty"_s);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(j.pageAs<ProductExcelImportPage>());
        auto *page = j.pageAs<ProductExcelImportPage>();
        answerFileDialog(u"sheetOpenDialog"_s, sheet);
        QVERIFY(j.click(u"load"_s));
        QTRY_VERIFY_WITH_TIMEOUT(page->state().table->loaded, 20000);
        QVERIFY(j.click(u"addEdit"_s));
        QVERIFY(confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().running, 60000);
        QCOMPARE(sheetText(*page->state().table, 0, u"status"_s), updateSuccessText());
        QCOMPARE(sheetText(*page->state().table, 1, u"status"_s),
                 badNumberCellText(u"price"_s, u"12,5"_s,
                                   numberRefusalText(NumberRefusal::NotANumber)));
        QCOMPARE(sheetText(*page->state().table, 2, u"status"_s), addSuccessText());
        // LATE-1 has to be reported as updated; reported as added, it would mean a second product
        // under the same code.
        QCOMPARE(sheetText(*page->state().table, 3, u"status"_s), updateSuccessText());
        // Collects the price of every server product with the code. Comparing with a list of one
        // therefore checks the price and that the product exists once, and an empty list shows
        // that none was made.
        const auto serverPrices = [&j](const QString &code) {
            QList<double> prices;
            for (const QJsonValue &v : test::serverRows(j.peer, u"products"_s))
                if (v[u"code"_s].toString() == code)
                    prices.append(v[u"price"_s].toDouble());
            return prices;
        };
        QCOMPARE(serverPrices(u"A100"_s), QList<double> {130.0});
        QCOMPARE(serverPrices(u"LATE-1"_s), QList<double> {75.0});
        QCOMPARE(serverPrices(u"BAD-1"_s), QList<double> {});

        // A file of the older format is refused with its reason; the table stays as it was.
        const QList<QStringList> before = page->state().table->rows;
        const QString old = dir.filePath(u"products.xls"_s);
        QFile xls(old);
        QVERIFY(xls.open(QIODevice::WriteOnly));
        // Eight leading bytes and 504 zeros, 512 in all: enough to be recognised as the older
        // format, with no sheet inside.
        xls.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0'));
        xls.close();
        answerFileDialog(u"sheetOpenDialog"_s, old);
        QVERIFY(j.click(u"load"_s));
        // Here the whole text built with an empty reason must be the beginning of the message; the
        // actual reason follows it.
        QTRY_VERIFY_WITH_TIMEOUT(j.snackBarText().startsWith(sheetLoadErrorText(QString())), 10000);
        QCOMPARE(page->state().table->rows, before);
        // Removes the load error, so that the message checked after the next run cannot be this
        // one.
        Messenger::app()->hideCurrentSnackBar();

        // Without the server the command refuses, says why, and changes no status.
        QVERIFY(j.loseServer());
        QVERIFY(j.click(u"addEdit"_s));
        QVERIFY(confirm());
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().running, 60000);
        QVERIFY2(j.snackBarText().startsWith(serverNeededText(QString()).left(12)),
                 qPrintable(j.snackBarText()));
        QCOMPARE(page->state().table->rows, before);
        QVERIFY(j.bringServerBack());
        grabUnderBothProfiles(j, u"journey_product_import_loaded"_s);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(j.pageAs<ProductExcelImportPage>());
        // Row 2 is NEW-1: its status from the successful run has outlasted the refused file, the
        // lost server and the rebuilt pages.
        QCOMPARE(sheetText(*j.pageAs<ProductExcelImportPage>()->state().table, 2, u"status"_s),
                 addSuccessText());
        QVERIFY(j.click(u"Close"_s));
        QTRY_VERIFY(!j.pageAs<ProductExcelImportPage>());
        QTRY_VERIFY(shownTable(j));
    }
};

// Makes a main with a QApplication, which the widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSheetJourneys)
#include "test_sheet_journeys.moc"
