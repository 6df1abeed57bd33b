/*
 * Shows and edits what belongs to the open invoice besides its lines, such as its dates, currency,
 * visitor, status and delivery, and offers actions on it, such as copying it or carrying its
 * prices over to the products. An edit of a plain field copies the controller's order, changes the
 * copy, marks it changed and hands it back through setOrderFields; the controller's signal then
 * leads to showOrder. Steps that wait are coroutines, which watch the tab with a QPointer and test
 * it after each wait. A tab that is out of sight skips the refresh, notes that it is behind and
 * catches up later.
 */
#include "features/invoices/screens/info_page.h"
#include "models/market.h"
#include "widgets/currency_fields.h"
#include "features/selectors.h"

#include "api/catalogue_repositories.h"
#include "api/error_decoding.h"
#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/invoices/core/invoice_controller.h"
#include "features/invoices/core/invoice_store.h"
#include "features/invoices/screens/desk_messages.h"
#include "models/calendar_event.h"
#include "models/invoice_math.h"
#include "platform/state/provider_container.h"
#include "widgets/choice_dialog.h"
#include "widgets/date_field.h"
#include "widgets/error_message_dialog.h"
#include "widgets/messages.h"
#include "widgets/percent_field.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Used in the captions of the form and in the title of the reminder, so that they use the same
// word.
Tr settlementWord()
{
    return Tr {u" یەکلاکردنەوە"_s, u"تسویه"_s, u"Settlement"_s};
}

// The button, the question asked before the update and the report on each product share this text,
// so the user meets the same words at each step.
QString salePriceButtonText()
{
    return Tr {u"updateSellPrices"_s, u"اعمال قیمت فروش فاکتور به کالا"_s, u"updateSellPrices"_s};
}

bool isManagerUser(ProviderContainer &scope)
{
    return isManagerRole(currentUserAccess(scope).role);
}

} // namespace

// Returns a changed copy of the product, or nothing. Nothing has two meanings: with the error text
// untouched there is no price to update, and with a text set the price could not be converted. A
// caller tells them apart by passing an empty string and looking at it afterwards.
std::optional<Product> productWithLineSalePrice(const Product &current, const OrderItem &line,
                                                const Order &order, QString *error)
{
    const ProductQuantity &q = line.productQuantity;
    const double s = q.sellPrice;
    if (std::isnan(s) || !(s > 0))
        return std::nullopt;
    // The line's price is in the invoice's currency; the product keeps its own.
    const qint64 base = defaultCurrencyId();
    // A reference of 0 stands for the default currency on both sides. Replacing it first makes 0
    // and the default currency's own id equal, so such a pair needs no rate.
    const qint64 from = order.currencyRef == 0 ? base : order.currencyRef;
    const qint64 to = current.sellCurrencyRef == 0 ? base : current.sellCurrencyRef;
    double price = s;
    if (from != to) {
        // The invoice carries one rate, from its own currency to the default one. A product priced
        // in a third currency, or in a foreign one while the invoice is in the default, cannot be
        // converted with it.
        if (to != base) {
            if (error)
                *error = u"no exchange rate for currency %1"_s.arg(to);
            return std::nullopt;
        }
        // Put as "not above 0" so that NaN is refused together with 0 and negative values. This
        // also keeps the division below from dividing by 0.
        if (!(order.currencyRatioM > 0 && order.currencyRatioD > 0)) {
            if (error)
                *error = u"the document's rate for currency %1 is not above 0"_s.arg(from);
            return std::nullopt;
        }
        // With a pair of 150000 for 100, a line price of 10 becomes 10 * 150000 / 100 = 15000 in
        // the default currency.
        price = s * order.currencyRatioM / order.currencyRatioD;
    }
    Product next = current;
    // A line of the base unit prices the product; a line of another unit prices that unit.
    if (q.unitRatio == 1 || q.unitName.isEmpty() || q.unitName == current.unitName) {
        // An equal price counts as nothing to do, which spares the caller a write that would
        // change nothing. The units below are treated the same way.
        if (next.price == price)
            return std::nullopt;
        next.price = price;
        return next;
    }
    for (ProductUnit &unit : next.units)
        if (unit.name == q.unitName) {
            if (unit.salePrice == price)
                return std::nullopt;
            unit.salePrice = price;
            return next;
        }
    // The line's unit is not among the product's units. No error text is set, so the caller passes
    // over the line without a message.
    return std::nullopt;
}

