#pragma once

// The signed-in user and the small records around it: Profile,
// Access, Token, Credential, Setting, and the process-wide current user.

#include "models/customer.h"
#include "models/enums.h"
#include "models/json_io.h"
#include "models/trans_type.h"

#include <QJsonObject>
#include <optional>

namespace kv {

struct Profile
{
    QString username;
    qint64 id = 0;
    qint64 customerId = 0;
    QString email;
    QString password;
    QString name;
    QString role; // as the server names it
    Customer customer;
    AppRoles appRole = AppRoles::GUEST;
    QString activekey;
    qint64 active = 0; // 1 active, 0 inactive
    // Set by the server while the password is one that someone else chose (a new account):
    // the user must choose a new one before anything else. Read only, never sent.
    bool mustChangePassword = false;
    SyncFlag syncFlag = SyncFlag::NON;
    // Whether `customer` came from the server's "customer" map (or was set by a copy); the
    // writer sends "customer" only then (re-saving a profile read without it
    // must not send an empty customer).
    bool hasCustomer = false;

    // "guest" in any letter case.
    bool isGuest() const;
    // Equality fields: username, email.
    bool operator==(const Profile &o) const { return username == o.username && email == o.email; }
};
size_t qHash(const Profile &p, size_t seed = 0);

// The default profile: texts empty, ids 0, active 0, appRole GUEST, an empty
// customer (id 0, no visitor), NON. The current user until sign-in.
Profile guestProfile();

// The process-wide current user; sign-in fills it, sign-out puts the guest back.
const Profile &currentUser();
void setCurrentUser(const Profile &profile);
// The priceType of the signed-in user's customer record, 0 when there is none.
qint64 currentUserPriceType();

// The role whose name equals the text exactly; the first value (NON) when none does.
AppRoles appRoleByName(const QString &name);

// The message beside a form field that must not be left empty.
QString requiredFieldText();
// What is wrong with a typed user name, in the current language: none given, or a character
// other than a Latin letter, a digit or "_". Nothing when it may be used.
std::optional<QString> userNameError(const QString &text);

// "username", "id" (null when 0), "email", "password", "role" (after its last "."),
// "customerId", "name", "activekey", "active", then "customer" when the profile holds one
// that was read or set.
JsonMap profileToJson(const Profile &p);
// "username", "email", "role" required texts; "id", "customerId" required integers;
// "password", "name", "activekey" ""; "active" a boolean as 1/0 or an integer (0 when
// absent); "mustChangePassword" false when absent; "customer" read with the full customer
// reader when present, else a new customer whose visitor is the user's customerId and
// username.
std::optional<Profile> profileFromJson(const QJsonObject &json, QString *error = nullptr);
Profile profileWithName(const Profile &p, const QString &name); // NON

struct ProfileChanges
{
    std::optional<qint64> id {};
    std::optional<QString> username {}, password {}, role {};
    std::optional<AppRoles> appRole {};
    std::optional<qint64> active {};
    std::optional<Customer> customer {};
};
// customerId, email, name, activekey and syncFlag kept.
Profile profileCopyWith(const Profile &p, const ProfileChanges &changes = {});

// One access-right row.
struct Access
{
    qint64 id = 0;
    AppRoles groupRef = AppRoles::NON;
    TransType typeRef = TransType::NON;
    qint64 value = 0; // the sum of the Act bits granted
    SyncFlag syncFlag = SyncFlag::NON;

    // Equality fields: id, groupRef, typeRef.
    bool operator==(const Access &o) const
    {
        return id == o.id && groupRef == o.groupRef && typeRef == o.typeRef;
    }
};
// {"id", "groupRef" (index), "typeRef" (index), "value"}.
JsonMap accessToJson(const Access &a);
// All four required integers; an index outside its enumeration fails.
std::optional<Access> accessFromJson(const QJsonObject &json, QString *error = nullptr);

struct Token
{
    QString accessToken;
    QString refreshToken;
    QString expires;
    QString expiresPrettyPrint;
    QString role;
    bool operator==(const Token &) const = default;
};
// {"token" (the access token), "expires", "expiresPrettyPrint"}.
JsonMap tokenToJson(const Token &t);
// "accessToken", "refreshToken", "expires", "expiresPrettyPrint", "role" required texts.
std::optional<Token> tokenFromJson(const QJsonObject &json, QString *error = nullptr);

struct Credential
{
    qint64 id = 0;
    QString username;
    QString password; // as typed in a sign-in request; the SHA-256 digest once stored
    QString server;
    QString dns;
    QString key;
    QString deviceID;
    QString uniqueID;
    QJsonObject info;
    Token token;
    bool tryOnline = false;
    SyncFlag syncFlag = SyncFlag::NON;
    bool operator==(const Credential &) const = default;
};
// The variables of the `login` query: "username", "password", "key", "deviceID", "uniqueID",
// "info".
JsonMap credentialToJson(const Credential &c);
// id, username, server, dns, deviceID, uniqueID, info, syncFlag kept; the given password and
// token (else the old ones); key empty; tryOnline false.
Credential credentialCopyWith(const Credential &c, std::optional<QString> password = {},
                              std::optional<Token> token = {});

// A name/value setting row (keyed by name).
struct Setting
{
    QString name;
    QString value;
    SyncFlag syncFlag = SyncFlag::NON;
    // Equality fields: name, value.
    bool operator==(const Setting &o) const { return name == o.name && value == o.value; }
};
JsonMap settingToJson(const Setting &s); // {"name", "value"}
// Never fails: no map, or "name"/"value" not both texts, gives a setting with empty name and value.
Setting settingFromJson(const QJsonValue &json);

} // namespace kv
