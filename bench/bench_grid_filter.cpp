// A report grid's column filter over 100 000 loaded rows, Contains on a text cell and Greater
// than on a number cell, beside a plain loop applying the same two tests to the same rows:
//   BM_ColumnFilter  the filter as the grid compiles and runs it, every row tested through the
//                    filter list
//   BM_GridFilter    the same typed into the filter row of a grid holding the rows: from the
//                    two texts set until the grid has applied them (its filter pass over every
//                    row, the rows shown and the footer's sum worked out again); the grid's
//                    filter is cleared between iterations, untimed
//   BM_PlainLoop     the floor
// and BM_GridFilterInTurns, the grid's path and the floor timed in turns. The ratios are
// printed beside the floor.
// BM_SearchAwayInTurns: a word typed into the products pane's search over 100 000 products
// (`GridModel::setFilterAway`, matched on a worker), in turns with a plain loop matching the same
// word on the interface thread: the time the call holds the interface thread, the time until the
// rows are shown, and the floor.
// BM_AppendWhileMatching: a page of 250 products joining the products pane over 100 000 while
// the match of a typed word is on its way, as the catalogue fills while the cashier types: the
// time the append holds the interface thread, in turns with the floor, the same page appended
// to a plain list of as many rows that no one else holds and the word matched over the page.
#include "median_ratios.h"
#include "widgets/grid_column_filter.h"
#include "widgets/data_grid.h"
#include "widgets/grid_columns.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

const QList<GridRowData> &rows()
{
    static const QList<GridRowData> made = [] {
        QList<GridRowData> out;
        out.reserve(100000);
        for (int i = 0; i < 100000; ++i)
            out.append({{u"id"_s, i},
                        {u"customerName"_s, u"مشتری %1"_s.arg(i)},
                        {u"amount"_s, 1000.0 + i % 5000}});
        return out;
    }();
    return made;
}

void BM_ColumnFilter(benchmark::State &state)
{
    const QList<GridColumnFilter> filters {
        compileGridColumnFilter(u"customerName"_s, GridFilterKind::Contains, u"99"_s, false),
        compileGridColumnFilter(u"amount"_s, GridFilterKind::GreaterThan, u"3000"_s, true)};
    for (auto _ : state) {
        int kept = 0;
        for (const GridRowData &row : rows())
            kept += matchGridColumnFilters(filters, row) ? 1 : 0;
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_ColumnFilter)->Unit(benchmark::kMillisecond);

// The floor: the same two tests written out by hand.
int plainLoop()
{
    const QString text = u"99"_s;
    int kept = 0;
    for (const GridRowData &row : rows()) {
        const bool name = row.value(u"customerName"_s).toString().contains(text, Qt::CaseInsensitive);
        kept += name && row.value(u"amount"_s).toDouble() > 3000.0 ? 1 : 0;
    }
    return kept;
}

void BM_PlainLoop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plainLoop());
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

// A grid of the rows with its filter row; the filter applies on the turn after a key.
struct FilteredGrid
{
    DataGrid grid;
    GridFilterRow filterRow {&grid, 0};
    int applied = 0;

    FilteredGrid()
    {
        GridColumn id, name;
        id.field = u"id"_s;
        name.field = u"customerName"_s;
        grid.setColumns({id, name, buildNumberGridColumn(u"amount"_s, u"Amount"_s, false)});
        filterRow.rebuild();
        filterRow.setKind(u"amount"_s, GridFilterKind::GreaterThan);
        grid.model()->setRows(rows());
        QObject::connect(&filterRow, &GridFilterRow::filtersApplied, [this] { ++applied; });
    }

