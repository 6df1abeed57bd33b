// The account turnover's load-all over 100 000 journal lines, as 100 answers of 1 000 lines each
// (the answer the server sends for a page), beside a bare parse of the same answers:
//   BM_TurnoverLoadAll  each answer read as the turnover reads it (the JSON document, each line
//                       through transFromJson), turned into the grid's rows (accountTurnoverRow)
//                       and appended to a grid with the turnover's columns, its count and sum
//                       footers worked out after every page
//   BM_BareParse        the floor: the same answers read with QJsonDocument into plain structs of
//                       the fields the rows show
//   BM_TurnoverInTurns  the two in turns within one loop
// The ratios are printed beside the floor.
#include "features/finance/accounts/trans_report_rows.h"
#include "median_ratios.h"
#include "models/market.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

constexpr int pages = 100;
constexpr int take = 1000;

const QList<QByteArray> &answers()
{
    static const QList<QByteArray> made = [] {
        QList<QByteArray> out;
        for (int p = 0; p < pages; ++p) {
            QJsonArray lines;
            for (int i = 0; i < take; ++i) {
                const int id = p * take + i + 1;
                // A document's two lines share their minute; the next document is a minute on,
                // so the lines cover about five weeks.
                const QString date = QDateTime(QDate(2025, 6, 8), QTime(8, 0), QTimeZone::utc())
                                         .addSecs(60 * (id / 2))
                                         .toString(u"yyyy-MM-ddTHH:mm:ss"_s);
                lines.append(QJsonObject {
                    {u"id"_s, id},
                    {u"date"_s, date},
                    {u"codingRef"_s, 1103},
                    {u"accountRef"_s, 110300004},
                    {u"typeRef"_s, 3 + id % 40},
                    {u"iDRef"_s, id / 2},
                    {u"docRef"_s, 0},
                    {u"ownerRef"_s, 1},
                    {u"description"_s, u"خط %1"_s.arg(id)},
                    {u"creditor"_s, id % 2 ? 1250.5 : 0.0},
                    {u"debtor"_s, id % 2 ? 0.0 : 830.25},
                    {u"creditorRemain"_s, 0.0},
                    {u"debtorRemain"_s, 40.0 * id},
                    {u"creditorReserved"_s, 0.0},
                    {u"debtorReserved"_s, 0.0},
                    {u"currencyRef"_s, 1 + id % 2},
                    {u"currencyRatioD"_s, 1.0},
                    {u"currencyRatioM"_s, 1.0},
                    {u"Account"_s,
                     QJsonObject {{u"id"_s, 110300004}, {u"name"_s, u"Cab Traders"_s}}}});
            }
            out.append(
                QJsonDocument(QJsonObject {{u"data"_s, QJsonObject {{u"transactions"_s, lines}}}})
                    .toJson(QJsonDocument::Compact));
        }
        return out;
    }();
    return made;
}

void useTwoCurrencies()
{
    setCurrencyTable(
        {{1, u"دینار"_s, {}, {}, SyncFlag::NON}, {2, u"دۆلار"_s, {}, {}, SyncFlag::NON}});
    setDefaultCurrencyById(1);
}

// The lines of one answer, as both sides read them.
QJsonArray transactionsOf(const QByteArray &answer)
{
    return QJsonDocument::fromJson(answer)
        .object()
        .value(u"data"_s)
        .toObject()
        .value(u"transactions"_s)
        .toArray();
}

// The turnover's load-all; the number of lines kept beside the grid.
qsizetype turnoverLoadAll()
{
    DataGrid grid;
    grid.setColumns(transReportColumns(false, severalCurrencies()));
    QList<Trans> loaded;
    for (const QByteArray &answer : answers()) {
        const QJsonArray lines = transactionsOf(answer);
        QList<GridRowData> rows;
        rows.reserve(lines.size());
        for (const QJsonValue &v : lines) {
            std::optional<Trans> line = transFromJson(v.toObject());
            rows.append(accountTurnoverRow(*line));
            loaded.append(std::move(*line));
        }
        grid.model()->appendRows(rows);
        benchmark::DoNotOptimize(grid.footerText(0));
        benchmark::DoNotOptimize(grid.footerText(6));
    }
    return loaded.size();
}

void BM_TurnoverLoadAll(benchmark::State &state)
{
    useTwoCurrencies();
    for (auto _ : state) {
        if (turnoverLoadAll() != pages * take)
            state.SkipWithError("lines lost");
    }
}
BENCHMARK(BM_TurnoverLoadAll)->Unit(benchmark::kMillisecond);

struct PlainLine
{
    qint64 id = 0;
    QString date;
    int typeRef = 0;
    qint64 idRef = 0;
    QString account;
    double creditor = 0;
    double debtor = 0;
    double creditorRemain = 0;
    double debtorRemain = 0;
    qint64 currencyRef = 0;
    QString description;
};

qsizetype bareParse()
{
    QList<PlainLine> loaded;
    for (const QByteArray &answer : answers()) {
        const QJsonArray lines = transactionsOf(answer);
        for (const QJsonValue &v : lines) {
            const QJsonObject o = v.toObject();
            PlainLine l;
            l.id = o.value(u"id"_s).toInteger();
            l.date = o.value(u"date"_s).toString();
            l.typeRef = o.value(u"typeRef"_s).toInt();
            l.idRef = o.value(u"iDRef"_s).toInteger();
            l.account = o.value(u"Account"_s).toObject().value(u"name"_s).toString();
            l.creditor = o.value(u"creditor"_s).toDouble();
            l.debtor = o.value(u"debtor"_s).toDouble();
            l.creditorRemain = o.value(u"creditorRemain"_s).toDouble();
            l.debtorRemain = o.value(u"debtorRemain"_s).toDouble();
            l.currencyRef = o.value(u"currencyRef"_s).toInteger();
            l.description = o.value(u"description"_s).toString();
            loaded.append(std::move(l));
        }
    }
    benchmark::DoNotOptimize(loaded.data());
    return loaded.size();
}

void BM_BareParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareParse());
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

// Both sides in turns within one loop, each first every other time: both meet the same swings
// of the machine's speed and the heap the other left.
void BM_TurnoverInTurns(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    useTwoCurrencies();
    Clock::duration ours {}, floor {};
    const auto timed = [](Clock::duration &total, auto work) {
        const Clock::time_point start = Clock::now();
        const qsizetype lines = work();
        total += Clock::now() - start;
        return lines;
    };
    bool oursFirst = true;
    for (auto _ : state) {
        const Clock::duration before = ours + floor;
        qsizetype a = 0, b = 0;
        if (oursFirst) {
            a = timed(ours, turnoverLoadAll);
            b = timed(floor, bareParse);
        } else {
            b = timed(floor, bareParse);
            a = timed(ours, turnoverLoadAll);
        }
        oursFirst = !oursFirst;
        if (a != pages * take || b != pages * take)
            state.SkipWithError("lines lost");
        state.SetIterationTime(std::chrono::duration<double>(ours + floor - before).count());
    }
    const auto perIteration = [&state](Clock::duration d) {
        return std::chrono::duration<double>(d).count() / double(state.iterations());
    };
    state.counters["turn_ours"] = perIteration(ours);
    state.counters["turn_floor"] = perIteration(floor);
}
// Four turns a repetition: each side first twice, after the heap the other left.
BENCHMARK(BM_TurnoverInTurns)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Made before the first timed run: the answers stand for what the network delivers.
    answers();
    kv::bench::MedianRatios reporter({{"BM_TurnoverLoadAll", "BM_BareParse"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
