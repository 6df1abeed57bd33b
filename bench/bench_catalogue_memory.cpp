// The catalogue's memory: 100 000 sample products put into the process's product catalogue the
// two ways the program fills it, from the server's answers (pages of 1 000 as JSON text, parsed
// and read by the product reader, as the product cache does) and from the local copy (read in
// steps, as the fill after sign-in does), each beside the same rows kept as a plain struct of
// the fields the sample products carry (id, name, code, barcode, price, stock and the unit's
// id, name, ratio and price). Reports, per product, the heap the kept rows hold (what the
// allocator handed out and was not given back) and the growth of the resident set, then the
// ratios of the catalogue to the plain struct.
//
//     ./bench_catalogue_memory

#include "sample_products.h"

#include "localdb/local_database.h"
#include "localdb/stores/catalogue_stores.h"
#include "localdb/stores/product_catalog.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <map>
#include <string>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::bench;

namespace {

constexpr int catalogueSize = 100'000;
constexpr int pageRows = 1000;

struct PlainUnit
{
    qint64 id = 0;
    QString name;
    double ratio = 1;
    double salePrice = 0;
};

struct PlainProduct
{
    qint64 id = 0;
    QString name;
    QString code;
    QString barcode;
    double price = 0;
    double value = 0;
    QList<PlainUnit> units;
};

PlainProduct plainOf(const Product &p)
{
    PlainProduct plain {p.id, p.name, p.code, p.barcode, p.price, p.value, {}};
    plain.units.reserve(p.units.size());
    for (const ProductUnit &u : p.units)
        plain.units.append({u.id, u.name, u.ratio, u.salePrice});
    return plain;
}

qint64 residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// A page of the server's answer as the client receives it: the products' JSON text.
QByteArray answerPage(int first)
{
    QJsonArray page;
    for (int id = first; id < first + pageRows && id <= catalogueSize; ++id)
        page.append(writeProductJson(sampleProduct(id)).toObject());
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// The rows of the page read as the product cache reads them.
QList<Product> readPage(const QByteArray &text)
{
    const QJsonArray list = QJsonDocument::fromJson(text).array();
    QList<Product> rows;
    rows.reserve(list.size());
    for (const QJsonValue &v : list)
        rows.append(*productFromJson(v.toObject()));
    return rows;
}

// The local copy holding the sample catalogue, written once.
void storeLocalCopy()
{
    static bool stored = false;
    if (stored)
        return;
    static QTemporaryDir folder;
    openDatabaseInstance(folder.path(), localCollectionSchemas());
    const ProductsLocalService local;
    for (int first = 1; first <= catalogueSize; first += pageRows) {
        QList<Product> rows;
        for (int id = first; id < first + pageRows; ++id)
            rows << sampleProduct(id);
        local.save(rows);
    }
    stored = true;
}

// Every step of the local copy's read, as the fill after sign-in reads it.
template<typename Keep> void readLocalCopy(Keep keep)
{
    const ProductsLocalService local;
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        const ApiResult<QList<Product>> step
            = local.readStepAfter(after, pageRows, QDeadlineTimer::Forever);
        if (!step.data() || step.data()->isEmpty())
            return;
        keep(*step.data());
        after = step.data()->constLast().id;
    }
}

struct Figures
{
    double heap = 0; // bytes a product
    double resident = 0;
};
std::map<std::string, Figures> g_figures;

// Measures what `fill` leaves held, per product, with the heap's free memory given back first.
template<typename Fill> void measure(benchmark::State &state, const std::string &name, Fill fill)
{
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 heap = heapInUse();
        const qint64 resident = residentBytes();
        fill();
        const Figures f {double(heapInUse() - heap) / catalogueSize,
                         double(residentBytes() - resident) / catalogueSize};
        g_figures[name] = f;
        state.counters["heap_per_product"] = f.heap;
        state.counters["rss_per_product"] = f.resident;
        state.PauseTiming();
        ProductCatalog().clear();
        malloc_trim(0);
        state.ResumeTiming();
    }
}

void catalogueFromJson(benchmark::State &state)
{
    ProductCatalog().clear();
    measure(state, "json/catalogue", [] {
        const ProductCatalog catalog;
        catalog.reserve(catalogueSize);
        for (int first = 1; first <= catalogueSize; first += pageRows)
            catalog.save(readPage(answerPage(first)));
        // The desk's barcode index is part of what the catalogue holds.
        benchmark::DoNotOptimize(catalog.findByBarcode(sampleBarcode(1)));
    });
}

QList<PlainProduct> *g_plain = nullptr;

void plainFromJson(benchmark::State &state)
{
    measure(state, "json/plain", [] {
        static QList<PlainProduct> plain;
        plain.clear();
        plain.squeeze();
        plain.reserve(catalogueSize);
        for (int first = 1; first <= catalogueSize; first += pageRows)
            for (const Product &p : readPage(answerPage(first)))
                plain.append(plainOf(p));
        g_plain = &plain;
    });
    g_plain->clear();
    g_plain->squeeze();
}

void catalogueFromLocal(benchmark::State &state)
{
    storeLocalCopy();
    ProductCatalog().clear();
    measure(state, "local/catalogue", [] {
        const ProductCatalog catalog;
        catalog.reserve(catalogueSize);
        readLocalCopy([&](const QList<Product> &rows) { catalog.save(rows); });
        benchmark::DoNotOptimize(catalog.findByBarcode(sampleBarcode(1)));
    });
}

void plainFromLocal(benchmark::State &state)
{
    storeLocalCopy();
    measure(state, "local/plain", [] {
        static QList<PlainProduct> plain;
        plain.clear();
        plain.squeeze();
        plain.reserve(catalogueSize);
        readLocalCopy([&](const QList<Product> &rows) {
            for (const Product &p : rows)
                plain.append(plainOf(p));
        });
        g_plain = &plain;
    });
    g_plain->clear();
    g_plain->squeeze();
}

} // namespace

BENCHMARK(plainFromJson)->Name("json/plain")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(catalogueFromJson)->Name("json/catalogue")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(plainFromLocal)->Name("local/plain")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(catalogueFromLocal)
    ->Name("local/catalogue")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nMemory a product, the catalogue / the plain struct of the same rows:\n");
    for (const char *road : {"json", "local"}) {
        const auto ours = g_figures.find(std::string(road) + "/catalogue");
        const auto plain = g_figures.find(std::string(road) + "/plain");
        if (ours == g_figures.end() || plain == g_figures.end())
            continue;
        std::printf("  %-6s heap %7.0f / %5.0f B = %.2fx   resident %7.0f / %5.0f B = %.2fx\n",
                    road, ours->second.heap, plain->second.heap,
                    ours->second.heap / plain->second.heap, ours->second.resident,
                    plain->second.resident, ours->second.resident / plain->second.resident);
    }
    closeLocalDatabase();
    return 0;
}
