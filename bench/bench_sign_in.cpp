// Signing in as a person does it, with 100 000 products in the local database: the program
// started as main starts it, the sign-in page's fields typed and "Login" clicked, then the
// event loop's longest stall from that click until the home page is shown, the preload has
// finished and the catalogue holds every product (goal: under 50 ms); against the longest gap
// of a bare event loop left to itself for as long, in the same repetition, which is what the
// machine alone gives. Beside each stall stands the interface thread's processor time within
// it: on a busy machine the difference is the time the system gave the processor to others.
// With KV_STALL_TRACE set, every gap over 10 ms is printed with what had happened before it
// (the sign-in's answer, the home page, the preload's steps), in ms from the click.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.

#include "bench_setup.h"

#include "../tests/app/start_options_fixture.h"
#include "../tests/support/peer_server.h"
#include "api/session.h"
#include "api/sign_in.h"
#include "app/main_window.h"
#include "features/home/home_page.h"
#include "features/session_data.h"
#include "features/signin/sign_in_page.h"
#include "features/signin/sign_in_state.h"
#include "localdb/stores/catalogue_stores.h"
#include "models/connection_state.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <malloc.h>

using namespace kv;
using namespace kv::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int catalogueSize = 100'000;

test::PeerServer *g_peer = nullptr;

// The database of the run with the products stored, as a shop's has them.
QTemporaryDir &storedCatalogue()
{
    static QTemporaryDir dir;
    static bool filled = false;
    if (!filled) {
        closeLocalDatabase();
        openDatabaseInstance(dir.path(), localCollectionSchemas());
        QList<Product> rows;
        rows.reserve(catalogueSize);
        for (int id = 1; id <= catalogueSize; ++id)
            rows << sampleProduct(id);
        ProductsLocalService().save(rows);
        closeLocalDatabase();
        filled = true;
    }
    return dir;
}

// Glibc merges the small blocks the previous repetition freed at the first allocation after
// them, a stall that belongs to the benchmark's own set-up: a malloc option set (to its own
// value) makes it merge them now.
void settleHeap()
{
#ifdef M_MXFAST
    mallopt(M_MXFAST, int(64 * sizeof(size_t) / 4));
#endif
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

// What happened when, in ms from the click, and the gaps of the event loop over 10 ms.
struct Trace
{
    bool on = qEnvironmentVariableIsSet("KV_STALL_TRACE");
    QElapsedTimer clock;
    QTimer ticker;
    qint64 lastNs = 0;
    QStringList marks;

    Trace()
    {
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            if (now - lastNs > 10'000'000)
                std::fprintf(stderr, "  gap %.1f ms from %.1f ms, after: %s\n",
                             double(now - lastNs) / 1e6, double(lastNs) / 1e6,
                             qPrintable(marks.join(u", "_s)));
            lastNs = now;
        });
    }
    void start()
    {
        if (!on)
            return;
        marks.clear();
        timespec t {};
        clock_gettime(CLOCK_MONOTONIC, &t);
        std::fprintf(stderr, "  click at monotonic %.6f s\n", double(t.tv_sec) + double(t.tv_nsec) / 1e9);
        clock.start();
        lastNs = 0;
        ticker.start();
    }
    void mark(const QString &what)
    {
        if (on)
            marks << u"%1 at %2"_s.arg(what).arg(double(clock.nsecsElapsed()) / 1e6, 0, 'f', 1);
    }
    void stop() { ticker.stop(); }
};

std::vector<double> &stalls()
{
    static std::vector<double> seconds;
    return seconds;
}
std::vector<double> &bareGaps()
{
    static std::vector<double> seconds;
    return seconds;
}

