/*
 * Builds the narrow invoice desk and keeps it in step with the open invoice that the invoice
 * controller holds. The constructor makes the widgets and connects their edits to controller calls
 * or desk actions; the controller's change signal then runs showOrder, which writes the invoice
 * back into the widgets. The description takes another road: it is kept in the page state while
 * typed, handed over again on Save, and reloaded when the order result notifier fires. The desk
 * context filled first is what the customer bar, the payment commands and the coroutines work
 * with.
 */
#include "features/invoices/screens/compact_invoice_page.h"

#include "api/order_repository.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/screens/barcode_entry.h"
#include "features/invoices/screens/desk_messages.h"
#include "features/invoices/screens/info_page.h"
#include "features/invoices/screens/invoice_customer_bar.h"
#include "features/invoices/screens/invoice_header.h"
#include "features/invoices/screens/line_card.h"
#include "features/invoices/screens/payment_commands.h"
#include "features/navigation.h"
#include "features/page_state.h"
#include "features/shared_providers.h"
#include "features/visits/sms_settings.h"
#include "platform/state/provider_container.h"
#include "widgets/amount_field.h"
#include "widgets/amount_line_edit.h"
#include "widgets/label_value_text.h"
#include "widgets/percent_field.h"

#include <QHBoxLayout>
#include <cmath>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
QString plainAmount(double v)
{
    return deskAmountText(v);
}
} // namespace

