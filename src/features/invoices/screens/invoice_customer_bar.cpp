/*
 * Keeps a row of customer controls in step with the invoice handed to show, and turns their clicks
 * into actions on the desk. show copies the customer into m_customer, which the card and balance
 * clicks read later, and starts readBalanceAgain when the invoice has just become stored. Other
 * invoices may be shown during that read, so m_reads numbers the reads and an outdated answer is
 * dropped. A customer made in createCustomer goes to the invoice controller and not into the
 * widgets; the bar takes it up with a later call of show.
 */
#include "features/invoices/screens/invoice_customer_bar.h"

#include "api/customer_repository.h"
#include "core/texts.h"
#include "features/customers/customer_form.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/money_forms.h"
#include "features/routes.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "widgets/account_balance.h"
#include "widgets/icons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

QString selectCustomerText()
{
    return Tr {u"هەڵبژاردن"_s, u"انتخاب"_s, u"Select"_s}.str() + u' '
        + Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s}.str();
}

InvoiceCustomerBar::InvoiceCustomerBar(DeskContext desk, QWidget *parent)
    : QFrame(parent)
    , m_desk(std::move(desk))
{
    setObjectName(u"invoiceCustomerBar"_s);
    setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);

    m_card = new QToolButton(this);
    m_card->setObjectName(u"invoiceCustomerCard"_s);
    m_card->setIcon(namedIcon(u"user-identity"_s));
    m_card->setToolTip(Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s});
    row->addWidget(m_card);
    row->addSpacing(6);

    m_name = new QPushButton(this);
    m_name->setObjectName(u"customerBar"_s);
    // Outside a dialog Qt leaves this off; with it, Enter presses the button while it has the
    // focus.
    m_name->setAutoDefault(true);
    m_name->setFlat(true);
    QFont semi = m_name->font();
    semi.setWeight(QFont::DemiBold);
    m_name->setFont(semi);
    row->addWidget(m_name, 1);

    m_balance = new QPushButton(this);
    m_balance->setObjectName(u"customerBalance"_s);
    row->addWidget(m_balance);

    m_add = new QToolButton(this);
    m_add->setObjectName(u"invoiceNewCustomer"_s);
    m_add->setIcon(namedIcon(u"list-add-user"_s));
    m_add->setIconSize({20, 20});
    m_add->setToolTip(Tr {u"کڕیاری نوێ"_s, u"مشتری جدید"_s, u"New Customer"_s});
    row->addWidget(m_add);

    connect(m_name, &QPushButton::clicked, this, [this] { changeInvoiceCustomer(m_desk); });
    connect(m_card, &QToolButton::clicked, this, [this] {
        if (m_desk.router)
            pushRoute(*m_desk.router, routes::customerDetail, std::optional(m_customer));
    });
    connect(m_balance, &QPushButton::clicked, this, [this] {
        showAccountTurnover(*m_desk.scope, m_desk.router, m_customer.accountRef, false);
    });
    connect(m_add, &QToolButton::clicked, this, [this] { createCustomer(); });
}

void InvoiceCustomerBar::show(const Order &order)
{
    // A balance read for the former customer must not stand under the new one. Raising m_reads
    // also drops an answer still on its way: a read numbered 1 comes back, finds 2 and ends.
    if (order.customer.id != m_customer.id) {
        m_read.reset();
        m_stored = false;
        ++m_reads;
    }
    // This brings back the account as the invoice holds it, so the balance text below takes m_read
    // first.
    m_customer = order.customer;
    const bool hasCustomer = order.customer.id != 0;
    const bool stored = hasCustomer && order.id != 0 && !order.change;
    m_name->setText(hasCustomer && !order.customer.name.isEmpty() ? order.customer.name
                                                                  : selectCustomerText());
    m_card->setVisible(hasCustomer);
    m_balance->setVisible(hasCustomer);
    if (hasCustomer)
        m_balance->setText(formatAccountBalance(m_read.value_or(order.customer.account)));
    m_add->setVisible(!hasCustomer);
    // Only the step from not stored to stored starts a read: showing the same stored invoice twice
    // reads once. An invoice shown with change set puts m_stored back to false, so the next store
    // reads again.
    if (stored && !m_stored)
        readBalanceAgain(order.customer.id);
    m_stored = stored;
}

QCoro::Task<void> InvoiceCustomerBar::readBalanceAgain(qint64 customerId)
{
    // The bar may be deleted during the wait, so alive is tested before m_reads, which is a
    // member.
    QPointer<InvoiceCustomerBar> alive(this);
    const int read = ++m_reads;
    const ApiResult<Customer> customer = co_await CustomerRepository().repoGetCustomer(customerId);
    // Gone, another customer, a later read, or no answer (the network away): the chip keeps
    // what it shows.
    if (!alive || read != m_reads || !apiResultHasNoError(customer) || !customer.data())
        co_return;
    m_read = customer.data()->account;
    m_customer.account = *m_read;
    m_balance->setText(formatAccountBalance(*m_read));
}

QCoro::Task<void> InvoiceCustomerBar::createCustomer()
{
    // The desk may be built again while the page is open (the caches filling): the invoice
    // takes the customer through the scope, which outlives it.
    QPointer<ProviderContainer> scope(m_desk.scope);
    // Filled before the wait: after it no member is touched, since the bar itself may be gone by
    // then.
    PageContext context;
    context.scope = m_desk.scope;
    context.router = m_desk.router;
    context.window = window();
    const std::optional<Customer> made = co_await createCustomerOnTheSpot(context, window());
    if (!made || !scope)
        co_return;
    invoiceController(*scope).setOrderCustomer(*made);
}

} // namespace kv
