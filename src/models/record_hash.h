#pragma once

// Hash codes of the records that compare by a list of deciding fields: each is computed from
// those fields alone (or fewer of them), so records that compare equal hash equal and the
// records can be keys of QHash and QSet. Include this where a record is hashed.

#include "core/date_time.h"
#include "models/account_doc.h"
#include "models/cash_bank.h"
#include "models/chat.h"
#include "models/cheque.h"
#include "models/customer.h"
#include "models/imagex.h"
#include "models/inout.h"
#include "models/itemgroup.h"
#include "models/market.h"
#include "models/order.h"
#include "models/product.h"
#include "models/settle.h"
#include "models/statistics.h"
#include "models/user.h"
#include "models/visit.h"

#include <QHashFunctions>
#include <optional>
#include <type_traits>

namespace kv {

size_t qHash(const Access &r, size_t seed = 0);
size_t qHash(const Coding &r, size_t seed = 0);
size_t qHash(const SettleItem &r, size_t seed = 0);
size_t qHash(const BankAccount &r, size_t seed = 0);
size_t qHash(const ChequePay &r, size_t seed = 0);
size_t qHash(const ChequeRec &r, size_t seed = 0);
size_t qHash(const Cash &r, size_t seed = 0);
size_t qHash(const CashBox &r, size_t seed = 0);
size_t qHash(const Chat &r, size_t seed = 0);
size_t qHash(const InOut &r, size_t seed = 0);
size_t qHash(const Market &r, size_t seed = 0);
size_t qHash(const Order &r, size_t seed = 0);
size_t qHash(const OrderItem &r, size_t seed = 0);
size_t qHash(const Place &r, size_t seed = 0);
size_t qHash(const ProductUnit &r, size_t seed = 0);
size_t qHash(const Tracking &r, size_t seed = 0);
size_t qHash(const Visit &r, size_t seed = 0);
size_t qHash(const Attribute &r, size_t seed = 0);
size_t qHash(const HashTag &r, size_t seed = 0);
size_t qHash(const StatisticsItem &r, size_t seed = 0);
size_t qHash(const MediaFile &r, size_t seed = 0);
size_t qHash(const Setting &r, size_t seed = 0);

} // namespace kv
