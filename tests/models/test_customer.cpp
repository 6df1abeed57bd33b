// The customer record, its address and map position, both readers,
// the constructors with the signed-in user as visitor, and the copies.

#include "model_test_util.h"
#include "models/customer.h"
#include "models/market.h"
#include "models/model_context.h"
#include "models/person_account.h"
#include "models/user.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

// Defined after the class (moc stumbles on these raw strings inside it).
QByteArray minimalCustomerWritten();
QByteArray customerTailWritten();

// Qt Test runs each private slot as a test, except init() and the slots ending in _data, which
// only feed rows to the slot of the same name. A new test therefore needs nothing more than a new
// slot here.
class TestCustomer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and again before every data row. The signed-in user is
    // process-wide state that createCustomer() and customerRefFromJson() read, so a test that
    // changed it would otherwise leak into the next one.
    void init()
    {
        // The written image path starts with this address, so the image row in read_data() depends
        // on it.
        modelContext().serverAddress = u"http://srv"_s;
        setDefaultCurrencyById(1);
        Profile user = guestProfile();
        // 21 differs from each visitor id in the JSON samples (2, 3 and 7), so a visitorRef of 21
        // can only have come from the signed-in user.
        user.customerId = 21;
        user.name = u"Visitor Ali"_s;
        setCurrentUser(user);
    }

    // A row is either a failure or a success. With error set, reading must fail with that text in
    // the message and fragment stays empty; with error empty, fragment must appear in the JSON
    // written back.
    void read_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("fragment");
        // Together with the next row this covers the written text except updateDate and
        // dateSendSms, which lie between the two fragments. updateDate is written in UTC, so its
        // text would change with the time zone of the machine.
        QTest::newRow("minimal: key order and defaults")
            << QByteArray(R"({"id":4,"name":"Sara"})") << QString() << minimalCustomerWritten();
        // An empty email is written as null, while an empty tel or mobile stays an empty string.
        QTest::newRow("email null when empty, address null when empty")
            << QByteArray(R"({"id":4,"name":"Sara"})") << QString() << customerTailWritten();
        // 0 stands for no place in memory and becomes null on writing; the next row shows that
        // another value passes through unchanged.
        QTest::newRow("placeRef 0 is null") << QByteArray(R"({"id":4,"name":"S","placeRef":0})")
                                            << QString() << QByteArray(R"("placeRef":null,)");
        QTest::newRow("placeRef") << QByteArray(R"({"id":4,"name":"S","placeRef":6})") << QString()
                                  << QByteArray(R"("placeRef":6,)");
        // typeRef comes from the id inside the Type object, while groupRef is given as a plain
        // number without a Group object. Both are written as bare ids.
        QTest::newRow("type and group refs")
            << QByteArray(
                   R"({"id":4,"name":"S","Type":{"id":3,"name":"Shop","part":0},"groupRef":8})")
            << QString() << QByteArray(R"("typeRef":3,"groupRef":8,)");
        // Coordinates are accepted as text ("36.2") or as a number (44), and the text "null" in
        // zip counts as no value. The singular keys on output are what roundTrip() has to allow
        // for.
        QTest::newRow("address read from latitudes, written as latitude")
            << QByteArray(
                   R"({"id":4,"name":"S","addresses":{"city":"Erbil","zip":"null","latitudes":"36.2","longitudes":44}})")
            << QString()
            << QByteArray(
                   R"("addresses":{"country":null,"province":null,"city":"Erbil","street":null,"state":null,"zip":null,"latitude":36.2,"longitude":44},)");
        // With its only value read as missing, the address is empty, and an empty address is
        // written as null rather than as an object of nulls.
        QTest::newRow("address city null text")
            << QByteArray(R"({"id":4,"name":"S","addresses":{"city":"null"}})") << QString()
            << QByteArray(R"("addresses":null,)");
        // The Image object has no id of its own, so the written id 4 is that of the customer. The
        // path is built from the server address, the customer folder and the file name.
        QTest::newRow("image of the customer folder")
            << QByteArray(R"({"id":4,"name":"S","Image":{"filename":"c.png"}})") << QString()
            << QByteArray("\"Image\":{\"id\":4,\"filename\":\"c.png\",\"path\":\"http:"
                          "//srv/public/avatar/customer/c.png\"},");
        // dateNext comes last in the input but directly after date in the output, so the fragment
        // also pins the key order of the visit.
        QTest::newRow("visit last")
            << QByteArray(
                   R"({"id":4,"name":"S","VisitLast":{"id":1,"date":"2024-01-01T09:00:00.000","stayingTime":5,"status":1,"visitorRef":2,"customerRef":4,"latitudes":1,"longitudes":2,"dateNext":null}})")
            << QString()
            << QByteArray(
                   R"("VisitLast":{"id":1,"date":"2024-01-01T09:00:00.000","dateNext":null,"stayingTime":5,)");
        QTest::newRow("missing id") << QByteArray(R"({"name":"S"})")
                                    << u"Customer: missing required key \"id\""_s << QByteArray();
        QTest::newRow("missing name")
            << QByteArray(R"({"id":4})") << u"Customer: missing required key \"name\""_s
            << QByteArray();
        // A nested object that cannot be read fails the whole customer, and the message of the
        // nested reader reaches the caller.
        QTest::newRow("account without codingRef fails")
            << QByteArray(R"({"id":4,"name":"S","account":{"id":1,"name":"A"}})")
            << u"Account: missing required key \"codingRef\""_s << QByteArray();
        QTest::newRow("bad address number fails")
            << QByteArray(R"({"id":4,"name":"S","addresses":{"latitudes":"north"}})")
            << u"key \"latitudes\" is not a decimal number"_s << QByteArray();
        // A missing dateCreate gets the default of 2023-01-01, but one that is present and
        // unreadable is an error.
        QTest::newRow("bad dateCreate fails")
            << QByteArray(R"({"id":4,"name":"S","dateCreate":"x"})")
            << u"Customer: key \"dateCreate\" is not a date"_s << QByteArray();
        QTest::newRow("position without latitude fails")
            << QByteArray(R"({"id":4,"name":"S","position":{"longitude":1}})")
            << u"The supplied map doesn't contain the mandatory key `latitude`."_s << QByteArray();
    }
    void read()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QByteArray, fragment);
        QString err;
        const auto c = customerFromJson(obj(json), &err);
        // Failure rows end here. Their empty fragment must not reach the check below, since an
        // empty array is contained in any text and would prove nothing.
        if (!error.isEmpty()) {
            QVERIFY(!c);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(c, qPrintable(err));
        const QByteArray written = text(writeCustomerJson(*c));
        QVERIFY2(written.contains(fragment), written.constData());
    }

    // Covers values that the written JSON does not show, such as the visitor's name, the group
    // object and the transaction.
    void readFields()
    {
        auto c = customerFromJson(obj(
            R"({"id":4,"name":"S","Visitor":{"id":7,"name":"Omar"},"Group":{"id":8,"name":"G","part":11}})"));
        QVERIFY(c);
        // Without a visitorRef key the id inside Visitor is used.
        QCOMPARE(c->visitorRef, 7);
        QCOMPARE(c->visitorName, u"Omar"_s);
        QCOMPARE(c->dateCreate, DateTime(2023, 1, 1));
        QCOMPARE(c->updateDate, DateTime(2000, 1, 1));
        QCOMPARE(c->dateSendSms, DateTime(2000, 1, 1));
        QCOMPARE(c->accountRef, 0);
        // The Group object ends up in cat. It stays without an image when none is given, whereas
        // the customer itself gets the placeholder.
        QVERIFY(c->cat);
        QCOMPARE(c->cat->part, ItemgroupPart::CustomersGroup);
        QVERIFY(!c->cat->image);
        QCOMPARE(c->image->altText, u"no image"_s);
        QVERIFY(c->image->isLocal);
        c = customerFromJson(
            obj(R"({"id":4,"name":"S","visitorRef":3,"Visitor":{"id":7,"name":"Omar"}})"));
        // A visitorRef key wins over the id in Visitor (3, not 7), yet the name is still taken
        // from Visitor.
        QCOMPARE(c->visitorRef, 3);
        QCOMPARE(c->visitorName, u"Omar"_s);
        c = customerFromJson(obj(R"({"id":4,"name":"S"})"));
        // The full reader does not fall back to the signed-in user: the result is 0, not 21. Only
        // the short reader and the constructors do that.
        QCOMPARE(c->visitorRef, 0);
        QCOMPARE(c->visitorName, QString());
        c = customerFromJson(obj(
            R"({"id":4,"name":"S","transaction":{"id":1,"date":"2024-01-01","typeRef":38,"accountRef":3,"codingRef":1}})"));
        QVERIFY(c->transaction);
        QCOMPARE(c->transaction->type, TransType::Customer);
    }

    void updateDateIsUtc()
    {
        Customer c = createCustomer({.id = 4, .name = u"S"_s});
        // The last argument is 250 microseconds, a part that QDateTime cannot hold because it
        // stops at milliseconds.
        c.updateDate = DateTime(2024, 3, 1, 12, 30, 0, 0, 250);
        const QDateTime utc = c.updateDate.toQDateTime().toUTC();
        // Rebuilds the UTC time in microseconds and adds the lost 250 again. On a machine set to
        // UTC, 12:30 is 45,000,000 ms, giving 45,000,000,250. That is beyond a 32-bit int, so the
        // cast has to come before the multiplication.
        const QString expected
            = DateTime(utc.date(), qint64(utc.time().msecsSinceStartOfDay()) * 1000 + 250).toIso()
            + u'Z';
        QCOMPARE(writeCustomerJson(c).value(u"updateDate"_s).toValue().toString(), expected);
        QVERIFY(expected.endsWith(u"000250Z"_s) || expected.endsWith(u"250Z"_s));
    }

    void newCustomerWritten()
    {
        Customer c = createCustomer();
        const JsonMap m = writeCustomerJson(c);
        // A customer with id 0 is new, so the id key is left out altogether instead of being
        // written as 0.
        QVERIFY(!m.contains(u"id"_s));
        QCOMPARE(m.keys().first(), u"docID"_s);
        // The comparison is sensitive to order, so a field added to the writer must be added here
        // at the same place. Visitor name, transaction and the Type and Group objects are not
        // among the written keys.
        QCOMPARE(m.keys(), (QStringList {u"docID"_s,
                                         u"accountRef"_s,
                                         u"name"_s,
                                         u"priceType"_s,
                                         u"Image"_s,
                                         u"account"_s,
                                         u"typeRef"_s,
                                         u"groupRef"_s,
                                         u"description"_s,
                                         u"active"_s,
                                         u"rating"_s,
                                         u"placeRef"_s,
                                         u"code"_s,
                                         u"nationalCode"_s,
                                         u"dateCreate"_s,
                                         u"updateDate"_s,
                                         u"dateSendSms"_s,
                                         u"tel"_s,
                                         u"mobile"_s,
                                         u"email"_s,
                                         u"visitorRef"_s,
                                         u"visitorPercent"_s,
                                         u"VisitLast"_s,
                                         u"addresses"_s,
                                         u"addressPrintFormat"_s,
                                         u"latitudes"_s,
                                         u"longitudes"_s,
                                         u"position"_s}));
        // The two wrappers differ only in the case of their single key, so they are not
        // interchangeable for a reader that looks the key up exactly.
        QCOMPARE(wrapCustomerJson(c).keys(), QStringList {u"Customer"_s});
        QCOMPARE(customerToJson(c).keys(), QStringList {u"customer"_s});
    }

    void roundTrip()
    {
        const QByteArray json
            = R"({"id":4,"docID":2,"accountRef":9,"name":"Sara","priceType":1,"description":"d","active":true,"rating":3,"placeRef":5,"code":"c","nationalCode":"n","dateCreate":"2024-01-01T10:00:00.000","tel":"1","mobile":"2","email":"a@b","visitorRef":7,"visitorPercent":1.5,"addresses":{"city":"Erbil","latitudes":1,"longitudes":2},"addressPrintFormat":"p","latitudes":3,"longitudes":4})";
        const auto c = customerFromJson(obj(json));
        QVERIFY(c);
        // Goes through text rather than passing the map straight back, so number and date
        // formatting are part of the check.
        const auto again = customerFromJson(obj(text(writeCustomerJson(*c))));
        // The address is written as "latitude"/"longitude" and read from the plural keys, so
        // its coordinates do not come back; everything else does.
        QVERIFY(again);
        QCOMPARE(again->address.city, std::optional(u"Erbil"_s));
        QCOMPARE(again->address.latitude, std::nullopt);
        Customer expected = *c;
        expected.address.latitude.reset();
        expected.address.longitude.reset();
        // Customer equality ignores nationalCode, as copies() shows, so this line says nothing
        // about that field.
        QCOMPARE(*again, expected);
        QCOMPARE(again->priceType, std::optional<qint64>(1));
        QCOMPARE(again->email, u"a@b"_s);
    }

    void shortReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("accountRef");
        // The account is derived from the customer id: 110300000 + 5 = 110300005. A given
        // accountRef replaces the derived one.
        QTest::newRow("without accountRef: id + 110300000")
            << QByteArray(R"({"id":5,"name":"V"})") << qint64(110300005);
        QTest::newRow("with accountRef")
            << QByteArray(R"({"id":5,"name":"V","accountRef":9})") << qint64(9);
    }
    void shortReader()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, accountRef);
        const auto c = customerRefFromJson(obj(json));
        QVERIFY(c);
        QCOMPARE(c->accountRef, accountRef);
        QCOMPARE(c->visitorRef, 21); // always the signed-in user
        QCOMPARE(c->visitorName, u"Visitor Ali"_s);
        // The full reader derives nothing: for the same JSON without accountRef it leaves 0.
        QCOMPARE(customerFromJson(obj(json))->accountRef, json.contains("accountRef") ? 9 : 0);
    }

    // The person accounts: a customer's account and its accounts per currency name the same
    // customer; the bounds of each range and another chart belong to no one.
    void personAccounts_data()
    {
        QTest::addColumn<qint64>("account");
        QTest::addColumn<bool>("person");
        QTest::addColumn<qint64>("customer");
        QTest::newRow("customer 12") << qint64(110300012) << true << qint64(12);
        // The account per currency is the plain account with the currency digit appended:
        // 110300012 followed by 2 gives 1103000122.
        QTest::newRow("customer 12, currency 2") << qint64(1103000122) << true << qint64(12);
        QTest::newRow("customer 12, currency 9") << qint64(1103000129) << true << qint64(12);
        QTest::newRow("customer 99998") << qint64(110399998) << true << qint64(99998);
        QTest::newRow("customer 99998, currency 8") << qint64(1103999988) << true << qint64(99998);
        QTest::newRow("short base") << qint64(110300000) << false << qint64(0);
        // The number still yields 99999 although it is outside the range, so a nonzero customer
        // does not show that an account belongs to a person.
        QTest::newRow("short end") << qint64(110399999) << false << qint64(99999);
        QTest::newRow("long base") << qint64(1103000000) << false << qint64(0);
        QTest::newRow("long end") << qint64(1103999999) << false << qint64(99999);
        // In all these rows the expected customer is the fifth to ninth digits of the account, as
        // far as it has them: here 00001, and 001 for the cash box below.
        QTest::newRow("another chart") << qint64(1104000012) << false << qint64(1);
        QTest::newRow("cash box") << qint64(1101001) << false << qint64(1);
    }
    // customerIdOfAccount() also answers for accounts that belong to no one, so
    // isPersonAccountId() has to be asked first. For person rows the way back is checked too:
    // 1103000122 gives customer 12 and last digit 2, and personAccountId(12, 2) must return the
    // same account.
    void personAccounts()
    {
        QFETCH(qint64, account);
        QFETCH(bool, person);
        QFETCH(qint64, customer);
        QCOMPARE(isPersonAccountId(account), person);
        QCOMPARE(customerIdOfAccount(account), customer);
        // Each person account is one of the two the builder makes for its customer.
        if (person)
            QVERIFY(account == personAccountId(customer)
                    || account == personAccountId(customer, account % 10));
    }

    void constructors()
    {
        const Customer c = createCustomer();
        QCOMPARE(c.id, 0);
        QCOMPARE(c.visitorRef, 21);
        QCOMPARE(c.visitorName, u"Visitor Ali"_s);
        // A newly created customer is active, whereas one read from JSON without the active key is
        // not.
        QVERIFY(c.active);
        QVERIFY(c.address.isEmpty());
        QCOMPARE(c.image, std::optional(placeholderImage()));
        QVERIFY(!c.VisitLast && !c.transaction && !c.position && !c.priceType);
        // A visitor passed in takes precedence over the signed-in user.
        const Customer v = createCustomer({.visitorRef = 3, .visitorName = u"X"_s});
        QCOMPARE(v.visitorRef, 3);
        QCOMPARE(v.visitorName, u"X"_s);
        const Customer r = createCustomerRef(5, u"N"_s, 9, u"0750"_s);
        QCOMPARE(r.accountRef, 9);
        // The last argument is the mobile number; tel stays empty.
        QCOMPARE(r.mobile, u"0750"_s);
        QCOMPARE(r.tel, QString());
    }

    void copies()
    {
        Customer c = createCustomer({.id = 4, .name = u"A"_s});
        c.accountRef = 9;
        c.docID = 2;
        c.transaction = createTrans();
        Itemgroup type = initItemgroup(3, u"Shop"_s, ItemgroupPart::CustomersType);
        // Set to something other than NON so that the reset in the copy becomes visible.
        type.syncFlag = SyncFlag::Updated;
        const Customer copy = customerCopyWith(c, {.name = u"B"_s, .type = type});
        QCOMPARE(copy.name, u"B"_s);
        QCOMPARE(copy.accountRef, 9);
        QCOMPARE(copy.docID, 2);
        // customerCopyWith() drops the transaction, while customerWithName() below keeps it.
        // Swapping one for the other changes more than the name.
        QVERIFY(!copy.transaction);
        QCOMPARE(copy.type->syncFlag, SyncFlag::NON);
        QCOMPARE(copy.type->id, 3);
        const Customer named = customerWithName(c, u"Z"_s);
        QCOMPARE(named.name, u"Z"_s);
        QVERIFY(named.transaction);
        QCOMPARE(c.name, u"A"_s);
        // Equality: tel decides, nationalCode does not.
        Customer d = c;
        d.nationalCode = u"x"_s;
        QCOMPARE(d, c);
        d.tel = u"1"_s;
        QVERIFY(!(d == c));
    }

    void mapPosition()
    {
        MapPosition p;
        p.latitude = 36;
        p.longitude = 44;
        // Given in microseconds but written in milliseconds: 1700000000123456 becomes
        // 1700000000123, and the last three digits are lost.
        p.timestamp = DateTime::fromUSecsSinceEpoch(1'700'000'000'123'456);
        p.floor = 2;
        QCOMPARE(
            text(mapPositionToJson(p)),
            QByteArray(
                R"({"longitude":44,"latitude":36,"timestamp":1700000000123,"accuracy":0,"altitude":0,"altitude_accuracy":0,"floor":2,"heading":0,"heading_accuracy":0,"speed":0,"speed_accuracy":0,"is_mocked":false})"));
        // A coordinate may also arrive as text here. The altitude_accuracy of 9 is not taken over;
        // the field reads as 0.
        const auto read = mapPositionFromJson(obj(
            R"({"latitude":"36.5","longitude":44,"altitude":1,"accuracy":2,"heading":3,"speed":4,"speed_accuracy":5,"altitude_accuracy":9})"));
        QVERIFY(read);
        QCOMPARE(read->latitude, 36.5);
        QCOMPARE(read->altitudeAccuracy, 0.0);
        QVERIFY(!read->isMocked);
        QString err;
        QVERIFY(!mapPositionFromJson(obj(R"({"latitude":1})"), &err));
        QCOMPARE(err, u"The supplied map doesn't contain the mandatory key `longitude`."_s);
        QVERIFY(!mapPositionFromJson(obj(R"({"latitude":1,"longitude":2})"),
                                     &err)); // altitude required
    }
};

QByteArray minimalCustomerWritten()
{
    // The pieces are joined without anything between them, so each must carry its own trailing
    // comma. An absent image or account is written as a full default object, not as null.
    return QByteArray(
        R"({"id":4,"docID":0,"accountRef":0,"name":"Sara","priceType":null,)"
        R"("Image":{"id":0,"filename":"","path":"assets/placeholder.png"},)"
        R"("account":{"id":0,"name":"","first":0,"debtor":0,"creditor":0,"remain":0,"codingRef":0,"refTable":0,"refID":0,"currencyRef":0},)"
        R"("typeRef":null,"groupRef":null,"description":"","active":false,"rating":0,)"
        R"("placeRef":null,"code":"","nationalCode":"","dateCreate":"2023-01-01T00:00:00.000",)");
}

QByteArray customerTailWritten()
{
    // The closing brace is part of the fragment, so position must be the last key written.
    return QByteArray(
        R"("tel":"","mobile":"","email":null,"visitorRef":0,"visitorPercent":0,"VisitLast":null,"addresses":null,"addressPrintFormat":"","latitudes":0,"longitudes":0,"position":null})");
}

// Starts the tests with a QCoreApplication only, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCustomer)
#include "test_customer.moc"
