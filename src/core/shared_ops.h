#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <type_traits>

namespace kv {

class AuthPreferences;

// "yes"/"true" give true and "no"/"false" false, in any case; anything else gives nothing,
// so callers fall back to their own default.
std::optional<bool> parseYesNo(QStringView text);

// The value of the first row whose name equals the given name, or the default. Rows are
// the server-side settings rows (any record with `name` and `value` texts).
template<typename Row>
QString findInMap(const QList<Row> &rows, QStringView name, const QString &defaultValue)
{
    for (const Row &row : rows) {
        if (row.name == name)
            return row.value;
    }
    return defaultValue;
}

// The part of an enumeration value's text form after the last "." ("AppRoles.ADMIN" gives
// "ADMIN"); a text without "." is returned whole.
QString enumValueName(QStringView textForm);

// The same for an enumeration value; its text form comes from `enumText`, found beside the
// enumeration's own declaration.
template<typename E>
requires std::is_enum_v<E> QString enumValueName(E value)
{
    return enumValueName(QStringView(enumText(value)));
}

// The GraphQL endpoint: the process-wide server address followed by "/graphql".
QString buildGraphqlEndpoint();

// Keeps the session token for the run. It stays in memory (and with the credential store
// of whoever keeps it across runs), never in the preferences file, where it would lie in
// clear.
void saveAuthToken(AuthPreferences &preferences, const QString &token);

// True when the authentication state tells of a sign-out (as opposed to never signed in).
template<typename Status>
requires std::is_enum_v<Status>
bool isSignedOut(Status status)
{
    return status == Status::unauthenticatedFromSignout;
}

} // namespace kv
