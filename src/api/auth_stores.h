#pragma once

// The local stores the sign-in reads while the server cannot be reached and writes after it
// answered: the stored credential, the profiles and the access rows. One set for the run.

#include "models/api_result.h"
#include "models/user.h"

#include <functional>

namespace kv {

struct AuthLocalStores
{
    // The stored credential of the typed user name whose digest the typed password matches:
    // its token; otherwise a failure "offline connect faild".
    std::function<ApiResult<Token>(const Credential &)> offlineSignIn;
    // Stores the credential of an online sign-in, the password replaced by its digest.
    std::function<ApiResult<Credential>(const Credential &)> saveCredential;
    // The first stored profile of the user name; a failure with "" when there is none.
    std::function<ApiResult<Profile>(const QString &userName)> findLocalProfile;
    std::function<ApiResult<QString>(const QList<Profile> &)> putLocalProfiles;
    std::function<ApiResult<Profile>(qint64 id)> getLocalProfile;
    std::function<ApiResult<Profile>(const Profile &, bool offlineMode)> updateLocalProfile;
    std::function<ApiResult<QList<Access>>()> localAccesses;
    std::function<ApiResult<QString>(const QList<Access> &)> saveAccesses;
    std::function<ApiResult<Access>(const Access &, bool offlineMode)> updateLocalAccess;
};

// The stores of the run; every slot answers a failure until the local database's stores fill
// them.
AuthLocalStores &authLocalStores();

} // namespace kv
