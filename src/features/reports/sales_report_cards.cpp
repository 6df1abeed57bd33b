/*
 * Turns report records into card widgets and sets a list of such cards in a page with a menu and a
 * foot row. A card's constructor copies its record, formats the figures, and gives each label an
 * object name, by which text() later finds it. Buttons made by addButton() all report through
 * actionPressed with their name, so a card never acts on its record itself. The page likewise only
 * runs the callbacks it was given. The helpers depend on one order: a widget must have its object
 * name before tint() gives it a background, because the style rule selects by that name.
 */
#include "features/reports/sales_report_cards.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/reports/report_card_list.h"
#include "models/trans_type.h"
#include "widgets/icons.h"
#include "widgets/paged_list.h"
#include "widgets/report_command_menu.h"
#include "widgets/widget_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString local(const QString &text)
{
    // Swaps the digits for those of the current language profile. It runs last, on text that is
    // already formatted, so the formatters need not know about it.
    return toLocalDigits(currentProfile(), text);
}

QString localId(qint64 id)
{
    return local(QString::number(id));
}

// Colours a widget in one of two ways. With background true it fills and borders a frame; with
// false it colours the text of a label. Each call replaces the widget's whole style sheet, so a
// second tint, or any other sheet set on the same widget, does not add to the first.
void tint(QWidget *w, CardTone tone, bool background)
{
    const QColor c = cardToneColour(tone);
    // The tone is also kept as a word in a dynamic property, in both modes, so it can be read back
    // without parsing the style sheet. Orange is what remains when the other three do not match.
    w->setProperty("tone",
                   tone == CardTone::Green      ? u"green"_s
                       : tone == CardTone::Red  ? u"red"_s
                       : tone == CardTone::Blue ? u"blue"_s
                                                : u"orange"_s);
    // An alpha of 30 out of 255 leaves a light wash of about 12 percent. HexArgb is needed to
    // carry it: green becomes #1e4caf50 for the fill, while plain name() drops the alpha and gives
    // #4caf50 for the border. The #name selector keeps border and fill off the labels inside the
    // frame.
    if (background) {
        QColor fill = c;
        fill.setAlpha(30);
        w->setStyleSheet(
            u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }"_s.arg(
                w->objectName(), fill.name(QColor::HexArgb), c.name()));
    } else {
        w->setStyleSheet(u"color: %1;"_s.arg(c.name()));
    }
}

// Hands the label back so that naming can be nested inside the call that adds it to a layout.
QLabel *named(QLabel *label, const QString &name)
{
    label->setObjectName(name);
    return label;
}

