/*
 * Works out invoice amounts on two levels. Line functions change a ProductQuantity in place and
 * bring its derived fields up to date in recalcItemRow; functions over the whole invoice return a
 * changed copy of the Order, most of them through recalcOrderTotals. The totals add up the sum and
 * profit stored in the lines, so a line must be recalculated before the invoice is. Appending,
 * replacing, re-costing or converting lines changes the Order in place without touching its
 * totals; the caller runs recalcOrderTotals afterwards.
 */
#include "models/invoice_math.h"

#include "core/number_format.h"
#include "models/market.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// A currency id of 0 is the default currency.
std::optional<qint64> currencyOrDefault(qint64 id)
{
    return id == 0 ? std::nullopt : std::optional<qint64>(id);
}

// An id of 0 and the default currency's real id count as equal: with default 3, the pair 0 and 3
// is the same currency, 0 and 5 is not.
bool sameCurrency(qint64 a, qint64 b)
{
    const qint64 base = defaultCurrencyId();
    return (a == 0 ? base : a) == (b == 0 ? base : b);
}

// Returns an empty double so a pricing function can pass it straight on; orderInCurrency uses it
// just for the message.
std::optional<double> fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// The sale price of a line before currency conversion, by the customer's price type.
double salePriceFor(const Product &product, const std::optional<ProductUnit> &unit,
                    std::optional<qint64> priceType)
{
    // No price type, or a number other than 2 and 4, gets the first sale price. A unit's own price
    // is taken as it stands, not multiplied by its ratio.
    switch (priceType.value_or(0)) {
    case 2:
        return unit ? unit->salePrice2 : product.priceBack;
    case 4:
        return unit ? unit->salePrice3 : product.priceWholesale;
    default:
        return unit ? unit->salePrice : product.price;
    }
}

} // namespace

// ---- A line's quantity block ----

void setItemDiscountPercent(ProductQuantity &q, double percent)
{
    // Compared before the new percent is stored, since the old one tells a derived discount from a
    // typed one. 4 × 50 at 10 % gives 20, and going to 0 % clears it; a typed 15 at 0 % stays 15.
    const bool backToZero = percent == 0 && q.discountPercent > 0;
    q.discountPercent = percent;
    if (backToZero)
        q.discount = 0;
    else if (percent > 0)
        q.discount = percent * (q.quantity * q.per) / 100;
}

void recalcItemRow(ProductQuantity &q)
{
    // The discount comes first because the three amounts below subtract it. 3 × 100 at 10 %,
    // visitor 5 %, buyPrice 70: discount 30, sum 270, visitorPrice 13.5, profit 300 − 210 − 30 =
    // 60.
    setItemDiscountPercent(q, q.discountPercent);
    const double gross = q.per * q.quantity;
    q.sum = gross - q.discount;
    q.visitorPrice = (gross - q.discount) * q.visitorPercent / 100;
    q.profit = gross - q.quantity * q.buyPrice - q.discount;
}

void setItemDiscountPercentAndRecalc(ProductQuantity &q, double percent)
{
    // Needed although recalcItemRow calls the same setter: writing the field directly would hide a
    // change to 0, and the old derived discount would stay.
    setItemDiscountPercent(q, percent);
    recalcItemRow(q);
}

void setItemDiscount(ProductQuantity &q, double amount)
{
    // The percent has to go before the recalculation, which would otherwise derive the discount
    // again over the typed amount. With 20 derived from 10 %, typing 25 leaves percent 0 and
    // discount 25.
    if ((amount == 0 && q.discount > 0) || (amount > 0 && amount != q.discount))
        q.discountPercent = 0;
    q.discount = amount;
    recalcItemRow(q);
}

// A positive percent makes the discount follow the new price; a typed discount stays the same
// amount.
void setItemPer(ProductQuantity &q, double per)
{
    q.per = per;
    recalcItemRow(q);
}

void setLineQuantity(ProductQuantity &q, double quantity)
{
    q.quantity = quantity;
    recalcItemRow(q);
}

// ---- Lines of an invoice ----

bool isPurchasePricedType(TransType type)
{
    return type == TransType::Buy || type == TransType::RevertBuy;
}

