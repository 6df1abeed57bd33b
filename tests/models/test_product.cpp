// The product reader and writer (with the mended price swap and
// reserved stock), units, the group records, lookup entries, copies, the units text and the
// displayed price.

#include "model_test_util.h"
#include "models/category.h"
#include "models/format_bridge.h"
#include "models/itemgroup.h"
#include "models/market.h"
#include "models/model_context.h"
#include "models/product.h"
#include "models/user.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {

// Checks how products, units, groups and lookup entries are read from JSON, written back, copied
// and compared, and how prices and quantities are worked out from them. JSON text is parsed by
// obj(), turned into a model by a reader, and turned back by a writer and text() for comparison.
// Reader and writer also depend on shared state: the current user's price type, set by this
// helper, and the model context, currency and market rates. init() puts that state back before
// each test, so a test may change it freely.
void setUserPriceType(std::optional<qint64> priceType)
{
    Profile p = guestProfile();
    p.customer.priceType = priceType;
    setCurrentUser(p);
}

// The whole text written for a product read from an id and a name alone. It runs from the opening
// to the closing brace, so finding it in the output also fixes the key order and rules out extra
// keys. The date is a constant, not the clock's, which keeps the text the same on every run.
const QByteArray minimalWritten
    = R"({"id":1,"name":"Tea","subTitle":"","price":0,"priceBack":0,"priceWholesale":0,)"
      R"("orderPointFlag":true,"expireDate":null,"rank":0,"discount":0,"categoryId":0,)"
      R"("brandRef":null,"showFlag":0,"typeFlag":0,"value":0,"firstValue":0,"description":"",)"
      R"("active":true,"saleInApp":true,"rating":0,"code":"","barcode":"",)"
      R"("date":"2000-01-01T00:00:00.000","unitName":"","unitRatio":0,"discountEndDate":null,)"
      R"("firstPurchasePrice":0,"check":true,"type":0,"property2":"","property3":"",)"
      R"("orderPoint":0,"priceType":0,"visitorPercent":0,"taxPercent":0,"visitorGroupRef":null,)"
      R"("specs":{"models":[],"link":"","pin":false},"units":[]})";

} // namespace

