/*
 * Edits the quantity and price of one product on the open invoice, one row per offered unit. A row
 * holds a copy of its line and does not alter it: an edit makes a changed copy and hands it to
 * lineChanged, which adds, commits or removes the line through the invoice controller. The
 * controller's change signal then runs rebuild, which replaces the rows with new ones read from
 * the invoice. The invoice is thus the one source of what the rows show, and a row lives only
 * until the next change.
 */
#include "features/invoices/screens/product_order_quantity.h"

#include "core/number_format.h"
#include "core/texts.h"
#include "features/feature_pages.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_rights.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/invoices/screens/invoice_commands.h"
#include "models/invoice_math.h"
#include "models/model_context.h"
#include "platform/state/provider_container.h"
#include "widgets/amount_field.h"
#include "widgets/choice_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

// For units piece, box, carton, the mode min gives piece, all gives the three, and any other mode
// gives carton. The empty list is returned first, because constFirst and constLast need at least
// one element.
QList<ProductUnit> orderQuantityUnits(const Product &product, UnitMode mode)
{
    if (product.units.isEmpty() || mode == UnitMode::all)
        return product.units;
    return {mode == UnitMode::min ? product.units.constFirst() : product.units.constLast()};
}

namespace {

QToolButton *roundButton(const QString &name, const QString &text)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    // The border radius of 16 is half of this size, which makes the button a circle.
    b->setFixedSize(32, 32);
    b->setStyleSheet(u"QToolButton { border: 1px solid palette(mid); border-radius: 16px; }"_s);
    return b;
}

// A product may stand on the invoice once per unit, so the product id alone does not find the
// line; the unit's name must match too.
bool sameUnitLine(const OrderItem &line, const Product &product, const QString &unitName)
{
    return line.product.id == product.id && line.productQuantity.unitName == unitName;
}

} // namespace

ProductUnitQuantityRow::ProductUnitQuantityRow(ProviderContainer &scope, const OrderItem &line,
                                               double priceBack,
                                               std::function<void(OrderItem)> onChange,
                                               QWidget *parent)
    : QFrame(parent)
    , m_scope(scope)
    , m_line(line)
    , m_onChange(std::move(onChange))
{
    setObjectName(u"unitQuantityRow"_s);
    const ProductQuantity &q = line.productQuantity;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *upper = new QHBoxLayout;
    upper->setSpacing(8);
    m_per = new AmountField;
    m_per->setName(u"per"_s);
    m_per->setMoney(true);
    m_per->setFixedWidth(110);
    m_per->setValue(q.per);
    // Without the right to change prices the field still shows the price but takes no typing.
    m_per->setReadOnly(!mayChangePrices(currentUserAccess(scope)));
    auto *unitText = new QLabel(q.unitName + u" ("_s + formatNumber(q.unitRatio) + u')');
    unitText->setObjectName(u"unitName"_s);
    unitText->setWordWrap(true);
    // Set on the label itself, so the left-to-right direction given to the whole row further down
    // does not reach it.
    unitText->setLayoutDirection(Qt::RightToLeft);
    QFont unitFont = unitText->font();
    unitFont.setPixelSize(14);
    unitFont.setWeight(QFont::Medium);
    unitText->setFont(unitFont);
    m_minus = roundButton(u"minus"_s, u"−"_s);
    m_quantity = new AmountField;
    m_quantity->setName(u"value"_s);
    m_quantity->setFixedWidth(50);
    m_quantity->setValue(q.quantity);
    m_plus = roundButton(u"plus"_s, u"+"_s);
    upper->addWidget(m_per);
    upper->addWidget(unitText, 2);
    upper->addWidget(m_minus);
    upper->addWidget(m_quantity);
    upper->addWidget(m_plus);
    column->addLayout(upper);
    column->addSpacing(6);
    auto *lower = new QHBoxLayout;
    auto *sum = new QLabel(deskAmountText(q.sum));
    sum->setObjectName(u"lineSum"_s);
    QFont sumFont = sum->font();
    sumFont.setPixelSize(18);
    sumFont.setBold(true);
    sum->setFont(sumFont);
    sum->setContentsMargins(10, 0, 0, 0);
    lower->addWidget(sum);
    if (priceBack > 0) {
        auto *back = new QLabel(Tr {u"نرخی فرۆشی دوەم"_s, u"قیمت مصرف کننده"_s, u"Price Back"_s}.str()
                                + u' ' + deskAmountText(priceBack));
        back->setObjectName(u"priceBack"_s);
        QFont small = back->font();
        small.setPixelSize(12);
        back->setFont(small);
        lower->addWidget(back);
    }
    lower->addStretch(1);
    column->addLayout(lower);
    // The row is laid out left to right whatever the profile.
    setLayoutDirection(Qt::LeftToRight);

    // The new price goes into a copy; m_line keeps the old one until a rebuild brings a new row.
    connect(m_per, &AmountField::valueCommitted, this, [this](double v) {
        // A price typed on a row of nothing is ignored.
        if (!(m_line.productQuantity.quantity > 0)) {
            m_per->setValue(m_line.productQuantity.per);
            return;
        }
        OrderItem changed = m_line;
        setItemPer(changed.productQuantity, v);
        m_onChange(changed);
    });
    // Both buttons count from the line's quantity, not from text typed and not yet committed. At
    // quantity 1, minus asks for 0, which lineChanged takes as removing the line.
    connect(m_minus, &QToolButton::clicked, this,
            [this] { takeQuantity(m_line.productQuantity.quantity - 1); });
    connect(m_plus, &QToolButton::clicked, this,
            [this] { takeQuantity(m_line.productQuantity.quantity + 1); });
    connect(m_quantity, &AmountField::valueCommitted, this, [this](double v) { takeQuantity(v); });
}

