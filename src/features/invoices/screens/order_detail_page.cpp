/*
 * Loads one order by its id and shows it read-only, with a sheet of the commands open to the user.
 * The page state holds the order as loading, data or error; refresh moves it through these stages
 * and passes each one to the body view, which uses buildView to draw the order. The menu button
 * follows the same state and is enabled only while an order is held, since openSheet works on that
 * order. When the page sits in a dialog, going back closes the dialog, and a completed deletion
 * takes the same way out.
 */
#include "features/invoices/screens/order_detail_page.h"
#include "features/invoices/screens/line_card.h"

#include "features/invoices/screens/info_page.h"

#include "api/error_decoding.h"
#include "core/date_format.h"
#include "core/date_time.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/invoices/core/order_removal.h"
#include "features/invoices/lists/order_commands.h"
#include "features/page_state.h"
#include "features/route_screens.h"
#include "models/trans_type.h"
#include "widgets/icons.h"
#include "widgets/in_sight.h"
#include "widgets/label_value_text.h"
#include "widgets/paged_list.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

constexpr char32_t menuIconCode = 0xE5D2; // menu
const QColor blueAccent(0x44, 0x8A, 0xFF);

QString digits(const QString &text)
{
    return toLocalDigits(currentProfile(), text);
}

QString amountText(double value)
{
    return digits(formatAmount(value));
}

Tr itemWord()
{
    return Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s};
}

// The description at 20 pixels, smaller step by step down to 14 while it takes more than 20
// lines; what still does not fit is cut.
class DescriptionText : public QLabel
{
public:
    // The real width is unknown before the first layout, so 400 pixels serve until resizeEvent
    // brings it.
    explicit DescriptionText(const QString &text)
        : QLabel(text)
    {
        setObjectName(u"orderDescription"_s);
        setWordWrap(true);
        setAlignment(Qt::AlignLeading | Qt::AlignTop);
        fit(400);
    }

    int shownPixelSize() const { return font().pixelSize(); }

protected:
    // Only a new width leads to another fit. Fitting changes the font and the maximum height,
    // which can resize the label in turn, and answering a change of height would start it over.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        if (event->size().width() != event->oldSize().width())
            fit(event->size().width());
    }

private:
    // With a line spacing of 24 at size 20, a wrapped text 600 pixels high makes 25 lines, so size
    // 19 is tried next. The first size with at most 20 lines is kept, and 14 is kept whatever the
    // count, so a font is set on every call.
    void fit(int width)
    {
        QFont f = font();
        for (int size = 20; size >= 14; --size) {
            f.setPixelSize(size);
            const QFontMetrics m(f);
            // The rectangle is so tall that only its width shapes the text. The lower bounds of 1
            // keep a zero width out of the wrapping and a zero line spacing out of the division.
            const int lines = m.boundingRect(QRect(0, 0, qMax(1, width), 100000),
                                             Qt::TextWordWrap, text())
                                  .height()
                / qMax(1, m.lineSpacing());
            if (lines <= 20 || size == 14) {
                setFont(f);
                setMaximumHeight(m.lineSpacing() * 20 + 2);
                return;
            }
        }
    }
};

constexpr int kMenuMargin = 8;

LabelValueText *totalBox(const QString &name, const QString &label, double value)
{
    auto *box = new LabelValueText;
    box->setObjectName(name);
    box->setOptions({.fontSize = 16, .borderColour = blueAccent, .valueColour = {}});
    box->setLabel(label);
    box->setValue(amountText(value));
    return box;
}

} // namespace

// PreSell, RevertSell and RevertBuy ask for the ReadOwner act and the other types for Read, in
// each case on the order's own type.
RouteAccess orderDetailAccess(const Order &order)
{
    using T = TransType;
    const bool owner = order.type == T::PreSell || order.type == T::RevertSell
        || order.type == T::RevertBuy;
    return rights({{order.type, owner ? Act::ReadOwner : Act::Read}});
}

