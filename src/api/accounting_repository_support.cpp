/*
 * Answers the routing questions of the accounting repositories from the work mode, the connection
 * state and the settings, read afresh on each call, so a change counts from the next call on.
 */
#include "api/accounting_repository_support.h"

#include "api/api_environment.h"
#include "api/error_decoding.h"
#include "core/app_settings.h"
#include "localdb/local_database.h"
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

bool isLocalOnly(qint64 id, SyncFlag flag)
{
    // The comparison is strict: localIdBase itself is not a local id, localIdBase + 1 is.
    return flag == SyncFlag::Added || id > localIdBase;
}

QString connectionMessage()
{
    return translateErrorKey(QStringLiteral("No internet connection"));
}

} // namespace kv