// The closing showOrder writes to the widgets without null checks, so a new widget that it fills
// has to be created before that call. m_trade is the exception: it may stay null and is tested
// there.
CompactInvoicePage::CompactInvoicePage(const PageContext &context, QWidget *parent)
    : FeaturePage(context, u"compactInvoicePage"_s, Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s},
                  parent)
{
    // Filled before the customer bar is built, because the bar takes this context in its
    // constructor.
    m_desk = {context.scope, this, false, {}, context.router};
    // The page holds a plain pointer to the state and does not delete it. The lambda supplies the
    // starting state: profit hidden and an empty description.
    m_state = &pageState<CompactInvoicePageState>(u"CompactInvoicePageState"_s, context, this, [] {
        return std::make_unique<CompactInvoicePageState>();
    });
    // This reading settles the read-only flags of the discount and the tax and whether the Profit
    // button exists. showOrder reads the access again for the cards, the received field and the
    // commands.
    const UserAccess access = currentUserAccess(scope());
    const bool prices = mayChangePrices(access);

    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);

    // The customer bar: who the invoice is for, and the way to pick or change the customer.
    m_customer = new InvoiceCustomerBar(m_desk);
    m_customer->setMinimumHeight(48);
    outer->addWidget(m_customer);
    outer->addSpacing(8);

    auto *head = new QHBoxLayout;
    m_type = new QPushButton;
    m_type->setObjectName(u"invoiceType"_s);
    connect(m_type, &QPushButton::clicked, this, [this] { showDocumentTypeMenu(m_desk, false); });
    head->addWidget(m_type, 2);
    auto *price = new QPushButton(Tr {u"نرخ"_s, u"قیمت"_s, u"Price"_s});
    price->setObjectName(u"invoiceInfo"_s);
    connect(price, &QPushButton::clicked, this, [this] { openOrderInfoDialog(&scope(), this); });
    head->addWidget(price, 1);
    if (isManagerRole(access.role)) {
        m_trade = new QPushButton(Tr {u"قازانج"_s, u"سود"_s, u"Profit"_s});
        m_trade->setObjectName(u"tradeInfo"_s);
        m_trade->setCheckable(true);
        // Set before the connection below. A restored "on" would otherwise fire toggled and run
        // showOrder while the number field and the totals are still null.
        m_trade->setChecked(m_state->showTradeInfo);
        connect(m_trade, &QPushButton::toggled, this, [this](bool on) {
            m_state->showTradeInfo = on;
            showOrder();
        });
        head->addWidget(m_trade, 1);
    }
    m_number = new QLineEdit;
    m_number->setObjectName(u"invoiceNumber"_s);
    m_number->setPlaceholderText(Tr {u"ژمارە"_s, u"شماره"_s, u"ID"_s});
    // The returned task is not kept. A QCoro task starts at once and runs on without its handle.
    connect(m_number, &QLineEdit::returnPressed, this,
            [this] { openInvoiceByNumber(m_number->text()); });
    head->addWidget(m_number, 2);
    outer->addLayout(head);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"cartScroll"_s);
    m_scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setMaximumWidth(700);
    auto *column = new QVBoxLayout(content);
    column->addSpacing(15);
    // The cards have a layout of their own inside the column, so showOrder can take them out and
    // add new ones without moving the button, the description and the totals below.
    m_lines = new QVBoxLayout;
    column->addLayout(m_lines);
    column->addSpacing(16);
    auto *add = new QPushButton(
        Tr {u"زیاد بکە بۆ سەبەتەی کڕین"_s, u"اضافه کردن کالا به فاکتور"_s, u"ADD TO CART"_s});
    add->setObjectName(u"addToCart"_s);
    connect(add, &QPushButton::clicked, this, [this] { setCurrentPage(scope(), u"products"_s); });
    column->addWidget(add);
    column->addSpacing(16);

    m_description = new QTextEdit;
    m_description->setObjectName(u"description"_s);
    m_description->setPlaceholderText(Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s});
    m_description->setFixedHeight(70);
    // Restored before textChanged is connected, so that opening the page does not count as typing
    // and mark the invoice changed.
    m_description->setPlainText(m_state->description);
    connect(m_description, &QTextEdit::textChanged, this, [this] {
        m_state->description = m_description->toPlainText();
        InvoiceController &c = invoiceController(scope());
        // The first change marks the invoice changed; later ones stay in the field until saved.
        if (!c.order().change)
            c.setOrderDescription(m_state->description);
    });
    column->addWidget(m_description);
    // Each call appends to the column, so the order of the calls is the order on the screen. The
    // lambda captures by reference and must not be kept beyond the constructor.
    const auto figure = [&](const QString &name, const Tr &label) {
        auto *t = new LabelValueText;
        t->setObjectName(name);
        t->setLabel(label);
        column->addWidget(t);
        return t;
    };
    m_sum = figure(u"sumPrice"_s, Tr {u"کۆ"_s, u"جمع"_s, u"Sum"_s});
    m_discount = new PercentField;
    m_discount->setName(u"discount"_s);
    m_discount->setLabel(Tr {u"داشکان"_s, u"تخفیف"_s, u"discount"_s});
    m_discount->setReadOnly(!prices);
    column->addWidget(m_discount);
    m_tax = new PercentField;
    m_tax->setName(u"tax"_s);
    m_tax->setLabel(Tr {u"خستنەسەر"_s, u"ارزش افزوده"_s, u"Tax"_s});
    m_tax->setReadOnly(!prices);
    column->addWidget(m_tax);
    m_real = figure(u"realsum"_s, Tr {u"کۆی ڕاستەقینە"_s, u"قابل پرداخت"_s, u"Real sum"_s});
    m_received = new AmountField;
    m_received->setName(u"recAmount"_s);
    m_received->setLabel(Tr {u"وەرگیراو"_s, u"دریافتی"_s, u"Recive"_s});
    m_received->setConfirmedOnly(true);
    column->addWidget(m_received);
    connect(m_received, &AmountField::valueCommitted, this, [this](double received) {
        // The inner lambda is a coroutine and takes its values as parameters, because those are
        // copied into the coroutine's frame. Captures would belong to the temporary lambda, which
        // is gone once the coroutine first suspends.
        QPointer<CompactInvoicePage> alive(this);
        [](QPointer<CompactInvoicePage> page, double value) -> QCoro::Task<void> {
            // The page is certainly there when its desk context is read, since nothing has been
            // awaited yet. During the wait it may be closed, which empties the QPointer, hence the
            // test that follows.
            co_await recordReceivedRaise(page->m_desk, value);
            // A refused or lower value leaves the field at what the invoice has received.
            if (page)
                page->m_received->setValue(invoiceController(page->scope()).order().recAmount);
        }(alive, received);
    });
    m_remain = figure(u"remain"_s, Tr {u"بڕی ماوە"_s, u"باقیمانده"_s, u"Remain"_s});
    column->addSpacing(100);
    column->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);
    // The signal gives the amount first and the percent second, while setValues in showOrder takes
    // the percent, the base and then the amount. Both are doubles, so the compiler would not
    // notice a swap.
    connect(m_discount, &PercentField::valuesCommitted, this,
            [this](double amount, double percent) {
                invoiceController(scope()).setOrderDiscount(amount, percent);
            });
    connect(m_tax, &PercentField::valuesCommitted, this, [this](double amount, double percent) {
        invoiceController(scope()).setOrderTax(amount, percent);
    });

    auto *bar = new QHBoxLayout;
    m_barSum = new QLabel;
    m_barSum->setObjectName(u"cartSum"_s);
    bar->addSpacing(20);
    bar->addWidget(m_barSum);
    bar->addSpacing(12);
    // The English name is the fixed key of a command: it makes the object name ("command_Save"),
    // selects the visibility rule in showOrder and is what command() searches for. Only the word
    // on the button follows the language, so renaming a key means changing those places too.
    const auto addCommand = [&](const QString &english, const Tr &word, std::function<void()> run) {
        auto *b = new QPushButton(word);
        b->setObjectName(u"command_"_s + english);
        connect(b, &QPushButton::clicked, this, std::move(run));
        bar->addWidget(b, 1);
        m_commands.append({english, b});
    };
    addCommand(u"Item"_s, Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s}, [this] {
        // The maximum is read at the click, so the jump reaches the end of the column however many
        // cards it holds by then.
        m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
    });
    addCommand(u"Barcode"_s, Tr {u"بارکۆد"_s, u"بارکد"_s, u"Barcode"_s},
               [this] { cameraBarcodeEntry(scope(), this); });
    addCommand(u"Save"_s, Tr {u"هەڵگرتن"_s, u"ذخیره"_s, u"Save"_s}, [this] {
        // The description typed goes with the save.
        InvoiceController &c = invoiceController(scope());
        // The field's later keys have stayed in the page state, so they must reach the controller
        // before the save starts. An equal text is not sent again.
        if (c.order().description != m_state->description)
            c.setOrderDescription(m_state->description);
        saveOpenInvoice(m_desk);
    });
    addCommand(u"New"_s, Tr {u"نوێ"_s, u"جدید"_s, u"New"_s},
               [this] { showDocumentTypeMenu(m_desk, true); });
    // Cash and Card follow the same path with a different kind of money. showOrder shows at most
    // one of them: Card in the "fa" edition, Cash in the others.
    addCommand(u"Cash"_s, Tr {u"پارە"_s, u"نقد"_s, u"cash"_s},
               [this] { keypadAmountAndRecord(m_desk, PaymentMoney::Cash); });
    addCommand(u"Card"_s, Tr {u"وه رگرتن به کارت"_s, u"دریافت کارت"_s, u"Card receipts"_s},
               [this] { keypadAmountAndRecord(m_desk, PaymentMoney::Card); });
    // The stored invoice's message to its customer, by the invoice template.
    addCommand(u"Sms"_s, Tr {u"نامە"_s, u"پیامک"_s, u"sms"_s}, [this] {
        // The settings and the invoice are read at the click, so the message concerns the invoice
        // open then and not the one open when the page was built.
        sendInvoiceSms(this, scope().read(smsSettingsProvider)->value,
                       invoiceController(scope()).order());
    });
    outer->addLayout(bar);
    setBody(body);

    // The keyboard scanner works here as on the wide page.
    new KeyboardScanListener(
        this, [this](const QString &code) { handleKeyboardScan(scope(), this, code); });
    // Changes made through the page's own fields come back by this signal as well, so the handlers
    // above need not refresh the totals themselves.
    connect(scope().notifier(invoiceControllerProvider), &NotifierBase::changed, this,
            &CompactInvoicePage::showOrder);
    // showOrder leaves the description alone so as not to disturb typing; this is where the field
    // is loaded again from the invoice.
    connect(scope().notifier(orderResultProvider), &NotifierBase::changed, this, [this] {
        const Order &open = invoiceController(scope()).order();
        m_state->description = open.description;
        // Without the blocker, setPlainText would fire textChanged, and an invoice just loaded
        // would be marked changed by its own description. The page state is set by hand above
        // because that handler is silent here.
        const QSignalBlocker quiet(m_description);
        m_description->setPlainText(open.description);
        handleOrderResult(m_desk, scope().notifier(orderResultProvider)->state());
    });
    showOrder();
}

