/*
 * Shows a copy of one invoice line and hands edits of it to the owner through a callback. The
 * constructor builds the widgets from the line and connects them last; price, discount and sale
 * price edits change the copy directly, while typed and stepped quantities go through the
 * controller, which can refuse them. The last price takes a path of its own: a figure the
 * controller has kept fills the label at once, otherwise one asynchronous lookup after the first
 * frame fills it and a good answer is kept.
 */
#include "features/invoices/screens/line_card.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/invoices/screens/desk_messages.h"
#include "models/invoice_math.h"
#include "models/list_filters.h"
#include "api/order_lines.h"
#include "widgets/amount_field.h"
#include "widgets/icons.h"

#include <QCoroTask>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
QString amount(double v)
{
    return deskAmountText(v);
}

// A caption over its field, the cell of a row.
QWidget *cell(const QString &caption, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(caption);
    label->setObjectName(u"lineCaption"_s);
    column->addWidget(label);
    field->setMinimumHeight(48);
    column->addWidget(field);
    return box;
}

// The value is set before the constructor connects its handlers, so the starting figure cannot
// come back as an edit.
AmountField *amountField(const QString &name, double value, bool money, bool readOnly)
{
    auto *field = new AmountField;
    field->setName(name);
    field->setMoney(money);
    field->setValue(value);
    field->setReadOnly(readOnly);
    // The figures in a blue dark enough to be read on the card.
    AmountField::Options look = field->options();
    look.colour = QColor(0x15, 0x65, 0xC0);
    field->setOptions(look);
    return field;
}

QToolButton *stepButton(const QString &name, const QString &text, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setMinimumSize(40, 40);
    return button;
}
} // namespace

bool isGoodsInLineKind(TransType type)
{
    return type == TransType::Buy || type == TransType::RevertSell;
}

