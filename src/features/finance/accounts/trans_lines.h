#pragma once

// The filters of journal-line lists the money screens open: the lines of one document.

#include "models/list_filters.h"
#include "models/trans_type.h"

namespace kv {

// The lines of one document: its kind alone and its id, no coding bounds, the other fields at
// their defaults.
TransListFilter transFilterForReference(TransType kind, qint64 referenceId);

} // namespace kv
