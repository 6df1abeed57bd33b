// The catalogue's local stores and the in-memory catalogue: every stored record kind survives
// the trip from the server's JSON through the store and back to the JSON the server is sent;
// the product, group and category stores' own rules; the catalogue's list and barcode lookup.

#include "localdb/stores/catalogue_stores.h"
#include "localdb/schemas/catalogue_schemas.h"
#include "localdb/stores/reference_stores.h"
#include "models/model_context.h"
#include "models/user.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <limits>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QByteArray text(const JsonMap &m)
{
    return QJsonDocument(m.toObject()).toJson(QJsonDocument::Compact);
}

// What a user of price type 2 with the reserved mode on reads: the screens see price 80,
// wholesale 100, unit prices 4 and 5, stock 7; the server has 100, 80, 5, 4 and 10.
const char *productJson = R"({"id":7,"name":"Tea","code":"T7","barcode":"777","price":100,
    "priceWholesale":80,"value":10,"reservedValue":3,"updateDate":"2024-01-01T10:00:00.000Z",
    "units":[{"id":70,"name":"pack","ratio":1,"salePrice":5,"salePrice2":6,"salePrice3":4}]})";

Product catalogueProduct(qint64 id, const QString &name, const QString &barcode = {})
{
    Product p = createProductWith(id, name);
    p.barcode = barcode;
    p.value = 1;
    p.updateDate = DateTime::fromUSecsSinceEpoch(id * 1'000'000);
    return p;
}

