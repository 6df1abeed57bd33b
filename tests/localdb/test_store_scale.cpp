// The parts of the local database that keep it quick and within its size as a shop's data
// grows: pages read on from the last row, the search index, order lines that share one copy
// of a product, the size guard, and writes that nest.

#include "localdb/local_store.h"
#include "localdb/schemas/catalogue_schemas.h"
#include "localdb/schemas/sales_schemas.h"
#include "test_rows.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;
using test::Row;

namespace {

QList<qint64> ids(const auto &rows)
{
    QList<qint64> out;
    for (const auto &r : rows)
        out << r.id;
    return out;
}

Product product(qint64 id, const QString &name, const QString &code = {},
                const QString &barcode = {})
{
    Product p = createProductWith(id, name);
    p.code = code;
    p.barcode = barcode;
    return p;
}

Order saleOf(const QList<Product> &products)
{
    Order o;
    o.type = TransType::Sell;
    o.syncFlag = SyncFlag::Added;
    for (qsizetype i = 0; i < products.size(); ++i) {
        OrderItem line;
        line.id = i + 1;
        line.row = i + 1;
        line.productRef = products[i].id;
        line.product = products[i];
        line.productQuantity.quantity = double(i + 1);
        o.items << line;
    }
    return o;
}

} // namespace

class TestStoreScale : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<LocalDatabase> m_db;

    void open(LocalDatabaseOptions options = {})
    {
        m_db.reset();
        m_db = std::make_unique<LocalDatabase>(
            m_dir.path(),
            QList<CollectionInfo> {describe(test::rowSchema()), describe(productsSchema()),
                                   describe(customersSchema()), describe(orderSchema())},
            options);
    }
    qint64 scalar(const QString &sql) { return m_db->connection().queryText(sql).toLongLong(); }
    LocalStore<Row> rows() { return LocalStore<Row>(u"TestRows"_s, m_db.get()); }
    LocalStore<Product> products() { return LocalStore<Product>(u"Products"_s, m_db.get()); }
    LocalStore<Order> orders() { return LocalStore<Order>(u"Order"_s, m_db.get()); }

