#pragma once

// What one invoice or invoice line shows in the order reports: its grid row (which value sits
// under which column key; numbers stay numbers, the columns format them) and its card (the
// texts as the card writes them, in the profile's digits).

#include "models/order.h"
#include "widgets/data_grid.h"

namespace kv {

// Keyed by the order id; profit above 0 under "profit", below 0 under "loss", 0 elsewhere.
GridRowData buildOrderGridRow(const Order &order);
// Keyed by the line id; the cells of the line's order are empty when it carries none.
GridRowData buildOrderItemGridRow(const OrderItem &item);

// The card of an order in the orders report.
struct OrderCardRow
{
    qint64 orderId = 0;
    QString kind; // the kind's name
    QString number; // "#" and the id
    QString date; // date and time
    QString customer;
    QString status;
    QString realSum;
    QString received;
    QString remain;
};
OrderCardRow buildOrderCardRow(const Order &order);

// The card of an order line in the order-lines report; no order: its cells are empty and the
// card's commands do nothing.
struct OrderItemCardRow
{
    std::optional<qint64> orderId;
    QString date;
    QString kindAndStatus; // the kind's name, ": ", the status's name
    QString orderNumber;
    QString product;
    QString productNumber; // "#" and the product's id
    QString count;
    QString per;
    bool perAtLoss = false; // the price is shown red: the line lost money
};
OrderItemCardRow buildOrderItemCardRow(const OrderItem &item);

} // namespace kv
