// The grid's multi-word search over 1 000, 10 000 and 100 000 rows of Persian and Latin
// names, beside the floor of the same test: QString::contains without regard to letter case,
// as the matcher compares, for every word. "perCall" splits the search again for every row;
// "matcher" splits it once. The report ends with the ratios of the medians.

#include "core/text_search.h"

#include "median_ratios.h"

#include <QRandomGenerator>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr int largest = 100'000;

const QStringList &allRows()
{
    // Built once, on the first call, which each benchmark makes before its timed loop. The fixed
    // seed gives the same rows in every run, so the sides search identical text.
    static const QStringList list = [] {
        const QStringList words = {u"سیب"_s,   u"قرمز"_s,   u"درشت"_s,  u"زرد"_s,     u"پرتقال"_s,
                                   u"شیرین"_s, u"ایرانی"_s, u"بسته"_s,  u"کیلویی"_s,  u"تازه"_s,
                                   u"خرما"_s,  u"انار"_s,   u"ممتاز"_s, u"صادراتی"_s, u"Apple"_s};
        QRandomGenerator random(42);
        QStringList out;
        out.reserve(largest);
        for (int i = 0; i < largest; ++i) {
            QStringList name;
            // bounded(4) yields 0 to 3, so a name has two to five words, and the same word may
            // come twice.
            const int length = 2 + int(random.bounded(4));
            for (int w = 0; w < length; ++w)
                name << words[int(random.bounded(qsizetype(words.size())))];
            name << QString::number(i);
            out << name.join(u' ');
        }
        return out;
    }();
    return list;
}

QStringList rows(const benchmark::State &state)
{
    // Smaller sizes are prefixes of the same list: the 1 000 rows are also the first of the 10
    // 000. A size above largest would be cut to it without notice.
    return allRows().mid(0, state.range(0));
}

const QString oneWord = u"apple"_s; // "Apple" in the rows: found only without letter case
const QString twoWords = u"سیب apple"_s;
// Six different words, while a row holds at most five and a number, so no row matches. This case
// times how quickly a row is rejected.
const QString sixWords = u"سیب قرمز درشت زرد تازه apple"_s;

void floor(benchmark::State &state, const QString &search)
{
    const QStringList data = rows(state);
    // Split before the timed loop, so the floor pays for the containment tests alone.
    const QStringList words = search.split(u' ');
    for (auto _ : state) {
        int hits = 0;
        for (const QString &row : data) {
            bool all = true;
            // Once a word is missing, && skips the remaining contains calls. For "سیب apple", a
            // row without سیب costs one text scan, not two.
            for (const QString &w : words)
                all = all && row.contains(w, Qt::CaseInsensitive);
            hits += all ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    // Counts rows rather than passes, so the reported rate is rows per second and can be compared
    // across sizes.
    state.SetItemsProcessed(state.iterations() * data.size());
}

void perCall(benchmark::State &state, const QString &search)
{
    const QStringList data = rows(state);
    for (auto _ : state) {
        int hits = 0;
        // The whole search text goes in with every row, so work on the words is repeated up to 100
        // 000 times a pass.
        for (const QString &row : data)
            hits += kv::matchGridMultiWordFilter(search, row) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * data.size());
}

void matcher(benchmark::State &state, const QString &search)
{
    const QStringList data = rows(state);
    for (auto _ : state) {
        // Made inside the timed loop, so each pass includes one split, spread over all its rows.
        const kv::MultiWordMatcher m(search);
        int hits = 0;
        for (const QString &row : data)
            hits += m.matches(row) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * data.size());
}

// Each Arg becomes state.range(0), which rows() takes as the number of rows.
void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1'000)->Arg(10'000)->Arg(largest)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(floor, one, oneWord)->Name("oneWord/floor")->Apply(sizes);
BENCHMARK_CAPTURE(perCall, one, oneWord)->Name("oneWord/perCall")->Apply(sizes);
BENCHMARK_CAPTURE(matcher, one, oneWord)->Name("oneWord/matcher")->Apply(sizes);
BENCHMARK_CAPTURE(floor, two, twoWords)->Name("twoWords/floor")->Apply(sizes);
BENCHMARK_CAPTURE(perCall, two, twoWords)->Name("twoWords/perCall")->Apply(sizes);
BENCHMARK_CAPTURE(matcher, two, twoWords)->Name("twoWords/matcher")->Apply(sizes);
// Six words run without perCall, so only the matcher can be compared with the floor here.
BENCHMARK_CAPTURE(floor, six, sixWords)->Name("sixWords/floor")->Apply(sizes);
BENCHMARK_CAPTURE(matcher, six, sixWords)->Name("sixWords/matcher")->Apply(sizes);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The pairs use the second part of the names given above, as in "oneWord/matcher" and
    // "oneWord/floor"; a renamed benchmark needs its pair changed too.
    kv::bench::MedianRatios reporter({{"matcher", "floor"}, {"perCall", "floor"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
