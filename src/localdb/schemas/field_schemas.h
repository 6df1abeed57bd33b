#pragma once

// The collections of cheques, income and expense documents, instalment plans, visits and
// tracking points.

#include "localdb/schema.h"
#include "models/cheque.h"
#include "models/inout.h"
#include "models/instalment.h"
#include "models/visit.h"

namespace kv {

const CollectionSchema<ChequeRec> &chequeRecSchema();
const CollectionSchema<ChequePay> &chequePaySchema();
const CollectionSchema<InOut> &inOutSchema();
const CollectionSchema<Instalment> &instalmentSchema();
const CollectionSchema<Visit> &visitSchema();
const CollectionSchema<Tracking> &trackingSchema();

const EmbeddedSchema<MapPosition> &posSchema();

} // namespace kv
