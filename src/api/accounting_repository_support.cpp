#include "api/accounting_repository_support.h"

#include "api/api_environment.h"
#include "api/error_decoding.h"
#include "core/app_settings.h"
#include "models/connection_state.h"

namespace kv {

bool inOfflineMode()
{
    return currentWorkMode() == WorkMode::Offline;
}

bool usesServer()
{
    return connectionState().serverReachable.value() && !inOfflineMode();
}

bool mirrorsAnswers()
{
    return connectionState().currentSyncState == SyncState::ONLINE
        && currentWorkMode() != WorkMode::Online;
}

bool queueMode()
{
    return settingValues().ordersQueue;
}

void flipSyncTrigger()
{
    ObservableBool &trigger = connectionState().syncTrigger;
    trigger.setValue(!trigger.value());
}

QString connectionMessage()
{
    return translateErrorKey(QStringLiteral("No internet connection"));
}

} // namespace kv
