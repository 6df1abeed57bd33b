// The product list over a catalogue of 1 000, 10 000 and 100 000 products in the Both work
// mode without the server, and the label sheet:
//   scroll   the list scrolled to its end by pages of 20, as the product list asks them
//   table    the product table loading every product by pages of 1 000
//            (for both, "per_row" stays flat from 1 000 to 100 000 when the work is linear;
//            "stall_ms" the table's longest hold of the event loop during a load, the worst)
//   enter    Enter on a row of the table beside an invoice holding all 100 000, until the
//            product is handed to the invoice, rows spread over the list; in turns with the
//            floor, the row's product looked up by its id in a hash of the loaded products
//            and copied ("turn_ours", "turn_floor": seconds a press)
//   pane     the heap the table beside an invoice holds once it shows all 100 000, beyond
//            the catalogue ("heap_per_product")
//   labels   the PDF of 1 000 labels, beside a bare loop that draws the same codes with zint
//            into a QPdfWriter, a row of labels a page; one after the other, then timed in
//            turns (both within one loop, each first every other time)
// The first page of a search is measured by bench_product_search. The report ends with the
// ratio of the medians of the label pair and with the one timed in turns (run with
// --benchmark_repetitions=3 --benchmark_report_aggregates_only=true).

#include "bench_setup.h"

#include "features/products/barcode_labels.h"
#include "features/products/product_paged_notifier.h"
#include "features/products/product_table_view.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <QBuffer>
#include <QCoroTask>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QTableView>

#include <cmath>

using namespace kv;
using namespace kv::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int labelCount = 1000;

void scroll(benchmark::State &state)
{
    const int count = int(state.range(0));
    storeSampleProducts(count);
    for (auto _ : state) {
        FilterHolder<ProductListFilter> filter;
        ProductPagedNotifier list(&filter);
        int page = 1;
        while (list.state().nextPageKey) {
            QCoro::waitFor(list.fetchProductPage(page++, 20));
            if (!list.state().error.isEmpty())
                break;
        }
        if (list.state().records.size() != count) {
            state.SkipWithError("the list did not reach its end");
            break;
        }
    }
    perRow(state, count);
}

