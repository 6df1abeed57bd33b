#pragma once

#include "models/enums.h"
#include "platform/state/observable_bool.h"

namespace kv {

// The process-wide connection state, shared by every repository.
struct ConnectionState
{
    ObservableBool serverReachable {true};
    ObservableBool socketConnected {true};
    ObservableBool offlineFlag {false};
    // Flipped by the order and document queue to start the synchronisation.
    ObservableBool syncTrigger {false};
    SyncState currentSyncState = SyncState::ONLINE;
};

ConnectionState &connectionState();

} // namespace kv
