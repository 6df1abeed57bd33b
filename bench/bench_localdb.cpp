// The local database against the raw SQLite C API doing the same work: the same tables,
// indexes, triggers and pragmas (the raw file's schema is copied from the store's), and every
// read decoded into the same Product. At 1 000, 10 000 and 100 000 products:
//   barcode   one product by its barcode
//   getById   one product by id
//   search    the first 50 products whose name, code or barcode holds three letters
//   prefix    a two-letter search (the bounded prefix query)
//   bulk      putting every product in one transaction (rows per second)
//   sale5     a new sale of 5 lines: its local id, its lines' product copies and the order,
//             one transaction; "fsyncs" counts what each sale asks of the disk
//   scroll    reading every product by pages of 100 (time per row stays flat when linear);
//             "offset" counts rows from the start for each page, as before
// The report ends with the ratio of the medians of each pair (run with
// --benchmark_repetitions=5 on a shared machine).

#include "raw_order.h"
#include "raw_product.h"
#include "raw_sqlite.h"

#include "localdb/fnv_hash.h"
#include "localdb/local_store.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

using namespace kv;
using namespace kv::bench;
using namespace Qt::StringLiterals;

namespace {

const QStringList &words()
{
    static const QStringList list = {u"سیب"_s,   u"قرمز"_s,   u"درشت"_s,  u"زرد"_s,     u"پرتقال"_s,
                                     u"شیرین"_s, u"ایرانی"_s, u"بسته"_s,  u"کیلویی"_s,  u"تازه"_s,
                                     u"خرما"_s,  u"انار"_s,   u"ممتاز"_s, u"صادراتی"_s, u"Apple"_s};
    return list;
}

// Seeds the generator with the id alone, so the same id yields the same product on each run and on
// both sides of a comparison.
Product sampleProduct(qint64 id)
{
    QRandomGenerator random {quint32(id)};
    QStringList name;
    // Draws 2 to 5 words, repeats allowed. The id added below keeps names distinct even when two
    // products draw the same words.
    for (int w = 0, n = 2 + int(random.bounded(4)); w < n; ++w)
        name << words()[int(random.bounded(qsizetype(words().size())))];
    name << QString::number(id);
    Product p = createProductWith(id, name.join(u' '));
    p.code = u"C"_s + QString::number(id);
    // Pads the id with zeros to ten digits after the 62: id 42 becomes 620000000042.
    // spreadBarcodes() builds its lookups with the same pattern, so change both together or the
    // searches find nothing.
    p.barcode = u"62%1"_s.arg(id, 10, 10, QChar(u'0'));
    p.price = 1000 + id;
    p.value = double(id % 40);
    p.date = p.updateDate = DateTime(2025, 1, 1).addUSecs(id * 1'000'000);
    // Two unit ids per product without overlap: product 7 gets 14 and 15, product 8 gets 16 and
    // 17.
    p.units = {createProductUnit({.id = id * 2, .name = u"عدد"_s, .ratio = 1, .salePrice = 1000}),
               createProductUnit({.id = id * 2 + 1, .name = u"بسته"_s, .ratio = 12})};
    p.hashTags = {HashTag {1, u"میوه"_s}};
    return p;
}

// Builds an upsert with one placeholder more than properties, the first being written outside the
// loop: 69 properties give 70 question marks. No columns are named, so values land in the table's
// own column order and the bind functions must follow it.
std::string insertSql(const char *table, int properties)
{
    std::string sql = std::string("INSERT OR REPLACE INTO \"") + table + "\" VALUES (?";
    for (int i = 0; i < properties; ++i)
        sql += ",?";
    return sql + ")";
}

// One database of a given size for the store, and the raw file beside it.
struct Catalogue
{
    // Declared first so that it is destroyed last: members go in reverse order, and the directory
    // is removed only after both databases in it have been released.
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;
    std::unique_ptr<RawDb> raw;
    QList<Product> rows;

