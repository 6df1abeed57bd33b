/*
 * Builds the storage schemas of tokens, profiles, access rows and credentials. Each schema
 * function returns a reference to one static table, filled on the first call and shared by later
 * callers. A field ties a stored property name to a codec and to a member, or to a getter with or
 * without a setter. The helpers at the top cover what a plain member field cannot: values derived
 * from another member, null texts, JSON held as text, and token texts kept out of storage. Profile
 * and Credential nest other objects by calling the schema functions of those types while their own
 * table is being built.
 */
#include "localdb/schemas/user_schemas.h"

#include "localdb/schemas/embedded_schemas.h"
#include "localdb/schemas/sales_schemas.h"
#include "models/category.h"

namespace kv {

using namespace Qt::StringLiterals;
using namespace codec;

namespace {

// Derives a boolean from appRole when the profile is written. There is no setter, so appRole stays
// the one source and the flag cannot drift from it.
Field<Profile> roleTest(const QString &name, std::function<bool(AppRoles)> test)
{
    // The test is captured by value because the field lives on in a static schema long after this
    // call has returned.
    return computed<Profile, bool>(name, boolValue(),
                                   [test](const Profile &p) { return test(p.appRole); });
}

// A roleTest for exactly one role; a flag that covers several roles passes its own test to
// roleTest instead.
Field<Profile> isRole(const QString &name, AppRoles role)
{
    return roleTest(name, [role](AppRoles r) { return r == role; });
}

// A text written as null when the record's text is null.
Field<Profile> nullableText(const QString &name, QString Profile::*member)
{
    // Null and empty stay apart in both directions: a null QString goes out as no value and comes
    // back as a null QString, while an empty but non-null text is stored as an empty text.
    return fieldBy<Profile, std::optional<QString>>(
        name, optText(),
        [member](const Profile &p) {
            return (p.*member).isNull() ? std::nullopt : std::optional<QString>(p.*member);
        },
        [member](Profile &p, std::optional<QString> v) { p.*member = v.value_or(QString()); });
}

// An object of client facts kept as JSON text; what is not an object reads as an empty one.
Codec<QJsonObject> infoJson()
{
    return {PropertyKind::Json,
            {},
            {},
            [](const QJsonObject &v) {
                // The object becomes one compact string, so the stored property is a JSON string
                // holding JSON, not a nested object.
                return QJsonValue(QString::fromUtf8(QJsonDocument(v).toJson(QJsonDocument::Compact)));
            },
            [](const QJsonValue &v) {
                if (!v.isString())
                    return QJsonObject();
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8(), &error);
                // A failed first parse may still be valid JSON, so the text is tried again as the
                // content of an array. Stored text 5 fails alone, but [5] parses, so the result is
                // an empty object. An empty text becomes [] and also reads as an empty object. A
                // lone { fails both times and throws.
                if (error.error != QJsonParseError::NoError) {
                    // A bare scalar is JSON Qt does not parse as a document; it is no object.
                    QJsonDocument::fromJson((u'[' + v.toString() + u']').toUtf8(), &error);
                    // The error now describes the second parse, the one with the brackets around
                    // the text.
                    if (error.error != QJsonParseError::NoError)
                        throw JsonReadError(u"stored JSON does not parse: "_s + error.errorString());
                }
                // After the bracket retry, doc is still the null document of the first parse, so
                // scalars end up here as an empty object, as do arrays.
                return doc.isObject() ? doc.object() : QJsonObject();
            }};
}

// A token text that is never stored: written empty, read as it stands (empty).
Field<Token> secretText(const QString &name, QString Token::*member)
{
    // The getter ignores the token, so writing a Token and reading it back loses this text. Code
    // that needs it must keep it elsewhere.
    return fieldBy<Token, QString>(
        name, text(), [](const Token &) { return QString(); },
        [member](Token &t, QString v) { t.*member = v; });
}

} // namespace

// The two token texts go through secretText and are written empty; expiry, its printable form and
// the role are stored as they are. Adding another sensitive member with plain field would put it
// in storage.
const EmbeddedSchema<Token> &tokenSchema()
{
    using R = Token;
    static const EmbeddedSchema<R> schema {
        u"Token"_s,
        {secretText(u"accessToken"_s, &R::accessToken),
         secretText(u"refreshToken"_s, &R::refreshToken),
         field(u"expires"_s, &R::expires, text()),
         field(u"expiresPrettyPrint"_s, &R::expiresPrettyPrint, text()),
         field(u"role"_s, &R::role, text()), stringifyTrue<R>()},
        {}};
    return schema;
}