// The order passed in serves only for its id and for the title its type gives. The amounts and
// lines on the page come from the held or loaded order.
OrderDetailPage::OrderDetailPage(const PageContext &context, const Order &order, QDialog *host,
                                 QWidget *parent)
    : FeaturePage(context, u"orderDetailPage"_s, transTypeName(order.type), parent)
    , m_host(host)
{
    // The last function accepts a held state only for the same order id, so one order's data is
    // not shown on another's page. A new state starts with the id alone.
    m_state = &pageState<OrderDetailState>(
        u"OrderDetailPageState"_s, context, this,
        [&] {
            auto made = std::make_unique<OrderDetailState>();
            made->orderId = order.id;
            return made;
        },
        [&](const OrderDetailState &held) { return held.orderId == order.id; });
    // The body has to be set before the state is shown: the code below and refresh both cast
    // body() to the AsyncValueView<Order> made here.
    setBody(loadView<Order>([this](const Order &o, QWidget *) { return buildView(o); }));

    m_menu = new QToolButton(this);
    m_menu->setObjectName(u"orderDetailMenu"_s);
    m_menu->setIcon(materialIcon(menuIconCode));
    m_menu->setIconSize(QSize(28, 28));
    m_menu->setFixedSize(56, 56);
    m_menu->setToolTip(itemWord());
    m_menu->setEnabled(false); // until the invoice is shown
    connect(m_menu, &QToolButton::clicked, this, &OrderDetailPage::openSheet);
    m_menu->raise();
    // The button keeps a strip of its own below the body: it covers no amount.
    setContentsMargins(0, 0, 0, m_menu->height() + 2 * kMenuMargin);

    // An order already held is shown without a request; a state without data, such as an earlier
    // error, starts a new load.
    if (m_state->order.hasData())
        static_cast<AsyncValueView<Order> *>(body())->setValue(m_state->order);
    else
        refresh();
    m_menu->setEnabled(m_state->order.hasData());
}

// The state and the view go to loading and the menu is switched off before the request leaves, so
// the sheet cannot be opened from the button until an order has arrived.
void OrderDetailPage::refresh()
{
    QPointer<AsyncValueView<Order>> shown(static_cast<AsyncValueView<Order> *>(body()));
    m_state->order = AsyncValue<Order>::loading();
    if (shown)
        shown->setValue(m_state->order);
    m_menu->setEnabled(false);
    // The answer comes after this method has returned, when the page or its view may be gone, so
    // both are held by pointers that clear themselves.
    QPointer<OrderDetailPage> self(this);
    QCoro::connect(loadOrderById(m_state->orderId), this,
                   [self, shown](const ApiResult<Order> &result) {
                       if (!self)
                           return;
                       // Success takes both an answer without error and an order in it. An answer
                       // with neither ends in the error branch, where an empty message is replaced
                       // by the general page error text.
                       if (apiResultHasNoError(result) && result.data())
                           self->m_state->order = AsyncValue<Order>::data(*result.data());
                       else
                           self->m_state->order
                               = AsyncValue<Order>::error(errorMessageOf(result).isEmpty()
                                                              ? pageErrorText()
                                                              : errorMessageOf(result));
                       if (shown)
                           shown->setValue(self->m_state->order);
                       self->m_menu->setEnabled(self->m_state->order.hasData());
                       self->m_menu->raise();
                   });
}

void OrderDetailPage::handleBack()
{
    if (m_host)
        m_host->reject();
    else
        FeaturePage::handleBack();
}

void OrderDetailPage::resizeEvent(QResizeEvent *event)
{
    FeaturePage::resizeEvent(event);
    placeMenuButton();
}

// No layout places the button, so each resize comes through here. On a page of 400 by 800 pixels
// it stands at y 736 and at x 336, or at x 8 when the layout runs right to left. The strip
// reserved in the constructor is 56 + 16 = 72 pixels high.
void OrderDetailPage::placeMenuButton()
{
    // At the end side of the strip below the body.
    const int margin = kMenuMargin;
    const int y = height() - m_menu->height() - margin;
    const int x = layoutDirection() == Qt::RightToLeft ? margin
                                                       : width() - m_menu->width() - margin;
    m_menu->move(x, y);
    m_menu->raise();
}

