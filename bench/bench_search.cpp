// The grid's multi-word search over many rows of Persian names, against a plain
// QString::contains loop over the same rows.

#include "core/text_search.h"

#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowCount = 100'000;

const QStringList &rows()
{
    static const QStringList list = [] {
        const QStringList words = {u"سیب"_s,   u"قرمز"_s,   u"درشت"_s,  u"زرد"_s,     u"پرتقال"_s,
                                   u"شیرین"_s, u"ایرانی"_s, u"بسته"_s,  u"کیلویی"_s,  u"تازه"_s,
                                   u"خرما"_s,  u"انار"_s,   u"ممتاز"_s, u"صادراتی"_s, u"Apple"_s};
        QRandomGenerator random(42);
        QStringList out;
        out.reserve(rowCount);
        for (int i = 0; i < rowCount; ++i) {
            QStringList name;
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

void plainContains(benchmark::State &state)
{
    const QStringList &data = rows();
    const QString word = u"قرمز"_s;
    for (auto _ : state) {
        int hits = 0;
        for (const QString &row : data)
            hits += row.contains(word) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * data.size());
}

void multiWordPerCall(benchmark::State &state, const QString &search)
{
    const QStringList &data = rows();
    for (auto _ : state) {
        int hits = 0;
        for (const QString &row : data)
            hits += kv::matchGridMultiWordFilter(search, row) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * data.size());
}

void multiWordMatcher(benchmark::State &state, const QString &search)
{
    const QStringList &data = rows();
    for (auto _ : state) {
        const kv::MultiWordMatcher matcher(search);
        int hits = 0;
        for (const QString &row : data)
            hits += matcher.matches(row) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * data.size());
}

void oneWordPerCall(benchmark::State &state)
{
    multiWordPerCall(state, u"قرمز"_s);
}
void twoWordsPerCall(benchmark::State &state)
{
    multiWordPerCall(state, u"سیب قرمز"_s);
}
void twoWordsMatcher(benchmark::State &state)
{
    multiWordMatcher(state, u"سیب قرمز"_s);
}
void sixWordsMatcher(benchmark::State &state)
{
    multiWordMatcher(state, u"سیب قرمز درشت زرد تازه انار"_s);
}

} // namespace

BENCHMARK(plainContains)->Unit(benchmark::kMillisecond);
BENCHMARK(oneWordPerCall)->Unit(benchmark::kMillisecond);
BENCHMARK(twoWordsPerCall)->Unit(benchmark::kMillisecond);
BENCHMARK(twoWordsMatcher)->Unit(benchmark::kMillisecond);
BENCHMARK(sixWordsMatcher)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
