// 1 000 small queries through the operation runner against 1 000 bare QNetworkAccessManager
// POSTs of the same query to the same development server. Each iteration is one round of the
// 1 000, timed by hand; the report ends with the ratio of the medians of the two (run with
// --benchmark_repetitions=5 on a shared machine).

#include "peer_bench_main.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/graphql_runner.h"
#include "api/session_token.h"
#include "platform/log/logger.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

constexpr int kQueries = 1000;
const QString kQuery
    = u"query Customer($id: Int!) {\n  Customer(id: $id) {\n    id\n    name\n  }\n}\n"_s;
// Null until main's runAgainstPeer call has a server. BM_BareQueries dereferences it unchecked, so
// it must be set before the benchmarks run.
test::PeerServer *g_peer = nullptr;

struct Row
{
    qint64 id = 0;
    QString name;
};

// An id that is missing or not a number gives nullopt, while a missing name only becomes an empty
// string. JSON numbers arrive as double, so ids are exact up to 2^53.
std::optional<Row> readRow(const QJsonObject &o)
{
    if (!o.value(u"id"_s).isDouble())
        return std::nullopt;
    return Row {qint64(o.value(u"id"_s).toDouble()), o.value(u"name"_s).toString()};
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_RunnerQueries(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kQueries; ++i) {
            // waitFor blocks until the operation ends, so the queries go out one after another, as
            // in the bare loop. The ids cycle: i = 0, 1, 2, 3 asks for 1, 2, 3, 1.
            const auto result = QCoro::waitFor(
                runGraphQLOperation(u"Customer"_s, kQuery, {{u"id"_s, 1 + i % 3}}, readRow));
            if (!apiResultHasNoError(result)) {
                // SkipWithError only marks the run as failed and does not leave the function,
                // hence the return; result.data() is read only after a result without error.
                state.SkipWithError("the runner failed");
                return;
            }
            benchmark::DoNotOptimize(result.data()->id);
        }
        state.SetIterationTime(seconds(start));
    }
    state.counters["queries"] = kQueries;
}

void BM_BareQueries(benchmark::State &state)
{
    QNetworkAccessManager network;
    // Built once outside the timed part; each post reuses the same address and headers.
    QNetworkRequest request(QUrl(g_peer->address() + u"/graphql"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setRawHeader("Authorization", "Bearer " + test::PeerServer::token().toUtf8());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kQueries; ++i) {
            const QJsonObject body {{u"query"_s, kQuery},
                                    {u"operationName"_s, u"Customer"_s},
                                    {u"variables"_s, QJsonObject {{u"id"_s, 1 + i % 3}}}};
            QNetworkReply *reply
                = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
            // A loop per query makes the asynchronous post wait for its reply; quit is connected
            // before exec, so the end of the reply stops this loop.
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            // Parsing the body is part of the bare cost, since the runner decodes its answer too.
            const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
            // The caller must release each reply; otherwise a round would leave 1 000 of them with
            // the manager until it is destroyed.
            reply->deleteLater();
            benchmark::DoNotOptimize(answer);
        }
        state.SetIterationTime(seconds(start));
    }
    state.counters["queries"] = kQueries;
}

// Three rounds make 3 000 queries per repetition. UseManualTime reports the seconds passed to
// SetIterationTime.
BENCHMARK(BM_RunnerQueries)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueries)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAgainstPeer(argc, argv, g_peer, {{"BM_RunnerQueries", "BM_BareQueries"}});
}
