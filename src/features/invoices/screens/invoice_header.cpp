/*
 * Lays out the strip of controls above an invoice's lines and ties it to the open order. The
 * constructor builds the controls, hides those the user's rights don't cover and connects their
 * signals to the invoice controller or the desk's functions. Values come back in through show(),
 * which fills the controls from an Order. The date, number and history button sit together in one
 * tail widget, which resizeEvent() moves between the first row and a second one as the width
 * changes.
 */
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/core/order_removal.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/screens/invoice_customer_bar.h"
#include "models/trans_type.h"
#include "platform/state/provider_container.h"
#include "widgets/date_field.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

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
    // Matches the starting value true of m_oneRow: resizeEvent() returns early until the mode
    // flips, so it would not correct a different height set here.
    setFixedHeight(65);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(4, 4, 4, 4);
    m_row = new QHBoxLayout;
    m_column->addLayout(m_row);
    QHBoxLayout *row = m_row;
    // Rights are read once, at construction. A control the user may not use is still created and
    // only hidden, because show() writes to it regardless and oneRowWidth() leaves it out by
    // isHidden().
    const UserAccess access = currentUserAccess(*m_desk.scope);
    const bool full = access.holds(TransType::PreSell, Act::FULL);
    m_type = new QPushButton;
    m_type->setObjectName(u"invoiceType"_s);
    m_customer = new InvoiceCustomerBar(m_desk);
    m_info = new QPushButton(namedIcon(u"help-about"_s), Tr {u"زانیاری"_s, u"اطلاعات"_s, u"Info"_s});
    m_info->setObjectName(u"invoiceInfo"_s);
    m_settle = new QPushButton(namedIcon(u"wallet-open"_s), QString());
    m_settle->setObjectName(u"invoiceSettlement"_s);
    m_settle->setStyleSheet(u"color: #2E7D32;"_s);
    m_date = new MaskedDateField;
    m_date->setName(u"invoiceDate"_s);
    m_date->setReadOnly(!isManagerRole(access.role));
    m_number = new QLineEdit;
    m_number->setObjectName(u"invoiceNumber"_s);
    m_search = new QToolButton;
    m_search->setObjectName(u"invoiceNumberSearch"_s);
    m_search->setIcon(namedIcon(u"edit-find"_s));
    m_history = new QToolButton;
    m_history->setObjectName(u"invoiceHistory"_s);
    m_history->setIcon(namedIcon(u"view-history"_s));
    m_history->setToolTip(u"F5"_s);
    if (full) {
        row->addWidget(m_type, 2);
        row->addWidget(m_customer, 6);
        row->addSpacing(10);
        row->addWidget(m_info, 1);
    } else {
        m_type->hide();
        m_customer->hide();
        m_info->hide();
    }
    if (access.holds(TransType::CardRecDoc, Act::FULL))
        row->addWidget(m_settle, 1);
    else
        m_settle->hide();
    // The date, the number and the history button: beside the rest while the row has room,
    // else a row of their own under it (beside an open side pane).
    m_tail = new QWidget;
    m_tail->setObjectName(u"invoiceHeaderTail"_s);
    auto *tail = new QHBoxLayout(m_tail);
    tail->setContentsMargins(0, 0, 0, 0);
    tail->addSpacing(15);
    tail->addWidget(m_date, 3);
    tail->addSpacing(15);
    auto *numberBox = new QHBoxLayout;
    numberBox->setSpacing(0);
    numberBox->addWidget(m_number, 1);
    numberBox->addWidget(m_search);
    tail->addLayout(numberBox, 2);
    tail->addSpacing(15);
    tail->addWidget(m_history);
    row->addWidget(m_tail, 5);

    connect(m_type, &QPushButton::clicked, this, [this] { showDocumentTypeMenu(m_desk, false); });
    connect(m_info, &QPushButton::clicked, this, [this] {
        if (openHistoryPane)
            openHistoryPane(1);
    });
    connect(m_settle, &QPushButton::clicked, this, [this] {
        // Asked for at click time, so the settlement opens for the invoice the controller holds
        // now.
        const Order &open = invoiceController(*m_desk.scope).order();
        if (open.id >= 1)
            openInvoiceSettlement(m_desk.scope, m_desk.router, this, open);
    });
    connect(m_history, &QToolButton::clicked, this, [this] {
        if (openHistoryPane)
            openHistoryPane(0);
    });
    connect(m_date, &MaskedDateField::valueCommitted, this, [this](const DateTime &date) {
        invoiceController(*m_desk.scope).setOrderDate(date);
    });
    const auto lookUp = [this] { openInvoiceByNumber(m_desk, m_number->text()); };
    connect(m_number, &QLineEdit::returnPressed, this, lookUp);
    connect(m_search, &QToolButton::clicked, this, lookUp);
}

