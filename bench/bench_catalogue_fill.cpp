// The catalogue's first fill and an incremental pass against the development server: 100 000
// products fetched in pages of 1000 and stored by the product cache, and a pass that takes 100
// changed products; each beside a bare loop that posts the same queries with a plain
// QNetworkAccessManager, reads the rows and writes them with the SQLite C API. Prints the
// ratio of the medians (run with --benchmark_repetitions=3 or more on a shared machine). The fill
// also reports the event loop's longest time between two turns.

#include "../tests/support/peer_server.h"
#include "raw_product.h"

#include "api/api_environment.h"
#include "api/catalogue_cache.h"
#include "api/graphql_clients.h"
#include "api/list_variables.h"
#include "api/session_token.h"
#include "core/app_settings.h"
#include "median_ratios.h"
#include "models/connection_state.h"
#include "platform/prefs/preferences_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::bench;

namespace {

constexpr int catalogueSize = 100'000;
constexpr int changedProducts = 100;
test::PeerServer *g_peer = nullptr;

std::string insertSql(int properties)
{
    std::string sql = "INSERT OR REPLACE INTO \"Products\" VALUES (?";
    for (int i = 0; i < properties; ++i)
        sql += ",?";
    return sql + ")";
}

// A fresh local database in a folder of its own, with the preferences of the marks.
struct Place
{
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;

    Place()
    {
        closeLocalDatabase();
        openDatabaseInstance(dir.path(), localCollectionSchemas());
        settings = std::make_unique<AppSettings>(
            PreferencesStore::createEmpty(dir.filePath(u"prefs.json"_s)));
        ProductCatalog().clear();
    }
};

// The bare side: the same query, posted and read without the client, stored raw.
class BareLoop
{
public:
    BareLoop()
        : m_raw(m_dir.filePath(u"raw.sqlite"_s), localDatabase().connection(),
                QStringList {u"Products"_s})
    {
        m_request = QNetworkRequest(QUrl(g_peer->address() + u"/graphql"_s));
        m_request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        m_request.setRawHeader("Authorization", "Bearer " + test::PeerServer::token().toUtf8());
    }

    QJsonArray post(const ProductListFilter &filter)
    {
        const QJsonObject body {
            {u"query"_s, productsQueryText()},
            {u"operationName"_s, u"Products"_s},
            {u"variables"_s,
             productListVariables(filter, SortFieldName::updateDate, true).toObject()}};
        QNetworkReply *reply
            = m_network.post(m_request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer.value(u"data"_s).toObject().value(u"Products"_s).toArray();
    }

    // Every page after the mark, stored; then, on a first fill, the count (the cache checks
    // the counts once a run). Answers the rows stored.
    qint64 pass(bool count)
    {
        ProductListFilter filter;
        filter.take = ProductCache::pageSize;
        filter.updateDate = m_mark;
        qint64 stored = 0;
        for (int page = 1;; ++page) {
            filter.page = page;
            const QJsonArray rows = post(filter);
            m_raw.exec("BEGIN IMMEDIATE");
            sqlite3_stmt *s = m_raw.prepare(insertSql(69));
            for (const QJsonValue &v : rows) {
                const Product p = *productFromJson(v.toObject());
                bindProduct(s, p);
                sqlite3_step(s);
                sqlite3_reset(s);
                if (p.updateDate > m_mark)
                    m_mark = p.updateDate;
            }
            m_raw.exec("COMMIT");
            stored += rows.size();
            if (rows.size() < ProductCache::pageSize)
                break;
        }
        if (!count)
            return stored;
        filter.page = 1;
        filter.counting = 1;
        filter.updateDate = DateTime::fromUSecsSinceEpoch(0);
        benchmark::DoNotOptimize(post(filter));
        return stored;
    }

private:
    QTemporaryDir m_dir;
    RawDb m_raw;
    QNetworkAccessManager m_network;
    QNetworkRequest m_request;
    DateTime m_mark = DateTime::fromUSecsSinceEpoch(0);
};

void touch()
{
    g_peer->control({{u"catalogue"_s, QJsonObject {{u"touch"_s, changedProducts}}}});
}

// The longest time the event loop did not turn while the work ran: what a key typed meanwhile
// waits for at worst.
struct TurnWatch
{
    QTimer ticker;
    QElapsedTimer clock;
    qint64 lastNs = 0;
    // Only the longest: a list of every gap grew by millions over a fill, and copying it as it
    // grew was itself the longest turn (120 ms).
    qint64 longestNs = 0;

    TurnWatch()
    {
        ticker.setInterval(0);
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longestNs = qMax(longestNs, now - lastNs);
            lastNs = now;
        });
        clock.start();
        ticker.start();
    }
    double longestMs() const
    {
        return double(longestNs) / 1e6;
    }
};

void fillOurs(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Place place;
        ProductCache cache(*place.settings);
        state.ResumeTiming();
        TurnWatch watch;
        const CachePassOutcome outcome = QCoro::waitFor(cache.cacheProductsIncrementally());
        state.counters["turn_longest_ms"] = watch.longestMs();
        if (outcome.stored != catalogueSize || !cache.completenessPassed())
            state.SkipWithError("the fill did not store every product");
    }
}

void fillFloor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Place place;
        BareLoop bare;
        state.ResumeTiming();
        if (bare.pass(true) != catalogueSize)
            state.SkipWithError("the bare fill did not store every product");
    }
}

void changesOurs(benchmark::State &state)
{
    Place place;
    ProductCache cache(*place.settings);
    QCoro::waitFor(cache.cacheProductsIncrementally());
    for (auto _ : state) {
        state.PauseTiming();
        touch();
        state.ResumeTiming();
        if (QCoro::waitFor(cache.cacheProductsIncrementally()).stored != changedProducts)
            state.SkipWithError("the pass did not take the changes");
    }
}

void changesFloor(benchmark::State &state)
{
    Place place;
    BareLoop bare;
    bare.pass(true);
    for (auto _ : state) {
        state.PauseTiming();
        touch();
        state.ResumeTiming();
        if (bare.pass(false) != changedProducts)
            state.SkipWithError("the bare pass did not take the changes");
    }
}

BENCHMARK(fillOurs)->Name("fill/ours/100000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fillFloor)->Name("fill/floor/100000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(changesOurs)->Name("changes/ours/100")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(changesFloor)->Name("changes/floor/100")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    test::PeerServer peer;
    if (!peer.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(peer.errorText()));
        return 1;
    }
    g_peer = &peer;
    peer.control({{u"catalogue"_s, QJsonObject {{u"grow"_s, catalogueSize}}}});
    apiEnvironment().serverAddress = [&peer] { return peer.address(); };
    apiEnvironment().workMode = [] { return WorkMode::Both; };
    connectionState().serverReachable.setValue(true);
    connectionState().currentSyncState = SyncState::ONLINE;
    sessionToken().setAccessToken(test::PeerServer::token());
    buildGraphQLClient();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianRatios reporter({{"ours", "floor"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    closeLocalDatabase();
    return 0;
}