QLabel *chip(const QString &text, const QString &name, QWidget *parent)
{
    QLabel *l = named(plainLabel(text, parent), name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setContentsMargins(6, 2, 6, 2);
    return l;
}

// With more than one line the text wraps and the height is capped, so a long name cannot stretch
// the card; what exceeds the cap is cut off. At a line spacing of 16 and two lines the cap is 16 *
// 2 + 4 = 36 pixels. The bold font is set first so that the spacing is measured on it.
QLabel *bold(const QString &text, const QString &name, QWidget *parent, int lines = 1)
{
    QLabel *l = named(plainLabel(text, parent), name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    if (lines > 1) {
        l->setWordWrap(true);
        l->setMaximumHeight(l->fontMetrics().lineSpacing() * lines + 4);
    }
    return l;
}

// Takes the name at creation, so the frame is ready for tint() with a background straight away.
QFrame *box(const QString &name, QWidget *parent)
{
    auto *b = new QFrame(parent);
    b->setObjectName(name);
    b->setFrameShape(QFrame::StyledPanel);
    return b;
}

// A box of the card: its caption in small type above its value.
QFrame *labelledBox(const QString &name, const QString &caption, QLabel *value, CardTone tone,
                    QWidget *parent)
{
    QFrame *b = box(name, parent);
    auto *column = new QVBoxLayout(b);
    QLabel *title = plainLabel(caption, b);
    QFont small = title->font();
    // The caption shrinks in proportion to the font in use: 10 points become 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    title->setFont(small);
    title->setWordWrap(true);
    column->addWidget(title);
    // Callers create the value label with no parent; from here on the box owns it. It joins after
    // the caption, so the caption stays the first label among the box's children, which
    // OrderItemsAggRowCard relies on.
    value->setParent(b);
    column->addWidget(value);
    tint(b, tone, true);
    return b;
}

// A row spread to both ends: the caption, then the value at the far end.
QHBoxLayout *spread(QWidget *start, QWidget *end)
{
    // The row is created without a parent; the caller's addLayout() takes ownership of it.
    auto *row = new QHBoxLayout;
    row->addWidget(start);
    row->addStretch(1);
    row->addWidget(end);
    return row;
}

const Tr countText {u"ژمارە"_s, u"تعداد"_s, u"Count"_s};
const Tr perText {u"نرخ"_s, u"فی واحد"_s, u"Per"_s};
const Tr profitText {u"قازانج"_s, u"سود"_s, u"Profit"_s};
const Tr lossText {u"زەرەر"_s, u" ضرر"_s, u"loss"_s};
const Tr visitorAmountText {u"بيی مەندوب"_s, u"سهم ویزیتور"_s, u"Visitor Amount"_s};
const Tr remainText {u"ماوە"_s, u"باقیمانده"_s, u"Remain"_s};

} // namespace

// Gives Latin digits and no grouping, and does not go through local().
QString plainDecimalText(double value)
{
    char buffer[64];
    // Without a precision argument to_chars writes the shortest text that reads back as the same
    // double, which fits easily in 64 characters.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return QString::number(value);
    // to_chars writes no terminating zero, so the length has to be passed along.
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    // Only a bare whole number gets the suffix: 1250 becomes 1250.0. Text with an exponent such as
    // 1e+30 is left alone, and the test for n catches both inf and nan.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n'))
        text += u".0"_s;
    return text;
}

QColor cardToneColour(CardTone tone)
{
    // There is no default case, so a compiler can warn when a new tone is not handled here.
    switch (tone) {
    case CardTone::Green:
        return QColor(0x4C, 0xAF, 0x50);
    case CardTone::Red:
        return QColor(0xF4, 0x43, 0x36);
    case CardTone::Blue:
        return QColor(0x21, 0x96, 0xF3);
    case CardTone::Orange:
        return QColor(0xFF, 0x98, 0x00);
    }
    // Reached only by a value outside the enum; the result is an invalid QColor.
    return {};
}

// Sets the direction of the language profile on the card itself, and child widgets inherit it
// unless they set their own, as the figures of a ledger box do.
ReportRowCard::ReportRowCard(const QString &objectName, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);
    setLayoutDirection(currentProfile().textDirection);
}

// Searches the whole tree below the card, so labels inside nested boxes are found too. Only a
// QLabel matches, so the name of a plain frame gives null.
QLabel *ReportRowCard::text(const QString &name) const
{
    return findChild<QLabel *>(name);
}

// One name serves as lookup key, as signal argument and, with a suffix, as object name: "edit"
// gives "editButton". The button is not put in a layout here; the caller places it.
QToolButton *ReportRowCard::addButton(const QString &name, char32_t icon, const QString &tip)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name + u"Button"_s);
    b->setIcon(materialIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    // The name is captured by value because the reference passed in may be gone by the time of the
    // click.
    connect(b, &QToolButton::clicked, this, [this, name] { Q_EMIT actionPressed(name); });
    m_buttons.insert(name, b);
    // The hash keeps no order, so the list records the order in which the buttons were added.
    m_names.append(name);
    return b;
}

