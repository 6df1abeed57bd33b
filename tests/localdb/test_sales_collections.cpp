/*
 * Writes customers and orders to a local database in a temporary directory and checks what comes
 * back through Collection, LocalStore and the schemas. The builders make a richly filled customer
 * and an order of three lines; round trips are compared in stored form, because the records hold
 * NaN, which never equals itself. Other tests put NULLs and odd values into the tables with plain
 * SQL to pin down what reading makes of them, or read computed properties by number. Each test
 * starts on a new file, but modelContext() outlives a test, so a change to it has to be undone.
 */
#include "localdb/collection.h"
#include "localdb/local_store.h"
#include "localdb/schemas/catalogue_schemas.h"
#include "localdb/schemas/embedded_schemas.h"
#include "localdb/schemas/sales_schemas.h"
#include "models/model_context.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kv;
using namespace Qt::StringLiterals;

class TestSalesCollections : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<LocalDatabase> m_db;

    // Reads a column as SQLite holds it, past the schema's decoding. With a path it looks inside a
    // JSON column, for example items at $[0].order. A missing row and an SQL NULL both give an
    // invalid QVariant, so a caller cannot tell them apart.
    QVariant stored(const QString &table, const QString &column, qint64 id,
                    const QString &path = {})
    {
        const QString expr = path.isEmpty()
            ? u'"' + column + u'"'
            : u"json_extract(\""_s + column + u"\", '"_s + path + u"')"_s;
        // The quotes around the table name are needed because Order is an SQL keyword. Names and
        // path are pasted into the text and only the id is bound, so they must come from the tests
        // themselves.
        SqliteStatement s = m_db->connection().prepare(u"SELECT "_s + expr + u" FROM \""_s + table
                                                       + u"\" WHERE id = ?"_s);
        s.bindInt64(1, id);
        if (!s.step() || s.isNull(0))
            return {};
        return s.columnText(0);
    }
    // The stored form as text, where NaN equals NaN.
    template<typename R> static QStringList slotsOf(const CollectionSchema<R> &schema, const R &r)
    {
        QList<QJsonValue> slots;
        schema.serialize(r, slots);
        QStringList out;
        // QJsonDocument takes only an array or object at the top, hence the array of one. It
        // writes NaN as null, which makes two NaN slots equal but also hides the difference
        // between NaN and null; the round trips therefore check isnan separately.
        for (const QJsonValue &v : slots)
            out << QString::fromUtf8(QJsonDocument(QJsonArray {v}).toJson(QJsonDocument::Compact));
        return out;
    }
    // What an account must look like when the stored data has none: ids at absentLong and sums
    // that are NaN, not 0. A failed check returns from this helper only, so the calling test
    // records the failure and runs on.
    static void verifyPlaceholderAccount(const Account &a)
    {
        QCOMPARE(a.id, absentLong);
        QCOMPARE(a.codingRef, absentLong);
        QCOMPARE(a.name, u""_s);
        QVERIFY(std::isnan(a.remain) && std::isnan(a.first));
        QVERIFY(!a.transaction);
    }
    // Built by hand: the customer factory of the models asks for the current user.
    static Customer customer(qint64 id, const QString &name = {})
    {
        Customer c;
        c.id = id;
        c.name = name;
        c.dateCreate = c.updateDate = c.dateSendSms = DateTime::fromUSecsSinceEpoch(0);
        return c;
    }
    static Customer fullCustomer()
    {
        Customer c = customer(11, u"مشتری"_s);
        c.accountRef = 4;
        c.priceType = 2;
        c.account = createAccount(4, u"acc"_s);
        c.account.remain = 10;
        c.type = initItemgroup(1, u"t"_s, ItemgroupPart::CustomersType);
        c.cat = initItemgroup(2, u"g"_s, ItemgroupPart::CustomersGroup);
        c.catRef = 2;
        c.dateCreate = DateTime(2024, 5, 6, 7, 8, 9);
        c.updateDate = DateTime(2025, 1, 1, 0, 0, 0, 0, 5);
        c.dateSendSms = DateTime::fromUSecsSinceEpoch(0);
        Visit last;
        last.id = 9;
        last.date = DateTime(2025, 2, 2, 10, 0);
        last.description = u"v"_s;
        c.VisitLast = last; // without a next visit date
        c.address.city = u"Tehran"_s;
        c.address.latitude = 35.7;
        c.latitudes = std::nan("");
        c.image = Imagex {3, u"a"_s, {}, u"f"_s, {}, false};
        c.syncFlag = SyncFlag::Added;
        return c;
    }
    static Order fullOrder()
    {
        Order o;
        o.id = 5;
        o.customer = fullCustomer();
        o.type = TransType::Sell;
        o.date = DateTime(2025, 3, 7, 14, 5, 9);
        o.orderStatus = initItemgroup(3, u"open"_s, ItemgroupPart::non);
        o.info.paymentMethod = u""_s;
        o.sumPrice = 100;
        o.Visitor = customer(2, u"visitor"_s);
        o.Distributor = customer(0);
        o.currencyRef = 1;
        o.transID = 7;
        o.tempID = 3;
        for (int i = 1; i <= 3; ++i) {
            OrderItem line;
            line.orderId = 5;
            line.id = i;
            line.productRef = 10 + i;
            line.product = createProductWith(10 + i, u"p%1"_s.arg(i));
            line.product.date = line.product.updateDate = DateTime(2025, 1, i);
            line.row = i;
            line.type = TransType::Sell;
            line.productQuantity.quantity = i;
            line.productQuantity.per = std::nan("");
            if (i == 2)
                line.expireDate = DateTime(2026, 1, 1, 8, 0);
            o.items << line;
        }
        o.syncFlag = SyncFlag::Added;
        return o;
    }