// Without a province the text is empty, even if other parts are known. Each part present brings
// its own comma, so a province A and a city B give "A,B," with the last comma kept.
QString orderLocationText(const Address &address)
{
    if (!address.province)
        return {};
    QString text = *address.province + u',';
    for (const std::optional<QString> &part :
         {address.city, address.street, address.state, address.zip})
        if (part)
            text += *part + u',';
    return text;
}

// Returns null for an unsaved invoice, which has no id to refer to, and when the feature services
// provide no reminder. Otherwise the button is created with the given parent, and the caller
// places it in a layout.
QWidget *invoiceSettlementReminder(ProviderContainer &scope, const Order &o, QWidget *parent)
{
    const auto reminder = scope.read(featureServicesProvider).documentReminder;
    if (o.id < 1 || !reminder)
        return nullptr;
    CalendarEvent document;
    // The id and the number of the document's type go together as the reference to this invoice.
    document.iDRef = o.id;
    document.tableRef = qint64(o.type);
    document.titel = settlementWord().str() + u" "_s + Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s}.str()
        + u"  "_s + QString::number(o.id) + u"."_s + o.customer.name;
    // Read once, so that the start and the end are the same moment.
    const QString now = DateTime::currentDateTime().toIso();
    document.startDate = now;
    document.endDate = now;
    QWidget *button = reminder(scope, document, parent);
    button->setObjectName(u"orderReminder"_s);
    button->setFixedHeight(260);
    return button;
}