// The controller judges and applies the quantity on a copy, so a refusal leaves m_line whole and
// its old quantity can be put back into the field. Only an accepted change reaches m_onChange.
void ProductUnitQuantityRow::takeQuantity(double quantity)
{
    OrderItem changed = m_line;
    if (!invoiceController(m_scope).setItemQuantity(changed, quantity,
                                                    changed.productQuantity.unitRatio)) {
        m_quantity->setValue(m_line.productQuantity.quantity);
        return;
    }
    m_onChange(changed);
}

ProductOrderQuantity::ProductOrderQuantity(ProviderContainer &scope, const Product &product,
                                           QWidget *parent)
    : QFrame(parent)
    , m_scope(scope)
    , m_product(product)
{
    setObjectName(u"productOrderQuantity"_s);
    setMaximumWidth(500);
    auto *column = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *name = new QLabel(product.name);
    name->setObjectName(u"productName"_s);
    name->setWordWrap(true);
    QFont nameFont = name->font();
    nameFont.setPixelSize(16);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    m_close = new QToolButton;
    m_close->setObjectName(u"close"_s);
    m_close->setText(u"✕"_s);
    m_close->setMinimumSize(32, 32);
    header->addWidget(name, 1);
    header->addWidget(m_close);
    column->addLayout(header);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    m_rowsLayout = new QVBoxLayout;
    column->addLayout(m_rowsLayout);
    // The close button closes the dialog or sheet that holds the editor.
    connect(m_close, &QToolButton::clicked, this, [this] {
        // window() gives the editor itself when it has no holder; the second test keeps it from
        // closing itself then.
        if (QWidget *holder = window(); holder && holder != this)
            holder->close();
    });
    // Changes made elsewhere on the invoice come in this way too, not just those of the editor's
    // own rows.
    connect(scope.notifier(invoiceControllerProvider), &NotifierBase::changed, this,
            &ProductOrderQuantity::rebuild);
    rebuild();
}

