// The customer list over 100 000 stored customers.
//   search   the first page of a three-letter search in the Both work mode through the
//            customer list notifier (the picker's and the list's road), beside a raw SQLite
//            query of the same condition on the same file, every column read out
//   grid     the customer table loading every customer of the local copy by pages of 1 000,
//            at 1 000, 10 000 and 100 000 customers; "per_row" stays flat when the load is
//            linear
//   picker   over the shop day's 2 000 customers: "page" one page of the local copy as the
//            picker reads it (0: no search, 1: "C", which every customer holds); "keys" the
//            picker opened, "Cab" typed a letter at a time, then Return: "worst_key_ms" is the
//            longest a letter (its read, the tiles' layout and paint) held the thread,
//            "open_ms" the opening to its first page shown
// The report ends with the ratio of the medians of the search pair (run with
// --benchmark_repetitions=5 on a shared machine).

#include "bench_setup.h"

#include "features/customers/customer_grid.h"
#include "features/customers/customer_picker.h"
#include "localdb/stores/customers_local_service.h"
#include "test_paths.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoroTask>
#include <QLineEdit>
#include <QListView>
#include <QtTest/QTest>

using namespace kv;
using namespace kv::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int largest = 100'000;
const QString threeLetters = u"سیب"_s;

// Names of two to four words, each word in about a sixth of them; a code and a mobile.
Customer sampleCustomer(qint64 id)
{
    static const QStringList words = {u"سیبویه"_s, u"کریمی"_s, u"احمدی"_s,   u"فروشگاه"_s,
                                      u"رضایی"_s,  u"بازار"_s, u"عطاری"_s,   u"محمدی"_s,
                                      u"نوری"_s,   u"حسینی"_s, u"پخش"_s,     u"تهرانی"_s};
    QRandomGenerator random {quint32(id)};
    QStringList name;
    for (int w = 0, n = 2 + int(random.bounded(3)); w < n; ++w)
        name << words[int(random.bounded(qsizetype(words.size())))];
    Customer c = createCustomer({.id = id, .name = name.join(u' ')});
    c.accountRef = 110300000 + id;
    c.code = u"K"_s + QString::number(id);
    c.mobile = u"0912%1"_s.arg(id, 7, 10, QChar(u'0'));
    return c;
}

int g_stored = 0;

// The local copy holding exactly `count` customers.
void storeCustomers(int count)
{
    if (g_stored == count)
        return;
    LocalDatabase &db = openDatabaseInstance(benchFolder().path(), localCollectionSchemas());
    db.clearAll();
    QList<Customer> rows;
    rows.reserve(count);
    for (int id = 1; id <= count; ++id)
        rows << sampleCustomer(id);
    CustomersLocalService().save(rows);
    g_stored = count;
}

void searchOurs(benchmark::State &state)
{
    useLocalRoad();
    storeCustomers(largest);
    CustomerListFilter filter;
    filter.contain = threeLetters;
    CustomerListNotifier list(filter);
    for (auto _ : state) {
        QCoro::waitFor(list.fetchPage(1, 20));
        benchmark::DoNotOptimize(list.state().items.size());
    }
    if (list.state().items.size() != int(filter.take))
        state.SkipWithError("not a full page");
}

void searchStore(benchmark::State &state)
{
    useLocalRoad();
    storeCustomers(largest);
    CustomerListFilter filter;
    filter.contain = threeLetters;
    for (auto _ : state)
        benchmark::DoNotOptimize(CustomersLocalService().gets(filter));
}

// The store's condition written by hand: listed ids, not removed, the text in the name, the
// code, the mobile or the telephone, letter case folded; the first 1 000 in id order.
void searchRaw(benchmark::State &state)
{
    useLocalRoad();
    storeCustomers(largest);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(localDatabase().filePath()).constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    const char *sql = "SELECT * FROM \"Customers\" WHERE \"id\" > 0 AND \"syncFlag\" IS NOT ?2 AND "
                           "(instr(lower(\"name\"), lower(?1)) > 0 OR instr(lower(\"code\"), "
                           "lower(?1)) > 0 OR instr(lower(\"mobile\"), lower(?1)) > 0 OR "
                           "instr(lower(\"tel\"), lower(?1)) > 0) ORDER BY \"id\" LIMIT 1000";
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    const QByteArray text = threeLetters.toUtf8();
    qsizetype found = 0;
    for (auto _ : state) {
        sqlite3_bind_text(s, 1, text.constData(), int(text.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 2, qint64(enumIndex(SyncFlag::Deleted)));
        QList<QVariantList> rows;
        const int columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    row << qint64(sqlite3_column_int64(s, c));
                    break;
                case SQLITE_FLOAT:
                    row << sqlite3_column_double(s, c);
                    break;
                case SQLITE_TEXT:
                    row << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                        sqlite3_column_bytes(s, c));
                    break;
                default:
                    row << QVariant();
                }
            }
            rows << std::move(row);
        }
        sqlite3_reset(s);
        found = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    if (found != 1000)
        state.SkipWithError("not a full page");
}