QPushButton *InvoiceHeader::customerBar() const
{
    return m_customer->nameButton();
}

QToolButton *InvoiceHeader::newCustomerButton() const
{
    return m_customer->addButton();
}

QCoro::Task<void> InvoiceHeader::pickCustomer()
{
    co_await changeInvoiceCustomer(m_desk);
}

QCoro::Task<void> InvoiceHeader::createCustomer()
{
    co_await m_customer->createCustomer();
}

// Adds up minimum widths, so the result does not depend on which row holds the tail now and the
// mode cannot flip back and forth at one width. The 10 is the spacing before the info button. With
// margins of 4 + 4, a tail of 400, four shown controls totalling 510 and a spacing of 6, it gives
// 418 + 510 + 24 = 952.
int InvoiceHeader::oneRowWidth() const
{
    const QMargins margins = m_column->contentsMargins();
    int width = margins.left() + margins.right() + m_tail->minimumSizeHint().width() + 10;
    for (QWidget *item : {static_cast<QWidget *>(m_type), static_cast<QWidget *>(m_customer),
                          static_cast<QWidget *>(m_info), static_cast<QWidget *>(m_settle)})
        if (!item->isHidden())
            width += item->minimumSizeHint().width() + m_row->spacing();
    return width;
}

// Returning the one-row width would keep the header from ever being narrowed to two rows. The
// wider of the two rows counts instead: with a one-row width of 952 and a tail of 400, max(552,
// 408) = 552.
QSize InvoiceHeader::minimumSizeHint() const
{
    // Narrower than one row, the header takes two.
    const QMargins margins = m_column->contentsMargins();
    const int tail = m_tail->minimumSizeHint().width() + margins.left() + margins.right();
    return {std::max(oneRowWidth() - m_tail->minimumSizeHint().width(), tail), height()};
}

void InvoiceHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool oneRow = width() >= oneRowWidth();
    if (oneRow == m_oneRow)
        return;
    // Stored before setFixedHeight() below, which can cause another resize event; that one then
    // finds the mode unchanged and stops.
    m_oneRow = oneRow;
    // Only one of the two layouts holds the tail; removing it from the other does nothing. The
    // tail stays a child of the header throughout.
    m_row->removeWidget(m_tail);
    m_column->removeWidget(m_tail);
    if (oneRow)
        m_row->addWidget(m_tail, 5);
    else
        m_column->addWidget(m_tail);
    setFixedHeight(oneRow ? 65 : 120);
}

// Hides QWidget::show() by name, so showing the widget itself through this type needs the
// QWidget:: qualifier. An order not yet stored may have a negative id: -3 is displayed as 0.
void InvoiceHeader::show(const Order &order)
{
    m_customer->show(order);
    m_type->setText(invoiceTypeTitle(order.type));
    // Rewritten on every change of the invoice: a number typed and not looked up goes.
    m_number->setText(toLocalDigits(currentProfile(), QString::number(std::max<qint64>(order.id, 0))));
    m_date->setValue(order.date);
    // Money goes out on goods in.
    const bool goodsIn = order.type == TransType::Buy || order.type == TransType::RevertSell;
    m_settle->setText(goodsIn ? Tr {u"پێدان"_s, u"پرداخت"_s, u"pay"_s}.str()
                              : Tr {u"وەرگرتن"_s, u"دریافت"_s, u"receive"_s}.str());
    // A settlement belongs to a stored invoice.
    m_settle->setEnabled(order.id >= 1);
}

} // namespace kv
