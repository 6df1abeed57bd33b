#pragma once

// The kinds of journal line a transaction filter asks for, from the two-step choice of the
// type filter panels (a group, then a type inside it) or from a history section.

#include "models/enums.h"
#include "models/trans_type.h"

#include <QList>

namespace kv {

// The kinds of a group and a type; empty for ALL (no restriction).
QList<TransType> transTypesForFilter(MainFilterType main, SubFilterType sub);
// The kinds of a history section, as its group with the type ALL.
QList<TransType> transTypesForFilter(TabTransList section);
// The types offered inside a group, ALL first.
QList<SubFilterType> subFilterTypesOf(MainFilterType main);

} // namespace kv