    // Ids run from 1 to size without gaps, which spreadIds() and the row count check in
    // scrollStore() rely on. The store's database has to exist before the raw one, whose
    // constructor takes its connection.
    explicit Catalogue(int size)
    {
        db = std::make_unique<LocalDatabase>(dir.path(), localCollectionSchemas());
        for (int i = 1; i <= size; ++i)
            rows << sampleProduct(i);
        LocalStore<Product>(u"Products"_s, db.get()).save(rows);
        raw = std::make_unique<RawDb>(QDir(dir.path()).filePath(u"raw.sqlite"_s), db->connection(),
                                      QStringList {u"Products"_s, u"Order"_s, u"kv_sequence"_s,
                                                   u"kv_copies_Order"_s, u"kv_copy_uses_Order"_s});
        putRaw();
    }
    // Writes all rows through one prepared statement inside one transaction, so the cost of a
    // commit is paid once and not per row. The constructor uses it for the first fill and
    // bulkRaw() as its timed work.
    void putRaw()
    {
        raw->exec("BEGIN IMMEDIATE");
        sqlite3_stmt *s = raw->prepare(insertSql("Products", 69));
        for (const Product &p : std::as_const(rows)) {
            bindProduct(s, p);
            sqlite3_step(s);
            // A stepped statement must be reset before the next product can be bound to it.
            sqlite3_reset(s);
        }
        raw->exec("COMMIT");
    }
    // The returned store works on this catalogue's database pointer, so it must not outlive the
    // catalogue.
    LocalStore<Product> products() const { return LocalStore<Product>(u"Products"_s, db.get()); }
};

// Makes the catalogue of a size on first request and hands out the same one afterwards. Benchmarks
// of equal size therefore share their data: what one leaves in the tables, the next one finds.
Catalogue &catalogue(int size)
{
    static std::map<int, std::unique_ptr<Catalogue>> made;
    // Indexing inserts an empty pointer for a new size, which the test below takes as the sign
    // that the catalogue has yet to be built.
    auto &c = made[size];
    if (!c)
        c = std::make_unique<Catalogue>(size);
    return *c;
}

// Ids spread over the catalogue, the same for both sides.
std::vector<qint64> spreadIds(int size)
{
    std::vector<qint64> ids;
    QRandomGenerator random(7);
    // bounded(size) gives 0 to size - 1, and adding 1 moves that onto the ids in use, 1 to size.
    // With 4096 draws, the catalogue of 1 000 sees ids more than once.
    for (int i = 0; i < 4096; ++i)
        ids.push_back(1 + qint64(random.bounded(size)));
    return ids;
}

QStringList spreadBarcodes(int size)
{
    QStringList codes;
    for (qint64 id : spreadIds(size))
        codes << u"62%1"_s.arg(id, 10, 10, QChar(u'0'));
    return codes;
}

void barcodeStore(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    const Collection<Product> products(*c.db, u"Products");
    // The barcodes are formatted before the loop so that only the lookup is timed. The index wraps
    // round after the last of them.
    const QStringList codes = spreadBarcodes(int(state.range(0)));
    qsizetype i = 0;
    for (auto _ : state) {
        auto p = products.findFirst(Query().where(Condition::equal(u"barcode"_s, codes[i])));
        benchmark::DoNotOptimize(p);
        i = (i + 1) % codes.size();
    }
}

void barcodeRaw(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    const QStringList codes = spreadBarcodes(int(state.range(0)));
    // The order by id settles which row is read should several share a barcode: the one with the
    // lowest id.
    sqlite3_stmt *s = c.raw->prepare(
        "SELECT * FROM \"Products\" WHERE \"barcode\" = ? ORDER BY \"id\" LIMIT 1");
    qsizetype i = 0;
    for (auto _ : state) {
        bindText(s, 1, codes[i]);
        if (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(readProduct(s));
        // Ends the read and lets the next barcode be bound; SQLite refuses to bind to a statement
        // that is still being stepped.
        sqlite3_reset(s);
        i = (i + 1) % codes.size();
    }
}

void getStore(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    const auto ids = spreadIds(int(state.range(0)));
    const LocalStore<Product> products = c.products();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(products.get(ids[i]));
        i = (i + 1) % ids.size();
    }
}

void getRaw(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    const auto ids = spreadIds(int(state.range(0)));
    sqlite3_stmt *s = c.raw->prepare("SELECT * FROM \"Products\" WHERE \"id\" = ?");
    size_t i = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(s, 1, ids[i]);
        if (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(readProduct(s));
        sqlite3_reset(s);
        i = (i + 1) % ids.size();
    }
}

const QString searchedText = u"قرم"_s; // in about a quarter of the names

void searchStore(benchmark::State &state)
{
    const LocalStore<Product> products = catalogue(int(state.range(0))).products();
    for (auto _ : state) {
        const auto found = products.search(searchedText, 50);
        // Guards the comparison: a search that returned too few rows would look fast for the wrong
        // reason, so the run is marked as failed instead.
        if (found.data()->size() != 50)
            state.SkipWithError("fewer than 50 found");
        benchmark::DoNotOptimize(found);
    }
}

void searchRaw(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    sqlite3_stmt *s = c.raw->prepare(
        "SELECT \"Products\".* FROM \"Products_search\" JOIN \"Products\" ON \"id\" = "
        "\"Products_search\".rowid WHERE \"Products_search\" MATCH ? ORDER BY "
        "\"Products_search\".rowid LIMIT 50");
    // The double quotes make MATCH take the text as one phrase and not as query syntax. The text
    // itself holds no quote, which would have to be doubled.
    const QString match = u'"' + searchedText + u'"';
    for (auto _ : state) {
        bindText(s, 1, match);
        QList<Product> out;
        while (sqlite3_step(s) == SQLITE_ROW)
            out.append(readProduct(s));
        sqlite3_reset(s);
        benchmark::DoNotOptimize(out);
    }
}

// The search as it was: a scan of every name, letter case folded.
void searchScan(benchmark::State &state)
{
    // Looks at the name only and orders by it, while searchRaw() orders by id, so the 50 rows of
    // the two can differ. The ratio compares their time, not their results.
    Catalogue &c = catalogue(int(state.range(0)));
    const Collection<Product> products(*c.db, u"Products");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            products.find(Query()
                              .where(Condition::contains(u"name"_s, searchedText))
                              .orderBy(u"name"_s)
                              .limit(50)));
    }
}

