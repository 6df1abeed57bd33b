/*
 * Answers what a user may do from a role and two optional rights lookups, taken from the scope's
 * services when these supply them and from the session otherwise.
 */
#include "features/feature_pages.h"

#include "api/access_rights.h"
#include "core/language_profile.h"

using namespace Qt::StringLiterals;

namespace kv {

const Provider<FeatureServices> featureServicesProvider(u"featureServicesProvider"_s,
                                                        [](Ref) { return FeatureServices {}; });

bool UserAccess::holds(TransType part, Act act, bool onlyAdmin) const
{
    // A manager's role does not count here, and an empty adminOnly grants nothing beyond ADMIN.
    if (onlyAdmin)
        return role == AppRoles::ADMIN || (adminOnly && adminOnly(part, act));
    return isManagerRole(role) || (hasAccess && hasAccess(part, act));
}

bool UserAccess::mayDelete(TransType part, qint64 ownerRef, qint64 userId) const
{
    if (holds(part, Act::Delete))
        return true;
    // User 0 owns nothing: without the first test a document with ownerRef 0 would match it.
    return userId != 0 && ownerRef == userId && holds(part, Act::DeleteOwner);
}

UserAccess sessionUserAccess()
{
    return {currentProfile().editionCode, currentUser().appRole,
            [](TransType part, Act act) { return hasAccess(part, act); },
            [](TransType part, Act act) { return hasAccess(part, act, true); }};
}

UserAccess currentUserAccess(ProviderContainer &scope)
{
    const FeatureServices services = scope.read(featureServicesProvider);
    return services.userAccess ? services.userAccess() : sessionUserAccess();
}

} // namespace kv