const CollectionSchema<Profile> &profileSchema()
{
    using R = Profile;
    // The lambda runs once, on the first call, and C++ makes concurrent first callers wait for it.
    // The reference returned stays valid until the program's static objects are destroyed.
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Profile"_s);
        s.fields = {
            field(u"username"_s, &R::username, text()),
            field(u"customerId"_s, &R::customerId, longValue()),
            field(u"email"_s, &R::email, text()),
            // The password itself never lies here: null, or an empty text.
            fieldBy<R, std::optional<QString>>(
                u"password"_s, optText(),
                [](const R &p) {
                    // Only whether a password is set goes out: null stays null, and any other text
                    // is written as an empty one.
                    return p.password.isNull() ? std::nullopt : std::optional<QString>(QString(u""_s));
                },
                [](R &p, std::optional<QString> v) { p.password = v.value_or(QString()); }),
            field(u"name"_s, &R::name, text()),
            field(u"role"_s, &R::role, text()),
            field(u"customer"_s, &R::customer, object<Customer>(customerSchema(), placeholderCustomer)),
            field(u"appRole"_s, &R::appRole, enumValue(AppRoles::NON)),
            nullableText(u"activekey"_s, &R::activekey),
            field(u"active"_s, &R::active, longValue()),
            syncFlagField<R>(),
            roleTest(u"isAdmin"_s, isManagerRole),
            isRole(u"isAdminOnly"_s, AppRoles::ADMIN),
            isRole(u"isManager"_s, AppRoles::MANAGER),
            isRole(u"isVisitor"_s, AppRoles::VISITOR),
            isRole(u"isSeller"_s, AppRoles::SELLER),
            isRole(u"isCasher"_s, AppRoles::CASHER),
            isRole(u"isCustomer"_s, AppRoles::CUSTOMER),
            isRole(u"isDistributor"_s, AppRoles::DISTRIBUTOR),
            computed<R, bool>(u"isGuest"_s, boolValue(),
                              [](const R &p) { return p.username.toLower() == u"guest"_s; }),
            stringifyTrue<R>(),
            nullSlot<R>(u"image"_s, optObject(imagexSchema())),
            nullSlot<R>(u"subtitel"_s, optText()),
            computed<R, qint64>(u"color"_s, longValue(), [](const R &) { return opaqueWhite; }),
            computed<R, qint64>(u"itemCount"_s, longValue(), [](const R &) { return qint64(0); })};
        s.embedded = {u"Customer"_s, u"Account"_s, u"Trans"_s,  u"Pairint"_s,
                      u"Imagex"_s,   u"Itemgroup"_s, u"Address"_s};
        s.indexes = {u"username"_s};
        s.blank = [] {
            Profile p;
            // The null must be kept rather than an empty text, because the password getter writes
            // the two differently.
            p.password = QString(); // null: a row without it has none
            p.activekey = QString();
            p.appRole = AppRoles::NON;
            p.customer = placeholderCustomer();
            return p;
        };
        return s;
    }();
    return schema;
}

const CollectionSchema<Access> &accessSchema()
{
    using R = Access;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Access"_s);
        // The stored name roleRef holds the member groupRef. Queries and stored data use the
        // property name, so renaming the member is harmless but renaming the property is not.
        s.fields = {field(u"roleRef"_s, &R::groupRef, enumValue(AppRoles::NON)),
                    field(u"typeRef"_s, &R::typeRef, enumValue(TransType::NON)),
                    field(u"value"_s, &R::value, longValue()), syncFlagField<R>(),
                    stringifyNull<R>()};
        return s;
    }();
    return schema;
}

const CollectionSchema<Credential> &credentialSchema()
{
    using R = Credential;
    static const CollectionSchema<R> schema = [] {
        auto s = CollectionSchema<R>::keyedById(u"Credential"_s);
        // The info object is stored as text through infoJson, and the token through tokenSchema,
        // so a saved credential carries the token's expiry and role but not its texts.
        s.fields = {field(u"username"_s, &R::username, text()),
                    field(u"password"_s, &R::password, text()),
                    field(u"server"_s, &R::server, text()),
                    field(u"dns"_s, &R::dns, text()),
                    field(u"key"_s, &R::key, text()),
                    field(u"deviceID"_s, &R::deviceID, text()),
                    field(u"uniqueID"_s, &R::uniqueID, text()),
                    field(u"info"_s, &R::info, infoJson()),
                    field(u"token"_s, &R::token, object<Token>(tokenSchema(), [] { return Token {}; })),
                    field(u"tryOnline"_s, &R::tryOnline, boolValue()),
                    syncFlagField<R>()};
        s.embedded = {u"Token"_s};
        s.indexes = {u"username"_s};
        return s;
    }();
    return schema;
}

} // namespace kv
