#pragma once

// One line of the open invoice as a card of the narrow page: the product, its quantity with
// a stepper, its unit price and sum, and for ADMIN and MANAGER a trade panel with the cost
// and the profit.

#include "models/order.h"

#include <QFrame>
#include <functional>

class QLabel;

namespace kv {

class AmountField;
class QuantityStepper;

class InvoiceLineCard : public QFrame
{
    Q_OBJECT

public:
    // `onChange`: the line with its new values, quantity 0 when it is to go.
    InvoiceLineCard(const OrderItem &line, bool showTradeInfo, bool prices,
                    std::function<void(OrderItem)> onChange, QWidget *parent = nullptr);

    const OrderItem &line() const { return m_line; }
    QuantityStepper *quantity() const { return m_quantity; }
    AmountField *per() const { return m_per; }
    QWidget *tradePanel() const { return m_trade; }

private:
    OrderItem m_line;
    std::function<void(OrderItem)> m_onChange;
    QuantityStepper *m_quantity = nullptr;
    AmountField *m_per = nullptr;
    QWidget *m_trade = nullptr;
};

} // namespace kv
