// Scrolling a paged list of 100 000 rows to its end, page by page, as the list view asks for
// the next page when it nears the end of the loaded rows.
#include "widgets/paged_list.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

constexpr int kRows = 100000;

QCoro::Task<ApiResult<QList<int>>> fetchPage(int page, int size)
{
    QList<int> rows;
    rows.reserve(size);
    for (int i = (page - 1) * size; i < std::min(kRows, page * size); ++i)
        rows.append(i);
    co_return ApiResultData<QList<int>>(std::move(rows));
}

void BM_ScrollPagedList(benchmark::State &state)
{
    const int pageSize = int(state.range(0));
    PagedListModel<int> model(
        &fetchPage, [](const int &v) { return QString::number(v); }, pageSize);
    std::int64_t pages = 0;
    for (auto _ : state) {
        model.refresh();
        ++pages;
        while (model.canFetchMore({})) {
            // What the view reads of the rows it shows before it asks for more.
            benchmark::DoNotOptimize(
                model.data(model.index(model.rowCount() - 1), Qt::DisplayRole));
            model.fetchMore({});
            ++pages;
        }
        benchmark::DoNotOptimize(model.recordCount());
    }
    state.counters["time_per_page"] = benchmark::Counter(
        double(pages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rows"] = model.recordCount();
}
BENCHMARK(BM_ScrollPagedList)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