// The order and the line are copied, so an edit reaches the invoice only through the callback or
// the controller. The callback is called without a test, so it must not be empty.
InvoiceLineCard::InvoiceLineCard(const Order &order, const OrderItem &line, Options options,
                                 InvoiceController *controller,
                                 std::function<void(OrderItem)> onChanged, QWidget *parent)
    : QFrame(parent)
    , m_order(order)
    , m_line(line)
    , m_options(options)
    , m_controller(controller)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(u"invoiceLineCard"_s);
    setFrameShape(QFrame::StyledPanel);
    // Laid out left to right in every profile; the name and the unit read right to left.
    setLayoutDirection(Qt::LeftToRight);
    // Without a controller the card is read-only whatever the options say, as quantity changes and
    // the free unit go through it. Price and discount need the price-change right as well.
    const bool editable = !options.readOnly && m_controller;
    const bool prices = editable && options.mayChangePrices;
    const ProductQuantity &q = line.productQuantity;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);

    auto *top = new QHBoxLayout;
    auto *name = new QLabel(line.product.name);
    name->setObjectName(u"lineProduct"_s);
    name->setWordWrap(true);
    name->setLayoutDirection(Qt::RightToLeft);
    name->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Room for two lines of the name and 4 pixels: a line spacing of 18 gives 40 pixels, and a
    // longer name is cut there.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    top->addWidget(name, 1);
    if (editable) {
        m_remove = stepButton(u"lineRemove"_s, u"✕"_s, Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
        top->addWidget(m_remove);
    }
    column->addLayout(top);

    auto *pricing = new QHBoxLayout;
    m_per = amountField(u"linePer"_s, q.per, true, !prices);
    const QString ratio = toLocalDigits(currentProfile(), formatNumber(q.unitRatio));
    // A line stored without its unit's name shows the ratio alone, not a dangling dash.
    auto *unit = new QLabel(q.unitName.trimmed().isEmpty() ? ratio : q.unitName + u" - "_s + ratio);
    unit->setObjectName(u"lineUnit"_s);
    unit->setLayoutDirection(Qt::RightToLeft);
    m_quantity = amountField(u"lineQuantity"_s, q.quantity, false, !editable);
    pricing->addWidget(cell(Tr {u"نرخ"_s, u"فی واحد"_s, u"Per"_s}, m_per), 2);
    pricing->addWidget(cell(Tr {u"یەکە"_s, u"واحد"_s, u"unit"_s}, unit), 1);
    pricing->addWidget(cell(Tr {u"ڕادە"_s, u"مقدار"_s, u"Value"_s}, m_quantity), 1);
    column->addLayout(pricing);

    auto *totals = new QHBoxLayout;
    auto *sum = new QLabel(amount(q.sum));
    sum->setObjectName(u"lineSum"_s);
    m_discount = amountField(u"lineDiscount"_s, q.discountPercent, false, !prices);
    totals->addWidget(cell(Tr {u"کۆ"_s, u"جمع"_s, u"Sum"_s}, sum), 2);
    totals->addWidget(cell(Tr {u"داشکاندن لەسەدا"_s, u"تخفیف %"_s, u"Discount Percent"_s}, m_discount),
                      1);
    if (editable) {
        m_free = stepButton(u"lineFreeUnit"_s, Tr {u"بێ بەرامبەر"_s, u"رایگان"_s, u"Free"_s},
                            Tr {u"یەکەیەکی بێ بەرامبەر"_s, u"یک واحد رایگان"_s, u"One free unit"_s});
        m_minus = stepButton(u"lineMinus"_s, QString(), u"-1"_s);
        m_minus->setIcon(namedIcon(u"list-remove"_s));
        m_plus = stepButton(u"linePlus"_s, QString(), u"+1"_s);
        m_plus->setIcon(namedIcon(u"list-add"_s));
        totals->addWidget(m_free, 0, Qt::AlignBottom);
        totals->addWidget(m_minus, 0, Qt::AlignBottom);
        totals->addWidget(m_plus, 0, Qt::AlignBottom);
    }
    column->addLayout(totals);

    // The direction of the goods decides three things below: whether there is a sale price field,
    // which figure is the reference, and whether the last price is captioned as a purchase or a
    // sale.
    const bool goodsIn = isGoodsInLineKind(order.type);
    if (goodsIn) {
        m_salePrice = amountField(u"lineSellPrice"_s, q.sellPrice, true, !editable);
        column->addWidget(cell(Tr {u"نرخ"_s, u"قیمت"_s, u"Price"_s}, m_salePrice));
    }

    m_trade = new QWidget;
    m_trade->setObjectName(u"lineTrade"_s);
    auto *trade = new QGridLayout(m_trade);
    trade->setContentsMargins(0, 0, 0, 0);
    // A profit of exactly 0 is not a gain and shows under the loss caption in red. Caption and
    // colour alone carry the sign: -1500 appears as 1500.
    const bool gain = q.profit > 0;
    const QString reference = goodsIn ? Tr {u"فرۆش"_s, u"فروش"_s, u"Sell"_s}.str()
                                      : Tr {u"کڕین"_s, u"خرید"_s, u"Buy"_s}.str();
    const QString last = goodsIn ? Tr {u"دوا کڕین"_s, u"آخرین خرید"_s, u"last Buys"_s}.str()
                                 : Tr {u"دوا فرۆش"_s, u"آخرین فروش"_s, u"Last Sell"_s}.str();
    trade->addWidget(new QLabel(reference), 0, 0);
    trade->addWidget(new QLabel(gain ? Tr {u"قازانج"_s, u"سود"_s, u"Profit"_s}.str()
                                     : Tr {u"زەرەر"_s, u"ضرر"_s, u"loss"_s}.str()),
                     0, 1);
    trade->addWidget(new QLabel(last), 0, 2);
    auto *referenceValue = new QLabel(amount(goodsIn ? line.product.price : q.buyPrice));
    referenceValue->setObjectName(u"lineReference"_s);
    auto *profit = new QLabel(amount(std::abs(q.profit)));
    profit->setObjectName(u"lineProfit"_s);
    // Green for a gain, red for a loss, both dark enough to be read.
    profit->setStyleSheet(gain ? u"color: #1B5E20;"_s : u"color: #B71C1C;"_s);
    // A figure kept from an earlier card sets m_lastPriceKnown, which makes lookUpLastPrice return
    // without a request. Otherwise the label starts with the "..." of the member's initial value.
    if (m_controller && asksLastPrice())
        if (const std::optional<double> known
            = m_controller->cardLastPrice(m_order.customerRef, lastPriceProduct())) {
            m_lastPrice = amount(*known);
            m_lastPriceKnown = true;
        }
    m_lastPriceLabel = new QLabel(m_lastPrice);
    m_lastPriceLabel->setObjectName(u"lineLastPrice"_s);
    trade->addWidget(referenceValue, 1, 0);
    trade->addWidget(profit, 1, 1);
    trade->addWidget(m_lastPriceLabel, 1, 2);
    // Each figure stands under its caption.
    for (int i = 0; i < trade->count(); ++i)
        if (auto *label = qobject_cast<QLabel *>(trade->itemAt(i)->widget()))
            label->setAlignment(Qt::AlignCenter);
    // The panel is built even when it is hidden, because lookUpLastPrice writes into its label
    // without a test.
    m_trade->setVisible(options.showTradeInfo);
    column->addWidget(m_trade);

    connect(m_per, &AmountField::valueCommitted, this, [this](double value) {
        if (!m_options.mayChangePrices)
            return;
        setItemPer(m_line.productQuantity, value);
        m_onChanged(m_line);
    });
    connect(m_discount, &AmountField::valueCommitted, this, [this](double value) {
        if (!m_options.mayChangePrices)
            return;
        setItemDiscountPercentAndRecalc(m_line.productQuantity, value);
        m_onChanged(m_line);
    });
    connect(m_quantity, &AmountField::valueCommitted, this,
            [this](double value) { changeQuantity(value); });
    if (m_salePrice)
        connect(m_salePrice, &AmountField::valueCommitted, this, [this](double value) {
            // Carried for the product only: neither the sum nor the profit moves.
            m_line.productQuantity.sellPrice = value;
            m_onChanged(m_line);
        });
    if (m_remove)
        connect(m_remove, &QToolButton::clicked, this, [this] {
            // Removal is reported as quantity 0. It does not pass through changeQuantity, so the
            // controller is not asked and cannot refuse it.
            setLineQuantity(m_line.productQuantity, 0);
            m_onChanged(m_line);
        });
    if (m_free)
        connect(m_free, &QToolButton::clicked, this, [this] {
            if (m_controller)
                m_controller->addFreeUnit(m_line);
        });
    // Steps start from the line's quantity, not from text still being typed, and keep fractions:
    // 2.5 goes to 1.5 or 3.5. From 1, a step down asks the controller for 0.
    if (m_minus)
        connect(m_minus, &QToolButton::clicked, this,
                [this] { changeQuantity(m_line.productQuantity.quantity - 1); });
    if (m_plus)
        connect(m_plus, &QToolButton::clicked, this,
                [this] { changeQuantity(m_line.productQuantity.quantity + 1); });
    scheduleItemDialogPriceLookup(this);
}

