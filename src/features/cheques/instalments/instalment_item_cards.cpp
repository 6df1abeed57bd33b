/*
 * Builds two framed cards from labels, a check box and shaded bands. InstalmentItemCard is for
 * working on one item: it keeps a copy of it and reports a tick or a typed description through
 * callbacks, without changing that copy. InstalmentCard only displays, and reports a tap together
 * with its plan. Neither card refreshes its figures after construction, so new data needs a new
 * card. The callbacks may be left unset; each is tested before it is called.
 */
#include "features/cheques/instalments/instalment_item_cards.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "widgets/fit_label.h"
#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString amountText(double v)
{
    return toLocalDigits(currentProfile(), formatAmount(v));
}

void frameCard(QFrame *card)
{
    card->setFrameShape(QFrame::StyledPanel);
    card->setProperty("kvRole", u"card"_s);
    card->setContentsMargins(6, 6, 6, 6);
}

QLabel *accent(const QString &text, const QString &role, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setProperty("kvRole", role);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText,
               role == u"positive"_s ? QColor(0x1b, 0x7a, 0x2e) : QColor(0x15, 0x65, 0xc0));
    label->setPalette(p);
    return label;
}

// Takes both widgets over as children of the shade, so a caller may create them under another
// parent. The start widget gets the spare width; the end one keeps its own.
QWidget *band(QWidget *parent, QWidget *start, QWidget *end)
{
    auto *shade = new QFrame(parent);
    // Without this the palette colour set below would not be painted; black at alpha 31 of 255
    // darkens by about 12 percent.
    shade->setAutoFillBackground(true);
    QPalette p = shade->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 0, 31));
    shade->setPalette(p);
    auto *row = new QHBoxLayout(shade);
    row->setContentsMargins(5, 5, 5, 5);
    start->setParent(shade);
    end->setParent(shade);
    row->addWidget(start, 1, Qt::AlignBottom);
    row->addWidget(end, 0, Qt::AlignBottom);
    return shade;
}

} // namespace

// Code "A7" and item id 42 give "#A7 #42"; only the id goes through the digit conversion.
QString instalmentCardTitle(const Instalment &plan, const InstalmentItem &item)
{
    return u"#"_s + plan.code + u" #"_s + toLocalDigits(currentProfile(), QString::number(item.id));
}

QString instalmentCardRemainText(const InstalmentItem &item)
{
    // The flag wins over the figures: with 200 of 500 received, a marked item reads as completed
    // and an unmarked one reads 300.
    if (item.recive)
        return Tr {u"یه کلاکردن"_s, u"کامل"_s, u"Completed"_s};
    return amountText(item.amount - item.amountRecive);
}

InstalmentItemCard::InstalmentItemCard(const InstalmentItem &item, int row, QWidget *parent)
    : QFrame(parent)
    , m_item(item)
{
    setObjectName(u"InstalmentItemCard"_s);
    frameCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);

    auto *top = new QHBoxLayout;
    m_row = accent(toLocalDigits(currentProfile(), QString::number(row)), u"accent"_s, this);
    top->addWidget(m_row);
    top->addStretch(1);
    top->addWidget(
        accent(toLocalDigits(currentProfile(), formatDate(item.expireDate)), u"accent"_s, this));
    column->addLayout(top);

    m_amount = new FitLabel(this);
    m_amount->setPixelSizeRange(18, 12);
    m_amount->setText(amountText(item.amount));
    m_received = accent(amountText(item.amountRecive), u"accent"_s, this);
    column->addWidget(band(this, m_amount, m_received));

    auto *bottom = new QHBoxLayout;
    m_box = new QCheckBox(this);
    m_box->setObjectName(u"recive"_s);
    m_box->setChecked(item.recive);
    // A received item stays received.
    m_box->setEnabled(!item.recive);
    connect(m_box, &QCheckBox::clicked, this, [this](bool checked) {
        // The click has already flipped the box, so it goes back to the item's state before the
        // receipt is asked for; a tick stays only on a card built from a received item. setChecked
        // does not emit clicked, so this does not run again.
        m_box->setChecked(m_item.recive);
        if (checked && !m_item.recive && onAskReceive)
            onAskReceive(m_item);
    });
    bottom->addWidget(m_box);
    m_description = new QLineEdit(item.description, this);
    m_description->setObjectName(u"description"_s);
    m_description->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    QFont f = m_description->font();
    f.setPixelSize(16);
    m_description->setFont(f);
    m_handed = item.description;
    m_done = new QToolButton(this);
    m_done->setObjectName(u"descriptionDone"_s);
    m_done->setIcon(namedIcon(u"dialog-ok-apply"_s));
    connect(m_done, &QToolButton::clicked, this, [this] { handDescription(); });
    connect(m_description, &QLineEdit::editingFinished, this, [this] { handDescription(); });
    bottom->addWidget(m_description, 1);
    bottom->addWidget(m_done);
    column->addLayout(bottom);
}

InstalmentItemCard::~InstalmentItemCard()
{
    // The field loses the focus as it goes: that is no edit to hand over.
    onDescription = nullptr;
    // Child widgets are deleted by the base destructor, when this class's own members are already
    // gone. A signal sent then would run handDescription on a destroyed m_handed, so the
    // connection is cut here.
    m_description->disconnect(this);
}

// The button and editingFinished can both report the same text. If "old" becomes "rent", the first
// call hands "rent" over and remembers it, and the second finds no difference and stops.
void InstalmentItemCard::handDescription()
{
    const QString text = m_description->text();
    if (text == m_handed)
        return;
    // Stored before the callback runs, so a callback that moves the focus and leads back here
    // finds nothing new to hand over.
    m_handed = text;
    if (onDescription)
        onDescription(text);
}

InstalmentCard::InstalmentCard(const Instalment &plan, QWidget *parent)
    : QFrame(parent)
    , m_plan(plan)
{
    setObjectName(u"InstalmentCard"_s);
    frameCard(this);
    // A plan without items still gets a card, filled from a default item, where first() on an
    // empty list would be invalid.
    const InstalmentItem item = plan.items.isEmpty() ? InstalmentItem() : plan.items.first();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);
    auto *top = new QHBoxLayout;
    m_title = accent(instalmentCardTitle(plan, item), u"accent"_s, this);
    top->addWidget(m_title);
    top->addStretch(1);
    top->addWidget(
        accent(toLocalDigits(currentProfile(), formatDate(item.expireDate)), u"accent"_s, this));
    column->addLayout(top);

    m_name = new FitLabel(this);
    m_name->setPixelSizeRange(18, 12);
    m_name->setText(plan.customerName);
    column->addWidget(band(this, m_name, accent(amountText(item.amount), u"accent"_s, this)));

    auto *bottom = new QHBoxLayout;
    m_box = new QCheckBox(this);
    m_box->setObjectName(u"recive"_s);
    m_box->setChecked(item.recive);
    // In the lists the box only shows the item.
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Letting the mouse through does not stop the keyboard: with focus, Space could still tick the
    // box.
    m_box->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(m_box);
    auto *description = plainLabel(plan.description, this);
    description->setObjectName(u"description"_s);
    bottom->addWidget(description, 1);
    m_remain = accent(instalmentCardRemainText(item), u"positive"_s, this);
    m_remain->setObjectName(u"remain"_s);
    bottom->addWidget(m_remain);
    column->addLayout(bottom);
}

void InstalmentCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A press released outside the card is no tap. Clicks over the check box arrive here too,
    // because it lets the mouse through.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
        onTap(m_plan);
}

} // namespace kv