// Makes the whole tree anew and keeps no pointer into it. The widgets start without parents; the
// layouts place them under the content widget, which the scroll area takes over at the end.
QWidget *OrderDetailPage::buildView(const Order &o)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"orderDetailScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setLayoutDirection(currentProfile().textDirection);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(4);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(10, 10, 10, 0);
    auto *number = new QLabel(Tr {u"داواکاری"_s, u"سفارش"_s, u"Order"_s}.str() + u"    #"_s
                              + digits(QString::number(o.id)));
    number->setObjectName(u"orderNumber"_s);
    QFont title = number->font();
    title.setPointSizeF(title.pointSizeF() * 1.3);
    title.setBold(true);
    number->setFont(title);
    auto *date = new QLabel(digits(formatDateTime(o.date)));
    date->setObjectName(u"orderDate"_s);
    head->addWidget(number);
    head->addStretch(1);
    head->addWidget(date);
    column->addLayout(head);

    auto *who = new QHBoxLayout;
    who->setContentsMargins(10, 0, 10, 0);
    auto *customer = new QLabel(o.customer.name);
    customer->setObjectName(u"orderCustomer"_s);
    auto *status = new QLabel(o.orderStatus.name);
    status->setObjectName(u"orderStatus"_s);
    who->addWidget(customer);
    who->addStretch(1);
    who->addWidget(status);
    column->addLayout(who);

    auto *count = new QHBoxLayout;
    count->setContentsMargins(10, 0, 10, 0);
    auto *lines = new QLabel(digits(QString::number(o.items.size())));
    lines->setObjectName(u"orderLineCount"_s);
    auto *word = new QLabel(itemWord());
    word->setObjectName(u"orderLineWord"_s);
    word->setContentsMargins(20, 0, 20, 0);
    count->addWidget(lines);
    count->addWidget(word);
    count->addStretch(1);
    column->addLayout(count);
    column->addSpacing(15);

    const QList<std::tuple<QString, Tr, double>> totals {
        {u"sumBox"_s, Tr {u"کۆ"_s, u"جمع"_s, u"Sum"_s}, o.sumPrice},
        {u"discountBox"_s, Tr {u"داشکان"_s, u"تخفیف"_s, u"discount"_s}, o.discount},
        {u"taxBox"_s, Tr {u"خستنەسەر"_s, u"افزایش بدهی | تخفیف خرید"_s, u"Addition"_s}, o.tax},
        {u"realSumBox"_s, Tr {u"کۆی ڕاستەقینە"_s, u"قابل پرداخت"_s, u"Real sum"_s}, o.realsum},
        {u"receivedBox"_s, Tr {u"وەرگیراو"_s, u"دریافتی"_s, u"Recive"_s}, o.recAmount},
        {u"remainBox"_s, Tr {u"ماوە"_s, u"باقیمانده"_s, u"Remain"_s}, o.remainAmount},
    };
    // Two to a row, in reading order, above the lines: the six stand in sight however many
    // lines the invoice has.
    auto *boxes = new QGridLayout;
    boxes->setContentsMargins(10, 0, 10, 0);
    boxes->setHorizontalSpacing(24);
    int at = 0;
    for (const auto &[name, label, value] : totals) {
        LabelValueText *box = totalBox(name, label.str(), value);
        // What was received and what remains are what the view is opened for.
        if (name == u"receivedBox"_s || name == u"remainBox"_s)
            markInSight(box);
        // The fourth box has at = 3, so it goes to row 1, column 1. The order of the list alone
        // sets the places, and a total put in the middle moves the later ones along.
        boxes->addWidget(box, at / 2, at % 2);
        ++at;
    }
    column->addLayout(boxes);
    column->addSpacing(15);

    auto *cards = new QVBoxLayout;
    cards->setContentsMargins(5, 5, 5, 5);
    for (const OrderItem &line : o.items) {
        // Read-only and without a controller, the card makes no buttons and its fields take no
        // input. It still needs a callable, hence the function that does nothing.
        auto *card = new InvoiceLineCard(o, line, {.readOnly = true}, nullptr, [](OrderItem) {});
        card->setObjectName(u"orderDetailLine"_s);
        cards->addWidget(card);
    }
    column->addLayout(cards);
    column->addSpacing(15);

    auto *description = new DescriptionText(o.description);
    description->setContentsMargins(10, 0, 10, 0);
    column->addWidget(description);
    column->addSpacing(15);

    // A saved invoice's reminder: the calendar's event of this document, or the button adding one.
    if (QWidget *button = invoiceSettlementReminder(scope(), o, content))
        column->addWidget(button);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Returns null and opens nothing while no order is held. Otherwise the dialog is returned as soon
