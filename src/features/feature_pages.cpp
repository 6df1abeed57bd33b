#include "features/feature_pages.h"

#include "api/access_rights.h"
#include "core/language_profile.h"

using namespace Qt::StringLiterals;

namespace kv {

const Provider<FeatureServices> featureServicesProvider(u"featureServicesProvider"_s,
                                                        [](Ref) { return FeatureServices {}; });

UserAccess currentUserAccess(ProviderContainer &scope)
{
    const FeatureServices services = scope.read(featureServicesProvider);
    if (services.userAccess)
        return services.userAccess();
    // The session's user and the rights table, as the route check reads them.
    return {currentProfile().editionCode, currentUser().appRole,
            [](TransType part, Act act) { return hasAccess(part, act); }};
}

} // namespace kv