void ProductOrderQuantity::rebuild()
{
    // A rebuild can start inside a row's own click: the click changes the invoice, and the invoice
    // signals back here. The rows are therefore deleted later, since deleting the sender during
    // its signal would leave the running handler on a destroyed object.
    for (ProductUnitQuantityRow *row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    InvoiceController &controller = invoiceController(m_scope);
    const Order open = controller.order();
    // An empty optional stands for the product's base unit, so the loop below treats products with
    // and without units alike.
    QList<std::optional<ProductUnit>> units;
    const auto offered = orderQuantityUnits(m_product, modelContext().unitMode);
    for (const ProductUnit &unit : offered)
        units.append(unit);
    // A product without units of its own is sold in its base unit.
    if (units.isEmpty())
        units.append(std::nullopt);
    for (const std::optional<ProductUnit> &unit : units) {
        const QString unitName = unit ? unit->name : m_product.unitName;
        std::optional<OrderItem> line;
        for (const OrderItem &held : open.items)
            if (sameUnitLine(held, m_product, unitName)) {
                line = held;
                break;
            }
        // Without a line on the invoice the row gets a line of quantity 0, which is not added to
        // the invoice here. If none can be made, the unit gets no row.
        if (!line)
            line = newOrderLine(open, m_product, 0, std::nullopt, unit, controller.rules());
        if (!line)
            continue;
        // The callback keeps the order as it was when the row was built; lineChanged decides by
        // that copy whether to ask first.
        auto *row = new ProductUnitQuantityRow(
            m_scope, *line, unit ? unit->salePrice2 : m_product.priceBack,
            [this, open](OrderItem changed) { lineChanged(open, std::move(changed)); });
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
}

QCoro::Task<void> ProductOrderQuantity::lineChanged(Order before, OrderItem line)
{
    // The question may stay open while the editor is destroyed. The guard is tested after each
    // wait before a member is used, and the scope is taken as a local reference so that reaching
    // it does not go through this object.
    QPointer<ProductOrderQuantity> alive(this);
    ProviderContainer &scope = m_scope;
    // A saved invoice with lines is not changed unasked: a new one may be wanted instead.
    if (!before.change && !before.items.isEmpty()) {
        // No answer leaves the invoice as it is; Yes starts a new invoice; any other answer goes
        // on below and changes the saved one.
        const std::optional<int> answer = co_await askNewOrEditInvoice(this);
        if (!alive || !answer)
            co_return;
        if (*answer == ChoiceDialog::Yes) {
            if (!co_await startInvoiceLike({&scope, this, true, {}, {}}, before) || !alive)
                co_return;
            // The new invoice's own line, priced for its type, with the quantity asked for.
            const Order &fresh = invoiceController(scope).order();
            std::optional<ProductUnit> unit;
            for (const ProductUnit &u : m_product.units)
                if (u.name == line.productQuantity.unitName)
                    unit = u;
            const double asked = line.productQuantity.quantity;
            // The edited line was made for the earlier invoice, so only its quantity is carried
            // over. With 0 asked for, the new invoice is started but gets no line.
            const std::optional<OrderItem> own = newOrderLine(
                fresh, m_product, asked, std::nullopt, unit, invoiceController(scope).rules());
            if (own && asked > 0)
                invoiceController(scope).addOrderLine(*own);
            co_return;
        }
    }
    InvoiceController &controller = invoiceController(scope);
    const QString unitName = line.productQuantity.unitName;
    // Looked up again in the invoice as it is now, because it may have changed since the row was
    // built.
    std::optional<OrderItem> held;
    for (const OrderItem &item : controller.order().items)
        if (sameUnitLine(item, line.product, unitName)) {
            held = item;
            break;
        }
    const double quantity = line.productQuantity.quantity;
    if (!held) {
        // Plus on a row of 0 arrives here with 1 and adds the line; a quantity of 0 has nothing to
        // remove.
        if (quantity > 0) {
            controller.addOrderLine(line);
        }
        co_return;
    }
    // The change must carry the key of the line on the invoice, which the row's own copy need not
    // have.
    line.key = held->key;
    // Going from 3 to 4 commits, from 1 to 0 removes. NaN fails the first comparison, so it is
    // tested by itself; otherwise it would remove the line.
    if (quantity > 0 || std::isnan(quantity))
        controller.commitLineQuantityChange(line);
    else
        controller.removeOrderLine(line);
}

} // namespace kv
