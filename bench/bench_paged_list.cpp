// Scrolling a paged list to its end, page by page, as the list view asks for the next page
// when it nears the end of the loaded rows, at 1 000, 10 000 and 100 000 rows. The loader
// pages by key (after the last record), as the stores' keyset pages do, and answers at once,
// so the figure is the list's own cost; time per row stays flat when appending is linear.
#include "widgets/paged_list.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

int g_rows = 0;

QCoro::Task<ApiResult<QList<int>>> fetchAfter(PagedListRequest<int> request)
{
    QList<int> rows;
    rows.reserve(request.pageSize);
    for (int i = request.last ? *request.last + 1 : 0;
         i < g_rows && rows.size() < request.pageSize; ++i)
        rows.append(i);
    co_return ApiResultData<QList<int>>(std::move(rows));
}

void BM_ScrollPagedList(benchmark::State &state)
{
    g_rows = int(state.range(0));
    PagedListModel<int> model(&fetchAfter);
    model.setPageSize(int(state.range(1)));
    model.setTextOf([](const int &v) { return QString::number(v); });
    for (auto _ : state) {
        model.refresh();
        while (model.canFetchMore({})) {
            // What the view reads of the rows it shows before it asks for more.
            benchmark::DoNotOptimize(
                model.data(model.index(model.rowCount() - 1), Qt::DisplayRole));
            model.fetchMore({});
        }
        benchmark::DoNotOptimize(model.recordCount());
    }
    state.counters["per_row"] = benchmark::Counter(double(g_rows) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate
                                                       | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollPagedList)
    ->ArgsProduct({{1000, 10000, 100000}, {20, 50}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