// Builds the form once, with the rights the user has at that time, and fills it by the closing
// showOrder. The scope is kept as a plain pointer and read in later clicks and signals, so it must
// outlive the tab.
OrderInfoTab::OrderInfoTab(ProviderContainer *scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(u"orderInfoTab"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setMaximumWidth(400);
    auto *form = new QFormLayout(content);
    form->setContentsMargins(10, 0, 10, 100);
    form->setVerticalSpacing(10);
    // In a pane too narrow for a caption beside its field, the field goes under it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    scroll->setWidget(content);

    const bool manager = isManagerUser(*scope);
    const UserAccess access = currentUserAccess(*scope);
    // The Gregorian date field shows a caption of its own: the form's would be a second one.
    const auto addDateRow = [form](const QString &caption, MaskedDateField *field) {
        if (field->isJalali()) {
            form->addRow(caption, field);
            return;
        }
        field->setLabel(caption);
        form->addRow(field);
    };
    m_date = new MaskedDateField;
    m_date->setName(u"orderDate"_s);
    m_date->setReadOnly(!manager);
    addDateRow(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}, m_date);
    m_profit = new QLabel;
    m_profit->setObjectName(u"orderProfit"_s);
    // The figure beside its caption, where a narrow pane still shows it (a label of digits
    // alone would stand at the far side).
    m_profit->setAlignment(
        (currentProfile().textDirection == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
        | Qt::AlignAbsolute | Qt::AlignVCenter);
    if (access.holds(TransType::Flags, Act::Read, true))
        form->addRow(Tr {u"قازانج"_s, u"سود"_s, u"Profit"_s}, m_profit);
    else
        m_profit->hide();

    // The invoice's pair brings its own currency back into the default one.
    m_currency = new CurrencyAmountField({.rateDirection = false});
    m_currency->setObjectName(u"orderCurrency"_s);
    if (isKurdishEdition(currentProfile()))
        form->addRow(Tr {u"دراو"_s, u"ارز"_s, u"Currency"_s}, m_currency);
    else
        m_currency->hide();

    auto *visitorRow = new QHBoxLayout;
    m_visitor = new QPushButton;
    m_visitor->setObjectName(u"orderVisitor"_s);
    m_visitor->setEnabled(manager);
    m_clearVisitor = new QPushButton(u"✕"_s);
    m_clearVisitor->setObjectName(u"clearVisitor"_s);
    visitorRow->addWidget(m_visitor, 1);
    visitorRow->addWidget(m_clearVisitor);
    form->addRow(Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s}, visitorRow);
    // Shown once it is in the form: shown before, it was a window of its own and took the
    // focus from whatever had it.
    m_clearVisitor->setVisible(manager);
    const QString visitorAmountText = Tr {u"بيی مەندوب"_s, u"سهم ویزیتور"_s, u"Visitor Amount"_s};
    m_calculate = new QPushButton(Tr {u"Calculate"_s, u"محاسبه"_s, u"Calculate"_s}.str() + u' '
                                  + visitorAmountText);
    m_calculate->setObjectName(u"calculateVisitorAmount"_s);
    m_calculate->setMinimumHeight(50);
    form->addRow(m_calculate);
    m_commission = new PercentField;
    m_commission->setName(u"visitorAmount"_s);
    m_commission->setLabel(visitorAmountText);
    m_commission->setReadOnly(!access.holds(TransType::CashRecDoc, Act::FULL));
    // Its two entries hold short figures; left at the font's widest glyph each, the pair with
    // its caption made the form wider than the side pane it stands in.
    letEntriesNarrow(m_commission);
    form->addRow(m_commission);

    m_status = new QPushButton;
    m_status->setObjectName(u"orderStatus"_s);
    form->addRow(Tr {u"دۆخ"_s, u"وضعیت"_s, u"Status"_s}, m_status);

    m_settlementDate = new MaskedDateField;
    m_settlementDate->setName(u"settlementDate"_s);
    m_settlementDate->setReadOnly(!manager);
    addDateRow(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str() + u' ' + settlementWord().str(),
               m_settlementDate);
    const auto textField = [](const QString &name) {
        auto *e = new QLineEdit;
        e->setObjectName(name);
        return e;
    };
    m_paymentMethod = textField(u"paymentMethod"_s);
    m_paymentDescription = textField(u"paymentDescription"_s);
    m_deliveryMethod = textField(u"deliveryMethod"_s);
    form->addRow(Tr {u"شێوازی پارەدان"_s, u"نحوه تسویه"_s, u"Payment Method"_s}, m_paymentMethod);
    form->addRow(Tr {u"تێبینی"_s, u"توضیح"_s, u"Description"_s}.str() + u' ' + settlementWord().str(),
                 m_paymentDescription);
    form->addRow(Tr {u"شێوازی گەیاندن"_s, u"نحوه تحویل"_s, u"Delivery Method"_s}, m_deliveryMethod);

    m_toSell = new QPushButton(Tr {u"گۆڕین بۆ فرۆش"_s, u"تبدیل به فروش"_s, u"To Sell"_s});
    m_toSell->setObjectName(u"infoToSell"_s);
    m_toSell->setStyleSheet(u"background: #4CAF50; color: white;"_s);
    form->addRow(m_toSell);
    m_copy = new QPushButton(Tr {u"copy"_s, u"کپی"_s, u"copy"_s}.str() + u' '
                             + Tr {u"وەسڵ"_s, u"فاکتور"_s, u"Invoice"_s}.str());
    m_copy->setObjectName(u"copyInvoice"_s);
    form->addRow(m_copy);
    m_salePrices = new QPushButton(salePriceButtonText());
    m_salePrices->setObjectName(u"updateSellPrices"_s);
    form->addRow(m_salePrices);
    m_location = new QPushButton;
    m_location->setObjectName(u"orderLocation"_s);
    form->addRow(Tr {u"شوێن"_s, u"موقعيت"_s, u"Location"_s}, m_location);
    // The reminder's place stays, empty, while the invoice is not saved.
    m_reminderBox = new QWidget;
    m_reminderBox->setObjectName(u"reminderBox"_s);
    // The same height as the reminder button, so the form does not jump when the button comes or
    // goes.
    m_reminderBox->setFixedHeight(260);
    new QVBoxLayout(m_reminderBox);
    m_reminderBox->layout()->setContentsMargins(0, 0, 0, 0);
    form->addRow(m_reminderBox);

    connect(m_date, &MaskedDateField::valueCommitted, this, [this](const DateTime &date) {
        invoiceController(*m_scope).setOrderDate(date);
    });
    connect(m_settlementDate, &MaskedDateField::valueCommitted, this, [this](const DateTime &date) {
        // The usual pattern for an edit here: copy the order, change the copy, set its change mark
        // and hand it over. Changing the controller's order in place would bypass its signal.
        // Dates, status and texts pass false as the second argument; edits of the visitor and the
        // commission pass true.
        Order copy = invoiceController(*m_scope).order();
        copy.settlementDate = date;
        copy.change = true;
        invoiceController(*m_scope).setOrderFields(copy, false);
    });
    for (QLineEdit *e : {m_paymentMethod, m_paymentDescription, m_deliveryMethod})
        connect(e, &QLineEdit::editingFinished, this, &OrderInfoTab::commitInfo);
    connect(m_currency, &CurrencyAmountField::changed, this,
            [this](double m, double d, const Currency &currency) {
                InvoiceController &c = invoiceController(*m_scope);
                const Order &o = c.order();
                // Values equal to the invoice's own are no edit. Without this test, confirming the
                // field untouched would put the invoice through a change of currency.
                if (currency.id == o.currencyRef && m == o.currencyRatioM && d == o.currencyRatioD)
                    return;
                QString error;
                // Refused (a rate the lines need is missing): the invoice stays as it was.
                if (!c.changeOrderCurrency(currency.id, m, d, &error)) {
                    showMessageSnackBar(this, error);
                    // Puts the invoice's currency and pair back into the field, which would
                    // otherwise go on showing the refused ones.
                    showOrder();
                }
            });
    connect(m_status, &QPushButton::clicked, this, [this] { pickStatus(); });
    connect(m_visitor, &QPushButton::clicked, this, [this] { pickVisitor(); });
    connect(m_clearVisitor, &QPushButton::clicked, this, [this] {
        // The record, the reference and the percent are cleared together; a leftover reference
        // would still point to the visitor just removed.
        Order copy = invoiceController(*m_scope).order();
        copy.Visitor = Customer {};
        copy.visitorRef = 0;
        copy.visitorPercent = 0;
        copy.change = true;
        invoiceController(*m_scope).setOrderFields(copy, true);
    });
    connect(m_calculate, &QPushButton::clicked, this, [this] { computeVisitorAmount(); });
    connect(m_commission, &PercentField::valuesCommitted, this, [this](double amount, double percent) {
        Order copy = invoiceController(*m_scope).order();
        copy.visitorAmount = amount;
        copy.visitorPercent = percent;
        copy.change = true;
        invoiceController(*m_scope).setOrderFields(copy, true);
    });
    connect(m_toSell, &QPushButton::clicked, this,
            [this] { invoiceController(*m_scope).setOrderType(TransType::Sell); });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        InvoiceController &c = invoiceController(*m_scope);
        openNewOrder(*m_scope, orderCopyForNew(c.order(), c.rules()));
    });
    connect(m_salePrices, &QPushButton::clicked, this, [this] { updateSalePrices(); });
    connect(m_location, &QPushButton::clicked, this, [this] {
        const Order &o = invoiceController(*m_scope).order();
        // The customer's address is used only if the invoice has none at all. An invoice address
        // without coordinates does not fall back to the customer's but leads to the message below.
        const Address address = o.info.address.value_or(o.customer.address);
        if (!address.latitude || !address.longitude) {
            showMessageSnackBar(this, Tr {u"هیچ شتێک نەدۆزرایەوە!"_s, u"موردی یافت نشد"_s,
                                          u"No items Found!"_s},
                                4000);
            return;
        }
        // Opening a map is a service that may not be set; the click then does nothing.
        const auto openMap = m_scope->read(featureServicesProvider).openMapAt;
        if (openMap)
            openMap(*address.latitude, *address.longitude);
    });
    // Every change of the invoice reaches here (each key of a line): a tab not seen, in the
    // desk's closed pane or behind the list of invoices, waits until it is.
    connect(m_scope->notifier(invoiceControllerProvider), &NotifierBase::changed, this, [this] {
        if (seenWithRoom(this))
            showOrder();
        else
            m_behind = true;
    });
    showOrder();
}