// as it is open, without waiting for a choice.
QDialog *OrderDetailPage::openSheet()
{
    if (!m_state->order.hasData())
        return nullptr;
    // The entries work on this copy, so a refresh while the sheet is open does not change which
    // order they print, edit or delete.
    const Order shown = *m_state->order.value();
    // An earlier sheet goes before the new one is made, so the page has one at a time.
    delete m_sheet;
    auto *sheet = new QDialog(window());
    m_sheet = sheet;
    sheet->setObjectName(u"orderDetailSheet"_s);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setModal(true);
    sheet->setLayoutDirection(currentProfile().textDirection);
    auto *column = new QVBoxLayout(sheet);
    const OrderCommands commands
        = orderCommands(context(), this, OrderCommandSurface::DetailView);
    QPointer<QDialog> held(sheet);
    QPointer<QDialog> host(m_host);
    // The click comes after this method has returned, so the connection keeps its own copies of
    // the action and of the guarded sheet pointer.
    const auto entry = [&](const QString &name, char32_t icon, const Tr &text,
                           std::function<void()> run) {
        auto *b = new QPushButton(materialIcon(icon), text.str());
        b->setObjectName(name);
        b->setMinimumHeight(44);
        column->addWidget(b);
        connect(b, &QPushButton::clicked, sheet, [held, run] {
            // The sheet goes first: it is the only thing the entry closes.
            if (held)
                held->accept();
            run();
        });
    };
    // A command that is not set gets no entry, so the sheet offers only what orderCommands filled
    // in for this view.
    if (commands.print) {
        entry(u"sheetPrint"_s, IconCode::Print, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s},
              [print = commands.print, shown, host] {
                  // The preview is a route of the window: a detail dialog over it steps aside.
                  if (host)
                      host->reject();
                  print(shown);
              });
    }
    if (commands.edit) {
        entry(u"sheetEdit"_s, IconCode::Edit, Tr {u"گۆڕین"_s, u"ویرایش"_s, u"Edit"_s},
              [edit = commands.edit, shown] { edit(shown); });
    }
    // Offered only to a user who may delete this invoice's type; once the invoice is gone the
    // view closes and the home page shows the history.
    if (mayDeleteDocument(currentUserAccess(scope()), shown.type, shown.ownerRef)) {
        // Confirming and deleting take time and the page may close meanwhile, so the pointer is
        // tested at the click and again when the result arrives.
        QPointer<OrderDetailPage> self(this);
        entry(u"sheetDelete"_s, IconCode::Delete, Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s},
              [self, id = shown.id] {
                  if (!self)
                      return;
                  QCoro::connect(confirmAndDeleteOrder(self, &self->scope(), id, true), self.data(),
                                 [self](int removed) {
                                     // Only a count of exactly 1 leads back; with any other result
                                     // the page stays open on the same order.
                                     if (self && removed == 1)
                                         self->handleBack();
                                 });
              });
    }
    sheet->open();
    return sheet;
}

} // namespace kv
