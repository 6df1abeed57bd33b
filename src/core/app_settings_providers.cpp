/*
 * Links two providers: the settings provider watches the store provider and wraps what it yields,
 * so overriding the store supplies both.
 */
#include "core/app_settings_providers.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kv {

const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider(
    u"preferencesStoreProvider"_s, [](Ref) -> std::shared_ptr<PreferencesStore> {
        throw std::logic_error("preferencesStoreProvider read without its override");
    });

const Provider<std::shared_ptr<AppSettings>>
    appSettingsProvider(u"appSettingsProvider"_s, [](Ref ref) -> std::shared_ptr<AppSettings> {
        auto store = ref.watch(preferencesStoreProvider);
        // A null store gives null settings, never an AppSettings around nothing.
        return store ? std::make_shared<AppSettings>(std::move(store)) : nullptr;
    });

} // namespace kv
