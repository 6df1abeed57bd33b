#pragma once

// The customer bar of both desk pages: who the open invoice is for and what that customer's
// account stands at. Its parts: the customer's card, the name (or "Select Customer"), which
// picks or changes the customer, the balance, which opens the customer's turnover, and, while
// the invoice has no customer, the button that makes a new one. The balance is the customer's
// as picked until the invoice is stored; each store (a save, a payment recorded) moves it, so
// the customer is read again then.

#include "features/invoices/screens/invoice_commands.h"
#include "models/order.h"

#include <QFrame>
#include <optional>

class QPushButton;
class QToolButton;

namespace kv {

// "Select Customer" in the profile's language.
QString selectCustomerText();

class InvoiceCustomerBar : public QFrame
{
    Q_OBJECT

public:
    explicit InvoiceCustomerBar(DeskContext desk, QWidget *parent = nullptr);

    void show(const Order &order);

    // The name: a tap picks or changes the customer.
    QPushButton *nameButton() const { return m_name; }
    // The customer's card ("customerDetail" with the customer).
    QToolButton *cardButton() const { return m_card; }
    // The balance (formatAccountBalance of the customer's account): a tap opens its turnover.
    QPushButton *balanceChip() const { return m_balance; }
    // A new customer, made on the spot, becomes the invoice's.
    QToolButton *addButton() const { return m_add; }

    // The new-customer action, as the add button runs it.
    QCoro::Task<void> createCustomer();

private:
    QCoro::Task<void> readBalanceAgain(qint64 customerId);

    DeskContext m_desk;
    Customer m_customer;
    bool m_stored = false; // the invoice shown last was stored as it stands
    std::optional<Account> m_read; // the customer's account as read after the last store
    int m_reads = 0; // the latest read's number: an older answer is not shown
    QToolButton *m_card = nullptr;
    QPushButton *m_name = nullptr;
    QPushButton *m_balance = nullptr;
    QToolButton *m_add = nullptr;
};

} // namespace kv
