// The catalogue's read after sign-in with 100 000 stored products: the read the preload runs
// (loadCatalogueFromLocalStore, in steps with a turn of the event loop after each), with a
// timer of 0 ms beside it that notes the longest time between two of its turns, the longest
// stall of the event loop; against a bare read of the same rows in one call with the SQLite C
// API, decoded into the same records, which is what the interface would wait for if the read
// did not hand the thread back. Each repetition times both in turns; the report ends with the
// medians of the longest stall and of the bare read, and their ratio (run with
// --benchmark_repetitions=5 on a shared machine). Beside each stall in real time stands the
// interface thread's processor time within it: on a busy machine the difference is the time
// the system gave the processor to others.
//
// Then the whole sign-in as the program runs it, with the same watch: the program started as
// main starts it on the same database, the development server holding as many products, from
// the sign-in's start until its preload has finished, the cache pass it starts (no changes,
// then the completeness check) is over and the home page is shown.

#include "raw_product.h"
#include "raw_sqlite.h"

#include "../tests/app/start_options_fixture.h"
#include "../tests/support/peer_credential.h"
#include "../tests/support/peer_server.h"
#include "api/session.h"
#include "api/sign_in.h"
#include "app/main_window.h"
#include "features/home/home_page.h"
#include "features/session_data.h"
#include "localdb/stores/catalogue_stores.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <malloc.h>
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
    // A run of the program closes the database when it ends.
    if (!hasLocalDatabase())
        openDatabaseInstance(made.dir.path(), localCollectionSchemas());
    return made;
}

test::PeerServer *g_peer = nullptr;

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

// Merges the small blocks freed before the timed work. Each repetition here frees 100 000
// products just before it (the catalogue emptied, the bare read's rows), which a sign-in does
// not; the first allocation after such a free made glibc merge them all at once, a stall of
// 30 to 50 ms that belongs to the benchmark's own set-up. glibc merges them whenever a malloc
// option is set: this sets the one it has already to its own value.
void settleHeap()
{
#ifdef M_MXFAST
    mallopt(M_MXFAST, int(64 * sizeof(size_t) / 4));
#endif
}

// The interface thread's own processor time, so that a stall can be told from the machine
// giving the processor to others meanwhile.
qint64 threadCpuNs()
{
#ifdef Q_OS_UNIX
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
#else
    return 0;
#endif
}

// The longest time between two turns of the event loop while the work runs, in seconds, in
// real time and in the interface thread's processor time.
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
    double stop()
    {
        note(); // the time from the last turn to the work's end
        ticker.stop();
        return double(longestNs) / 1e9;
    }
    double longestCpu() const { return double(longestCpuNs) / 1e9; }
};

std::vector<double> &stalls()
{
    static std::vector<double> seconds;
    return seconds;
}
std::vector<double> &signInStalls()
{
    static std::vector<double> seconds;
    return seconds;
}
std::vector<double> &cpuStalls()
{
    static std::vector<double> seconds;
    return seconds;
}
std::vector<double> &signInCpuStalls()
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
        settleHeap();
        watch.start();
        state.ResumeTiming();
        const ApiResult<QString> filled = QCoro::waitFor(loadCatalogueFromLocalStore());
        state.PauseTiming();
        const double stall = watch.stop();
        if (!apiResultHasNoError(filled) || ProductCatalog().count() != catalogueSize)
            state.SkipWithError("the read did not fill the catalogue");
        stalls().push_back(stall);
        cpuStalls().push_back(watch.longestCpu());
        bareReads().push_back(bareSeconds);
        state.counters["stall_ms"] = stall * 1e3;
        state.counters["stall_cpu_ms"] = watch.longestCpu() * 1e3;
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

