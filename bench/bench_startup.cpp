// Start-up to the first painted frame, each run a whole new process, beside a minimal Qt
// program built the same way (startup_probe_bare). One run of each before timing fills the
// application's folder (preferences, database) and the file cache, as on a machine where the
// application has run before.
#include "median_ratios.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

QTemporaryDir *g_folder = nullptr;

// CPU seconds (user and system) of the children that have ended so far.
double childrenCpu()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool runOnce(const QString &program, double *seconds)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setArguments({g_folder->path()});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    const bool done = process.waitForFinished(60000);
    if (seconds)
        *seconds = double(timer.nsecsElapsed()) / 1e9;
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void timeProcess(benchmark::State &state, const char *program)
{
    const QString path = QString::fromUtf8(program);
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "default.warning=false");
    if (!runOnce(path, nullptr)) {
        state.SkipWithError("the probe did not start and exit cleanly (3: TLS loaded before "
                            "the first frame)");
        return;
    }
    const double cpuBefore = childrenCpu();
    for (auto _ : state) {
        double seconds = 0;
        if (!runOnce(path, &seconds)) {
            state.SkipWithError("the probe did not start and exit cleanly");
            break;
        }
        state.SetIterationTime(seconds);
    }
    // The probes' own CPU time per run: on a busy machine the wall time also holds the waits
    // for a free core.
    state.counters["process_cpu"] = (childrenCpu() - cpuBefore) / double(state.iterations());
}

void BM_ApplicationStartup(benchmark::State &state)
{
    timeProcess(state, KV_PROBE_APP);
}
BENCHMARK(BM_ApplicationStartup)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BareQtStartup(benchmark::State &state)
{
    timeProcess(state, KV_PROBE_BARE);
}
BENCHMARK(BM_BareQtStartup)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Both programs started in turns within one loop, each first every other time, so that both
// meet the same swings of the machine's speed.
void BM_StartupInTurns(benchmark::State &state)
{
    const QString app = QString::fromUtf8(KV_PROBE_APP), bare = QString::fromUtf8(KV_PROBE_BARE);
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "default.warning=false");
    if (!runOnce(app, nullptr) || !runOnce(bare, nullptr)) {
        state.SkipWithError("a probe did not start and exit cleanly");
        return;
    }
    double ours = 0, floor = 0;
    bool appFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        const bool ran = appFirst ? runOnce(app, &a) && runOnce(bare, &b)
                                  : runOnce(bare, &b) && runOnce(app, &a);
        if (!ran) {
            state.SkipWithError("a probe did not start and exit cleanly");
            break;
        }
        appFirst = !appFirst;
        ours += a;
        floor += b;
        state.SetIterationTime(a + b);
    }
    state.counters["turn_ours"] = ours / double(state.iterations());
    state.counters["turn_floor"] = floor / double(state.iterations());
}
BENCHMARK(BM_StartupInTurns)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    g_folder = &folder;
    benchmark::Initialize(&argc, argv);
    kv::bench::MedianRatios reporter({{"BM_ApplicationStartup", "BM_BareQtStartup"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
