// The first page of a product search through the paged product list over 100 000 products:
// three letters in the Both work mode (the catalogue's filter, sort and page; repeated, it
// reads the listing the catalogue keeps for the last filter), then in turn with no search at
// all, so that each is a first page, and two letters in the Online mode (the search among the products already loaded), each beside a bare loop
// that applies the same containment test to the same products and cuts the same page. The
// report ends with the ratios of the medians (run with --benchmark_repetitions=5).

#include "median_ratios.h"

#include "api/api_environment.h"
#include "core/app_settings.h"
#include "features/products/product_paged_notifier.h"
#include "localdb/stores/product_catalog.h"
#include "models/connection_state.h"

#include <QCoreApplication>
#include <algorithm>
#include <QCoroTask>
#include <QRandomGenerator>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

constexpr int catalogueSize = 100'000;
constexpr int pageSize = 50;
const QString threeLetters = u"سیب"_s;
const QString twoLetters = u"ان"_s; // "انار", "ایرانی" and the like

WorkMode g_mode = WorkMode::Both;

// Names of two to five words; each word stands in about a fifth of them.
const QList<Product> &products()
{
    static const QList<Product> made = [] {
        const QStringList words = {u"سیب"_s,   u"قرمز"_s,   u"درشت"_s,  u"زرد"_s,     u"پرتقال"_s,
                                   u"شیرین"_s, u"ایرانی"_s, u"بسته"_s,  u"کیلویی"_s,  u"تازه"_s,
                                   u"خرما"_s,  u"انار"_s,   u"ممتاز"_s, u"صادراتی"_s, u"Apple"_s};
        QRandomGenerator random(42);
        QList<Product> out;
        out.reserve(catalogueSize);
        for (int id = 1; id <= catalogueSize; ++id) {
            QStringList name;
            const int length = 2 + int(random.bounded(4));
            for (int w = 0; w < length; ++w)
                name << words[int(random.bounded(qsizetype(words.size())))];
            Product p = createProductWith(id, name.join(u' '));
            p.code = u"C"_s + QString::number(id);
            p.barcode = u"62%1"_s.arg(id, 10, 10, QChar(u'0'));
            p.value = 1;
            p.units = {createProductUnit({.id = id * 2, .name = u"عدد"_s, .ratio = 1})};
            out << p;
        }
        return out;
    }();
    return made;
}

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    apiEnvironment().workMode = [] { return g_mode; };
    connectionState().serverReachable.setValue(false);
    settingValues().productListSort = 1; // id
    settingValues().showNegativeProduct = true;
    ProductCatalog catalog;
    catalog.clear();
    catalog.save(products());
}

// The page the list asks for, through the notifier as the list page and the pickers ask.
void oursBoth(benchmark::State &state)
{
    setUp();
    g_mode = WorkMode::Both;
    FilterHolder<ProductListFilter> filter;
    ProductPagedNotifier list(&filter);
    for (auto _ : state) {
        filter.value.contain = threeLetters;
        QCoro::waitFor(list.fetchProductPage(1, pageSize));
        benchmark::DoNotOptimize(list.state().records.size());
    }
    if (list.state().records.size() != pageSize)
        state.SkipWithError("not a full page");
}

// One word: the name, else the barcode, else the code contains it, letter case ignored; the
// first page of the matches in catalogue (id) order.
void bareBoth(benchmark::State &state)
{
    setUp();
    const QList<Product> &all = products();
    for (auto _ : state) {
        QList<qsizetype> hits;
        for (qsizetype i = 0; i < all.size(); ++i) {
            const Product &p = all[i];
            if (p.name.contains(threeLetters, Qt::CaseInsensitive)
                || p.barcode.contains(threeLetters, Qt::CaseInsensitive)
                || p.code.contains(threeLetters, Qt::CaseInsensitive))
                hits.append(i);
        }
        QList<Product> page;
        for (qsizetype i = 0; i < qMin<qsizetype>(pageSize, hits.size()); ++i)
            page.append(all[hits[i]]);
        benchmark::DoNotOptimize(page.size());
    }
}

