// Start-up to the first shown window, beside a bare Qt window shown the same way.
#include "app/main_window.h"
#include "app/startup.h"
#include "core/app_settings.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

void waitExposed(QWidget *widget)
{
    while (!widget->windowHandle() || !widget->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_ApplicationStartup(benchmark::State &state)
{
    QTemporaryDir dir;
    kv::StartOptions options;
    options.preferencesFolder = dir.path();
    options.updaterFolder = dir.path();
    options.databaseFolder = dir.path();
    for (auto _ : state) {
        auto app = kv::startApplication(options);
        waitExposed(app->window.get());
        state.PauseTiming();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplicationStartup)->Unit(benchmark::kMillisecond);

void BM_BareQtWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QLabel(u"Kelvoran"_s));
        window->resize(1280, 800);
        window->show();
        waitExposed(window.get());
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
