#pragma once

#include "models/enum_names.h"

namespace kv {

// Offline operation.
enum class WorkMode { Both, Offline, Online };
KV_ENUM_NAMES(WorkMode, u"Both", u"Offline", u"Online");

enum class SyncState { OFFLINE, ONLINE, SYNCING };
KV_ENUM_NAMES(SyncState, u"OFFLINE", u"ONLINE", u"SYNCING");

enum class SyncFlag { NON, Added, Updated, Deleted };
KV_ENUM_NAMES(SyncFlag, u"NON", u"Added", u"Updated", u"Deleted");

// What a call did or what the screen should do next.
enum class ActionType { NON, ADD, DEL, UPDATE, GET, SHARE, NEW, EDIT, MENU, REFRESH, FOCUSE, LOAD };
KV_ENUM_NAMES(ActionType, u"NON", u"ADD", u"DEL", u"UPDATE", u"GET", u"SHARE", u"NEW", u"EDIT",
              u"MENU", u"REFRESH", u"FOCUSE", u"LOAD");

enum class SourceType { NON, List2, Settle };
KV_ENUM_NAMES(SourceType, u"NON", u"List2", u"Settle");

} // namespace kv
