#include "features/invoices/screens/invoice_header.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/open_tabs.h"
#include "models/trans_type.h"
#include "platform/state/provider_container.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kv {

QString invoiceTypeTitle(TransType type)
{
    if (type == TransType::NON)
        return Tr {u"جۆر"_s, u"نوع"_s, u"Type"_s}.str() + u' '
            + Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s}.str();
    return transTypeName(type);
}

InvoiceHeader::InvoiceHeader(DeskContext desk, QWidget *parent)
    : QWidget(parent)
    , m_desk(std::move(desk))
{
    setObjectName(u"invoiceHeader"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    m_customer = new QPushButton;
    m_customer->setObjectName(u"customerBar"_s);
    m_customer->setAutoDefault(true);
    m_type = new QPushButton;
    m_type->setObjectName(u"invoiceType"_s);
    m_tabs = new QComboBox;
    m_tabs->setObjectName(u"openTabs"_s);
    m_tabs->setMinimumWidth(160);
    m_number = new QLabel;
    m_number->setObjectName(u"invoiceNumber"_s);
    row->addWidget(m_customer, 3);
    row->addWidget(m_type, 2);
    row->addWidget(m_tabs, 2);
    row->addWidget(m_number, 1);

    connect(m_customer, &QPushButton::clicked, this, [this] { pickCustomer(); });
    connect(m_type, &QPushButton::clicked, this, [this] { showDocumentTypeMenu(m_desk, false); });
    connect(m_tabs, &QComboBox::activated, this, [this](int index) {
        const qint64 key = m_tabs->itemData(index).toLongLong();
        if (key != 0)
            invoiceController(*m_desk.scope).loadOrderForEdit(key);
    });
    connect(m_desk.scope->notifier(openTabsProvider), &NotifierBase::changed, this,
            &InvoiceHeader::showTabs);
    showTabs();
}

QCoro::Task<void> InvoiceHeader::pickCustomer()
{
    const FeatureServices services = m_desk.scope->read(featureServicesProvider);
    if (!services.pickCustomer)
        co_return;
    QPointer<InvoiceHeader> alive(this);
    const std::optional<Customer> chosen = co_await services.pickCustomer(this);
    if (!chosen || !alive)
        co_return;
    invoiceController(*m_desk.scope).setOrderCustomer(*chosen);
}

void InvoiceHeader::show(const Order &order)
{
    m_customer->setText(order.customer.id != 0 ? order.customer.name
                                               : Tr {u"کڕیار"_s, u"مشتری"_s, u"Customer"_s}.str());
    m_type->setText(invoiceTypeTitle(order.type));
    m_number->setText(order.id > 0 ? toLocalDigits(currentProfile(), QString::number(order.id))
                                   : QString());
    showTabs();
}

void InvoiceHeader::showTabs()
{
    const QList<OpenTab> &tabs = m_desk.scope->notifier(openTabsProvider)->getOpenTabs();
    const qint64 open = invoiceKey(invoiceController(*m_desk.scope).order());
    m_filling = true;
    m_tabs->clear();
    for (const OpenTab &t : tabs) {
        QString label = t.title;
        if (t.changed.value_or(false))
            label += u" *"_s;
        m_tabs->addItem(label, t.id);
        if (t.id == open)
            m_tabs->setCurrentIndex(m_tabs->count() - 1);
    }
    m_tabs->setVisible(!tabs.isEmpty());
    m_filling = false;
}

} // namespace kv
