// The account picker's local answer: 10 000 accounts loaded (ten pages of 1 000), then a search of
// three letters that the loaded rows answer, without the repository:
//   BM_PickerLocalSearch  the picker's first page for the text, as a form asks it (its zero-length
//                         turn of the event loop included), until its state holds the matches
//   BM_PlainContains      the floor: a loop over the same names keeping those that contain the
//                         text, letter case ignored
// The ratio is printed beside the floor.
#include "features/finance/accounts/account_picker.h"
#include "median_ratios.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

constexpr int total = 10000;
constexpr int pageSize = 1000;
const QString searched = u"CAB"_s; // one account in ten holds "Cab"

const QList<Account> &accounts()
{
    static const QList<Account> made = [] {
        QList<Account> out;
        out.reserve(total);
        for (int i = 1; i <= total; ++i) {
            Account a;
            a.id = 1103000000 + i;
            a.refID = i;
            a.refTable = TransType::Customer;
            a.name = i % 10 == 0 ? u"Cab Traders %1"_s.arg(i)
                : i % 3 == 0     ? u"حساب فروشگاه %1"_s.arg(i)
                                 : u"Corner shop %1"_s.arg(i);
            out.append(a);
        }
        return out;
    }();
    return made;
}

PickerCalls<Account, AccountListFilter> pagedCalls()
{
    PickerCalls<Account, AccountListFilter> calls;
    calls.list = [](AccountListFilter filter) -> QCoro::Task<ApiResult<QList<Account>>> {
        co_return ApiResultData<QList<Account>>(
            accounts().mid((filter.page - 1) * filter.take, filter.take));
    };
    return calls;
}

void BM_PickerLocalSearch(benchmark::State &state)
{
    AccountPickerNotifier picker;
    picker.setRepository(pagedCalls());
    for (int page = 1; page <= total / pageSize; ++page)
        QCoro::waitFor(picker.fetchPage(page, pageSize));
    if (picker.loadedItems().size() != total)
        state.SkipWithError("accounts not loaded");
    for (auto _ : state) {
        picker.filter().contain = searched;
        QCoro::waitFor(picker.fetchPage(1, 20));
        benchmark::DoNotOptimize(picker.state().items.size());
        if (picker.state().items.size() != total / 10)
            state.SkipWithError("wrong matches");
        // The next search starts from the whole list again, as clearing the field does.
        state.PauseTiming();
        picker.filter().contain.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PickerLocalSearch)->Unit(benchmark::kMicrosecond);

void BM_PlainContains(benchmark::State &state)
{
    QStringList names;
    for (const Account &a : accounts())
        names.append(a.name);
    for (auto _ : state) {
        QList<qsizetype> kept;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names.at(i).contains(searched, Qt::CaseInsensitive))
                kept.append(i);
        benchmark::DoNotOptimize(kept.size());
        if (kept.size() != total / 10)
            state.SkipWithError("wrong matches");
    }
}
BENCHMARK(BM_PlainContains)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    kv::bench::MedianRatios reporter({{"BM_PickerLocalSearch", "BM_PlainContains"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
