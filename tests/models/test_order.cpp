// The order, line, quantity and info records: reader and writer
// (with the mended rate defaults and currency names), the product of a line, and the order
// operations.

#include "model_test_util.h"
#include "models/market.h"
#include "models/model_context.h"
#include "models/order.h"
#include "models/user.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {

// Row 3 with no nested product and no buyPrice, which makes it the line for testing product
// sources and the price fallback. Tests that need a variant edit a copy of this text, so its exact
// spelling matters to their replace and chop calls.
const QByteArray line3
    = R"({"id":13,"row":3,"orderId":7,"productRef":50,"quantity":2,"per":10,"sum":20,"unitName":"pc","unitRatio":1,"profit":4,"sellPrice":120})";
// Row 1 with its own product: value 9 with 2 reserved. Tests place it after line3 so that sorting
// by row has something to do.
const QByteArray line1
    = R"({"id":11,"row":1,"orderId":7,"productRef":51,"quantity":1,"per":5,"sum":5,"unitName":"pc","unitRatio":1,"profit":1,"sellPrice":5,"product":{"id":51,"name":"Salt","value":9,"reservedValue":2}})";

// Builds an order with just the three required keys, id, date and type. The extra text goes in
// before the closing brace, so it must be empty or start with a comma.
QByteArray orderJson(const QByteArray &extra)
{
    return R"({"id":7,"date":"2024-05-01T10:00:00.000","type":3)" + extra + "}";
}

// An unsaved order: id, transID and the visitor and distributor refs stay at their defaults, and
// tests that need a saved one fill them in. Its single line is consistent, 2 at 10 giving 20,
// which matches sumPrice.
Order sampleOrder()
{
    Order o;
    o.date = DateTime(2024, 5, 1, 10);
    o.customerRef = 17;
    o.orderStatus = initItemgroup(2, u"Paid"_s);
    o.type = TransType::Sell;
    o.sumPrice = 20;
    o.currencyRef = 1;
    o.description = u"d"_s;
    o.idempotencyKey = u"k"_s;
    OrderItem item;
    item.row = 1;
    item.productRef = 50;
    item.productQuantity.quantity = 2;
    item.productQuantity.per = 10;
    item.productQuantity.sum = 20;
    item.productQuantity.unitName = u"pc"_s;
    item.productQuantity.unitRatio = 1;
    o.items.append(item);
    return o;
}

} // namespace