// Whether the table, which reads its first page a turn after it is built, comes to show all
// `count` products.
bool loadsAll(const ProductTableView *view, int count)
{
    return waitFor(
        [view, count] {
            return !view->screen()->isLoading() && view->grid()->model()->displayedCount() == count;
        },
        600'000);
}

// The table as the pane beside an invoice, its refresh left out.
ProductTableOptions paneBesideInvoice()
{
    ProductTableOptions options;
    options.refreshMs = 0;
    options.embedded = true;
    return options;
}

// Deletes the table. The grid lets go of its rows on a worker: its frees are left to end
// before the next load, whose allocations they would otherwise contend with.
void dropTable(ProductTableView *view)
{
    delete view;
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void table(benchmark::State &state)
{
    const int count = int(state.range(0));
    storeSampleProducts(count);
    PageScope page;
    ProductTableOptions options;
    options.refreshMs = 0;
    double stall = 0;
    for (auto _ : state) {
        auto *view = new ProductTableView(page.context(), options);
        page.add(view);
        StallWatch watch; // over the load, which begins a turn after the table is built
        watch.start();
        if (!loadsAll(view, count)) {
            state.SkipWithError("the table did not load every product");
            delete view;
            break;
        }
        stall = std::max(stall, watch.stop());
        state.PauseTiming();
        dropTable(view);
        state.ResumeTiming();
    }
    perRow(state, count);
    state.counters["stall_ms"] = stall * 1e3;
}

// The heap the products pane beside an invoice holds once it shows all 100 000 products,
// beyond the catalogue it reads them from: "heap_per_product" in bytes. The catalogue itself
// holds some 1 060 a product, the same fields as a plain struct some 470 (bench_catalogue_memory).
void paneMemory(benchmark::State &state)
{
    constexpr int count = 100'000;
    storeSampleProducts(count);
    PageScope page;
    ProductTableOptions options = paneBesideInvoice();
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 before = heapInUse();
        auto *view = new ProductTableView(page.context(), options);
        page.add(view);
        if (!loadsAll(view, count)) {
            state.SkipWithError("the table did not load every product");
            delete view;
            break;
        }
        state.counters["heap_per_product"] = double(heapInUse() - before) / count;
        state.PauseTiming();
        dropTable(view);
        state.ResumeTiming();
    }
}

void enterInTurns(benchmark::State &state)
{
    constexpr int count = 100'000;
    storeSampleProducts(count);
    PageScope page;
    ProductTableOptions options = paneBesideInvoice();
    std::optional<Product> handed;
    options.addToInvoice = [&handed](const Product &p) { handed = p; };
    auto *view = new ProductTableView(page.context(), options);
    page.add(view);
    if (!loadsAll(view, count)) {
        state.SkipWithError("the table did not load every product");
        delete view;
        return;
    }
    QHash<qint64, Product> byId;
    for (const Product &p : view->loadedProducts())
        byId.insert(p.id, p);
    QTableView *table = view->grid()->view();
    GridModel *model = view->grid()->model();
    Turns turns;
    int press = 0;
    std::optional<Product> floorCopy;
    for (auto _ : state) {
        turns.beginIteration();
        // Rows spread evenly over the list whatever the number of presses.
        const int row = int(std::fmod(press++ * 0.6180339887, 1.0) * count);
        table->setCurrentIndex(model->index(row, 0));
        const qint64 id = qint64(gridCellNumber(model->displayedRow(row).value(u"id"_s)));
        handed.reset();
        const auto runOurs = [&] {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
            turns.ours.start();
            QCoreApplication::sendEvent(table, &enter);
            turns.ours.stop();
        };
        const auto runFloor = [&] {
            turns.floor.start();
            floorCopy = byId.value(qint64(gridCellNumber(model->displayedRow(row).value(u"id"_s))));
            turns.floor.stop();
        };
        if (turns.oursFirst) {
            runOurs();
            runFloor();
        } else {
            runFloor();
            runOurs();
        }
        turns.endIteration(state);
        if (!handed || handed->id != id || !floorCopy || floorCopy->id != id) {
            state.SkipWithError("Enter handed another product than the row's");
            break;
        }
    }
    turns.report(state);
    delete view;
}

QList<Product> labelProducts()
{
    QList<Product> out;
    for (int id = 1; id <= labelCount; ++id)
        out << sampleProduct(id);
    return out;
}

void labelsOurs(benchmark::State &state)
{
    const QList<Product> labels = labelProducts();
    BarcodeLabelSettings settings;
    settings.itemCount = labelCount;
    qsizetype size = 0;
    for (auto _ : state)
        size = buildBarcodeLabelPdf(labels, settings).size();
    if (size == 0)
        state.SkipWithError("no PDF");
}

// The same codes, pages and cells: zint's bars and the code's text, nothing else.
qsizetype bareLabelPdf(const QList<Product> &labels)
{
    const BarcodeLabelSettings s;
    const QSizeF page = labelPageSize(s);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(page, QPageSize::Point));
        QPainter painter(&writer);
        const double cellW = page.width() / s.columnCount;
        for (int i = 0; i < labels.size(); ++i) {
            if (i > 0 && i % s.columnCount == 0)
                writer.newPage();
            zint_symbol *symbol = ZBarcode_Create();
            symbol->symbology = BARCODE_CODE128;
            symbol->show_hrt = 0;
            const QByteArray data = labels[i].barcode.toUtf8();
            ZBarcode_Encode_and_Buffer_Vector(
                symbol, reinterpret_cast<const unsigned char *>(data.constData()),
                int(data.size()), 0);
            const double x = (i % s.columnCount) * cellW;
            const double sx = cellW / symbol->vector->width;
            const double sy = s.heightItem / 2 / symbol->vector->height;
            for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
                painter.fillRect(QRectF(x + r->x * sx, r->y * sy, r->width * sx, r->height * sy),
                                 Qt::black);
            painter.drawText(QRectF(x, s.heightItem / 2, cellW, 20), Qt::AlignCenter,
                             labels[i].barcode);
            ZBarcode_Delete(symbol);
        }
    }
    return bytes.size();
}

void labelsBare(benchmark::State &state)
{
    const QList<Product> labels = labelProducts();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareLabelPdf(labels));
}

// Both sides within one loop, each first every other time, so that both meet the same swings
// of a machine shared with other work.
void labelsInTurns(benchmark::State &state)
{
    const QList<Product> labels = labelProducts();
    BarcodeLabelSettings settings;
    settings.itemCount = labelCount;
    Turns turns;
    qsizetype ours = 0, bare = 0;
    for (auto _ : state) {
        turns.beginIteration();
        const auto runOurs = [&] {
            turns.ours.start();
            ours = buildBarcodeLabelPdf(labels, settings).size();
            turns.ours.stop();
        };
        const auto runBare = [&] {
            turns.floor.start();
            bare = bareLabelPdf(labels);
            turns.floor.stop();
        };
        if (turns.oursFirst) {
            runOurs();
            runBare();
        } else {
            runBare();
            runOurs();
        }
        turns.endIteration(state);
    }
    if (ours == 0 || bare == 0)
        state.SkipWithError("no PDF");
    turns.report(state);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);
}

} // namespace

BENCHMARK(scroll)->Name("scroll20")->Apply(sizes);
BENCHMARK(table)->Name("table1000")->Apply(sizes);
BENCHMARK(paneMemory)->Name("pane/memory")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(enterInTurns)
    ->Name("enter100000/inTurns")
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(labelsOurs)->Name("labels1000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(labelsBare)->Name("labels1000/bare")->Unit(benchmark::kMillisecond);
BENCHMARK(labelsInTurns)
    ->Name("labels1000/turns")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, {{"ours", "bare"}});
}
