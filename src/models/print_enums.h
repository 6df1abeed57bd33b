#pragma once

// Print, template, settings-key and page enumerations.

#include "models/enum_names.h"

namespace kv {

// The invoice print settings store the index under "pageSize"; absent reads as `a5`.
enum class PrintPageSize { roll8cm, a4, a5, roll57 };
KV_ENUM_NAMES(PrintPageSize, u"roll8cm", u"a4", u"a5", u"roll57");
inline constexpr PrintPageSize defaultPrintPageSize = PrintPageSize::a5;

// Columns of the printed invoice (the print settings key them by name).
enum class ColumnsPrintNames {
    description,
    price,
    taxPrice,
    rowIndex,
    unitsStr,
    unitPrice,
    code,
    count,
    unit,
    name,
    per,
    discountPercent,
    discount,
    sum
};
KV_ENUM_NAMES(ColumnsPrintNames, u"description", u"price", u"taxPrice", u"rowIndex", u"unitsStr",
              u"unitPrice", u"code", u"count", u"unit", u"name", u"per", u"discountPercent",
              u"discount", u"sum");

enum class PositionType { left, right, center, row };
KV_ENUM_NAMES(PositionType, u"left", u"right", u"center", u"row");

// Information blocks of the printed invoice (keyed by name).
enum class InfoPrintNames {
    customerName,
    distributorName,
    phone,
    address,
    visitorphone,
    visitorname,
    factorDescription,
    sumPrice,
    sumPriceWithsumDiscountItems,
    discountFactor,
    sumDiscountItems,
    tax,
    realsum,
    recAmount,
    remainAmount,
    deliveryMethod,
    paymentMethod,
    settlementDate,
    settlementDescription,
    previousAccountStatus,
    customerstatus
};
KV_ENUM_NAMES(InfoPrintNames, u"customerName", u"distributorName", u"phone", u"address",
              u"visitorphone", u"visitorname", u"factorDescription", u"sumPrice",
              u"sumPriceWithsumDiscountItems", u"discountFactor", u"sumDiscountItems", u"tax",
              u"realsum", u"recAmount", u"remainAmount", u"deliveryMethod", u"paymentMethod",
              u"settlementDate", u"settlementDescription", u"previousAccountStatus",
              u"customerstatus");

enum class TransTypePrint { cash, order, report8cm };
KV_ENUM_NAMES(TransTypePrint, u"cash", u"order", u"report8cm");

// Kinds of print and SMS templates.
enum class MessageType { invoiceSell, product, recive, customerState, service, instalment, sms };
KV_ENUM_NAMES(MessageType, u"invoiceSell", u"product", u"recive", u"customerState", u"service",
              u"instalment", u"sms");

// Keys of server-side setting rows. Only the names that fixes are here; the
// settings and print code (subsystems 6 and 9) add the others (the order is free).
enum class ServerSettingKeys {
    invoicePrintTemplate_1,
    invoicePrintTemplate_2,
    invoicePrintTemplate_3,
    invoicePrintTemplate_4
};
KV_ENUM_NAMES(ServerSettingKeys, u"invoicePrintTemplate_1", u"invoicePrintTemplate_2",
              u"invoicePrintTemplate_3", u"invoicePrintTemplate_4");

// The pages that the home page can show beside itself. Only the names that fixes are
// here; the route table (subsystem 1) adds the others (the order is free).
enum class AppRoute {
    invoice,
    orders,
    ordersReport,
    orderItemsReport,
    orderItemsAggReport,
    report,
    reportCardex,
    reportHistory,
    reportStock,
    reportTracking,
    reportTrans,
    reportVisit,
    chequePayReport,
    chequeRecReport
};
KV_ENUM_NAMES(AppRoute, u"invoice", u"orders", u"ordersReport", u"orderItemsReport",
              u"orderItemsAggReport", u"report", u"reportCardex", u"reportHistory", u"reportStock",
              u"reportTracking", u"reportTrans", u"reportVisit", u"chequePayReport",
              u"chequeRecReport");

} // namespace kv