class TestProduct : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test and each data row, so a price type or unit mode set by
    // one row can't leak into the next.
    void init()
    {
        // Without a price type the reader leaves price and priceWholesale as they came.
        setUserPriceType(std::nullopt);
        modelContext().productReservedMode = true;
        modelContext().unitMode = UnitMode::all;
        // The image addresses expected in the group and lookup entry tests begin with this
        // address.
        modelContext().serverAddress = u"http://srv"_s;
        // Currency 1 is the default, so a product with sellCurrencyRef 1 needs no conversion.
        setDefaultCurrency(initCurrency(1, u"dinar"_s));
        setMarketRates({});
    }

    // Reading a product, then writing what was read: defaults, keys, key order, failures.
    void read_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("priceType");
        QTest::addColumn<bool>("reservedMode");
        QTest::addColumn<QString>("error"); // empty: the read holds
        // Rows that expect an error leave this empty, as read() returns before anything is
        // written.
        QTest::addColumn<QByteArray>("fragment"); // a part of the written text
        QTest::newRow("minimal: defaults, key order")
            << QByteArray(R"({"id":1,"name":"Tea"})") << 0 << true << QString() << minimalWritten;
        QTest::newRow("missing id") << QByteArray(R"({"name":"Tea"})") << 0 << true
                                    << u"Product: missing required key \"id\""_s << QByteArray();
        QTest::newRow("missing name")
            << QByteArray(R"({"id":1})") << 0 << true << u"Product: missing required key \"name\""_s
            << QByteArray();
        QTest::newRow("name of another type")
            << QByteArray(R"({"id":1,"name":5})") << 0 << true
            << u"Product: key \"name\" is not a text"_s << QByteArray();
        // price takes numbers only, unlike value further down, which also takes a number written
        // as text.
        QTest::newRow("price as text fails")
            << QByteArray(R"({"id":1,"name":"T","price":"5"})") << 0 << true
            << u"Product: key \"price\" is not a number"_s << QByteArray();
        // A bad date stops the whole read because date is not optional; the next row shows that a
        // bad expireDate only becomes null.
        QTest::newRow("bad date fails")
            << QByteArray(R"({"id":1,"name":"T","date":"bad"})") << 0 << true
            << u"Product: key \"date\" is not a date: bad"_s << QByteArray();
        QTest::newRow("bad optional date is none")
            << QByteArray(R"({"id":1,"name":"T","expireDate":"bad"})") << 0 << true << QString()
            << QByteArray(R"("expireDate":null)");
        QTest::newRow("integer accepted for a real")
            << QByteArray(R"({"id":1,"name":"T","priceBack":7})") << 0 << true << QString()
            << QByteArray(R"("priceBack":7)");
        // In memory the price is 80 and the wholesale price 100, as readFields() shows. The writer
        // swaps them again, so 100 and 80 go back under their first keys.
        QTest::newRow("price type 2: server's prices written back")
            << QByteArray(R"({"id":1,"name":"T","price":100,"priceWholesale":80})") << 2 << true
            << QString() << QByteArray(R"("price":100,"priceBack":0,"priceWholesale":80)");
        // The reader takes 3 off and holds 7; the writer adds it again, 7 + 3 = 10. Without that
        // step each read and write would lower the stock by the reserved amount.
        QTest::newRow("reserved mode: server's value written back")
            << QByteArray(R"({"id":1,"name":"T","value":10,"reservedValue":3})") << 0 << true
            << QString() << QByteArray(R"("value":10,)");
        QTest::newRow("value as numeric text")
            << QByteArray(R"({"id":1,"name":"T","value":"12.5"})") << 0 << true << QString()
            << QByteArray(R"("value":12.5,)");
        QTest::newRow("value as other text fails")
            << QByteArray(R"({"id":1,"name":"T","value":"abc"})") << 0 << true
            << u"Product: key \"value\" is not a decimal number"_s << QByteArray();
        // The input has no ProductRef and no value for the unit; the writer takes 9 from the
        // owning product and writes 0 for the value.
        QTest::newRow("units: ProductRef is the product's id")
            << QByteArray(
                   R"({"id":9,"name":"T","units":[{"id":3,"name":"box","ratio":12,"salePrice":5,"salePrice2":6,"salePrice3":4}]})")
            << 0 << true << QString()
            << QByteArray(
                   R"("units":[{"id":3,"name":"box","ratio":12,"value":0,"ProductRef":9,"salePrice":5,"salePrice2":6,"salePrice3":4}])");
        // A single map in place of a list counts as a list of one, and a missing ratio is 1. The
        // unit's salePrice and salePrice3 are swapped on reading and swapped back on writing, just
        // like the product's prices.
        QTest::newRow("units with price type: server's sale prices written back")
            << QByteArray(
                   R"({"id":9,"name":"T","units":{"id":3,"name":"box","salePrice":5,"salePrice3":4}})")
            << 2 << true << QString()
            << QByteArray(
                   R"("units":[{"id":3,"name":"box","ratio":1,"value":0,"ProductRef":9,"salePrice":5,"salePrice2":0,"salePrice3":4}])");
        // A failure inside a unit fails the product, and the message names ProductUnit so the
        // source can be told.
        QTest::newRow("unit without name fails")
            << QByteArray(R"({"id":9,"name":"T","units":[{"id":3}]})") << 0 << true
            << u"ProductUnit: missing required key \"name\""_s << QByteArray();
        QTest::newRow("units that are not a list fail")
            << QByteArray(R"({"id":9,"name":"T","units":5})") << 0 << true
            << u"Product.units: key \"units\" is not a list"_s << QByteArray();
        // One element of another type spoils the whole list; the valid box before it is not kept.
        QTest::newRow("units that are not maps fail")
            << QByteArray(R"({"id":9,"name":"T","units":[{"id":3,"name":"box"},7]})") << 0
            << true << u"Product: \"units\" is not a list of maps"_s << QByteArray();
        // null is treated like an absent list, while the number 5 above is an error.
        QTest::newRow("null units read as none")
            << QByteArray(R"({"id":9,"name":"T","units":null})") << 0 << true << QString()
            << QByteArray(R"("units":[])");
        // Both value and units are wrong here. The message for value must survive and not be
        // overwritten by the later one.
        QTest::newRow("the first failure is the one told")
            << QByteArray(R"({"id":9,"name":"T","value":"abc","units":5})") << 0 << true
            << u"Product: key \"value\" is not a decimal number"_s << QByteArray();
        QTest::newRow("specs with pin")
            << QByteArray(
                   R"({"id":1,"name":"T","specs":{"models":["a","b"],"link":"L","pin":true}})")
            << 0 << true << QString()
            << QByteArray(R"("specs":{"models":["a","b"],"link":"L","pin":true})");
        QTest::newRow("brand and visitor group refs")
            << QByteArray(R"({"id":1,"name":"T","brandRef":4,"visitorGroupRef":6})") << 0 << true
            << QString() << QByteArray(R"("brandRef":4,)");
    }
    void read()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, priceType);
        QFETCH(bool, reservedMode);
        QFETCH(QString, error);
        QFETCH(QByteArray, fragment);
        // The column is a plain int, so 0 stands for a user without a price type.
        setUserPriceType(priceType == 0 ? std::nullopt : std::optional<qint64>(priceType));
        modelContext().productReservedMode = reservedMode;
        QString err;
        const auto p = productFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!p);
            // Only the start is compared, which leaves room for further detail after the expected
            // message. The return below keeps the missing product from being dereferenced.
            QVERIFY2(err.startsWith(error), qPrintable(err));
            return;
        }
        QVERIFY2(p, qPrintable(err));
        // The price type and reserved mode set above are still in force here. The writer needs the
        // same state as the reader to undo its changes.
        const QByteArray written = text(writeProductJson(*p));
        QVERIFY2(written.contains(fragment), written.constData());
    }

    void readFields()
    {
        // Looks at the values held in memory, where read() looks at the written text. With price
        // type 2 the two product prices and the two unit prices change places.
        setUserPriceType(2);
        auto p = productFromJson(obj(R"({"id":1,"name":"T","price":100,"priceWholesale":80,
            "value":10,"reservedValue":3,"images":{"id":4,"path":"/p/a.png","filename":"a.png"},
            "units":[{"id":1,"name":"piece","salePrice":5,"salePrice3":4},
                     {"id":2,"name":"box","ratio":12,"salePrice":50,"salePrice3":40},
                     {"id":3,"name":"half","ratio":0.5}]})"));
        QVERIFY(p);
        // As the Parts say: the price type swaps, the reserved stock is taken off.
        QCOMPARE(p->price, 80.0);
        QCOMPARE(p->priceWholesale, 100.0);
        // 10 in stock less 3 reserved.
        QCOMPARE(p->value, 7.0);
        QCOMPARE(p->reservedValue, 3.0);
        // images came as a single map and is read as a list of one.
        QCOMPARE(p->images.size(), 1);
        QCOMPARE(p->images.first().address, u"/p/a.png"_s);
        // The fixed date given to a product whose JSON has none.
        QCOMPARE(p->date, DateTime(2000, 1, 1));
        QVERIFY(p->active);
        QVERIFY(p->hashTags.isEmpty());
        // Without a categoryId the category is still filled in, with id 0 and parent 1.
        QCOMPARE(p->category.id, 0);
        QCOMPARE(p->category.parentId, 1);
        // productFromJson sorts the units by ascending ratio; readProductJson keeps them.
        QCOMPARE(p->units.at(0).name, u"half"_s);
        // The ratios are 0.5 for half, 1 for piece, which gave none, and 12 for box, so piece
        // moves to position 1.
        QCOMPARE(p->units.at(1).name, u"piece"_s);
        QCOMPARE(p->units.at(1).salePrice, 4.0);
        QCOMPARE(p->units.at(1).salePrice3, 5.0);
        // A unit points to an owner that carries the product's id and name.
        QCOMPARE(p->units.at(1).product->id, 1);
        QCOMPARE(p->units.at(1).product->name, u"T"_s);
        // Ratios 3 and 1 would put b first if they were sorted; a stays first because this reader
        // keeps the order of the JSON.
        QCOMPARE(
            readProductJson(
                obj(R"({"id":1,"name":"T","units":[{"id":1,"name":"a","ratio":3},{"id":2,"name":"b","ratio":1}]})"))
                ->units.first()
                .name,
            u"a"_s);
        // An edited stock is written with the reserved stock put back.
        const Product edited = productCopyWith(*p, {.value = 20});
        // 20 + 3 = 23: the copy keeps reservedValue 3 from the product it was made from, and
        // reserved mode is still on.
        QVERIFY(text(writeProductJson(edited)).contains(R"("value":23,)"));
        // Off: nothing taken off.
        modelContext().productReservedMode = false;
        QCOMPARE(productFromJson(obj(R"({"id":1,"name":"T","value":10,"reservedValue":3})"))->value,
                 10.0);
    }

    // Every field from its own key (the reader takes most of them from tables of keys and
    // fields), and the units' owner as createProductWith makes it.
    void readEveryField()
    {
        // Each number and each text differs from the others of its kind, so two keys exchanged in
        // the tables would put a wrong value into the lists compared below.
        const auto p = readProductJson(obj(R"({"id":5,"name":"Tea","subTitle":"st",
            "description":"de","unitName":"un","property2":"p2","property3":"p3","code":"co",
            "barcode":"ba","categoryId":11,"showFlag":12,"typeFlag":13,"buyCurrencyRef":14,
            "sellCurrencyRef":15,"lastIDCardexInc":16,"curIDCardex":17,"type":18,"rank":19,
            "priceType":20,"priceBack":1.5,"rating":2.5,"unitRatio":3.5,"reservedValue":4.5,
            "lastPurchasePrice":5.5,"orderPoint":6.5,"visitorPercent":7.5,"taxPercent":8.5,
            "discount":9.5,"firstValue":10.5,"avgPurchasePrice":11.5,"firstPurchasePrice":12.5,
            "curPriceRatioM":13.5,"curPriceRatioD":14.5,"curPrice":15.5,"curValue":16.5,
            "changedPrice":17.5,"active":false,"saleInApp":false,"check":false,
            "changedPriceMode":false,"orderPointFlag":false,
            "discountEndDate":"2024-01-02T03:04:05.006","changedPriceDate":"2024-02-03",
            "expireDate":"2024-03-04T05:06:07.000008","curExpireDate":"2024-04-05 06:07:08",
            "date":"2023-05-06T07:08:09.010","updateDate":"2023-06-07T08:09:10.011012",
            "units":[{"id":1,"name":"box","ratio":12}]})"));
        QVERIFY(p);
        const QStringList texts {p->subTitle,  p->description, p->unitName, p->property2,
                                 p->property3, p->code,        p->barcode};
        QCOMPARE(texts, (QStringList {u"st"_s, u"de"_s, u"un"_s, u"p2"_s, u"p3"_s, u"co"_s,
                                      u"ba"_s}));
        const QList<qint64> integers {p->categoryId,     p->showFlag,    p->typeFlag,
                                      p->buyCurrencyRef, p->sellCurrencyRef,
                                      p->lastIDCardexInc, p->curIDCardex, p->type,
                                      p->rank,           p->priceType};
        // The numbers rise in the order of the list, so the position of a mismatch points to the
        // field that was read wrongly.
        QCOMPARE(integers, (QList<qint64> {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
        const QList<double> numbers {
            p->priceBack,        p->rating,         p->unitRatio,          p->reservedValue,
            p->lastPurchasePrice, p->orderPoint,     p->visitorPercent,     p->taxPercent,
            p->discount,         p->firstValue,     p->avgPurchasePrice,   p->firstPurchasePrice,
            p->curPriceRatioM,   p->curPriceRatioD, p->curPrice,           p->curValue,
            p->changedPrice};
        QCOMPARE(numbers, (QList<double> {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5,
                                          11.5, 12.5, 13.5, 14.5, 15.5, 16.5, 17.5}));
        // active, saleInApp, check and orderPointFlag are true when their keys are absent, as
        // minimalWritten shows, so false must have come from the JSON.
        QVERIFY(!p->active && !p->saleInApp && !p->check && !p->changedPriceMode
                && !p->orderPointFlag);
        // The dates cover several forms: milliseconds, a day alone, which means midnight, a space
        // in place of the T, and microseconds. The last two DateTime arguments are milliseconds
        // and microseconds, so .000008 is 0 and 8, and .011012 is 11 and 12.
        QCOMPARE(p->discountEndDate, DateTime(2024, 1, 2, 3, 4, 5, 6));
        QCOMPARE(p->changedPriceDate, DateTime(2024, 2, 3));
        QCOMPARE(p->expireDate, DateTime(2024, 3, 4, 5, 6, 7, 0, 8));
        QCOMPARE(p->curExpireDate, DateTime(2024, 4, 5, 6, 7, 8));
        QCOMPARE(p->date, DateTime(2023, 5, 6, 7, 8, 9, 10));
        QCOMPARE(p->updateDate, DateTime(2023, 6, 7, 8, 9, 10, 11, 12));

        QCOMPARE(p->units.size(), 1);
        // The owner is a separate small product, not the one that was read: p has the code "co"
        // and a unit, the owner has neither.
        const Product &owner = *p->units.first().product;
        // Its dates are the clock's when it was made.
        QVERIFY(owner.date.isValid() && owner.updateDate == owner.date);
        Product made = createProductWith(5, u"Tea"_s);
        // The two products were made at different moments, so the clock's dates are made equal
        // before the comparison.
        made.date = made.updateDate = owner.date;
        QCOMPARE(owner, made);
        QCOMPARE(owner.category, made.category);
        // An owner without units ends the chain from product to unit to owner.
        QVERIFY(owner.units.isEmpty() && owner.code.isEmpty() && owner.active);
    }

    // Round trips where the writer's output reads back (the price type and reserved stock
    // applied again by the reader, so a product without them reads back equal).
    void roundTrip_data()
    {
        // The rows run with what init() sets: no price type, and reserved mode on.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("plain") << QByteArray(
            R"({"id":1,"name":"Tea","price":3,"value":5,"code":"c1","date":"2024-03-01T10:00:00.000","updateDate":"2024-03-02T10:00:00.000"})");
        QTest::newRow("units") << QByteArray(
            R"({"id":2,"name":"Tea","units":[{"id":1,"name":"box","ratio":12,"salePrice":5}]})");
        QTest::newRow("reserved") << QByteArray(
            R"({"id":2,"name":"Tea","value":10,"reservedValue":0})");
        // The date has microseconds, so a writer that cut it to milliseconds would make the second
        // product differ from the first.
        QTest::newRow("units, dates and optional fields") << QByteArray(
            R"({"id":3,"name":"Tea","subTitle":"s","code":"c","barcode":"b","rank":4,)"
            R"("discount":1.5,"active":false,"check":false,"brandRef":7,"visitorGroupRef":8,)"
            R"("date":"2024-03-01T10:00:00.123456","expireDate":"2025-01-01T00:00:00.000",)"
            R"("discountEndDate":"2024-12-31T23:59:59.999","specs":{"models":["m1","m2"],)"
            R"("link":"L","pin":true},"units":[{"id":1,"name":"piece","ratio":1,"salePrice":5},)"
            R"({"id":2,"name":"box","ratio":12,"salePrice":55,"salePrice2":50,"salePrice3":45}]})");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, json);
        const auto p = productFromJson(obj(json));
        QVERIFY(p);
        // The first written text is the reference, not the input, since the writer adds defaults
        // and uses its own key order.
        const QByteArray once = text(writeProductJson(*p));
        const auto again = productFromJson(obj(once));
        QVERIFY(again);
        // Comparing the text also covers fields that equality passes over, such as priceWholesale.
        // The next line compares the products themselves.
        QCOMPARE(text(writeProductJson(*again)), once);
        QCOMPARE(*again, *p);
    }

    void writeNewProduct()
    {
        Product p = createEmptyProduct();
        p.name = u"New"_s;
        const JsonMap m = writeProductJson(p);
        // A product not yet stored has id 0, and the writer leaves the key out, so name comes
        // first.
        QVERIFY(!m.contains(u"id"_s));
        QCOMPARE(m.keys().first(), u"name"_s);
        // pin is unset in a new product and its key is left out. A product read without specs is
        // written with pin false, as in minimalWritten.
        QCOMPARE(m.value(u"specs"_s).map().keys(), (QStringList {u"models"_s, u"link"_s}));
        QCOMPARE(wrapProductJson(p).keys(), QStringList {u"Product"_s});
        // These are the 38 keys of minimalWritten less id. A key added to the writer changes both
        // this number and that text.
        QCOMPARE(m.keys().size(), 37);
    }

    void emptyProduct()
    {
        const Product p = createEmptyProduct();
        QCOMPARE(p.id, 0);
        // A new product starts with ratio 1, while one read without unitRatio has 0.
        QCOMPARE(p.unitRatio, 1.0);
        QCOMPARE(p.curPriceRatioM, 1.0);
        QCOMPARE(p.curPriceRatioD, 1.0);
        QVERIFY(p.active && p.saleInApp);
        // check and orderPointFlag are false here but true after reading JSON without those keys,
        // so the two ways of making a product don't share their defaults.
        QVERIFY(!p.check && !p.changedPriceMode && !p.orderPointFlag);
        QVERIFY(!p.pin && !p.brand && !p.brandRef && !p.expireDate);
        QCOMPARE(p.category.id, 0);
        QCOMPARE(p.category.parentId, 1);
        QCOMPARE(p.category.color, opaqueWhite);
        QCOMPARE(p.syncFlag, SyncFlag::NON);
        QVERIFY(p.date.isValid());
        const Product q = createProductWith(5, u"X"_s);
        QCOMPARE(q.id, 5);
        QCOMPARE(q.name, u"X"_s);
    }

    void flags_data()
    {
        QTest::addColumn<qint64>("showFlag");
        QTest::addColumn<qint64>("typeFlag");
        QTest::addColumn<QString>("expected"); // visitor price employ special top newest
        // showFlag 6 leaves only employ, 0 shows the product to all three, and 8 gives visitor and
        // price without employ.
        QTest::newRow("show 6") << qint64(6) << qint64(0) << u"001000"_s;
        QTest::newRow("show 0") << qint64(0) << qint64(0) << u"111000"_s;
        QTest::newRow("show 8") << qint64(8) << qint64(1) << u"110100"_s;
        QTest::newRow("type 2") << qint64(0) << qint64(2) << u"111010"_s;
        // typeFlag is compared as a whole value, not as bits: 3 gives newest alone, not special
        // and top together as 1 + 2 would.
        QTest::newRow("type 3") << qint64(0) << qint64(3) << u"111001"_s;
    }
    void flags()
    {
        QFETCH(qint64, showFlag);
        QFETCH(qint64, typeFlag);
        QFETCH(QString, expected);
        Product p;
        p.showFlag = showFlag;
        p.typeFlag = typeFlag;
        QString bits;
        // The order of the calls must match the order named beside the expected column, as each
        // result becomes one character.
        for (bool b : {p.showVisitor(), p.showPrice(), p.showEmploy(), p.specialselling(),
                       p.topselling(), p.newest()})
            bits += b ? u'1' : u'0';
        QCOMPARE(bits, expected);
    }

    void priceSelUnit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("expected");
        QTest::newRow("max, two units") << int(UnitMode::max) << 2 << 12.0;
        QTest::newRow("min, two units") << int(UnitMode::min) << 2 << 10.0;
        // With a single unit there is nothing to choose from, so the product's own price is used
        // even in max mode.
        QTest::newRow("max, one unit: price") << int(UnitMode::max) << 1 << 2600.0;
        QTest::newRow("all: price") << int(UnitMode::all) << 2 << 2600.0;
    }
    void priceSelUnit()
    {
        QFETCH(int, mode);
        QFETCH(int, units);
        QFETCH(double, expected);
        // The mode travels through the data table as an int and is turned back into the enum here.
        modelContext().unitMode = UnitMode(mode);
        Product p = createEmptyProduct();
        p.price = 2600;
        // The same currency as the default from init(), so 2600 comes back unconverted.
        p.sellCurrencyRef = 1;
        p.units.append(createProductUnit({.salePrice = 10}));
        if (units > 1)
            p.units.append(createProductUnit({.salePrice = 12}));
        // The namespace is needed: inside the class the plain name means this test, which hides
        // the function.
        QCOMPARE(kv::priceSelUnit(p), expected);
    }
    void priceInOtherCurrency()
    {
        // The rate of 1300 leads from currency 2 to currency 1, the default. The price of 2600 in
        // currency 2 is divided by it, which gives 2.
        Market rate = initMarket(1, 1300);
        rate.currencyFromRef = 2;
        rate.currencyToRef = 1;
        setMarketRates({rate});
        Product p = createEmptyProduct();
        p.price = 2600;
        p.sellCurrencyRef = 2;
        QCOMPARE(priceInDefaultCurrency(p), 2.0);
    }

    void unitsText_data()
    {
        QTest::addColumn<QList<double>>("ratios");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("expected");
        // The expected texts use the same number format as the code under test, so the rows check
        // the splitting and the spacing, not the look of digits.
        const auto n = [](double v) { return detail::numberText(v); };
        // 25 is 2 boxes of 12 with 1 piece left. The larger unit comes first although the ratios
        // are listed the other way round.
        QTest::newRow("25 in box 12 and piece 1")
            << QList<double> {1, 12} << 25.0
            << (u" "_s + n(2) + u" u12 "_s + u", "_s + u" "_s + n(1) + u" u1 "_s);
        // Nothing is left after 2 boxes, so both the piece part and the separator are missing.
        QTest::newRow("24: no piece part")
            << QList<double> {1, 12} << 24.0 << (u" "_s + n(2) + u" u12 "_s);
        QTest::newRow("zero") << QList<double> {1, 12} << 0.0 << QString();
        QTest::newRow("no units") << QList<double> {} << 5.0 << QString();
        // A ratio of 0 can't divide the quantity, so the unit is passed over, and with no other
        // unit the text is empty.
        QTest::newRow("ratio 0 skipped") << QList<double> {0} << 5.0 << QString();
        // 6 / 12 = 0.5: the last unit has no smaller one to hand the rest to, so it is not rounded
        // down.
        QTest::newRow("last unit keeps the fraction")
            << QList<double> {12} << 6.0 << (u" "_s + n(0.5) + u" u12 "_s);
        // 1.5 gives one unit of ratio 1, and the remaining 0.5 gives one of ratio 0.5. Only the
        // spaces around the parts stand between them.
        QTest::newRow("no separator after a ratio-1 part")
            << QList<double> {1, 0.5} << 1.5
            << (u" "_s + n(1) + u" u1 "_s + u" "_s + n(1) + u" u0.5 "_s);
    }
    void unitsText()
    {
        QFETCH(QList<double>, ratios);
        QFETCH(double, quantity);
        QFETCH(QString, expected);
        Product p = createEmptyProduct();
        // The name is built from the ratio, so 12 becomes u12 and the expected text shows which
        // unit was used.
        for (double r : ratios)
            p.units.append(createProductUnit({.name = u"u"_s + QString::number(r), .ratio = r}));
        QCOMPARE(formatQuantityInUnits(p, quantity), expected);
        p.value = quantity;
        // Without a quantity the function uses the product's own value, so both calls must agree.
        QCOMPARE(formatQuantityInUnits(p), expected);
    }

    void copyWith()
    {
        Product p = createProductWith(1, u"A"_s);
        p.rating = 4;
        p.priceType = 3;
        p.units.append(createProductUnit({.name = u"box"_s}));
        // Only the fields named here change. rating, priceType and units are not named and must
        // come over from p.
        const Product c = productCopyWith(p, {.name = u"B"_s, .price = 9, .pin = true});
        QCOMPARE(c.name, u"B"_s);
        QCOMPARE(c.price, 9.0);
        QCOMPARE(c.pin, std::optional(true));
        QCOMPARE(c.rating, 4.0);
        QCOMPARE(c.priceType, 3);
        QCOMPARE(c.units, p.units);
        // A copy without changes has to equal its source, so no field that equality looks at may
        // be lost.
        QCOMPARE(productCopyWith(p), p);
        // Equality: priceWholesale and type do not decide.
        Product w = p;
        w.priceWholesale = 77;
        w.type = 5;
        QCOMPARE(w, p);
        // price does decide, which shows that the equality above is not true for just any two
        // products.
        w.price = 1;
        QVERIFY(!(w == p));
    }

    void unitCopyAndEquality()
    {
        ProductUnit u = createProductUnit({.id = 3, .name = u"box"_s, .ratio = 12, .value = 4});
        u.row = 7;
        // The copy keeps id and value but not row, which goes back to 0 although u has 7. Code
        // that needs the row has to set it again.
        const ProductUnit c = productUnitCopyWith(u, {.salePrice = 5});
        QCOMPARE(c.id, 3);
        QCOMPARE(c.value, 4.0);
        QCOMPARE(c.row, 0);
        QCOMPARE(c.salePrice, 5.0);
        // The two makers differ: createProductUnit() starts with ratio 1, initProductUnit() with
        // ratio 0 and no owner.
        QCOMPARE(createProductUnit().ratio, 1.0);
        QCOMPARE(initProductUnit().ratio, 0.0);
        QVERIFY(!initProductUnit().product);
        ProductUnit other = u;
        other.value = 99;
        QCOMPARE(other, u); // value does not decide
    }

    // Groups and lookup entries.
    void groups_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("category"); // false: product group
        QTest::addColumn<qint64>("parentId");
        // A full 32-bit colour such as 4294967295 doesn't fit in an int, hence qint64.
        QTest::addColumn<qint64>("color");
        QTest::addColumn<bool>("container");
        QTest::addColumn<QString>("imageAddress");
        // A category without a parent gets parent 1 and is not a container; the group in the next
        // row gets parent 0 and is one. Both get the placeholder image when the JSON has none.
        QTest::newRow("category defaults")
            << QByteArray(R"({"id":5,"name":"C"})") << true << qint64(1) << opaqueWhite << false
            << u"assets/placeholder.png"_s;
        QTest::newRow("group defaults")
            << QByteArray(R"({"id":5,"name":"G"})") << false << qint64(0) << opaqueWhite << true
            << u"assets/placeholder.png"_s;
        // The image has no id and takes the category's 5. Its address is the server address, the
        // folder for this kind of record and the file name; the colour comes from the info map.
        QTest::newRow("category image of its own id")
            << QByteArray(
                   R"({"id":5,"name":"C","image":{"filename":"c.png"},"info":{"color":255}})")
            << true << qint64(1) << qint64(255) << false
            << u"http://srv/public/avatar/productcategory/c.png"_s;
        // Here the image brings its own id 8, which must not be replaced by the group's 5.
        QTest::newRow("group image")
            << QByteArray(R"({"id":5,"name":"G","parentId":3,"image":{"id":8,"filename":"g.png"}})")
            << false << qint64(3) << opaqueWhite << true
            << u"http://srv/public/avatar/productgroup/g.png"_s;
    }
    void groups()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, category);
        QFETCH(qint64, parentId);
        QFETCH(qint64, color);
        QFETCH(bool, container);
        QFETCH(QString, imageAddress);
        // Both kinds end up in the fields they share, so one set of checks serves categories and
        // groups.
        std::optional<CategoryItemFields> g;
        if (category) {
            if (auto c = categoryItemFromJson(obj(json)))
                g = *c;
        } else if (auto pg = productGroupFromJson(obj(json))) {
            g = *pg;
        }
        QVERIFY(g);
        QCOMPARE(g->parentId, parentId);
        QCOMPARE(g->color, color);
        QCOMPARE(g->isCategoryItemContainer, container);
        QVERIFY(g->image);
        QCOMPARE(g->image->address, imageAddress);
        // The expected id is chosen from the raw JSON: 8 if the image names it, otherwise the
        // record's own 5.
        QCOMPARE(g->image->id, json.contains("\"id\":8") ? 8 : 5);
    }
    void groupWriters()
    {
        ProductGroup g = initProductGroup(5, u"G"_s);
        g.itemsCount = 5;
        // The field itemsCount is written under the key itemCount, and the text has no parentId,
        // unlike the category's below.
        QCOMPARE(text(productGroupToJson(g)),
                 QByteArray(R"({"id":5,"name":"G","itemCount":5,"info":{"color":4294967295}})"));
        const CategoryItem c = initCategoryItem(2, u"C"_s);
        QCOMPARE(text(categoryItemToJson(c)),
                 QByteArray(R"({"id":2,"name":"C","parentId":1,"info":{"color":4294967295}})"));
        QVERIFY(!categoryItemFromJson(obj(R"({"name":"C"})")));
        // Not a full copy: the id stays 5, but itemsCount falls from 5 to 0 and the parent is 1.
        const ProductGroup named = productGroupWithNameAndColor(g, u"N"_s, 7);
        QCOMPARE(named.id, 5);
        QCOMPARE(named.itemsCount, 0);
        QCOMPARE(named.parentId, 1);
        QCOMPARE(initCategoryItemFromGroups(named).color, 7);
    }

    void itemgroups_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("written");
        // A missing part is read as non and written as 14, so the key appears in the output even
        // if the input had none.
        QTest::newRow("without part: non")
            << QByteArray(R"({"id":3,"name":"Paid"})") << QString()
            << QByteArray(R"({"id":3,"name":"Paid","part":14,"value":0})");
        QTest::newRow("part and value")
            << QByteArray(R"({"id":3,"name":"X","part":9,"value":4})") << QString()
            << QByteArray(R"({"id":3,"name":"X","part":9,"value":4})");
        QTest::newRow("missing name")
            << QByteArray(R"({"id":3})") << u"Itemgroup: missing required key \"name\""_s
            << QByteArray();
        // Only a missing part falls back to non; 15 is refused and the number is told in the
        // message.
        QTest::newRow("part out of range") << QByteArray(R"({"id":3,"name":"X","part":15})")
                                           << u"Itemgroup: \"part\" 15"_s << QByteArray();
    }
    void itemgroups()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QByteArray, written);
        QString err;
        const auto g = itemgroupFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!g);
            QVERIFY2(err.startsWith(error), qPrintable(err));
            return;
        }
        QVERIFY(g);
        QCOMPARE(text(itemgroupToJson(*g)), written);
        // Reading the written text again must give an equal entry, so the written defaults are
        // valid input too.
        QCOMPARE(*itemgroupFromJson(obj(text(itemgroupToJson(*g)))), *g);
    }
    void itemgroupImageAndCopies()
    {
        const auto g = itemgroupFromJson(
            obj(R"({"id":3,"name":"B","image":{"id":2,"fieldname":"brand","filename":"b.png"}})"));
        QVERIFY(g && g->image);
        // The folder in the address is the image's fieldname, here brand, under media and not
        // under avatar as for the groups.
        QCOMPARE(g->image->address, u"http://srv/public/media/brand/b.png"_s);
        QCOMPARE(g->image->id, 2);
        Itemgroup a = initItemgroup(1, u"A"_s, ItemgroupPart::Store);
        a.syncFlag = SyncFlag::Added;
        // Changing the id keeps the sync flag, while changing the name resets it to NON, so a
        // caller that renames an entry has to set the flag again if it matters.
        QCOMPARE(itemgroupWithId(a, 9).syncFlag, SyncFlag::Added);
        QCOMPARE(itemgroupWithName(a, u"B"_s).syncFlag, SyncFlag::NON);
        Itemgroup b = a;
        b.syncFlag = SyncFlag::Deleted;
        QCOMPARE(a, b);
        // Equality passes over the sync flag, so the hash must too; equal entries with different
        // hashes would be lost in a QHash or QSet.
        QCOMPARE(qHash(a), qHash(b));
        // The number 5 is a position in the list of parts and is translated to Store.
        QCOMPARE(newItemgroupForListPart(5).part, ItemgroupPart::Store);
        QCOMPARE(initItemgroup().part, ItemgroupPart::non);
    }
};

// The tests need no window, so this main creates no GUI application. The include below brings in
// the moc output that Q_OBJECT needs in a .cpp file.
QTEST_GUILESS_MAIN(TestProduct)
#include "test_product.moc"
