#pragma once

// The narrow invoice desk: a header with the type and the invoice's number, the lines as
// cards in one column, "ADD TO CART", the totals, and a bar of commands.

#include "features/feature_page.h"
#include "features/invoices/screens/invoice_commands.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTextEdit;
class QVBoxLayout;

namespace kv {

class AmountField;
class InvoiceCustomerBar;
class InvoiceLineCard;
class LabelValueText;
class PercentField;

struct CompactInvoicePageState
{
    bool showTradeInfo = false;
    QString description;
};

class CompactInvoicePage : public FeaturePage
{
    Q_OBJECT

public:
    explicit CompactInvoicePage(const PageContext &context, QWidget *parent = nullptr);

    QList<InvoiceLineCard *> cards() const { return m_cards; }
    QLineEdit *numberField() const { return m_number; }
    QPushButton *typeButton() const { return m_type; }
    // The customer bar's name: a tap picks or changes the customer.
    QPushButton *customerBar() const;
    InvoiceCustomerBar *customerStrip() const { return m_customer; }
    QPushButton *tradeButton() const { return m_trade; }
    QStringList shownCommands() const;
    QPushButton *command(const QString &englishName) const;
    PercentField *discount() const { return m_discount; }
    PercentField *tax() const { return m_tax; }
    QString sumText() const;
    QString remainText() const;
    // "Recive": the received amount; a confirmed higher value records the difference.
    AmountField *receivedField() const { return m_received; }
    DeskContext desk() const { return m_desk; }

    // Opens the stored invoice of the number typed, when the user may read its kind.
    QCoro::Task<void> openInvoiceByNumber(QString text);

private:
    void showOrder();

    DeskContext m_desk;
    CompactInvoicePageState *m_state = nullptr;
    QPushButton *m_type = nullptr;
    InvoiceCustomerBar *m_customer = nullptr;
    QPushButton *m_trade = nullptr;
    QLineEdit *m_number = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QList<InvoiceLineCard *> m_cards;
    QTextEdit *m_description = nullptr;
    LabelValueText *m_sum = nullptr;
    PercentField *m_discount = nullptr;
    PercentField *m_tax = nullptr;
    LabelValueText *m_real = nullptr;
    AmountField *m_received = nullptr;
    LabelValueText *m_remain = nullptr;
    QLabel *m_barSum = nullptr;
    QList<std::pair<QString, QPushButton *>> m_commands;
};

} // namespace kv
