#pragma once

// The stock ledger (cardex) of a product: one line per movement of its stock, read from the
// server only.

#include "core/date_time.h"
#include "models/customer.h"
#include "models/order.h"

#include <QList>
#include <optional>

namespace kv {

// One buy/sell matching of a ledger line; the line keeps the matching's id.
struct CardexLink
{
    qint64 id = 0;
    bool operator==(const CardexLink &) const = default;
};

struct CardexRow
{
    qint64 id = 0;
    DateTime date;
    qint64 productRef = 0;
    qint64 refTable = 0; // the TransType index of the document that moved the stock
    qint64 refId = 0;
    bool incDec = false; // true: the stock went up
    double value = 0;
    double fee = 0;
    double sum = 0;
    double valueR = 0; // quantity in stock after the line
    double feeR = 0;
    double sumR = 0;
    qint64 currencyRef = 0;
    double currencyRatioM = 0;
    double currencyRatioD = 0;
    std::optional<qint64> productItemRef;
    OrderItem productItem; // only its unit name and ratio
    std::optional<Customer> customer; // id and name
    QList<CardexLink> matchingsBuy;
    QList<CardexLink> matchingsSell;
};

// Ids, "incDec" and the amounts required; "date" 2000-01-01 when missing or null;
// "ProductItem" gives the unit (empty name, ratio 0 when null); "customer" may be null.
std::optional<CardexRow> cardexRowFromJson(const QJsonObject &json, QString *error = nullptr);

} // namespace kv