// Turns the event loop until the condition holds; false when the time ran out first.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void signInOurs(benchmark::State &state)
{
    if (!g_peer) {
        state.SkipWithError("the development server did not start");
        return;
    }
    const QString folder = catalogue().dir.path();
    SignInConfirmations agree;
    agree.serverChange = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
    agree.clearLocalData = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
    StallWatch watch;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir prefs;
        {
            AppSettings settings = loadPreferencesSafely(prefs.path());
            settings.writeInt(u"workMode"_s, 0);
            settings.writeString(u"userName"_s, u"admin"_s); // the rows stay: the same user
            // The copy is current: the pass finds no changes and the counts agree.
            settings.setProductLastCacheDate(QDateTime::currentDateTimeUtc().addYears(1));
        }
        StartOptions options = serverStartOptions(prefs, g_peer->address());
        options.databaseFolder = folder;
        auto app = startApplication(options);
        app->window->resize(1280, 800);
        app->window->show();
        ProductCatalog().clear();
        settleHeap();
        bool finished = false;
        QObject::connect(app->session.get(), &SessionData::stepDone, app->window.get(),
                         [&finished](PreloadStep step) {
                             finished = finished || step == PreloadStep::finished;
                         });
        watch.start();
        state.ResumeTiming();
        const ApiResult<Token> signedIn = QCoro::waitFor(
            signIn(test::peerCredential(*g_peer, u"admin"_s, u"admin-pass-26"_s), agree));
        const bool over = spinUntil(
            [&] {
                return finished && app->session->cacheTimer()->idle()
                    && app->session->productCache()->completenessPassed()
                    && qobject_cast<HomePage *>(app->window->currentPage());
            },
            120'000);
        state.PauseTiming();
        const double stall = watch.stop();
        if (!apiResultHasNoError(signedIn) || !over || ProductCatalog().count() != catalogueSize)
            state.SkipWithError("the sign-in did not end on the home page with the catalogue");
        signInStalls().push_back(stall);
        signInCpuStalls().push_back(watch.longestCpu());
        state.counters["stall_ms"] = stall * 1e3;
        state.counters["stall_cpu_ms"] = watch.longestCpu() * 1e3;
        setSignedOut();
        spinUntil([&] { return app->session->cacheTimer()->idle(); }, 60'000);
        app.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(readOurs)->Name("read/ours/100000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readFloor)->Name("read/floor/100000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(signInOurs)->Name("signin/ours/100000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    test::PeerServer peer;
    if (peer.start()) {
        g_peer = &peer;
        peer.control({{u"catalogue"_s, QJsonObject {{u"grow"_s, catalogueSize}}}});
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(peer.errorText()));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianRatios reporter({{"ours", "floor"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto worst = [](const std::vector<double> &v) {
        return *std::max_element(v.begin(), v.end()) * 1e3;
    };
    if (!stalls().empty()) {
        const double stall = median(stalls()) * 1e3;
        const double bare = median(bareReads()) * 1e3;
        std::printf("\nlongest stall of the event loop while the stored catalogue is read, median "
                    "of %zu: %.2f ms, the worst %.2f ms (the interface thread's processor time in "
                    "it: median %.2f ms, the worst %.2f ms); goal for the median below %.0f ms: "
                    "%s\n"
                    "bare read of the same %d rows in one call: %.1f ms\n"
                    "stall / bare read = %.4fx\n",
                    stalls().size(), stall, worst(stalls()), median(cpuStalls()) * 1e3,
                    worst(cpuStalls()), stallGoalMs, stall < stallGoalMs ? "met" : "NOT MET",
                    catalogueSize, bare,
                    stall / bare);
    }
    if (!signInStalls().empty())
        std::printf("longest stall of the event loop during the whole sign-in, median of %zu: "
                    "%.2f ms, the worst %.2f ms (processor time: median %.2f ms, the worst "
                    "%.2f ms); goal for the median below %.0f ms: %s\n",
                    signInStalls().size(), median(signInStalls()) * 1e3, worst(signInStalls()),
                    median(signInCpuStalls()) * 1e3, worst(signInCpuStalls()), stallGoalMs,
                    median(signInStalls()) * 1e3 < stallGoalMs ? "met" : "NOT MET");
    closeLocalDatabase();
    return 0;
}
