// A visitor's day of 5 000 tracking points drawn as the tracking map's route line (its border,
// its graded dashed stroke, the placeholder tiles under it), with the hit tests of a pointer
// moving over it (100 positions a frame), beside a bare QPainter polyline of the same points on
// the same image as the floor. The ratio of the two is printed beside that floor.
#include "median_ratios.h"
#include "platform/map/tile_map_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace kv;

namespace {

constexpr int kPoints = 5000;
const QSize kSize(1000, 700);

// A wandering day around one town, about 5 km across.
QList<GeoPoint> dayOfPoints()
{
    QList<GeoPoint> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double t = i / double(kPoints);
        points.append({36.19 + 0.02 * std::sin(t * 17) + 0.004 * std::sin(t * 211),
                       44.01 + 0.025 * std::cos(t * 13) + 0.004 * std::cos(t * 173)});
    }
    return points;
}

TileMapView &view()
{
    static TileMapView *made = [] {
        auto *v = new TileMapView;
        v->resize(kSize);
        v->setCentre({36.19, 44.01}, 14);
        MapLine line;
        line.points = dayOfPoints();
        line.strokeWidth = 3;
        line.borderWidth = 4;
        line.borderColour = QColor(0, 0, 0, 90);
        line.gradient = {Qt::red, Qt::blue, Qt::green};
        line.dashes = {50, 20, 30, 20};
        v->setLines({line});
        return v;
    }();
    return *made;
}

void BM_MapRoute(benchmark::State &state)
{
    TileMapView &map = view();
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    int hits = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        map.paintLayers(painter, kSize);
        painter.end();
        for (int k = 0; k < 100; ++k)
            hits += int(map.linesAt(QPointF(k * 10.0, 350.0 + 200 * std::sin(k / 10.0))).size());
        benchmark::DoNotOptimize(image.constBits());
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_MapRoute)->Unit(benchmark::kMillisecond);

// The floor: the same points, already on screen, as one plain polyline.
void BM_BarePolyline(benchmark::State &state)
{
    TileMapView &map = view();
    QPolygonF polyline;
    for (const GeoPoint &p : map.lines().first().points)
        polyline.append(map.toScreen(p));
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::blue, 3));
        painter.drawPolyline(polyline);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BarePolyline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    kv::bench::MedianRatios reporter({{"BM_MapRoute", "BM_BarePolyline"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
