// Reading and writing 1 000, 10 000 and 100 000 products and orders of 5 lines from and to
// JSON text, beside QJsonDocument::fromJson alone on the same text. After the table the program
// prints the ratio of each reading (parse and record readers) to the parse alone, from the
// medians of the real and the CPU times (run with --benchmark_repetitions=7 on a shared machine),
// and the same ratio with the two timed in turns within one loop ("turns").

#include "models/market.h"
#include "models/order.h"
#include "models/product.h"

#include "median_ratios.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

constexpr int largest = 100'000;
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
        item.productRef = 1 + (i + l) % largest;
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

// The records and their texts are made on first use, outside the timing (each benchmark's
// setup), so that a filtered run makes only the sizes it times.
const QList<Product> &products(qsizetype count)
{
    static std::map<qsizetype, QList<Product>> lists;
    QList<Product> &list = lists[count];
    if (list.isEmpty()) {
        list.reserve(count);
        for (int i = 0; i < count; ++i)
            list.append(sampleProduct(i));
    }
    return list;
}

const QList<Order> &orders(qsizetype count)
{
    static std::map<qsizetype, QList<Order>> lists;
    QList<Order> &list = lists[count];
    if (list.isEmpty()) {
        list.reserve(count);
        for (int i = 0; i < count; ++i)
            list.append(sampleOrder(i));
    }
    return list;
}

const QByteArray &productsText(qsizetype count)
{
    static std::map<qsizetype, QByteArray> texts;
    QByteArray &text = texts[count];
    if (text.isEmpty())
        text = listText(products(count), writeProductJson);
    return text;
}

const QByteArray &ordersText(qsizetype count)
{
    static std::map<qsizetype, QByteArray> texts;
    QByteArray &text = texts[count];
    if (text.isEmpty())
        text = listText(orders(count), writeOrderJson);
    return text;
}

void makeProducts(const benchmark::State &state)
{
    productsText(state.range(0));
}

void makeOrders(const benchmark::State &state)
{
    ordersText(state.range(0));
}

// Each timed parse or reading starts from a heap whose freed small blocks are merged: glibc
// merges them whenever a malloc option is set, and this sets the one it has already (the size of
// the small blocks kept unmerged) to its own value, giving nothing back to the system. Without it
// the free lists that the benchmarks before had left decided how fast a run allocated, and with
// them the ratio: two runs of one binary gave 1.37x and 2.12x at 1 000 orders.
void settleHeap()
{
#ifdef M_MXFAST
    mallopt(M_MXFAST, int(64 * sizeof(size_t) / 4));
#endif
}

// The parse of the text and the records read from it, as the server client reads an answer.
template<typename Reader> qsizetype readRecords(const QByteArray &text, Reader reader)
{
    qsizetype read = 0;
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    for (const QJsonValue &v : doc.array()) {
        if (reader(v.toObject()))
            ++read;
    }
    return read;
}

template<typename Reader>
void readList(benchmark::State &state, const QByteArray &text, Reader reader)
{
    const qint64 count = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        settleHeap();
        state.ResumeTiming();
        const qsizetype read = readRecords(text, reader);
        if (read != count)
            state.SkipWithError("a record did not read");
        benchmark::DoNotOptimize(read);
    }
    state.counters["bytes"] = double(text.size());
    state.SetItemsProcessed(state.iterations() * count);
}

// The reading and the parse alone timed in turns within one loop: each iteration times the
// parse, the reading, the reading again and the parse again, so that both meet the same swings of
// the machine's speed and each comes first as often as second (a run of 100 000 records has a
// single iteration, and the side that came first paid for faulting in the memory of both).
template<typename Reader>
void readInTurns(benchmark::State &state, const QByteArray &text, Reader reader)
{
    using Clock = std::chrono::steady_clock;
    const qint64 count = state.range(0);
    Clock::duration reading {}, parsing {};
    const auto read = [&] {
        settleHeap();
        const auto start = Clock::now();
        const qsizetype read = readRecords(text, reader);
        reading += Clock::now() - start;
        if (read != count)
            state.SkipWithError("a record did not read");
    };
    const auto parse = [&] {
        settleHeap();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text));
        parsing += Clock::now() - start;
    };
    for (auto _ : state) {
        parse();
        read();
        read();
        parse();
    }
    const auto perIteration = [&state](Clock::duration d) {
        return std::chrono::duration<double>(d).count() / double(2 * state.iterations());
    };
    state.counters["turn_ours"] = perIteration(reading);
    state.counters["turn_floor"] = perIteration(parsing);
    state.SetItemsProcessed(state.iterations() * count);
}

void parseList(benchmark::State &state, const QByteArray &text)
{
    for (auto _ : state) {
        state.PauseTiming();
        settleHeap();
        state.ResumeTiming();
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void parseProducts(benchmark::State &state)
{
    parseList(state, productsText(state.range(0)));
}

void readProducts(benchmark::State &state)
{
    readList(state, productsText(state.range(0)),
             [](const QJsonObject &o) { return productFromJson(o); });
}

void readProductsInTurns(benchmark::State &state)
{
    readInTurns(state, productsText(state.range(0)),
                [](const QJsonObject &o) { return productFromJson(o); });
}

void writeProducts(benchmark::State &state)
{
    const QList<Product> &list = products(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(listText(list, writeProductJson));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void parseOrders(benchmark::State &state)
{
    parseList(state, ordersText(state.range(0)));
}

void readOrders(benchmark::State &state)
{
    readList(state, ordersText(state.range(0)),
             [](const QJsonObject &o) { return orderFromJson(o); });
}

void readOrdersInTurns(benchmark::State &state)
{
    readInTurns(state, ordersText(state.range(0)),
                [](const QJsonObject &o) { return orderFromJson(o); });
}

void writeOrders(benchmark::State &state)
{
    const QList<Order> &list = orders(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(listText(list, writeOrderJson));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1'000)->Arg(10'000)->Arg(largest)->Unit(benchmark::kMillisecond);
}

BENCHMARK(parseProducts)->Name("products/parse")->Apply(sizes)->Setup(makeProducts);
BENCHMARK(readProducts)->Name("products/read")->Apply(sizes)->Setup(makeProducts);
BENCHMARK(readProductsInTurns)->Name("products/turns")->Apply(sizes)->Setup(makeProducts);
BENCHMARK(writeProducts)->Name("products/write")->Apply(sizes)->Setup(makeProducts);
BENCHMARK(parseOrders)->Name("orders/parse")->Apply(sizes)->Setup(makeOrders);
BENCHMARK(readOrders)->Name("orders/read")->Apply(sizes)->Setup(makeOrders);
BENCHMARK(readOrdersInTurns)->Name("orders/turns")->Apply(sizes)->Setup(makeOrders);
BENCHMARK(writeOrders)->Name("orders/write")->Apply(sizes)->Setup(makeOrders);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setCurrencyTable({initCurrency(1, u"dinar"_s)});
    setDefaultCurrencyById(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    kv::bench::MedianRatios reporter({{"read", "parse"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
