/*
 * Drives the sheet import pages through their widgets, with no row ever sent to a server by a
 * command here. A file is loaded by queuing an answer to the open dialog and then clicking the
 * load button, so the answer has to be queued first. The tests then read the result from the
 * page's shared table, its grid, its empty text and its snack bar. Other tests fill that table
 * directly and call showTable(), which is what makes the grid follow it. Waiting checks are used
 * wherever the page finishes its work later from the event loop.
 */
#include "../../support/feature_fixture.h"
#include "../../support/screen_look.h"
#include "features/sheets/customer_sheet_import.h"
#include "features/sheets/product_sheet_import.h"
#include "features/sheets/sheet_import_pages.h"
#include "widgets/data_grid.h"
#include "widgets/messages.h"
#include "widgets/sheet_import_frame.h"
#include "widgets/widget_style.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

QString fixture(const QString &name)
{
    // The path is built from the peer's directory, so it does not depend on the directory the test
    // is started from.
    return QDir(test::peerDir()).absoluteFilePath(u"../fixtures/"_s + name);
}

void answerOpenDialog(const QString &path)
{
    // The zero timer only queues the work: the caller returns, clicks the button, and the lambda
    // runs once events are processed. The path is captured by value because the caller's string
    // may be gone by then.
    QTimer::singleShot(0, [path] {
        QFileDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            // The dialog is found by object name among the visible top-level windows, since the
            // page hands out no pointer to it. A hidden dialog left from an earlier load is passed
            // over.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"sheetOpenDialog" && w->isVisible())
                    dialog = qobject_cast<QFileDialog *>(w);
            return dialog != nullptr;
        });
        // If no dialog turns up within the default wait, nothing is answered here and the test
        // fails at its own later check.
        if (!dialog)
            return;
        dialog->selectFile(path);
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

class TestSheetImportPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The commands of both pages by their tags, the load through the page, and a bad file
    // that leaves the page as it was.
    void commandsAndLoad()
    {
        test::FeatureFixture f;
        auto *page = f.show(new CustomerExcelImportPage(f.context()));
        for (const QString &tag : {u"cload"_s, u"csave"_s, u"capplyvp"_s, u"cinfo"_s, u"caddedit"_s,
                                   u"cclear"_s, u"cclose"_s})
            QVERIFY2(page->frame()->button(tag), qPrintable(tag));
        QVERIFY(page->frame()->emptyText()->isVisible());

        answerOpenDialog(fixture(u"shared_inline.xlsx"_s));
        QTest::mouseClick(page->frame()->button(u"cload"_s), Qt::LeftButton);
        // The click returns before the table is necessarily filled, so both the loaded flag and
        // the grid are waited for.
        QTRY_VERIFY(page->state().table->loaded);
        QTRY_VERIFY(page->frame()->grid()->isVisible());
        QCOMPARE(page->frame()->grid()->model()->rowCount(), 2);
        // A copy, not a reference: the failed load below is compared with what the table held
        // before it.
        const SheetTable before = *page->state().table;

        answerOpenDialog(fixture(u"oversized_entry.xlsx"_s));
        QTest::mouseClick(page->frame()->button(u"cload"_s), Qt::LeftButton);
        // The snack bar reports the failure, and the load button being enabled again shows that
        // the attempt is over. Only then is it meaningful to check that the table is unchanged.
        QTRY_VERIFY(Messenger::of(page)->currentSnackBar());
        QTRY_VERIFY(page->frame()->button(u"cload"_s)->isEnabled());
        // An empty detail gives just the fixed opening of the message, so the check does not
        // depend on the reason that follows it.
        QVERIFY(Messenger::of(page)->currentSnackBar()->text().startsWith(
            sheetLoadErrorText(QString())));
        QCOMPARE(page->state().table->rows, before.rows);
        QCOMPARE(page->state().table->headers, before.headers);

        QTest::mouseClick(page->frame()->button(u"cclear"_s), Qt::LeftButton);
        QVERIFY(!page->state().table->loaded);
        QVERIFY(page->frame()->emptyText()->isVisible());

        auto *products = f.show(new ProductExcelImportPage(f.context()));
        for (const QString &tag : {u"load"_s, u"save"_s, u"apply"_s, u"loadInfo"_s, u"addEdit"_s,
                                   u"clear"_s, u"Close"_s})
            QVERIFY2(products->frame()->button(tag), qPrintable(tag));
    }

    // The grid of a large sheet is made off the interface thread and shown when ready; a
    // table shown while it is being made wins over it.
    void largeSheetShownWhenReady()
    {
        test::FeatureFixture f;
        auto *page = f.show(new CustomerExcelImportPage(f.context()));
        // The first entry is the header row, so data row i holds code K followed by i, and the
        // last one is row 19999.
        SheetRows rows {{u"code"_s, u"name"_s}};
        for (int i = 0; i < 20000; ++i)
            rows.append({u"K%1"_s.arg(i), u"name %1"_s.arg(i)});
        // A reference into the page's own state. Assigning to it replaces the contents but does
        // not redraw anything, hence the showTable() call after it.
        SheetTable &table = *page->state().table;
        table = sheetTableFromRows(rows, customerSheetColumns());
        table.loaded = true;
        page->showTable();
        DataGrid *grid = page->frame()->grid();
        QTRY_COMPARE(grid->model()->displayedCount(), 20000);
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->model()->displayedRow(19999).value(u"c0"_s).toString(), u"K19999"_s);
        QCOMPARE(grid->model()->displayedRow(19999).value(u"c1"_s).toString(), u"name 19999"_s);
        QCOMPARE(grid->model()->displayedRow(0).value(u"c0"_s).toString(), u"K0"_s);

        // Starts the large grid again and replaces the table without returning to the event loop,
        // so the small table is shown while the large one may still be in the making.
        page->showTable();
        table = sheetTableFromRows({{u"code"_s, u"name"_s}, {u"A1"_s, u"Sara"_s}},
                                   customerSheetColumns());
        table.loaded = true;
        page->showTable();
        // Compared without waiting: a small table has to be in the grid as soon as showTable()
        // returns.
        QCOMPARE(grid->model()->displayedCount(), 1);
        // Lets the workers finish, then turns the event loop a few times so that a late result of
        // the large grid gets its chance to arrive. The count must still be 1 after that, not
        // 20000.
        QThreadPool::globalInstance()->waitForDone();
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(grid->model()->displayedCount(), 1);
        QCOMPARE(grid->model()->displayedRow(0).value(u"c1"_s).toString(), u"Sara"_s);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("persian") << u"fa"_s;
        QTest::newRow("kurdish") << u"en"_s;
    }
    void screenshots()
    {
        QFETCH(QString, profile);
        test::useProfile(profile);
        test::applyApplicationLook();
        test::FeatureFixture f(FeatureServices(), 1100);
        applyProfileLook(f.window.get());
        auto *page = f.show(new CustomerExcelImportPage(f.context()));
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Holds for both profiles, the one with the "en" code included, which is why the commands
        // are looked for on the left.
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        // The commands stand at the trailing (left) bottom corner.
        QAbstractButton *close = page->frame()->button(u"cclose"_s);
        // The button's top left corner in page coordinates: it must lie in the left quarter and in
        // the lower half.
        const QPoint corner = close->mapTo(page, QPoint(0, 0));
        QVERIFY(corner.x() < page->width() / 4);
        QVERIFY(corner.y() > page->height() / 2);
        QVERIFY(f.window->grab().save(
            test::screenshotPath(u"customer_excel_import_empty_"_s + profile)));
        KV_VERIFY_LOOK(f.window.get());

        // A loaded sheet with its statuses, as a batch leaves it.
        SheetTable &table = *page->state().table;
        table = sheetTableFromRows({{u"code"_s, u"name"_s, u"mobile"_s},
                                    {u"C-2"_s, u"کاوە ئەحمەد"_s, u"0912345678"_s},
                                    {u""_s, u""_s, u""_s},
                                    {u"N7"_s, u"Shirin Bakery"_s, u""_s}},
                                   customerSheetColumns());
        table.loaded = true;
        // The sheet has no status column of its own, so its index is looked up in the built table.
        // Rows are counted without the header: 0 is C-2, 1 the blank row, 2 is N7.
        const int status = findColumnIndex(table, u"status"_s);
        setCell(table, 0, status, updateSuccessText());
        setCell(table, 1, status, codeIsEmptyText());
        setCell(table, 2, status, addSuccessText());
        page->showTable();
        QTRY_VERIFY(page->frame()->grid()->isVisible());
        page->frame()->setProgressText(profileDigits(u"3 / 3"_s));
        if (profile == u"en"_s) {
            const QStringList persian = test::persianTextsShown(page);
            QVERIFY2(persian.isEmpty(), qPrintable(persian.join(u", "_s)));
        }
        QVERIFY(f.window->grab().save(
            test::screenshotPath(u"customer_excel_import_loaded_"_s + profile)));
        KV_VERIFY_LOOK(f.window.get());
        // The profile outlives this test's fixture, so it is set back to "fa" for whatever runs
        // next.
        test::useProfile(u"fa"_s);
    }
};

QTEST_MAIN(TestSheetImportPage)
#include "test_sheet_import_page.moc"