std::optional<double> orderLineCost(const Product &p, double unitRatio, const Order &order,
                                    const InvoiceRules &rules, QString *error)
{
    // With a single currency no rate is read, so this path cannot fail.
    if (!rules.multiCurrency)
        return p.lastPurchasePrice * unitRatio;
    double m = p.lastPurchasePrice;
    if (!sameCurrency(order.currencyRef, p.buyCurrencyRef)) {
        // The cost kept with the product's own rate, taken into the default currency first.
        if (!isUsableRatioPair(p.curPriceRatioM, p.curPriceRatioD))
            return fail(error, u"the purchase rate of product %1 is not above 0"_s.arg(p.id));
        // A cost of 10 with the pair 1500 ÷ 1 becomes 15000 in the default currency;
        // convertCurrency then takes it to the invoice's currency with the invoice's pair.
        const double inDefault = p.lastPurchasePrice * p.curPriceRatioM / p.curPriceRatioD;
        const std::optional<double> converted
            = convertCurrency(std::nullopt, currencyOrDefault(order.currencyRef), inDefault,
                              order.currencyRatioM, order.currencyRatioD, error);
        if (!converted)
            return std::nullopt;
        m = *converted;
    }
    // m is the cost of one base unit, so a unit of ratio 12 at cost 2 costs 24.
    return unitRatio * m;
}

std::optional<OrderItem> newOrderLine(const Order &order, const Product &product, double quantity,
                                      std::optional<double> price,
                                      const std::optional<ProductUnit> &unit,
                                      const InvoiceRules &rules, QString *error)
{
    const bool purchase = isPurchasePricedType(order.type);
    const double ratio = unit ? unit->ratio : 1.0;
    const double listed = salePriceFor(product, unit, order.customer.priceType);
    const double sale = price.value_or(listed);

    double cost = 0;
    if (purchase && price) {
        cost = *price;
    } else {
        // Also runs for a sale with a given price, because the line's profit needs the cost; a
        // missing purchase rate therefore refuses that line too.
        const std::optional<double> c = orderLineCost(product, ratio, order, rules, error);
        if (!c)
            return std::nullopt;
        cost = *c;
    }

    double per = purchase ? cost : sale;
    // Just the listed price is converted. A given price is already in the invoice's currency, and
    // a purchase cost was converted by orderLineCost.
    if (!purchase && !price && rules.multiCurrency) {
        const std::optional<double> converted = convertCurrency(
            currencyOrDefault(product.sellCurrencyRef), currencyOrDefault(order.currencyRef),
            listed, order.currencyRatioM, order.currencyRatioD, error);
        if (!converted)
            return std::nullopt;
        per = *converted;
    }

    ProductQuantity q;
    q.quantity = quantity;
    q.per = per;
    // Only the plain sum is set here; visitorPrice and profit wait for recalcItemRow, which
    // appendOrderLine calls.
    q.sum = per * quantity;
    q.unitName = unit ? unit->name : product.unitName;
    q.unitRatio = ratio;
    q.buyPrice = cost;
    q.sellPrice = order.type == TransType::Buy ? 0.0 : sale;

    OrderItem line;
    line.id = 0;
    line.key = UniqueKey2::create();
    line.product = product;
    line.productRef = product.id;
    line.type = order.type;
    // Provisional, as the order is not changed here; appendOrderLine numbers the row again when
    // the line really goes in.
    line.row = order.items.size() + 1;
    line.productQuantity = q;
    return line;
}

bool appendOrderLine(Order &order, OrderItem line, const InvoiceRules &rules)
{
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with 0 and negative quantities.
    if (!(line.productQuantity.quantity > 0))
        return false;
    // Must precede the recalculation, which derives visitorPrice from this percent.
    if (rules.commissionMode == VisitorCommissionMode::productCommission)
        line.productQuantity.visitorPercent = line.product.visitorPercent;
    recalcItemRow(line.productQuantity);
    line.row = order.items.size() + 1;
    order.items.append(std::move(line));
    return true;
}