// Tells whether the widget is visible and has some area to be seen in. isVisible alone is not
// enough, since a pane squeezed to a width of 0 still counts as visible to Qt, so the sizes of the
// widget and its parents are tested as well. It does not notice a widget that is scrolled out of
// view or covered by another window.
bool seenWithRoom(const QWidget *widget)
{
    if (!widget->isVisible())
        return false;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->width() <= 0 || w->height() <= 0)
            return false;
        // The window is the last one tested. A dialog's parent is another window, whose size says
        // nothing about the room inside the dialog.
        if (w->isWindow())
            break;
    }
    return true;
}

// Does the refresh that was put off, if there is one. While the tab still has no room the mark
// stays set, so a later call can do the work; several missed changes cost one showOrder.
void OrderInfoTab::catchUp()
{
    if (m_behind && seenWithRoom(this)) {
        m_behind = false;
        showOrder();
    }
}

// Qt marks a widget visible before it sends this event, so the visibility test in catchUp already
// passes here.
void OrderInfoTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    catchUp();
}

QCoro::Task<void> OrderInfoTab::pickStatus()
{
    // The tab can be closed while the chooser is open. The QPointer is then empty, and the test
    // after the wait ends the coroutine before it touches a member.
    QPointer<OrderInfoTab> self(this);
    const std::optional<Itemgroup> chosen = co_await pickItemGroup(*m_scope, this, ItemgroupPart::Factors);
    if (!self || !chosen)
        co_return;
    // The order is read after the wait and not before, so changes made while the chooser was open
    // are kept.
    Order copy = invoiceController(*m_scope).order();
    copy.orderStatus = *chosen;
    copy.change = true;
    invoiceController(*m_scope).setOrderFields(copy, false);
}

