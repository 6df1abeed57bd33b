#include "api/auth_stores.h"

using namespace Qt::StringLiterals;

namespace kv {

AuthLocalStores &authLocalStores()
{
    // Built once, on the first call; the reference returned lets a slot assigned later reach every
    // caller.
    static AuthLocalStores stores = [] {
        const QString none = u"no local store"_s;
        AuthLocalStores s;
        s.offlineSignIn = [](const Credential &) {
            return ApiResultFailure<Token>(u"offline connect faild"_s);
        };
        s.saveCredential = [none](const Credential &) { return ApiResultFailure<Credential>(none); };
        // Fails without the "no local store" text, just as a store holding no such profile does.
        s.findLocalProfile = [](const QString &) { return ApiResultFailure<Profile>(QString()); };
        s.putLocalProfiles = [none](const QList<Profile> &) {
            return ApiResultFailure<QString>(none);
        };
        s.getLocalProfile = [](qint64) { return ApiResultFailure<Profile>(QString()); };
        s.updateLocalProfile = [none](const Profile &, bool) {
            return ApiResultFailure<Profile>(none);
        };
        s.localAccesses = [none] { return ApiResultFailure<QList<Access>>(none); };
        s.saveAccesses = [none](const QList<Access> &) { return ApiResultFailure<QString>(none); };
        s.updateLocalAccess = [none](const Access &, bool) {
            return ApiResultFailure<Access>(none);
        };
        return s;
    }();
    return stores;
}

} // namespace kv
