// Reading and writing 10 000 products and 10 000 orders of 5 lines from and to JSON text,
// beside QJsonDocument::fromJson alone on the same text. Each reading benchmark reports the
// ratio of its whole time (parse + record readers) to the parse alone ("x_parse").

#include "models/market.h"
#include "models/order.h"
#include "models/product.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <chrono>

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
    p.units = {createProductUnit({.id = i * 2, .name = u"piece"_s, .ratio = 1, .salePrice = 10}),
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
template<typename T, typename Writer>
QByteArray listText(const QList<T> &records, Writer writer)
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

using Clock = std::chrono::steady_clock;

template<typename Reader>
void readList(benchmark::State &state, const QByteArray &text, Reader reader)
{
    double parseSeconds = 0;
    double totalSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        const auto parsed = Clock::now();
        qsizetype read = 0;
        for (const QJsonValue &v : doc.array()) {
            if (reader(v.toObject()))
                ++read;
        }
        const auto end = Clock::now();
        if (read != recordCount)
            state.SkipWithError("a record did not read");
        benchmark::DoNotOptimize(read);
        parseSeconds += std::chrono::duration<double>(parsed - start).count();
        totalSeconds += std::chrono::duration<double>(end - start).count();
    }
    state.counters["x_parse"] = totalSeconds / parseSeconds;
    state.counters["bytes"] = double(text.size());
    state.SetItemsProcessed(state.iterations() * recordCount);
}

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
