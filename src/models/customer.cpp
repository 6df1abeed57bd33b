/*
 * Creates customer records, compares them, and moves them to and from JSON. New customers pass
 * through one initialiser, which can fall back on the current user for the visitor, while the full
 * reader starts from an empty record and takes every value from the JSON or a fixed fallback. Both
 * readers collect errors in a JsonIn and check it once at the end, so a caller gets a complete
 * record or none. The copy functions work on values and leave their source untouched.
 */
#include "models/customer.h"

#include "models/person_account.h"
#include "models/user.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace kv {

// Two customers can differ in type, cat, catRef, image, updateDate or visitorName and still
// compare equal, so this cannot tell whether a record needs saving.
bool Customer::operator==(const Customer &o) const
{
    return id == o.id && accountRef == o.accountRef && name == o.name && account == o.account
        && description == o.description && active == o.active && rating == o.rating
        && code == o.code && dateCreate == o.dateCreate && tel == o.tel && mobile == o.mobile
        && email == o.email && visitorRef == o.visitorRef && address == o.address
        && latitudes == o.latitudes && longitudes == o.longitudes;
}

// Every field hashed here is also compared by operator==, so equal customers get equal hashes.
// Adding a field that operator== ignores would break lookups in hashed containers. The reverse is
// harmless: account, dateCreate, address and the coordinates are compared but not hashed, which
// costs at most some collisions.
size_t qHash(const Customer &c, size_t seed)
{
    return qHashMulti(seed, c.id, c.accountRef, c.name, c.description, c.active, c.rating, c.code,
                      c.tel, c.mobile, c.email, c.visitorRef);
}

Customer createCustomer(const CustomerArgs &args)
{
    Customer c;
    initCustomer(c, args);
    return c;
}

// Sets just the fields listed here and clears nothing else, so a customer that already holds data
// would keep its old accountRef, tel or address.
void initCustomer(Customer &c, const CustomerArgs &args)
{
    c.id = args.id.value_or(0);
    c.name = args.name.value_or(QString());
    c.account = createAccount(0);
    c.active = true;
    // The clock is read once, so the three dates of a new customer are identical.
    const DateTime now = DateTime::currentDateTime();
    c.dateCreate = now;
    c.updateDate = now;
    c.dateSendSms = now;
    c.image = placeholderImage();
    // The current user is consulted only for what is not given (the guest profile builds its
    // own customer with both given, before a current user exists).
    c.visitorRef = args.visitorRef ? *args.visitorRef : currentUser().customerId;
    c.visitorName = args.visitorName ? *args.visitorName : currentUser().name;
}

Customer createCustomerRef(qint64 id, const QString &name, std::optional<qint64> accountRef,
                           std::optional<QString> mobile, std::optional<QString> tel)
{
    // Neither visitor field is passed, so initCustomer takes both from the current user, which
    // must exist by now.
    Customer c = createCustomer({.id = id, .name = name});
    // A missing account id becomes 0 here; customerRefFromJson works out its own fallback before
    // calling.
    c.accountRef = accountRef.value_or(0);
    c.mobile = mobile.value_or(QString());
    c.tel = tel.value_or(QString());
    return c;
}

// Optional values that are not set still get their key, with an empty node as the value; "id"
// alone is left out. The visitor's name, cat, transaction and syncFlag are not written.
JsonMap writeCustomerJson(const Customer &c)
{
    JsonMap m;
    // An id of 0 marks a customer that has no id yet, so the key is omitted instead of sending 0.
    if (c.id != 0)
        m.insert(u"id"_s, c.id);
    m.insert(u"docID"_s, c.docID);
    m.insert(u"accountRef"_s, c.accountRef);
    m.insert(u"name"_s, c.name);
    m.insert(u"priceType"_s, c.priceType);
    m.insert(u"Image"_s, c.image ? JsonNode(imagexToJson(*c.image)) : JsonNode());
    m.insert(u"account"_s, accountToJson(c.account));
    // The type goes out as its bare id under "typeRef", while customerFromJson reads a whole entry
    // object under "Type".
    m.insert(u"typeRef"_s, c.type ? JsonNode(c.type->id) : JsonNode());
    m.insert(u"groupRef"_s, c.catRef);
    m.insert(u"description"_s, c.description);
    m.insert(u"active"_s, c.active);
    m.insert(u"rating"_s, c.rating);
    // Both an unset place and a place of 0 are written as an empty node, so the two cannot be told
    // apart afterwards.
    m.insert(u"placeRef"_s, c.placeRef && *c.placeRef != 0 ? JsonNode(*c.placeRef) : JsonNode());
    m.insert(u"code"_s, c.code);
    m.insert(u"nationalCode"_s, c.nationalCode);
    m.insert(u"dateCreate"_s, c.dateCreate.toIso());
    m.insert(u"updateDate"_s, isoTextUtc(c.updateDate));
    m.insert(u"dateSendSms"_s, c.dateSendSms.toIso());
    m.insert(u"tel"_s, c.tel);
    m.insert(u"mobile"_s, c.mobile);
    m.insert(u"email"_s, c.email.isEmpty() ? JsonNode() : JsonNode(c.email));
    m.insert(u"visitorRef"_s, c.visitorRef);
    m.insert(u"visitorPercent"_s, c.visitorPercent);
    m.insert(u"VisitLast"_s, c.VisitLast ? JsonNode(visitToJson(*c.VisitLast)) : JsonNode());
    m.insert(u"addresses"_s, c.address.isEmpty() ? JsonNode() : JsonNode(addressToJson(c.address)));
    m.insert(u"addressPrintFormat"_s, c.addressPrint);
    m.insert(u"latitudes"_s, c.latitudes);
    m.insert(u"longitudes"_s, c.longitudes);
    m.insert(u"position"_s, c.position ? JsonNode(mapPositionToJson(*c.position)) : JsonNode());
    return m;
}

