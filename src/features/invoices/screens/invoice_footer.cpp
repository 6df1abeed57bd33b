/*
 * Lays out the invoice's editable fields on the left and its figures on the right, and passes
 * edits on to the invoice controller. Nothing is computed here: a committed discount, tax or
 * description goes to a setter, and show puts the order's own figures back into the widgets. The
 * scope is used without a null check whenever a field commits, so it has to live as long as the
 * footer.
 */
#include "features/invoices/screens/invoice_footer.h"

#include "core/number_format.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/screens/desk_messages.h"
#include "platform/state/provider_container.h"
#include "widgets/amount_field.h"
#include "widgets/in_sight.h"
#include "widgets/label_value_text.h"
#include "widgets/percent_field.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
QString plain(double v)
{
    return deskAmountText(v);
}
} // namespace

InvoiceFooter::InvoiceFooter(ProviderContainer *scope, bool prices, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(u"invoiceFooter"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 0, 0);
    auto *left = new QVBoxLayout;
    left->setSpacing(5);
    m_discount = new PercentField;
    m_discount->setName(u"discount"_s);
    m_discount->setLabel(Tr {u"داشکان"_s, u"تخفیف"_s, u"discount"_s});
    m_discount->setReadOnly(!prices);
    m_tax = new PercentField;
    m_tax->setName(u"tax"_s);
    m_tax->setLabel(Tr {u"خستنەسەر"_s, u"ارزش افزوده"_s, u"Tax"_s});
    m_tax->setReadOnly(!prices);
    m_description = new QLineEdit;
    m_description->setObjectName(u"description"_s);
    m_description->setPlaceholderText(Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s});
    left->addWidget(m_discount);
    left->addWidget(m_tax);
    left->addWidget(m_description);
    auto *right = new QVBoxLayout;
    right->setSpacing(5);
    m_sum = new LabelValueText;
    m_sum->setObjectName(u"sumPrice"_s);
    m_sum->setLabel(Tr {u"کۆ"_s, u"جمع کل"_s, u"Sum Price"_s});
    m_real = new LabelValueText;
    m_real->setObjectName(u"realsum"_s);
    m_real->setLabel(Tr {u"کۆی ڕاستەقینە"_s, u"قابل پرداخت"_s, u"Real sum"_s});
    m_received = new AmountField;
    m_received->setName(u"recAmount"_s);
    m_received->setLabel(Tr {u"وەرگیراو"_s, u"دریافتی"_s, u"Recive"_s});
    // The amount is filled by show alone; no signal of this field is connected to the controller.
    m_received->setReadOnly(true);
    m_remain = new LabelValueText;
    m_remain->setObjectName(u"remain"_s);
    m_remain->setLabel(Tr {u"بڕی ماوە"_s, u"باقیمانده"_s, u"Remain"_s});
    for (QWidget *w : {static_cast<QWidget *>(m_sum), static_cast<QWidget *>(m_real),
                       static_cast<QWidget *>(m_received), static_cast<QWidget *>(m_remain)}) {
        right->addWidget(w);
        // The figures the cashier reads off the desk: no message stands over them.
        markInSight(w);
    }
    // Beside an open side pane the invoice's pane is narrow: its figures stay in sight.
    for (QWidget *field : {static_cast<QWidget *>(m_discount), static_cast<QWidget *>(m_tax),
                           static_cast<QWidget *>(m_received)})
        letEntriesNarrow(field);
    // The fields were made without a parent. The row already belongs to the footer, so adding the
    // two columns to it is what makes the fields the footer's children, which it then deletes.
    row->addLayout(left, 5);
    row->addSpacing(10);
    row->addLayout(right, 5);

    // The order of values differs between the two directions: the signal gives amount then
    // percent, while setValues in show takes percent, base, amount.
    connect(m_discount, &PercentField::valuesCommitted, this,
            [this](double amount, double percent) {
                invoiceController(*m_scope).setOrderDiscount(amount, percent);
            });
    connect(m_tax, &PercentField::valuesCommitted, this, [this](double amount, double percent) {
        invoiceController(*m_scope).setOrderTax(amount, percent);
    });
    // Qt sends editingFinished on Enter and also when the focus leaves, so it can come with
    // nothing typed. The comparison keeps such a signal from reaching the setter.
    connect(m_description, &QLineEdit::editingFinished, this, [this] {
        InvoiceController &c = invoiceController(*m_scope);
        if (m_description->text() != c.order().description)
            c.setOrderDescription(m_description->text());
    });
}

void InvoiceFooter::show(const Order &order)
{
    m_discount->setValues(order.discountPercent, order.sumPrice, order.discount);
    // The tax stands on the sum after the discount: with a sum of 1000 and a discount of 100 the
    // field gets 900 as its base, where the discount field gets 1000.
    m_tax->setValues(order.taxPercent, order.sumPrice - order.discount, order.tax);
    // An order change can arrive in the middle of typing; setting the text then would wipe what
    // has not been committed yet.
    if (!m_description->hasFocus())
        m_description->setText(order.description);
    m_sum->setValue(plain(order.sumPrice));
    m_real->setValue(plain(order.realsum));
    m_received->setValue(order.recAmount);
    m_remain->setValue(plain(order.remainAmount));
}

// The text as show formatted it, not a number to calculate with; the next two work alike.
QString InvoiceFooter::sumText() const
{
    return m_sum->value();
}

QString InvoiceFooter::realSumText() const
{
    return m_real->value();
}

QString InvoiceFooter::remainText() const
{
    return m_remain->value();
}

} // namespace kv
