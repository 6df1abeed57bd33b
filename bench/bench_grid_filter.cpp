// A report grid's column filter over 100 000 loaded rows: the filter as the grid runs it
// (compiled once, every row tested through the filter list) beside a plain loop applying the
// same test, Contains on a text cell and Greater than on a number cell, to the same rows. The
// ratio of the two is printed beside that floor.
#include "median_ratios.h"
#include "widgets/grid_column_filter.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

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
void BM_PlainLoop(benchmark::State &state)
{
    const QString text = u"99"_s;
    for (auto _ : state) {
        int kept = 0;
        for (const GridRowData &row : rows()) {
            const bool name = row.value(u"customerName"_s).toString().contains(text, Qt::CaseInsensitive);
            kept += name && row.value(u"amount"_s).toDouble() > 3000.0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    kv::bench::MedianRatios reporter({{"BM_ColumnFilter", "BM_PlainLoop"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
