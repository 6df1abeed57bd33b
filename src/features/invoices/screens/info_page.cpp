#include "features/invoices/screens/info_page.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/screens/desk_messages.h"
#include "platform/state/provider_container.h"

#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

OrderInfoTab::OrderInfoTab(ProviderContainer *scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(u"orderInfoTab"_s);
    auto *form = new QFormLayout(this);
    m_date = new QLabel;
    m_date->setObjectName(u"orderDate"_s);
    m_currency = new QLabel;
    m_currency->setObjectName(u"orderCurrency"_s);
    m_profit = new QLabel;
    m_profit->setObjectName(u"orderProfit"_s);
    form->addRow(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}, m_date);
    form->addRow(Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s}, m_currency);
    if (currentUserAccess(*m_scope).holds(TransType::Flags, Act::Read, true))
        form->addRow(Tr {u"قازانج"_s, u"سود"_s, u"Profit"_s}, m_profit);
    else
        m_profit->hide();
    m_copy = new QPushButton(Tr {u"copy"_s, u"کپی"_s, u"copy"_s}.str() + u' '
                             + Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s}.str());
    m_copy->setObjectName(u"copyInvoice"_s);
    form->addRow(m_copy);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        InvoiceController &c = invoiceController(*m_scope);
        openNewOrder(*m_scope, orderCopyForNew(c.order(), c.rules()));
    });
    connect(m_scope->notifier(invoiceControllerProvider), &NotifierBase::changed, this,
            &OrderInfoTab::showOrder);
    showOrder();
}

void OrderInfoTab::showOrder()
{
    const Order &o = invoiceController(*m_scope).order();
    m_date->setText(toLocalDigits(currentProfile(), formatDate(o.date)));
    m_currency->setText(o.currencyName);
    m_profit->setText(deskAmountText(o.profit));
    m_copy->setVisible(mayCopyOrder(o));
}

QDialog *openOrderInfoDialog(ProviderContainer *scope, QWidget *context)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(u"orderInfoDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setLayoutDirection(currentProfile().textDirection);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(new OrderInfoTab(scope, dialog));
    dialog->open();
    return dialog;
}

} // namespace kv