JsonMap wrapCustomerJson(const Customer &c)
{
    JsonMap m;
    m.insert(u"Customer"_s, writeCustomerJson(c));
    return m;
}

JsonMap customerToJson(const Customer &c)
{
    JsonMap m;
    m.insert(u"customer"_s, writeCustomerJson(c));
    return m;
}

namespace {
// Gives nullopt both when the key holds no object and when the entry cannot be read. A good entry
// is rebuilt by initItemgroupFrom, the same step customerCopyWith applies to a new type or cat.
std::optional<Itemgroup> readEntry(JsonIn &in, const QString &key)
{
    const auto obj = in.optObj(key);
    if (!obj)
        return std::nullopt;
    auto g = in.nested<Itemgroup>(*obj, itemgroupFromJson);
    if (!g)
        return std::nullopt;
    return initItemgroupFrom(*g);
}
} // namespace

// A failure does not stop the reading: later fields are still filled, and the finish call at the
// end decides whether the record is returned.
std::optional<Customer> customerFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Customer");
    Customer c;
    // The id has to be read before the image, because makeImageRef below is given c.id.
    c.id = in.reqInt(u"id"_s);
    c.docID = in.intOr(u"docID"_s, 0);
    c.accountRef = in.intOr(u"accountRef"_s, 0);
    c.name = in.reqStr(u"name"_s);
    if (const auto image = in.optObj(u"Image"_s)) {
        JsonIn img(*image, u"Customer.Image");
        const auto filename = img.optStr(u"filename"_s);
        // A nested JsonIn keeps its own error, so it must be handed to the outer reader or a bad
        // image would pass unnoticed. The two Visitor readers below do the same.
        if (img.failed())
            in.fail(img.error());
        c.image = makeImageRef(c.id, filename, MediaFieldname::customer);
    } else {
        c.image = placeholderImage();
    }
    if (in.has(u"account"_s)) {
        QString err;
        if (auto a = accountFromJsonOrEmpty(in.raw(u"account"_s), &err))
            c.account = std::move(*a);
        else
            in.fail(err);
    } else {
        c.account = createAccount(0);
    }
    c.type = readEntry(in, u"Type"_s);
    c.catRef = in.optInt(u"groupRef"_s);
    c.cat = readEntry(in, u"Group"_s);
    c.description = in.strOr(u"description"_s);
    // A record without "active" reads as inactive, although a customer made by initCustomer starts
    // active.
    c.active = in.boolOr(u"active"_s, false);
    c.rating = in.intOr(u"rating"_s, 0);
    c.placeRef = in.optInt(u"placeRef"_s);
    c.priceType = in.optInt(u"priceType"_s);
    c.code = in.strOr(u"code"_s);
    c.nationalCode = in.strOr(u"nationalCode"_s);
    // The fallbacks are fixed dates, not the current time, so reading the same JSON twice gives
    // the same record.
    c.dateCreate = in.dateOr(u"dateCreate"_s, u"2023-01-01"_s);
    c.updateDate = in.dateOr(u"updateDate"_s, u"2000-01-01"_s);
    c.dateSendSms = in.dateOr(u"dateSendSms"_s, u"2000-01-01"_s);
    c.tel = in.strOr(u"tel"_s);
    c.mobile = in.strOr(u"mobile"_s);
    c.email = in.strOr(u"email"_s);
    const auto visitor = in.optObj(u"Visitor"_s);
    // The plain key wins over the nested object: with "visitorRef" 5 and a "Visitor" of id 9 named
    // "A", the result is visitorRef 5 and visitorName "A". With the object alone, visitorRef is 9.
    if (in.has(u"visitorRef"_s)) {
        c.visitorRef = in.intOr(u"visitorRef"_s, 0);
    } else if (visitor) {
        JsonIn v(*visitor, u"Customer.Visitor");
        c.visitorRef = v.intOr(u"id"_s, 0);
        if (v.failed())
            in.fail(v.error());
    }
    if (visitor) {
        JsonIn v(*visitor, u"Customer.Visitor");
        c.visitorName = v.strOr(u"name"_s);
        if (v.failed())
            in.fail(v.error());
    }
    c.visitorPercent = in.numOr(u"visitorPercent"_s, 0.0);
    c.latitudes = in.numOr(u"latitudes"_s, 0.0);
    c.longitudes = in.numOr(u"longitudes"_s, 0.0);
    if (const auto visit = in.optObj(u"VisitLast"_s))
        c.VisitLast = in.nested<Visit>(*visit, visitFromJson);
    if (const auto address = in.optObj(u"addresses"_s)) {
        // An address that cannot be read leaves the default one in place.
        if (auto a = in.nested<Address>(*address, addressFromJson))
            c.address = *a;
    }
    c.addressPrint = in.strOr(u"addressPrintFormat"_s);
    if (const auto position = in.optObj(u"position"_s))
        c.position = in.nested<MapPosition>(*position, mapPositionFromJson);
    if (const auto trans = in.optObj(u"transaction"_s))
        c.transaction = in.nested<Trans>(*trans, transFromJson);
    if (!in.finish(error))
        return std::nullopt;
    return c;
}

