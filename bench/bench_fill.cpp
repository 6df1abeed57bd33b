// A shop's database filled to its far end: 100 000 products and 1 000 000 journal lines, put
// through the stores in pages of 5 000 as a synchronisation would, with the database's own
// guard. Prints the time, the size the file takes and whether every page was stored; exits
// non-zero when a page was refused.
//
// The journal lines go to the store's own collection of them ("Transs"), as offline journal
// documents keep them.

#include "localdb/local_store.h"
#include "localdb/schemas/catalogue_schemas.h"
#include "localdb/schemas/embedded_schemas.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

constexpr int productCount = 100'000;
constexpr int lineCount = 1'000'000;
// Both counts must stay whole multiples of this, because the page loops don't cut the last page
// short: 100 000 products make 20 pages and 1 000 000 lines make 200.
constexpr int pageSize = 5'000;
// Set by the first refused page. It stops both page loops and becomes the exit code in main, since
// skipping a benchmark with an error does not change what the process returns.
bool g_failed = false;

Product product(qint64 id)
{
    Product p = createProductWith(id, u"کالای نمونه %1"_s.arg(id));
    p.code = u"C"_s + QString::number(id);
    // Padded to ten digits, so every barcode has twelve: id 42 gives 620000000042.
    p.barcode = u"62%1"_s.arg(id, 10, 10, QChar(u'0'));
    p.price = 1000 + id % 997;
    p.date = p.updateDate = DateTime(2025, 1, 1).addUSecs(id * 1'000'000);
    p.units = {createProductUnit({.id = id, .name = u"عدد"_s, .ratio = 1, .salePrice = p.price})};
    return p;
}

// Three consecutive ids share one document and the accounts repeat every 500 lines: ids 3, 4 and 5
// all get document 1, and id 501 is back on account 2.
Transs line(qint64 id)
{
    Transs t;
    // Assigns only the base part, and has to come first: it would overwrite the fields set below.
    static_cast<TransFields &>(t) = placeholderTrans();
    t.id = id;
    // Lines are 30 seconds apart, so a million of them span about 347 days. The product needs the
    // 64-bit id; in an int it would overflow from id 72 on.
    t.date = DateTime(2024, 1, 1).addUSecs(id * 30'000'000);
    t.type = TransType::Sell;
    t.idRef = id / 3;
    t.docRef = id / 3;
    t.ownerRef = 1;
    t.accountRef = 1 + id % 500;
    t.account.id = t.accountRef;
    t.account.name = u"حساب %1"_s.arg(t.accountRef);
    t.account.codingRef = 3;
    t.account.remain = t.account.debtor = 0;
    t.codingRef = 3;
    t.creditorReserved = t.debtorReserved = 0;
    // Each line has one side only: odd ids are debits and even ids credits, so id 7 debits 1007
    // and id 8 credits 1008.
    t.debtor = id % 2 ? double(1000 + id % 50'000) : 0;
    t.creditor = id % 2 ? 0 : double(1000 + id % 50'000);
    t.creditorRemain = t.debtorRemain = 0;
    t.currencyRef = 1;
    t.currencyRatioM = t.currencyRatioD = 1;
    t.description = u"فاکتور فروش %1"_s.arg(id / 3);
    return t;
}

void fill(benchmark::State &state)
{
    // Made once, outside the loop, so a second iteration would reopen a database already filled;
    // the registration therefore fixes the count at one.
    QTemporaryDir dir;
    for (auto _ : state) {
        LocalDatabase db(dir.path(), localCollectionSchemas());
        const LocalStore<Product> products(u"Products"_s, &db);
        const LocalStore<Transs> lines(u"Transs"_s, &db);
        // Building the sample rows is inside the timed region too, so the reported time is more
        // than the stores' own work.
        for (int first = 1; first <= productCount && !g_failed; first += pageSize) {
            QList<Product> page;
            for (int id = first; id < first + pageSize; ++id)
                page << product(id);
            const auto saved = products.save(page);
            if (!apiResultHasNoError(saved)) {
                std::fprintf(stderr, "products from %d refused: %s\n", first,
                             qPrintable(saved.errorText().value_or(QString())));
                g_failed = true;
            }
        }
        for (int first = 1; first <= lineCount && !g_failed; first += pageSize) {
            QList<Transs> page;
            for (int id = first; id < first + pageSize; ++id)
                page << line(id);
            const auto saved = lines.save(page);
            if (!apiResultHasNoError(saved)) {
                std::fprintf(stderr, "lines from %d refused: %s\n", first,
                             qPrintable(saved.errorText().value_or(QString())));
                g_failed = true;
            }
        }
        if (g_failed) {
            // The counters below are left out after a refusal, as they would describe a partly
            // filled file.
            state.SkipWithError("a page was refused");
            return;
        }
        const StorageUse use = db.storageUse();
        state.counters["MiB"] = double(use.usedBytes) / double(1 << 20);
        state.counters["guardMiB"] = double(use.maxBytes) / double(1 << 20);
        state.counters["products"] = double(products.count());
        state.counters["lines"] = double(lines.count());
    }
}

} // namespace

BENCHMARK(fill)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