void prefixStore(benchmark::State &state)
{
    const LocalStore<Product> products = catalogue(int(state.range(0))).products();
    for (auto _ : state)
        benchmark::DoNotOptimize(products.search(u"قر"_s, 50));
}

// The floor of a prefix search: one range of the name index.
void prefixRaw(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    sqlite3_stmt *s = c.raw->prepare("SELECT * FROM \"Products\" WHERE \"name\" >= ? AND "
                                     "\"name\" < ? ORDER BY \"name\", \"id\" LIMIT 50");
    // The upper bound is the prefix followed by the highest Unicode code point. In code point
    // order, a prefix "ab" then takes in "abc" but leaves out "ac". Only names that begin with the
    // letters match, not names with a later word that does.
    const QString low = u"قر"_s, high = low + QString::fromUcs4(U"\U0010FFFF", 1);
    for (auto _ : state) {
        bindText(s, 1, low);
        bindText(s, 2, high);
        QList<Product> out;
        while (sqlite3_step(s) == SQLITE_ROW)
            out.append(readProduct(s));
        sqlite3_reset(s);
        benchmark::DoNotOptimize(out);
    }
}

// Empties the table with the clock stopped, so the save inserts into an empty table and does not
// replace rows. Each completed iteration ends with the table full again, as the scroll benchmarks
// on the same catalogue need.
void bulkStore(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    const LocalStore<Product> products = c.products();
    for (auto _ : state) {
        state.PauseTiming();
        products.clear();
        state.ResumeTiming();
        if (!apiResultHasNoError(products.save(c.rows)))
            state.SkipWithError("save failed");
    }
    // Counts rows, not saves, so the report shows rows per second.
    state.SetItemsProcessed(state.iterations() * c.rows.size());
}

void bulkRaw(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Runs before putRaw() opens its transaction, so the deletion is committed on its own and
        // stays outside the timed part.
        c.raw->exec("DELETE FROM \"Products\"");
        state.ResumeTiming();
        c.putRaw();
    }
    state.SetItemsProcessed(state.iterations() * c.rows.size());
}

// Builds a sale without setting its id, which is left to the code that stores it. Products are
// drawn from the catalogue's rows, so the same product can appear on two lines.
Order saleOf(const Catalogue &c, QRandomGenerator &random)
{
    Order o;
    o.type = TransType::Sell;
    o.date = DateTime(2025, 6, 1, 10, 0);
    o.customerRef = 3;
    o.syncFlag = SyncFlag::Added;
    o.idempotencyKey = u"k"_s + QString::number(random.generate());
    for (int l = 0; l < 5; ++l) {
        const Product &p = c.rows[qsizetype(random.bounded(qsizetype(c.rows.size())))];
        OrderItem item;
        item.id = l + 1;
        item.row = l + 1;
        item.productRef = p.id;
        item.product = p;
        item.type = TransType::Sell;
        // Quantities run from 1 to 5. The third line for product 10, priced 1010, has quantity 3
        // and sum 3030.
        item.productQuantity.quantity = 1 + l;
        item.productQuantity.per = p.price;
        item.productQuantity.sum = p.price * (1 + l);
        o.items << item;
    }
    // Has to follow the loop, since the total is taken from the finished lines.
    o.sumPrice = o.realsum = sumOrderItems(o);
    return o;
}

