/*
 * Checks that records written through a typed collection land in SQLite with the expected column
 * values and come back equal. A test usually puts a record, looks at the raw columns with
 * stored(), reads the record back, and then writes NULLs by plain SQL to see which default the
 * reader gives. The embedded forms of the records are tested through their schemas alone, as JSON
 * objects without the database. The tests share one database pointer, which init() replaces with
 * an empty database before every test and data row, so no test depends on rows left by another.
 */
#include "localdb/collection.h"
#include "localdb/fnv_hash.h"
#include "localdb/local_store.h"
#include "localdb/schemas/catalogue_schemas.h"
#include "localdb/schemas/embedded_schemas.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kv;
using namespace Qt::StringLiterals;

// Qt Test finds the private slots by name: init() runs before every test function and data row,
// and a slot ending in _data fills the table for the slot it is named after.
class TestCatalogueCollections : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the database is gone before the temporary
    // directory is deleted.
    std::unique_ptr<LocalDatabase> m_db;

    // The stored value of one column (a JSON path for embedded properties), as SQLite gives it.
    QVariant stored(const QString &table, const QString &column, qint64 id,
                    const QString &path = {})
    {
        // A column name cannot be a bound parameter, so it is quoted into the text. For units and
        // $[0].stringify the expression becomes json_extract("units", '$[0].stringify').
        const QString expr = path.isEmpty()
            ? u'"' + column + u'"'
            : u"json_extract(\""_s + column + u"\", '"_s + path + u"')"_s;
        SqliteStatement s
            = m_db->connection().prepare(u"SELECT "_s + expr + u", typeof("_s + expr
                                         + u") FROM \""_s + table + u"\" WHERE id = ?"_s);
        s.bindInt64(1, id);
        // A missing row and a NULL column both give an invalid QVariant, so a test that expects
        // NULL should also read the row in another way, as the tests here do.
        if (!s.step() || s.isNull(0))
            return {};
        // SQLite's own type name picks the C++ type. An integer always comes back as qint64, which
        // is why the expected values are spelled QVariant(qint64(1)) and not QVariant(1).
        const QString type = s.columnText(1);
        if (type == u"integer"_s)
            return s.columnInt64(0);
        if (type == u"real"_s)
            return s.columnDouble(0);
        return s.columnText(0);
    }
    template<typename R>
    static QList<QJsonValue> slotsOf(const CollectionSchema<R> &schema, const R &r)
    {
        QList<QJsonValue> slots;
        // Gives the raw values the schema writes, so two records can be compared by all that is
        // stored, whatever their operator== looks at.
        schema.serialize(r, slots);
        return slots;
    }
    // A product with values that are easy to lose on the way: a Persian name, an empty string
    // inside an attribute's list, and the set but zero-like pin and brandRef. productRoundTrip and
    // embeddedProduct both start from it, and the latter relies on showFlag being 6.
    static Product fullProduct()
    {
        Product p = createEmptyProduct();
        p.id = 42;
        p.name = u"چای"_s;
        p.images = {Imagex {1, u"a"_s, u"b"_s, u"c.png"_s, u"d"_s, false}};
        p.price = 12.5;
        p.hashTags = {HashTag {3, u"hot"_s}};
        p.selectableAttributes = {Attribute {4, u"size"_s, {u"S"_s, u""_s}, u"i"_s}};
        p.date = DateTime(2025, 1, 2, 3, 4, 5, 6, 7);
        p.discountEndDate = DateTime(2026, 1, 1);
        p.pin = false;
        p.category = defaultCategory();
        p.category.id = 9;
        p.category.image = Imagex {2, u"x"_s, {}, {}, {}, true};
        ProductUnit unit;
        unit.id = 5;
        unit.name = u"box"_s;
        unit.ratio = 12;
        unit.salePrice = 100;
        unit.row = 1;
        p.units = {unit};
        // A set 0, which must not turn into an empty optional. It also differs from the id 7 of
        // the brand below, so a reader that took the reference from the brand would be caught.
        p.brandRef = 0;
        p.brand = initItemgroup(7, u"brand"_s, ItemgroupPart::ProductBrand);
        p.models = {u"m1"_s};
        p.updateDate = DateTime(2025, 6, 1, 12, 0, 0);
        p.showFlag = 6;
        p.typeFlag = 2;
        p.syncFlag = SyncFlag::Added;
        return p;
    }