// One slot serves the three text fields and finds the one just left through sender(). Only that
// field is taken over, so it has to be run by a signal; called directly it matches no field and
// changes nothing.
void OrderInfoTab::commitInfo()
{
    InvoiceController &c = invoiceController(*m_scope);
    Order copy = c.order();
    const auto text = [](QLineEdit *e) { return std::optional<QString>(e->text()); };
    OrderInfo info = copy.info;
    if (sender() == m_paymentMethod)
        info.paymentMethod = text(m_paymentMethod);
    else if (sender() == m_paymentDescription)
        info.paymentDescription = text(m_paymentDescription);
    else if (sender() == m_deliveryMethod)
        info.deliveryMethod = text(m_deliveryMethod);
    // Leaving a field whose text equals the stored one does not mark the invoice changed.
    if (info == copy.info)
        return;
    copy.info = info;
    copy.change = true;
    c.setOrderFields(copy, false);
}

QCoro::Task<void> OrderInfoTab::pickVisitor()
{
    // The picker is a service that may not be set; the button then has no effect.
    const auto pick = m_scope->read(featureServicesProvider).pickVisitor;
    if (!pick)
        co_return;
    QPointer<OrderInfoTab> alive(this);
    const std::optional<Customer> chosen = co_await pick(this);
    if (!alive || !chosen)
        co_return;
    Order copy = invoiceController(*m_scope).order();
    // The record, the reference and the percent are set together. The percent is the chosen
    // visitor's own and replaces the one the invoice had.
    copy.Visitor = *chosen;
    copy.visitorRef = chosen->id;
    copy.visitorPercent = chosen->visitorPercent;
    copy.change = true;
    invoiceController(*m_scope).setOrderFields(copy, true);
}

