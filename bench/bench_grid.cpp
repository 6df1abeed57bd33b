// The data grid at 1 000, 10 000 and 100 000 rows: appending pages of 100 rows to a filtered
// grid (time per row stays flat when the append is linear), and the first paint of a grid
// with number columns and their sums beside a bare QTableView over the same rows and columns,
// with fixed row heights, built and painted the same way.
#include "core/language_profile.h"
#include "median_ratios.h"
#include "widgets/grid_columns.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

const QStringList fields {u"id"_s, u"name"_s, u"amount"_s, u"paid"_s};

const QList<GridRowData> &rowsOf(int count)
{
    static QHash<int, QList<GridRowData>> made;
    auto it = made.find(count);
    if (it == made.end()) {
        QList<GridRowData> rows;
        rows.reserve(count);
        for (int i = 0; i < count; ++i)
            rows.append({{fields[0], i},
                         {fields[1], u"مشتری %1"_s.arg(i)},
                         {fields[2], 1000.0 + i},
                         {fields[3], double(i % 977)}});
        it = made.insert(count, rows);
    }
    return *it;
}

// Two text columns and two number columns with their sums in the footer.
QList<GridColumn> numberColumns()
{
    GridColumn id, name;
    id.field = fields[0];
    name.field = fields[1];
    return {id, name, buildNumberGridColumn(fields[2], u"Amount"_s, false),
            buildNumberGridColumn(fields[3], u"Paid"_s, false)};
}

// The same with a row-actions column (two buttons, the check box, the row count) in front, as
// the list screens have it.
QList<GridColumn> columnsWithActions()
{
    return QList<GridColumn> {buildRowActionsGridColumn(GridRowAction::View | GridRowAction::Edit)}
    + numberColumns();
}

void BM_GridAppendFiltered(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QList<GridRowData> &rows = rowsOf(count);
    QList<QList<GridRowData>> pages;
    for (int from = 0; from < count; from += 100)
        pages.append(rows.mid(from, 100));
    for (auto _ : state) {
        DataGrid grid;
        grid.setColumns(columnsWithActions());
        grid.model()->setFilter(
            [](const GridRowData &row) { return row.value(u"id"_s).toInt() % 3 != 0; });
        for (const QList<GridRowData> &page : std::as_const(pages))
            grid.model()->appendRows(page);
        benchmark::DoNotOptimize(grid.model()->sum(4));
    }
    state.counters["per_row"]
        = benchmark::Counter(double(count) * double(state.iterations()),
                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GridAppendFiltered)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Shows the widget and paints it once into an image, as the first frame on screen is painted.
void paintOnce(QWidget *widget)
{
    widget->resize(1280, 800);
    widget->show();
    QCoreApplication::sendPostedEvents();
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

// The timed part of a first paint starts and stops a timer: Google Benchmark's own clock in the
// benchmarks of one side, a clock of the caller's where both sides are timed in turns.
struct StateTimer
{
    benchmark::State &state;
    void start() { state.ResumeTiming(); }
    void stop() { state.PauseTiming(); }
};

struct TurnTimer
{
    using Clock = std::chrono::steady_clock;
    Clock::duration total {};
    Clock::time_point startedAt;
    void start() { startedAt = Clock::now(); }
    void stop() { total += Clock::now() - startedAt; }
};

// `timeSetRows`: false when the rows are in the model before the clock starts (as after the
// grid's pages were appended), true when setting them, with the filter pass and the sums over
// all of them, is timed too.
template<typename Timer>
void gridFirstPaint(Timer &timer, const QList<GridRowData> &rows, bool timeSetRows)
{
    auto grid = std::make_unique<DataGrid>();
    grid->setColumns(numberColumns());
    if (timeSetRows)
        timer.start();
    grid->model()->setRows(rows);
    if (!timeSetRows)
        timer.start();
    paintOnce(grid.get());
    timer.stop();
    // Ending the grid cancels its sums; no worker goes on past its next 256 rows. (Waiting for
    // the global pool here would end its idle threads too, which the painter fills large areas
    // with, and the next paint of either side would pay for starting them again.)
    grid.reset();
    QCoreApplication::processEvents();
}

// The floor: the cells' text straight from the rows, nothing else.
class BareModel : public QAbstractTableModel
{
public:
    explicit BareModel(const QList<GridRowData> &rows)
        : m_rows(rows)
    {
    }
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex & = {}) const override { return int(fields.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return m_rows.at(index.row()).value(fields.at(index.column())).toString();
    }

private:
    QList<GridRowData> m_rows;
};

template<typename Timer>
void bareTableFirstPaint(Timer &timer, const QList<GridRowData> &rows, bool timeSetRows)
{
    auto view = std::make_unique<QTableView>();
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(36);
    auto model = std::make_unique<BareModel>(rows);
    if (timeSetRows)
        timer.start();
    view->setModel(model.get());
    for (int column = 0; column < model->columnCount(); ++column)
        view->horizontalHeader()->resizeSection(column, 200);
    if (!timeSetRows)
        timer.start();
    paintOnce(view.get());
    timer.stop();
    view.reset();
    model.reset();
    QCoreApplication::processEvents();
}

// One side alone, timed by Google Benchmark's clock. The second argument: 1 when setting the
// rows is timed too.
template<typename Paint> void paintAlone(benchmark::State &state, Paint paint)
{
    const QList<GridRowData> &rows = rowsOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        StateTimer timer {state};
        paint(timer, rows, state.range(1) != 0);
        state.ResumeTiming();
    }
}

void BM_GridFirstPaint(benchmark::State &state)
{
    paintAlone(state, [](StateTimer &timer, const QList<GridRowData> &rows, bool timeSetRows) {
        gridFirstPaint(timer, rows, timeSetRows);
    });
}
BENCHMARK(BM_GridFirstPaint)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_BareTableFirstPaint(benchmark::State &state)
{
    paintAlone(state, [](StateTimer &timer, const QList<GridRowData> &rows, bool timeSetRows) {
        bareTableFirstPaint(timer, rows, timeSetRows);
    });
}
BENCHMARK(BM_BareTableFirstPaint)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Both sides painted in turns within one loop, each first every other time, so that both meet
// the same swings of the machine's speed.
void BM_FirstPaintInTurns(benchmark::State &state)
{
    const QList<GridRowData> &rows = rowsOf(int(state.range(0)));
    const bool timeSetRows = state.range(1) != 0;
    TurnTimer grid, bare;
    bool gridFirst = true;
    for (auto _ : state) {
        const auto before = grid.total + bare.total;
        if (gridFirst) {
            gridFirstPaint(grid, rows, timeSetRows);
            bareTableFirstPaint(bare, rows, timeSetRows);
        } else {
            bareTableFirstPaint(bare, rows, timeSetRows);
            gridFirstPaint(grid, rows, timeSetRows);
        }
        gridFirst = !gridFirst;
        state.SetIterationTime(
            std::chrono::duration<double>(grid.total + bare.total - before).count());
    }
    const auto perIteration = [&state](TurnTimer::Clock::duration d) {
        return std::chrono::duration<double>(d).count() / double(state.iterations());
    };
    state.counters["turn_ours"] = perIteration(grid.total);
    state.counters["turn_floor"] = perIteration(bare.total);
}
BENCHMARK(BM_FirstPaintInTurns)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns at every window shown.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "default.warning=false");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(currentProfile().textDirection);
    benchmark::Initialize(&argc, argv);
    kv::bench::MedianRatios reporter({{"BM_GridFirstPaint", "BM_BareTableFirstPaint"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