OrderReportRowCard::OrderReportRowCard(const Order &order, OrderCardOptions options,
                                       QWidget *parent)
    : ReportRowCard(u"orderReportRowCard"_s, parent)
    , m_order(order)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);

    auto *top = new QHBoxLayout;
    // Outside picker mode no tick is made and m_tick stays null, which isTicked() and users of
    // tick() have to reckon with.
    if (options.pickerMode) {
        m_tick = new QCheckBox(this);
        m_tick->setObjectName(u"pickTick"_s);
        top->addWidget(m_tick);
    }
    top->addWidget(chip(transTypeName(order.type), u"kindChip"_s, this));
    top->addWidget(bold(u"#"_s + localId(order.id), u"orderId"_s, this));
    top->addStretch(1);
    QLabel *date = named(plainLabel(local(formatDateTime(order.date)), this), u"date"_s);
    QFont big = date->font();
    // Enlarges the date by 1.3 but never below 12 points: 10 gives 13, while 8 would give 10.4 and
    // is raised to 12. The floor also covers a font sized in pixels, whose point size reads as -1.
    big.setPointSizeF(qMax(big.pointSizeF() * 1.3, 12.0));
    date->setFont(big);
    top->addWidget(date);
    column->addLayout(top);

    QFrame *who = box(u"customerBox"_s, this);
    auto *whoRow = new QHBoxLayout(who);
    QLabel *customer = named(plainLabel(order.customer.name, who), u"customer"_s);
    customer->setWordWrap(true);
    // Two lines at most, the same cap as in bold(), but in the normal weight.
    customer->setMaximumHeight(customer->fontMetrics().lineSpacing() * 2 + 4);
    whoRow->addWidget(customer, 1);
    QLabel *status = chip(order.orderStatus.name, u"statusChip"_s, who);
    status->setWordWrap(true);
    // An invoice without a status hides the chip, so no empty frame is left beside the customer.
    status->setVisible(!order.orderStatus.name.isEmpty());
    whoRow->addWidget(status);
    column->addWidget(who);

    QFrame *sums = box(u"sumsBox"_s, this);
    auto *sumsColumn = new QVBoxLayout(sums);
    sumsColumn->addLayout(
        spread(plainLabel(Tr {u"کۆی ڕاستەقینە"_s, u"قابل پرداخت"_s, u"Real sum"_s}, sums),
               bold(local(formatAmount(order.realsum)), u"realsum"_s, sums)));
    auto *paid = new QHBoxLayout;
    paid->addWidget(plainLabel(Tr {u"وەرگیراو"_s, u"دریافتی"_s, u"Recive"_s}, sums));
    paid->addWidget(named(plainLabel(local(formatAmount(order.recAmount)), sums), u"recAmount"_s));
    paid->addStretch(1);
    paid->addWidget(plainLabel(remainText, sums));
    paid->addWidget(
        named(plainLabel(local(formatAmount(order.remainAmount)), sums), u"remainAmount"_s));
    sumsColumn->addLayout(paid);
    column->addWidget(sums);

    // A card in picker mode has no buttons at all, so button() returns null for every name and
    // actionPressed is not emitted.
    if (!options.pickerMode) {
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(
            addButton(u"details"_s, 0xe8f4, Tr {u"وردەکاری"_s, u"جزئیات"_s, u"Details"_s}));
        buttons->addStretch(1);
        buttons->addWidget(
            addButton(u"edit"_s, 0xe3c9, Tr {u"دەستکاری"_s, u"ویرایش"_s, u"Edit"_s}));
        buttons->addStretch(1);
        buttons->addWidget(addButton(u"print"_s, 0xe8ad, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}));
        // The right is applied by not creating the button, so it is missing from buttonNames() as
        // well.
        if (options.mayDelete) {
            buttons->addStretch(1);
            buttons->addWidget(
                addButton(u"delete"_s, 0xe872, Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}));
        }
        column->addLayout(buttons);
    }
}

bool OrderReportRowCard::isTicked() const
{
    // Without a tick the answer is false, so this may be called on any card.
    return m_tick && m_tick->isChecked();
}

