// The order-lines report's load-all over 100 000 invoice lines, as 100 answers of 1 000 lines
// each (the answer the server sends for a page), beside a bare parse of the same answers:
//   BM_OrderLinesLoadAll  each answer read as the report reads it (the JSON document, each line
//                         through the lines' reader, its product and invoice nested), turned into
//                         the grid's rows (buildOrderItemGridRow) and appended to a grid with the
//                         report's columns (with profit), its sum footers worked out after every
//                         page
//   BM_BareParse          the floor: the same answers read with QJsonDocument into plain structs
//                         of the fields the rows show
// The ratio is printed beside the floor.
#include "api/order_lines.h"
#include "core/language_profile.h"
#include "features/invoices/lists/order_rows.h"
#include "features/reports/order_items_reports.h"
#include "median_ratios.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Together these set the 100 * 1000 = 100 000 lines of one load. The count check in
// BM_OrderLinesLoadAll uses the same product, so either can be changed alone.
constexpr int pages = 100;
constexpr int take = 1000;

// The list is built on the first call and kept in a static, so both benchmarks parse the very same
// bytes.
const QList<QByteArray> &answers()
{
    static const QList<QByteArray> made = [] {
        QList<QByteArray> out;
        for (int p = 0; p < pages; ++p) {
            QJsonArray lines;
            for (int i = 0; i < take; ++i) {
                const int id = p * take + i + 1;
                const int product = 1 + id % 500;
                // The figures agree with each other: id 10 has quantity 1 + 10 % 9 = 2, sum 2500,
                // profit 150 and invoice 10 / 3 + 1 = 4. Ids divisible by 3 carry -40 instead, so
                // the lines hold both gains and losses.
                lines.append(QJsonObject {
                    {u"id"_s, id},
                    {u"row"_s, 1 + id % 7},
                    {u"productRef"_s, product},
                    {u"quantity"_s, 1.0 + id % 9},
                    {u"per"_s, 1250.0},
                    {u"discount"_s, 0.0},
                    {u"sum"_s, 1250.0 * (1 + id % 9)},
                    {u"unitName"_s, u"عدد"_s},
                    {u"unitRatio"_s, 1.0},
                    {u"sellPrice"_s, 1250.0},
                    {u"visitorPrice"_s, 0.0},
                    {u"profit"_s, id % 3 ? 150.0 : -40.0},
                    {u"description"_s, QString()},
                    {u"product"_s,
                     QJsonObject {{u"id"_s, product},
                                  {u"name"_s, u"کالا %1"_s.arg(product)},
                                  {u"code"_s, QString::number(10000 + product)}}},
                    {u"order"_s,
                     QJsonObject {
                         {u"id"_s, id / 3 + 1},
                         {u"date"_s, u"2025-06-08T13:30:00"_s},
                         {u"customerRef"_s, 4},
                         {u"customer"_s, QJsonObject {{u"id"_s, 4}, {u"name"_s, u"Cab Traders"_s}}},
                         {u"type"_s, 3},
                         {u"visitorRef"_s, 0},
                         {u"Visitor"_s, QJsonValue::Null},
                         {u"orderstatus"_s, QJsonValue::Null}}}});
            }
            // The nesting here must match the path linesOf walks, data and then OrderItems.
            out.append(
                QJsonDocument(QJsonObject {{u"data"_s, QJsonObject {{u"OrderItems"_s, lines}}}})
                    .toJson(QJsonDocument::Compact));
        }
        return out;
    }();
    return made;
}

// Text that does not parse, or a missing key, gives an empty array rather than an error, because
// Qt's JSON accessors fall back to empty values.
QJsonArray linesOf(const QByteArray &answer)
{
    return QJsonDocument::fromJson(answer)
        .object()
        .value(u"data"_s)
        .toObject()
        .value(u"OrderItems"_s)
        .toArray();
}

// Grid and records are made anew in each iteration, so every load starts from an empty grid and
// its teardown is timed too.
void BM_OrderLinesLoadAll(benchmark::State &state)
{
    for (auto _ : state) {
        DataGrid grid;
        const QList<GridColumn> columns = orderItemsColumns(true);
        grid.setColumns(columns);
        // The index counts back from the end: with 14 columns it would be 10, and the loss 11. It
        // has to be adjusted if orderItemsColumns(true) gains or loses a column after these two.
        const int sum = int(columns.size()) - 4; // "profit", then "loss"
        QList<OrderItem> loaded;
        for (const QByteArray &answer : answers()) {
            const QJsonArray lines = linesOf(answer);
            QList<GridRowData> rows;
            rows.reserve(lines.size());
            for (const QJsonValue &v : lines) {
                std::optional<OrderItem> line = orderItemReader(v.toObject());
                // The row is built before the record is moved into the list on the next line,
                // since a moved-from record could no longer fill it.
                rows.append(buildOrderItemGridRow(*line));
                loaded.append(std::move(*line));
            }
            grid.model()->appendRows(rows);
            // Both footers are asked for after each page, 100 times a load, and not just once at
            // the end.
            benchmark::DoNotOptimize(grid.footerText(sum));
            benchmark::DoNotOptimize(grid.footerText(sum + 1));
        }
        // A shortfall marks the run as failed, so a load that dropped lines does not pass for a
        // fast one.
        if (loaded.size() != pages * take)
            state.SkipWithError("lines lost");
    }
}
BENCHMARK(BM_OrderLinesLoadAll)->Unit(benchmark::kMillisecond);

// The date stays the text it came as, so the floor pays nothing for turning it into a date.
struct PlainLine
{
    qint64 id = 0;
    qint64 productRef = 0;
    QString productName;
    QString productCode;
    double quantity = 0;
    double per = 0;
    double sum = 0;
    double profit = 0;
    QString unitName;
    qint64 orderId = 0;
    QString orderDate;
    QString customer;
    int type = 0;
};

// It goes through the same linesOf as the load-all, so the two differ only in what happens to each
// line after the parse.
void BM_BareParse(benchmark::State &state)
{
    for (auto _ : state) {
        QList<PlainLine> loaded;
        for (const QByteArray &answer : answers()) {
            // The range-for keeps the array linesOf returns alive until the loop ends.
            for (const QJsonValue &v : linesOf(answer)) {
                const QJsonObject o = v.toObject();
                const QJsonObject p = o.value(u"product"_s).toObject();
                const QJsonObject order = o.value(u"order"_s).toObject();
                PlainLine l;
                l.id = o.value(u"id"_s).toInteger();
                l.productRef = o.value(u"productRef"_s).toInteger();
                l.productName = p.value(u"name"_s).toString();
                l.productCode = p.value(u"code"_s).toString();
                l.quantity = o.value(u"quantity"_s).toDouble();
                l.per = o.value(u"per"_s).toDouble();
                l.sum = o.value(u"sum"_s).toDouble();
                l.profit = o.value(u"profit"_s).toDouble();
                l.unitName = o.value(u"unitName"_s).toString();
                l.orderId = order.value(u"id"_s).toInteger();
                l.orderDate = order.value(u"date"_s).toString();
                l.customer = order.value(u"customer"_s).toObject().value(u"name"_s).toString();
                l.type = order.value(u"type"_s).toInt();
                loaded.append(std::move(l));
            }
        }
        benchmark::DoNotOptimize(loaded.size());
    }
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // This has to come before QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept, so the run can also be made on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The measured side comes first and its floor second; both strings must match the function
    // names registered with BENCHMARK.
    kv::bench::MedianRatios reporter({{"BM_OrderLinesLoadAll", "BM_BareParse"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