// Adds up a commission per line, from the line's sum and the visitor percent of its product. Lines
// of 200 at 5 percent and 100 at 10 percent give 10 + 10 = 20.
QCoro::Task<void> OrderInfoTab::computeVisitorAmount()
{
    QPointer<OrderInfoTab> alive(this);
    ProviderContainer *scope = m_scope;
    // A copy, not a reference: the loop waits for a reply at each line, and the controller's order
    // may change meanwhile, which would upset the iteration.
    const Order open = invoiceController(*scope).order();
    double total = 0;
    const ProductRepository products;
    for (const OrderItem &line : open.items) {
        // A line without a product reference is looked up by the id of the product it carries.
        const qint64 id = line.productRef ? line.productRef : line.product.id;
        const ApiResult<Product> read = co_await products.repoGetProduct(id);
        if (!alive)
            co_return;
        // If the product cannot be read, the copy carried by the line supplies the percent, so one
        // failed read does not stop the calculation.
        const Product product = apiResultHasNoError(read) && read.data() ? *read.data() : line.product;
        total += line.productQuantity.sum * product.visitorPercent / 100;
    }
    Order copy = invoiceController(*scope).order();
    copy.visitorAmount = total;
    // The total may mix several percents, so no single one describes it; 0 is stored beside the
    // amount.
    copy.visitorPercent = 0;
    copy.change = true;
    invoiceController(*scope).setOrderFields(copy, true);
}

// Goes through the lines one after another, after the user agrees: read the product, work out its
// new price, save it and report. Each product is saved separately, so closing the tab or a failure
// halfway leaves the earlier ones updated.
QCoro::Task<void> OrderInfoTab::updateSalePrices()
{
    QPointer<OrderInfoTab> alive(this);
    const std::optional<int> answer = co_await showChoiceDialog(
        this, Tr {u"دڵنیاکردنەوە"_s, u"تأیید"_s, u"confirm"_s}, salePriceButtonText(),
        {.yesNo = true, .yesText = {}, .noText = {}, .yesIcon = {}, .noIcon = {}});
    // Closing the question without an answer counts as a no.
    if (!alive || !answer || *answer != ChoiceDialog::Yes)
        co_return;
    ProviderContainer *scope = m_scope;
    // Copied for the same reason as in computeVisitorAmount: the loop waits for replies while the
    // invoice may change.
    const Order open = invoiceController(*scope).order();
    const ProductRepository products;
    for (const OrderItem &line : open.items) {
        const qint64 id = line.productRef ? line.productRef : line.product.id;
        const ApiResult<Product> read = co_await products.repoGetProduct(id);
        if (!alive)
            co_return;
        // A product that cannot be read is left as it is.
        if (!apiResultHasNoError(read) || !read.data())
            continue;
        // The product just read is the base of the update, not the line's copy, so its other
        // fields go back as they were read.
        const Product current = *read.data();
        QString why;
        const std::optional<Product> next = productWithLineSalePrice(current, line, open, &why);
        const QString report = salePriceButtonText() + u' ' + current.name + u' '
            + deskAmountText(current.price) + u" -> "_s
            + deskAmountText(next ? next->price : line.productQuantity.sellPrice);
        // An empty reason means there was nothing to update, and the line is passed over in
        // silence. A text means that a rate was missing; it is shown, and the loop goes on with
        // the next line.
        if (!next) {
            if (!why.isEmpty())
                showResultErrorDialog(this, ApiResultFailure<Product>(report + u"\n"_s + why));
            continue;
        }
        // Waiting here keeps the writes in the order of the lines. For a product standing on two
        // lines in the same unit, the price of the later line is the one written last.
        const ApiResult<Product> saved = co_await products.repoUpdateProduct(*next);
        if (!alive)
            co_return;
        if (apiResultHasNoError(saved))
            showResultToast(this, report);
        else
            showResultErrorDialog(this, ApiResultFailure<Product>(
                                            report + u"\n"_s + errorMessageOf(saved)));
    }
}