// Writes the controller's invoice into the widgets and reads nothing back from them. It runs after
// each change the controller reports, so whatever the user may be typing at that moment needs a
// guard like the one on the number.
void CompactInvoicePage::showOrder()
{
    InvoiceController &controller = invoiceController(scope());
    const Order &order = controller.order();
    const UserAccess access = currentUserAccess(scope());
    m_type->setText(invoiceTypeTitle(order.type));
    m_customer->show(order);
    // A number being typed is not overwritten. An unsaved invoice, with an id of 0, shows an empty
    // field, so the placeholder is seen.
    if (!m_number->hasFocus())
        m_number->setText(order.id > 0 ? QString::number(order.id) : QString());
    // The cards follow the lines; the focus stays where it was when nothing moved.
    for (InvoiceLineCard *card : std::as_const(m_cards)) {
        // The change that led here may have come from one of these cards, with its code still on
        // the call stack. deleteLater lets that code return before the card is destroyed.
        m_lines->removeWidget(card);
        card->deleteLater();
    }
    // Emptied at once, so that cards() does not hand out a card that is waiting to be deleted.
    m_cards.clear();
    InvoiceLineCard::Options options;
    // The stored switch counts only where the Profit button exists, so a remembered "on" does not
    // show trade figures to a user who is no manager.
    options.showTradeInfo = m_state->showTradeInfo && m_trade;
    options.mayChangePrices = mayChangePrices(access);
    for (const OrderItem &line : order.items) {
        // The card has run the stock check of a new quantity; a line of quantity 0 leaves.
        auto *card = new InvoiceLineCard(order, line, options, &controller,
                                         [this](OrderItem changed) {
                                             InvoiceController &c = invoiceController(scope());
                                             // Zero and negative quantities remove the line, while
                                             // NaN, which also fails the test for above 0, is let
                                             // through to the commit. So 0 and -1 remove, and 2.5
                                             // and NaN are committed.
                                             if (!(changed.productQuantity.quantity > 0)
                                                 && !std::isnan(changed.productQuantity.quantity)) {
                                                 c.removeOrderLine(changed);
                                                 return;
                                             }
                                             c.commitLineQuantityChange(changed);
                                         });
        m_lines->addWidget(card);
        m_cards.append(card);
    }
    m_sum->setValue(plainAmount(order.sumPrice));
    m_discount->setValues(order.discountPercent, order.sumPrice, order.discount);
    // The tax is reckoned on what the discount leaves: with a sum of 200 and a discount of 50, the
    // field gets 150 as its base. The discount above has the whole sum as its base.
    m_tax->setValues(order.taxPercent, order.sumPrice - order.discount, order.tax);
    m_real->setValue(plainAmount(order.realsum));
    m_received->setValue(order.recAmount);
    // One of the two rights is enough to keep the field open; it is locked when the user may take
    // neither cash nor card money for this invoice.
    m_received->setReadOnly(!mayTakeCash(access, order) && !mayTakeCard(access, order));
    m_remain->setValue(plainAmount(order.remainAmount));
    m_barSum->setText(plainAmount(order.sumPrice) + u' ' + order.currencyName);
    const InvoiceCommands shown = invoiceCommandsFor(order, access);
    // Money is taken here once, while nothing has been received.
    const bool fa = access.editionCode == u"fa"_s;
    // A received amount of 0 keeps the payment command available, and 50 hides it; further money
    // then goes through the received field.
    const bool nothingReceived = !(order.recAmount > 0);
    // Names without a rule here, such as Item, Barcode and New, stay visible. Sms needs a saved
    // invoice without pending changes, so the message matches what is stored.
    for (const auto &[name, button] : m_commands) {
        bool visible = true;
        if (name == u"Save"_s)
            visible = shown.save;
        else if (name == u"Cash"_s)
            visible = !fa && nothingReceived && mayTakeCash(access, order);
        else if (name == u"Sms"_s)
            visible = order.id > 0 && !order.change;
        else if (name == u"Card"_s) {
            // The caption depends on the invoice, so it replaces the word given at construction on
            // each pass, even while the button is hidden.
            visible = fa && nothingReceived && mayTakeCard(access, order);
            button->setText(cardCommandText(order));
        }
        button->setVisible(visible);
    }
}

