#pragma once

// The quantity editor a product screen opens to put one product onto the open invoice: one row
// per unit (as the unit mode chooses them), each bound to that unit's line on the invoice, or
// to a line of quantity 0 that joins the invoice once it is raised.

#include "models/order.h"
#include "models/enums.h"
#include "models/product.h"

#include <QFrame>
#include <QCoroTask>
#include <QPointer>
#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kv {

class AmountField;
class ProviderContainer;

// The units a product's editor shows for the mode: every one, the first, or the last.
QList<ProductUnit> orderQuantityUnits(const Product &product, UnitMode mode);

class ProductUnitQuantityRow : public QFrame
{
    Q_OBJECT

public:
    // `priceBack`: the unit's second sale price, shown when above 0. `onChange`: the line after an accepted change (quantity 0 when it is to go).
    ProductUnitQuantityRow(ProviderContainer &scope, const OrderItem &line, double priceBack,
                           std::function<void(OrderItem)> onChange, QWidget *parent = nullptr);

    const OrderItem &line() const { return m_line; }
    AmountField *per() const { return m_per; }
    AmountField *quantity() const { return m_quantity; }
    QToolButton *plusButton() const { return m_plus; }
    QToolButton *minusButton() const { return m_minus; }

private:
    // A new quantity through the stock check; refused, the row keeps its line.
    void takeQuantity(double quantity);

    ProviderContainer &m_scope;
    OrderItem m_line;
    std::function<void(OrderItem)> m_onChange;
    AmountField *m_per = nullptr;
    AmountField *m_quantity = nullptr;
    QToolButton *m_plus = nullptr;
    QToolButton *m_minus = nullptr;
};

class ProductOrderQuantity : public QFrame
{
    Q_OBJECT

public:
    ProductOrderQuantity(ProviderContainer &scope, const Product &product,
                         QWidget *parent = nullptr);

    QList<ProductUnitQuantityRow *> rows() const { return m_rows; }
    QToolButton *closeButton() const { return m_close; }

private:
    void rebuild();
    QCoro::Task<void> lineChanged(Order before, OrderItem line);

    ProviderContainer &m_scope;
    Product m_product;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<ProductUnitQuantityRow *> m_rows;
    QToolButton *m_close = nullptr;
};

} // namespace kv
