/*
 * Converts the user, access, token, credential and setting records to and from JSON, makes changed
 * copies of them, checks typed user names and holds the current user. Apart from the setting
 * reader, the readers share one path: a JsonIn wraps the object, the fields are read in turn, and
 * finish decides at the end between the record and nullopt, so a half-filled record does not leave
 * the function. The current user lives in one static profile that starts as the guest, is replaced
 * by setCurrentUser and is read through currentUser.
 */
#include "models/user.h"

#include "core/texts.h"

#include <QHashFunctions>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv {

QString requiredFieldText()
{
    return Tr {u"ئەم خانەیە پێویستە"_s, u"این فیلد الزامی است"_s, u"This field is required"_s};
}

std::optional<QString> userNameError(const QString &text)
{
    // Must come before the pattern, whose "*" also accepts an empty text.
    if (text.isEmpty())
        return requiredFieldText();
    // Static, so the pattern is set up once and not at each call. "sara_1" matches; "sara 1" fails
    // at the space.
    static const QRegularExpression allowed(u"^[a-zA-Z0-9_]*$"_s);
    if (!allowed.match(text).hasMatch())
        return Tr {u"تەنها پیتی لاتینی، ژمارە و _"_s, u"فقط حروف لاتین، رقم و _"_s,
                   u"Latin letters, digits and _ only"_s}
            .str();
    return std::nullopt;
}

// Judges by the user name alone; appRole is not consulted.
bool Profile::isGuest() const
{
    return username.compare(u"guest"_s, Qt::CaseInsensitive) == 0;
}

// Hashes the two fields that operator== compares, so equal profiles get equal hashes. A field
// added to one must be added to the other, or lookups in hashed containers miss.
size_t qHash(const Profile &p, size_t seed)
{
    return qHashMulti(seed, p.username, p.email);
}

Profile guestProfile()
{
    Profile p;
    p.appRole = AppRoles::GUEST;
    // Both visitor inputs given: the guest's customer does not consult the current user.
    p.customer = createCustomer({.id = 0, .visitorRef = 0, .visitorName = QString()});
    // hasCustomer is still false although a customer was made, so profileToJson leaves "customer"
    // out.
    return p;
}

namespace {
Profile &currentUserStore()
{
    // A local static is built at the first call, so it does not depend on the order in which the
    // globals of other source files are set up.
    static Profile user = guestProfile();
    return user;
}
} // namespace

// The reference points into the one store: after setCurrentUser it shows the new user. Take a copy
// where the earlier user is still needed.
const Profile &currentUser()
{
    return currentUserStore();
}

void setCurrentUser(const Profile &profile)
{
    currentUserStore() = profile;
}

qint64 currentUserPriceType()
{
    return currentUser().customer.priceType.value_or(0);
}

AppRoles appRoleByName(const QString &name)
{
    return enumFromName<AppRoles>(name, AppRoles::NON);
}

JsonMap profileToJson(const Profile &p)
{
    JsonMap m;
    m.insert(u"username"_s, p.username);
    m.insert(u"id"_s, p.id == 0 ? JsonNode() : JsonNode(p.id));
    m.insert(u"email"_s, p.email);
    m.insert(u"password"_s, p.password);
    // Keeps what follows the last dot: for "a.b.Seller" the dot is at 3 and mid(4) gives "Seller".
    // A text without a dot goes out whole, and one that ends in a dot gives an empty role.
    const qsizetype dot = p.role.lastIndexOf(u'.');
    m.insert(u"role"_s, dot >= 0 ? p.role.mid(dot + 1) : p.role);
    m.insert(u"customerId"_s, p.customerId);
    m.insert(u"name"_s, p.name);
    m.insert(u"activekey"_s, p.activekey);
    m.insert(u"active"_s, p.active);
    if (p.hasCustomer)
        m.insert(u"customer"_s, writeCustomerJson(p.customer));
    return m;
}

std::optional<Profile> profileFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Profile");
    Profile p;
    p.username = in.reqStr(u"username"_s);
    p.id = in.reqInt(u"id"_s);
    p.email = in.reqStr(u"email"_s);
    p.role = in.reqStr(u"role"_s);
    // Looked up by the whole role text, with no cut at a dot as in the writer. An unknown name
    // gives NON and does not fail the read.
    p.appRole = appRoleByName(p.role);
    p.customerId = in.reqInt(u"customerId"_s);
    p.password = in.strOr(u"password"_s);
    p.name = in.strOr(u"name"_s);
    p.activekey = in.strOr(u"activekey"_s);
    // Read raw so that its type can be tested first: true becomes 1 and false 0, while anything
    // else goes through intOr.
    const QJsonValue active = in.raw(u"active"_s);
    if (active.isBool())
        p.active = active.toBool() ? 1 : 0;
    else
        p.active = in.intOr(u"active"_s, 0);
    // toBool takes only a real boolean; a number 1 or a text "true" gives false.
    p.mustChangePassword = in.raw(u"mustChangePassword"_s).toBool(false);
    if (const auto customer = in.optObj(u"customer"_s)) {
        if (auto c = in.nested<Customer>(*customer, customerFromJson)) {
            p.customer = std::move(*c);
            p.hasCustomer = true;
        }
    } else if (!in.failed()) {
        // Uses customerId and username, so both must be read before this point. hasCustomer stays
        // false, which keeps this made-up customer out of a later profileToJson.
        p.customer = createCustomer({.visitorRef = p.customerId, .visitorName = p.username});
    }
    if (!in.finish(error))
        return std::nullopt;
    return p;
}