QPushButton *CompactInvoicePage::customerBar() const
{
    return m_customer->nameButton();
}

// Lists the keys in bar order. It asks isHidden, the button's own flag, because isVisible would be
// false for each button as long as the page itself is not on the screen.
QStringList CompactInvoicePage::shownCommands() const
{
    QStringList names;
    for (const auto &[name, button] : m_commands)
        if (!button->isHidden())
            names.append(name);
    return names;
}

// The name must match the key exactly, including capitals. A hidden command is returned too, and
// an unknown name gives null.
QPushButton *CompactInvoicePage::command(const QString &englishName) const
{
    for (const auto &[name, button] : m_commands)
        if (name == englishName)
            return button;
    return nullptr;
}

// Gives the text as showOrder last wrote it, already formatted, and not a number to calculate
// with.
QString CompactInvoicePage::sumText() const
{
    return m_sum->value();
}

QString CompactInvoicePage::remainText() const
{
    return m_remain->value();
}

// The text is taken by value so that it lives in the coroutine's frame. The kv:: prefix is needed
// because the plain name would find this method instead of the free function.
QCoro::Task<void> CompactInvoicePage::openInvoiceByNumber(QString text)
{
    co_await kv::openInvoiceByNumber(m_desk, std::move(text));
}

} // namespace kv