private Q_SLOTS:
    void init()
    {
        // The old database has to go before its file is removed. Assigning the new one alone would
        // not do, since make_unique builds it before the assignment destroys the old.
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(LocalDatabase::fileName()));
        m_db = std::make_unique<LocalDatabase>(m_dir.path(), localCollectionSchemas());
    }
    void cleanupTestCase() { m_db.reset(); }

    void itemgroups()
    {
        Collection<Itemgroup> c(*m_db, u"Itemgroups");
        Itemgroup brand = initItemgroup(1, u"b"_s, ItemgroupPart::ProductBrand);
        brand.image = Imagex {3, u"p"_s, {}, u"f"_s, {}, false};
        c.put(brand);
        QCOMPARE(stored(u"Itemgroups"_s, u"part"_s, 1), QVariant(qint64(13)));
        QCOMPARE(stored(u"Itemgroups"_s, u"stringify"_s, 1), QVariant(qint64(1)));
        QVERIFY(!stored(u"Itemgroups"_s, u"subtitel"_s, 1).isValid());
        const Itemgroup back = *c.get(1);
        QCOMPARE(back, brand);
        QCOMPARE(back.image, brand.image);
        // Plain SQL goes round the schema's writer, so the reader meets a NULL value and a part
        // given only by its number: 15 must read as CustomersType, and the NULL as 0.
        m_db->connection().exec(u"UPDATE Itemgroups SET part = 15, value = NULL WHERE id = 1"_s);
        QCOMPARE(c.get(1)->part, ItemgroupPart::CustomersType);
        QCOMPARE(c.get(1)->value, 0);
        // A NULL column still contributes an entry, an invalid QVariant, so the list has one
        // element for the one row and is not empty.
        QCOMPARE(c.propertyValues(3), QVariantList {QVariant()});
        QVERIFY_THROWS_EXCEPTION(ArgumentError, c.propertyValues(8));
    }

    void places()
    {
        Collection<Place> c(*m_db, u"Places");
        Place p {.id = 2,
                 .name = u"n"_s,
                 .isParent = true,
                 .parentID = 1,
                 .orderNumber = 3,
                 .childCount = 4,
                 .description = u"d"_s,
                 .syncFlag = SyncFlag::Updated};
        c.put(p);
        // The record sets no colour, yet the row holds 0xFFFFFFFF. It has to be stored as the
        // positive 64-bit number 4294967295; squeezed into a signed 32-bit integer it would be -1.
        QCOMPARE(stored(u"Places"_s, u"color"_s, 2), QVariant(qint64(4294967295LL)));
        QCOMPARE(stored(u"Places"_s, u"itemCount"_s, 2), QVariant(qint64(0)));
        for (const QString &column : {u"subtitel"_s, u"image"_s, u"stringify"_s})
            QVERIFY2(!stored(u"Places"_s, column, 2).isValid(), qPrintable(column));
        const Place back = *c.get(2);
        QCOMPARE(back, p);
        QCOMPARE(back.description, p.description);
        QCOMPARE(back.syncFlag, SyncFlag::Updated);
        m_db->connection().exec(u"UPDATE Places SET childCount = NULL WHERE id = 2"_s);
        // A NULL count reads as absentLong here, while a NULL value of an Itemgroup reads as 0.
        // The default belongs to the field, not to the column type.
        QCOMPARE(c.get(2)->childCount, absentLong);
        QCOMPARE(c.propertyValues(10), QVariantList {qint64(4294967295LL)});
    }

    void settingsAreKeyedByTheHashOfTheirName()
    {
        LocalStore<Setting> store(u"Setting"_s, m_db.get());
        store.update(Setting {u"company_name"_s, u"first"_s, SyncFlag::NON}, false);
        store.update(Setting {u"company_name"_s, u"second"_s, SyncFlag::NON}, false);
        store.update(Setting {u"Company_name"_s, u"other"_s, SyncFlag::NON}, false);
        // Three updates leave two rows: the second has the same name, so the same hash and id, and
        // replaces the first. The capital C gives another hash and so a row of its own.
        QCOMPARE(store.count(), 2);
        const auto row = store.get(fnv1a64(u"company_name"));
        QCOMPARE(row.data()->value, u"second"_s);
        QCOMPARE(stored(u"Setting"_s, u"name"_s, fnv1a64(u"company_name")),
                 QVariant(u"company_name"_s));
        // Caught by hand because the message is checked too, and it must name the index asked for.
        // QFAIL marks the case where nothing is thrown.
        try {
            Collection<Setting>(*m_db, u"Setting").propertyValues(0);
            QFAIL("no error");
        } catch (const ArgumentError &e) {
            QCOMPARE(e.message(), u"Unknown property: 0"_s);
        }
    }

    // The last three columns are what put() must derive. With m at 1 the ratio is d (1450, or 2 in
    // the last row) and mOrd is false; with m 0.5 and d 1 it is 0.5 and mOrd is true. Only id 0
    // makes isValid false.
    void markets_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<double>("m");
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("mOrd");
        QTest::addColumn<bool>("isValid");
        QTest::newRow("multiplier 1: the divisor is the rate")
            << qint64(3) << 1.0 << 1450.0 << 1450.0 << false << true;
        QTest::newRow("multiplier 0.5") << qint64(4) << 0.5 << 1.0 << 0.5 << true << true;
        QTest::newRow("id 0 is not valid") << qint64(0) << 1.0 << 2.0 << 2.0 << false << false;
    }
    void markets()
    {
        QFETCH(qint64, id);
        QFETCH(double, m);
        QFETCH(double, d);
        QFETCH(double, ratio);
        QFETCH(bool, mOrd);
        QFETCH(bool, isValid);
        Collection<Market> c(*m_db, u"Market");
        Market market = initMarket(m, d);
        market.id = id;
        market.datetime = DateTime(2025, 3, 7, 14, 5, 9);
        // The row with id 0 is also stored and read back under 0, so an id of 0 must not be
        // replaced by a generated one.
        c.put(market);
        QCOMPARE(stored(u"Market"_s, u"ratio"_s, id).toDouble(), ratio);
        QCOMPARE(stored(u"Market"_s, u"mOrd"_s, id).toBool(), mOrd);
        QCOMPARE(stored(u"Market"_s, u"isValid"_s, id).toBool(), isValid);
        // The column is left NULL and must read back as false.
        QVERIFY(!stored(u"Market"_s, u"visable"_s, id).isValid());
        const Market back = *c.get(id);
        QCOMPARE(back, market);
        QVERIFY(!back.visable);
        // No WHERE is needed, as init() left an empty table and this test put one row in it. A
        // NULL date reads as the epoch and a NULL ratio as NaN, which needs isnan because NaN
        // never equals itself.
        m_db->connection().exec(u"UPDATE Market SET datetime = NULL, currencyRatioM = NULL"_s);
        QCOMPARE(c.get(id)->datetime, DateTime::fromUSecsSinceEpoch(0));
        QVERIFY(std::isnan(c.get(id)->currencyRatioM));
    }

    void currencies()
    {
        Collection<Currency> c(*m_db, u"Currency");
        const Currency cur {5, u"دلار"_s, u"USD"_s, u"$"_s, SyncFlag::Added};
        c.put(cur);
        QCOMPARE(*c.get(5), cur);
        QVERIFY(!stored(u"Currency"_s, u"subtitel"_s, 5).isValid());
        QVERIFY(!stored(u"Currency"_s, u"image"_s, 5).isValid());
        QCOMPARE(stored(u"Currency"_s, u"color"_s, 5), QVariant(qint64(4294967295LL)));
        QCOMPARE(stored(u"Currency"_s, u"itemCount"_s, 5), QVariant(qint64(0)));
    }

    void groupsAndCategories()
    {
        Collection<ProductGroup> groups(*m_db, u"ProductGroups");
        Collection<CategoryItem> categories(*m_db, u"CategoryItems");
        ProductGroup g = initProductGroup(3, u"g"_s);
        g.color = 0xff112233;
        g.parentId = 1;
        g.syncFlag = SyncFlag::Deleted;
        CategoryItem item;
        // Copies just the base part the two types share, so the group and the category start from
        // identical fields.
        static_cast<CategoryItemFields &>(item) = g;
        groups.put(g);
        categories.put(item);
        QCOMPARE(*groups.get(3), g);
        QCOMPARE(*categories.get(3), item);
        // The same fields make the same stored row in both collections.
        const QString columns
            = u"json_array(id, name, subtitel, description, image, thumb, parentId, orderNumber, "
              "itemCount, isCategoryItemContainer, color, syncFlag)"_s;
        // json_array packs the twelve columns into one text and keeps NULL, numbers and strings
        // apart, so a column stored as 0 in one table and NULL in the other would show.
        QCOMPARE(m_db->connection().queryText(u"SELECT "_s + columns + u" FROM ProductGroups"_s),
                 m_db->connection().queryText(u"SELECT "_s + columns + u" FROM CategoryItems"_s));
        QVERIFY(!stored(u"CategoryItems"_s, u"image"_s, 3).isValid());
        QCOMPARE(categories.propertyValues(2), QVariantList {QVariant()});
        QVERIFY_THROWS_EXCEPTION(ArgumentError, categories.propertyValues(12));
        // Each search has its own Query, so the second can carry no condition over from the first.
        Query underOne, underTwo;
        QCOMPARE(categories.find(categoryParentIdEqualTo(underOne, 1)).size(), 1);
        QVERIFY(categories.find(categoryParentIdEqualTo(underTwo, 2)).isEmpty());
        m_db->connection().exec(u"UPDATE CategoryItems SET color = NULL, parentId = NULL"_s);
        QCOMPARE(categories.get(3)->color, opaqueWhite);
        QCOMPARE(categories.get(3)->parentId, 0);
    }

    void productRoundTrip()
    {
        Collection<Product> c(*m_db, u"Products");
        const Product p = fullProduct();
        c.put(p);
        const Product back = *c.get(42);
        QCOMPARE(back, p);
        // Goes further than the equality above: every value the schema writes for the product read
        // back must match what it writes for the original.
        QCOMPARE(slotsOf(productsSchema(), back), slotsOf(productsSchema(), p));
        QCOMPARE(back.syncFlag, SyncFlag::Added);
        QCOMPARE(back.brandRef, std::optional<qint64>(0));
        QCOMPARE(back.pin, std::optional<bool>(false));
        // Units are stored as a JSON array in one column, so the path reaches into the first
        // element. json_extract gives a JSON true as the integer 1.
        QCOMPARE(stored(u"Products"_s, u"units"_s, 42, u"$[0].stringify"_s), QVariant(qint64(1)));
        QCOMPARE(stored(u"Products"_s, u"hashTags"_s, 42, u"$[0].title"_s), QVariant(u"hot"_s));
    }

    // The first three digits come from showFlag, where a set bit hides, and the last three from
    // typeFlag, which picks at most one. So 6 (2 + 4) with type 2 gives 001 and 010, and 8 with
    // type 1 gives 110 and 100. Types 0 and 4 pick none.
    void productDerivedFlags_data()
    {
        QTest::addColumn<qint64>("showFlag");
        QTest::addColumn<qint64>("typeFlag");
        QTest::addColumn<QString>("flags"); // visitor price employ special top newest
        QTest::newRow("0 shows everything") << qint64(0) << qint64(0) << u"111000"_s;
        QTest::newRow("6 hides visitor and price") << qint64(6) << qint64(2) << u"001010"_s;
        QTest::newRow("8 hides employ") << qint64(8) << qint64(1) << u"110100"_s;
        QTest::newRow("bit 1 hides nothing") << qint64(1) << qint64(3) << u"111001"_s;
        QTest::newRow("type above 3") << qint64(0) << qint64(4) << u"111000"_s;
    }
    void productDerivedFlags()
    {
        QFETCH(qint64, showFlag);
        QFETCH(qint64, typeFlag);
        QFETCH(QString, flags);
        Collection<Product> c(*m_db, u"Products");
        Product p = createProductWith(1, u"p"_s);
        p.showFlag = showFlag;
        p.typeFlag = typeFlag;
        c.put(p);
        QString got;
        // The indexes follow the digit order of the flags column; 64 is not among them. value(0)
        // takes the only row's entry and gives an invalid QVariant, read as 0, if the list is
        // empty.
        for (int index : {61, 62, 63, 65, 66, 67})
            got += c.propertyValues(index).value(0).toBool() ? u'1' : u'0';
        QCOMPARE(got, flags);
        QCOMPARE(c.get(1)->showFlag, showFlag);
    }

    void productAbsentValues()
    {
        Collection<Product> c(*m_db, u"Products");
        // Only id and units are given, so the other columns checked below show what NULL reads as.
        // The null inside the array still counts as an element and becomes one unit with zero
        // ratio and price.
        m_db->connection().exec(u"INSERT INTO Products (id, units) VALUES (7, '[null]')"_s);
        const Product p = *c.get(7);
        QCOMPARE(p.date, DateTime::fromUSecsSinceEpoch(0));
        QVERIFY(!p.discountEndDate && !p.brandRef && !p.brand && !p.pin);
        QCOMPARE(p.category, defaultCategory());
        QCOMPARE(p.category.color, opaqueWhite);
        QCOMPARE(p.units.size(), 1);
        QCOMPARE(p.units[0].ratio, 0.0);
        QCOMPARE(p.units[0].salePrice, 0.0);
        QCOMPARE(p.syncFlag, SyncFlag::NON);
        QVERIFY(std::isnan(p.price));
        QCOMPARE(p.categoryId, absentLong);
        Product empty = createProductWith(8, u"e"_s);
        c.put(empty);
        // An empty list stays empty, unlike the [null] above, which gives one unit.
        QVERIFY(c.get(8)->units.isEmpty());
        for (int index : {70, -1}) {
            try {
                c.propertyValues(index);
                QFAIL("no error");
            } catch (const ArgumentError &e) {
                QCOMPARE(e.message(), u"Unknown property: "_s + QString::number(index));
            }
        }
    }

    // With no images and no brandRef the embedded form still writes a value for both: the
    // placeholder image and absentLong. Reading must turn these back into an empty list and an
    // empty optional, or the placeholder would become a real image of the product.
    void embeddedProduct()
    {
        Product p = fullProduct();
        p.images.clear();
        p.brandRef.reset();
        const QJsonObject o = productSchema().serialize(p);
        QCOMPARE(o.value(u"image"_s).toObject(), imagexSchema().serialize(placeholderImage()));
        QCOMPARE(o.value(u"subtitel"_s).toString(), p.code);
        QCOMPARE(o.value(u"color"_s).toInteger(), opaqueWhite);
        QCOMPARE(o.value(u"brandRef"_s).toInteger(), absentLong);
        // showFlag 6 from fullProduct() hides the visitor but not the employ flag, the same rule
        // productDerivedFlags checks for the stored columns.
        QCOMPARE(o.value(u"showVisitor"_s).toBool(), false);
        QCOMPARE(o.value(u"showEmploy"_s).toBool(), true);
        QCOMPARE(o.value(u"stringify"_s).toBool(), true);
        const Product back = productSchema().deserialize(o);
        QCOMPARE(back, p);
        QVERIFY(back.images.isEmpty());
        QVERIFY(!back.brandRef);
        // A record without the unit list (written before it existed) reads an empty list; a
        // stored NaN ratio reads 0 and the row as stored.
        QJsonObject old = o;
        old.remove(u"units"_s);
        QVERIFY(productSchema().deserialize(old).units.isEmpty());
        const ProductUnit unit = productUnitSchema().deserialize({{u"row"_s, 4}});
        QCOMPARE(unit.ratio, 0.0);
        QCOMPARE(unit.row, 4);
    }

    void smallEmbeddedRecords()
    {
        const Imagex empty {0, u""_s, u""_s, u""_s, u""_s, false};
        // This local variable hides the stored() helper for the rest of the function. Empty
        // strings must be written as empty strings, not as JSON null.
        const QJsonObject stored = imagexSchema().serialize(empty);
        QCOMPARE(stored.value(u"address"_s), QJsonValue(u""_s));
        QCOMPARE(stored.value(u"stringify"_s), QJsonValue(true));
        QCOMPARE(imagexSchema().deserialize(stored), empty);
        QCOMPARE(imagexSchema().deserialize({{u"id"_s, absentLong}}).id, 0);
        // The second argument stands in parentheses because the macro would otherwise split it at
        // the comma inside the braces.
        QCOMPARE(pairintSchema().deserialize(pairintSchema().serialize(Pairint {5, -3})),
                 (Pairint {5, -3}));
        const Address noPosition {u"IR"_s, {}, {}, {}, {}, {}, {}, {}};
        QCOMPARE(addressSchema().deserialize(addressSchema().serialize(noPosition)), noPosition);
        Address atZero = noPosition;
        // A latitude of 0 is a real position, so it must come back as a set 0, while the unset one
        // above stays unset.
        atZero.latitude = 0;
        QCOMPARE(addressSchema().deserialize(addressSchema().serialize(atZero)).latitude,
                 std::optional<double>(0));
        const Itemgroup entry = itemgroupSchema().deserialize({{u"part"_s, 15}});
        QCOMPARE(entry.part, ItemgroupPart::CustomersType);
        QCOMPARE(entry.id, 0);
        QCOMPARE(itemgroupSchema().serialize(initItemgroup(7)).value(u"color"_s).toInteger(),
                 opaqueWhite);
    }
};

// Runs the class under a QCoreApplication, with no GUI needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestCatalogueCollections)
#include "test_catalogue_collections.moc"