OrderItemsAggRowCard::OrderItemsAggRowCard(const OrderItem &line, bool withProfit, QWidget *parent)
    : ReportRowCard(u"orderItemsAggRowCard"_s, parent)
    , m_line(line)
{
    // Refers to the constructor's argument, not to m_line, so it must not be captured by a lambda
    // that outlives the constructor.
    const ProductQuantity &q = line.productQuantity;
    auto *column = new QVBoxLayout(this);

    QFrame *heading = box(u"headingBox"_s, this);
    auto *headRow = new QHBoxLayout(heading);
    auto *icon = new QLabel(heading);
    icon->setPixmap(materialIcon(0xe8cc).pixmap(20, 20));
    headRow->addWidget(icon);
    headRow->addWidget(bold(q.description, u"heading"_s, heading, 2), 1);
    headRow->addWidget(chip(localId(line.id) + u' ' + Tr {u"ایتم"_s, u"مورد"_s, u"Item"_s}.str(),
                            u"itemChip"_s, heading));
    tint(heading, CardTone::Blue, true);
    column->addWidget(heading);

    auto *boxes = new QHBoxLayout;
    // Zero counts as a gain. A profit of 0 shows the profit caption in green, while -300 shows the
    // loss caption in red with the value still signed, as -300.0.
    const bool gain = q.profit >= 0;
    if (withProfit) {
        m_profitBox
            = labelledBox(u"profitBox"_s, gain ? profitText.str() : lossText.str(),
                          named(plainLabel(plainDecimalText(q.profit), nullptr), u"profitValue"_s),
                          gain ? CardTone::Green : CardTone::Red, this);
        // The caption label gets its name here, because labelledBox() leaves it unnamed. This
        // takes the first label in the box and so depends on the caption being created there
        // before the value is attached.
        m_profitBox->findChildren<QLabel *>().constFirst()->setObjectName(u"profitCaption"_s);
        boxes->addWidget(m_profitBox, 1);
        boxes->addSpacing(8);
    }
    // The visitor's amount is shown with or without the profit right, and takes the whole row when
    // the profit box is absent.
    boxes->addWidget(
        labelledBox(u"visitorBox"_s, visitorAmountText,
                    named(plainLabel(plainDecimalText(q.visitorPrice), nullptr), u"visitorValue"_s),
                    CardTone::Orange, this),
        1);
    column->addLayout(boxes);

    QFrame *quantity = box(u"quantityBox"_s, this);
    auto *lines = new QVBoxLayout(quantity);
    lines->addLayout(
        spread(plainLabel(countText, quantity),
               named(plainLabel(local(formatNumber(q.quantity)) + u' ' + q.unitName, quantity),
                     u"countValue"_s)));
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(plainLabel(perText, quantity));
    priceRow->addStretch(1);
    QLabel *per = named(plainLabel(local(formatAmount(q.per)) + u" ×"_s, quantity), u"perValue"_s);
    QLabel *sum = named(plainLabel(u"= "_s + local(formatAmount(q.sum)), quantity), u"sumValue"_s);
    // Green or red only for those who may see the profit behind it.
    if (withProfit) {
        tint(per, gain ? CardTone::Green : CardTone::Red, false);
        tint(sum, gain ? CardTone::Green : CardTone::Red, false);
    }
    priceRow->addWidget(per);
    priceRow->addWidget(sum);
    lines->addLayout(priceRow);
    // The frame is green whatever the result, so its colour gives away nothing to a user without
    // the profit right. The rule names only this box, so the colours set on the two prices stay in
    // force.
    tint(quantity, CardTone::Green, true);
    column->addWidget(quantity);
}