Profile profileWithName(const Profile &p, const QString &name)
{
    Profile copy = p;
    copy.name = name;
    copy.syncFlag = SyncFlag::NON;
    return copy;
}

// An unset field keeps the old value; an empty text counts as set. role and appRole are changed
// independently, so a caller that changes the role must give both to keep them matched.
Profile profileCopyWith(const Profile &p, const ProfileChanges &c)
{
    Profile copy = p;
    if (c.id)
        copy.id = *c.id;
    if (c.username)
        copy.username = *c.username;
    if (c.password)
        copy.password = *c.password;
    if (c.role)
        copy.role = *c.role;
    if (c.appRole)
        copy.appRole = *c.appRole;
    if (c.active)
        copy.active = *c.active;
    if (c.customer) {
        copy.customer = *c.customer;
        // Without this the writer would drop the customer just given.
        copy.hasCustomer = true;
    }
    return copy;
}

JsonMap accessToJson(const Access &a)
{
    JsonMap m;
    m.insert(u"id"_s, a.id);
    m.insert(u"groupRef"_s, enumIndex(a.groupRef));
    m.insert(u"typeRef"_s, enumIndex(a.typeRef));
    m.insert(u"value"_s, a.value);
    return m;
}

std::optional<Access> accessFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Access");
    Access a;
    a.id = in.reqInt(u"id"_s);
    const qint64 group = in.reqInt(u"groupRef"_s);
    const qint64 type = in.reqInt(u"typeRef"_s);
    a.value = in.reqInt(u"value"_s);
    // The ranges are checked only once all four integers were read, since otherwise group and type
    // hold no real input.
    if (!in.failed()) {
        // Compared as a 64-bit number before the cast to int: 4294967296 cast first would become 0
        // and pass as a valid role.
        if (group < 0 || group >= enumCount<AppRoles>())
            in.fail(u"Access: \"groupRef\" %1 is not an AppRoles index"_s.arg(group));
        else
            a.groupRef = AppRoles(int(group));
        if (const auto kind = transTypeFromIndex(type))
            a.typeRef = *kind;
        else
            in.fail(u"Access: \"typeRef\" %1 is not a TransType index"_s.arg(type));
    }
    if (!in.finish(error))
        return std::nullopt;
    return a;
}

JsonMap tokenToJson(const Token &t)
{
    JsonMap m;
    // The key here is "token", while tokenFromJson requires "accessToken", so this map cannot be
    // fed back to that reader. refreshToken and role are not written.
    m.insert(u"token"_s, t.accessToken);
    m.insert(u"expires"_s, t.expires);
    m.insert(u"expiresPrettyPrint"_s, t.expiresPrettyPrint);
    return m;
}

std::optional<Token> tokenFromJson(const QJsonObject &json, QString *error)
{
    JsonIn in(json, u"Token");
    Token t;
    t.accessToken = in.reqStr(u"accessToken"_s);
    t.refreshToken = in.reqStr(u"refreshToken"_s);
    t.expires = in.reqStr(u"expires"_s);
    t.expiresPrettyPrint = in.reqStr(u"expiresPrettyPrint"_s);
    t.role = in.reqStr(u"role"_s);
    if (!in.finish(error))
        return std::nullopt;
    return t;
}

JsonMap credentialToJson(const Credential &c)
{
    JsonMap m;
    m.insert(u"username"_s, c.username);
    m.insert(u"password"_s, c.password);
    m.insert(u"key"_s, c.key);
    m.insert(u"deviceID"_s, c.deviceID);
    m.insert(u"uniqueID"_s, c.uniqueID);
    m.insert(u"info"_s, c.info);
    return m;
}

Credential credentialCopyWith(const Credential &c, std::optional<QString> password,
                              std::optional<Token> token)
{
    Credential copy = c;
    // Only nullopt keeps the old password; an empty text replaces it.
    if (password)
        copy.password = *password;
    if (token)
        copy.token = *token;
    // Cleared at each copy, even when neither a password nor a token is given.
    copy.key.clear();
    copy.tryOnline = false;
    return copy;
}

JsonMap settingToJson(const Setting &s)
{
    JsonMap m;
    m.insert(u"name"_s, s.name);
    m.insert(u"value"_s, s.value);
    return m;
}

Setting settingFromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return {};
    const QJsonObject obj = json.toObject();
    const QJsonValue name = obj.value(u"name"_s);
    const QJsonValue value = obj.value(u"value"_s);
    // A missing key reads as undefined, which is no string either. One bad half drops both: name
    // "x" with the number 5 as value gives an empty name too, which a caller can test for.
    if (!name.isString() || !value.isString())
        return {};
    Setting s;
    s.name = name.toString();
    s.value = value.toString();
    return s;
}

} // namespace kv