std::optional<Customer> customerRefFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Customer (short)");
    const qint64 id = in.reqInt(u"id"_s);
    const QString name = in.reqStr(u"name"_s);
    const QString tel = in.strOr(u"tel"_s);
    const QString mobile = in.strOr(u"mobile"_s);
    const qint64 accountRef = in.intOr(u"accountRef"_s, personAccountId(id));
    // Checked before the customer is built, so the current user is not consulted for a record that
    // is rejected.
    if (!in.finish(error))
        return std::nullopt;
    // The order is mobile, then tel. Both are strings, so swapping them would still compile.
    return createCustomerRef(id, name, accountRef, mobile, tel);
}

// An unset change means "keep", so an empty string or a 0 must be given explicitly to overwrite a
// value. Fields outside CustomerChanges come over from the source as they are.
Customer customerCopyWith(const Customer &c, const CustomerChanges &ch)
{
    Customer copy = c;
    if (ch.id)
        copy.id = *ch.id;
    if (ch.name)
        copy.name = *ch.name;
    // This change is a double optional: the outer level says whether to change, the inner one
    // carries the value, so a set outer with an empty inner clears the price type. catRef and
    // placeRef have one level and cannot be cleared this way.
    if (ch.priceType)
        copy.priceType = *ch.priceType;
    if (ch.account)
        copy.account = *ch.account;
    if (ch.type)
        copy.type = initItemgroupFrom(*ch.type);
    if (ch.cat)
        copy.cat = initItemgroupFrom(*ch.cat);
    if (ch.catRef)
        copy.catRef = *ch.catRef;
    if (ch.description)
        copy.description = *ch.description;
    if (ch.active)
        copy.active = *ch.active;
    if (ch.placeRef)
        copy.placeRef = *ch.placeRef;
    if (ch.code)
        copy.code = *ch.code;
    if (ch.nationalCode)
        copy.nationalCode = *ch.nationalCode;
    if (ch.dateSendSms)
        copy.dateSendSms = *ch.dateSendSms;
    if (ch.tel)
        copy.tel = *ch.tel;
    if (ch.mobile)
        copy.mobile = *ch.mobile;
    if (ch.email)
        copy.email = *ch.email;
    if (ch.visitorRef)
        copy.visitorRef = *ch.visitorRef;
    if (ch.visitorName)
        copy.visitorName = *ch.visitorName;
    if (ch.visitorPercent)
        copy.visitorPercent = *ch.visitorPercent;
    if (ch.address)
        copy.address = *ch.address;
    if (ch.addressPrint)
        copy.addressPrint = *ch.addressPrint;
    if (ch.latitudes)
        copy.latitudes = *ch.latitudes;
    if (ch.longitudes)
        copy.longitudes = *ch.longitudes;
    if (ch.position)
        copy.position = *ch.position;
    // Dropped even when no change is given, so an empty CustomerChanges does not produce an exact
    // copy.
    copy.transaction.reset();
    return copy;
}

// Unlike customerCopyWith, this keeps the transaction too.
Customer customerWithName(const Customer &c, const QString &name)
{
    Customer copy = c;
    copy.name = name;
    return copy;
}

} // namespace kv