// Serves the quantity field and both step buttons. The owner hears of the change only after the
// controller has accepted it, with the unit ratio the line already has.
void InvoiceLineCard::changeQuantity(double quantity)
{
    if (!m_controller)
        return;
    // A refusal is shown by the stock check; the line stays as it was.
    if (!m_controller->setItemQuantity(m_line, quantity, m_line.productQuantity.unitRatio)) {
        // If 12 is typed over a quantity of 5 and refused, the field goes back to 5 and agrees
        // with the line again.
        m_quantity->setValue(m_line.productQuantity.quantity);
        return;
    }
    m_onChanged(m_line);
}

namespace {
// Runs its call once, on the event loop's turn after the widget is first shown (its first
// frame), then goes.
class FirstFrameCall : public QObject
{
public:
    FirstFrameCall(QWidget *widget, std::function<void()> call)
        : QObject(widget)
        , m_call(std::move(call))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            // The filter comes off at the first Show, because deleteLater acts later and a second
            // Show before it would run the call twice.
            watched->removeEventFilter(this);
            // The timer takes its own copy of the call, which therefore outlives this object. The
            // widget is the timer's context, so the call is dropped if the widget is destroyed
            // first.
            QTimer::singleShot(0, watched, m_call);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_call;
};
} // namespace

void scheduleItemDialogPriceLookup(InvoiceLineCard *card)
{
    if (!card)
        return;
    // The call may hold a bare pointer because the filter is a child of the card and the timer has
    // the card as its context.
    new FirstFrameCall(card, [card] { card->lookUpLastPrice(); });
}

// An invoice with id 0 may ask whatever date it carries; the date counts only for the others.
bool InvoiceLineCard::asksLastPrice() const
{
    // A stored invoice of another day keeps "...".
    return m_order.id == 0 || isWithinOneDay(m_order.date);
}

// The line's own product reference comes first, and the embedded product's id serves when that is
// 0. Reading and keeping a last price both use this method, so they meet under the same key.
qint64 InvoiceLineCard::lastPriceProduct() const
{
    return m_line.productRef ? m_line.productRef : m_line.product.id;
}

void InvoiceLineCard::lookUpLastPrice()
{
    if (!asksLastPrice() || m_lastPriceKnown)
        return;
    // A card without a controller, such as one in the order detail view, asks the repository
    // function directly.
    const InvoiceController::LinesLookup lookup
        = m_controller ? m_controller->linesLookup() : InvoiceController::LinesLookup(&repoGetOrderItem);
    OrderItemsReportFilter filter(m_order.customerRef, lastPriceProduct());
    // The card is the context, so an answer that comes after its destruction is dropped. An error,
    // missing data and an empty list all show as 0; otherwise the first line of the answer gives
    // the unit price.
    QCoro::connect(lookup(filter), this, [this](const ApiResult<QList<OrderItem>> &answer) {
        const double per
            = !apiResultHasNoError(answer) || !answer.data() || answer.data()->isEmpty()
            ? 0
            : answer.data()->first().productQuantity.per;
        m_lastPrice = amount(per); // in the profile's digits, as every figure here
        m_lastPriceLabel->setText(m_lastPrice);
        // A failed lookup is asked again by the next card; an answer of no purchase is 0.
        if (m_controller && apiResultHasNoError(answer))
            m_controller->keepCardLastPrice(m_order.customerRef, lastPriceProduct(), per);
    });
}

} // namespace kv