OrderItemReportRowCard::OrderItemReportRowCard(const OrderItem &line, bool withProfit,
                                               QWidget *parent)
    : ReportRowCard(u"orderItemReportRowCard"_s, parent)
    , m_line(line)
{
    const ProductQuantity &q = line.productQuantity;
    // Null when the line carries no invoice; the date, kind and id chips are then still built, but
    // blank. It points into the argument and is good only during construction.
    const Order *order = line.order.has_value() ? &*line.order : nullptr;
    auto *column = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    // The date chip: a calendar icon before the invoice's date in bold.
    QFrame *dateChip = box(u"dateChipBox"_s, this);
    auto *dateRow = new QHBoxLayout(dateChip);
    dateRow->setContentsMargins(6, 2, 6, 2);
    auto *calendar = new QLabel(dateChip);
    calendar->setObjectName(u"dateChipIcon"_s);
    calendar->setPixmap(materialIcon(IconCode::Calendar).pixmap(16, 16));
    dateRow->addWidget(calendar);
    dateRow->addWidget(
        bold(order ? local(formatDate(order->date)) : QString(), u"dateChip"_s, dateChip));
    head->addWidget(dateChip);
    head->addStretch(1);
    QString kind;
    // The status is added after a colon only if it has a name, so a kind without a status shows no
    // trailing colon.
    if (order) {
        kind = transTypeName(order->type);
        if (!order->orderStatus.name.isEmpty())
            kind += u": "_s + order->orderStatus.name;
    }
    QLabel *kindChip = chip(kind, u"kindChip"_s, this);
    tint(kindChip, CardTone::Blue, false);
    head->addWidget(kindChip);
    head->addWidget(chip(order ? localId(order->id) : QString(), u"orderChip"_s, this));
    column->addLayout(head);

    QFrame *product = box(u"productBox"_s, this);
    auto *productRow = new QHBoxLayout(product);
    auto *icon = new QLabel(product);
    icon->setPixmap(materialIcon(0xe8cc).pixmap(20, 20));
    productRow->addWidget(icon);
    // The name kept with the product comes first; the line's own description stands in when that
    // is empty.
    const QString name = line.product.name.isEmpty() ? q.description : line.product.name;
    productRow->addWidget(bold(name, u"productName"_s, product, 2), 1);
    // An id of 0 counts as not loaded, and the line's reference is used instead: id 0 with
    // reference 57 shows #57.
    const qint64 productId = line.product.id ? line.product.id : line.productRef;
    productRow->addWidget(chip(u"#"_s + localId(productId), u"productChip"_s, product));
    tint(product, CardTone::Green, true);
    column->addWidget(product);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(
        labelledBox(u"countBox"_s, countText,
                    named(plainLabel(local(formatNumber(q.quantity)), nullptr), u"countValue"_s),
                    CardTone::Blue, this),
        1);
    // Held in a variable because the box takes it over first and it may be coloured afterwards.
    // Without the profit right the price keeps its normal colour.
    QLabel *per = named(plainLabel(local(formatAmount(q.per)), nullptr), u"perValue"_s);
    QFrame *perBox = labelledBox(u"perBox"_s, perText, per, CardTone::Blue, this);
    if (withProfit)
        tint(per, q.profit >= 0 ? CardTone::Green : CardTone::Red, false);
    boxes->addWidget(perBox, 1);
    column->addLayout(boxes);

    // These buttons are made on every such card; there is no picker mode and no delete here.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(addButton(u"view"_s, 0xe8f4, Tr {u"بینین"_s, u"مشاهده"_s, u"View"_s}));
    buttons->addStretch(1);
    buttons->addWidget(addButton(u"edit"_s, 0xe3c9, Tr {u"دەستکاری"_s, u"ویرایش"_s, u"Edit"_s}));
    buttons->addStretch(1);
    buttons->addWidget(addButton(u"print"_s, 0xe8ad, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}));
    buttons->addStretch(1);
    column->addLayout(buttons);
}

namespace {

// A chip of a ledger box: the value above its caption, both centred.
QWidget *cardexChip(const QString &name, const QString &value, const QString &caption,
                    CardTone tone, QWidget *parent)
{
    // The frame takes the name with "Chip" added and the label takes the plain name, so
    // text("movementValue") finds the figure itself.
    QFrame *c = box(name + u"Chip"_s, parent);
    auto *column = new QVBoxLayout(c);
    QLabel *v = named(plainLabel(value, c), name);
    v->setAlignment(Qt::AlignCenter);
    tint(v, tone, false);
    column->addWidget(v);
    QLabel *t = plainLabel(caption, c);
    t->setAlignment(Qt::AlignCenter);
    column->addWidget(t);
    return c;
}

// A ledger box: its caption, then its three chips (value, amount, sum), each an equal share.
struct LedgerChip
{
    // Becomes the object name of the value label, so it has to be unique within the card; both
    // ledger boxes of a card share one search in text().
    QString name;
    // Finished text, with digits and sign already in place; it is shown as given.
    QString value;
    QString caption;
};

QFrame *ledgerBox(const QString &name, const QString &caption, CardTone tone,
                  const QList<LedgerChip> &chips, QWidget *parent)
{
    QFrame *b = box(name, parent);
    auto *column = new QVBoxLayout(b);
    // The caption is named after the box, so "movementBox" gives "movementBoxCaption".
    QLabel *title = named(plainLabel(caption, b), name + u"Caption"_s);
    tint(title, tone, false);
    column->addWidget(title);
    // The figures run left to right in every language.
    auto *figures = new QWidget(b);
    // Overrides the direction inherited from the card for this inner widget only; the box and its
    // caption keep the language's own.
    figures->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 0, 0);
    column->addWidget(figures);
    for (const LedgerChip &c : chips)
        row->addWidget(cardexChip(c.name, c.value, c.caption, tone, figures), 1);
    tint(b, tone, true);
    return b;
}

} // namespace

