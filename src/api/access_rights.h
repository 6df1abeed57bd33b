#pragma once

// Which actions each role may take on each document part: one process-wide table, the
// defaults until the server's rows of a sign-in replace its entries.

#include "models/enums.h"
#include "models/trans_type.h"
#include "models/user.h"

#include <QHash>
#include <QList>

namespace kv {


// The bits an act stands for: FULLOWNER is the four owner bits and Read (31), FULL the 28 low
// bits.
inline qint64 ActBits(Act act)
{
    return actValue(act);
}

using AccessRow = QHash<AppRoles, qint64>;
using AccessMap = QHash<TransType, AccessRow>;

// The 16 parts of the table with the rights every role has before the server says otherwise.
AccessMap defaultAccessMap();

// The process-wide table, made with the defaults at first use. The access editor changes
// single entries through it.
AccessMap &accessMap();
void initDefaultAccessMap();

// What a sign-in's load of the rows left: every right known, or none (a failed load, after
// which every table question is refused until the next load).
enum class AccessRightsState { Defaults, Loaded, Failed };
AccessRightsState accessRightsState();

// The defaults, then each row in order on its part and role. A row for a part outside the
// table, or for the role NON, is skipped and logged. Returns the number of rows applied.
int applyAccessRows(const QList<Access> &rows);
// Every entry of the table refused: what a failed load leaves is not known.
void denyAllAccess();

bool isAdminOrManager();
bool isAdmin();

// Whether the current user may take the act on the part. ADMIN and MANAGER pass every
// question without adminOnly, ADMIN every question with it; otherwise the table decides: the
// entry of the part and the user's role must hold every bit of the act. A part or role
// without an entry is refused.
bool hasAccess(TransType part, Act act, bool adminOnly = false);

} // namespace kv