bool replaceOrderLine(Order &order, OrderItem line)
{
    for (OrderItem &held : order.items) {
        if (held.key != line.key)
            continue;
        // A quantity that is no number would make every total no number: it becomes 1 too.
        if (!(line.productQuantity.quantity > 0))
            line.productQuantity.quantity = 1;
        recalcItemRow(line.productQuantity);
        held = std::move(line);
        return true;
    }
    return false;
}

bool resetOrderLineCosts(Order &order, const InvoiceRules &rules, QString *error)
{
    // All costs are worked out before a line is written, so a rate missing on the last line leaves
    // the first ones untouched.
    QList<double> costs;
    costs.reserve(order.items.size());
    for (const OrderItem &line : std::as_const(order.items)) {
        const std::optional<double> cost
            = orderLineCost(line.product, line.productQuantity.unitRatio, order, rules, error);
        if (!cost)
            return false;
        costs.append(*cost);
    }
    for (qsizetype i = 0; i < order.items.size(); ++i) {
        ProductQuantity &q = order.items[i].productQuantity;
        // The price per unit stays; the new cost shows up in the line's profit.
        q.buyPrice = costs[i];
        recalcItemRow(q);
    }
    return true;
}

// ---- Invoice totals ----

double orderRealSum(const Order &o)
{
    // Adds up the lines as they are now instead of trusting the stored sumPrice.
    return sumOrderItems(o) - o.discount + o.tax;
}

double orderRemainAmount(const Order &o)
{
    return sumOrderItems(o) - o.discount + o.tax - o.recAmount;
}

double orderProfitSum(const Order &o)
{
    double profit = 0;
    for (const OrderItem &line : o.items)
        profit += line.productQuantity.profit;
    // Tax is no part of the profit: line profits of 100, discount 10 and visitor amount 5 leave
    // 85.
    return profit - o.discount - o.visitorAmount;
}

double orderProductCommission(const Order &o)
{
    double commission = 0;
    for (const OrderItem &line : o.items)
        commission += line.productQuantity.sum * line.product.visitorPercent / 100;
    return commission;
}

Order recalcOrderTotals(const Order &o, const InvoiceRules &rules)
{
    // The order matters: the discount is taken from the sum, the tax from what is left. Sum 1000,
    // discount 10 % and tax 5 % give d 100, net 900, t 45, realsum 945; with 500 received, 445
    // remains.
    const double a = sumOrderItems(o);
    const double d = o.discountPercent > 0 ? o.discountPercent * a / 100 : o.discount;
    const double net = a - d;
    const double t = o.taxPercent > 0 ? o.taxPercent * net / 100 : o.tax;
    double v = 0;
    // Without a visitor the commission is 0, even if a percent or amount is still stored.
    if (o.visitorRef != 0) {
        if (rules.commissionMode == VisitorCommissionMode::productCommission)
            v = orderProductCommission(o);
        else
            v = o.visitorPercent > 0 ? o.visitorPercent * net / 100 : o.visitorAmount;
    }
    double lineProfit = 0;
    for (const OrderItem &line : o.items)
        lineProfit += line.productQuantity.profit;

    OrderChanges c;
    c.sumPrice = a;
    c.discount = d;
    c.tax = t;
    c.visitorAmount = v;
    c.realsum = net + t;
    c.remainAmount = net + t - o.recAmount;
    c.profit = lineProfit - d - v;
    c.change = true;
    return orderCopyWith(o, c);
}

namespace {
// A percent switched off clears the amount it had derived; NaN counts as switched on.
double amountAfterPercent(double storedPercent, double amount, double percent)
{
    return storedPercent != 0 && percent == 0 ? 0.0 : amount;
}
} // namespace

Order orderWithTax(const Order &o, double amount, double percent, const InvoiceRules &rules)
{
    OrderChanges c;
    // Reads the old percent from o, before the copy replaces it. Going from 5 % to 0 % drops
    // whatever amount was passed in; when it was 0 % already, the amount stands.
    c.tax = amountAfterPercent(o.taxPercent, amount, percent);
    c.taxPercent = percent;
    return recalcOrderTotals(orderCopyWith(o, c), rules);
}

