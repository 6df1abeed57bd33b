#pragma once

// The names of the roles in the interface language, for the screens that show or choose one.

#include "models/enums.h"

#include <QList>
#include <QString>
#include <utility>

namespace kv {

// The display name of a role in the current language.
QString roleDisplayName(AppRoles role);
// The nine roles in display order with their names in the interface language.
QList<std::pair<AppRoles, QString>> roleNames();

} // namespace kv