void signInOurs(benchmark::State &state)
{
    if (!g_peer) {
        state.SkipWithError("the development server did not start");
        return;
    }
    const QString folder = storedCatalogue().path();
    for (auto _ : state) {
        QTemporaryDir prefs;
        {
            AppSettings settings = loadPreferencesSafely(prefs.path());
            settings.writeInt(u"workMode"_s, 0);
            settings.writeString(u"userName"_s, u"admin"_s); // the rows stay: the same user
            // The copy is current: the pass after the preload finds no changes.
            settings.setProductLastCacheDate(QDateTime::currentDateTimeUtc().addYears(1));
        }
        StartOptions options = serverStartOptions(prefs, g_peer->address());
        options.databaseFolder = folder;
        auto app = startApplication(options);
        app->window->resize(1280, 800);
        app->window->show();
        const auto page = [&app] { return qobject_cast<SignInPage *>(app->window->currentPage()); };
        // Started, and the server found reachable: else Login asks first whether to sign in
        // offline.
        if (!spinUntil(
                [&] {
                    return page() && page()->state() && page()->state()->started()
                        && connectionState().serverReachable.value();
                },
                30'000)) {
            state.SkipWithError("the sign-in page did not come");
            return;
        }
        SignInPage *signIn = page();
        signIn->userNameField()->setText(u"admin"_s);
        signIn->passwordField()->setText(u"admin-pass-26"_s);
        ProductCatalog().clear();
        settleHeap();
        for (int n = 0; n < 3; ++n)
            QCoreApplication::processEvents();

        Trace trace;
        bool finished = false;
        QObject::connect(app->session.get(), &SessionData::stepDone, app->window.get(),
                         [&](PreloadStep step) {
                             trace.mark(u"step %1"_s.arg(int(step)));
                             finished = finished || step == PreloadStep::finished;
                         });
        QObject::connect(&AuthStatusNotifier::instance(), &AuthStatusNotifier::changed,
                         app->window.get(), [&] { trace.mark(u"status"_s); });
        StallWatch watch;
        QElapsedTimer took;
        watch.start();
        trace.start();
        took.start();
        signIn->loginButton()->click();
        trace.mark(u"click handled"_s);
        bool homeSeen = false;
        const bool over = spinUntil(
            [&] {
                if (!homeSeen && qobject_cast<HomePage *>(app->window->currentPage())) {
                    homeSeen = true;
                    trace.mark(u"home page"_s);
                }
                return finished && homeSeen && ProductCatalog().count() == catalogueSize;
            },
            120'000);
        const double stall = watch.stop();
        const double stallCpu = watch.longestCpu();
        const qint64 spent = took.elapsed();
        trace.stop();
        if (!over) {
            state.SkipWithError("the sign-in did not end on the home page with the catalogue");
            return;
        }
        // The same time of a bare event loop with nothing to do.
        StallWatch bare;
        bare.start();
        QElapsedTimer idle;
        idle.start();
        spinUntil([&] { return idle.elapsed() >= spent; }, int(spent) + 1000);
        const double bareGap = bare.stop();

        stalls().push_back(stall);
        bareGaps().push_back(bareGap);
        state.counters["stall_ms"] = stall * 1e3;
        state.counters["stall_cpu_ms"] = stallCpu * 1e3;
        state.counters["bare_gap_ms"] = bareGap * 1e3;
        state.counters["login_to_filled_ms"] = double(spent);
        state.counters["turn_ours"] = stall;
        state.counters["turn_floor"] = bareGap;
        setSignedOut();
        spinUntil([&] { return app->session->cacheTimer()->idle(); }, 60'000);
        app.reset();
    }
}

BENCHMARK(signInOurs)
    ->Name("signin/login_to_catalogue/100000")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
    MedianRatios reporter({});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!stalls().empty())
        std::printf("\nlongest stall of the event loop from Login until the catalogue is filled, "
                    "median of %zu: %.2f ms, the worst %.2f ms; a bare event loop over the same "
                    "time: median %.2f ms, the worst %.2f ms; goal for the median below 50 ms: "
                    "%s\n",
                    stalls().size(), medianOf(stalls()) * 1e3,
                    *std::max_element(stalls().begin(), stalls().end()) * 1e3,
                    medianOf(bareGaps()) * 1e3,
                    *std::max_element(bareGaps().begin(), bareGaps().end()) * 1e3,
                    medianOf(stalls()) * 1e3 < 50 ? "met" : "NOT MET");
    closeLocalDatabase();
    return 0;
}
