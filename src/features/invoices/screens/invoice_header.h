#pragma once

// The controls over the lines: the invoice's type (the type menu), the customer bar (its
// picker, the customer's card and balance, a new customer), the info tab, the invoice's date, its number with the look-up, and the history.

#include "features/invoices/screens/invoice_commands.h"
#include "models/order.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kv {

class InvoiceCustomerBar;
class MaskedDateField;

// The type's title: its label, or "Type Invoice" while it has none.
QString invoiceTypeTitle(TransType type);

class InvoiceHeader : public QWidget
{
    Q_OBJECT

public:
    explicit InvoiceHeader(DeskContext desk, QWidget *parent = nullptr);

    void show(const Order &order);

    // The customer bar's name: a tap picks or changes the customer.
    QPushButton *customerBar() const;
    InvoiceCustomerBar *customerStrip() const { return m_customer; }
    QPushButton *typeButton() const { return m_type; }
    QPushButton *infoButton() const { return m_info; }
    // "pay" or "receive": the invoice's settlement.
    QPushButton *settlementButton() const { return m_settle; }
    MaskedDateField *dateField() const { return m_date; }
    QLineEdit *number() const { return m_number; }
    QToolButton *numberSearch() const { return m_search; }
    QToolButton *historyButton() const { return m_history; }
    // The page's left pane: 0 the open invoices, 1 the info tab.
    std::function<void(int tab)> openHistoryPane;

    // Opens the customer picker and gives the invoice the customer chosen.
    QCoro::Task<void> pickCustomer();
    // The new-customer action: the customer page for a new customer; the saved one becomes
    // the invoice's customer.
    QCoro::Task<void> createCustomer();
    QToolButton *newCustomerButton() const;
    // The date, the number and the history button, on the first row or on a second.
    QWidget *tail() const { return m_tail; }
    bool isOneRow() const { return m_oneRow; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The width all of the header takes on one row.
    int oneRowWidth() const;

    DeskContext m_desk;
    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_row = nullptr;
    QWidget *m_tail = nullptr;
    bool m_oneRow = true;
    QPushButton *m_type = nullptr;
    InvoiceCustomerBar *m_customer = nullptr;
    QPushButton *m_info = nullptr;
    QPushButton *m_settle = nullptr;
    MaskedDateField *m_date = nullptr;
    QLineEdit *m_number = nullptr;
    QToolButton *m_search = nullptr;
    QToolButton *m_history = nullptr;
};

} // namespace kv
