// The synchronisation of 1 000 queued documents (500 invoices with their settlements, 500
// cash receipts) against the same mutations sent by a bare loop of QNetworkAccessManager POSTs
// to the same development server: per invoice OrderCreate, the server's settlement and its
// SettlementUpdate; per receipt DocCreate. The report ends with the ratio of the medians
// (run with --benchmark_repetitions=5 on a shared machine).

#include "../tests/support/sync_documents.h"
#include "peer_bench_main.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/offline_sync.h"
#include "api/session_token.h"
#include "localdb/collection.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Even numbers become invoices and odd ones cash receipts, so the count has to be even for the two
// halves to match: 0 to 999 gives 500 of each.
constexpr int kDocuments = 1000;
// Filled by runAgainstPeer before the benchmarks start. It points at a local of that function, so
// it holds only while they run.
test::PeerServer *g_peer = nullptr;
// Raised by each call of queueDocuments, so the queues of both benchmarks and of repeated runs
// carry different tags on the one server: b1-, b2- and so on.
int g_round = 0;

// A fresh database with the documents queued, as an offline day leaves them.
std::unique_ptr<QTemporaryDir> queueDocuments(QList<Order> *invoices, QList<Doc> *docs)
{
    closeLocalDatabase();
    // The caller has to hold the returned folder for as long as it uses the database, since
    // QTemporaryDir deletes the folder when it is destroyed.
    auto dir = std::make_unique<QTemporaryDir>();
    openDatabaseInstance(dir->path(), localCollectionSchemas());
    const QString tag = u"b%1-"_s.arg(++g_round);
    for (int n = 0; n < kDocuments; ++n) {
        if (n % 2 == 0) {
            Order o = test::sampleInvoice(n, tag);
            o.syncFlag = SyncFlag::Added;
            // The lists keep the record that add hands back rather than the sample passed in, so
            // the bare loop works from the documents as they were queued.
            invoices->append(*OrdersLocalService().add(o).data());
        } else {
            docs->append(*DocsLocalService().add(test::sampleCashDoc(n, tag)).data());
        }
    }
    return dir;
}

// Sends one operation and blocks in a local event loop until its reply has finished, so requests
// never overlap. The result is read from data under the operation's own name. A failed call or an
// unreadable answer gives an empty object, not an error.
QJsonObject post(QNetworkAccessManager &network, const QNetworkRequest &request,
                 const QString &name, const QString &text, const QJsonObject &variables)
{
    const QJsonObject body {
        {u"query"_s, text}, {u"operationName"_s, name}, {u"variables"_s, variables}};
    QNetworkReply *reply
        = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer.value(u"data"_s).toObject().value(name).toObject();
}

void BM_Sync(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QList<Order> invoices;
        QList<Doc> docs;
        const auto dir = queueDocuments(&invoices, &docs);
        connectionState().serverReachable.setValue(true);
        state.ResumeTiming();
        // waitFor runs the event loop until the coroutine has ended, so the timed stretch is the
        // whole synchronisation and not just its start.
        QCoro::waitFor(OfflineSync().syncQueuedChanges());
        state.PauseTiming();
        // A run that left documents behind would look faster than it was. Marked as an error, it
        // is passed over by the reporter and gives no ratio.
        if (localDatabase().rowsWaitingToBeSent() != 0) {
            state.SkipWithError("documents still wait");
            return;
        }
        // Closed before the folder goes at the end of the iteration, so the files are not removed
        // under an open database.
        closeLocalDatabase();
        state.ResumeTiming();
    }
    state.counters["documents"] = kDocuments;
}

void BM_Bare(benchmark::State &state)
{
    // One manager serves all requests of the benchmark, so that connections to the server can be
    // used again.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(g_peer->address() + u"/graphql"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setRawHeader("Authorization", "Bearer " + test::PeerServer::token().toUtf8());
    for (auto _ : state) {
        state.PauseTiming();
        QList<Order> invoices;
        QList<Doc> docs;
        const auto dir = queueDocuments(&invoices, &docs);
        // The database is only needed to make the same documents as BM_Sync gets; the timed loop
        // works from the lists alone.
        closeLocalDatabase();
        state.ResumeTiming();
        // Taken by value: the ids are cleared on the copy and the list keeps its own.
        for (Order o : std::as_const(invoices)) {
            o.id = 0;
            o.docRef = 0;
            // The three calls of an invoice form a chain: the settlement is asked for by the docID
            // of this answer, and the update sends back what was read from the settlement. A round
            // is thus 500 x 3 + 500 = 2000 requests.
            const QJsonObject made = post(network, request, u"OrderCreate"_s, gql::orderCreate(),
                                          wrapOrderJson(o).toObject());
            const QJsonObject settle = post(network, request, u"Settlement"_s, gql::settlement(),
                                            {{u"id"_s, made.value(u"docID"_s)}});
            const std::optional<Settle> read = settleFromJson(settle);
            if (!read) {
                state.SkipWithError("the settlement was not read");
                return;
            }
            post(network, request, u"SettlementUpdate"_s, gql::settlementUpdate(),
                 settleToJson(*read).toObject());
        }
        for (Doc d : std::as_const(docs)) {
            d.id = 0;
            post(network, request, u"DocCreate"_s, gql::docCreate(), docToJson(d).toObject());
        }
    }
    state.counters["documents"] = kDocuments;
}

// The names differ only in their middle part, which is how the pair {ours, floor} in main finds
// them: sync/ours/1000 is set against sync/floor/1000.
BENCHMARK(BM_Sync)->Name("sync/ours/1000")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare)->Name("sync/floor/1000")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The synchronisation takes its road from the work mode: Both, as a shop runs.
    apiEnvironment().workMode = [] { return WorkMode::Both; };
    return bench::runAgainstPeer(argc, argv, g_peer, {{"ours", "floor"}});
}
