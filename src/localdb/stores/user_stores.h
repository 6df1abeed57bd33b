#pragma once

// The local stores of user profiles, access-right rows and the last online sign-in.

#include "core/list_query_args.h"
#include "localdb/local_store.h"
#include "models/user.h"

#include <QCoroTask>

namespace kv {

class ProfilesLocalService : public LocalStore<Profile>
{
public:
    explicit ProfilesLocalService(LocalDatabase *db = nullptr);
    // Always marks the profile (Updated unless Added); offlineMode is accepted and not read.
    ApiResult<Profile> update(Profile profile, bool offlineMode = true) const;
    // The stored profile of a user name (exact, letter case included), for an offline sign-in.
    ApiResult<Profile> findLocalProfile(const QString &username) const;
    // Stores the profiles the server sent, replacing rows with the same ids.
    ApiResult<QString> putLocalProfiles(const QList<Profile> &profiles) const;
};

class AccessesLocalService : public LocalStore<Access>
{
public:
    explicit AccessesLocalService(LocalDatabase *db = nullptr);
    using LocalStore<Access>::gets;
    ApiResult<QList<Access>> gets(const ListQueryArgs &args) const;
    // Puts every row in one transaction; a negative id removes nothing here.
    ApiResult<QString> save(const QList<Access> &rows) const;
};

// The last online sign-in, one row. The password is kept as a salted slow digest, checked in
// constant time; the work runs off the interface thread.
class CredentialsLocalService : public LocalStore<Credential>
{
public:
    explicit CredentialsLocalService(LocalDatabase *db = nullptr);
    // The stored credential's token (its texts empty: they live in the credential store) when
    // the user name matches exactly and the password checks against its digest; otherwise
    // "offline connect faild". Writes nothing.
    QCoro::Task<ApiResult<Token>> offlineSignIn(Credential typed) const;
    // Stores a copy with the password replaced by its digest, an empty key and tryOnline
    // false; answers the credential as given.
    QCoro::Task<ApiResult<Credential>> saveCredential(Credential credential) const;
};

// A salted slow digest of a password (libsodium's crypto_pwhash_str); empty on failure.
QString passwordDigest(const QString &password);
// Whether the password matches a digest made by passwordDigest.
bool passwordMatches(const QString &digest, const QString &password);

} // namespace kv