void saleStore(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    const LocalStore<Order> orders(u"Order"_s, c.db.get());
    // saleRaw() uses the same seed, so both sides store the same sequence of sales.
    QRandomGenerator random(11);
    const long before = fsyncCount();
    for (auto _ : state) {
        state.PauseTiming();
        // The sale is made with the clock stopped; only storing it is measured. Nothing here
        // removes the orders, so the table grows from one iteration to the next.
        Order o = saleOf(c, random);
        state.ResumeTiming();
        if (!apiResultHasNoError(orders.add(std::move(o))))
            state.SkipWithError("add failed");
    }
    // The counter runs for the whole process, so the difference from the value at the start is
    // divided by the number of sales to give an average per sale.
    state.counters["fsyncs"] = double(fsyncCount() - before) / double(state.iterations());
}

// The same sale by hand: the id from the counter, each line's product kept once by its
// content's hash, the order row, one transaction.
void saleRaw(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    RawDb &raw = *c.raw;
    QRandomGenerator random(11);
    const long before = fsyncCount();
    for (auto _ : state) {
        state.PauseTiming();
        Order o = saleOf(c, random);
        state.ResumeTiming();
        // Takes the write lock before the counter is read, so no other connection can take the
        // same id between the read and the update.
        raw.exec("BEGIN IMMEDIATE");
        // Takes the larger of the stored counter and the highest order id. With both tables empty
        // that is max(2000000000, 0), so the first sale gets 2000000001. A counter behind the
        // table does no harm: 2000000005 against an order 2000000009 gives 2000000010.
        sqlite3_stmt *last = raw.prepare(
            "SELECT max(coalesce((SELECT \"last\" FROM \"kv_sequence\" WHERE \"collection\" = "
            "'Order'), 2000000000), coalesce((SELECT max(\"id\") FROM \"Order\"), 0))");
        sqlite3_step(last);
        o.id = sqlite3_column_int64(last, 0) + 1;
        sqlite3_reset(last);
        sqlite3_stmt *counter
            = raw.prepare("INSERT OR REPLACE INTO \"kv_sequence\" VALUES ('Order', ?)");
        sqlite3_bind_int64(counter, 1, o.id);
        sqlite3_step(counter);
        sqlite3_reset(counter);
        QJsonArray items;
        for (const OrderItem &item : std::as_const(o.items)) {
            QJsonObject line = orderItemSchema().serialize(item);
            const QByteArray body = QJsonDocument(productSchema().serialize(item.product))
                                        .toJson(QJsonDocument::Compact);
            // The remainder keeps the key below 2^53, where a double holds each integer exactly,
            // because the key is also written as a JSON number in the line. Equal product content
            // gives an equal key, and OR IGNORE then keeps the copy already stored.
            const qint64 key = qint64(fnv1a64Bytes(body) % (quint64(1) << 53));
            sqlite3_stmt *copy
                = raw.prepare("INSERT OR IGNORE INTO \"kv_copies_Order\" VALUES (?, ?)");
            sqlite3_bind_int64(copy, 1, key);
            // SQLite must take its own copy of the text: the binding survives the reset, while
            // body is gone at the end of this pass of the loop.
            sqlite3_bind_text(copy, 2, body.constData(), int(body.size()), SQLITE_TRANSIENT);
            sqlite3_step(copy);
            sqlite3_reset(copy);
            // Links the order to the copy it refers to. OR IGNORE lets a second line with the same
            // product pass when the pair is already recorded.
            sqlite3_stmt *use
                = raw.prepare("INSERT OR IGNORE INTO \"kv_copy_uses_Order\" VALUES (?, ?)");
            sqlite3_bind_int64(use, 1, o.id);
            sqlite3_bind_int64(use, 2, key);
            sqlite3_step(use);
            sqlite3_reset(use);
            // Puts the key in place of whatever stood under "product", so the order row refers to
            // the shared copy and does not carry the product itself.
            line.insert(u"product"_s, key);
            items.append(line);
        }
        // The order row comes last because it contains the array of lines, complete only after the
        // loop.
        sqlite3_stmt *s = raw.prepare(insertSql("Order", orderProperties));
        bindOrder(s, o, items);
        sqlite3_step(s);
        sqlite3_reset(s);
        raw.exec("COMMIT");
    }
    state.counters["fsyncs"] = double(fsyncCount() - before) / double(state.iterations());
}

