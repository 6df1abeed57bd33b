#pragma once

// What the benchmarks of the screens share: a database folder for the run, the local road
// without the server, a page scope with its window, the event loop turned until a test holds,
// the per-row counter, two clocks for timing in turns, a watch of the event loop's longest
// stall, a sample catalogue, and the main of a program with widgets.

#include "median_ratios.h"
#include "sample_products.h"

#include "api/api_environment.h"
#include "core/app_settings.h"
#include "core/app_settings_file.h"
#include "core/app_settings_providers.h"
#include "features/feature_pages.h"
#include "localdb/local_database.h"
#include "localdb/stores/product_catalog.h"
#include "models/connection_state.h"
#include "platform/state/provider_container.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <vector>

namespace kv::bench {

// The folder of the run's local database.
inline QTemporaryDir &benchFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// Both work mode without the server: every list from the local copy.
inline void useLocalRoad()
{
    apiEnvironment().workMode = [] { return WorkMode::Both; };
    connectionState().serverReachable.setValue(false);
}

// Turns the event loop until the test holds; false after the time ran out.
inline bool waitFor(const std::function<bool()> &test, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!test()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// "per_row": the time of an iteration over its rows; flat across sizes when the work is linear.
inline void perRow(benchmark::State &state, int rows)
{
    state.counters["per_row"] = benchmark::Counter(
        double(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A page's provider scope over preferences of its own, and a shown window of 1280 × 760 that
// holds the page in a vertical layout.
struct PageScope
{
    QTemporaryDir prefs;
    AppSettings settings {loadPreferencesSafely(prefs.path())};
    ProviderContainer scope;
    QWidget window;

    explicit PageScope(FeatureServices services = {})
    {
        scope.overrideWith(preferencesStoreProvider,
                           [store = settings.storePtr()](Ref) { return store; });
        services.contactServer = false;
        scope.overrideWithValue(featureServicesProvider, services);
        window.resize(1280, 760);
        new QVBoxLayout(&window);
        window.show();
    }

    PageContext context() { return {&scope, nullptr, {}, &window}; }
    void add(QWidget *page) { window.layout()->addWidget(page); }
};

// A clock of the caller's, for two sides timed in turns within one loop: each side adds up its
// own time, and the loop reports both as "turn_ours" and "turn_floor" (see median_ratios.h).
struct TurnTimer
{
    using Clock = std::chrono::steady_clock;
    Clock::duration total {};
    Clock::time_point startedAt;
    void start() { startedAt = Clock::now(); }
    void stop() { total += Clock::now() - startedAt; }
    double seconds() const { return std::chrono::duration<double>(total).count(); }
};

// Sets an iteration's time (under UseManualTime) to what both clocks took in it, and at the
// end the two counters per iteration. Which side goes first changes at every iteration, and
// from one repetition to the next.
struct Turns
{
    TurnTimer ours, floor;
    bool oursFirst = flip();
    double before = 0;

    void beginIteration() { before = ours.seconds() + floor.seconds(); }
    void endIteration(benchmark::State &state)
    {
        state.SetIterationTime(ours.seconds() + floor.seconds() - before);
        oursFirst = flip();
    }
    static bool flip()
    {
        static bool next = false;
        next = !next;
        return next;
    }
    void report(benchmark::State &state) const
    {
        const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["turn_ours"] = ours.seconds() / n;
        state.counters["turn_floor"] = floor.seconds() / n;
    }
};

// The interface thread's own processor time, so that a stall can be told from the machine
// giving the processor to others meanwhile.
inline qint64 threadCpuNs()
{
#ifdef Q_OS_UNIX
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
#else
    return 0;
#endif
}

// The longest time between two turns of the event loop while the work runs: a timer of 0 ms
// notes each turn.
struct StallWatch
{
    QTimer ticker;
    QElapsedTimer clock;
    qint64 lastNs = 0;
    qint64 lastCpuNs = 0;
    qint64 longestNs = 0;
    qint64 longestCpuNs = 0;

    StallWatch()
    {
        ticker.setInterval(0);
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        longestNs = longestCpuNs = 0;
        clock.start();
        lastNs = 0;
        lastCpuNs = threadCpuNs();
        ticker.start();
    }
    void note()
    {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        longestNs = std::max(longestNs, now - lastNs);
        longestCpuNs = std::max(longestCpuNs, cpu - lastCpuNs);
        lastNs = now;
        lastCpuNs = cpu;
    }
    // The longest stall in seconds, the time from the last turn to the work's end included.
    double stop()
    {
        note();
        ticker.stop();
        return double(longestNs) / 1e9;
    }
    double longestCpu() const { return double(longestCpuNs) / 1e9; }
};

inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The local road, and the catalogue of the run's database holding exactly `count` sample
// products.
inline void storeSampleProducts(int count)
{
    static int stored = 0;
    useLocalRoad();
    settingValues().showNegativeProduct = true;
    if (stored == count)
        return;
    openDatabaseInstance(benchFolder().path(), localCollectionSchemas());
    ProductCatalog catalog;
    catalog.clear();
    QList<Product> rows;
    rows.reserve(count);
    for (int id = 1; id <= count; ++id)
        rows << sampleProduct(id);
    catalog.save(rows);
    stored = count;
}

// The main of a benchmark program with widgets: the benchmarks, then the ratios of the pairs.
inline int runWidgetBenchmarks(int argc, char **argv,
                               std::initializer_list<MedianRatios::Pair> pairs)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianRatios reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    closeLocalDatabase();
    return 0;
}

} // namespace kv::bench