Order orderWithDiscount(const Order &o, double amount, double percent, const InvoiceRules &rules)
{
    OrderChanges c;
    c.discount = amountAfterPercent(o.discountPercent, amount, percent);
    c.discountPercent = percent;
    return recalcOrderTotals(orderCopyWith(o, c), rules);
}

Order orderWithReceived(const Order &o, double amount, const InvoiceRules &rules)
{
    OrderChanges c;
    c.recAmount = amount;
    return recalcOrderTotals(orderCopyWith(o, c), rules);
}

Order orderWithCustomer(const Order &o, const Customer &customer, const InvoiceRules &rules)
{
    OrderChanges c;
    c.customer = customer;
    c.customerRef = customer.id;
    c.change = true;
    // A customer without a visitor leaves the invoice's present visitor in place.
    if (rules.visitorByCustomer && customer.visitorRef > 0) {
        const QString name = customer.visitorName.isEmpty()
            ? u"Visitor %1"_s.arg(customer.visitorRef)
            : customer.visitorName;
        c.Visitor = createCustomer({.id = customer.visitorRef, .name = name});
        c.visitorPercent = customer.visitorPercent;
        c.visitorAmount = (o.sumPrice - o.discount) * customer.visitorPercent / 100;
    }
    return orderCopyWith(o, c);
}

bool isUsableRatioPair(double m, double d)
{
    // The quotient is tested as well because two finite numbers can still overflow, as 1e300 ÷
    // 1e-300 does.
    return m > 0 && d > 0 && std::isfinite(m) && std::isfinite(d) && std::isfinite(m / d);
}

namespace {
// Left to right, as every amount of the invoice is converted.
double convertByPairs(double x, double m0, double d0, double m1, double d1)
{
    // The first pair leads into the default currency, the second out of it: 10 from 1500 ÷ 1 to
    // 1000 ÷ 1 is 15.
    return x * m0 / d0 / m1 * d1;
}
} // namespace

// The order must already carry its new pair; m0 and d0 are the pair its lines are still priced in.
bool convertOrderItemsCurrency(Order &order, double m0, double d0)
{
    const double m1 = order.currencyRatioM;
    const double d1 = order.currencyRatioD;
    if (!isUsableRatioPair(m0, d0) || !isUsableRatioPair(m1, d1))
        return false;
    for (OrderItem &line : order.items) {
        ProductQuantity &q = line.productQuantity;
        q.buyPrice = convertByPairs(q.buyPrice, m0, d0, m1, d1);
        q.per = convertByPairs(q.per, m0, d0, m1, d1);
        recalcItemRow(q);
    }
    return true;
}

std::optional<Order> orderInCurrency(const Order &o, qint64 currencyId, double m1, double d1,
                                     const InvoiceRules &rules, QString *error)
{
    const double m0 = o.currencyRatioM;
    const double d0 = o.currencyRatioD;
    // Both pairs are checked up front, so the line conversion below cannot refuse and its result
    // need not be read.
    if (!isUsableRatioPair(m0, d0) || !isUsableRatioPair(m1, d1)) {
        fail(error, u"the rate of currency %1 or of the invoice is not above 0"_s.arg(currencyId));
        return std::nullopt;
    }
    OrderChanges c;
    c.currencyRef = currencyId;
    c.currencyName = currencyTable().nameOf(currencyId);
    c.currencyRatioM = m1;
    c.currencyRatioD = d1;
    // Amounts a positive percent decides are derived again by the recalculation.
    c.discount = convertByPairs(o.discount, m0, d0, m1, d1);
    c.tax = convertByPairs(o.tax, m0, d0, m1, d1);
    c.recAmount = convertByPairs(o.recAmount, m0, d0, m1, d1);
    c.visitorAmount = convertByPairs(o.visitorAmount, m0, d0, m1, d1);
    // The copy takes the new pair first, since convertOrderItemsCurrency reads its target from the
    // order. The totals come last, from the converted lines.
    Order n = orderCopyWith(o, c);
    convertOrderItemsCurrency(n, m0, d0);
    return recalcOrderTotals(n, rules);
}

} // namespace kv
