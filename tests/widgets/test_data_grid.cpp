/*
 * Tests the data grid from its model up to what it paints. Rows go into the model, which filters,
 * pages and sums them, and the tests compare the outcome with a plain recount over the same
 * numbered rows. Large grids do the summing and the typed filters on worker threads, so several
 * tests change or close the grid while that work runs and then check that no old answer comes
 * through. The rest show the grid and drive it by keys, looking at reported actions, cell edits,
 * refused numbers, the focus frame and the footer. Model calls that take a row number mean the
 * row's place on the current page, not its id.
 */
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/grid_columns.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <QSemaphore>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Ids run from from to from + count - 1, and each amount equals its id. A sum of amounts is
// therefore the sum of the ids shown, and a later batch can carry on the numbering.
QList<GridRowData> numberedRows(int from, int count)
{
    QList<GridRowData> rows;
    for (int i = from; i < from + count; ++i)
        rows.append({{u"id"_s, i}, {u"amount"_s, double(i)}});
    return rows;
}

// What the model shows, worked out the slow way from all rows.
struct Expected
{
    QList<int> ids;
    double sum = 0;
};
// Covers rows 0 to total - 1. A divisor of 0 lets every row pass, and a page size of 0 means one
// page, with page ignored. For example 250 rows, divisor 2, size 40, page 1: 125 ids pass, places
// 40 to 79 hold 80 to 158, and their sum is 4760.
Expected expectedDisplay(int total, int divisor, int pageSize, int page)
{
    QList<int> passing;
    for (int i = 0; i < total; ++i) {
        if (divisor == 0 || i % divisor == 0)
            passing.append(i);
    }
    Expected e;
    const int first = pageSize > 0 ? page * pageSize : 0;
    for (int p = first; p < passing.size() && (pageSize == 0 || p < first + pageSize); ++p) {
        e.ids.append(passing.at(p));
        e.sum += passing.at(p);
    }
    return e;
}