// Tests the order records through their JSON form and through the operations on them. The currency
// table, product lookup, model context and current user are shared by the whole process, so init
// puts them back before a test relies on them, and a test may change them freely afterwards.
class TestOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and also before each data row, so a lookup,
    // user or tax rate set by one test does not reach the next. Currency 1 is made the default
    // after the table is filled; several expectations of "dinar" and currencyRef 1 rest on that.
    void init()
    {
        setCurrencyTable({initCurrency(1, u"dinar"_s), initCurrency(2, u"dollar"_s)});
        setDefaultCurrencyById(1);
        setProductLookup({});
        modelContext().productReservedMode = true;
        modelContext().factorTax = 0;
        setCurrentUser(guestProfile());
    }

    void writeExact()
    {
        // The whole text is fixed, including key order and the choice between null and 0: an unset
        // visitorRef is null, while an unset docID is 0. There is no "id" at the top because the
        // order is unsaved, yet the line writes its id 0. The writer sends stored fields as they
        // are: realsum stays 0 beside a sumPrice of 20.
        const QByteArray expected
            = R"({"date":"2024-05-01T10:00:00.000","customerRef":17,)"
              R"("orderStatus":{"id":2,"name":"Paid","part":14,"value":0},"type":3,)"
              R"("settlementDate":null,"info":{"paymentMethod":null,"paymentDescription":null,)"
              R"("deliveryMethod":null,"address":null},"sumPrice":20,"tax":0,"taxPercent":0,)"
              R"("discount":0,"discountPercent":0,"realsum":0,"recAmount":0,"remainAmount":0,)"
              R"("visitorRef":null,"visitorAmount":0,"visitorPercent":0,"distributorRef":null,)"
              R"("currencyRef":1,"docID":0,"currencyRatioM":1,"currencyRatioD":1,"description":"d",)"
              R"("idempotencyKey":"k","items":[{"id":0,"row":1,"expireDate":null,"productRef":50,)"
              R"("quantity":2,"per":10,"discount":0,"discountPercent":0,"sum":20,"unitName":"pc",)"
              R"("unitRatio":1,"profit":0,"sellPrice":0,"visitorPrice":0,"visitorPercent":0,)"
              R"("description":""}]})";
        QCOMPARE(text(writeOrderJson(sampleOrder())), expected);
        QCOMPARE(wrapOrderJson(sampleOrder()).keys(), QStringList {u"Order"_s});
        // Once saved, the order gains a leading "id", the two refs turn from null into numbers,
        // and the line starts with a "FactorRef" holding its orderId, a key that is left out while
        // orderId is 0.
        Order saved = sampleOrder();
        saved.id = 7;
        saved.visitorRef = 3;
        saved.distributorRef = 4;
        saved.items[0].orderId = 7;
        const JsonMap m = writeOrderJson(saved);
        QCOMPARE(m.keys().first(), u"id"_s);
        QVERIFY(text(m).contains(R"("visitorRef":3,)"));
        QVERIFY(text(m).contains(R"("distributorRef":4,)"));
        QVERIFY(text(m).contains(R"("items":[{"FactorRef":7,"id":0,)"));
    }

    // Reading: defaults, special keys and failures, checked through the written form.
    void read_data()
    {
        // A row with an error text expects the read to fail with a message starting that way. A
        // row with an empty error expects success and the fragment somewhere in the rewritten
        // order.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("fragment");
        // The key is read in lower case but written in camel case. The part 14 and value 0 are not
        // in the input; the reader supplies them.
        QTest::newRow("orderstatus read, orderStatus written")
            << orderJson(R"(,"orderstatus":{"id":2,"name":"Paid"})") << QString()
            << QByteArray(R"("orderStatus":{"id":2,"name":"Paid","part":14,"value":0})");
        QTest::newRow("no orderstatus: entry id 0")
            << orderJson("") << QString()
            << QByteArray(R"("orderStatus":{"id":0,"name":"","part":14,"value":0})");
        // OwnerRef 4 must not leak into customerRef, which stays 0.
        QTest::newRow("OwnerRef read, never written")
            << orderJson(R"(,"OwnerRef":4)") << QString() << QByteArray(R"("customerRef":0,)");
        QTest::newRow("docID both ways")
            << orderJson(R"(,"docID":9)") << QString() << QByteArray(R"("docID":9,)");
        QTest::newRow("absent ratios read 1.0 (mended)")
            << orderJson("") << QString()
            << QByteArray(R"("currencyRatioM":1,"currencyRatioD":1,)");
        QTest::newRow("ratios") << orderJson(R"(,"currencyRatioM":1,"currencyRatioD":1300)")
                                << QString() << QByteArray(R"("currencyRatioD":1300,)");
        // The 1 is the default currency chosen in init, not a value from the input.
        QTest::newRow("absent currency: the default's id")
            << orderJson("") << QString() << QByteArray(R"("currencyRef":1,)");
        // line3 is passed first, so finding id 11 at the head of the items shows that the rows
        // were sorted. The orderId 7 of the line comes back under the name FactorRef.
        QTest::newRow("orderId read, FactorRef written; rows sorted")
            << orderJson(",\"items\":[" + line3 + "," + line1 + "]") << QString()
            << QByteArray(R"("items":[{"FactorRef":7,"id":11,"row":1,)");
        QTest::newRow("visitor and distributor null when 0")
            << orderJson("") << QString()
            << QByteArray(
                   R"("visitorRef":null,"visitorAmount":0,"visitorPercent":0,"distributorRef":null,)");
        // The four-letter string "null" counts as no text, so it is written as a real JSON null.
        QTest::newRow("info null text is absent")
            << orderJson(R"(,"info":{"paymentMethod":"cash","paymentDescription":"null"})")
            << QString()
            << QByteArray(R"("info":{"paymentMethod":"cash","paymentDescription":null,)");
        QTest::newRow("settlement date")
            << orderJson(R"(,"settlementDate":"2024-06-01T00:00:00.000")") << QString()
            << QByteArray(R"("settlementDate":"2024-06-01T00:00:00.000",)");
        // An unreadable settlement date is dropped without failing the order, whereas an
        // unreadable "date" further down fails it.
        QTest::newRow("bad settlement date is none")
            << orderJson(R"(,"settlementDate":"x")") << QString()
            << QByteArray(R"("settlementDate":null,)");
        QTest::newRow("missing id") << QByteArray(R"({"date":"2024-05-01","type":3})")
                                    << u"Order: missing required key \"id\""_s << QByteArray();
        QTest::newRow("missing date") << QByteArray(R"({"id":1,"type":3})")
                                      << u"Order: missing required key \"date\""_s << QByteArray();
        QTest::newRow("bad date") << QByteArray(R"({"id":1,"date":"May","type":3})")
                                  << u"Order: key \"date\" is not a date"_s << QByteArray();
        QTest::newRow("missing type") << QByteArray(R"({"id":1,"date":"2024-05-01"})")
                                      << u"Order: missing required key \"type\""_s << QByteArray();
        // 61 is a well-formed number but not a known kind, so the read fails instead of keeping a
        // meaningless type.
        QTest::newRow("type out of range")
            << QByteArray(R"({"id":1,"date":"2024-05-01","type":61})") << u"Order: \"type\" 61"_s
            << QByteArray();
        // One bad line fails the whole order. The message names the nested record that was being
        // read, not the order.
        QTest::newRow("line without quantity") << orderJson(
            R"(,"items":[{"id":1,"per":1,"sum":1,"unitName":"a","unitRatio":1,"profit":0,"sellPrice":1}])")
                                               << u"ProductQuantity: missing required key \"quantity\""_s
                                               << QByteArray();
        QTest::newRow("line without unitName") << orderJson(
            R"(,"items":[{"id":1,"quantity":1,"per":1,"sum":1,"unitRatio":1,"profit":0,"sellPrice":1}])")
                                               << u"ProductQuantity: missing required key \"unitName\""_s
                                               << QByteArray();
        // The visitor is optional, but once present it must be complete: an id without a name is
        // an error for the whole order.
        QTest::newRow("visitor without name")
            << orderJson(R"(,"Visitor":{"id":3})")
            << u"Customer (short): missing required key \"name\""_s << QByteArray();
    }
    void read()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QByteArray, fragment);
        QString err;
        // The null argument means there is no previous order to borrow a customer or products
        // from; lineProductSources covers that path.
        const auto o = orderFromJson(obj(json), nullptr, &err);
        if (!error.isEmpty()) {
            QVERIFY(!o);
            // Only the beginning is compared, so the expected texts in the table may leave out
            // whatever detail follows.
            QVERIFY2(err.startsWith(error), qPrintable(err));
            return;
        }
        QVERIFY2(o, qPrintable(err));
        const QByteArray written = text(writeOrderJson(*o));
        QVERIFY2(written.contains(fragment), written.constData());
        // These names are accepted on input only. The search is case-sensitive, so the written
        // "orderStatus" does not trip the check for "orderstatus".
        QVERIFY(!written.contains("OwnerRef"));
        QVERIFY(!written.contains("orderstatus"));
        QVERIFY(!written.contains("buyPrice"));
        QVERIFY(!written.contains("orderId"));
    }

    void readFields()
    {
        // Lines go in as row 3, row 1, so index 0 is the salt line and index 1 the tea line below.
        const auto o = orderFromJson(
            obj(orderJson(",\"customerRef\":17,\"OwnerRef\":4,\"currencyRef\":2,\"items\":[" + line3
                          + "," + line1 + "]")));
        QVERIFY(o);
        QCOMPARE(o->ownerRef, 4);
        QCOMPARE(o->currencyName, u"dollar"_s);
        QCOMPARE(o->customer.id, 17); // no "customer": a new customer of customerRef
        QCOMPARE(o->items.size(), 2);
        QCOMPARE(o->items.at(0).row, 1);
        QCOMPARE(o->items.at(1).row, 3);
        const OrderItem &tea = o->items.at(1);
        QCOMPARE(tea.orderId, 7);
        // The line's JSON has no type; it takes the order's, where 3 is Sell.
        QCOMPARE(tea.type, TransType::Sell);
        // line3 gives only sellPrice 120, and a missing buyPrice is filled from it.
        QCOMPARE(tea.productQuantity.buyPrice, 120.0);
        QCOMPARE(tea.productQuantity.sellPrice, 120.0);
        QCOMPARE(tea.product.id, 0); // neither cached nor nested, no previous order: empty
        const OrderItem &salt = o->items.at(0);
        QCOMPARE(salt.product.id, 51);
        QCOMPARE(salt.product.name, u"Salt"_s);
        // The available amount, not the raw one: 9 in stock less 2 reserved leaves 7, with
        // productReservedMode switched on in init.
        QCOMPARE(salt.product.value, 7.0);
        QCOMPARE(salt.product.reservedValue, 2.0);
        // The nested product lists no units, so it gets a single one named after the line's
        // unitName.
        QCOMPARE(salt.product.units.size(), 1);
        QCOMPARE(salt.product.units.first().name, u"pc"_s);
        // Lines need distinct keys even when read from the same order.
        QVERIFY(!(salt.key == tea.key));
        QVERIFY(!o->isEmpty());
        // An order without lines counts as empty, although it has an id, a date and a type.
        QVERIFY(orderFromJson(obj(orderJson("")))->isEmpty());
    }

    // An unknown currency or an empty table gives an empty name, not a failure.
    void currencyNames_data()
    {
        QTest::addColumn<bool>("tableFilled");
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("ref");
        QTest::newRow("known") << true << QByteArray(R"(,"currencyRef":2)") << u"dollar"_s
                               << qint64(2);
        // The id from the input is kept even when no currency matches it; only the name is left
        // blank.
        QTest::newRow("unknown id")
            << true << QByteArray(R"(,"currencyRef":9)") << QString() << qint64(9);
        QTest::newRow("empty table")
            << false << QByteArray(R"(,"currencyRef":2)") << QString() << qint64(2);
        QTest::newRow("absent: first of the table")
            << true << QByteArray() << u"dinar"_s << qint64(1);
        // With nothing to look up, the reference is still 1 and not 0.
        QTest::newRow("absent, empty table") << false << QByteArray() << QString() << qint64(1);
    }
    void currencyNames()
    {
        QFETCH(bool, tableFilled);
        QFETCH(QByteArray, extra);
        QFETCH(QString, name);
        QFETCH(qint64, ref);
        // init has already filled the table, so the empty case has to clear it explicitly.
        if (!tableFilled)
            setCurrencyTable({});
        else
            setCurrencyTable({initCurrency(1, u"dinar"_s), initCurrency(2, u"dollar"_s)});
        const auto o = orderFromJson(obj(orderJson(extra)));
        QVERIFY(o);
        QCOMPARE(o->currencyName, name);
        QCOMPARE(o->currencyRef, ref);
    }

    void lineProductSources()
    {
        // The catalogue first.
        setProductLookup([](qint64 id) -> std::optional<Product> {
            // Only product 50 is known to this lookup; an empty result sends the reader on to its
            // next source.
            if (id == 50)
                return createProductWith(50, u"Cached tea"_s);
            return std::nullopt;
        });
        auto item = orderItemFromJson(obj(line3), TransType::Buy);
        QVERIFY(item);
        QCOMPARE(item->product.name, u"Cached tea"_s);
        QCOMPARE(item->type, TransType::Buy);
        // The lookup must be removed here, or the cached tea would hide the previous order's
        // product in the steps that follow.
        setProductLookup({});
        // A previous order's line of the same product.
        Order previous = sampleOrder();
        previous.items[0].product = createProductWith(50, u"Earlier tea"_s);
        previous.customer = createCustomer({.id = 99, .name = u"Earlier"_s});
        item = orderItemFromJson(obj(line3), TransType::Sell, &previous);
        QCOMPARE(item->product.name, u"Earlier tea"_s);
        // ... or a placeholder when it has none.
        previous.items[0].productRef = 1;
        // The old line still holds product 50, but its productRef is now 1 and the line being read
        // wants 50. Lines are therefore matched by productRef, not by the id of the product
        // inside.
        item = orderItemFromJson(obj(line3), TransType::Sell, &previous);
        QCOMPARE(item->product.id, 0);
        // The previous order's customer fills a missing "customer".
        const auto o = orderFromJson(obj(orderJson(",\"items\":[" + line3 + "]")), &previous);
        QCOMPARE(o->customer.id, 99);
        // A nested "order" is read into the line.
        QByteArray nested = line3;
        // Cuts off the closing brace so that another key can be appended; the appended text brings
        // its own.
        nested.chop(1);
        nested += R"(,"order":{"id":70,"date":"2024-01-01","type":2}})";
        item = orderItemFromJson(obj(nested), TransType::Sell);
        QVERIFY(item && item->order);
        QCOMPARE(item->order->id, 70);
    }

    // Lines are put in row order; lines of one row keep the order they came in, and each keeps
    // its own product.
    void linesSortedStably()
    {
        // A second line of row 3 with its own id and product. The input order is ids 13, 11, 14
        // with rows 3, 1, 3, so a stable sort gives 11, 13, 14. An unstable one could swap 13 and
        // 14.
        QByteArray second = line3;
        second.replace(R"("id":13)", R"("id":14)");
        second.replace(R"("productRef":50)", R"("productRef":52)");
        const auto o = orderFromJson(
            obj(orderJson(",\"items\":[" + line3 + "," + line1 + "," + second + "]")));
        QVERIFY(o);
        QCOMPARE(o->items.size(), 3);
        QCOMPARE(o->items.at(0).id, 11);
        QCOMPARE(o->items.at(1).id, 13);
        QCOMPARE(o->items.at(2).id, 14);
        QCOMPARE(o->items.at(0).product.name, u"Salt"_s);
        QCOMPARE(o->items.at(2).productRef, 52);
    }

    void unitPlaceholder()
    {
        // Only the unit ratio and name are taken from the input; without input the ratio is 0.0
        // and not 1, and the product is empty either way.
        const OrderItem a = orderItemFromUnitJson(obj(R"({"unitRatio":12,"unitName":"box"})"));
        QCOMPARE(a.productQuantity.unitRatio, 12.0);
        QCOMPARE(a.productQuantity.unitName, u"box"_s);
        QCOMPARE(a.product.id, 0);
        const OrderItem b = orderItemFromUnitJson();
        QCOMPARE(b.productQuantity.unitRatio, 0.0);
        QVERIFY(b.productQuantity.unitName.isEmpty());
    }

    void roundTrip()
    {
        const auto o = orderFromJson(obj(orderJson(
            R"(,"customerRef":17,"currencyRef":2,"currencyRatioD":1300,"description":"x","items":[)"
            + line3 + "]")));
        QVERIFY(o);
        // Reading back is not symmetric, because some keys have one name for reading and another
        // for writing. The line's orderId ends up 0 even though the order itself has id 7, so the
        // reader does not fill it from the order.
        const QByteArray once = text(writeOrderJson(*o));
        // The written form reads back (with "orderStatus" no longer read as the status).
        const auto again = orderFromJson(obj(once));
        QVERIFY(again);
        QCOMPARE(again->items.size(), 1);
        QCOMPARE(again->items.first().orderId, 0); // "FactorRef" is written, "orderId" read
        QCOMPARE(again->orderStatus.id, 0);
        QCOMPARE(again->currencyRatioD, 1300.0);
        QCOMPARE(again->description, u"x"_s);
    }

    void createOrderDefaults()
    {
        // The user id and the customer id differ on purpose of the checks below: the user's 8 must
        // end in ownerRef and the customer's 5 in visitorRef.
        Profile user = guestProfile();
        user.id = 8;
        user.customerId = 5;
        user.customer = createCustomer(
            {.id = 5, .name = u"Visitor"_s, .visitorRef = 0, .visitorName = QString()});
        user.customer.visitorPercent = 2.5;
        setCurrentUser(user);
        modelContext().factorTax = 9;
        // tempID is based on the clock in microseconds, so the check allows ten seconds,
        // 10,000,000, between this reading and the new order.
        const qint64 before = DateTime::currentDateTime().toUSecsSinceEpoch();
        const Order o = createOrder();
        QCOMPARE(o.type, TransType::NON);
        QCOMPARE(o.customerRef, 0);
        QCOMPARE(o.currencyRatioM, 1.0);
        QCOMPARE(o.currencyRatioD, 1.0);
        QVERIFY(o.change);
        QVERIFY(o.tempID >= before && o.tempID - before < 10'000'000);
        // Invoices made in one step of the clock still have keys of their own.
        QSet<qint64> keys {o.tempID};
        for (int i = 0; i < 50; ++i)
            keys.insert(createOrder().tempID);
        // The first key and the 50 from the loop make 51. A bare clock reading could repeat within
        // such a fast loop and the set would come out smaller.
        QCOMPARE(keys.size(), qsizetype(51));
        QCOMPARE(o.taxPercent, 9.0);
        QCOMPARE(o.visitorRef, 5);
        QCOMPARE(o.ownerRef, 8);
        QCOMPARE(o.visitorPercent, 2.5);
        QCOMPARE(o.Visitor.name, u"Visitor"_s);
        QCOMPARE(o.currencyRef, 1);
        QCOMPARE(o.currencyName, u"dinar"_s);
        QCOMPARE(o.orderStatus.id, 0);
        QVERIFY(!o.idempotencyKey.isEmpty());
        // Each new order gets its own idempotency key; a copy keeps the old one, as copyWith
        // checks.
        QVERIFY(o.idempotencyKey != createOrder().idempotencyKey);
        QVERIFY(!o.transID);
        QCOMPARE(o.syncFlag, SyncFlag::NON);
        // Only the customer is passed, and customerRef 17 is derived from its id.
        const Order c = createOrder(
            {.id = 3, .customer = createCustomer({.id = 17}), .type = TransType::Buy});
        QCOMPARE(c.id, 3);
        QCOMPARE(c.customerRef, 17);
        QCOMPARE(c.type, TransType::Buy);
    }

    void copyWith()
    {
        Order o = createOrder();
        o.ownerRef = 4;
        o.linkedTrans = createTrans();
        // A copy stands for the same order, so the owner, idempotency key and tempID carry over.
        // The linked transaction does not and is empty in the copy.
        Order c = orderCopyWith(o, {.customer = createCustomer({.id = 17})});
        QCOMPARE(c.customerRef, 17);
        QVERIFY(!c.linkedTrans);
        QCOMPARE(c.ownerRef, 4);
        QCOMPARE(c.idempotencyKey, o.idempotencyKey);
        QCOMPARE(c.tempID, o.tempID);
        // When both are given, the visitor record wins over visitorRef: 5, not 9. The plain number
        // counts only when it comes alone.
        c = orderCopyWith(o, {.Visitor = createCustomer({.id = 5}), .visitorRef = 9});
        QCOMPARE(c.visitorRef, 5);
        c = orderCopyWith(o, {.visitorRef = 9});
        QCOMPARE(c.visitorRef, 9);
        // The opposite rule to the visitor's: an explicit customerRef 3 wins over the id 17 of the
        // customer passed with it. Treating both pairs alike would break one of these checks.
        c = orderCopyWith(o, {.customer = createCustomer({.id = 17}), .customerRef = 3});
        QCOMPARE(c.customerRef, 3);
    }

    void sums()
    {
        Order o = createOrder();
        // No lines sum to 0.0; two copies of the sample line, 20 each, give 40.
        QCOMPARE(sumOrderItems(o), 0.0);
        o.items = sampleOrder().items;
        o.items.append(sampleOrder().items);
        QCOMPARE(sumOrderItems(o), 40.0);
    }

    void customerTrans_data()
    {
        QTest::addColumn<qint64>("accountId");
        QTest::addColumn<qint64>("accountCurrency");
        QTest::addColumn<qint64>("accountRef");
        QTest::addColumn<qint64>("codingRef");
        QTest::addColumn<qint64>("currencyRef");
        // Without an account, the target is worked out from the customer's accountRef 42 and the
        // order's currency 3. With an account, the account's own id and coding are used, and its
        // currency too unless that is 0, when the order's 3 stays.
        QTest::newRow("no account: 42 and 3 give 423, 2206")
            << qint64(0) << qint64(0) << qint64(423) << qint64(2206) << qint64(3);
        QTest::newRow("account with a currency")
            << qint64(77) << qint64(2) << qint64(77) << qint64(5) << qint64(2);
        QTest::newRow("account without a currency")
            << qint64(77) << qint64(0) << qint64(77) << qint64(5) << qint64(3);
    }
    void customerTrans()
    {
        QFETCH(qint64, accountId);
        QFETCH(qint64, accountCurrency);
        QFETCH(qint64, accountRef);
        QFETCH(qint64, codingRef);
        QFETCH(qint64, currencyRef);
        Order o = sampleOrder();
        o.id = 12;
        o.transID = 31;
        o.currencyRef = 3;
        o.currencyRatioD = 1300;
        o.discount = 2;
        o.tax = 1;
        o.realsum = 19;
        o.docRef = 8;
        o.customer = createCustomer({.id = 17});
        // Set in every row, so the rows with account 77 also show that a real account takes
        // precedence over accountRef 42.
        o.customer.accountRef = 42;
        if (accountId) {
            o.customer.account = createAccount(accountId, u"Acc"_s);
            o.customer.account.codingRef = 5;
            o.customer.account.currencyRef = accountCurrency;
        }
        const Trans t = orderToCustomerTrans(o);
        // The transaction takes its id from transID 31 and points back to the order through idRef
        // 12; mixing the two up would fail here.
        QCOMPARE(t.id, 31);
        QCOMPARE(t.type, TransType::Sell);
        QCOMPARE(t.idRef, 12);
        QCOMPARE(t.date, o.date);
        QCOMPARE(t.accountRef, accountRef);
        QCOMPARE(t.codingRef, codingRef);
        QCOMPARE(t.currencyRef, currencyRef);
        // The creditor side is the sum less discount plus tax, 20 - 2 + 1 = 19. The debtor side
        // equals the realsum of 19 set above.
        QCOMPARE(t.creditor, 20.0 - 2 + 1);
        QCOMPARE(t.debtor, 19.0);
        QCOMPARE(t.docRef, 8);
        QCOMPARE(t.currencyRatioD, 1300.0);
        // The order's description "d" is not carried into the transaction.
        QCOMPARE(t.ownerRef, 0);
        QCOMPARE(t.description, QString());
    }

    void tradeKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("trade");
        // The two preliminary kinds differ: PreSell counts as trade, PreBuy does not. The kinds
        // travel through the table as int and are cast back in the test.
        for (TransType k : {TransType::PreSell, TransType::Sell, TransType::Buy,
                            TransType::RevertSell, TransType::RevertBuy})
            QTest::newRow(qPrintable(enumName(k))) << int(k) << true;
        for (TransType k : {TransType::PreBuy, TransType::CashRec, TransType::NON})
            QTest::newRow(qPrintable(enumName(k))) << int(k) << false;
    }
    void tradeKinds()
    {
        QFETCH(int, type);
        QFETCH(bool, trade);
        Order o;
        o.type = TransType(type);
        QCOMPARE(isTradeOrder(o), trade);
    }

    void derived()
    {
        Order o = sampleOrder();
        // For a sale the answer follows this setting. A purchase is allowed even while it is off,
        // which is why the type changes before the setting does.
        modelContext().allowNegativeProductSell = false;
        QVERIFY(!o.allowNegative());
        o.type = TransType::Buy;
        QVERIFY(o.allowNegative());
        QVERIFY(o.inc());
        modelContext().allowNegativeProductSell = true;
        QVERIFY(o.isCurrencyBase());
        o.customer.address.city = u"Erbil"_s;
        QCOMPARE(o.address().city, std::optional(u"Erbil"_s));
        // The address in the order's info takes precedence over the customer's, which serves as
        // the fallback when info has none.
        o.info.address = Address {.city = u"Duhok"_s};
        QCOMPARE(o.address().city, std::optional(u"Duhok"_s));
    }

    void equality()
    {
        Order a = sampleOrder();
        Order b = a;
        // Visitor percent and sync flag do not take part in comparing orders, but a changed
        // quantity in a line does, so code that looks for edits through == will not notice the
        // first two.
        b.visitorPercent = 3;
        b.syncFlag = SyncFlag::Updated;
        QCOMPARE(a, b);
        b.items[0].productQuantity.quantity = 3;
        QVERIFY(!(a == b));
        // Lines: product and quantity decide, not rows or prices.
        OrderItem x = a.items.first();
        OrderItem y = x;
        y.row = 9;
        y.productQuantity.per = 99;
        QCOMPARE(x, y);
    }
};

QTEST_GUILESS_MAIN(TestOrder)
#include "test_order.moc"
