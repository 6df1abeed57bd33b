#include "features/feature_pages.h"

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
    return {currentProfile().editionCode, AppRoles::GUEST, {}};
}

} // namespace kv
