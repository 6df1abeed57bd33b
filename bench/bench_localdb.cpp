// The local database against the same work done with the raw SQLite C API: saving 100 000
// products in one transaction, reading one by id, and a page of 20 in an indexed order. The
// report ends with the ratio of each pair.

#include "localdb/collection.h"
#include "localdb/schemas/catalogue_schemas.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

constexpr int productCount = 100'000;

Product sampleProduct(qint64 id)
{
    Product p
        = createProductWith(id, u"کالا %1"_s.arg((id * 7919) % productCount, 6, 10, QChar(u'0')));
    p.code = QString::number(id);
    p.barcode = u"62%1"_s.arg(id, 10, 10, QChar(u'0'));
    p.price = 1000 + id;
    p.date = p.updateDate = DateTime(2025, 1, 1).addUSecs(id * 1'000'000);
    p.units = {ProductUnit {}};
    p.hashTags = {HashTag {1, u"tag"_s}};
    return p;
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;
    sqlite3 *raw = nullptr;

    Fixture()
    {
        db = std::make_unique<LocalDatabase>(dir.path(), localCollectionSchemas());
        // The raw side: its own file with the same table, index and pragmas.
        const QByteArray path = QDir(dir.path()).filePath(u"raw.sqlite"_s).toUtf8();
        sqlite3_open(path.constData(), &raw);
        sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                     nullptr);
        const CollectionInfo &info = db->collectionInfo(u"Products");
        QString ddl = u"CREATE TABLE p (id INTEGER PRIMARY KEY"_s;
        for (const PropertyInfo &prop : info.properties)
            ddl += u", \""_s + prop.name + u'"';
        ddl += u"); CREATE INDEX p_name ON p (name)"_s;
        sqlite3_exec(raw, ddl.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    ~Fixture() { sqlite3_close(raw); }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void saveStore(benchmark::State &state)
{
    Fixture &f = fixture();
    Collection<Product> products(*f.db, u"Products");
    QList<Product> rows;
    for (int i = 1; i <= productCount; ++i)
        rows << sampleProduct(i);
    for (auto _ : state) {
        f.db->write([&] {
            for (const Product &p : rows)
                products.put(p);
        });
    }
}

void bindText(sqlite3_stmt *s, int i, const QString &text)
{
    sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

void saveRaw(benchmark::State &state)
{
    Fixture &f = fixture();
    QList<Product> rows;
    for (int i = 1; i <= productCount; ++i)
        rows << sampleProduct(i);
    QString sql = u"INSERT OR REPLACE INTO p VALUES (?"_s;
    for (int i = 0; i < 68; ++i)
        sql += u",?"_s;
    sql += u')';
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(f.raw, sql.toUtf8().constData(), -1, &s, nullptr);
    const QString units
        = u"[{\"id\":0,\"name\":\"\",\"ratio\":1,\"row\":0,\"salePrice\":0,\"salePrice2\":0,"
          "\"salePrice3\":0,\"stringify\":true,\"value\":0}]"_s;
    const QString tags = u"[{\"id\":1,\"stringify\":true,\"title\":\"tag\"}]"_s;
    for (auto _ : state) {
        sqlite3_exec(f.raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const Product &p : rows) {
            int c = 1;
            sqlite3_bind_int64(s, c++, p.id);
            bindText(s, c++, p.name);
            bindText(s, c++, p.subTitle);
            bindText(s, c++, u"[]"_s);
            for (double d : {p.price, p.priceBack, p.priceWholesale})
                sqlite3_bind_double(s, c++, d);
            sqlite3_bind_int64(s, c++, p.categoryId);
            bindText(s, c++, tags);
            sqlite3_bind_double(s, c++, p.value);
            sqlite3_bind_double(s, c++, p.firstValue);
            bindText(s, c++, p.description);
            sqlite3_bind_int(s, c++, p.active);
            sqlite3_bind_int(s, c++, p.saleInApp);
            sqlite3_bind_double(s, c++, p.rating);
            bindText(s, c++, u"[]"_s);
            bindText(s, c++, p.code);
            bindText(s, c++, p.barcode);
            sqlite3_bind_int64(s, c++, p.date.toUSecsSinceEpoch());
            bindText(s, c++, p.unitName);
            for (double d : {p.unitRatio, p.reservedValue, p.discount})
                sqlite3_bind_double(s, c++, d);
            sqlite3_bind_null(s, c++);
            for (double d : {p.avgPurchasePrice, p.lastPurchasePrice, p.firstPurchasePrice})
                sqlite3_bind_double(s, c++, d);
            for (qint64 n : {p.buyCurrencyRef, p.sellCurrencyRef, p.lastIDCardexInc, p.curIDCardex})
                sqlite3_bind_int64(s, c++, n);
            sqlite3_bind_double(s, c++, p.curPriceRatioM);
            sqlite3_bind_double(s, c++, p.curPriceRatioD);
            sqlite3_bind_int(s, c++, p.check);
            sqlite3_bind_int64(s, c++, p.type);
            bindText(s, c++, p.property2);
            bindText(s, c++, p.property3);
            sqlite3_bind_double(s, c++, p.changedPrice);
            sqlite3_bind_int(s, c++, p.changedPriceMode);
            sqlite3_bind_null(s, c++);
            sqlite3_bind_double(s, c++, p.orderPoint);
            sqlite3_bind_int(s, c++, p.orderPointFlag);
            for (int i = 0; i < 3; ++i)
                sqlite3_bind_null(s, c++);
            sqlite3_bind_int64(s, c++, p.rank);
            sqlite3_bind_double(s, c++, p.curPrice);
            sqlite3_bind_double(s, c++, p.curValue);
            sqlite3_bind_int64(s, c++, p.priceType);
            sqlite3_bind_double(s, c++, p.visitorPercent);
            sqlite3_bind_double(s, c++, p.taxPercent);
            bindText(s, c++, u"{\"color\":4294967295,\"id\":0,\"stringify\":true}"_s);
            bindText(s, c++, units);
            for (int i = 0; i < 4; ++i)
                sqlite3_bind_null(s, c++);
            bindText(s, c++, u"[]"_s);
            bindText(s, c++, p.link);
            sqlite3_bind_int64(s, c++, p.updateDate.toUSecsSinceEpoch());
            sqlite3_bind_int64(s, c++, p.showFlag);
            for (bool b : {p.showVisitor(), p.showPrice(), p.showEmploy()})
                sqlite3_bind_int(s, c++, b);
            sqlite3_bind_int64(s, c++, p.typeFlag);
            for (bool b : {p.specialselling(), p.topselling(), p.newest()})
                sqlite3_bind_int(s, c++, b);
            sqlite3_bind_int(s, c++, int(p.syncFlag));
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_exec(f.raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(s);
}

// Reads every column of a raw row the way a record would need them.
qint64 readRawRow(sqlite3_stmt *s)
{
    qint64 sum = 0;
    const int n = sqlite3_column_count(s);
    for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
            sum += sqlite3_column_int64(s, c);
            break;
        case SQLITE_FLOAT:
            sum += qint64(sqlite3_column_double(s, c));
            break;
        case SQLITE_TEXT: {
            const auto *t = static_cast<const char16_t *>(sqlite3_column_text16(s, c));
            sum += QString::fromUtf16(t, sqlite3_column_bytes16(s, c) / 2).size();
            break;
        }
        default:
            break;
        }
    }
    return sum;
}

void getStore(benchmark::State &state)
{
    Collection<Product> products(*fixture().db, u"Products");
    qint64 id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(products.get(id));
        id = id % productCount + 1;
    }
}

void getRaw(benchmark::State &state)
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(fixture().raw, "SELECT * FROM p WHERE id = ?", -1, &s, nullptr);
    qint64 id = 1;
    for (auto _ : state) {
        sqlite3_bind_int64(s, 1, id);
        if (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(readRawRow(s));
        sqlite3_reset(s);
        id = id % productCount + 1;
    }
    sqlite3_finalize(s);
}

void pageStore(benchmark::State &state)
{
    Collection<Product> products(*fixture().db, u"Products");
    qint64 page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            products.find(Query().orderBy(u"name"_s).offset(page * 20).limit(20)));
        page = (page + 37) % 1000;
    }
}

void pageRaw(benchmark::State &state)
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(fixture().raw, "SELECT * FROM p ORDER BY name, id LIMIT 20 OFFSET ?", -1, &s,
                       nullptr);
    qint64 page = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(s, 1, page * 20);
        qint64 sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            sum += readRawRow(s);
        benchmark::DoNotOptimize(sum);
        sqlite3_reset(s);
        page = (page + 37) % 1000;
    }
    sqlite3_finalize(s);
}

// Keeps each benchmark's time per iteration for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // "save100k/store/iterations:3" is kept as "save100k/store".
            std::string name = run.benchmark_name();
            const auto first = name.find('/');
            if (first != std::string::npos && name.find('/', first + 1) != std::string::npos)
                name.resize(name.find('/', first + 1));
            times[name] = run.GetAdjustedRealTime();
        }
    }
};

} // namespace

BENCHMARK(saveStore)->Name("save100k/store")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(saveRaw)->Name("save100k/raw")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(getStore)->Name("getById/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(getRaw)->Name("getById/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(pageStore)->Name("page20ByName/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(pageRaw)->Name("page20ByName/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nstore / raw SQLite:\n");
    for (const char *work : {"save100k", "getById", "page20ByName"}) {
        const std::string base(work);
        const auto store = reporter.times.find(base + "/store");
        const auto raw = reporter.times.find(base + "/raw");
        if (store != reporter.times.end() && raw != reporter.times.end() && raw->second > 0)
            std::printf("  %-14s %.2fx\n", work, store->second / raw->second);
    }
    benchmark::Shutdown();
    return 0;
}