// The first page of the 3-letter search, then of no search, in turn: each a first page, as
// the catalogue keeps the sorted listing of the last filter only.
void oursThenNone(benchmark::State &state)
{
    setUp();
    g_mode = WorkMode::Both;
    FilterHolder<ProductListFilter> filter;
    ProductPagedNotifier list(&filter);
    qsizetype shown = 0;
    for (auto _ : state) {
        filter.value.contain = threeLetters;
        QCoro::waitFor(list.fetchProductPage(1, pageSize));
        shown = list.state().records.size();
        filter.value.contain.clear();
        QCoro::waitFor(list.fetchProductPage(1, pageSize));
        benchmark::DoNotOptimize(list.state().records.size());
    }
    if (shown != pageSize || list.state().records.size() != pageSize)
        state.SkipWithError("not a full page");
}

// The same two pages the bare way: the search's containment test, then every product; each
// sorted by id (the list's order here) and cut to its first page.
void bareThenNone(benchmark::State &state)
{
    setUp();
    const QList<Product> &all = products();
    const auto firstPage = [](QList<const Product *> &kept) {
        std::stable_sort(kept.begin(), kept.end(),
                         [](const Product *a, const Product *b) { return a->id < b->id; });
        QList<Product> page;
        for (qsizetype i = 0; i < qMin<qsizetype>(pageSize, kept.size()); ++i)
            page.append(*kept[i]);
        return page;
    };
    for (auto _ : state) {
        QList<const Product *> hits;
        for (const Product &p : all)
            if (p.name.contains(threeLetters, Qt::CaseInsensitive)
                || p.barcode.contains(threeLetters, Qt::CaseInsensitive)
                || p.code.contains(threeLetters, Qt::CaseInsensitive))
                hits.append(&p);
        benchmark::DoNotOptimize(firstPage(hits).size());
        QList<const Product *> every;
        every.reserve(all.size());
        for (const Product &p : all)
            every.append(&p);
        benchmark::DoNotOptimize(firstPage(every).size());
    }
}

// Every product loaded first (in Both mode, one page of all), then the Online search: more
// matches than a page, so they are shown without asking the server.
void oursOnline(benchmark::State &state)
{
    setUp();
    g_mode = WorkMode::Both;
    FilterHolder<ProductListFilter> filter;
    ProductPagedNotifier list(&filter);
    QCoro::waitFor(list.fetchProductPage(1, catalogueSize));
    g_mode = WorkMode::Online;
    for (auto _ : state) {
        filter.value.contain = twoLetters;
        QCoro::waitFor(list.fetchProductPage(1, pageSize));
        benchmark::DoNotOptimize(list.state().records.size());
    }
    g_mode = WorkMode::Both;
    if (list.loadedProducts().size() != catalogueSize || list.state().records.size() <= pageSize)
        state.SkipWithError("not answered from the loaded products");
}

// The same test of the loaded products (name, name in the profile's digits, code, barcode)
// and the same answer: every match.
void bareOnline(benchmark::State &state)
{
    setUp();
    const QList<Product> &all = products();
    for (auto _ : state) {
        QList<Product> page;
        for (const Product &p : all) {
            if (p.name.contains(twoLetters, Qt::CaseInsensitive)
                || p.name.contains(twoLetters, Qt::CaseInsensitive) // its profile-digit form
                || p.code.contains(twoLetters, Qt::CaseInsensitive)
                || p.barcode.contains(twoLetters, Qt::CaseInsensitive))
                page.append(p);
        }
        benchmark::DoNotOptimize(page.size());
    }
}

} // namespace

BENCHMARK(oursBoth)->Name("both3/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(bareBoth)->Name("both3/bare")->Unit(benchmark::kMillisecond);
BENCHMARK(oursThenNone)->Name("both3ThenNone/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(bareThenNone)->Name("both3ThenNone/bare")->Unit(benchmark::kMillisecond);
BENCHMARK(oursOnline)->Name("online2/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(bareOnline)->Name("online2/bare")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    kv::bench::MedianRatios reporter({{"ours", "bare"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
