#pragma once

#include "core/app_settings.h"
#include "platform/state/providers.h"

#include <memory>

namespace kv {

// The preferences store of the run. It has no value of its own: start-up overrides it with
// the store it loaded; read without that override it fails and gives null.
extern const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider;

// A settings object over the store of preferencesStoreProvider; null when that failed.
extern const Provider<std::shared_ptr<AppSettings>> appSettingsProvider;

} // namespace kv
