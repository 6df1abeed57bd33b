/*
 * Turns one order or order line into what a report shows of it: a grid row of cells under column
 * keys, or a card of finished texts. The grid builders leave numbers as numbers and store dates
 * and kind names as text, while the card builders pass amounts, ids, counts and dates through
 * shown, which writes them in the current profile's digits. A signed profit is split by gain and
 * lossOf into two grid cells. The profile is read while a card is built, so a card kept across a
 * language change still has the earlier digits.
 */
#include "features/invoices/lists/order_rows.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "models/trans_type.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

double gain(double profit)
{
    return profit > 0 ? profit : 0.0;
}

// The loss keeps its minus sign: a profit of -50 gives 0 from gain and -50 here, so the two cells
// of a row add up to the signed profit.
double lossOf(double profit)
{
    return profit < 0 ? profit : 0.0;
}

QString shown(const QString &text)
{
    return toLocalDigits(currentProfile(), text);
}

// The symbol is left out, and the digits are converted last, on the finished text.
QString amount(double value)
{
    AmountOptions plain;
    plain.symbol = false;
    return shown(formatAmount(value, plain));
}

} // namespace

// The keys are looked up by column field, so a renamed key leaves its column blank in a printout.
// An absent settlement date, payment method or delivery method becomes an empty text, not a
// missing cell.
GridRowData buildOrderGridRow(const Order &o)
{
    return {
        {u""_s, QString()},
        {u"id"_s, o.id},
        {u"date"_s, formatDateTime(o.date)},
        {u"customerId"_s, o.customer.id},
        {u"customerName"_s, o.customer.name},
        {u"orderStatus"_s, o.orderStatus.name},
        {u"type"_s, transTypeName(o.type)},
        {u"settlementDate"_s, o.settlementDate ? formatDateTime(*o.settlementDate) : QString()},
        {u"paymentMethod"_s, o.info.paymentMethod.value_or(QString())},
        {u"deliveryMethod"_s, o.info.deliveryMethod.value_or(QString())},
        {u"sumPrice"_s, o.sumPrice},
        {u"tax"_s, o.tax},
        {u"discount"_s, o.discount},
        {u"profit"_s, gain(o.profit)},
        {u"loss"_s, lossOf(o.profit)},
        {u"realsum"_s, o.realsum},
        {u"recAmount"_s, o.recAmount},
        {u"remainAmount"_s, o.remainAmount},
        {u"visitorRef"_s, o.visitorRef},
        {u"visitorName"_s, o.Visitor.name},
        {u"visitorAmount"_s, o.visitorAmount},
        {u"currencyName"_s, o.currencyName},
        {u"currencyRatioM"_s, o.currencyRatioM},
        {u"currencyRatioD"_s, o.currencyRatioD},
        {u"description"_s, o.description},
    };
}

// The line's own id is under "id" and its order's under "orderId".
GridRowData buildOrderItemGridRow(const OrderItem &item)
{
    const ProductQuantity &q = item.productQuantity;
    GridRowData row {
        {u""_s, QString()},
        {u"id"_s, item.id},
        {u"buyPrice"_s, q.buyPrice},
        {u"unitRatio"_s, q.unitRatio},
        {u"unitName"_s, q.unitName},
        {u"quantity"_s, q.quantity},
        {u"per"_s, q.per},
        {u"sum"_s, q.sum},
        {u"productRef"_s, item.product.id},
        {u"productName"_s, item.product.name},
        {u"productCode"_s, item.product.code},
        {u"profit"_s, gain(q.profit)},
        {u"loss"_s, lossOf(q.profit)},
        {u"discount"_s, q.discount},
        {u"description"_s, q.description},
    };
    // The same nine keys are filled one by one below. Keep both places in step, so that a row has
    // the same cells with or without an order.
    const QStringList orderCells {u"orderId"_s,     u"orderDate"_s,  u"orderCustomerId"_s,
                                  u"orderCustomerName"_s, u"orderStatus"_s, u"orderType"_s,
                                  u"visitorRef"_s,  u"visitorName"_s, u"visitorAmount"_s};
    if (!item.order) {
        for (const QString &key : orderCells)
            row.insert(key, QString());
        return row;
    }
    const Order &o = *item.order;
    row.insert(u"orderId"_s, o.id);
    row.insert(u"orderDate"_s, formatDateTime(o.date));
    row.insert(u"orderCustomerId"_s, o.customer.id);
    row.insert(u"orderCustomerName"_s, o.customer.name);
    row.insert(u"orderStatus"_s, o.orderStatus.name);
    row.insert(u"orderType"_s, transTypeName(o.type));
    row.insert(u"visitorRef"_s, o.visitorRef);
    row.insert(u"visitorName"_s, o.Visitor.name);
    row.insert(u"visitorAmount"_s, o.visitorAmount);
    return row;
}

OrderCardRow buildOrderCardRow(const Order &o)
{
    OrderCardRow card;
    card.orderId = o.id;
    card.kind = transTypeName(o.type);
    card.number = shown(u"#"_s + QString::number(o.id));
    card.date = shown(formatDateTime(o.date));
    card.customer = o.customer.name;
    card.status = o.orderStatus.name;
    card.realSum = amount(o.realsum);
    card.received = amount(o.recAmount);
    card.remain = amount(o.remainAmount);
    return card;
}

OrderItemCardRow buildOrderItemCardRow(const OrderItem &item)
{
    OrderItemCardRow card;
    const ProductQuantity &q = item.productQuantity;
    card.product = item.product.name;
    card.productNumber = shown(u"#"_s + QString::number(item.product.id));
    card.count = shown(formatNumber(q.quantity));
    card.per = amount(q.per);
    // A profit of exactly 0 does not count as a loss.
    card.perAtLoss = q.profit < 0;
    // Without an order, orderId stays unset and the date, kind and number stay empty.
    if (item.order) {
        const Order &o = *item.order;
        card.orderId = o.id;
        card.date = shown(formatDate(o.date));
        card.kindAndStatus = transTypeName(o.type) + u": "_s + o.orderStatus.name;
        card.orderNumber = shown(QString::number(o.id));
    }
    return card;
}

} // namespace kv
