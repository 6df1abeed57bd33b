#include "features/grid_screen.h"
#include "../support/event_turns.h"

#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QList<GridColumn> twoColumns()
{
    GridColumn id;
    id.field = u"id"_s;
    id.title = u"ID"_s;
    id.type = GridColumnType::Number;
    GridColumn name;
    name.field = u"name"_s;
    name.title = u"Name"_s;
    return {id, name};
}

// A catalogue of `count` rows served in pages, after a turn of the event loop as a server
// would; a page number in `failAt` fails.
struct Catalogue
{
    int count = 0;
    int failAt = 0;
    QList<int> asked {};
    bool atOnce = false; // answered from memory, within the call

    GridScreenController::PageLoader loader(int pageSize)
    {
        return [this, pageSize](int page) -> QCoro::Task<ApiResult<QList<GridRowData>>> {
            asked.append(page);
            if (!atOnce) {
                QTimer t;
                t.setSingleShot(true);
                t.start(1);
                co_await t;
            }
            if (page == failAt)
                co_return ApiResultFailure<QList<GridRowData>>(u"check Internet connection !"_s);
            QList<GridRowData> rows;
            for (int i = (page - 1) * pageSize; i < qMin(count, page * pageSize); ++i)
                rows.append({{u"id"_s, i + 1}, {u"name"_s, u"p%1"_s.arg(i + 1)}});
            co_return initApiResultData(rows);
        };
    }
};

// A preference store in memory.
struct MemoryStore
{
    QHash<QString, QJsonObject> values;
    GridStateStore store()
    {
        return {[this](const QString &key) -> std::optional<QJsonObject> {
                    return values.value(key);
                },
                [this](const QString &key, const QJsonObject &value) { values[key] = value; }};
    }
};

} // namespace

class TestGridScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A page as long as the page size asks for the next; a shorter one, even an empty one,
    // ends the load.
    void pagesByCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("999") << 999 << QList<int> {1};
        QTest::newRow("1000") << 1000 << QList<int> {1, 2};
        QTest::newRow("2500") << 2500 << QList<int> {1, 2, 3};
        QTest::newRow("empty") << 0 << QList<int> {1};
    }
    void pagesByCount()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, pages);
        DataGrid grid;
        grid.setColumns(twoColumns());
        GridScreenController screen(&grid, {}, nullptr);
        Catalogue catalogue {count};
        screen.setPageLoader(catalogue.loader(1000));
        QSignalSpy loaded(&screen, &GridScreenController::loaded);
        screen.reload();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(catalogue.asked, pages);
        QCOMPARE(grid.model()->passingCount(), count);
        QCOMPARE(loaded.first().first().toInt(), count);
    }

    // A reload while one runs is not a second load; a later one loads every row again.
    void oneLoadAtATime()
    {
        DataGrid grid;
        grid.setColumns(twoColumns());
        GridScreenController screen(&grid, {u""_s, {}, 10}, nullptr);
        Catalogue catalogue {25};
        screen.setPageLoader(catalogue.loader(10));
        QSignalSpy loaded(&screen, &GridScreenController::loaded);
        screen.reload();
        QVERIFY(screen.isLoading());
        screen.reload();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(catalogue.asked, (QList<int> {1, 2, 3}));
        kv::test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing more may load
        QCOMPARE(loaded.size(), 1);
        screen.reload();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(grid.model()->passingCount(), 25);
    }

    // A failed page is told once, with its reason; nothing loads again by itself, and the
    // retry (a new reload) loads all.
    void failureToldOnce()
    {
        DataGrid grid;
        grid.setColumns(twoColumns());
        GridScreenController screen(&grid, {u""_s, {}, 10}, nullptr);
        Catalogue catalogue {25, 2};
        screen.setPageLoader(catalogue.loader(10));
        QSignalSpy failed(&screen, &GridScreenController::loadFailed);
        QSignalSpy loaded(&screen, &GridScreenController::loaded);
        screen.reload();
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.first().first().toString(), u"check Internet connection !"_s);
        QCOMPARE(screen.lastError(), u"check Internet connection !"_s);
        kv::test::letTurnsPass();
        QTest::qWait(100); // a while in which no retry may go
        QCOMPARE(failed.size(), 1);
        QCOMPARE(catalogue.asked, (QList<int> {1, 2}));
        QVERIFY(!screen.isLoading());
        catalogue.failAt = 0;
        screen.reload();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(grid.model()->passingCount(), 25);
        QVERIFY(screen.lastError().isEmpty());
    }

    // A loader that answers from memory is still read a page per turn of the event loop, so a
    // whole catalogue never holds the interface; the screen gone between two pages asks no more.
    void pagesInTurns()
    {
        DataGrid grid;
        grid.setColumns(twoColumns());
        GridScreenController screen(&grid, {u""_s, {}, 10}, nullptr);
        Catalogue catalogue {25};
        catalogue.atOnce = true;
        screen.setPageLoader(catalogue.loader(10));
        QSignalSpy loaded(&screen, &GridScreenController::loaded);
        screen.reload();
        QCOMPARE(catalogue.asked, QList<int> {1});
        QCOMPARE(grid.model()->passingCount(), 10);
        QVERIFY(screen.isLoading());
        QVERIFY(loaded.wait(5000));
        QCOMPARE(catalogue.asked, (QList<int> {1, 2, 3}));
        QCOMPARE(grid.model()->passingCount(), 25);

        auto *gone = new GridScreenController(&grid, {u""_s, {}, 10}, nullptr);
        Catalogue second {25};
        second.atOnce = true;
        gone->setPageLoader(second.loader(10));
        gone->reload();
        delete gone;
        QTest::qWait(50); // a while in which nothing more may be asked
        QCOMPARE(second.asked, QList<int> {1});
    }

    // The screen going away while a page is on its way: the answer finds nobody.
    void goneDuringLoad()
    {
        auto *grid = new DataGrid;
        grid->setColumns(twoColumns());
        QPointer<GridScreenController> screen = new GridScreenController(grid, {}, grid);
        Catalogue catalogue {5};
        screen->setPageLoader(catalogue.loader(1000));
        screen->reload();
        delete grid;
        QVERIFY(!screen);
        kv::test::letTurnsPass();
        QTest::qWait(50); // a while in which nothing more may be asked
        QCOMPARE(catalogue.asked, QList<int> {1});
    }

    // The refresh runs on its period while the screen lives and never after it has gone; the
    // layout save pending at that moment does not run either.
    void timersEndWithScreen()
    {
        MemoryStore memory;
        auto *grid = new DataGrid;
        grid->setColumns(twoColumns());
        GridScreenOptions options {u"productList"_s, memory.store(), 1000, 20, 30};
        auto *screen = new GridScreenController(grid, options, grid);
        int calls = 0;
        screen->setRefresh([&calls] { ++calls; });
        QTRY_VERIFY_WITH_TIMEOUT(calls >= 2, 2000);
        grid->resizeColumn(1, 321);
        QVERIFY(screen->layoutSaver()->timer().isActive());
        delete grid;
        const int before = calls;
        kv::test::letTurnsPass();
        QTest::qWait(200); // past the store delay, in which nothing may be stored
        QCOMPARE(calls, before);
        QVERIFY(!memory.values.contains(u"state.productList"_s));
    }

    // The layout is kept under its key and comes back on the next screen of that key.
    void layoutKeptByKey()
    {
        MemoryStore memory;
        {
            DataGrid grid;
            grid.setColumns(twoColumns());
            GridScreenController screen(&grid, {u"productListBerif"_s, memory.store(), 1000, 0, 10},
                                        nullptr);
            grid.resizeColumn(1, 333);
            grid.hideColumn(0, true);
            QTRY_COMPARE(screen.layoutSaver()->saves(), 1);
        }
        QVERIFY(memory.values.contains(u"state.productListBerif"_s));
        DataGrid again;
        again.setColumns(twoColumns());
        GridScreenController screen(&again, {u"productListBerif"_s, memory.store(), 1000, 0, 10},
                                    nullptr);
        QCOMPARE(again.columnWidth(1), 333.0);
        QVERIFY(again.isHidden(0));
        DataGrid other;
        other.setColumns(twoColumns());
        GridScreenController compact(&other, {u"productList"_s, memory.store(), 1000, 0, 10},
                                     nullptr);
        QVERIFY(!other.isHidden(0));
    }
};

} // namespace kv

QTEST_MAIN(kv::TestGridScreen)
#include "test_grid_screen.moc"
