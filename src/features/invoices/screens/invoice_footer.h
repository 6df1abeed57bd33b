#pragma once

// The totals under the item grid: the invoice discount and tax (amount with percent), the
// description, and the read-only sum, real sum, received and remaining amounts. Every change
// goes through the controller's setters.

#include "features/feature_pages.h"
#include "models/order.h"

#include <QWidget>

class QLineEdit;

namespace kv {

class AmountField;
class LabelValueText;
class PercentField;

class InvoiceFooter : public QWidget
{
    Q_OBJECT

public:
    // `prices`: the price-change right; without it discount and tax only show.
    InvoiceFooter(ProviderContainer *scope, bool prices, QWidget *parent = nullptr);

    // Shows the invoice's figures; the field being typed into keeps its text.
    void show(const Order &order);

    PercentField *discount() const { return m_discount; }
    PercentField *tax() const { return m_tax; }
    QLineEdit *description() const { return m_description; }
    QString sumText() const;
    QString realSumText() const;
    QString remainText() const;

private:
    ProviderContainer *m_scope;
    PercentField *m_discount = nullptr;
    PercentField *m_tax = nullptr;
    QLineEdit *m_description = nullptr;
    LabelValueText *m_sum = nullptr;
    LabelValueText *m_real = nullptr;
    AmountField *m_received = nullptr;
    LabelValueText *m_remain = nullptr;
};

} // namespace kv
