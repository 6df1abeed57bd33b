// Written out from the order schema's property list: the raw floor's binding of a stored order,
// column by column; `items` is the lines' array as the caller made it.
#pragma once

#include "localdb/schemas/sales_schemas.h"
#include "raw_sqlite.h"

namespace kv::bench {

// Counts the properties bound at positions 1 to 40; the statement has one more parameter after
// them.
inline constexpr int orderProperties = 40;

// SQLite numbers parameters from 1, and each position here must agree with the column order of the
// prepared statement: a property added in the middle shifts all later numbers. The function only
// binds; running and resetting the statement is left to the caller.
inline void bindOrder(sqlite3_stmt *s, const Order &o, const QJsonArray &items)
{
    sqlite3_bind_int64(s, 1, o.id);
    // Stored as whole microseconds since the epoch, so one second is 1000000.
    sqlite3_bind_int64(s, 2, o.date.toUSecsSinceEpoch());
    sqlite3_bind_int64(s, 3, o.customerRef);
    // Nested records are written as JSON through their own schema, one column each.
    bindJson(s, 4, customerSchema().serialize(o.customer));
    bindJson(s, 5, itemgroupSchema().serialize(o.orderStatus));
    sqlite3_bind_int(s, 6, int(o.type));
    bindJson(s, 7, orderInfoSchema().serialize(o.info));
    bindOptDate(s, 8, o.settlementDate);
    sqlite3_bind_double(s, 9, o.sumPrice);
    sqlite3_bind_double(s, 10, o.tax);
    sqlite3_bind_double(s, 11, o.taxPercent);
    sqlite3_bind_double(s, 12, o.discount);
    sqlite3_bind_double(s, 13, o.discountPercent);
    sqlite3_bind_double(s, 14, o.profit);
    sqlite3_bind_double(s, 15, o.realsum);
    sqlite3_bind_double(s, 16, o.recAmount);
    sqlite3_bind_double(s, 17, o.remainAmount);
    bindJson(s, 18, customerSchema().serialize(o.Visitor));
    sqlite3_bind_int64(s, 19, o.visitorRef);
    sqlite3_bind_int64(s, 20, o.ownerRef);
    sqlite3_bind_double(s, 21, o.visitorPercent);
    sqlite3_bind_double(s, 22, o.visitorAmount);
    sqlite3_bind_int64(s, 23, o.currencyRef);
    sqlite3_bind_int64(s, 24, o.docRef);
    bindText(s, 25, o.currencyName);
    sqlite3_bind_double(s, 26, o.currencyRatioM);
    sqlite3_bind_double(s, 27, o.currencyRatioD);
    bindText(s, 28, o.description);
    bindText(s, 29, o.idempotencyKey);
    bindJson(s, 30, items);
    sqlite3_bind_int64(s, 31, o.distributorRef);
    bindJson(s, 32, customerSchema().serialize(o.Distributor));
    sqlite3_bind_int(s, 33, int(o.syncFlag));
    // A missing transID is stored as the absentLong value, not as NULL.
    sqlite3_bind_int64(s, 34, o.transID.value_or(absentLong));
    // SQLite has no boolean type, so flags go in as 1 or 0.
    sqlite3_bind_int(s, 35, o.change ? 1 : 0);
    sqlite3_bind_int64(s, 36, o.tempID);
    bindJson(s, 37, addressSchema().serialize(o.address()));
    sqlite3_bind_int(s, 38, o.allowNegative() ? 1 : 0);
    sqlite3_bind_int(s, 39, o.inc() ? 1 : 0);
    sqlite3_bind_int(s, 40, o.isCurrencyBase() ? 1 : 0);
    // Position orderProperties + 1.
    sqlite3_bind_null(s, 41); // stringify
}

} // namespace kv::bench