// Fills the form from the controller's order. It runs on each change while the tab is seen, so
// fields being typed in and the reminder button are protected from needless resets.
void OrderInfoTab::showOrder()
{
    const Order &o = invoiceController(*m_scope).order();
    const bool manager = isManagerUser(*m_scope);
    m_date->setValue(o.date);
    // A saved invoice shows the profit stored with it; an unsaved one has its profit worked out
    // from the order as it stands.
    m_profit->setText(deskAmountText(o.id >= 1 ? o.profit : orderProfitSum(o)));
    m_visitor->setText(o.Visitor.name);
    const Currency *currency = currencyTable().find(o.currencyRef);
    // A currency that is not in the table is replaced by one made from the reference alone, so the
    // field still gets a currency to show.
    m_currency->setValues(currency ? *currency : initCurrency(o.currencyRef), o.currencyRatioM,
                          o.currencyRatioD);
    m_status->setText(o.orderStatus.id != 0 ? o.orderStatus.name : QString());
    // The base of the commission is the sum less the discount, without the tax: a sum of 200 with
    // a discount of 50 gives 150.
    m_commission->setValues(o.visitorPercent, o.sumPrice - o.discount, o.visitorAmount);
    m_settlementDate->setValue(o.settlementDate);
    const auto fill = [](QLineEdit *e, const std::optional<QString> &text) {
        // The field with the focus keeps what is being typed; its text reaches the invoice through
        // commitInfo once editing ends.
        if (!e->hasFocus())
            e->setText(text.value_or(QString()));
    };
    fill(m_paymentMethod, o.info.paymentMethod);
    fill(m_paymentDescription, o.info.paymentDescription);
    fill(m_deliveryMethod, o.info.deliveryMethod);
    // Offered for a pre-sale alone, and only to a user who may create sales, since the click turns
    // this same invoice into one.
    m_toSell->setVisible(o.type == TransType::PreSell
                         && currentUserAccess(*m_scope).holds(TransType::Sell, Act::Create));
    m_copy->setVisible(mayCopyOrder(o));
    // The update takes its prices from the open order, so the button waits until the invoice is
    // saved and unchanged; otherwise prices not yet stored could reach the products. It is for
    // managers, on buying invoices.
    m_salePrices->setVisible(o.id >= 1 && !o.change && o.type == TransType::Buy && manager);
    m_location->setText(orderLocationText(o.info.address.value_or(Address {})));
    // The reminder follows the saved invoice shown.
    const qint64 reminderFor = o.id >= 1 ? o.id : 0;
    // Compared by id because this method runs so often: editing invoice 12 keeps its button, and
    // opening 13 replaces it. Unsaved invoices count as 0 and have no button.
    if (reminderFor != m_reminderFor) {
        m_reminderFor = reminderFor;
        // Deleting the old button also takes it out of the box's layout, and deleting null does
        // nothing on the first pass.
        delete m_reminder;
        m_reminder = invoiceSettlementReminder(*m_scope, o, m_reminderBox);
        if (m_reminder)
            m_reminderBox->layout()->addWidget(m_reminder);
    }
}

// open() shows the dialog modal to its window and returns at once, without waiting for the user.
// The dialog deletes itself when closed, so a caller must not keep the returned pointer beyond
// that. Without a context the dialog has no parent window.
QDialog *openOrderInfoDialog(ProviderContainer *scope, QWidget *context)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(u"orderInfoDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setLayoutDirection(currentProfile().textDirection);
    dialog->setWindowTitle(Tr {u"زانیاری"_s, u"اطلاعات"_s, u"Info"_s});
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(new OrderInfoTab(scope, dialog));
    dialog->open();
    return dialog;
}

} // namespace kv