private Q_SLOTS:
    void init()
    {
        // Tests reuse the same ids, such as order 5, so each needs an empty file. The database has
        // to be released before the file under it is removed.
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(LocalDatabase::fileName()));
        m_db = std::make_unique<LocalDatabase>(m_dir.path(), localCollectionSchemas());
    }
    // A test's database stays open until the next init() replaces it; this closes the last one.
    void cleanupTestCase() { m_db.reset(); }

    void customerRoundTrip()
    {
        Collection<Customer> c(*m_db, u"Customers");
        Customer customer = fullCustomer();
        // fullCustomer() leaves the transaction unset, so it is added here to have one to read
        // back.
        customer.transaction = createTrans({.id = 8, .debtor = 5});
        c.put(customer);
        const Customer back = *c.get(11);
        // The last journal line comes back with the customer.
        QVERIFY(back.transaction);
        QCOMPARE(back.transaction->id, 8);
        QCOMPARE(back.transaction->debtor, 5.0);
        QCOMPARE(slotsOf(customersSchema(), back), slotsOf(customersSchema(), customer));
        QCOMPARE(back.syncFlag, SyncFlag::Added);
        QVERIFY(back.VisitLast);
        QVERIFY(!back.VisitLast->dateNext);
        QCOMPARE(back.VisitLast->description, u"v"_s);
        QVERIFY(std::isnan(back.latitudes));
        QCOMPARE(back.address.latitude, std::optional<double>(35.7));
        QVERIFY(!back.address.longitude);
    }

    void customerAbsentValues()
    {
        Collection<Customer> c(*m_db, u"Customers");
        Customer bare = customer(12);
        c.put(bare);
        // Unset optional integers are stored as the smallest 64-bit integer, not as NULL, so an
        // SQL condition with IS NULL would not find these rows.
        for (const QString &column : {u"priceType"_s, u"catRef"_s, u"placeRef"_s})
            QCOMPARE(stored(u"Customers"_s, column, 12), QVariant(u"-9223372036854775808"_s));
        // An unset visit is the JSON text null in the column; an SQL NULL would come back from
        // stored() as an invalid value.
        QCOMPARE(stored(u"Customers"_s, u"VisitLast"_s, 12), QVariant(u"null"_s));
        const Customer back = *c.get(12);
        QVERIFY(!back.priceType && !back.catRef && !back.placeRef && !back.VisitLast && !back.type
                && !back.cat);
        // Puts in values that reading has to tolerate: NULL columns, a JSON array in place of a
        // visit object and a sync number that falls back to NON. Each gets its substitute, and the
        // read succeeds.
        m_db->connection().exec(
            u"UPDATE Customers SET account = NULL, address = NULL, VisitLast = '[]', "
            "dateSendSms = NULL, syncFlag = 9 WHERE id = 12"_s);
        const Customer old = *c.get(12);
        verifyPlaceholderAccount(old.account);
        QVERIFY(old.address.isEmpty());
        QVERIFY(!old.VisitLast);
        QCOMPARE(old.dateSendSms, DateTime::fromUSecsSinceEpoch(0));
        QCOMPARE(old.syncFlag, SyncFlag::NON);
        // Text that is not JSON at all is treated differently from '[]': reading the whole record
        // fails, and LocalStore answers with an error. Reading property 0, the id, still works on
        // the same row.
        m_db->connection().exec(u"UPDATE Customers SET VisitLast = '{bad' WHERE id = 12"_s);
        QVERIFY(!apiResultHasNoError(LocalStore<Customer>(u"Customers"_s, m_db.get()).get(12)));
        QCOMPARE(c.propertyValues(0), QVariantList {qint64(12)});
        QVERIFY_THROWS_EXCEPTION(ArgumentError, c.propertyValues(32));
    }

    void embeddedCustomer()
    {
        // customerSchema() is the form of a customer embedded as a JSON object; customersSchema(),
        // used above, is that of the collection's own rows.
        Customer customer = fullCustomer();
        customer.transaction = createTrans({.id = 8, .debtor = 5});
        const QJsonObject o = customerSchema().serialize(customer);
        QCOMPARE(o.value(u"color"_s).toInteger(), opaqueWhite);
        QCOMPARE(o.value(u"itemCount"_s).toInteger(), 0);
        QCOMPARE(o.value(u"stringify"_s), QJsonValue(true));
        QVERIFY(!o.contains(u"subtitel"_s));
        const Customer back = customerSchema().deserialize(o);
        QVERIFY(back.transaction);
        QCOMPARE(back.transaction->id, 8);
        QCOMPARE(back.transaction->row, 0);
        QCOMPARE(customerSchema().serialize(back), o);
        // An empty object is no error: missing keys turn into the placeholder account, an empty
        // address and unset optionals.
        const Customer none = customerSchema().deserialize({});
        verifyPlaceholderAccount(none.account);
        QVERIFY(none.address.isEmpty() && !none.type && !none.cat && !none.transaction);
    }

    void orderRoundTrip()
    {
        Collection<Order> c(*m_db, u"Order");
        const Order order = fullOrder();
        c.put(order);
        const Order back = *c.get(5);
        QCOMPARE(back.items.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(back.items[i].id, i + 1);
            QVERIFY(back.items[i].key != order.items[i].key); // a fresh key on every read
            QVERIFY(!back.items[i].order);
        }
        QVERIFY(back.items[0].key != c.get(5)->items[0].key);
        QCOMPARE(back.items[1].expireDate, order.items[1].expireDate);
        QVERIFY(!back.items[0].expireDate);
        QVERIFY(std::isnan(back.items[0].productQuantity.per));
        QCOMPARE(back.info.paymentMethod, std::optional<QString>(u""_s));
        QVERIFY(!back.info.paymentDescription && !back.info.address);
        QCOMPARE(back.transID, std::optional<qint64>(7));
        QCOMPARE(back.customer.name, u"مشتری"_s);
        // The item keys were just shown to differ, yet the slots match, so the key is no part of
        // the stored form.
        QCOMPARE(slotsOf(orderSchema(), back), slotsOf(orderSchema(), order));
        // json_extract turns a JSON null into an SQL NULL, which stored() gives as invalid. The
        // text expected here means that the line holds null as a string.
        QCOMPARE(stored(u"Order"_s, u"items"_s, 5, u"$[0].order"_s), QVariant(u"null"_s));
        QVERIFY(!stored(u"Order"_s, u"stringify"_s, 5).isValid());
    }

    // The four types that always allow run with the setting off, so their true cannot come from
    // it. Only Buy and RevertSell expect inc.
    void orderDerivedProperties_data()
    {
        QTest::addColumn<TransType>("type");
        QTest::addColumn<bool>("allowSetting");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<bool>("inc");
        QTest::newRow("Sell follows the setting") << TransType::Sell << false << false << false;
        QTest::newRow("PreSell follows the setting") << TransType::PreSell << true << true << false;
        QTest::newRow("Buy always allows") << TransType::Buy << false << true << true;
        QTest::newRow("RevertSell increases") << TransType::RevertSell << false << true << true;
        QTest::newRow("RevertBuy does not") << TransType::RevertBuy << false << true << false;
        QTest::newRow("PreBuy does not") << TransType::PreBuy << false << true << false;
    }
    void orderDerivedProperties()
    {
        QFETCH(TransType, type);
        QFETCH(bool, allowSetting);
        QFETCH(bool, allowNegative);
        QFETCH(bool, inc);
        const bool before = modelContext().allowNegativeProductSell;
        modelContext().allowNegativeProductSell = allowSetting;
        Collection<Order> c(*m_db, u"Order");
        Order order = fullOrder();
        order.type = type;
        c.put(order);
        // Restored before the checks, since a failing QCOMPARE returns at once and would leave the
        // setting changed for later tests. It also shows that put() fixes the value: Sell expects
        // false and PreSell true, whatever the setting is by the time they are read.
        modelContext().allowNegativeProductSell = before;
        // Properties are numbered by their place in the schema, with the id as 0. A field added
        // ahead of these shifts the numbers used here and in the tests below.
        QCOMPARE(c.propertyValues(37).value(0).toBool(), allowNegative);
        QCOMPARE(c.propertyValues(38).value(0).toBool(), inc);
        QVERIFY(c.propertyValues(40).value(0).isNull());
    }

    void orderAddressAndCurrency()
    {
        Collection<Order> c(*m_db, u"Order");
        Order order = fullOrder();
        c.put(order);
        // fullOrder() sets no address on the order itself, so the column takes the customer's, in
        // Tehran. Once the order has its own, that one wins.
        QCOMPARE(stored(u"Order"_s, u"address"_s, 5, u"$.city"_s), QVariant(u"Tehran"_s));
        order.info.address = Address {u"IR"_s, {}, u"Shiraz"_s, {}, {}, {}, {}, {}};
        c.put(order);
        QCOMPARE(stored(u"Order"_s, u"address"_s, 5, u"$.city"_s), QVariant(u"Shiraz"_s));
        QCOMPARE(c.propertyValues(36).value(0).value<Address>().city,
                 std::optional<QString>(u"Shiraz"_s));
        // Before the currencies are loaded the default currency has id 0.
        order.currencyRef = defaultCurrency().id;
        c.put(order);
        QCOMPARE(c.propertyValues(39).value(0).toBool(), true);
        order.currencyRef = defaultCurrency().id + 1;
        c.put(order);
        QCOMPARE(c.propertyValues(39).value(0).toBool(), false);
    }

    void orderAbsentValues()
    {
        Collection<Order> c(*m_db, u"Order");
        // Only four columns are filled. The type 61 and sync number 4 both read as NON, and the
        // items hold a null and an object with nothing but a row.
        m_db->connection().exec(u"INSERT INTO \"Order\" (id, type, syncFlag, items) "
                                "VALUES (6, 61, 4, '[null, {\"row\": 2}]')"_s);
        const Order o = *c.get(6);
        QCOMPARE(o.type, TransType::NON);
        QCOMPARE(o.syncFlag, SyncFlag::NON);
        QCOMPARE(o.customer.id, absentLong);
        verifyPlaceholderAccount(o.customer.account);
        QCOMPARE(o.Distributor.name, u""_s);
        QCOMPARE(o.orderStatus.part, ItemgroupPart::CustomersType);
        QVERIFY(!o.settlementDate && !o.transID);
        QCOMPARE(o.tempID, 0);
        QCOMPARE(o.date, DateTime::fromUSecsSinceEpoch(0));
        // A null item is not dropped but becomes a line of placeholders, so the positions of the
        // other lines hold. The absent values differ by field: id is absentLong, orderId 0 and
        // quantity NaN.
        QCOMPARE(o.items.size(), 2);
        QCOMPARE(o.items[0].id, absentLong);
        QCOMPARE(o.items[0].orderId, 0);
        QCOMPARE(o.items[0].product.id, absentLong);
        QCOMPARE(o.items[1].orderId, 0);
        QCOMPARE(o.items[1].id, absentLong);
        QCOMPARE(o.items[1].row, 2);
        QVERIFY(std::isnan(o.items[1].productQuantity.quantity));
        QCOMPARE(o.items[1].productQuantity.unitName, u""_s);
        // Property 40 is read in a test above, so 41 is the first number past the end; both bounds
        // throw.
        for (int index : {41, -1})
            QVERIFY_THROWS_EXCEPTION(ArgumentError, c.propertyValues(index));
    }

    void ordersWaitForTheSynchronisation()
    {
        LocalStore<Order> store(u"Order"_s, m_db.get());
        Order order = fullOrder();
        // With id 0 the store gives the new order an id of its own, above localIdBase. The file is
        // new, so the one waiting row is this order.
        order.id = 0;
        const auto added = store.add(order);
        QVERIFY(added.data()->id > localIdBase);
        QCOMPARE(m_db->rowsWaitingToBeSent(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSalesCollections)
#include "test_sales_collections.moc"