CardexRowCard::CardexRowCard(const CardexRow &line, QWidget *parent)
    : ReportRowCard(u"cardexRowCard"_s, parent)
    , m_line(line)
{
    auto *column = new QVBoxLayout(this);
    // An index that matches no type gives an empty kind, and the badge then shows the date alone,
    // without a leading space.
    const std::optional<TransType> type = transTypeFromIndex(line.refTable);
    const QString kind = type ? transTypeName(*type) : QString();
    auto *head = new QHBoxLayout;
    head->addWidget(chip((kind.isEmpty() ? QString() : kind + u' ') + local(formatDate(line.date)),
                         u"kindBadge"_s, this));
    head->addStretch(1);
    head->addWidget(chip(u"#"_s + localId(line.refId), u"refBadge"_s, this));
    column->addLayout(head);

    const Tr value {u"ڕادە"_s, u"مقدار"_s, u"Value"_s};
    const Tr amount {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s};
    const Tr sum {u"کۆ"_s, u"جمع"_s, u"Sum"_s};
    // One flag decides the colour, the caption and the sign of the movement, so the three cannot
    // disagree.
    const CardTone moved = line.incDec ? CardTone::Green : CardTone::Red;
    const QString caption = line.incDec ? Tr {u"increase"_s, u"افزایش"_s, u"increase"_s}.str()
                                        : Tr {u"decrease"_s, u"کاهش"_s, u"decrease"_s}.str();
    // The sign follows the number: a value of 5 reads 5+ when stock goes up and 5- when it goes
    // down. Only the value carries a sign; the amount and the sum are shown as they come.
    m_movement
        = ledgerBox(u"movementBox"_s, caption, moved,
                    {{u"movementValue"_s,
                      local(formatNumber(line.value)) + (line.incDec ? u"+"_s : u"-"_s), value},
                     {u"movementFee"_s, local(formatAmount(line.fee)), amount},
                     {u"movementSum"_s, local(formatAmount(line.sum)), sum}},
                    this);
    column->addWidget(m_movement);
    // Built from the fields ending in R and always blue, whichever way the movement went.
    m_remain = ledgerBox(u"remainBox"_s, remainText, CardTone::Blue,
                         {{u"remainValue"_s, local(formatNumber(line.valueR)) + u"="_s, value},
                          {u"remainFee"_s, local(formatAmount(line.feeR)), amount},
                          {u"remainSum"_s, local(formatAmount(line.sumR)), sum}},
                         this);
    column->addWidget(m_remain);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(addButton(u"view"_s, 0xe8f4, Tr {u"بینین"_s, u"مشاهده"_s, u"View"_s}));
    buttons->addStretch(1);
    // The second button is "open" here, where the invoice line card has "edit", so a handler
    // shared by both cards must know both names.
    buttons->addWidget(addButton(u"open"_s, 0xe89e, Tr {u"کردنەوە"_s, u"باز کردن"_s, u"Open"_s}));
    buttons->addStretch(1);
    buttons->addWidget(addButton(u"print"_s, 0xe8ad, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}));
    buttons->addStretch(1);
    column->addLayout(buttons);
}

