#pragma once

// The arithmetic of an invoice: a line's discount, sum, visitor share and profit, the
// pricing of a new line, and the invoice's discount, tax, visitor amount, profit and
// currency. Pure over the records; what the settings decide comes in as InvoiceRules.

#include "models/enums.h"
#include "models/order.h"

#include <optional>

namespace kv {

// What the invoice arithmetic takes from the settings loaded at sign-in.
struct InvoiceRules
{
    // Server setting visitorCommissionMode: productCommission takes each product's percent.
    VisitorCommissionMode commissionMode = VisitorCommissionMode::non;
    // More than one currency in use: new lines are priced in the invoice's currency.
    bool multiCurrency = false;
    // Server setting factorVisitorByCustomerVisitor: an invoice takes its customer's visitor.
    bool visitorByCustomer = false;
};

// ---- A line's quantity block ----

// Stores the percent; a positive one derives `discount` from quantity × per, one going back to
// 0 clears it, any other keeps the typed amount.
void setItemDiscountPercent(ProductQuantity &q, double percent);
// Recomputes discount (from a positive percent), sum, visitorPrice and profit. buyPrice is
// the cost of one line unit, so the profit is gross − quantity × buyPrice − discount.
void recalcItemRow(ProductQuantity &q);
void setItemDiscountPercentAndRecalc(ProductQuantity &q, double percent);
// A new positive amount wins over the percent; the stored amount again keeps it.
void setItemDiscount(ProductQuantity &q, double amount);
void setItemPer(ProductQuantity &q, double per);
void setLineQuantity(ProductQuantity &q, double quantity);

// ---- Lines of an invoice ----

// Buy and RevertBuy lines are priced at their cost.
bool isPurchasePricedType(TransType type);

// The cost of one unit of `unitRatio` base units of the product, in the invoice's currency:
// lastPurchasePrice × unitRatio, converted from the product's buy currency when several
// currencies are in use. None, with the reason, when a rate it needs is missing.
std::optional<double> orderLineCost(const Product &product, double unitRatio, const Order &order,
                                    const InvoiceRules &rules, QString *error = nullptr);

// A new line of `quantity` of the product (in `unit` when given), priced for the invoice:
// purchases at their cost, other types at the customer's price type, converted into the
// invoice's currency. A given price is the unit price as it stands; on a purchase it is also
// the cost, on any other type the cost stays the product's. None, with the reason, when a
// rate the pricing needs is missing.
std::optional<OrderItem> newOrderLine(const Order &order, const Product &product, double quantity,
                                      std::optional<double> price = std::nullopt,
                                      const std::optional<ProductUnit> &unit = std::nullopt,
                                      const InvoiceRules &rules = {}, QString *error = nullptr);

// Appends the line at the end with the next row; false, and nothing changed, when its
// quantity is not above 0. In productCommission mode the line takes its product's percent.
bool appendOrderLine(Order &order, OrderItem line, const InvoiceRules &rules);
// Writes the line back over the line of the same key (a quantity not above 0 becomes 1);
// false, and nothing changed, when the invoice has no line of that key.
bool replaceOrderLine(Order &order, OrderItem line);

// Sets every line's cost anew from its product (a type change), then recomputes the line.
// False, with the reason and nothing changed, when a rate is missing.
bool resetOrderLineCosts(Order &order, const InvoiceRules &rules, QString *error = nullptr);

// ---- Invoice totals ----

double orderRealSum(const Order &o);
double orderRemainAmount(const Order &o);
double orderProfitSum(const Order &o);
// Σ line sum × the product's own visitorPercent / 100.
double orderProductCommission(const Order &o);

// A copy with sumPrice, discount, tax, visitorAmount, realsum, remainAmount and profit
// recomputed and `change` set; a positive percent decides its amount.
Order recalcOrderTotals(const Order &o, const InvoiceRules &rules);

// The invoice with a new tax (amount, percent), recomputed; switching a percent off clears
// the amount it had derived.
Order orderWithTax(const Order &o, double amount, double percent, const InvoiceRules &rules);
// The same rule over the invoice discount.
Order orderWithDiscount(const Order &o, double amount, double percent, const InvoiceRules &rules);
Order orderWithReceived(const Order &o, double amount, const InvoiceRules &rules);
// The invoice for another customer; with visitorByCustomer, the customer's own visitor and
// percent come with it, the amount over the invoice's sum and discount as they stand.
Order orderWithCustomer(const Order &o, const Customer &customer, const InvoiceRules &rules);

// A ratio pair converts an amount of its currency into the default one by × M ÷ D; both
// must be above 0 and finite.
bool isUsableRatioPair(double m, double d);

// Converts every line's per and buyPrice from the pair (m0, d0) to the invoice's own pair
// and recomputes it. False, and nothing changed, when either pair is not usable.
bool convertOrderItemsCurrency(Order &order, double m0, double d0);

// The invoice moved into another currency with the pair (m1, d1): the lines and the
// invoice's own amounts (discount, tax, received, visitor amount) converted with the same
// pair, then recomputed. None, with the reason, when either pair is not usable.
std::optional<Order> orderInCurrency(const Order &o, qint64 currencyId, double m1, double d1,
                                     const InvoiceRules &rules, QString *error = nullptr);

} // namespace kv
