#pragma once

// One line of an invoice as a card: the product, its unit price, unit, quantity, sum and
// discount, on a purchase the sale price it carries, and on request a trade panel with the
// reference price, the profit or loss and the unit price of this customer's last line of the
// product. Editable on the narrow invoice page, read-only in the order detail view.

#include "features/invoices/core/invoice_controller.h"
#include "models/order.h"

#include <QFrame>
#include <QPointer>
#include <functional>

class QLabel;
class QToolButton;

namespace kv {

class AmountField;

class InvoiceLineCard : public QFrame
{
    Q_OBJECT

public:
    struct Options
    {
        bool readOnly = false;
        bool showTradeInfo = false;
        // The price-change right: "Per" and "Discount Percent" take input only with it.
        bool mayChangePrices = false;
    };

    // `controller` runs the stock-checked quantity changes and the free unit; may be null on a
    // read-only card. `onChanged` gets the line after each accepted change (quantity 0 when it
    // is to go).
    InvoiceLineCard(const Order &order, const OrderItem &line, Options options,
                    InvoiceController *controller, std::function<void(OrderItem)> onChanged,
                    QWidget *parent = nullptr);

    const OrderItem &line() const { return m_line; }
    AmountField *per() const { return m_per; }
    AmountField *quantity() const { return m_quantity; }
    AmountField *discount() const { return m_discount; }
    // Only on a purchase (goods in).
    AmountField *salePrice() const { return m_salePrice; }
    QToolButton *removeButton() const { return m_remove; }
    QToolButton *freeUnitButton() const { return m_free; }
    QToolButton *minusButton() const { return m_minus; }
    QToolButton *plusButton() const { return m_plus; }
    QWidget *tradePanel() const { return m_trade; }
    QString lastPriceText() const { return m_lastPrice; }

private:
    friend void scheduleItemDialogPriceLookup(InvoiceLineCard *card);
    void changeQuantity(double quantity);
    void lookUpLastPrice();
    // Whether the last price may be asked for: not for a stored invoice of another day.
    bool asksLastPrice() const;
    qint64 lastPriceProduct() const;

    Order m_order;
    OrderItem m_line;
    Options m_options;
    QPointer<InvoiceController> m_controller;
    std::function<void(OrderItem)> m_onChanged;
    AmountField *m_per = nullptr;
    AmountField *m_quantity = nullptr;
    AmountField *m_discount = nullptr;
    AmountField *m_salePrice = nullptr;
    QToolButton *m_remove = nullptr;
    QToolButton *m_free = nullptr;
    QToolButton *m_minus = nullptr;
    QToolButton *m_plus = nullptr;
    QWidget *m_trade = nullptr;
    QLabel *m_lastPriceLabel = nullptr;
    QString m_lastPrice = QStringLiteral("...");
    bool m_lastPriceKnown = false; // given by an earlier card of the line: not asked again
};

// Registers the card's last-price lookup to run once, after its first frame; a card never
// shown asks nothing. The card calls it as it is made.
void scheduleItemDialogPriceLookup(InvoiceLineCard *card);

// Goods come in on these kinds (Buy, RevertSell): the card shows the sale-price panel.
bool isGoodsInLineKind(TransType type);

} // namespace kv
