/*
 * Decides where a repository call goes, from one snapshot of mode, connection and sync state and
 * from the rule of the record kind. readRoad and writeRoad only answer from their arguments;
 * ruleRead and ruleWrite take the snapshot, run the chosen path and turn Refused into the
 * connection text. flipSyncTrigger is called after a queued create was stored.
 */
#include "api/repository_rule.h"

#include "api/api_environment.h"

using namespace Qt::StringLiterals;

namespace kv {

CallState CallState::now()
{
    return {currentWorkMode(), connectionState().serverReachable.value(),
            connectionState().currentSyncState};
}

Road readRoad(const CallState &state, const ReadRule &rule)
{
    if (rule.localOnly || state.mode == WorkMode::Offline || !state.connected
        || isLocalId(rule.id))
        return Road::Local;
    if (rule.localInBoth && state.mode == WorkMode::Both)
        return Road::Local;
    return Road::Server;
}

Road writeRoad(const CallState &state, const WriteRule &rule, qint64 recordId)
{
    const bool offline = state.mode == WorkMode::Offline || !state.connected;
    if (offline) {
        if (rule.offline == OfflineChanges::Refused)
            return Road::Refused;
        // Skipped in Offline mode: a customer change is then kept, but refused when Both mode
        // loses its connection.
        if (state.mode != WorkMode::Offline && rule.refuseWhenUnreachable)
            return Road::Refused;
        return Road::Local;
    }
    // `queued` counts only for a Pushed kind; a Refused kind still goes to the server.
    if (isLocalId(recordId) || (rule.queued && rule.offline == OfflineChanges::Pushed))
        return Road::Local;
    return Road::Server;
}

Tr connectionRefusalText()
{
    return Tr {u"هێڵی ئینتەرنێت بپشکنە!"_s, u"ارتباط اینترنت را چک کنید!"_s,
               u"check Internet connection !"_s};
}

namespace detail {

void flipSyncTrigger()
{
    // Toggled, not set to true, so that each call changes the value.
    ObservableBool &trigger = connectionState().syncTrigger;
    trigger.setValue(!trigger.value());
}

} // namespace detail

} // namespace kv
