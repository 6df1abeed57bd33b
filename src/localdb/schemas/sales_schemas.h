#pragma once

// The customers collection, the order collection and the records an order embeds: its
// customers, its info, its lines with their quantity blocks and keys.

#include "localdb/schema.h"
#include "models/customer.h"
#include "models/order.h"

namespace kv {

const CollectionSchema<Customer> &customersSchema();
const CollectionSchema<Order> &orderSchema();

const EmbeddedSchema<Customer> &customerSchema();
const EmbeddedSchema<OrderInfo> &orderInfoSchema();
const EmbeddedSchema<ProductQuantity> &productQuantitySchema();
const EmbeddedSchema<UniqueKey2> &uniqueKey2Schema();
const EmbeddedSchema<OrderItem> &orderItemSchema();

// What a reader puts in place of an absent customer of an order: whole numbers at the absent
// long, texts "", dates at the epoch, fractions NaN, inactive, no optional parts, the
// placeholder account and an address without fields.
Customer placeholderCustomer();
// The line a list slot without an object reads as.
OrderItem placeholderOrderItem();

} // namespace kv
