// Reading and writing 10 000 products and 10 000 orders of 5 lines from and to JSON text,
// beside QJsonDocument::fromJson alone on the same text. After the table the program prints the
// ratio of each reading (parse and record readers) to the parse alone, in CPU time.

#include "models/market.h"
#include "models/order.h"
#include "models/product.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

constexpr int recordCount = 10'000;
constexpr int linesPerOrder = 5;

Product sampleProduct(int i)
{
    Product p = createProductWith(i + 1, u"Product %1"_s.arg(i));
    p.subTitle = u"Second line"_s;
    p.price = 1000 + i;
    p.priceWholesale = 900 + i;
    p.value = i % 50;
    p.code = u"C%1"_s.arg(i);
    p.barcode = u"62%1"_s.arg(i, 10, 10, QChar(u'0'));
    p.unitName = u"piece"_s;
    p.description = u"A product used by the benchmark"_s;
    p.date = DateTime(2024, 1, 1, 10, 0, 0, 123, 456);
    p.models = {u"m1"_s, u"m2"_s};
    p.units
        = {createProductUnit({.id = i * 2, .name = u"piece"_s, .ratio = 1, .salePrice = 10}),
           createProductUnit({.id = i * 2 + 1, .name = u"box"_s, .ratio = 12, .salePrice = 110})};
    return p;
}

Order sampleOrder(int i)
{
    Order o;
    o.id = i + 1;
    o.date = DateTime(2024, 2, 1, 9, 30);
    o.customerRef = 100 + i % 300;
    o.orderStatus = initItemgroup(2, u"Paid"_s);
    o.type = TransType::Sell;
    o.currencyRef = 1;
    o.description = u"Benchmark order"_s;
    o.idempotencyKey = u"key-%1"_s.arg(i);
    for (int l = 0; l < linesPerOrder; ++l) {
        OrderItem item;
        item.orderId = o.id;
        item.id = i * linesPerOrder + l + 1;
        item.row = linesPerOrder - l; // read back sorted
        item.productRef = 1 + (i + l) % recordCount;
        item.productQuantity.quantity = 1 + l;
        item.productQuantity.per = 1000;
        item.productQuantity.sum = 1000.0 * (1 + l);
        item.productQuantity.unitName = u"piece"_s;
        item.productQuantity.unitRatio = 1;
        item.productQuantity.profit = 100;
        item.productQuantity.sellPrice = 1000;
        o.items.append(item);
    }
    o.sumPrice = sumOrderItems(o);
    o.realsum = o.sumPrice;
    return o;
}

// The server's form of a list: a JSON array of record maps, as compact text.
template<typename T, typename Writer> QByteArray listText(const QList<T> &records, Writer writer)
{
    QByteArray out;
    out.reserve(records.size() * 900);
    out += '[';
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i)
            out += ',';
        writer(records.at(i)).writeTo(out);
    }
    out += ']';
    return out;
}

const QList<Product> &products()
{
    static const QList<Product> list = [] {
        QList<Product> l;
        for (int i = 0; i < recordCount; ++i)
            l.append(sampleProduct(i));
        return l;
    }();
    return list;
}

const QList<Order> &orders()
{
    static const QList<Order> list = [] {
        QList<Order> l;
        for (int i = 0; i < recordCount; ++i)
            l.append(sampleOrder(i));
        return l;
    }();
    return list;
}

const QByteArray &productsText()
{
    static const QByteArray text = listText(products(), writeProductJson);
    return text;
}

const QByteArray &ordersText()
{
    static const QByteArray text = listText(orders(), writeOrderJson);
    return text;
}

template<typename Reader>
void readList(benchmark::State &state, const QByteArray &text, Reader reader)
{
    for (auto _ : state) {
        qsizetype read = 0;
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        for (const QJsonValue &v : doc.array()) {
            if (reader(v.toObject()))
                ++read;
        }
        if (read != recordCount)
            state.SkipWithError("a record did not read");
        benchmark::DoNotOptimize(read);
    }
    state.counters["bytes"] = double(text.size());
    state.SetItemsProcessed(state.iterations() * recordCount);
}

// The console report, and after it the ratios of reading (parse and records) to the parse
// alone, from the benchmarks' CPU times.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            m_cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto ratio = [this](const char *what, const std::string &read,
                                  const std::string &parse) {
            const auto r = m_cpu.find(read);
            const auto p = m_cpu.find(parse);
            if (r != m_cpu.end() && p != m_cpu.end() && p->second > 0)
                std::printf("ratio %s: read / QJsonDocument::fromJson alone = %.2f (CPU time)\n",
                            what, r->second / p->second);
        };
        ratio("products", "BM_ReadProducts/iterations:5", "BM_ParseOnly_Products/iterations:5");
        ratio("orders", "BM_ReadOrders/iterations:5", "BM_ParseOnly_Orders/iterations:5");
    }

private:
    std::map<std::string, double> m_cpu;
};

void BM_ParseOnly_Products(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(productsText()));
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_ParseOnly_Products)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadProducts(benchmark::State &state)
{
    readList(state, productsText(), [](const QJsonObject &o) { return productFromJson(o); });
}
BENCHMARK(BM_ReadProducts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteProducts(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(listText(products(), writeProductJson));
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_WriteProducts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ParseOnly_Orders(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(ordersText()));
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_ParseOnly_Orders)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadOrders(benchmark::State &state)
{
    readList(state, ordersText(), [](const QJsonObject &o) { return orderFromJson(o); });
}
BENCHMARK(BM_ReadOrders)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteOrders(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(listText(orders(), writeOrderJson));
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(BM_WriteOrders)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setCurrencyTable({initCurrency(1, u"dinar"_s)});
    setDefaultCurrencyById(1);
    // Build the records and their texts before any timing.
    productsText();
    ordersText();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
