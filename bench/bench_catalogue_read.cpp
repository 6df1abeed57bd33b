// The catalogue's read after sign-in with 100 000 stored products: the read the preload runs
// (loadCatalogueFromLocalStore, in steps with a turn of the event loop after each), with a
// timer of 0 ms beside it that notes the longest time between two of its turns, the longest
// stall of the event loop; against a bare read of the same rows in one call with the SQLite C
// API, decoded into the same records, which is what the interface would wait for if the read
// did not hand the thread back. Each repetition times both in turns; the report ends with the
// medians of the longest stall and of the bare read, and their ratio (run with
// --benchmark_repetitions=5 on a shared machine).

#include "raw_product.h"
#include "raw_sqlite.h"

#include "features/session_data.h"
#include "localdb/stores/catalogue_stores.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kv;
using namespace kv::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int catalogueSize = 100'000;
constexpr double stallGoalMs = 50;

Product sampleProduct(qint64 id)
{
    Product p = createProductWith(id, u"کالای نمونه %1"_s.arg(id));
    p.code = u"C"_s + QString::number(id);
    p.barcode = u"62%1"_s.arg(id, 10, 10, QChar(u'0'));
    p.price = 1000 + id;
    p.value = double(id % 40);
    p.date = p.updateDate = DateTime(2025, 1, 1).addUSecs(id * 1'000'000);
    p.units = {createProductUnit({.id = id * 2, .name = u"عدد"_s, .ratio = 1, .salePrice = 1000}),
               createProductUnit({.id = id * 2 + 1, .name = u"بسته"_s, .ratio = 12})};
    p.hashTags = {HashTag {1, u"میوه"_s}};
    return p;
}

std::string insertSql(int properties)
{
    std::string sql = "INSERT OR REPLACE INTO \"Products\" VALUES (?";
    for (int i = 0; i < properties; ++i)
        sql += ",?";
    return sql + ")";
}

// The store's database with the products, as the running program has it, and the raw file
// beside it with the same rows.
struct Catalogue
{
    QTemporaryDir dir;
    std::unique_ptr<RawDb> raw;

    Catalogue()
    {
        closeLocalDatabase();
        LocalDatabase &db = openDatabaseInstance(dir.path(), localCollectionSchemas());
        QList<Product> rows;
        for (int i = 1; i <= catalogueSize; ++i)
            rows << sampleProduct(i);
        ProductsLocalService().save(rows);
        raw = std::make_unique<RawDb>(QDir(dir.path()).filePath(u"raw.sqlite"_s), db.connection(),
                                      QStringList {u"Products"_s});
        raw->exec("BEGIN IMMEDIATE");
        sqlite3_stmt *s = raw->prepare(insertSql(69));
        for (const Product &p : std::as_const(rows)) {
            bindProduct(s, p);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        raw->exec("COMMIT");
    }
};

Catalogue &catalogue()
{
    static Catalogue made;
    return made;
}

// Every row in one call: the floor of a read that never lets go of the thread.
qsizetype bareRead()
{
    sqlite3_stmt *s = catalogue().raw->prepare("SELECT * FROM \"Products\"");
    QList<Product> rows;
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.append(readProduct(s));
    sqlite3_reset(s);
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

// The longest time between two turns of the event loop while the read runs, in seconds.
struct StallWatch
{
    QTimer ticker;
    QElapsedTimer clock;
    qint64 lastNs = 0;
    qint64 longestNs = 0;

    StallWatch()
    {
        ticker.setInterval(0);
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        longestNs = 0;
        clock.start();
        lastNs = 0;
        ticker.start();
    }
    void note()
    {
        const qint64 now = clock.nsecsElapsed();
        longestNs = std::max(longestNs, now - lastNs);
        lastNs = now;
    }
    double stop()
    {
        note(); // the time from the last turn to the read's end
        ticker.stop();
        return double(longestNs) / 1e9;
    }
};

std::vector<double> &stalls()
{
    static std::vector<double> seconds;
    return seconds;
}
std::vector<double> &bareReads()
{
    static std::vector<double> seconds;
    return seconds;
}

// The read after sign-in, in steps, timed whole; the longest stall and, in the same
// repetition, the bare read, as counters.
void readOurs(benchmark::State &state)
{
    catalogue();
    StallWatch watch;
    for (auto _ : state) {
        state.PauseTiming();
        ProductCatalog().clear();
        QElapsedTimer bare;
        bare.start();
        if (bareRead() != catalogueSize)
            state.SkipWithError("the bare read missed rows");
        const double bareSeconds = double(bare.nsecsElapsed()) / 1e9;
        watch.start();
        state.ResumeTiming();
        const ApiResult<QString> filled = QCoro::waitFor(loadCatalogueFromLocalStore());
        state.PauseTiming();
        const double stall = watch.stop();
        if (!apiResultHasNoError(filled) || ProductCatalog().count() != catalogueSize)
            state.SkipWithError("the read did not fill the catalogue");
        stalls().push_back(stall);
        bareReads().push_back(bareSeconds);
        state.counters["stall_ms"] = stall * 1e3;
        state.counters["turn_ours"] = stall;
        state.counters["turn_floor"] = bareSeconds;
        state.ResumeTiming();
    }
}

void readFloor(benchmark::State &state)
{
    catalogue();
    for (auto _ : state) {
        if (bareRead() != catalogueSize)
            state.SkipWithError("the bare read missed rows");
    }
}

BENCHMARK(readOurs)->Name("read/ours/100000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readFloor)->Name("read/floor/100000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianRatios reporter({{"ours", "floor"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!stalls().empty()) {
        const double stall = median(stalls()) * 1e3;
        const double bare = median(bareReads()) * 1e3;
        const double longest = *std::max_element(stalls().begin(), stalls().end()) * 1e3;
        std::printf("\nlongest stall of the event loop while the stored catalogue is read, median "
                    "of %zu: %.2f ms (the worst %.2f ms; goal below %.0f ms: %s)\n"
                    "bare read of the same %d rows in one call: %.1f ms\n"
                    "stall / bare read = %.4fx\n",
                    stalls().size(), stall, longest, stallGoalMs,
                    longest < stallGoalMs ? "met" : "NOT MET", catalogueSize, bare, stall / bare);
    }
    closeLocalDatabase();
    return 0;
}
