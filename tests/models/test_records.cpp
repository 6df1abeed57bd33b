// Visits (optional next date), tracking points,
// places, users and their small records (mended profile customer), chats and messages (mended
// product message), file records (mended MIME types) and image references, calendar events,
// production lines; and the ordered JSON map itself.

#include "core/texts.h"
#include "model_test_util.h"
#include "models/calendar_event.h"
#include "models/chat.h"
#include "models/imagex.h"
#include "models/model_context.h"
#include "models/production.h"
#include "models/record_hash.h"
#include "models/user.h"
#include "models/visit.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::test;

namespace {
// The text stops before its closing brace, so a row can append more keys or just "}"; on its own
// it does not parse. It leaves out "dateNext", which the rows vary.
const QByteArray visitBase
    = R"({"id":1,"date":"2024-01-01T09:00:00.000","stayingTime":5,"status":1,"visitorRef":2,"customerRef":4,"latitudes":36,"longitudes":44)";
// Left open like visitBase. "active" and "customer" are missing here, so rows and tests can add
// them or show what happens without them.
const QByteArray profileBase
    = R"({"username":"ali","id":3,"email":"a@b","role":"MANAGER","customerId":9)";
// Left open as well, and without "mimetype", which the reader requires: closing it with a plain
// "}" gives the failing row at the end of mediaFiles_data().
const QByteArray fileBase
    = R"({"id":1,"size":10,"filename":"a.jpg","fieldname":"product","type":"image")";
// Left open, without "type" and "body", so that a row decides both.
const QByteArray messageBase
    = R"({"id":1,"chatId":2,"senderId":3,"createdAt":"2024-01-01T00:00:00.000")";
} // namespace

