#pragma once

// The open invoice's secondary page: its dates, profit, visitor and commission, payment and
// delivery texts and location, and its actions: to a sale, a copy as a new invoice, the
// invoice's sale prices given to the products, and the settlement reminder.

#include "features/feature_pages.h"
#include "models/order.h"

#include <QCoroTask>
#include <QWidget>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class CurrencyAmountField;
class MaskedDateField;
class PercentField;

// The product with the sale price a purchase line gives it, for the line's own unit (the
// product's price for a line of ratio 1, else that unit's), converted from the invoice's
// currency into the product's sale currency. None when the line leaves the product as it is
// (no price above 0, or the price it has); *error says why when the price cannot be converted.
std::optional<Product> productWithLineSalePrice(const Product &current, const OrderItem &line,
                                                const Order &order, QString *error = nullptr);

// The delivery address as the page writes it: empty without a province, else the province and
// each present part of city, street, state and zip, each followed by a comma.
QString orderLocationText(const Address &address);

// The reminder of a saved invoice's settlement (the calendar's event of it, or a button adding
// one), 260 high; none for an unsaved invoice or when the program has no calendar.
QWidget *invoiceSettlementReminder(ProviderContainer &scope, const Order &order, QWidget *parent);

// Shown, and with room on screen: a pane the desk's splitter closes to no width still counts
// as visible to Qt.
bool seenWithRoom(const QWidget *widget);

class OrderInfoTab : public QWidget
{
    Q_OBJECT

public:
    explicit OrderInfoTab(ProviderContainer *scope, QWidget *parent = nullptr);

    QPushButton *copyButton() const { return m_copy; }
    QLabel *profit() const { return m_profit; }
    MaskedDateField *dateField() const { return m_date; }
    MaskedDateField *settlementDateField() const { return m_settlementDate; }
    QPushButton *visitorButton() const { return m_visitor; }
    QPushButton *visitorAmountButton() const { return m_calculate; }
    PercentField *visitorAmount() const { return m_commission; }
    QLineEdit *paymentMethod() const { return m_paymentMethod; }
    QLineEdit *paymentDescription() const { return m_paymentDescription; }
    QLineEdit *deliveryMethod() const { return m_deliveryMethod; }
    QPushButton *toSellButton() const { return m_toSell; }
    QPushButton *salePriceButton() const { return m_salePrices; }
    QPushButton *locationButton() const { return m_location; }
    // Kurdish edition only.
    CurrencyAmountField *currencyField() const { return m_currency; }
    QPushButton *statusButton() const { return m_status; }

    // The sale prices of the open purchase's lines given to their products, after asking.
    QCoro::Task<void> updateSalePrices();
    // The visitor's share from each product's percent of its line's sum.
    QCoro::Task<void> computeVisitorAmount();
    // Shows the invoice again when it changed while the tab was not seen.
    void catchUp();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showOrder();
    QCoro::Task<void> pickVisitor();
    QCoro::Task<void> pickStatus();
    void commitInfo();

    ProviderContainer *m_scope;
    MaskedDateField *m_date = nullptr;
    QLabel *m_profit = nullptr;
    CurrencyAmountField *m_currency = nullptr;
    QPushButton *m_status = nullptr;
    QPushButton *m_visitor = nullptr;
    QPushButton *m_clearVisitor = nullptr;
    QPushButton *m_calculate = nullptr;
    PercentField *m_commission = nullptr;
    MaskedDateField *m_settlementDate = nullptr;
    QLineEdit *m_paymentMethod = nullptr;
    QLineEdit *m_paymentDescription = nullptr;
    QLineEdit *m_deliveryMethod = nullptr;
    QPushButton *m_toSell = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_salePrices = nullptr;
    QPushButton *m_location = nullptr;
    QWidget *m_reminderBox = nullptr;
    QWidget *m_reminder = nullptr;
    qint64 m_reminderFor = -1;
    bool m_behind = false; // the invoice changed while the tab was not seen
};

// The page in a dialog over the context (the narrow page's price button, the wide page's
// title action).
QDialog *openOrderInfoDialog(ProviderContainer *scope, QWidget *context);

} // namespace kv