// The customer table of a page scope, shown in a window, loading everything stored.
void gridLoad(benchmark::State &state)
{
    useLocalRoad();
    const int count = int(state.range(0));
    storeCustomers(count);
    PageScope page;
    CustomerGridOptions options;
    options.refreshMs = 0;
    for (auto _ : state) {
        auto *grid = new CustomerGridScreen(page.context(), options);
        page.add(grid);
        if (!waitFor([grid] { return !grid->screen()->isLoading(); }, 600'000)
            || grid->grid()->model()->displayedCount() != count) {
            state.SkipWithError("the table did not load every customer");
            delete grid;
            break;
        }
        state.PauseTiming();
        delete grid;
        state.ResumeTiming();
    }
    perRow(state, count);
}

// The development server's last seed customer, made 2 000 times as the shop day makes them.
void storeShopCustomers()
{
    QFile file(test::peerDir() + u"/seed.d/customers.json"_s);
    (void)file.open(QIODevice::ReadOnly);
    const QJsonArray seed
        = QJsonDocument::fromJson(file.readAll()).object().value(u"customers"_s).toArray();
    LocalDatabase &db = openDatabaseInstance(benchFolder().path(), localCollectionSchemas());
    db.clearAll();
    g_stored = 0;
    QList<Customer> rows;
    for (const QJsonValue &v : seed)
        rows << *customerFromJson(v.toObject());
    const QJsonObject person = seed.last().toObject();
    for (int n = 0; n < 2000; ++n) {
        QJsonObject c = person;
        c.insert(u"id"_s, 1000 + n);
        c.insert(u"name"_s, u"Customer %1"_s.arg(n));
        c.insert(u"accountRef"_s, 110300000 + 1000 + n);
        c.insert(u"mobile"_s, u"0750%1"_s.arg(n, 7, 10, QChar(u'0')));
        QJsonObject account = c.value(u"account"_s).toObject();
        account.insert(u"id"_s, 110300000 + 1000 + n);
        account.insert(u"name"_s, c.value(u"name"_s));
        account.insert(u"refID"_s, 1000 + n);
        c.insert(u"account"_s, account);
        rows << *customerFromJson(c);
    }
    CustomersLocalService().save(rows);
}

void pickerKeys(benchmark::State &state)
{
    useLocalRoad();
    storeShopCustomers();
    PageScope page;
    double worstKey = 0, opening = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto *picker
            = new CustomerPicker(CustomerListFilter(), {}, CustomerRepository(), &page.window);
        picker->show();
        if (!waitFor([picker] { return picker->notifier()->entryCount() > 0; }, 60'000)) {
            state.SkipWithError("the picker stayed empty");
            delete picker;
            break;
        }
        QCoreApplication::processEvents();
        opening = qMax(opening, clock.nsecsElapsed() / 1e6);
        for (const QChar letter : u"Cab"_s) {
            clock.restart();
            QTest::keyClick(picker->searchField(), letter.toLatin1());
            QCoreApplication::processEvents();
            worstKey = qMax(worstKey, clock.nsecsElapsed() / 1e6);
        }
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        if (!picker->chosen() || picker->chosen()->name != u"Cab Traders"_s)
            state.SkipWithError("Return did not choose Cab Traders");
        delete picker;
    }
    state.counters["worst_key_ms"] = worstKey;
    state.counters["open_ms"] = opening;
}

void pageRead(benchmark::State &state)
{
    useLocalRoad();
    storeShopCustomers();
    CustomerListFilter filter;
    filter.contain = state.range(0) ? u"C"_s : QString();
    for (auto _ : state)
        benchmark::DoNotOptimize(CustomersLocalService().gets(filter));
}

} // namespace

BENCHMARK(pageRead)->Name("picker/page")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(pickerKeys)->Name("picker/keys")->Unit(benchmark::kMillisecond);
BENCHMARK(searchOurs)->Name("search3/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(searchStore)->Name("search3/store")->Unit(benchmark::kMillisecond);
BENCHMARK(searchRaw)->Name("search3/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(gridLoad)
    ->Name("grid/load")
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, {{"ours", "raw"}});
}