// scrollRaw() has this number written out in its LIMIT and must change with it. With 200 here and
// 100 there, its first full page would count as short and end the scroll.
constexpr int pageRows = 100;

void scrollStore(benchmark::State &state)
{
    const LocalStore<Product> products = catalogue(int(state.range(0))).products();
    for (auto _ : state) {
        qint64 read = 0;
        // Pages are numbered from 1, and a page with fewer than 100 rows is the last. As the sizes
        // are multiples of 100, an empty page ends the scroll: 1 000 rows take 11 calls.
        for (int page = 1;; ++page) {
            const qsizetype n = products.gets(page, pageRows).data()->size();
            read += n;
            if (n < pageRows)
                break;
        }
        if (read != state.range(0))
            state.SkipWithError("rows missed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void scrollOffset(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    const Collection<Product> products(*c.db, u"Products");
    for (auto _ : state) {
        // With 1 000 rows the offsets run 0, 100, up to 1 000, so 5 500 rows are passed over to
        // read 1 000.
        for (qint64 offset = 0;; offset += pageRows) {
            if (products.find(Query().offset(offset).limit(pageRows)).size() < pageRows)
                break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void scrollRaw(benchmark::State &state)
{
    Catalogue &c = catalogue(int(state.range(0)));
    sqlite3_stmt *s
        = c.raw->prepare("SELECT * FROM \"Products\" WHERE \"id\" > ? ORDER BY \"id\" LIMIT 100");
    for (auto _ : state) {
        // Ids start at 1, so 0 lies before the first row. Each later page starts after the last id
        // of the one before, which needs the order by id and costs no counting.
        qint64 last = 0;
        for (;;) {
            sqlite3_bind_int64(s, 1, last);
            QList<Product> page;
            while (sqlite3_step(s) == SQLITE_ROW)
                page.append(readProduct(s));
            sqlite3_reset(s);
            // The last page can be empty, and last() may not be called on an empty list.
            if (!page.isEmpty())
                last = page.last().id;
            if (page.size() < pageRows)
                break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The catalogue of each size is made before the first run that reads it, outside the timing
// and outside the run itself, so that no run starts on the heap and the file cache that making
// it left behind.
void makeCatalogue(const benchmark::State &state)
{
    // Setup can run more than once for a size; catalogue() builds only on the first call, and the
    // later ones just look it up.
    catalogue(int(state.range(0)));
}

void sizes(benchmark::internal::Benchmark *b)
{
    // The argument given here is what the benchmarks read back as state.range(0).
    b->Arg(1'000)->Arg(10'000)->Arg(100'000)->Setup(makeCatalogue);
}

} // namespace

// The part of each name after the slash is the side that the pairs in main() refer to, so renaming
// one means changing the other.
BENCHMARK(barcodeStore)->Name("barcode/store")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(barcodeRaw)->Name("barcode/raw")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(getStore)->Name("getById/store")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(getRaw)->Name("getById/raw")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(searchStore)->Name("search/store")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(searchRaw)->Name("search/raw")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(searchScan)->Name("search/scan")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(prefixStore)->Name("prefix/store")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(prefixRaw)->Name("prefix/raw")->Apply(sizes)->Unit(benchmark::kMicrosecond);
// A fixed count replaces the library's own choice, which would repeat until enough timed work had
// gathered and clear the table each time with the clock stopped.
BENCHMARK(bulkStore)
    ->Name("bulk/store")
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(bulkRaw)->Name("bulk/raw")->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(saleStore)->Name("sale5/store")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(saleRaw)->Name("sale5/raw")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(scrollStore)->Name("scroll/store")->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(scrollRaw)->Name("scroll/raw")->Apply(sizes)->Unit(benchmark::kMillisecond);
// Counting from the start grows with the square of the rows: 100 000 takes most of a minute.
BENCHMARK(scrollOffset)
    ->Name("scroll/offset")
    ->Arg(1'000)
    ->Arg(10'000)
    ->Setup(makeCatalogue)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before the benchmarks run, since the sale benchmarks read the count at their start
    // and end.
    installFsyncCounter();
    benchmark::Initialize(&argc, argv);
    // Initialize() has removed the flags it knows, so anything left is a mistake, and the program
    // stops before building any catalogue.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Each pair names the side measured and the side it is held against: scan exists only for the
    // search, and offset is compared with the store's own scroll.
    MedianRatios reporter({{"store", "raw"}, {"scan", "raw"}, {"offset", "store"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
