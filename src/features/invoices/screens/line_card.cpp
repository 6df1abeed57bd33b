#include "features/invoices/screens/line_card.h"

#include "core/number_format.h"
#include "core/texts.h"
#include "features/invoices/screens/desk_messages.h"
#include "models/invoice_math.h"
#include "widgets/amount_field.h"
#include "widgets/quantity_stepper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
QString plain(double v)
{
    return deskAmountText(v);
}
} // namespace

InvoiceLineCard::InvoiceLineCard(const OrderItem &line, bool showTradeInfo, bool prices,
                                 std::function<void(OrderItem)> onChange, QWidget *parent)
    : QFrame(parent)
    , m_line(line)
    , m_onChange(std::move(onChange))
{
    setObjectName(u"invoiceLineCard"_s);
    setFrameShape(QFrame::StyledPanel);
    const ProductQuantity &q = line.productQuantity;
    auto *column = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *name = new QLabel(line.product.name);
    name->setObjectName(u"lineProduct"_s);
    name->setWordWrap(true);
    auto *remove = new QToolButton;
    remove->setObjectName(u"lineRemove"_s);
    remove->setText(u"✕"_s);
    remove->setToolTip(Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
    top->addWidget(name, 1);
    top->addWidget(remove);
    column->addLayout(top);

    auto *row = new QHBoxLayout;
    m_quantity = new QuantityStepper;
    m_quantity->setName(u"lineQuantity"_s);
    m_quantity->setLabel(q.unitName.isEmpty() ? Tr {u"ڕادە"_s, u"مقدار"_s, u"Value"_s}.str()
                                              : q.unitName);
    m_quantity->setValue(q.quantity);
    m_per = new AmountField;
    m_per->setName(u"linePer"_s);
    m_per->setLabel(Tr {u"نرخ"_s, u"فی واحد"_s, u"Per"_s});
    m_per->setValue(q.per);
    m_per->setReadOnly(!prices);
    auto *sum = new QLabel(plain(q.sum));
    sum->setObjectName(u"lineSum"_s);
    sum->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(m_quantity, 2);
    row->addWidget(m_per, 2);
    row->addWidget(sum, 1);
    column->addLayout(row);

    m_trade = new QWidget;
    m_trade->setObjectName(u"lineTrade"_s);
    auto *trade = new QGridLayout(m_trade);
    trade->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<Tr, double>> figures {
        {Tr {u"نرخی کرین"_s, u"قیمت خرید"_s, u"Buy Price"_s}, q.buyPrice},
        {Tr {u"قازانج"_s, u"سود"_s, u"Profit"_s}, q.profit},
        {Tr {u"بون"_s, u"موجودی"_s, u"Stock"_s}, line.product.value},
    };
    for (int i = 0; i < figures.size(); ++i) {
        trade->addWidget(new QLabel(figures[i].first), 0, i);
        auto *value = new QLabel(plain(figures[i].second));
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        trade->addWidget(value, 1, i);
    }
    m_trade->setVisible(showTradeInfo);
    column->addWidget(m_trade);

    connect(m_quantity, &QuantityStepper::valueCommitted, this, [this](double value) {
        OrderItem changed = m_line;
        changed.productQuantity.quantity = value;
        recalcItemRow(changed.productQuantity);
        m_onChange(changed);
    });
    connect(m_per, &AmountField::valueCommitted, this, [this](double value) {
        OrderItem changed = m_line;
        setItemPer(changed.productQuantity, value);
        m_onChange(changed);
    });
    connect(remove, &QToolButton::clicked, this, [this] {
        OrderItem gone = m_line;
        gone.productQuantity.quantity = 0;
        m_onChange(gone);
    });
}

} // namespace kv