    // Sets the texts and turns the event loop until the grid has applied them.
    void type(const QString &name, const QString &amount)
    {
        QLineEdit *nameField = filterRow.field(u"customerName"_s);
        QLineEdit *amountField = filterRow.field(u"amount"_s);
        if (nameField->text() == name && amountField->text() == amount)
            return;
        const int before = applied;
        nameField->setText(name);
        amountField->setText(amount);
        while (applied == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    int shown() const { return grid.model()->displayedCount(); }
};

void BM_GridFilter(benchmark::State &state)
{
    FilteredGrid f;
    const int expected = plainLoop();
    for (auto _ : state) {
        f.type(u"99"_s, u"3000"_s);
        state.PauseTiming();
        const int shown = f.shown();
        f.type(QString(), QString());
        state.ResumeTiming();
        if (shown != expected) {
            state.SkipWithError("the grid shows other rows than the plain loop keeps");
            return;
        }
    }
}
BENCHMARK(BM_GridFilter)->Unit(benchmark::kMillisecond);

void BM_GridFilterInTurns(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    FilteredGrid f;
    Clock::duration grid {}, floor {};
    bool gridFirst = true;
    int kept = 0;
    for (auto _ : state) {
        const auto before = grid + floor;
        const auto timeGrid = [&] {
            const auto start = Clock::now();
            f.type(u"99"_s, u"3000"_s);
            grid += Clock::now() - start;
            f.type(QString(), QString());
        };
        const auto timeFloor = [&] {
            const auto start = Clock::now();
            kept = plainLoop();
            benchmark::DoNotOptimize(kept);
            floor += Clock::now() - start;
        };
        if (gridFirst) {
            timeGrid();
            timeFloor();
        } else {
            timeFloor();
            timeGrid();
        }
        gridFirst = !gridFirst;
        state.SetIterationTime(std::chrono::duration<double>(grid + floor - before).count());
    }
    const auto perIteration = [&state](Clock::duration d) {
        return std::chrono::duration<double>(d).count() / double(state.iterations());
    };
    state.counters["turn_ours"] = perIteration(grid);
    state.counters["turn_floor"] = perIteration(floor);
}
BENCHMARK(BM_GridFilterInTurns)->UseManualTime()->Unit(benchmark::kMillisecond);

const QList<GridRowData> &products()
{
    static const QList<GridRowData> made = [] {
        QList<GridRowData> out;
        out.reserve(100000);
        for (int i = 0; i < 100000; ++i)
            out.append({{u"id"_s, i},
                        {u"name"_s, u"کالای %1"_s.arg(i)},
                        {u"code"_s, u"P%1"_s.arg(i)},
                        {u"barcode"_s, QString::number(770000000 + i)}});
        return out;
    }();
    return made;
}

bool matchesWord(const GridRowData &row, const QString &w)
{
    return row.value(u"name"_s).toString().contains(w, Qt::CaseInsensitive)
        || row.value(u"code"_s).toString().contains(w, Qt::CaseInsensitive)
        || row.value(u"barcode"_s).toString().contains(w, Qt::CaseInsensitive);
}

void BM_SearchAwayInTurns(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    DataGrid grid;
    GridColumn id, name;
    id.field = u"id"_s;
    name.field = u"name"_s;
    grid.setColumns({id, name});
    GridModel *model = grid.model();
    model->setRows(products());
    const QString word = u"4242"_s;
    Clock::duration held {}, shown {}, floor {};
    int kept = 0;
    for (auto _ : state) {
        const auto before = held + shown + floor;
        const auto start = Clock::now();
        model->setFilterAway([word](const GridRowData &row) { return matchesWord(row, word); });
        held += Clock::now() - start;
        while (model->filterPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        shown += Clock::now() - start;
        const int onDisplay = model->displayedCount();
        model->setFilter({});
        const auto floorStart = Clock::now();
        kept = 0;
        for (const GridRowData &row : products())
            kept += matchesWord(row, word) ? 1 : 0;
        floor += Clock::now() - floorStart;
        if (onDisplay != kept) {
            state.SkipWithError("the grid shows other rows than the plain loop keeps");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(held + shown + floor - before).count());
    }
    const auto perIteration = [&state](Clock::duration d) {
        return std::chrono::duration<double>(d).count() * 1000 / double(state.iterations());
    };
    state.counters["held_ms"] = perIteration(held);
    state.counters["shown_ms"] = perIteration(shown);
    state.counters["floor_ms"] = perIteration(floor);
}
BENCHMARK(BM_SearchAwayInTurns)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AppendWhileMatching(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    DataGrid grid;
    GridColumn id, name;
    id.field = u"id"_s;
    name.field = u"name"_s;
    grid.setColumns({id, name});
    GridModel *model = grid.model();
    // Page by page, as the pane reads the catalogue.
    constexpr int page = 250;
    for (qsizetype from = 0; from < products().size(); from += 1000)
        model->appendRows(products().sliced(from, 1000));
    QList<GridRowData> plain;
    for (const GridRowData &row : products())
        plain.append(row);
    const QString word = u"4242"_s;
    const auto matches = [word](const GridRowData &row) { return matchesWord(row, word); };
    Clock::duration ours {}, floor {};
    bool oursFirst = true;
    int turn = 0;
    for (auto _ : state) {
        const auto before = ours + floor;
        QList<GridRowData> rows;
        for (int i = 0; i < page; ++i)
            rows.append({{u"id"_s, 200000 + turn * page + i},
                         {u"name"_s, u"کالای %1"_s.arg(200000 + turn * page + i)}});
        ++turn;
        const auto timeOurs = [&] {
            model->setFilterAway(matches);
            const auto start = Clock::now();
            model->appendRows(rows);
            ours += Clock::now() - start;
            while (model->filterPending())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        };
        const auto timeFloor = [&] {
            const auto start = Clock::now();
            plain.append(rows);
            int kept = 0;
            for (const GridRowData &row : rows)
                kept += matches(row) ? 1 : 0;
            benchmark::DoNotOptimize(kept);
            floor += Clock::now() - start;
        };
        if (oursFirst) {
            timeOurs();
            timeFloor();
        } else {
            timeFloor();
            timeOurs();
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(std::chrono::duration<double>(ours + floor - before).count());
    }
    if (model->passingCount() != int(std::count_if(plain.cbegin(), plain.cend(), matches)))
        state.SkipWithError("the grid keeps other rows than the plain loop");
    const auto perIteration = [&state](Clock::duration d) {
        return std::chrono::duration<double>(d).count() * 1000 / double(state.iterations());
    };
    state.counters["ours_ms"] = perIteration(ours);
    state.counters["floor_ms"] = perIteration(floor);
}
BENCHMARK(BM_AppendWhileMatching)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    kv::bench::MedianRatios reporter(
        {{"BM_ColumnFilter", "BM_PlainLoop"}, {"BM_GridFilter", "BM_PlainLoop"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
