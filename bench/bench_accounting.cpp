// An account's balance over 1 000 000 journal lines in the local store, against the same sum by
// a raw SQLite query on the same file and index. One account holds 100 000 lines, the other
// 900 hold 1 000 each. The report ends with the ratio of the medians of each pair (run with
// --benchmark_repetitions=5 on a shared machine).
//
// A million lines take about 330 MiB, past the 128 MiB the database allows itself, so this
// program lifts the cap on its own connection.

#include "localdb/stores/accounting_stores.h"

#include "median_ratios.h"
#include "raw_sqlite.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

constexpr int lineCount = 1'000'000;
constexpr qint64 bigAccount = 1;
constexpr int bigAccountLines = 100'000;

qint64 accountOf(int i)
{
    return i < bigAccountLines ? bigAccount : 2 + (i - bigAccountLines) % 900;
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;
    sqlite3 *raw = nullptr;
    bool saved = true;

    Fixture()
    {
        db = std::make_unique<LocalDatabase>(dir.path(), localCollectionSchemas());
        db->connection().exec(u"PRAGMA max_page_count=2147483646"_s);
        const TranssLocalService lines(db.get());
        QList<Trans> batch;
        for (int i = 0; i < lineCount; ++i) {
            Trans t = createTrans({.id = i + 1, .type = TransType::Sell, .idRef = i,
                                   .date = DateTime(2025, 1, 1).addUSecs(qint64(i) * 1'000'000),
                                   .account = createAccount(accountOf(i)),
                                   .accountRef = accountOf(i), .codingRef = 1103,
                                   .creditor = i % 3 == 0 ? 7.25 : 0.0,
                                   .debtor = i % 3 == 0 ? 0.0 : 10.5});
            t.syncFlag = SyncFlag::NON;
            batch << t;
            if (batch.size() == 50'000) {
                saved = saved && apiResultHasNoError(lines.save(batch));
                batch.clear();
            }
        }
        saved = saved && apiResultHasNoError(lines.save(batch)) && lines.count() == lineCount;
        const QByteArray path = db->filePath().toUtf8();
        sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(raw, kv::bench::cacheSizePragma().c_str(), nullptr, nullptr, nullptr);
    }
    ~Fixture() { sqlite3_close(raw); }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

qint64 accountFor(const benchmark::State &state, qint64 round)
{
    return state.range(0) == 0 ? bigAccount : 2 + round % 900;
}

void balanceStore(benchmark::State &state)
{
    const TranssLocalService lines(fixture().db.get());
    qint64 round = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(*lines.balance(accountFor(state, round++)).data());
}

void balanceRaw(benchmark::State &state)
{
    sqlite3 *raw = fixture().raw;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT total(debtor) - total(creditor) FROM Transs WHERE accountRef = ?",
                       -1, &s, nullptr);
    qint64 round = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(s, 1, accountFor(state, round++));
        sqlite3_step(s);
        benchmark::DoNotOptimize(sqlite3_column_double(s, 0));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// The two sides must agree before their times mean anything.
bool sidesAgree()
{
    if (!fixture().saved)
        return false;
    const TranssLocalService lines(fixture().db.get());
    for (const qint64 account : {bigAccount, qint64(2), qint64(901)}) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(fixture().raw,
                           "SELECT total(debtor) - total(creditor) FROM Transs WHERE "
                           "accountRef = ?",
                           -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, account);
        sqlite3_step(s);
        const double raw = sqlite3_column_double(s, 0);
        sqlite3_finalize(s);
        if (*lines.balance(account).data() != raw || raw == 0)
            return false;
    }
    return true;
}

} // namespace

// Argument 0: the account with 100 000 lines; 1: one of the accounts with 1 000.
BENCHMARK(balanceStore)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(balanceRaw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!sidesAgree()) {
        std::fprintf(stderr, "the store and the raw query disagree\n");
        return 1;
    }
    kv::bench::MedianRatios reporter({{"balanceStore", "balanceRaw"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