// Reads the rows in display order, so a comparison also catches rows that are right but out of
// place.
QList<int> displayedIds(const GridModel &model)
{
    QList<int> ids;
    for (int r = 0; r < model.displayedCount(); ++r)
        ids.append(model.displayedRow(r).value(u"id"_s).toInt());
    return ids;
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }

    // Rows appended in chunks show and sum exactly as the same rows set at once would.
    void appendKeepsDisplayAndSums_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("divisor"); // rows whose id divides by it pass; 0: no filter
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("page");
        QTest::newRow("no filter, one page") << 250 << 100 << 0 << 0 << 0;
        QTest::newRow("filter, one page") << 250 << 100 << 3 << 0 << 0;
        // The first chunk holds ids 0 to 6, of which 0, 3 and 6 pass. Later chunks fill the page
        // to 20 rows, ending at id 57, and whatever comes after must not show.
        QTest::newRow("filter, first page fills") << 250 << 7 << 3 << 20 << 0;
        QTest::newRow("filter, later page grows") << 250 << 100 << 2 << 40 << 1;
        // The first 60 rows put ten on page 1 and the last 30 raise that to 40, so the page grows
        // without filling up.
        QTest::newRow("later page grows, no filter") << 90 << 60 << 0 << 50 << 1;
        QTest::newRow("many chunks, filter") << 10000 << 1000 << 3 << 0 << 0;
        // Page 1 covers places 4000 to 7999. The first chunk shows 1001 rows there, and the second
        // has more than the 2999 that still fit.
        QTest::newRow("uneven chunks, later page") << 10000 << 5001 << 0 << 4000 << 1;
    }
    void appendKeepsDisplayAndSums()
    {
        QFETCH(int, total);
        QFETCH(int, chunk);
        QFETCH(int, divisor);
        QFETCH(int, pageSize);
        QFETCH(int, page);
        DataGrid grid;
        // The actions column comes first, which makes amount column 1 for sum and leaves column 0
        // with the row count in its footer.
        grid.setColumns({buildRowActionsGridColumn(),
                         buildNumberGridColumn(u"amount"_s, u"Amount"_s, false)});
        GridModel *model = grid.model();
        if (divisor > 0)
            model->setFilter([divisor](const GridRowData &row) {
                return row.value(u"id"_s).toInt() % divisor == 0;
            });
        model->setPageSize(pageSize);
        model->appendRows(numberedRows(0, chunk));
        // Chosen after the first chunk, since page 1 has to exist before it can be shown. The
        // check below would expose a chunk that is too small for it.
        model->setPage(page);
        QCOMPARE(model->page(), page);
        int inserted = 0;
        // Counts the rows announced to views. Connected after the first chunk, so the total must
        // equal the growth of the display: appended rows that are filtered out or lie on another
        // page may not be announced.
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
        const int before = model->displayedCount();
        // The last chunk is cut to what is left, for example 50 rows when 250 come in hundreds.
        for (int from = chunk; from < total; from += chunk)
            model->appendRows(numberedRows(from, qMin(chunk, total - from)));
        const Expected e = expectedDisplay(total, divisor, pageSize, page);
        QCOMPARE(displayedIds(*model), e.ids);
        QCOMPARE(model->sum(1), e.sum);
        QCOMPARE(inserted, model->displayedCount() - before);
        QCOMPARE(grid.footerText(0), toLocalDigits(currentProfile(), QString::number(e.ids.size())));
    }

    // Large grids are summed in pieces side by side: the totals must be those of one pass, for
    // any size, filter, page, and numbers held as doubles, integers or texts.
    void largeGridSums_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("page");
        QTest::newRow("just below the split") << 32767 << 0 << 0 << 0;
        QTest::newRow("uneven last piece") << 100003 << 0 << 0 << 0;
        QTest::newRow("filtered") << 100003 << 3 << 0 << 0;
        QTest::newRow("second page") << 120000 << 0 << 50000 << 1;
    }
    void largeGridSums()
    {
        QFETCH(int, total);
        QFETCH(int, divisor);
        QFETCH(int, pageSize);
        QFETCH(int, page);
        QList<GridRowData> rows;
        rows.reserve(total);
        // Mixes the three ways a number may be held: 1 is an integer, 2 a text, 3 a double. The
        // first test wins, so 16 is an integer although 16 % 7 is also 2. Each value still equals
        // its id, which keeps expectedDisplay valid.
        for (int i = 0; i < total; ++i) {
            QVariant amount = double(i);
            if (i % 3 == 1)
                amount = qlonglong(i);
            else if (i % 7 == 2)
                amount = QString::number(i);
            rows.append({{u"id"_s, i}, {u"amount"_s, amount}});
        }
        DataGrid grid;
        grid.setColumns({buildNumberGridColumn(u"amount"_s, u"Amount"_s, false)});
        GridModel *model = grid.model();
        if (divisor > 0)
            model->setFilter([divisor](const GridRowData &row) {
                return row.value(u"id"_s).toInt() % divisor == 0;
            });
        model->setPageSize(pageSize);
        model->setRows(rows);
        model->setPage(page);
        // All values are whole and the totals stay near five billion, far below 2^53, so adding
        // them piece by piece in any order gives the same double.
        QCOMPARE(model->sum(0), expectedDisplay(total, divisor, pageSize, page).sum);
        // An edit moves the total by the difference alone.
        const double before = model->sum(0);
        // Row 0 is the first one on display, which on the second page is id 50000, so the id is
        // read back instead of assumed. Keeping it also keeps the row inside the filter.
        const int id = model->displayedRow(0).value(u"id"_s).toInt();
        model->setRow(0, {{u"id"_s, id}, {u"amount"_s, double(id) + 0.5}});
        // QCOMPARE allows doubles a relative difference of about 1e-12, some 0.005 at these
        // totals, so a missing half would be noticed.
        QCOMPARE(model->sum(0), before + 0.5);
    }

    // The sums of a large display are made while the grid paints; every change that arrives
    // before they are done must leave the totals of the rows then on display. The rows' keys are
    // made apart from the columns' fields, with a text one of the same length beside them.
    void changeWhileSumming_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change :
             {"rows set again", "rows set empty", "filter", "page", "rows appended", "row edited",
              "columns set", "given rows edited", "grid closed"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void changeWhileSumming()
    {
        QFETCH(QString, change);
        // Joined at run time, so the keys equal the columns' fields letter by letter without
        // sharing their storage. A lookup that trusted addresses would find nothing, and one that
        // trusted length would mix up "name" and "paid".
        const QString id = u"i"_s + u"d"_s, amount = u"amo"_s + u"unt"_s, paid = u"pa"_s + u"id"_s;
        // Builds ids from on, with the amount as a double and paid as an integer. Paid is the id
        // modulo 977, so the two columns have different totals and a mix-up shows.
        const auto rowsOf = [&](int from, int count) {
            QList<GridRowData> rows;
            rows.reserve(count);
            for (int i = from; i < from + count; ++i)
                rows.append({{id, i},
                             {u"name"_s, QString::number(i)},
                             {amount, double(i)},
                             {paid, qlonglong(i % 977)}});
            return rows;
        };
        const int total = 30011;
        const QList<GridRowData> given = rowsOf(0, total);
        // Several rounds, so that the change meets the workers at different points.
        for (int round = 0; round < 3; ++round) {
            // Held by pointer so that one of the changes can destroy the grid in the middle of its
            // work.
            auto grid = std::make_unique<DataGrid>();
            grid->setColumns({buildNumberGridColumn(u"amount"_s, u"Amount"_s, false),
                              buildNumberGridColumn(u"paid"_s, u"Paid"_s, false)});
            GridModel *model = grid->model();
            QList<GridRowData> rows = given;
            // The change follows at once, without waiting for the sums of these rows.
            model->setRows(rows);
            Expected e = expectedDisplay(total, 0, 0, 0);
            double extra = 0; // on the amount column
            bool swapped = false;
            if (change == u"rows set again") {
                model->setRows(rowsOf(0, 20000));
                e = expectedDisplay(20000, 0, 0, 0);
            } else if (change == u"rows set empty") {
                model->setRows({});
                e = {};
            } else if (change == u"filter") {
                model->setFilter(
                    [id](const GridRowData &row) { return row.value(id).toInt() % 3 == 0; });
                e = expectedDisplay(total, 3, 0, 0);
            } else if (change == u"page") {
                model->setPageSize(12000);
                // Page 1 of 12000 shows ids 12000 to 23999, so a total left over from the full
                // display would be far off.
                model->setPage(1);
                e = expectedDisplay(total, 0, 12000, 1);
            } else if (change == u"rows appended") {
                model->appendRows(rowsOf(total, 5));
                e = expectedDisplay(total + 5, 0, 0, 0);
            } else if (change == u"row edited") {
                // Id 0 had amount 0 and paid 0; giving it 0.5 moves the amount total by that much
                // and leaves the paid total alone.
                model->setRow(0, {{id, 0}, {amount, 0.5}, {paid, 0}});
                extra = 0.5;
            } else if (change == u"columns set") {
                // Same fields in the other order: sums begun for the old columns would now land
                // under the wrong heading.
                grid->setColumns({buildNumberGridColumn(u"paid"_s, u"Paid"_s, false),
                                  buildNumberGridColumn(u"amount"_s, u"Amount"_s, false)});
                swapped = true;
            } else if (change == u"given rows edited") {
                // The caller's list is its own: the grid keeps the rows it was given.
                rows[7].insert(amount, 1e9);
                rows.removeLast();
            } else if (change == u"grid closed") {
                // The model went with the grid, so there is nothing left to compare and model may
                // not be used again. The round passes if the destruction does not crash or hang.
                grid.reset();
                continue;
            }
            // Recounted from the ids expected on display, by the same modulo that rowsOf used for
            // paid.
            double paidSum = 0;
            for (int i : std::as_const(e.ids))
                paidSum += i % 977;
            QCOMPARE(displayedIds(*model), e.ids);
            QCOMPARE(model->sum(swapped ? 1 : 0), e.sum + extra);
            QCOMPARE(model->sum(swapped ? 0 : 1), paidSum);
        }
    }

    // The match of a typed filter leaves the global pool to the painter, which fills large
    // areas on its threads and waits for them.
    void matchLeavesTheGlobalPoolFree()
    {
        DataGrid grid;
        grid.setColumns({buildNumberGridColumn(u"amount"_s, u"Amount"_s, false)});
        // Above the size from which setFilterAway hands the match to a worker; a smaller grid
        // would run the filter right here and block on the semaphore.
        grid.model()->setRows(numberedRows(0, GridModel::filterAwayFrom + 5000));
        // The filter reports through started that a match is running and then waits for go, which
        // holds the worker still while the pool is looked at.
        QSemaphore started, go;
        auto first = std::make_shared<std::atomic<bool>>(true);
        grid.model()->setFilterAway([&started, &go, first](const GridRowData &) {
            // exchange returns true for the first caller alone, so a single row blocks even if
            // several threads run the filter.
            if (first->exchange(false)) {
                started.release();
                go.acquire();
            }
            return true;
        });
        QVERIFY(started.tryAcquire(1, 10000));
        // Read while the worker is held inside the filter, when a match placed on the global pool
        // would have to count as an active thread.
        const int busy = QThreadPool::globalInstance()->activeThreadCount();
        // Released before anything is compared, because a failed check returns at once and would
        // leave the worker waiting on a semaphore of this function. For the same reason the wait
        // for the match comes before the comparison.
        go.release();
        QTRY_VERIFY(!grid.model()->filterPending());
        QCOMPARE(busy, 0);
    }

    // A filter typed over a large grid is matched on a worker: the last one typed wins, rows
    // added or edited meanwhile are matched too, and a key that acts on the rows settles it.
    void filterAwayFromTheTyping()
    {
        const int total = GridModel::filterAwayFrom + 5000;
        DataGrid grid;
        grid.setColumns({buildNumberGridColumn(u"amount"_s, u"Amount"_s, false)});
        GridModel *model = grid.model();
        model->setRows(numberedRows(0, total));
        // Makes a filter that owns its divisor by value, so it stays usable on a worker after this
        // call has returned.
        const auto divisibleBy = [](int divisor) {
            return [divisor](const GridRowData &row) {
                return row.value(u"id"_s).toInt() % divisor == 0;
            };
        };
        // Two keys in a row: the display ends on the second's rows, with their sum.
        model->setFilterAway(divisibleBy(7));
        model->setFilterAway(divisibleBy(1000));
        QVERIFY(model->filterPending());
        // QTRY_VERIFY runs the event loop while it waits, which the worker's answer needs in order
        // to arrive.
        QTRY_VERIFY(!model->filterPending());
        QCOMPARE(displayedIds(*model), expectedDisplay(total, 1000, 0, 0).ids);
        QCOMPARE(model->sum(0), expectedDisplay(total, 1000, 0, 0).sum);
        // A match that a later key replaced stops on its way instead of reading every row.
        QSemaphore go;
        auto replaced = std::make_shared<std::atomic<int>>(0);
        // Its first call waits for go, so the match cannot run through all the rows before the
        // next filter has replaced it.
        model->setFilterAway([&go, replaced](const GridRowData &) {
            if (replaced->fetch_add(1) == 0)
                go.acquire();
            return true;
        });
        model->setFilterAway(divisibleBy(1000));
        go.release();
        QTRY_VERIFY(!model->filterPending());
        // The replaced match may still be running after the new one has answered. Waiting here
        // makes its count final and ends its use of go.
        GridModel::matchThreads().waitForDone();
        // A few rows may still be tested before the match notices that it was replaced; the bound
        // of 256 is small beside the whole grid.
        QVERIFY2(replaced->load() <= 256, qPrintable(QString::number(replaced->load())));
        QCOMPARE(displayedIds(*model), expectedDisplay(total, 1000, 0, 0).ids);
        // Rows that come while the rows are matched are matched with them, each once: the
        // rows matched before are not matched again.
        auto matches = std::make_shared<std::atomic<int>>(0);
        // Counts each test of a row, in an atomic because the calls may come from more than one
        // thread.
        model->setFilterAway([matches, by999 = divisibleBy(999)](const GridRowData &row) {
            ++*matches;
            return by999(row);
        });
        // Numbered on from total, so the grid now holds ids 0 to total + 1999 and one
        // expectedDisplay call covers both batches.
        model->appendRows(numberedRows(total, 2000));
        QTRY_VERIFY(!model->filterPending());
        QCOMPARE(displayedIds(*model), expectedDisplay(total + 2000, 999, 0, 0).ids);
        // One test for each row, old or new. Starting the match again for the added rows would
        // count the first ones twice.
        QCOMPARE(matches->load(), total + 2000);
        // A row edited in place meanwhile keeps the answer and is tested again by itself: the
        // row with id 999 (shown second) becomes 1, which the filter by 3 no longer passes.
        model->setFilterAway(divisibleBy(3));
        // The rows by 999 are still on display while the new match runs, so place 1 is id 999. The
        // new id 1 must be judged by its new content.
        model->setRow(1, {{u"id"_s, 1}, {u"amount"_s, 1.0}});
        QTRY_VERIFY(!model->filterPending());
        QList<int> byThree = expectedDisplay(total + 2000, 3, 0, 0).ids;
        // 999 is divisible by 3 and so stands in the expected list, but the edit took it out of
        // the grid. Nothing is added, as 1 does not pass.
        byThree.removeOne(999);
        QCOMPARE(displayedIds(*model), byThree);
        // A filter set at once replaces one on its way.
        model->setFilterAway(divisibleBy(3));
        // Of the ids touched by the edit above, neither 999 nor 1 divides by 5000 or 4000, so the
        // plain expected lists hold again from here on.
        model->setFilter(divisibleBy(5000));
        QVERIFY(!model->filterPending());
        // An answer of the replaced filter must not come back over it.
        GridModel::matchThreads().waitForDone();
        // An answer that was already queued for this thread would be delivered here, after the
        // worker has finished, and would show in the comparison below.
        QCoreApplication::processEvents();
        QCOMPARE(displayedIds(*model), expectedDisplay(total + 2000, 5000, 0, 0).ids);
        // Settled: what was typed shows now.
        model->setFilterAway(divisibleBy(4000));
        // Brings the match to its end within the call: the filter is no longer pending on return,
        // without the event loop having run here.
        model->settleFilter();
        QVERIFY(!model->filterPending());
        QCOMPARE(displayedIds(*model), expectedDisplay(total + 2000, 4000, 0, 0).ids);
        // A small grid filters at once.
        model->setRows(numberedRows(0, 100));
        model->setFilterAway(divisibleBy(10));
        QVERIFY(!model->filterPending());
        QCOMPARE(displayedIds(*model), expectedDisplay(100, 10, 0, 0).ids);
        // A grid closed while its rows are matched: the answer finds no one and nothing breaks.
        auto *closing = new DataGrid;
        closing->setColumns({buildNumberGridColumn(u"amount"_s, u"Amount"_s, false)});
        closing->model()->setRows(numberedRows(0, total));
        closing->model()->setFilterAway(divisibleBy(7));
        QVERIFY(closing->model()->filterPending());
        // Deleted while a match is pending. Waiting for the workers and then running the events
        // gives a late answer its chance to reach the deleted model.
        delete closing;
        GridModel::matchThreads().waitForDone();
        QCoreApplication::processEvents();
    }

    void sumsFollowFilterPageAndEditedRow()
    {
        DataGrid grid;
        grid.setColumns({buildNumberGridColumn(u"amount"_s, u"Amount"_s, false)});
        GridModel *model = grid.model();
        model->setRows(numberedRows(1, 10)); // 1..10
        QCOMPARE(model->sum(0), 55.0);
        model->setPageSize(4);
        model->setPage(1); // 5..8
        QCOMPARE(model->sum(0), 26.0);
        // The first row on page 1 is id 5. Its amount rises by 100, which takes the sum from 26 to
        // 126.
        model->setRow(0, {{u"id"_s, 5}, {u"amount"_s, 105.0}});
        QCOMPARE(model->sum(0), 126.0);
        QCOMPARE(model->displayedRow(0).value(u"amount"_s).toDouble(), 105.0);
        // Two rows pass, too few for the page that was open, so the filter has to go back to page
        // 0 or nothing would show.
        model->setFilter([](const GridRowData &row) { return row.value(u"id"_s).toInt() > 8; });
        QCOMPARE(model->page(), 0);
        QCOMPARE(displayedIds(*model), (QList<int> {9, 10}));
        QCOMPARE(model->sum(0), 19.0);
        // A column added later sums the rows already on display.
        grid.setColumns({GridColumn {}, buildNumberGridColumn(u"id"_s, u"Id"_s, false)});
        // Ids 9 and 10 are on display, so the new column starts at 19 without the rows being set
        // again.
        QCOMPARE(model->sum(1), 19.0);
        model->setRows({});
        QCOMPARE(model->sum(1), 0.0);
        // An empty grid still counts as having one page, so page 0 stays a valid choice.
        QCOMPARE(model->pageCount(), 1);
    }

    void checkedRowsSurvivePagingInRowOrder()
    {
        DataGrid grid;
        grid.setColumns({buildRowActionsGridColumn()});
        QSignalSpy checked(&grid, &DataGrid::rowCheckedChanged);
        grid.model()->setRows(numberedRows(0, 6));
        grid.model()->setPageSize(2);
        // With two rows a page, page 2 holds ids 4 and 5, which makes row 1 there id 5.
        grid.model()->setPage(2);
        grid.model()->setChecked(1, true); // id 5
        grid.model()->setChecked(1, true); // unchanged: no report
        grid.model()->setPage(0);
        grid.model()->setChecked(0, true); // id 0
        // Three calls but two reports, as ticking a ticked row changes nothing.
        QCOMPARE(checked.count(), 2);
        const QList<GridRowData> rows = grid.model()->checkedRows();
        QCOMPARE(rows.size(), 2);
        // Id 5 was ticked first, on another page, yet id 0 comes first: the list follows the order
        // of the rows, not of the ticks.
        QCOMPARE(rows.at(0).value(u"id"_s).toInt(), 0);
        QCOMPARE(rows.at(1).value(u"id"_s).toInt(), 5);
        QVERIFY(!grid.model()->isChecked(7)); // off the page
    }

    // A keyboard user reaches the grid with Tab, moves with the arrows and opens, edits,
    // deletes, prints and ticks rows without the mouse.
    void keyboardAlone_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<GridRowActions>("buttons");
        QTest::addColumn<int>("action"); // -1: none reported
        QTest::addColumn<int>("row");
        const GridRowActions all = GridRowAction::View | GridRowAction::Edit
            | GridRowAction::Delete | GridRowAction::Print;
        const int none = Qt::NoModifier;
        QTest::newRow("Enter opens") << 0 << int(Qt::Key_Return) << none << all
                                     << int(GridRowAction::View) << 0;
        QTest::newRow("keypad Enter opens the third row")
            << 2 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << all
            << int(GridRowAction::View) << 2;
        // Enter takes the view action where the row has one and falls back to edit, so the key is
        // not dead in grids that can just be edited.
        QTest::newRow("Enter edits without a view button")
            << 1 << int(Qt::Key_Return) << none << (GridRowAction::Edit | GridRowAction::Delete)
            << int(GridRowAction::Edit) << 1;
        QTest::newRow("F2 edits") << 1 << int(Qt::Key_F2) << none << all
                                  << int(GridRowAction::Edit) << 1;
        QTest::newRow("Delete deletes") << 1 << int(Qt::Key_Delete) << none << all
                                        << int(GridRowAction::Delete) << 1;
        QTest::newRow("Ctrl+P prints") << 0 << int(Qt::Key_P) << int(Qt::ControlModifier) << all
                                       << int(GridRowAction::Print) << 0;
        // A key acts only through a button that the row shows; here deleting is not offered, so
        // nothing may be reported.
        QTest::newRow("Delete without its button does nothing")
            << 1 << int(Qt::Key_Delete) << none << GridRowActions(GridRowAction::View) << -1 << 1;
    }
    void keyboardAlone()
    {
        QFETCH(int, downs);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(GridRowActions, buttons);
        QFETCH(int, action);
        QFETCH(int, row);
        // A line edit on each side gives Tab somewhere to come from and somewhere to go.
        QWidget window;
        auto *box = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        auto *grid = new DataGrid(&window);
        auto *after = new QLineEdit(&window);
        box->addWidget(before);
        box->addWidget(grid);
        box->addWidget(after);
        GridColumn id;
        id.field = u"id"_s;
        grid->setColumns({buildRowActionsGridColumn(buttons), id});
        // Ids start at 10 so that the id and the row number differ, and a report that confused the
        // two would fail.
        grid->model()->setRows(numberedRows(10, 5));
        QList<QPair<int, GridCellContext>> reported;
        connect(grid, &DataGrid::rowActionTriggered, this,
                [&](GridRowAction a, const GridCellContext &c) { reported.append({int(a), c}); });
        window.resize(700, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        before->setFocus();
        QTRY_VERIFY(before->hasFocus());

        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(grid->view()->hasFocus());
        // Arriving by Tab makes the first row current, so Enter works without an arrow key first.
        QCOMPARE(grid->view()->currentIndex().row(), 0);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(grid->view(), Qt::Key_Down);
        QCOMPARE(grid->view()->currentIndex().row(), row);
        QTest::keyClick(grid->view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (action < 0) {
            QVERIFY(reported.isEmpty());
        } else {
            // One key press, one report; its context must name the row's place, its content and
            // the grid it came from.
            QCOMPARE(reported.size(), 1);
            QCOMPARE(reported.first().first, action);
            QCOMPARE(reported.first().second.rowIndex, row);
            QCOMPARE(reported.first().second.row.value(u"id"_s).toInt(), 10 + row);
            QCOMPARE(reported.first().second.grid, grid);
        }

        // Space ticks and unticks the current row's box.
        QTest::keyClick(grid->view(), Qt::Key_Space);
        QVERIFY(grid->model()->isChecked(row));
        QTest::keyClick(grid->view(), Qt::Key_Space);
        QVERIFY(!grid->model()->isChecked(row));

        // Tab leaves the grid for the next control.
        QTest::keyClick(grid->view(), Qt::Key_Tab);
        QVERIFY(after->hasFocus());
    }

    // The current row is framed while the grid holds the keyboard, under both profiles.
    void focusFrameShows_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("Persian") << u"fa"_s;
        // The profile chosen by "en" is the Kurdish one here, as its row name says.
        QTest::newRow("Kurdish") << u"en"_s;
    }
    void focusFrameShows()
    {
        QFETCH(QString, profile);
        selectLanguageProfile(profile);
        loadLocalizedTexts(currentProfile().localeCode);
        DataGrid grid;
        grid.setLayoutDirection(currentProfile().textDirection);
        GridColumn name;
        name.field = u"name"_s;
        name.title = Tr {u"ناو"_s, u"نام"_s, u"Name"_s};
        grid.setColumns({buildRowActionsGridColumn(GridRowAction::View | GridRowAction::Edit
                                                   | GridRowAction::Delete),
                         name, buildNumberGridColumn(u"amount"_s, u"Amount"_s, false)});
        grid.model()->setRows(numberedRows(1, 4));
        grid.resize(640, 260);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The frame is recognised by colour: it is drawn in the view's text colour.
        const QColor frame = grid.view()->palette().color(QPalette::Text);
        // Samples every tenth pixel along the top edge of row 1, the row that one Down from row 0
        // makes current. Text does not reach that line, so hits there come from the frame.
        const auto framed = [&] {
            const QImage image = grid.view()->viewport()->grab().toImage();
            const int y = grid.view()->rowViewportPosition(1);
            int hits = 0;
            for (int x = 10; x < image.width() - 10; x += 10)
                hits += image.pixelColor(x, y) == frame ? 1 : 0;
            return hits;
        };
        grid.view()->setFocus();
        QTRY_VERIFY(grid.view()->hasFocus());
        QTest::keyClick(grid.view(), Qt::Key_Down);
        // Roughly sixty points are sampled over this width; more than 20 hits means a line and not
        // a few stray pixels, while leaving room for gaps.
        QVERIFY(framed() > 20);
        grid.grab().save(QDir::temp().filePath(u"kv_grid_focus_%1.png"_s.arg(profile)));
        grid.view()->clearFocus();
        QTRY_VERIFY(!grid.view()->hasFocus());
        // Without the keyboard focus not a single sampled point may keep the frame's colour,
        // though the row is still the current one.
        QCOMPARE(framed(), 0);
        selectLanguageProfile(u"fa"_s);
        loadLocalizedTexts(u"fa"_s);
    }

    void footerTextFits_data()
    {
        QTest::addColumn<bool>("measureWhole"); // the width from the whole text, else the sum's
        QTest::addColumn<int>("spare");
        QTest::addColumn<QString>("shows");
        // The rows walk down the steps of fitting: title and sum, the sum alone, the sum cut
        // short, and nothing. Each limit is tested at the exact width and one pixel below it.
        QTest::newRow("room for all") << true << 0 << u"whole"_s;
        QTest::newRow("one pixel short of all") << true << -1 << u"sum"_s;
        QTest::newRow("room for the sum") << false << 0 << u"sum"_s;
        QTest::newRow("less than the sum") << false << -1 << u"cut"_s;
        // Makes the width negative, which must give an empty text rather than a lone ellipsis.
        QTest::newRow("no room") << false << -1000 << u"empty"_s;
    }
    void footerTextFits()
    {
        QFETCH(bool, measureWhole);
        QFETCH(int, spare);
        QFETCH(QString, shows);
        const QFontMetrics fm(QApplication::font());
        const QString title = u"Debtor (base)"_s, sum = u"155,148,794.74"_s;
        const QString whole = title + u" : "_s + sum;
        const int width = fm.horizontalAdvance(measureWhole ? whole : sum) + spare;
        const QString shown = fitFooterText(title, sum, fm, width);
        if (shows == u"cut"_s) {
            // U+2026 is the ellipsis. The cut takes the end, so the leading digits of the sum stay
            // readable.
            QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.startsWith(u"155"_s),
                     qPrintable(shown));
            QVERIFY(fm.horizontalAdvance(shown) <= width);
        } else {
            QCOMPARE(shown, shows == u"whole"_s ? whole : shows == u"sum"_s ? sum : QString());
        }
    }

    // A sum wider than its column, or than the part of it on screen, is drawn inside that part
    // alone: the neighbours' footers keep their own background.
    void footerStaysInItsCell_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("amountWidth");
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<bool>("titleShown");
        QTest::newRow("left to right, narrow") << Qt::LeftToRight << 70 << 700 << false;
        QTest::newRow("right to left, narrow") << Qt::RightToLeft << 70 << 700 << false;
        // The first column takes 200 of the 330 pixels, so at most 130 of the amount's 260 are in
        // sight and the text has to fit into those.
        QTest::newRow("right to left, partly out of sight")
            << Qt::RightToLeft << 260 << 330 << false;
        QTest::newRow("wide enough for the title") << Qt::RightToLeft << 400 << 900 << true;
    }
    void footerStaysInItsCell()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, amountWidth);
        QFETCH(int, gridWidth);
        QFETCH(bool, titleShown);
        DataGrid grid;
        grid.setLayoutDirection(direction);
        // Just the middle column has a footer, so anything found under the outer two must have
        // been painted by it.
        GridColumn before, amount, after;
        before.field = u"name"_s, before.title = u"Name"_s, before.width = 200;
        amount.field = u"amount"_s, amount.title = u"بدهکار(تومان)"_s;
        amount.type = GridColumnType::Number, amount.footer = GridFooterKind::Sum;
        amount.width = amountWidth, amount.minWidth = 40;
        after.field = u"code"_s, after.title = u"Code"_s, after.width = 200;
        grid.setColumns({before, amount, after});
        grid.model()->setRows({{{u"name"_s, u"a"_s}, {u"amount"_s, 155148794.74}},
                               {{u"name"_s, u"b"_s}, {u"amount"_s, 1000.0}}});
        grid.resize(gridWidth, 240);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QApplication::processEvents();
        QHeaderView *header = grid.view()->horizontalHeader();
        // Section positions count from the edge of the header's viewport, while the footer's
        // picture also spans the row header, so its width is added when that header is visible.
        const int offset = grid.view()->verticalHeader()->isVisible()
            ? grid.view()->verticalHeader()->width()
            : 0;
        const QImage image = grid.footer()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor ground = grid.footer()->palette().color(QPalette::AlternateBase);
        // Counts pixels in a column's part of the footer: those of one colour when only is given,
        // otherwise those that differ from the background. Three pixels are left out on each side
        // for the cell's edges, and the area is clipped to the picture because a column may reach
        // beyond it.
        const auto marks = [&](int logical, const QColor *only) {
            const QRect cell = QRect(offset + header->sectionViewportPosition(logical), 0,
                                     header->sectionSize(logical), image.height())
                                   .adjusted(3, 0, -3, 0)
                                   .intersected(image.rect());
            int count = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += only ? c == *only : c != ground;
                }
            return count;
        };
        QCOMPARE(marks(0, nullptr), 0);
        QCOMPARE(marks(2, nullptr), 0);
        QVERIFY(marks(1, nullptr) > 0);
        const QColor red = grid.options().footerTitleColour;
        // The title has a colour of its own, so finding that colour tells whether the title was
        // drawn or just the sum.
        QCOMPARE(marks(1, &red) > 0, titleShown);
    }

    // Cell editing by keys: the current cell opens with its text selected, typing replaces it,
    // Enter commits and moves right, past the row-action and read-only columns to the next
    // row; Escape drops an edit; each commit is one change with its row and field, and an
    // unchanged cell reports none.
    void cellEditingByKeys()
    {
        DataGrid grid;
        GridColumn actions = buildRowActionsGridColumn(GridRowAction::Delete);
        GridColumn name {.field = u"name"_s, .title = u"Name"_s};
        GridColumn ratio {.field = u"ratio"_s, .title = u"Ratio"_s, .type = GridColumnType::Number};
        GridColumn code {.field = u"code"_s, .title = u"Code"_s, .editable = false};
        grid.setColumns({actions, name, ratio, code});
        grid.model()->setRows({{{u"name"_s, u"Tea"_s}, {u"ratio"_s, 1.0}, {u"code"_s, u"T"_s}},
                               {{u"name"_s, u"Cup"_s}, {u"ratio"_s, 6.0}, {u"code"_s, u"C"_s}}});
        // A text column is not editable until cell editing is switched on for the whole grid,
        // though its own editable setting allows it.
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));
        grid.setCellEditing(true);
        QVERIFY(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 3)) & Qt::ItemIsEditable));
        grid.resize(800, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy changes(&grid, &DataGrid::cellChanged);

        QVERIFY(grid.editCell(0, u"name"_s));
        auto *editor = qobject_cast<QLineEdit *>(grid.cellEditor());
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        QTRY_COMPARE(editor->selectedText(), u"Tea"_s);
        QTest::keyClicks(editor, u"Box"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(changes.size(), 1);
        auto change = changes.at(0).at(0).value<GridCellChange>();
        QCOMPARE(change.rowIndex, 0);
        QCOMPARE(change.field, u"name"_s);
        QCOMPARE(change.previous, QVariant(u"Tea"_s));
        QCOMPARE(change.value, QVariant(u"Box"_s));
        // Committing the name moves one column right, to ratio, and opens it at once, which is why
        // an editor is already there to fetch.
        QCOMPARE(grid.view()->currentIndex(), grid.model()->index(0, 2));

        // Fetched again after each move, since every cell opens an editor of its own and the
        // earlier pointer must not be used.
        editor = qobject_cast<QLineEdit *>(grid.cellEditor());
        QVERIFY(editor);
        QTRY_COMPARE(editor->selectedText(), toLocalDigits(currentProfile(), u"1"_s));
        // Latin digits typed show in the profile's.
        QTest::keyClicks(editor, u"12"_s);
        QCOMPARE(editor->text(), toLocalDigits(currentProfile(), u"12"_s));
        QTest::keyClick(editor, Qt::Key_Enter);
        QCOMPARE(changes.size(), 2);
        change = changes.at(1).at(0).value<GridCellChange>();
        QCOMPARE(change.field, u"ratio"_s);
        QCOMPARE(change.value, QVariant(12.0));
        QCOMPARE(grid.model()->displayedRow(0).value(u"ratio"_s), QVariant(12.0));
        // From ratio the move skips code, which is read-only, and then the actions column of the
        // next row, so it ends on that row's name.
        QCOMPARE(grid.view()->currentIndex(), grid.model()->index(1, 1)); // code is read-only

        editor = qobject_cast<QLineEdit *>(grid.cellEditor());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return); // unchanged: no change
        QCOMPARE(changes.size(), 2);
        editor = qobject_cast<QLineEdit *>(grid.cellEditor());
        QVERIFY(editor);
        QTest::keyClicks(editor, u"zz"_s);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(changes.size(), 2);
        // The unchanged name had moved the editor on to ratio, so the dropped letters belonged to
        // that cell and its 6 is still stored.
        QCOMPARE(grid.model()->displayedRow(1).value(u"ratio"_s), QVariant(6.0));
    }

    // A number cell refuses a text that is not exactly one number: nothing is stored, the
    // editor stays with the text, and the cell shows it marked with the reason until a number
    // is typed over it.
    void refusedNumberCellByKeys_data()
    {
        QTest::addColumn<QString>("typed");
        // The comma is the group sign, and a group needs three digits, so this is neither 12.5 nor
        // 125.
        QTest::newRow("comma as the decimal sign") << u"12,5"_s;
        QTest::newRow("two points") << u"1.5.2"_s;
        QTest::newRow("percent sign") << u"5%"_s;
        QTest::newRow("Persian digits, a group of two") << u"۱٬۲۵"_s;
    }
    void refusedNumberCellByKeys()
    {
        QFETCH(QString, typed);
        DataGrid grid;
        GridColumn name {.field = u"name"_s, .title = u"Name"_s};
        GridColumn ratio {.field = u"ratio"_s, .title = u"Ratio"_s, .type = GridColumnType::Number};
        grid.setColumns({name, ratio});
        grid.model()->setRows({{{u"name"_s, u"Cup"_s}, {u"ratio"_s, 6.0}}});
        grid.setCellEditing(true);
        grid.resize(600, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy changes(&grid, &DataGrid::cellChanged);
        QSignalSpy refusals(grid.model(), &GridModel::cellRefused);

        QVERIFY(grid.editCell(0, u"ratio"_s));
        auto *editor = qobject_cast<QLineEdit *>(grid.cellEditor());
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        // One key event per letter, as a keyboard of that script sends them.
        for (const QChar c : typed) {
            // The key code is 0 and the letter travels as the event's text, which also works for
            // letters that have no key code, such as Persian digits.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(grid.model()->displayedRow(0).value(u"ratio"_s), QVariant(6.0));
        // Comparing the pointers shows that it is the same editor, not a new one opened with the
        // same text.
        QCOMPARE(grid.cellEditor(), editor); // still open, the text as typed in the profile's digits
        const QString shown = toLocalDigits(currentProfile(), typed);
        QCOMPARE(editor->text(), shown);
        // Can be kept for the rest of the test, as no row or column is added or removed.
        const QModelIndex cell = grid.model()->index(0, 1);
        const std::optional<GridCellRefusal> refusal = grid.model()->cellRefusal(0, u"ratio"_s);
        QVERIFY(refusal);
        QCOMPARE(refusal->text, shown);
        QVERIFY2(refusal->message.startsWith(u"Ratio: "_s), qPrintable(refusal->message));
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), refusal->message);
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), colourRoles().negative);
        // Calculations go on with the last accepted number, 6, while the refused text is held
        // apart from the row.
        QCOMPARE(gridCellNumber(grid.model()->displayedRow(0).value(u"ratio"_s)), 6.0);

        // Leaving the cell keeps the text marked in it; a number typed over it is taken.
        QTest::keyClick(editor, Qt::Key_Escape);
        // Closing may finish a little later, so the check is retried while events run.
        QTRY_VERIFY(!grid.cellEditor());
        // The cell displays the refused text although the row still holds 6, so the user can see
        // what needs correcting.
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), shown);
        QVERIFY(grid.editCell(0, u"ratio"_s));
        editor = qobject_cast<QLineEdit *>(grid.cellEditor());
        QVERIFY(editor);
        // The editor opens with the refused text selected, not with the stored 6, so typing
        // replaces it.
        QTRY_COMPARE(editor->selectedText(), shown);
        QTest::keyClicks(editor, u"12.5"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(grid.model()->displayedRow(0).value(u"ratio"_s), QVariant(12.5));
        // An accepted number clears the refusal, and with it the coloured background.
        QVERIFY(!grid.model()->cellRefusal(0, u"ratio"_s));
        QVERIFY(!cell.data(Qt::BackgroundRole).isValid());
    }

    void cellNumbers_data()
    {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<double>("number");
        QTest::newRow("empty") << QVariant() << 0.0;
        QTest::newRow("number") << QVariant(12.5) << 12.5;
        QTest::newRow("integer") << QVariant(7) << 7.0;
        // Cells that hold text are read with group signs and with either set of digits. What is
        // not exactly one number counts as 0, so such a cell adds nothing to a sum.
        QTest::newRow("text") << QVariant(u"1,000.5"_s) << 1000.5;
        QTest::newRow("Persian digits") << QVariant(u"۱۲"_s) << 12.0;
        QTest::newRow("not a number") << QVariant(u"abc"_s) << 0.0;
        QTest::newRow("two points") << QVariant(u"1.5.2"_s) << 0.0;
        QTest::newRow("comma as the decimal sign") << QVariant(u"12,5"_s) << 0.0;
    }
    void cellNumbers()
    {
        QFETCH(QVariant, cell);
        QFETCH(double, number);
        QCOMPARE(gridCellNumber(cell), number);
    }

    // The cell-change operation announces a change only when asked; removing a row takes that
    // row alone, its check mark with it.
    void setCellAndRemoveRow()
    {
        // Used without a grid, which shows that changing and removing rows does not depend on a
        // view.
        GridModel model;
        model.setColumns({{.field = u"id"_s}, {.field = u"amount"_s, .type = GridColumnType::Number,
                           .footer = GridFooterKind::Sum}});
        model.setRows(numberedRows(0, 4));
        QSignalSpy changes(&model, &GridModel::cellChanged);
        model.setCell(1, u"amount"_s, 10.0, false);
        QCOMPARE(changes.size(), 0);
        model.setCell(2, u"amount"_s, 20.0, true);
        QCOMPARE(changes.size(), 1);
        // Row 2 held amount 2, as numberedRows sets it, and the report must carry that value from
        // before the change.
        QCOMPARE(changes.at(0).at(0).value<GridCellChange>().previous, QVariant(2.0));
        QCOMPARE(model.sum(1), 0.0 + 10 + 20 + 3);
        model.setChecked(3, true);
        // Takes out id 1, so ids 2 and 3 each move up a place. The tick set on id 3 has to move
        // from row 3 to row 2 with it.
        model.removeDisplayedRow(1);
        QCOMPARE(displayedIds(model), (QList<int> {0, 2, 3}));
        QVERIFY(model.isChecked(2));
        QVERIFY(!model.isChecked(1));
        // The 10 of the removed row is gone from the total, leaving 0 + 20 + 3.
        QCOMPARE(model.sum(1), 0.0 + 20 + 3);
    }
};

QTEST_MAIN(TestDataGrid)
#include "test_data_grid.moc"