// Qt Test runs the private slots; a slot with a matching "_data" slot runs once per row of that
// table. The readers return an optional and can fill an error text. In the tables with an "error"
// column an empty text means the read must succeed; otherwise the test checks that nothing was
// read and that the message contains the text, then returns early. Successful reads are compared
// field by field, and mostly against the exact JSON written back, so key order counts too.
class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The model context and the
    // current user are shared by the whole process, so a test that signs somebody in, such as
    // profileRules(), would otherwise affect the next one. The product list view is not reset
    // here; imagex() sets it before relying on it.
    void init()
    {
        // The image addresses expected in imagex() start with this server address.
        modelContext().serverAddress = u"http://srv"_s;
        setCurrentUser(guestProfile());
    }

    // ---- Ordered JSON ----

    void jsonMap()
    {
        JsonMap m;
        // insert() returns the map, so calls chain. The second insert of "b" replaces the value
        // but keeps the key's place: the result is b=2, then a="x", and not a before b.
        m.insert(u"b"_s, 1).insert(u"a"_s, u"x"_s).insert(u"b"_s, 2);
        QCOMPARE(m.keys(), (QStringList {u"b"_s, u"a"_s}));
        QCOMPARE(m.toJson(), QByteArray(R"({"b":2,"a":"x"})"));
        JsonMap e;
        // Values that are easy to damage when written by hand: a quote, a backslash, a newline, a
        // control character and a non-ASCII letter in one text, a fraction with no exact binary
        // form, a null, and the integer 9007199254740993, which is 2^53 + 1.
        e.insert(u"t"_s, u"q\"\\\n\u0001é"_s)
            .insert(u"d"_s, 0.1)
            .insert(u"n"_s, nullptr)
            .insert(u"i"_s, qint64(9007199254740993LL))
            .insert(u"f"_s, false);
        // Qt's own parser reads the text back, so the map's writer is checked against an
        // independent reader and not against itself.
        const QByteArray written = e.toJson();
        const QJsonObject back = QJsonDocument::fromJson(written).object();
        QCOMPARE(back.value(u"t"_s).toString(), u"q\"\\\n\u0001é"_s);
        QCOMPARE(back.value(u"d"_s).toDouble(), 0.1);
        QVERIFY(back.value(u"n"_s).isNull());
        // A writer that went through a double would give 9007199254740992 here, because a double
        // cannot hold 2^53 + 1.
        QCOMPARE(back.value(u"i"_s).toInteger(), 9007199254740993LL);
        // The map has two ways out, text and QJsonObject, and both must give the same content.
        QCOMPARE(e.toObject(), back);
    }

    // ---- Visit ----

    void visit_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        // The expected value as raw JSON, quotes included, so that null and the text "null" stay
        // distinct.
        QTest::addColumn<QByteArray>("dateNext");
        QTest::newRow("dateNext null: no next date (mended)")
            << visitBase + R"(,"dateNext":null})" << QString() << QByteArray("null");
        QTest::newRow("dateNext absent: no next date (mended)")
            << visitBase + "}" << QString() << QByteArray("null");
        // A text that is no date counts as no next date and does not fail the visit. A value of
        // another type does fail it, as the number 5 below shows.
        QTest::newRow("dateNext bad")
            << visitBase + R"(,"dateNext":"bad"})" << QString() << QByteArray("null");
        // A date without a time is read as midnight and written in full, with milliseconds.
        QTest::newRow("dateNext") << visitBase + R"(,"dateNext":"2024-02-01"})" << QString()
                                  << QByteArray(R"("2024-02-01T00:00:00.000")");
        QTest::newRow("dateNext a number")
            << visitBase + R"(,"dateNext":5})" << u"\"dateNext\" is not a text"_s << QByteArray();
        // Written out in full because visitBase already contains "latitudes".
        QTest::newRow("missing latitudes") << QByteArray(
            R"({"id":1,"date":"2024-01-01","stayingTime":5,"status":1,"visitorRef":2,"customerRef":4,"longitudes":1})")
                                           << u"Visit: missing required key \"latitudes\""_s
                                           << QByteArray();
    }
    void visit()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QByteArray, dateNext);
        QString err;
        const auto v = visitFromJson(obj(json), &err);
        // For a failing row the dateNext column is left empty and not looked at.
        if (!error.isEmpty()) {
            QVERIFY(!v);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(v, qPrintable(err));
        const QByteArray w = text(visitToJson(*v));
        // The trailing comma marks the end of the value, so a longer value that merely starts the
        // same does not match.
        QVERIFY2(w.contains(R"("dateNext":)" + dateNext + ","), w.constData());
        // The writer's output reads back (a customer list with such a last visit reads).
        QCOMPARE(*visitFromJson(obj(w)), *v);
    }

    // Checks the names taken from nested objects, the position that goes out but is not read in,
    // and which fields decide equality.
    void visitFields()
    {
        // "Type", "Visitor" and "Customer" are objects from which the reader takes the name into a
        // flat field. "position" is a text that itself holds JSON, here an empty object.
        auto v = visitFromJson(obj(
            visitBase
            + R"(,"typeRef":3,"Type":{"name":"Call"},"Visitor":{"name":"Omar"},"Customer":{"name":"Sara"},"position":"{}"})"));
        QVERIFY(v);
        QCOMPARE(v->typeName, u"Call"_s);
        QCOMPARE(v->visitorName, u"Omar"_s);
        QCOMPARE(v->customerName, u"Sara"_s);
        QVERIFY(!v->position);
        // The nested objects are not written back, while their references are. A missing
        // description and a missing position go out as empty texts, a missing next date as null.
        QCOMPARE(
            text(visitToJson(*v)),
            QByteArray(
                R"({"id":1,"date":"2024-01-01T09:00:00.000","dateNext":null,"stayingTime":5,"typeRef":3,"status":1,"visitorRef":2,"customerRef":4,"description":"","latitudes":36,"longitudes":44,"position":""})"));
        MapPosition p;
        p.latitude = 1;
        p.longitude = 2;
        v->position = p;
        // A set position is written as a text containing JSON, so it has to be parsed a second
        // time before its fields can be checked.
        const QString position = visitToJson(*v).value(u"position"_s).toValue().toString();
        const QJsonObject parsed = QJsonDocument::fromJson(position.toUtf8()).object();
        QCOMPARE(parsed.value(u"latitude"_s).toDouble(), 1.0);
        QVERIFY(parsed.contains(u"timestamp"_s));
        // The writer's position text is not taken over by the reader, so a visit loses its
        // position on a round trip.
        QVERIFY(!visitFromJson(visitToJson(*v).toObject())->position);
        Visit other = *v;
        // Status does not take part in comparing visits: two visits that differ just there are
        // equal. Code that must notice a status change has to compare it itself.
        other.status = 9;
        QCOMPARE(other, *v);
    }

    // ---- Tracking and places ----

    void tracking()
    {
        // There is no "Visitor" object here, which is allowed: the visitor name stays empty. The
        // kind comes from typeRef, with 2 meaning move.
        const auto t = trackingFromJson(obj(
            R"({"id":1,"typeRef":2,"distance":5,"visitorRef":3,"date":"2024-01-01","latitudes":35,"longitudes":51})"));
        QVERIFY(t);
        QCOMPARE(t->latitudes, 35.0);
        QCOMPARE(t->kind(), SubscriptionPositionEnum::move);
        QCOMPARE(t->visitorName, QString());
        QCOMPARE(
            text(trackingToJson(*t)),
            QByteArray(
                R"({"id":1,"date":"2024-01-01T00:00:00.000","typeRef":2,"distance":5,"visitorRef":3,"latitudes":35,"longitudes":51,"description":""})"));
        // "Visitor" may be missing, but if it is present its name must be a text; a number fails
        // the whole record.
        QVERIFY(!trackingFromJson(obj(
            R"({"id":1,"typeRef":2,"distance":5,"visitorRef":3,"date":"2024-01-01","latitudes":35,"longitudes":51,"Visitor":{"name":5}})")));
        // The same record without "distance" fails, so that key is required.
        QVERIFY(!trackingFromJson(obj(
            R"({"id":1,"typeRef":2,"visitorRef":3,"date":"2024-01-01","latitudes":35,"longitudes":51})")));
        // Giving a record another id must keep its sync flag, so a record marked as added is still
        // marked after the id changes.
        Tracking added = *t;
        added.syncFlag = SyncFlag::Added;
        QCOMPARE(trackingWithId(added, 9).syncFlag, SyncFlag::Added);
        QCOMPARE(trackingWithId(added, 9).id, 9);
    }

    // "orderNumber" and "description" may be left out and default to 0 and an empty text;
    // "childCount" may not.
    void places_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("defaults") << QByteArray(
            R"({"id":1,"name":"North","isParent":true,"parentID":0,"childCount":2})")
                                  << QString();
        QTest::newRow("childCount required")
            << QByteArray(R"({"id":1,"name":"North","isParent":true,"parentID":0})")
            << u"missing required key \"childCount\""_s;
        // The reader does not turn a number into a boolean here. Compare "active" in a profile,
        // which takes true as well as 2.
        QTest::newRow("isParent 1 fails")
            << QByteArray(R"({"id":1,"name":"North","isParent":1,"parentID":0,"childCount":2})")
            << u"key \"isParent\" is not a boolean"_s;
    }
    void places()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QString err;
        const auto p = placeFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!p);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY(p);
        QCOMPARE(p->orderNumber, 0);
        QCOMPARE(p->description, QString());
        QCOMPARE(
            text(placeToJson(*p)),
            QByteArray(
                R"({"id":1,"name":"North","isParent":true,"parentID":0,"orderNumber":0,"childCount":2,"description":""})"));
        // The defaults filled in on reading are written out, so the second read sees them as given
        // keys and must still give an equal place.
        QCOMPARE(*placeFromJson(placeToJson(*p).toObject()), *p);
        QCOMPARE(placeWithName(*p, u"S"_s).name, u"S"_s);
    }

    // ---- Users ----

    void profile_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("role");
        // The "active" field is held as a number although it may arrive as a boolean: true gives
        // 1, false gives 0, 2 stays 2, and a missing key gives 0.
        QTest::addColumn<qint64>("active");
        QTest::newRow("MANAGER, active true") << profileBase + R"(,"active":true})" << QString()
                                              << int(AppRoles::MANAGER) << qint64(1);
        QTest::newRow("active false") << profileBase + R"(,"active":false})" << QString()
                                      << int(AppRoles::MANAGER) << qint64(0);
        QTest::newRow("active 2") << profileBase + R"(,"active":2})" << QString()
                                  << int(AppRoles::MANAGER) << qint64(2);
        QTest::newRow("active absent")
            << profileBase + "}" << QString() << int(AppRoles::MANAGER) << qint64(0);
        // Role names are matched with their case. "admin" is not "ADMIN", so it gives NON, and the
        // profile is still read without an error.
        QTest::newRow("role in lower case")
            << QByteArray(R"({"username":"a","id":3,"email":"e","role":"admin","customerId":9})")
            << QString() << int(AppRoles::NON) << qint64(0);
        // In the failing rows the role and active columns are fillers; profile() returns before
        // comparing them.
        QTest::newRow("missing email")
            << QByteArray(R"({"username":"a","id":3,"role":"ADMIN","customerId":9})")
            << u"Profile: missing required key \"email\""_s << 0 << qint64(0);
        QTest::newRow("customerId required")
            << QByteArray(R"({"username":"a","id":3,"email":"e","role":"ADMIN"})")
            << u"Profile: missing required key \"customerId\""_s << 0 << qint64(0);
    }
    void profile()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(int, role);
        QFETCH(qint64, active);
        QString err;
        const auto p = profileFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!p);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(p, qPrintable(err));
        QCOMPARE(int(p->appRole), role);
        QCOMPARE(p->active, active);
        QCOMPARE(p->password, QString());
        // Without a "customer" object the profile still gets a stand-by customer built from its
        // own data: visitorRef comes from customerId (9) and visitorName from the username.
        // hasCustomer tells this one from a customer that was really read.
        QVERIFY(!p->hasCustomer);
        QCOMPARE(p->customer.visitorRef, 9);
        QCOMPARE(p->customer.visitorName, p->username);
    }

    // Checks what the writer does with and without a nested customer, and how a new user and a
    // role's text form are written.
    void profileWrite()
    {
        // "active" arrives as true and goes out as 1, since the field holds a number.
        const auto p = profileFromJson(obj(profileBase + R"(,"active":true})"));
        QVERIFY(p);
        // Read without "customer": written without it.
        QCOMPARE(
            text(profileToJson(*p)),
            QByteArray(
                R"({"username":"ali","id":3,"email":"a@b","password":"","role":"MANAGER","customerId":9,"name":"","activekey":"","active":1})"));
        // Read with it: the nested customer is read and written back.
        const auto q = profileFromJson(
            obj(profileBase + R"(,"customer":{"id":9,"name":"Ali","priceType":2}})"));
        // The test for a value comes first, as the optional must not be dereferenced when the read
        // failed.
        QVERIFY(q && q->hasCustomer);
        QCOMPARE(q->customer.priceType, std::optional<qint64>(2));
        // Keys that the incoming customer did not have, such as docID and accountRef, are written
        // with their default 0.
        QVERIFY(
            text(profileToJson(*q))
                .contains(
                    R"(,"customer":{"id":9,"docID":0,"accountRef":0,"name":"Ali","priceType":2,)"));
        // A new user is written with "id": null; a role text form keeps its last part.
        Profile fresh = guestProfile();
        // The part up to the last dot is dropped on writing, so "AppRoles.ADMIN" goes out as
        // "ADMIN".
        fresh.role = u"AppRoles.ADMIN"_s;
        QVERIFY(text(profileToJson(fresh)).contains(R"("id":null,)"));
        QVERIFY(text(profileToJson(fresh)).contains(R"("role":"ADMIN",)"));
        // A nested customer that is present but incomplete fails the whole profile; it is not
        // treated as if it were missing.
        QVERIFY(!profileFromJson(obj(profileBase + R"(,"customer":{"id":9}})")));
    }

    // Checks the rules around a profile held in memory: who counts as a guest, what makes two
    // profiles equal, what a copy keeps, and where the price type comes from.
    void profileRules()
    {
        Profile p = guestProfile();
        QCOMPARE(p.appRole, AppRoles::GUEST);
        QCOMPARE(p.customer.id, 0);
        // A guest is recognised by the username alone, in any of these spellings. The whole name
        // has to match, so "guests" is an ordinary user.
        for (const QString &name : {u"guest"_s, u"Guest"_s, u"GUEST"_s}) {
            p.username = name;
            QVERIFY(p.isGuest());
        }
        p.username = u"guests"_s;
        QVERIFY(!p.isGuest());
        Profile a = guestProfile();
        a.username = u"u"_s;
        a.email = u"e"_s;
        Profile b = a;
        // The role set here does not take part in comparing profiles, so a and b stay equal. A
        // changed role cannot be detected with ==.
        b.appRole = AppRoles::ADMIN;
        QCOMPARE(a, b);
        // Fields not named in the change list keep their values, as the email shows. Passing a
        // customer also sets hasCustomer, so the copy would be written with its nested customer.
        const Profile c = profileCopyWith(
            a,
            {.role = u"SELLER"_s,
             .customer = createCustomer({.id = 4, .visitorRef = 0, .visitorName = QString()})});
        QVERIFY(c.hasCustomer);
        QCOMPARE(c.email, u"e"_s);
        QCOMPARE(profileWithName(c, u"N"_s).name, u"N"_s);
        QCOMPARE(appRoleByName(u"SELLER"_s), AppRoles::SELLER);
        // An unknown role name gives NON and not an error.
        QCOMPARE(appRoleByName(u"x"_s), AppRoles::NON);
        // The price type is taken from the customer of whoever is signed in. The signed-in user
        // stays in place after this test until init() puts the guest back.
        Profile signedIn = guestProfile();
        signedIn.customer.priceType = 2;
        setCurrentUser(signedIn);
        QCOMPARE(currentUserPriceType(), 2);
    }

    // Both references arrive as numbers and are held as enum values, then written back as the same
    // numbers: 7 is ADMIN and 3 is Sell.
    void access()
    {
        const auto a = accessFromJson(obj(R"({"id":1,"groupRef":7,"typeRef":3,"value":31})"));
        QVERIFY(a);
        QCOMPARE(a->groupRef, AppRoles::ADMIN);
        QCOMPARE(a->typeRef, TransType::Sell);
        QCOMPARE(text(accessToJson(*a)),
                 QByteArray(R"({"id":1,"groupRef":7,"typeRef":3,"value":31})"));
        QString err;
        // A number with no matching enum value fails the record, so neither group 10 nor, below,
        // type 61 can end up as an undefined enum value.
        QVERIFY(!accessFromJson(obj(R"({"id":1,"groupRef":10,"typeRef":3,"value":31})"), &err));
        QVERIFY(err.contains(u"groupRef"_s));
        QVERIFY(!accessFromJson(obj(R"({"id":1,"groupRef":1,"typeRef":61,"value":31})")));
        QVERIFY(!accessFromJson(obj(R"({"id":1,"groupRef":1,"typeRef":3})")));
        Access b = *a;
        // The value is not part of the comparison: the same access with 0 in place of 31 is still
        // equal. Compare the value separately to see whether a right has changed.
        b.value = 0;
        QCOMPARE(b, *a);
    }

    // Reading and writing are not mirror images. The access token is read from "accessToken" but
    // written as "token", and the refresh token and the role are not written, so the output cannot
    // be read back as a token.
    void token()
    {
        const auto t = tokenFromJson(obj(
            R"({"accessToken":"A","refreshToken":"R","expires":"E","expiresPrettyPrint":"P","role":"ADMIN"})"));
        QVERIFY(t);
        QCOMPARE(text(tokenToJson(*t)),
                 QByteArray(R"({"token":"A","expires":"E","expiresPrettyPrint":"P"})"));
        QString err;
        // The role is missing here. It is required on reading even though the writer leaves it
        // out.
        QVERIFY(!tokenFromJson(
            obj(R"({"accessToken":"A","refreshToken":"R","expires":"E","expiresPrettyPrint":"P"})"),
            &err));
        QVERIFY(err.contains(u"\"role\""_s));
    }

    void credential()
    {
        Credential c;
        c.id = 1;
        c.username = u"ali"_s;
        c.password = u"pw"_s;
        c.key = u"k"_s;
        c.tryOnline = true;
        c.info = QJsonObject {{u"os"_s, u"windows"_s}};
        // tryOnline and the token stay out of the written JSON, while unset device fields go out
        // as empty texts.
        QCOMPARE(
            text(credentialToJson(c)),
            QByteArray(
                R"({"username":"ali","password":"pw","key":"k","deviceID":"","uniqueID":"","info":{"os":"windows"}})"));
        Token t;
        t.accessToken = u"T"_s;
        // Copying with a new token clears the key and tryOnline but keeps the password and the
        // info, so this is more than a plain copy with one field changed.
        const Credential copy = credentialCopyWith(c, std::nullopt, t);
        QCOMPARE(copy.key, QString());
        QVERIFY(!copy.tryOnline);
        QCOMPARE(copy.password, u"pw"_s);
        QCOMPARE(copy.token.accessToken, u"T"_s);
        QCOMPARE(copy.info, c.info);
    }

    void settings_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::newRow("texts") << QByteArray(R"({"name":"needActivatingUser","value":"true"})")
                               << u"needActivatingUser"_s;
        // The setting as a whole comes back empty when one part has the wrong type: the name "n"
        // was readable here but is dropped along with the bad value.
        QTest::newRow("value a number: empty")
            << QByteArray(R"({"name":"n","value":5})") << QString();
        QTest::newRow("no name: empty") << QByteArray(R"({"value":"v"})") << QString();
    }
    void settings()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        // This reader takes a plain JSON value and reports no error; an unreadable setting is
        // recognised by its empty name.
        const Setting s = settingFromJson(QJsonValue(obj(json)));
        QCOMPARE(s.name, name);
        // A null value is accepted too and gives the same empty setting.
        QCOMPARE(settingFromJson(QJsonValue()).name, QString());
        // The sync flag is neither compared nor written, so these two settings are equal and give
        // the same JSON.
        Setting a {u"needActivatingUser"_s, u"true"_s, SyncFlag::Added};
        Setting b {u"needActivatingUser"_s, u"true"_s, SyncFlag::NON};
        QCOMPARE(a, b);
        QCOMPARE(text(settingToJson(a)),
                 QByteArray(R"({"name":"needActivatingUser","value":"true"})"));
    }

    // ---- Chats ----

    void chat()
    {
        // The key is spelled "titel" in the JSON, and both the reader and the writer depend on
        // that spelling.
        const auto c = chatFromJson(
            obj(R"({"id":1,"type":0,"status":2,"createdAt":"2024-01-01","titel":"Team"})"));
        QVERIFY(c);
        QCOMPARE(
            text(chatToJson(*c)),
            QByteArray(
                R"({"status":2,"createdAt":"2024-01-01T00:00:00.000","type":0,"titel":"Team","id":1})"));
        QCOMPARE(*chatFromJson(chatToJson(*c).toObject()), *c);
        // The same chat without "titel" fails, so an untitled chat has to carry an empty text to
        // be read.
        QVERIFY(!chatFromJson(obj(R"({"id":1,"type":0,"status":2,"createdAt":"2024-01-01"})")));
        Chat typed = *c;
        // chatWithTitle() keeps the id but does not carry the type over: a chat of type 3 comes
        // back with type 0. A caller that needs the type has to set it again.
        typed.type = 3;
        const Chat t = chatWithTitle(typed, u"New"_s);
        QCOMPARE(t.id, 1);
        QCOMPARE(t.titel, u"New"_s);
        QCOMPARE(t.type, 0);
        QCOMPARE(initChat(2).type, 2);
    }

    void messages_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        // An empty text in this column means that the message must hold no text at all, not an
        // empty one.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("productId"); // -1: none
        // Without "type" the message is an ordinary one, and its text comes from "insert".
        QTest::newRow("no type: MESSAGE")
            << messageBase + R"(,"body":{"insert":"hi"}})" << QString() << u"hi"_s << qint64(-1);
        // Both keys hold the same text, so this row does not settle which of them is read.
        QTest::newRow("broadcast message")
            << messageBase + R"(,"type":2,"body":{"ku":"x","en":"x"}})" << QString() << u"x"_s
            << qint64(-1);
        // Here the product sits inside another object under "Product", which is the form
        // chatMessageToJson() gives it. The next row has the id and name directly in the list
        // entry; both forms must be read.
        QTest::newRow("product as the writer writes it (mended)")
            << messageBase
                + R"(,"type":1,"body":{"ku":"Tea","insert":"Tea","Products":[{"Product":{"id":5,"name":"Tea"}}]}})"
            << QString() << QString() << qint64(5);
        QTest::newRow("product as id and name")
            << messageBase + R"(,"type":3,"body":{"Products":[{"id":5,"name":"Tea"}]}})"
            << QString() << QString() << qint64(5);
        // A product message without "Products" is still read, but with neither a product nor a
        // text: "insert" is not used as a replacement.
        QTest::newRow("product without Products")
            << messageBase + R"(,"type":1,"body":{"insert":"Tea"}})" << QString() << QString()
            << qint64(-1);
        // An empty body is an error of its own, different from a body that has keys but no
        // product.
        QTest::newRow("empty body fails")
            << messageBase + R"(,"body":{}})" << u"is an empty map"_s << QString() << qint64(-1);
        // The error text names the offending number, which the expected text "type" 4 relies on.
        QTest::newRow("type 4 fails") << messageBase + R"(,"type":4,"body":{"insert":"x"}})"
                                      << u"\"type\" 4"_s << QString() << qint64(-1);
        QTest::newRow("body not a map fails")
            << messageBase + R"(,"body":"x"})" << u"key \"body\" is not a map"_s << QString()
            << qint64(-1);
    }
    void messages()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QString, text);
        QFETCH(qint64, productId);
        QString err;
        const auto m = chatMessageFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!m);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(m, qPrintable(err));
        // The empty column is turned into nullopt, since product messages must leave the text
        // unset.
        QCOMPARE(m->text, text.isEmpty() ? std::nullopt : std::optional(text));
        QCOMPARE(m->product ? m->product->id : qint64(-1), productId);
        if (m->product)
            QCOMPARE(m->product->name, u"Tea"_s);
    }

    // Checks that a product message survives writing and reading, which needs the writer's nesting
    // and the reader's lookup to agree.
    void productMessageRoundTrip()
    {
        // The old body is there to be replaced. Setting a product builds a new body, and the key
        // list below shows that "old" is gone.
        ChatMessage m = initChatMessage({.chatId = 2,
                                         .body = QJsonObject {{u"old"_s, 1}},
                                         .senderId = 3,
                                         .type = ChatMessageType::PRODUCT});
        m = chatMessageCopyWith(m, createProductWith(5, u"Tea"_s));
        const JsonMap written = chatMessageToJson(m);
        // The id comes last, after the body, and the order is fixed because the map keeps the
        // order of insertion.
        QCOMPARE(written.keys(),
                 (QStringList {u"chatId"_s, u"senderId"_s, u"createdAt"_s, u"type"_s, u"body"_s,
                               u"id"_s}));
        const JsonMap &body = written.value(u"body"_s).map();
        QCOMPARE(body.keys(), (QStringList {u"ku"_s, u"insert"_s, u"Products"_s}));
        // The list entry has the single key "Product"; id and name are one level further down.
        QCOMPARE(body.value(u"Products"_s).list().at(0).map().keys(), QStringList {u"Product"_s});
        // What the writer writes reads back with its product.
        const auto back = chatMessageFromJson(written.toObject());
        QVERIFY(back && back->product);
        QCOMPARE(back->product->id, 5);
        // A text message writes its own body.
        const ChatMessage t
            = initChatMessage({.text = u"hi"_s, .body = QJsonObject {{u"insert"_s, u"hi"_s}}});
        // For a message without a product the given body is written through, so "insert" comes out
        // as it went in.
        QCOMPARE(chatMessageToJson(t)
                     .value(u"body"_s)
                     .toValue()
                     .toObject()
                     .value(u"insert"_s)
                     .toString(),
                 u"hi"_s);
        QCOMPARE(initChatMessage().type, ChatMessageType::MESSAGE);
    }

    // ---- File records and image references ----

    void mediaFiles_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        // The enum value is kept as an int in the table. It groups several types, so the original
        // text is checked separately in "mimeWritten".
        QTest::addColumn<int>("mime");
        QTest::addColumn<QString>("mimeWritten");
        QTest::newRow("image/jpeg is an image (mended)")
            << fileBase + R"(,"mimetype":"image/jpeg"})" << QString() << int(MimeType::image_jpeg)
            << u"image/jpeg"_s;
        // image/png falls into the same enum value as image/jpeg. Writing from the enum alone
        // would turn a PNG into a JPEG, so the text that was read has to be kept.
        QTest::newRow("image/png written back as read")
            << fileBase + R"(,"mimetype":"image/png"})" << QString() << int(MimeType::image_jpeg)
            << u"image/png"_s;
        QTest::newRow("audio/mpeg") << fileBase + R"(,"mimetype":"audio/mpeg"})" << QString()
                                    << int(MimeType::AudioMimeType) << u"audio/mpeg"_s;
        QTest::newRow("video/mp4") << fileBase + R"(,"mimetype":"video/mp4"})" << QString()
                                   << int(MimeType::VideoMimeType) << u"video/mp4"_s;
        QTest::newRow("application/zip")
            << fileBase + R"(,"mimetype":"application/zip"})" << QString()
            << int(MimeType::ArchiveMimeType) << u"application/zip"_s;
        QTest::newRow("application/pdf")
            << fileBase + R"(,"mimetype":"application/pdf"})" << QString()
            << int(MimeType::DocumentMimeType) << u"application/pdf"_s;
        // The name of the enum value is accepted as well as a real MIME type, and it too is
        // written back unchanged.
        QTest::newRow("a stored name") << fileBase + R"(,"mimetype":"VideoMimeType"})" << QString()
                                       << int(MimeType::VideoMimeType) << u"VideoMimeType"_s;
        // An unknown type is held as AudioMimeType. That value therefore does not prove that a
        // file is audio; the kept text is what preserves the real type.
        QTest::newRow("unknown: its text written back (mended)")
            << fileBase + R"(,"mimetype":"application/octet-stream"})" << QString()
            << int(MimeType::AudioMimeType) << u"application/octet-stream"_s;
        // The owner may arrive as a number inside a text. "12" is accepted, "abc" in the next row
        // fails the record.
        QTest::newRow("owner text of an integer")
            << fileBase + R"(,"mimetype":"image/jpeg","owner":"12"})" << QString()
            << int(MimeType::image_jpeg) << u"image/jpeg"_s;
        QTest::newRow("owner not an integer")
            << fileBase + R"(,"mimetype":"image/jpeg","owner":"abc"})" << u"\"owner\""_s << 0
            << QString();
        QTest::newRow("mimetype required")
            << fileBase + "}" << u"missing required key \"mimetype\""_s << 0 << QString();
    }
    void mediaFiles()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(int, mime);
        QFETCH(QString, mimeWritten);
        QString err;
        const auto f = mediaFileFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!f);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(f, qPrintable(err));
        QCOMPARE(int(f->mimetype), mime);
        // fileBase has neither an entityRef nor a path. The entityRef is 1 also in the row with
        // owner "12", so the owner does not feed it.
        QCOMPARE(f->entityRef, 1);
        QCOMPARE(f->path, QString());
        const JsonMap w = mediaFileToJson(*f);
        QCOMPARE(w.value(u"mimetype"_s).toValue().toString(), mimeWritten);
        QCOMPARE(w.keys(),
                 (QStringList {u"id"_s, u"fieldname"_s, u"filename"_s, u"type"_s, u"path"_s,
                               u"mimetype"_s, u"size"_s, u"entityRef"_s, u"idRef"_s, u"index"_s}));
        // The owner is read and checked but not written.
        QVERIFY(!w.contains(u"owner"_s));
        // A type changed after reading is written by its name.
        MediaFile changed = *f;
        // Picks a type that surely differs from the one read: a video becomes a document, anything
        // else becomes a video.
        changed.mimetype
            = MimeType(mime == int(MimeType::VideoMimeType) ? int(MimeType::DocumentMimeType)
                                                            : int(MimeType::VideoMimeType));
        // Once the type has been changed, the text kept from reading no longer applies. Writing it
        // would undo the change, so the enum name is written instead.
        QCOMPARE(mediaFileToJson(changed).value(u"mimetype"_s).toValue().toString(),
                 enumName(changed.mimetype));
    }

    // Records equal by their deciding fields hash equal, so a set holds them once; a
    // difference in a deciding field makes two entries.
    void equalRecordsHashEqual()
    {
        // Returns how many entries a set keeps of the two records, and whether their hashes agree.
        // The hash is compared directly because equal records with different hashes could still
        // share a bucket by chance in so small a set.
        auto entries = [](const auto &a, const auto &b) {
            QSet<std::decay_t<decltype(a)>> set {a, b};
            return std::pair {set.size(), qHash(a) == qHash(b)};
        };
        // The product id and the quantity decide about an order line; the row number and "per" do
        // not. A quantity of 3 against 4 makes two entries.
        OrderItem line;
        line.product.id = 7;
        line.productQuantity.quantity = 3;
        OrderItem otherRow = line;
        otherRow.row = 9;
        otherRow.productQuantity.per = 1200;
        QCOMPARE(entries(line, otherRow), std::pair(qsizetype(1), true));
        OrderItem otherAmount = line;
        otherAmount.productQuantity.quantity = 4;
        // For different records the hashes are not compared: they may collide without harm, as
        // equality still keeps the entries apart.
        QCOMPARE(entries(line, otherAmount).first, 2);

        Order order;
        order.id = 5;
        // An order compares its lines as well, so otherAmount makes it another order, while the
        // visitor's percentage and the sync flag do not.
        order.items = {line};
        Order synced = order;
        synced.visitorPercent = 12;
        synced.syncFlag = SyncFlag::Updated;
        QCOMPARE(entries(order, synced), std::pair(qsizetype(1), true));
        Order otherItem = order;
        otherItem.items = {otherAmount};
        QCOMPARE(entries(order, otherItem).first, 2);

        Setting flag {u"needActivatingUser"_s, u"true"_s, SyncFlag::NON};
        Setting flagSynced = flag;
        flagSynced.syncFlag = SyncFlag::Updated;
        QCOMPARE(entries(flag, flagSynced), std::pair(qsizetype(1), true));

        MediaFile file;
        file.id = 3;
        file.filename = u"a.png"_s;
        MediaFile bigger = file;
        // The size does not decide: the same id and filename with another size count as the same
        // file.
        bigger.size = 999;
        QCOMPARE(entries(file, bigger), std::pair(qsizetype(1), true));

        Visit visit;
        visit.id = 1;
        visit.date = DateTime(2024, 3, 20, 12, 0);
        Visit later = visit;
        // One hour of difference in the date is enough to make two visits, although the id is the
        // same.
        later.date = DateTime(2024, 3, 20, 13, 0);
        QCOMPARE(entries(visit, later).first, 2);
    }

    // Checks the names that are translated on reading, the image made from a file record, and the
    // media folders.
    void mediaFileNames()
    {
        const auto f = mediaFileFromJson(obj(
            R"({"id":1,"size":1,"filename":"a","fieldname":"gallery","type":"zip","mimetype":"x","path":"/p/a"})"));
        QVERIFY(f);
        // "gallery" and "zip" are incoming names for photo and archive. The field name is written
        // as "photo", so the incoming spelling is not kept as it is for MIME types.
        QCOMPARE(f->fieldname, MediaFieldname::photo);
        QCOMPARE(f->type, MediaFileType::archive);
        QCOMPARE(mediaFileToJson(*f).value(u"fieldname"_s).toValue().toString(), u"photo"_s);
        MediaFile g = *f;
        g.fieldname = MediaFieldname::productgroup;
        const Imagex i = imagexFromMediaFile(g);
        // The alternative text is the field name with its enum prefix, and the address is the
        // file's path as it stands.
        QCOMPARE(i.altText, u"MediaFieldname.productgroup"_s);
        QCOMPARE(i.address, u"/p/a"_s);
        QVERIFY(!i.isLocal);
        QCOMPARE(text(mediaQueryKeyToJson({7, u"product"_s})),
                 QByteArray(R"({"entityRef":7,"fieldname":"product"})"));
        QCOMPARE(buildMediaFolders(u"http://srv"_s).value(MediaFieldname::brand),
                 u"http://srv/public/media/brand/"_s);
        // The map has no folder for cashs, and asking for product gives an empty text.
        // makeImageRef() chooses the product folder by the list view instead, as imagex() shows.
        QVERIFY(!buildMediaFolders(u"s"_s).contains(MediaFieldname::cashs));
        QCOMPARE(buildMediaFolders(u"s"_s).value(MediaFieldname::product), QString());
    }

    void imagex()
    {
        const auto i = imagexFromJson(obj(R"({"id":1,"path":"/public/x.png","filename":"x.png"})"));
        QVERIFY(i);
        QCOMPARE(i->altText, QString());
        QVERIFY(!i->isLocal);
        QCOMPARE(text(imagexToJson(*i)),
                 QByteArray(R"({"id":1,"filename":"x.png","path":"/public/x.png"})"));
        Imagex local = *i;
        // The local address belongs to this device's copy of the record: it is not written, so it
        // is empty after a round trip. imagexCopyWith() below does keep it.
        local.localAddress = u"/tmp/x.png"_s;
        QCOMPARE(imagexFromJson(imagexToJson(local).toObject())->localAddress, QString());
        QVERIFY(!imagexFromJson(obj(R"({"id":1,"filename":"x.png"})")));
        const Imagex c = imagexCopyWith(local, u"a"_s);
        QCOMPARE(c.address, u"a"_s);
        QCOMPARE(c.localAddress, u"/tmp/x.png"_s);
        // Folder and filename are joined as they are, so the folder has to bring its own trailing
        // slash.
        QCOMPARE(initImagex(3, u"f/"_s, u"n.png"_s).address, u"f/n.png"_s);
        // Without a filename the address is that of the placeholder picture.
        QCOMPARE(makeImageRef(3, std::nullopt, MediaFieldname::profile).address,
                 u"assets/placeholder.png"_s);
        QCOMPARE(makeImageRef(3, u"p.png"_s, MediaFieldname::profile).address,
                 u"http://srv/public/avatar/profile/p.png"_s);
        // The folder for products depends on the list view: TILE1 takes pictures from the gallery,
        // TABLE takes them from the avatar folder. The view is set before each check because it is
        // shared state.
        modelContext().productListView = ListViewMode::TILE1;
        QCOMPARE(makeImageRef(3, u"p.png"_s, MediaFieldname::product).address,
                 u"http://srv/public/gallery/p.png"_s);
        modelContext().productListView = ListViewMode::TABLE;
        QCOMPARE(makeImageRef(3, u"p.png"_s, MediaFieldname::product).address,
                 u"http://srv/public/avatar/product/p.png"_s);
        // A banner's address is built from the id and not from the filename: id 7 gives 7.webp in
        // the product folder. The record still carries the name "b.png", so address and filename
        // differ.
        QCOMPARE(makeImageRef(7, u"b.png"_s, MediaFieldname::banner).address,
                 u"http://srv/public/avatar/product/7.webp"_s);
        QCOMPARE(makeImageRef(7, u"b.png"_s, MediaFieldname::banner).filename, u"b.png"_s);
        QVERIFY(!makeImageRef(7, std::nullopt, MediaFieldname::customer).isLocal);
        // An installed builder takes over from the built-in rules, so the customer image now gets
        // the address "installed/x".
        setImageRefBuilder([](qint64 id, const std::optional<QString> &, MediaFieldname) {
            return initImagex(id, u"installed/"_s, u"x"_s);
        });
        QCOMPARE(makeImageRef(7, u"b.png"_s, MediaFieldname::customer).address, u"installed/x"_s);
        // The builder is shared by the whole process and init() does not reset it, so it is
        // removed here; otherwise later calls would still get this test's addresses.
        setImageRefBuilder({});
        // This placeholder is marked as local and has its path in localAddress, unlike the
        // reference made without a filename, which has it in address and is not local.
        const Imagex placeholder = placeholderImage();
        QCOMPARE(placeholder.localAddress, u"assets/placeholder.png"_s);
        QCOMPARE(placeholder.altText, u"no image"_s);
        QVERIFY(placeholder.isLocal);
    }

    // ---- Calendar events ----

    void calendarTitles_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::newRow("Sell") << QByteArray(R"({"tableRef":3,"titel":"Visit Ali"})")
                              << u"Sell - Visit Ali"_s;
        // A missing title still gets the prefix, which leaves "Sell - " with nothing after it.
        QTest::newRow("Sell without titel") << QByteArray(R"({"tableRef":3})") << u"Sell - "_s;
        QTest::newRow("Buy") << QByteArray(R"({"tableRef":2,"titel":"x"})") << u"Buy - x"_s;
        QTest::newRow("PreSell") << QByteArray(R"({"tableRef":15,"titel":"x"})") << u"Order - x"_s;
        QTest::newRow("ChequeRec")
            << QByteArray(R"({"tableRef":27,"titel":"x"})") << u"Cheque receipts - x"_s;
        QTest::newRow("ChequePay")
            << QByteArray(R"({"tableRef":36,"titel":"x"})") << u"Cheque Pays - x"_s;
        QTest::newRow("Instalmentlist")
            << QByteArray(R"({"tableRef":54,"titel":"x"})") << u"Instalment - x"_s;
        // A table number without a prefix of its own leaves the title untouched.
        QTest::newRow("RevertSell keeps its title")
            << QByteArray(R"({"tableRef":4,"titel":"x"})") << u"x"_s;
    }
    void calendarTitles()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        // The localizations are handed over explicitly so that the expected prefixes do not depend
        // on the default that calendarEvent() uses.
        const AppLocalizations english(AppLocalizations::Kind::Ar);
        const auto e = calendarEventFromJson(obj(json), english);
        QVERIFY(e);
        QCOMPARE(e->titel, std::optional(title));
        // Written as held.
        QCOMPARE(calendarEventToJson(*e).value(u"titel"_s).toValue().toString(), title);
    }

    // Checks that an event may be entirely empty, that wrong types still fail, and how its info
    // object is read.
    void calendarEvent()
    {
        const auto empty = calendarEventFromJson(obj("{}"));
        QVERIFY(empty);
        QVERIFY(!empty->id && !empty->titel && !empty->info);
        const JsonMap w = calendarEventToJson(*empty);
        // Unset fields are written as well, so an empty event still gives the full list of keys in
        // this order.
        QCOMPARE(
            w.keys(),
            (QStringList {u"id"_s,          u"weekdays"_s,    u"date"_s,      u"type"_s,
                          u"iDRef"_s,       u"tableRef"_s,    u"titel"_s,     u"startDate"_s,
                          u"endDate"_s,     u"repeat"_s,      u"status"_s,    u"repeatPeriod"_s,
                          u"priority"_s,    u"description"_s, u"info"_s,      u"endsOn"_s,
                          u"endsOnAfter"_s, u"endsOnDate"_s,  u"startTime"_s, u"endTime"_s}));
        // Missing is allowed but a wrong type is not: a text as id, a number as title and a number
        // as info each fail the event.
        QVERIFY(!calendarEventFromJson(obj(R"({"id":"1"})")));
        QVERIFY(!calendarEventFromJson(obj(R"({"titel":5})")));
        QVERIFY(!calendarEventFromJson(obj(R"({"info":5})")));
        // An info object without a color gets the text "null", not an unset color, so testing the
        // optional does not reveal the missing color. The tags given here are not taken over and
        // go out as null.
        const auto withInfo = calendarEventFromJson(obj(R"({"info":{"tags":["a"]}})"));
        QVERIFY(withInfo && withInfo->info);
        QCOMPARE(withInfo->info->color, std::optional(u"null"_s));
        QVERIFY(!withInfo->info->tags);
        QCOMPARE(text(calendarEventInfoToJson(*withInfo->info)),
                 QByteArray(R"({"color":"null","tags":null})"));
        // A color given as a number is held as its decimal text.
        QCOMPARE(calendarEventFromJson(obj(R"({"info":{"color":4278190080}})"))->info->color,
                 std::optional(u"4278190080"_s));
        // The seven values are, in order: start date, end date, interval, frequency, weekdays, end
        // of the recurrence and excluded dates.
        QCOMPARE(
            describeRecurrence({u"a"_s, u"b"_s, u"1"_s, u"daily"_s, u"[]"_s, u"never"_s, u"[]"_s}),
            u"start date: a, end date: b, interval: 1, frequency: daily weekdays: []"
            u"recurrence Ends on: neverexclude dates: []"_s);
    }

    // ---- Production ----

    void wastage_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray("{}") << QString();
        // This ratio must be a whole number, whereas unitRatio below may have a fraction.
        QTest::newRow("fraction in currencyRatioM fails")
            << QByteArray(R"({"currencyRatioM":1.5})")
            << u"key \"currencyRatioM\" is not an integer"_s;
        // A unit holds what pieces it holds: 12.5 stays 12.5.
        QTest::newRow("fraction in unitRatio")
            << QByteArray(R"({"unitRatio":12.5,"refID":"abc"})") << QString();
        QTest::newRow("text in unitRatio fails")
            << QByteArray(R"({"unitRatio":"12"})") << u"key \"unitRatio\" is not a number"_s;
        QTest::newRow("text value fails")
            << QByteArray(R"({"value":"1"})") << u"key \"value\" is not a number"_s;
        // refID and docID take any kind of JSON value, here a text and a list, and are not checked
        // for type.
        QTest::newRow("any refID") << QByteArray(R"({"refID":"abc","docID":[1]})") << QString();
    }
    void wastage()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QString err;
        const auto w = wastageRecordFromJson(obj(json), &err);
        if (!error.isEmpty()) {
            QVERIFY(!w);
            QVERIFY2(err.contains(error), qPrintable(err));
            return;
        }
        QVERIFY2(w, qPrintable(err));
        const JsonMap m = wastageRecordToJson(*w);
        // Every key is written even when its value is unset, so the same list holds for all
        // successful rows.
        QCOMPARE(m.keys(),
                 (QStringList {u"id"_s, u"productRef"_s, u"value"_s, u"date"_s, u"description"_s,
                               u"type"_s, u"amount"_s, u"refID"_s, u"unitName"_s, u"unitRatio"_s,
                               u"docID"_s, u"currencyRef"_s, u"currencyRatioM"_s,
                               u"currencyRatioD"_s, u"baseAmount"_s, u"typeDes"_s, u"projectRef"_s,
                               u"Product"_s, u"Project"_s}));
        // The empty record must give null for each key. The other rows that read successfully all
        // have refID "abc", which the last branch relies on; a new row without it would fail
        // there.
        if (json == "{}")
            QCOMPARE(
                text(m),
                QByteArray(
                    R"({"id":null,"productRef":null,"value":null,"date":null,"description":null,"type":null,"amount":null,"refID":null,"unitName":null,"unitRatio":null,"docID":null,"currencyRef":null,"currencyRatioM":null,"currencyRatioD":null,"baseAmount":null,"typeDes":null,"projectRef":null,"Product":null,"Project":null})"));
        else
            QVERIFY(text(m).contains(R"("refID":"abc",)"));
    }

    void wastageFields()
    {
        const auto w = wastageRecordFromJson(obj(
            R"({"value":2,"amount":2.5,"date":"2024-01-01T10:00:00Z","Product":{"id":4,"name":"Tea"},"Project":{"id":1,"name":"P","itemCount":3,"info":{"weight":1.5}}})"));
        QVERIFY(w);
        // The input ends in "Z", so it is UTC, and the reader turns it into local time. The
        // expected value is converted the same way, which lets the test pass in any time zone.
        QDateTime utc(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC);
        QCOMPARE(w->date->toQDateTime(), utc.toLocalTime());
        const JsonMap m = wastageRecordToJson(*w);
        QCOMPARE(m.value(u"date"_s).toValue().toString(), DateTime::fromQDateTime(utc).toIso());
        // A whole number is written without a fraction, as 2 and not 2.0, while 2.5 keeps its
        // fraction.
        QVERIFY(text(m).contains(R"("value":2,)"));
        QVERIFY(text(m).contains(R"("amount":2.5,)"));
        // The product is again wrapped in an object with the single key "Product", as in a product
        // message, while the project's fields are written directly.
        QCOMPARE(m.value(u"Product"_s).map().keys(), QStringList {u"Product"_s});
        QCOMPARE(m.value(u"Project"_s).map().keys(),
                 (QStringList {u"id"_s, u"name"_s, u"itemCostFirst"_s, u"itemCountFirst"_s,
                               u"startDate"_s, u"endDate"_s, u"status"_s, u"date"_s, u"type"_s,
                               u"groupRef"_s, u"info"_s, u"linkRef"_s, u"itemCount"_s,
                               u"itemCost"_s, u"totalCost"_s}));
        QVERIFY(text(m).contains(R"("info":{"weight":1.5})"));
        // A wrong type deep inside, here a text as weight, fails the whole production record.
        QVERIFY(!productionFromJson(obj(R"({"info":{"weight":"x"}})")));
    }
};

// Starts the tests with a QCoreApplication and no GUI, so no display is needed. As the Q_OBJECT
// class is declared in a source file, its moc output has to be included after it, on the next
// line.
QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