// A product with every field away from its default, its unit owned by a product as the
// server's reader makes it.
Product everyFieldProduct(qint64 id)
{
    Product p = createProductWith(id, u"Tea"_s);
    p.subTitle = u"green"_s;
    p.description = u"loose leaf"_s;
    p.price = 10;
    p.priceBack = 9;
    p.priceWholesale = 8;
    p.categoryId = 4;
    p.value = 7;
    p.firstValue = 6;
    p.rating = 4.5;
    p.code = u"T"_s + QString::number(id);
    p.barcode = u"B"_s + QString::number(id);
    p.date = DateTime::fromUSecsSinceEpoch(1'700'000'000'000'001);
    p.unitName = u"pack"_s;
    p.unitRatio = 2;
    p.reservedValue = 1;
    p.discount = 0.5;
    p.avgPurchasePrice = 5;
    p.lastPurchasePrice = 5.5;
    p.firstPurchasePrice = 4.5;
    p.buyCurrencyRef = 2;
    p.sellCurrencyRef = 3;
    p.lastIDCardexInc = 11;
    p.curIDCardex = 12;
    p.curPriceRatioM = 3;
    p.curPriceRatioD = 4;
    p.type = 1;
    p.property2 = u"p2"_s;
    p.property3 = u"p3"_s;
    p.changedPrice = 12;
    p.orderPoint = 2;
    p.rank = 3;
    p.curPrice = 13;
    p.curValue = 14;
    p.priceType = 2;
    p.visitorPercent = 5;
    p.taxPercent = 9;
    p.units = {createProductUnit({.id = id * 10, .product = p, .name = u"pack"_s, .ratio = 2,
                                  .value = 3, .salePrice = 20, .salePrice2 = 19,
                                  .salePrice3 = 18})};
    p.brandRef = 5;
    p.visitorGroupRef = 6;
    p.link = u"https://shop.example/tea"_s;
    p.updateDate = DateTime::fromUSecsSinceEpoch(1'700'000'000'000'002);
    p.showFlag = 2;
    p.typeFlag = 3;
    p.serverValues = ProductServerValues {true, 1, 8, 7};
    p.syncFlag = SyncFlag::Updated;
    p.active = false;
    p.saleInApp = false;
    p.check = true;
    p.changedPriceMode = true;
    p.orderPointFlag = true;
    p.images = {Imagex {1, u"/p/1.png"_s, u"/l/1.png"_s, u"1.png"_s, u"tea"_s, true}};
    p.hashTags = {HashTag {1, u"hot"_s}};
    p.selectableAttributes = {Attribute {1, u"size"_s, {u"S"_s, u"L"_s}, u"info"_s}};
    p.discountEndDate = DateTime::fromUSecsSinceEpoch(1'700'000'000'000'003);
    p.changedPriceDate = DateTime::fromUSecsSinceEpoch(1'700'000'000'000'004);
    p.pin = true;
    p.expireDate = DateTime::fromUSecsSinceEpoch(1'700'000'000'000'005);
    p.curExpireDate = DateTime::fromUSecsSinceEpoch(1'700'000'000'000'006);
    p.category = initCategoryItem(4, u"Drinks"_s, 1);
    p.brand = initItemgroup(5, u"Brand"_s, ItemgroupPart::ProductBrand);
    p.brand->image = Imagex {2, u"/b/2.png"_s, {}, u"2.png"_s, {}, false};
    p.visitorGroup = initItemgroup(6, u"North"_s);
    p.models = {u"m1"_s, u"m2"_s};
    return p;
}

// Every stored property of the product, its units', category's and brand's included.
QJsonObject storedForm(const Product &p)
{
    return productSchema().serialize(p);
}

QList<qint64> idsOf(const QList<Product> &rows)
{
    QList<qint64> ids;
    for (const Product &p : rows)
        ids << p.id;
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(kv::ProductListFilter)

class TestCatalogueStores : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<LocalDatabase> m_db;

private Q_SLOTS:
    void init()
    {
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(LocalDatabase::fileName()));
        m_db = std::make_unique<LocalDatabase>(m_dir.path(), localCollectionSchemas());
        ProductCatalog().clear();
        modelContext().productReservedMode = true;
        Profile user = guestProfile();
        user.customer.priceType = 2;
        setCurrentUser(user);
    }
    void cleanup()
    {
        m_db.reset();
        setCurrentUser(guestProfile());
    }

    // JSON -> record -> store -> record -> JSON gives what the record wrote before it was
    // stored, for every record kind the catalogue stores.
    void everyStoredKindRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("product") << QByteArray("product") << QByteArray(productJson);
        QTest::newRow("group") << QByteArray("group")
                               << QByteArray(R"({"id":3,"name":"G","itemsCount":4,"info":{"color":4283215696}})");
        QTest::newRow("category") << QByteArray("category")
                                  << QByteArray(R"({"id":11,"name":"C","parentId":3,"info":{"color":4294198070}})");
        QTest::newRow("itemgroup") << QByteArray("itemgroup")
                                   << QByteArray(R"({"id":5,"name":"Brand","part":13,"value":2})");
        QTest::newRow("currency") << QByteArray("currency")
                                  << QByteArray(R"({"id":2,"name":"dollar","golobalName":"USD"})");
        QTest::newRow("market") << QByteArray("market")
                                << QByteArray(R"({"id":1,"currencyFromRef":2,"currencyToRef":1,
            "currencyRatioM":60000,"currencyRatioD":1,"datetime":"2024-01-01T08:00:00.000Z",
            "visable":true,"CurrencyFrom":{"id":2,"name":"dollar"},"CurrencyTo":{"id":1,"name":"IRT"}})");
    }
    void everyStoredKindRoundTrips()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, json);
        const QJsonObject in = obj(json.constData());
        QByteArray before, after;
        if (kind == "product") {
            const Product read = *productFromJson(in);
            const ProductsLocalService store(m_db.get());
            QVERIFY(apiResultHasNoError(store.save({read})));
            before = text(writeProductJson(read));
            after = text(writeProductJson(*store.get(read.id).data()));
            // What came in goes out: the server's prices, unit prices and stock.
            const QJsonObject sent = QJsonDocument::fromJson(after).object();
            QCOMPARE(sent.value(u"price"_s).toDouble(), 100.0);
            QCOMPARE(sent.value(u"priceWholesale"_s).toDouble(), 80.0);
            QCOMPARE(sent.value(u"value"_s).toDouble(), 10.0);
            const QJsonObject unit = sent.value(u"units"_s).toArray().first().toObject();
            QCOMPARE(unit.value(u"salePrice"_s).toDouble(), 5.0);
            QCOMPARE(unit.value(u"salePrice3"_s).toDouble(), 4.0);
        } else if (kind == "group") {
            ProductGroup read = *productGroupFromJson(in);
            read.syncFlag = SyncFlag::Updated;
            const ProductGroupsLocalService store(m_db.get());
            store.add(read);
            const ProductGroup back = *store.get(read.id).data();
            QCOMPARE(back, read);
            QCOMPARE(toProductGroupsRecord(initCategoryItemFromGroups(back)), read);
            before = text(productGroupToJson(read));
            after = text(productGroupToJson(back));
        } else if (kind == "category") {
            CategoryItem read = *categoryItemFromJson(in);
            read.syncFlag = SyncFlag::Added;
            const CategoryItemsLocalService store(m_db.get());
            store.add(read);
            const CategoryItem back = *store.get(read.id).data();
            QCOMPARE(back, read);
            QCOMPARE(toCategoryItemsRecord(back), read);
            before = text(categoryItemToJson(read));
            after = text(categoryItemToJson(back));
        } else if (kind == "itemgroup") {
            const Itemgroup read = *itemgroupFromJson(in);
            const ItemgroupsLocalService store(m_db.get());
            store.save({read});
            before = text(itemgroupToJson(read));
            after = text(itemgroupToJson(*store.get(read.id).data()));
        } else if (kind == "currency") {
            const Currency read = *currencyFromJson(in);
            const CurrenciesLocalService store(m_db.get());
            store.save({read});
            QCOMPARE(*store.get(read.id).data(), read);
            before = text(currencyToJson(read));
            after = text(currencyToJson(*store.get(read.id).data()));
        } else {
            const Market read = *marketFromJson(in);
            const MarketsLocalService store(m_db.get());
            store.save({read});
            before = text(marketToJson(read));
            after = text(marketToJson(*store.get(read.id).data()));
            QCOMPARE(store.get(read.id).data()->currencyFromName, u"dollar"_s);
        }
        QCOMPARE(after, before);
    }

    void productStoreTreatsAMissingProductAsDeleted()
    {
        const ProductsLocalService store(m_db.get());
        const ApiResult<Product> gone = store.delByID(40);
        QVERIFY(apiResultHasNoError(gone));
        QCOMPARE(gone.data()->id, 40);
        store.save({catalogueProduct(41, u"x"_s)});
        QVERIFY(apiResultHasNoError(store.remove(catalogueProduct(41, u"x"_s))));
        QVERIFY(!store.get(41).data());
    }

    // The read in steps: each step goes on after the last id read, holds at most `take` rows,
    // and at least one while rows remain even past its deadline; a write between two steps
    // is met by the next, and the steps end with an empty one.
    void productReadInSteps_data()
    {
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<QList<int>>("stepSizes");
        QTest::newRow("time to spare: take rows a step") << 60'000 << QList<int> {2, 2, 0};
        QTest::newRow("deadline passed: one row a step") << 0 << QList<int> {1, 1, 1, 1, 0};
    }
    void productReadInSteps()
    {
        QFETCH(int, deadlineMs);
        QFETCH(QList<int>, stepSizes);
        const ProductsLocalService store(m_db.get());
        store.save({catalogueProduct(3, u"c"_s), catalogueProduct(10, u"j"_s),
                    catalogueProduct(20, u"t"_s), catalogueProduct(40, u"x"_s)});
        QList<qint64> read;
        QList<int> sizes;
        qint64 after = std::numeric_limits<qint64>::min();
        for (int step = 0; step < 10; ++step) {
            const ApiResult<QList<Product>> rows
                = store.readStepAfter(after, 2, QDeadlineTimer(deadlineMs));
            QVERIFY(apiResultHasNoError(rows) && rows.data());
            sizes << int(rows.data()->size());
            if (rows.data()->isEmpty())
                break;
            read << idsOf(*rows.data());
            after = rows.data()->constLast().id;
            if (step == 0) { // behind the read, then ahead of it
                store.delByID(3);
                store.save({catalogueProduct(1, u"a"_s), catalogueProduct(30, u"d"_s)});
                store.delByID(40);
            }
        }
        QCOMPARE(sizes, stepSizes);
        QCOMPARE(read.first(), 3);
        QCOMPARE(read.mid(read.indexOf(10)), (QList<qint64> {10, 20, 30}));
        QVERIFY(!read.contains(1) && !read.contains(40));
    }

    void groupAndCategoryStores()
    {
        const CategoryItemsLocalService categories(m_db.get());
        // No id is drawn: a record keeps its own, 0 included.
        QCOMPARE(categories.add(initCategoryItem(0, u"zero"_s, 5)).data()->id, 0);
        QList<CategoryItem> page;
        for (qint64 id = 1; id <= 5; ++id)
            page << initCategoryItem(id, u"c%1"_s.arg(id), id % 2 ? 5 : 6);
        page << initCategoryItem(-9, u"negative"_s, 5); // kept under its negative id
        QVERIFY(apiResultHasNoError(categories.saveAll(page)));
        QCOMPARE(categories.count(), 7);
        QVERIFY(categories.get(-9).data());
        ProductListFilter filter;
        filter.page = 2;
        filter.take = 3;
        filter.contain = u"ignored"_s;
        QList<qint64> ids;
        const ApiResult<QList<CategoryItem>> listed = categories.gets(filter);
        for (const CategoryItem &c : *listed.data())
            ids << c.id;
        QCOMPARE(ids, (QList<qint64> {2, 3, 4}));
        ids.clear();
        const ApiResult<QList<CategoryItem>> children = categories.getsByParent(6);
        for (const CategoryItem &c : *children.data())
            ids << c.id;
        QCOMPARE(ids, (QList<qint64> {2, 4}));
        // The catalogue's group condition reads the same categories.
        QCOMPARE(ProductCatalog(m_db.get()).categoryIdsOfGroup(6), (QList<qint64> {2, 4}));
    }

    // Page 3 of 20 over 45 products gives 41 to 45; page 4 none. Sorted by the field asked,
    // whatever the catalogue order.
    void catalogueListPages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("page 1") << 1 << QList<qint64> {1, 2, 3};
        QTest::newRow("page 3") << 3 << QList<qint64> {41, 42, 43, 44, 45};
        QTest::newRow("page 4") << 4 << QList<qint64> {};
    }
    void catalogueListPages()
    {
        QFETCH(int, page);
        QFETCH(QList<qint64>, ids);
        const ProductCatalog catalog(m_db.get());
        QList<Product> rows;
        for (qint64 id = 45; id >= 1; --id)
            rows << catalogueProduct(id, u"p%1"_s.arg(id));
        catalog.save(rows);
        ProductListFilter f;
        f.page = page;
        f.take = 20;
        const QList<qint64> got = idsOf(*catalog.list(f, SortFieldName::id, true).data());
        QCOMPARE(got.mid(0, ids.size()), ids);
        QCOMPARE(got.size(), page == 1 ? 20 : ids.size());
    }

    // The next page of a list is cut from what the previous page sorted; any change to the
    // catalogue, another sort or another filter sorts again.
    void cataloguePagesFollowChanges()
    {
        const ProductCatalog catalog(m_db.get());
        QList<Product> rows;
        for (qint64 id = 1; id <= 30; ++id)
            rows << catalogueProduct(id, u"p%1"_s.arg(id, 2, 10, QChar(u'0')));
        catalog.save(rows);
        ProductListFilter f;
        f.take = 10;
        const auto page = [&](int n, SortFieldName sort = SortFieldName::name) {
            f.page = n;
            return idsOf(*catalog.list(f, sort, true).data());
        };
        QCOMPARE(page(1), (QList<qint64> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        catalog.put(catalogueProduct(30, u"a first"_s));
        QCOMPARE(page(2), (QList<qint64> {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
        QCOMPARE(page(1).first(), 30);
        catalog.remove(1);
        QCOMPARE(page(1), (QList<qint64> {30, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(page(3, SortFieldName::id), (QList<qint64> {22, 23, 24, 25, 26, 27, 28, 29, 30}));
        f.contain = u"p2"_s;
        QCOMPARE(page(1), (QList<qint64> {20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
        f.contain.clear();
        Product inGroup = catalogueProduct(2, u"p02"_s);
        inGroup.categoryId = 51;
        catalog.put(inGroup);
        f.groupId = 5;
        QCOMPARE(page(1), QList<qint64> {});
        // The group's categories stored after that list, the catalogue untouched.
        CategoryItemsLocalService(m_db.get()).saveAll({initCategoryItem(51, u"sub"_s, 5)});
        QCOMPARE(page(1), QList<qint64> {2});
    }

    // The sort done on a worker gives the pages list() gives on its own: ascending by the
    // field, equal keys in catalogue order; a product removed while it sorts is gone from them.
    void cataloguePreparedListPages_data()
    {
        QTest::addColumn<int>("sort");
        QTest::newRow("name") << int(SortFieldName::name);
        QTest::newRow("update date") << int(SortFieldName::updateDate);
        QTest::newRow("id") << int(SortFieldName::id);
    }
    void cataloguePreparedListPages()
    {
        QFETCH(int, sort);
        const auto by = SortFieldName(sort);
        const ProductCatalog catalog(m_db.get());
        // In catalogue order from the highest id down, names and dates shared by pairs: more
        // than a sort leaves in the order it found them.
        constexpr int count = 60;
        QList<Product> rows;
        for (qint64 id = count; id >= 1; --id) {
            const qint64 key = id * 7 % (count / 2);
            Product p = catalogueProduct(id, u"p%1"_s.arg(key, 2, 10, QChar(u'0')));
            p.updateDate = DateTime::fromUSecsSinceEpoch(key * 86'400'000'000LL);
            rows << p;
        }
        catalog.save(rows);
        std::stable_sort(rows.begin(), rows.end(), [by](const Product &a, const Product &b) {
            switch (by) {
            case SortFieldName::name:
                return a.name < b.name;
            case SortFieldName::id:
                return a.id < b.id;
            case SortFieldName::updateDate:
                break;
            }
            return a.updateDate < b.updateDate;
        });
        QList<qint64> ids = idsOf(rows);
        ProductListFilter f;
        f.take = 25;
        const auto pages = [&] {
            QList<qint64> got;
            for (f.page = 1; f.page <= 3; ++f.page)
                got << idsOf(*catalog.list(f, by, true).data());
            return got;
        };
        QCoro::waitFor(catalog.prepareList(f, by, true));
        QCOMPARE(pages(), ids);
        catalog.put(catalogueProduct(count + 1, u"p99"_s));
        QCoro::Task<void> sorting = catalog.prepareList(f, by, true);
        catalog.remove(count + 1);
        catalog.remove(3);
        QCoro::waitFor(std::move(sorting));
        ids.removeOne(3);
        QCOMPARE(pages(), ids);
    }

    void catalogueFilters()
    {
        const ProductCatalog catalog(m_db.get());
        Product a = catalogueProduct(1, u"Green Tea"_s, u"111"_s);
        a.categoryId = 11;
        Product b = catalogueProduct(2, u"Black Tea"_s, u"222"_s);
        b.categoryId = 21;
        b.value = -2;
        b.saleInApp = false;
        Product c = catalogueProduct(3, u"Coffee"_s, u"333"_s);
        c.code = u"TEA-C"_s;
        c.categoryId = 11;
        catalog.save({a, b, c});
        const auto ids = [&](ProductListFilter f, bool negative = true) {
            return idsOf(catalog.filter(f, negative));
        };
        ProductListFilter f;
        QCOMPARE(ids(f, false), (QList<qint64> {1, 3})); // no stock below 0 shown
        f.contain = u"tea"_s;
        QCOMPARE(ids(f), (QList<qint64> {1, 2, 3})); // one word: name, barcode or code
        f.contain = u"tea  green"_s;
        QCOMPARE(ids(f), (QList<qint64> {1})); // several: each in the name
        f = {};
        f.saleinapp = 0;
        QCOMPARE(ids(f), (QList<qint64> {2}));
        f = {};
        CategoryItemsLocalService(m_db.get()).saveAll({initCategoryItem(11, u"hot"_s, 1)});
        f.groupId = 1;
        QCOMPARE(ids(f), (QList<qint64> {1, 3}));
    }

    // The filter's edges: a search of spaces only sets no condition; a group without stored
    // categories lists the products of that category id; the visitor group 0 means none (an
    // unset one any); "sold in the app" keeps only those that are.
    void catalogueFilterEdges_data()
    {
        QTest::addColumn<ProductListFilter>("filter");
        QTest::addColumn<QList<qint64>>("ids");
        ProductListFilter f;
        f.contain = u"   "_s;
        QTest::newRow("spaces only") << f << QList<qint64> {1, 2, 3, 4};
        f = {};
        f.groupId = 21;
        QTest::newRow("group without categories") << f << QList<qint64> {2};
        f = {};
        f.groupId = -1;
        QTest::newRow("NONE group: no condition") << f << QList<qint64> {1, 2, 3, 4};
        f = {};
        f.visitorGroupRef = 0;
        QTest::newRow("visitor group 0") << f << QList<qint64> {2, 3};
        f.visitorGroupRef = 5;
        QTest::newRow("visitor group 5") << f << QList<qint64> {1};
        f.visitorGroupRef.reset();
        QTest::newRow("visitor group unset") << f << QList<qint64> {1, 2, 3, 4};
        f = {};
        f.saleinapp = 1;
        QTest::newRow("sold in the app") << f << QList<qint64> {1, 2, 3};
    }
    void catalogueFilterEdges()
    {
        QFETCH(ProductListFilter, filter);
        QFETCH(QList<qint64>, ids);
        const ProductCatalog catalog(m_db.get());
        Product a = catalogueProduct(1, u"Green Tea"_s);
        a.categoryId = 11;
        a.visitorGroupRef = 5;
        Product b = catalogueProduct(2, u"Black Tea"_s);
        b.categoryId = 21;
        Product c = catalogueProduct(3, u"Coffee"_s);
        c.visitorGroupRef = 0;
        Product d = catalogueProduct(4, u"Cocoa"_s);
        d.visitorGroupRef = 7;
        d.saleInApp = false;
        catalog.save({a, b, c, d});
        CategoryItemsLocalService(m_db.get()).saveAll({initCategoryItem(11, u"hot"_s, 1)});
        QCOMPARE(idsOf(catalog.filter(filter, true)), ids);
    }

    // Units arrive from the server in any order and are held by ratio, the base unit first.
    void serverUnitsHeldByRatio()
    {
        const auto read = productFromJson(obj(R"({"id":9,"name":"Rice","units":[
            {"id":3,"name":"box","ratio":12},{"id":1,"name":"bag","ratio":1},
            {"id":2,"name":"pack","ratio":6}]})"));
        QVERIFY(read);
        QList<double> ratios;
        for (const ProductUnit &u : read->units)
            ratios << u.ratio;
        QCOMPARE(ratios, (QList<double> {1, 6, 12}));
        QCOMPARE(read->units.first().name, u"bag"_s);
    }

    // A barcode matches whole (trimmed, letter case ignored); the answer is a copy.
    void barcodeMatchesExactly_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<qint64>("id");
        QTest::newRow("exact") << u"123"_s << qint64(2);
        QTest::newRow("no containment") << u"012"_s << qint64(0);
        QTest::newRow("leading zeros") << u"00123"_s << qint64(1);
        QTest::newRow("trimmed, case") << u"  abc-9 "_s << qint64(3);
        QTest::newRow("empty") << u"  "_s << qint64(0);
    }
    void barcodeMatchesExactly()
    {
        QFETCH(QString, scanned);
        QFETCH(qint64, id);
        const ProductCatalog catalog(m_db.get());
        catalog.save({catalogueProduct(1, u"a"_s, u"00123"_s), catalogueProduct(2, u"b"_s, u"123"_s),
                      catalogueProduct(3, u"c"_s, u" ABC-9"_s)});
        const ApiResult<Product> found = catalog.findByBarcode(scanned);
        QCOMPARE(found.data() ? found.data()->id : 0, id);
        if (found.data()) {
            Product changed = *found.data();
            changed.units.append(createProductUnit());
            QVERIFY(catalog.findInCachedList(id)->units.isEmpty());
        }
    }

    // The code's index is kept through puts rather than read again after each: a code stays
    // with the first product that has it as stock changes, codes change and products go.
    void barcodeFollowsItsProducts()
    {
        const ProductCatalog catalog(m_db.get());
        const auto idOf = [&](const QString &code) {
            const ApiResult<Product> found = catalog.findByBarcode(code);
            return found.data() ? int(found.data()->id) : 0;
        };
        catalog.save({catalogueProduct(1, u"a"_s, u"77"_s), catalogueProduct(2, u"b"_s, u"77"_s)});
        QCOMPARE(idOf(u"77"_s), 1);
        Product sold = catalogueProduct(1, u"a"_s, u"77"_s);
        sold.value = 4;
        catalog.put(sold);
        QCOMPARE(idOf(u"77"_s), 1);
        QCOMPARE(catalog.findByBarcode(u"77"_s).data()->value, 4.0);
        catalog.put(catalogueProduct(1, u"a"_s, u"88"_s));
        QCOMPARE(idOf(u"77"_s), 2);
        QCOMPARE(idOf(u"88"_s), 1);
        catalog.save({catalogueProduct(3, u"c"_s, u" 77"_s), catalogueProduct(4, u"d"_s, u"Q9"_s)});
        QCOMPARE(idOf(u"77"_s), 2);
        QCOMPARE(idOf(u"q9"_s), 4);
        catalog.remove(2);
        QCOMPARE(idOf(u"77"_s), 3);
        catalog.clear();
        QCOMPARE(idOf(u"88"_s), 0);
        catalog.put(catalogueProduct(5, u"e"_s, u"88"_s));
        QCOMPARE(idOf(u"88"_s), 5);
    }

    // Readers patch what they show from the notes of changed ids; a mark older than the notes
    // kept is told each product changed since once, and its removals; a mark from before a
    // clear is told that anything may have changed.
    void catalogueNotesItsChanges()
    {
        const ProductCatalog catalog(m_db.get());
        const auto since = [&](quint64 mark) {
            return catalog.changedSince(mark).value_or(QList<qint64> {-1});
        };
        catalog.save({catalogueProduct(1, u"a"_s), catalogueProduct(2, u"b"_s)});
        const quint64 mark = catalog.changeMark();
        QCOMPARE(since(mark), QList<qint64> {});
        catalog.put(catalogueProduct(2, u"b2"_s));
        catalog.save({catalogueProduct(3, u"c"_s), catalogueProduct(-1, QString())});
        catalog.remove(99); // nothing to drop, nothing noted
        QCOMPARE(since(mark), (QList<qint64> {2, 3, 1}));
        const quint64 later = catalog.changeMark();
        QCOMPARE(since(later), QList<qint64> {});
        catalog.clear();
        QCOMPARE(since(later), QList<qint64> {-1});
        const quint64 cleared = catalog.changeMark();
        catalog.put(catalogueProduct(5, u"e"_s));
        QCOMPARE(since(cleared), QList<qint64> {5});
        catalog.put(catalogueProduct(8, u"h"_s));
        const quint64 beforeMany = catalog.changeMark();
        for (int n = 0; n < 70'000; ++n)
            catalog.put(catalogueProduct(6 + n % 2, u"f"_s));
        catalog.remove(5);
        QCOMPARE(since(cleared), (QList<qint64> {8, 6, 7, 5}));
        QCOMPARE(since(beforeMany), (QList<qint64> {6, 7, 5}));
        QCOMPARE(since(catalog.changeMark() - 3), (QList<qint64> {6, 7, 5}));
        catalog.clear();
        QCOMPARE(since(beforeMany), QList<qint64> {-1});
    }

    // The catalogue keeps a product in a compact form and builds it back in full: every field
    // comes back, by every road, and products that share their category and brand share them
    // only while they are equal.
    void catalogueGivesBackEveryField()
    {
        const ProductCatalog catalog(m_db.get());
        const Product first = everyFieldProduct(1);
        Product second = everyFieldProduct(2);
        second.brand->image->address = u"/b/other.png"_s; // the only difference in common fields
        Product third = everyFieldProduct(3);
        third.brand->syncFlag = SyncFlag::Added;
        const Product fourth = everyFieldProduct(4);
        catalog.save({first, second, third, fourth});
        for (const Product &p : {first, second, third, fourth}) {
            QCOMPARE(storedForm(*catalog.findInCachedList(p.id)), storedForm(p));
            QCOMPARE(storedForm(*catalog.findByBarcode(p.barcode).data()), storedForm(p));
            QCOMPARE(storedForm(*lookupProduct(p.id)), storedForm(p));
        }
        QCOMPARE(*catalog.findInCachedList(1), first);
        const QList<Product> all = catalog.all();
        QCOMPARE(all.size(), 4);
        QCOMPARE(storedForm(all.at(1)), storedForm(second));
        ProductListFilter everything;
        everything.take = 10;
        const QList<Product> listed = *catalog.list(everything, SortFieldName::id, true).data();
        QCOMPARE(storedForm(listed.at(2)), storedForm(third));
        // A changed product leaves the others that shared its fields as they were.
        Product changed = first;
        changed.category.name = u"Tea and coffee"_s;
        changed.models.clear();
        catalog.put(changed);
        QCOMPARE(catalog.findInCachedList(1)->category.name, u"Tea and coffee"_s);
        QCOMPARE(storedForm(*catalog.findInCachedList(4)), storedForm(fourth));
        // The units' owner is left out (the catalogue knows whose they are); the rest stays.
        QVERIFY(!catalog.findInCachedList(4)->units.first().product);
        QCOMPARE(catalog.findInCachedList(4)->units, fourth.units);
    }

    void catalogueSaveReplacesAndRemoves()
    {
        const ProductCatalog catalog(m_db.get());
        catalog.save({catalogueProduct(1, u"a"_s), catalogueProduct(2, u"b"_s)});
        catalog.save({catalogueProduct(2, u"b2"_s), catalogueProduct(-1, u""_s), catalogueProduct(3, u"c"_s)});
        QCOMPARE(idsOf(catalog.all()), (QList<qint64> {2, 3}));
        QCOMPARE(catalog.findInCachedList(2)->name, u"b2"_s);
        QCOMPARE(catalog.create(createProductWith(0, u"n"_s)).data()->id, 4);
        QVERIFY(apiResultHasNoError(catalog.remove(99)));
        // The order-line reader finds catalogue products.
        QCOMPARE(lookupProduct(3)->name, u"c"_s);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueStores)
#include "test_catalogue_stores.moc"
