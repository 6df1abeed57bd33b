/*
 * Turns orders, journal lines and documents into the strings a printout shows. Two switches choose
 * the text for an information item or a table cell, and the receipt builders pair labels with
 * values. Balances are worked out from the creditor and debtor figures of a journal line and
 * worded as a positive amount with its side. Nothing is kept between calls; the tax rate is read
 * from the server settings whenever a cell needs it.
 */
#include "features/invoices/print/print_values.h"

#include "api/server_settings.h"
#include "core/date_format.h"
#include "core/number_format.h"
#include "core/texts.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString plain(double value)
{
    return formatAmount(value, {.symbol = false});
}

// Forbids the compact form, which plain leaves to formatAmount's default; used for the prices of a
// unit, where shortened digits would mislead.
QString plainFull(double value)
{
    return formatAmount(value, {.symbol = false, .allowCompact = false});
}

QString untoldWord()
{
    return Tr {u"بێحیساب"_s, u"بیحساب"_s, u"Untold"_s};
}

QString creditorWord()
{
    return Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s};
}

QString debtorWord()
{
    return Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s};
}

// The mobile number comes first and the landline stands in for it; with both empty the item prints
// empty.
QString phoneOf(const Customer &person)
{
    return person.mobile.isEmpty() ? person.tel : person.mobile;
}

// Adds the discounts as stored on the lines, without multiplying by quantity; an order without
// lines gives 0.
double lineDiscounts(const Order &order)
{
    double sum = 0;
    for (const OrderItem &line : order.items)
        sum += line.productQuantity.discount;
    return sum;
}

// The invoice's line with the money taken on the invoice counted: the desk books that money
// on documents of its own after the invoice's line, and the slip tells the customer where the
// account stands once both are done. Money taken on a sale or a returned purchase lowers what
// the customer owes; on a purchase or a returned sale it lowers what is owed to them.
Trans lineAfterItsMoney(const Order &o)
{
    // Works on a copy, so the order keeps its booked figures. The caller must have checked that
    // linkedTrans is set, as printInfoValue does.
    Trans line = *o.linkedTrans;
    const bool paidOut = o.type == TransType::Buy || o.type == TransType::RevertSell;
    // Net is positive when the customer is owed and negative when they owe. A sale leaving a debt
    // of 500 with 200 taken gives -500 + 200 = -300, a debt of 300; with 600 taken it gives 100,
    // now owed to the customer.
    const double net = line.creditorRemain - line.debtorRemain
        + (paidOut ? -o.recAmount : o.recAmount);
    // One side at most stays above 0, which formatTransBalance relies on because it looks at the
    // creditor side first.
    line.creditorRemain = net > 0 ? net : 0;
    line.debtorRemain = net < 0 ? -net : 0;
    return line;
}

} // namespace

QString printInfoValue(InfoPrintNames key, const Order &o)
{
    using K = InfoPrintNames;
    switch (key) {
    case K::customerName:
        return o.customer.name;
    case K::distributorName:
        return o.Distributor.name;
    case K::phone:
        return phoneOf(o.customer);
    case K::address:
        return o.customer.addressPrint;
    case K::visitorphone:
        return phoneOf(o.Visitor);
    case K::visitorname:
        return o.Visitor.name;
    case K::factorDescription:
        return o.description;
    case K::sumPrice:
        return plain(o.sumPrice);
    case K::sumPriceWithsumDiscountItems:
        // Puts the line discounts back on top of sumPrice: 900 with line discounts of 60 and 40
        // prints as 1000.
        return plain(o.sumPrice + lineDiscounts(o));
    case K::discountFactor:
        if (o.discountPercent != 0)
            return plain(o.discount) + u"   ("_s + formatNumber(o.discountPercent) + u"%)"_s;
        return plain(o.discount);
    case K::sumDiscountItems:
        return plain(lineDiscounts(o));
    case K::tax:
        return plain(o.tax);
    case K::realsum:
        return plain(o.realsum);
    case K::recAmount:
        return plain(o.recAmount);
    case K::remainAmount:
        return plain(o.remainAmount);
    case K::deliveryMethod:
        return o.info.deliveryMethod.value_or(QString());
    case K::paymentMethod:
        return o.info.paymentMethod.value_or(QString());
    case K::settlementDate:
        return o.settlementDate ? formatDate(*o.settlementDate) : QString();
    case K::settlementDescription:
        return o.info.paymentDescription.value_or(QString());
    // Both balances are read from the invoice's own line on the customer's account, loaded
    // just before printing: the one before it, and the one it leaves with the money taken on
    // it. The customer record carried by the invoice may predate the sale.
    case K::previousAccountStatus:
        // Without a linked line the previous balance stays empty, while the status below falls
        // back to the customer's account, not forced into compact form.
        return o.linkedTrans ? formatPreviousBalance(*o.linkedTrans) : QString();
    case K::customerstatus:
        return o.linkedTrans ? formatTransBalance(lineAfterItsMoney(o))
                             : formatPrintAccountBalance(o.customer.account, false);
    }
    // The switch has no default, so a compiler can warn about a key added without a case.
    return {};
}

