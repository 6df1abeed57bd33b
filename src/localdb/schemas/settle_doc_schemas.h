#pragma once

// The journal documents and the settlements kept locally: the Doc collection with its lines,
// the Settle collection with its settlement lines (SettleItem, embedded).

#include "localdb/schema.h"
#include "models/account_doc.h"
#include "models/settle.h"

namespace kv {

const CollectionSchema<Doc> &docSchema();
const CollectionSchema<Settle> &settleSchema();
const EmbeddedSchema<SettleItem> &settleItemSchema();

} // namespace kv