// options.list must be set, since it is used below without a check. The header and the callbacks
// may be left empty.
ReportCardPage::ReportCardPage(ReportCardPageOptions options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"reportCardPage"_s);
    auto *column = new QVBoxLayout(this);
    // The value is the command's number, which the tap handler below compares: 1 filters, 3 view,
    // 4 print, 5 refresh. The entries appear in the order they are appended, not by number, so the
    // two places have to agree on the numbers.
    const auto entry = [](char32_t icon, const Tr &label, int value) {
        MenuEntry e;
        e.icon = materialIcon(icon);
        e.label = label;
        e.value = value;
        e.showLabel = true;
        return e;
    };
    ReportCommandMenuOptions menu;
    if (options.filters)
        menu.entries.append(entry(0xef4f, Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s}, 1));
    if (options.offerPrint)
        menu.entries.append(entry(0xe8ad, Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}, 4));
    if (options.refresh)
        menu.entries.append(entry(0xe5d5, Tr {u"نوێکردنەوە"_s, u"تازه کردن"_s, u"Refresh"_s}, 5));
    if (options.toggleView)
        menu.entries.append(entry(0xe8f4, Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}, 3));
    m_menu = new ReportCommandMenu(menu, this);
    m_menu->setObjectName(u"cardMenu"_s);
    // Captures a copy of the options, because the callbacks are needed long after the constructor
    // has returned.
    connect(m_menu, &ReportCommandMenu::entryTapped, this, [options](int value) {
        if (value == 1 && options.filters)
            options.filters();
        else if (value == 5 && options.refresh)
            options.refresh();
        else if (value == 3 && options.toggleView)
            options.toggleView();
        // Print (4) has nothing to print yet.
    });
    column->addWidget(m_menu);
    m_heading = bold(options.title, u"heading"_s, this);
    m_heading->setAlignment(Qt::AlignCenter);
    column->addWidget(m_heading);
    if (options.header)
        column->addWidget(options.header);
    // The page becomes the list's parent and so deletes it with itself. The stretch of 1 lets the
    // cards take the height that the menu, title and foot row leave free.
    options.list->setParent(this);
    column->addWidget(options.list, 1);

    m_foot = new QWidget(this);
    m_foot->setObjectName(u"footRow"_s);
    auto *foot = new QHBoxLayout(m_foot);
    // Tested once here, so the click handler can call the callback directly. Without it m_confirm
    // stays null.
    if (options.confirm) {
        m_confirm = new QToolButton(m_foot);
        m_confirm->setObjectName(u"confirmButton"_s);
        m_confirm->setIcon(materialIcon(0xe876));
        m_confirm->setText(Tr {u"هەڵبژاردن"_s, u"انتخاب"_s, u"Pick"_s});
        m_confirm->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(m_confirm, &QToolButton::clicked, this, [confirm = options.confirm] { confirm(); });
        foot->addWidget(m_confirm);
        foot->addStretch(1);
    }
    m_scrollTop = new ScrollTopRefreshButton(m_foot);
    m_scrollTop->setList(options.list);
    // The scroll button is made on every page, even with no refresh callback, so the test has to
    // happen at the click; calling an empty std::function would throw.
    connect(m_scrollTop, &ScrollTopRefreshButton::refreshRequested, this,
            [refresh = options.scrollRefresh] {
                if (refresh)
                    refresh();
            });
    foot->addWidget(m_scrollTop);
    foot->addStretch(1);
    // Runs the same callback as the menu's filter entry. It comes after the stretch, so it sits at
    // the far end of the row.
    if (options.filters) {
        m_filter = new QToolButton(m_foot);
        m_filter->setObjectName(u"filterButton"_s);
        m_filter->setIcon(materialIcon(0xef4f));
        m_filter->setToolTip(Tr {u"فلتەرەکان"_s, u"فیلتر"_s, u"Filters"_s});
        connect(m_filter, &QToolButton::clicked, this, [filters = options.filters] { filters(); });
        foot->addWidget(m_filter);
    }
    column->addWidget(m_foot);
}

} // namespace kv
