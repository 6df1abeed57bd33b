#pragma once

// The controls over the lines: the customer bar (its picker), the invoice's type (the type
// menu), the open invoices to switch to, and the invoice's number.

#include "features/invoices/screens/invoice_commands.h"
#include "models/order.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

// The type's title: its label, or "Type Invoice" while it has none.
QString invoiceTypeTitle(TransType type);

class InvoiceHeader : public QWidget
{
    Q_OBJECT

public:
    explicit InvoiceHeader(DeskContext desk, QWidget *parent = nullptr);

    void show(const Order &order);

    QPushButton *customerBar() const { return m_customer; }
    QPushButton *typeButton() const { return m_type; }
    QComboBox *tabs() const { return m_tabs; }
    QLabel *number() const { return m_number; }

    // Opens the customer picker and gives the invoice the customer chosen.
    QCoro::Task<void> pickCustomer();

private:
    void showTabs();

    DeskContext m_desk;
    QPushButton *m_customer = nullptr;
    QPushButton *m_type = nullptr;
    QComboBox *m_tabs = nullptr;
    QLabel *m_number = nullptr;
    bool m_filling = false;
};

} // namespace kv