QString printColumnValue(ColumnsPrintNames key, const Order &, const OrderItem &line)
{
    using K = ColumnsPrintNames;
    const ProductQuantity &q = line.productQuantity;
    switch (key) {
    case K::description:
        return q.description;
    case K::price:
        // Reads the product's priceBack, not the line's own per, and leaves the symbol at its
        // default, where the other money columns turn it off.
        return formatAmount(line.product.priceBack, {.allowCompact = false});
    case K::taxPrice:
        // Halves go away from zero, as std::round takes them.
        return plain(std::round(q.per + q.per * serverSettings().priceTax / 100));
    case K::rowIndex:
        // The number stored on the line, not its position in the list.
        return QString::number(line.row);
    case K::unitsStr:
        // Quantity times ratio is the count in single pieces: 3 units of 12 are passed on as 36.
        return formatQuantityInUnits(line.product, q.quantity * q.unitRatio);
    case K::unitPrice:
        // Per is the price of the line's unit, so 120 for a unit of 12 gives 10 a piece. A ratio
        // of 0 prints 0 instead of dividing by it.
        return plainFull(q.unitRatio != 0 ? q.per / q.unitRatio : 0);
    case K::code:
        return line.product.code;
    case K::count:
        return formatNumber(q.unitRatio * q.quantity) + u' '
            + Tr {u"دانه"_s, u"عدد"_s, u"Quantity"_s}.str();
    case K::unit:
        return formatNumber(q.quantity) + u' ' + q.unitName;
    case K::name:
        return line.product.name.trimmed();
    case K::per:
        return plainFull(q.per);
    case K::discountPercent:
        return plain(q.discountPercent) + u" %"_s;
    case K::discount:
        return plain(q.discount);
    case K::sum:
        return plain(q.sum);
    }
    return {};
}

QString formatTransBalance(const Trans &line)
{
    if (line.creditorRemain == 0 && line.debtorRemain == 0)
        return untoldWord();
    if (line.creditorRemain > 0)
        return plain(line.creditorRemain) + u' ' + creditorWord();
    return plain(line.debtorRemain) + u' ' + debtorWord();
}

QString formatPreviousBalance(const Trans &line)
{
    // Takes the line's own booking back out of both remains, then nets them. A debtor remain of
    // 500 after a debtor booking of 200 gives -(500 - 200) = -300, so 300 as debtor. Netting also
    // covers a line that changed sides: a creditor remain of 50 after a creditor booking of 150
    // was a debt of 100.
    const double net = (line.creditorRemain - line.creditor) - (line.debtorRemain - line.debtor);
    if (net == 0)
        return untoldWord();
    if (net > 0)
        return plain(net) + u' ' + creditorWord();
    return plain(-net) + u' ' + debtorWord();
}

QString formatPrintAccountBalance(const Account &account, bool compact)
{
    // The remain only settles whether the account is even; the side and the amount come from the
    // creditor and debtor fields.
    if (account.remain == 0)
        return untoldWord();
    const auto amount = [compact](double value) {
        return compact ? formatAmount(value, {.symbol = false, .forceCompact = true})
                       : plain(value);
    };
    if (account.creditor > 0)
        return amount(account.creditor) + u' ' + creditorWord();
    return amount(account.debtor) + u' ' + debtorWord();
}

QString printLineCount(const Order &order)
{
    return QString::number(order.items.size());
}

// Each quantity counts in its line's own unit, without the ratio: 2 boxes of 12 and 5 pieces make
// 7, not 29.
QString printTotalQuantity(const Order &order)
{
    double total = 0;
    for (const OrderItem &line : order.items)
        total += line.productQuantity.quantity;
    return formatNumber(total);
}

// The colon is added here, so labels are passed without one.
LabelValueRow buildLabelValueRow(const QString &label, const QString &value, bool boxed)
{
    return {label + u':', value, boxed};
}

Trans documentPartyLine(const Doc &doc)
{
    return isFromLineDebtor(doc.type) ? doc.to : doc.from;
}

DocumentReceiptBody buildDocumentReceiptBody(const Doc &doc)
{
    const Trans party = documentPartyLine(doc);
    // Must follow the same test as documentPartyLine, or the name would belong to one side and the
    // balances to the other.
    const Account &partyAccount = isFromLineDebtor(doc.type) ? doc.AccountTo : doc.AccountFrom;
    // The journal line's account name stands in when the document's account carries none.
    const QString partyName = partyAccount.name.isEmpty() ? party.account.name : partyAccount.name;
    DocumentReceiptBody body;
    // The first two rows keep the default box and the others turn it off. Both balances come from
    // the same line, so they differ by just what that line booked.
    body.rows = {
        buildLabelValueRow(Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}, doc.AccountCreator.name),
        buildLabelValueRow(Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}, partyName),
        buildLabelValueRow(Tr {u"دۆخی پێشو"_s, u"حساب قبلی"_s, u"previous Account Status"_s},
                           formatPreviousBalance(party), false),
        buildLabelValueRow(Tr {u"وەرگیراو"_s, u"دریافتی"_s, u"Recive"_s},
                           formatAmount(docAmount(doc)), false),
        buildLabelValueRow(Tr {u"داشکان"_s, u"تخفیف"_s, u"discount"_s}, u"0"_s, false),
        buildLabelValueRow(Tr {u"دۆخی کەس"_s, u"صورت حساب"_s, u"Customer Status"_s},
                           formatTransBalance(party), false),
    };
    body.description = doc.description;
    return body;
}

TransactionReceiptBody buildTransactionReceiptBody(const Trans &line)
{
    // The values fill the fields in declared order; as all are strings, a swapped pair would still
    // compile.
    return {QString::number(line.id), formatAmount(lineAmount(line)), line.account.name,
            line.description, formatTransBalance(line)};
}

} // namespace kv