private Q_SLOTS:
    void init()
    {
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(LocalDatabase::fileName()));
        open();
    }
    void cleanup() { m_db.reset(); }

    // Pages read in turn (from the end of the page before) are the pages an offset gives,
    // whatever the order, with ties, NULLs and both directions.
    void pagesInTurnMatchOffsets_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("descending");
        QTest::newRow("id order") << QString() << false;
        QTest::newRow("text with ties, ascending") << u"name"_s << false;
        QTest::newRow("text with ties, descending") << u"name"_s << true;
        QTest::newRow("NULLs first") << u"note"_s << false;
        QTest::newRow("NULLs last") << u"note"_s << true;
        QTest::newRow("numbers, descending") << u"amount"_s << true;
    }
    void pagesInTurnMatchOffsets()
    {
        QFETCH(QString, property);
        QFETCH(bool, descending);
        QList<Row> all;
        for (int i = 1; i <= 47; ++i) {
            all << Row {.id = i,
                        .name = u"n%1"_s.arg(i % 5),
                        .note = i % 3 == 0 ? std::nullopt : std::optional(u"t%1"_s.arg(i % 4)),
                        .amount = double(i % 7) / 2};
        }
        QVERIFY(apiResultHasNoError(rows().save(all)));
        Query query;
        if (!property.isEmpty())
            query.orderBy(property, descending);
        const QList<Row> expected = Collection<Row>(*m_db, u"TestRows").find(query);
        QCOMPARE(expected.size(), 47);
        QList<Row> paged;
        for (int page = 1; page <= 6; ++page)
            paged << *rows().gets(page, 10, query).data();
        QCOMPARE(ids(paged), ids(expected));
        // Out of turn, and again after a write, the same rows come.
        QCOMPARE(ids(*rows().gets(3, 10, query).data()), ids(expected.mid(20, 10)));
        QCOMPARE(ids(*rows().gets(4, 10, query).data()), ids(expected.mid(30, 10)));
        rows().add(Row {.id = 1000, .name = u"n0"_s, .note = u"t0"_s});
        const QList<Row> after = Collection<Row>(*m_db, u"TestRows").find(query);
        QCOMPARE(ids(*rows().gets(5, 10, query).data()), ids(after.mid(40, 10)));
    }

    // A page read in turn starts after the last key and does not count the rows before it.
    void pagesInTurnDoNotCountFromTheStart()
    {
        QList<Row> all;
        for (int i = 1; i <= 30; ++i)
            all << Row {.id = i};
        rows().save(all);
        rows().gets(1, 10);
        // Rows removed behind the reader's back (no store write) are not counted again.
        m_db->connection().exec(u"DELETE FROM TestRows WHERE id <= 5"_s);
        QCOMPARE(ids(*rows().gets(2, 10).data()).first(), 11);
        QCOMPARE(
            ids(*rows().gets(2, 10, Query().where(Condition::greater(u"id"_s, 0))).data()).first(),
            16);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("Persian, inside a word") << u"رمز"_s << QList<qint64> {1, 2};
        QTest::newRow("Latin, any letter case") << u"APPle"_s << QList<qint64> {3, 4};
        QTest::newRow("code") << u"X-77"_s << QList<qint64> {4};
        QTest::newRow("barcode, inside") << u"2345"_s << QList<qint64> {2};
        QTest::newRow("two words, both in the name") << u"سیب قرمز"_s << QList<qint64> {1};
        QTest::newRow("a long and a short word") << u"apple gr"_s << QList<qint64> {4};
        QTest::newRow("two words, one only in the code") << u"apple x-77"_s << QList<qint64> {};
        QTest::newRow("quotes are text") << u"\"app"_s << QList<qint64> {};
        QTest::newRow("nothing") << u"موز"_s << QList<qint64> {};
        QTest::newRow("empty: the first rows") << u"  "_s << QList<qint64> {1, 2, 3, 4, 5};
        QTest::newRow("one letter: names that start with it") << u"a"_s << QList<qint64> {3};
        QTest::newRow("two letters, Latin case folded") << u"Ap"_s << QList<qint64> {3};
        QTest::newRow("two letters: codes that start with them") << u"x-"_s << QList<qint64> {4};
        QTest::newRow("two letters, Persian") << u"سی"_s << QList<qint64> {1};
        QTest::newRow("two letters inside a word are no prefix") << u"pl"_s << QList<qint64> {};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, found);
        products().save({product(1, u"سیب قرمز"_s, u"c1"_s, u"111"_s),
                         product(2, u"انار قرمز"_s, u"c2"_s, u"1234567"_s),
                         product(3, u"apple red"_s, u"c3"_s),
                         product(4, u"Green APPLE"_s, u"X-77"_s), product(5, u"خرما"_s, u"c5"_s)});
        const auto result = products().search(text, 10);
        QVERIFY(apiResultHasNoError(result));
        QList<qint64> got = ids(*result.data());
        std::sort(got.begin(), got.end());
        QCOMPARE(got, found);
    }

    // The index follows every write: a changed name, a removal, a clear, a file made before it.
    void searchIndexKeepsInStep()
    {
        products().save({product(1, u"orange"_s), product(2, u"lemon"_s)});
        products().update(product(1, u"melon"_s), false);
        QCOMPARE(ids(*products().search(u"oran"_s, 10).data()), QList<qint64> {});
        QCOMPARE(ids(*products().search(u"elon"_s, 10).data()), (QList<qint64> {1}));
        products().delByID(2);
        QCOMPARE(ids(*products().search(u"lemon"_s, 10).data()), QList<qint64> {});
        QCOMPARE(scalar(u"SELECT count(*) FROM Products_search"_s), 1);
        products().clear();
        QCOMPARE(scalar(u"SELECT count(*) FROM Products_search"_s), 0);
        // Paging through the hits after the last id seen.
        QList<Product> many;
        for (int i = 1; i <= 25; ++i)
            many << product(i, u"kiwi %1"_s.arg(i));
        products().save(many);
        QCOMPARE(ids(*products().search(u"kiwi"_s, 10, 20).data()),
                 (QList<qint64> {21, 22, 23, 24, 25}));
        // A file made before the index (by a build whose collections differ) gets one, filled,
        // when opened.
        m_db->connection().exec(u"DROP TABLE Products_search"_s);
        m_db->connection().exec(u"PRAGMA user_version = 0"_s);
        open();
        QCOMPARE(products().search(u"kiwi"_s, 100).data()->size(), 25);
    }

    void customersAreSearchedByNameAndCode()
    {
        LocalStore<Customer> customers(u"Customers"_s, m_db.get());
        Customer a;
        a.id = 1;
        a.name = u"Reza Ahmadi"_s;
        a.code = u"C-900"_s;
        Customer b = a;
        b.id = 2;
        b.name = u"مریم احمدی"_s;
        b.code = u"C-901"_s;
        customers.save({a, b});
        QCOMPARE(ids(*customers.search(u"ahmadi"_s, 10).data()), (QList<qint64> {1}));
        QCOMPARE(ids(*customers.search(u"احمد"_s, 10).data()), (QList<qint64> {2}));
        QCOMPARE(ids(*customers.search(u"c-90"_s, 10).data()), (QList<qint64> {1, 2}));
    }

    // Lines that sell the same unchanged product keep one copy of it; reading gives back each
    // line's whole product; copies no line holds any more go.
    void orderLinesShareProductCopies()
    {
        Product tea = product(11, u"tea"_s, u"T"_s, u"62001"_s);
        tea.price = 1200;
        tea.units = {createProductUnit({.id = 3, .name = u"box"_s, .ratio = 12})};
        const Product sugar = product(12, u"sugar"_s);
        QList<Order> stored;
        for (int i = 0; i < 20; ++i)
            stored << *orders().add(saleOf({tea, sugar, tea})).data();
        QCOMPARE(scalar(u"SELECT count(*) FROM kv_copies_Order"_s), 2);
        Product dearer = tea;
        dearer.price = 1300;
        const Order changed = *orders().add(saleOf({dearer, sugar})).data();
        QCOMPARE(scalar(u"SELECT count(*) FROM kv_copies_Order"_s), 3);

        const Order back = *orders().get(stored[4].id).data();
        QCOMPARE(back.items.size(), 3);
        QCOMPARE(back.items[0].product, tea);
        QCOMPARE(back.items[1].product, sugar);
        QCOMPARE(back.items[2].product, tea);
        QCOMPARE(back.items[2].productQuantity.quantity, 3.0);
        QCOMPARE(orders().get(changed.id).data()->items[0].product, dearer);
        const int items = describe(orderSchema()).indexOf(u"items");
        const auto lines = Collection<Order>(*m_db, u"Order").propertyValues(items);
        QCOMPARE(lines.size(), 21);
        QCOMPARE(lines[0].value<QList<OrderItem>>()[0].product, tea);
        QCOMPARE(ids(*orders().gets(1, 50).data()).size(), 21);

        // The dearer tea goes with its only order; the other copies stay while lines hold them.
        orders().delByID(changed.id);
        QCOMPARE(scalar(u"SELECT count(*) FROM kv_copies_Order"_s), 2);
        Order edited = back;
        edited.items = {edited.items[1]};
        orders().update(edited);
        QCOMPARE(scalar(u"SELECT count(*) FROM kv_copies_Order"_s), 2);
        for (const Order &o : stored)
            orders().delByID(o.id);
        QCOMPARE(scalar(u"SELECT count(*) FROM kv_copies_Order"_s), 0);
        QCOMPARE(scalar(u"SELECT count(*) FROM kv_copy_uses_Order"_s), 0);

        // A line stored with its product inside (before copies were shared) reads as it was.
        m_db->connection().exec(
            u"INSERT INTO \"Order\" (id, items) VALUES (90, '[{\"id\": 1, \"product\": "
            "{\"id\": 11, \"name\": \"tea\"}}]')"_s);
        QCOMPARE(orders().get(90).data()->items[0].product.name, u"tea"_s);
        orders().clear();
        QCOMPARE(scalar(u"SELECT count(*) FROM kv_copy_uses_Order"_s), 0);
    }

    // Past the guard a write is refused with a text for the user and changes nothing; the
    // handler warns before that.
    void sizeGuardRefusesAndWarns()
    {
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(LocalDatabase::fileName()));
        open({.maxBytes = 1 << 20, .warnShare = 0.5});
        QList<StorageUse> warnings;
        m_db->setNearlyFullHandler([&](const StorageUse &use) { warnings << use; });
        QCOMPARE(m_db->storageUse().maxBytes, 1 << 20);
        QVERIFY(!m_db->storageUse().nearlyFull);
        const QString filler(2000, u'x');
        int stored = 0;
        ApiResult<Row> refused = ApiResultData<Row>(Row {});
        for (int i = 1; i <= 2000; ++i) {
            refused = rows().add(Row {.id = i, .name = filler});
            if (!apiResultHasNoError(refused))
                break;
            ++stored;
        }
        QVERIFY(stored > 100 && stored < 2000);
        QVERIFY(!warnings.isEmpty());
        QVERIFY(warnings.first().usedBytes >= (1 << 19));
        QVERIFY(warnings.first().usedBytes < (1 << 20));
        QCOMPARE(refused.errorText(), storageFullText());
        QCOMPARE(rows().count(), stored);
        QVERIFY(!rows().get(stored + 1).data());
        // A bulk write that does not fit leaves every row as it was.
        QList<Row> bulk;
        for (int i = 1; i <= stored + 50; ++i)
            bulk << Row {.id = i, .name = u"y"_s + filler};
        QVERIFY(!apiResultHasNoError(rows().save(bulk)));
        QCOMPARE(rows().get(1).data()->name, filler);
        QCOMPARE(m_db->connection().queryText(u"PRAGMA integrity_check"_s), u"ok"_s);
    }

    // A nested write is a savepoint: its failure undoes its own writes only when the outer
    // work goes on; a new record and its id are one commit.
    void nestedWritesAndIds()
    {
        Collection<Row> c(*m_db, u"TestRows");
        m_db->write([&] {
            c.put(Row {.id = 1});
            try {
                m_db->write([&] {
                    c.put(Row {.id = 2});
                    throw std::runtime_error("inner");
                });
            } catch (const std::runtime_error &) {
            }
            c.put(Row {.id = 3});
        });
        QCOMPARE(ids(c.find()), (QList<qint64> {1, 3}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_db->write([&] {
            c.put(Row {.id = 4});
            m_db->write([&] { c.put(Row {.id = 5}); });
            throw std::runtime_error("outer");
        }));
        QCOMPARE(ids(c.find()), (QList<qint64> {1, 3}));
        // An id taken in a write that fails is given again.
        qint64 taken = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_db->write([&] {
            taken = c.nextId();
            throw std::runtime_error("no");
        }));
        QCOMPARE(rows().add(Row {}).data()->id, taken);
    }

    // Two live uses of one statement text step on their own.
    void statementsPerLiveUse()
    {
        rows().save({Row {.id = 1}, Row {.id = 2}, Row {.id = 3}});
        const QString sql = u"SELECT id FROM TestRows ORDER BY id"_s;
        QList<qint64> pairs;
        auto outer = m_db->statement(sql);
        while (outer->step()) {
            auto inner = m_db->statement(sql);
            while (inner->step())
                pairs << outer->columnInt64(0) * 10 + inner->columnInt64(0);
        }
        QCOMPARE(pairs, (QList<qint64> {11, 12, 13, 21, 22, 23, 31, 32, 33}));
    }
};

QTEST_GUILESS_MAIN(TestStoreScale)
#include "test_store_scale.moc"
