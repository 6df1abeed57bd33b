/*
 * Draws one cheque as a framed card: a head line, a party band, an amount band and a row of
 * buttons. The paid and the received card only map their cheque's fields into Lines; the shared
 * ChequeCard constructor builds the widgets from them. After that a click emits openRequested with
 * the stored id, and whoever is connected opens the form. Digits and alignment follow the language
 * profile current at construction, so a card has to be built anew to show another language.
 */
#include "features/cheques/cheque_cards.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/cheques/cheque_states.h"
#include "widgets/icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QLabel *label(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The selector carries the object name because QLabel is itself a QFrame: a plain QFrame rule
// would also tint and round the labels inside the band. The name must therefore be usable as a
// style sheet id, without blanks.
QFrame *band(const QString &name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setStyleSheet(u"QFrame#%1 { background: rgba(33,150,243,0.08); border-radius: 6px; }"_s.arg(name));
    return f;
}

// Latin names on a right-to-left card still start at its start side.
void alignTo(QLabel *label, bool start)
{
    // AlignAbsolute stops Qt from mirroring left and right, so the side is worked out here. Start
    // on a right-to-left card gives right (true == true), on a left-to-right one left (true ==
    // false); for the end side both turn round.
    const bool rtl = currentProfile().textDirection == Qt::RightToLeft;
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
                        | (start == rtl ? Qt::AlignRight : Qt::AlignLeft));
}

} // namespace

ChequeCard::ChequeCard(const Lines &lines, QWidget *parent)
    : QFrame(parent)
    , m_id(lines.id)
{
    setObjectName(u"chequeCard"_s);
    setFrameShape(QFrame::StyledPanel);
    // Bound to the object name as in band(), or each label inside would get a border of its own.
    setStyleSheet(u"QFrame#chequeCard { border: 1px solid palette(mid); border-radius: 10px; }"_s);
    auto *column = new QVBoxLayout(this);

    auto *first = new QHBoxLayout;
    m_state = label(chequeStateLabel(lines.state), u"chequeState"_s, this);
    m_state->setStyleSheet(u"background: rgba(33,150,243,0.15); border-radius: 4px; padding: 2px 6px;"_s);
    first->addWidget(m_state);
    auto *number = label(u"#"_s + toLocalDigits(currentProfile(), QString::number(lines.id)),
                         u"chequeNumber"_s, this);
    number->setStyleSheet(u"font-weight: bold;"_s);
    first->addWidget(number);
    // The stretch takes the free width: state and number stay together at the start, the issue
    // moment goes to the far end.
    first->addStretch(1);
    first->addWidget(label(formatDateTime(lines.exportDate), u"chequeIssued"_s, this));
    column->addLayout(first);

    QFrame *partyBand = band(u"chequePartyBand"_s, this);
    auto *partyRow = new QHBoxLayout(partyBand);
    m_party = label(lines.party, u"chequeParty"_s, partyBand);
    m_party->setToolTip(lines.party);
    alignTo(m_party, true);
    partyRow->addWidget(m_party, 1);
    auto *due = label(formatDate(lines.expireyDate), u"chequeDue"_s, partyBand);
    due->setStyleSheet(u"border: 1px solid palette(mid); border-radius: 4px; padding: 2px 4px;"_s);
    partyRow->addWidget(due);
    column->addWidget(partyBand);

    QFrame *amountBand = band(u"chequeAmountBand"_s, this);
    auto *grid = new QGridLayout(amountBand);
    grid->addWidget(label(Tr {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s}, u"chequeAmountCaption"_s, amountBand), 0, 0);
    m_amount = label(formatAmount(lines.amount), u"chequeAmount"_s, amountBand);
    m_amount->setStyleSheet(u"font-weight: bold;"_s);
    grid->addWidget(m_amount, 0, 1, Qt::AlignTrailing);
    m_leftCaption = label(lines.leftCaption, u"chequeLeftCaption"_s, amountBand);
    m_leftValue = label(lines.leftValue, u"chequeLeftValue"_s, amountBand);
    m_rightCaption = label(lines.rightCaption, u"chequeRightCaption"_s, amountBand);
    m_rightValue = label(lines.rightValue, u"chequeRightValue"_s, amountBand);
    // Left and right in the member names mean start and end: a right-to-left layout mirrors the
    // grid's columns, and alignTo turns the texts with them.
    for (QLabel *l : {m_leftCaption, m_leftValue})
        alignTo(l, true);
    for (QLabel *l : {m_amount, m_rightCaption, m_rightValue})
        alignTo(l, false);
    grid->addWidget(m_leftCaption, 1, 0);
    grid->addWidget(m_leftValue, 2, 0);
    grid->addWidget(m_rightCaption, 1, 1, Qt::AlignTrailing);
    grid->addWidget(m_rightValue, 2, 1, Qt::AlignTrailing);
    column->addWidget(amountBand);

    auto *buttons = new QHBoxLayout;
    const auto button = [this](const QString &name, char32_t icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(materialIcon(icon));
        b->setAutoRaise(true);
        return b;
    };
    m_open = button(u"chequeOpen"_s, 0xe8f4); // visibility
    m_edit = button(u"chequeEdit"_s, 0xe3c9); // edit
    QToolButton *more = button(u"chequeMore"_s, 0xe5d3); // more
    // A stretch before each button and one after the last spread the three evenly over the width.
    for (QToolButton *b : {m_open, m_edit, more}) {
        buttons->addStretch(1);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    // The signal sends the member m_id, since lines belongs to the caller and can be gone by the
    // time of a click.
    connect(m_open, &QToolButton::clicked, this, [this] { Q_EMIT openRequested(m_id); });
    connect(m_edit, &QToolButton::clicked, this, [this] { Q_EMIT openRequested(m_id); });
    column->addLayout(buttons);
    // In a scrolling list a card keeps its height instead of being squeezed to the view.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The Lines temporary lives until the base constructor returns, which is enough because the card
// keeps copies. The initialisers must stay in the order Lines declares its members, or C++ rejects
// them.
ChequePayCard::ChequePayCard(const ChequePay &c, QWidget *parent)
    : ChequeCard({.id = c.id,
                  .state = c.lastActRef,
                  .exportDate = c.exportDate,
                  .party = c.customername,
                  .expireyDate = c.expireyDate,
                  .amount = c.amount,
                  .leftCaption = Tr {u"حیساب"_s, u"حساب"_s, u"Account"_s},
                  .leftValue = c.accountname,
                  .rightCaption = Tr {u"مرجع حیساب"_s, u" مرجع حساب"_s, u"Account Number"_s},
                  .rightValue = QString::number(c.accountRef)},
                 parent)
{
}

ChequeRecCard::ChequeRecCard(const ChequeRec &c, QWidget *parent)
    : ChequeCard({.id = c.id,
                  .state = c.lastActRef,
                  .exportDate = c.exportDate,
                  .party = c.customername,
                  .expireyDate = c.expireyDate,
                  .amount = c.amount,
                  .leftCaption = Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s},
                  .leftValue = c.personName,
                  .rightCaption = Tr {u"bank"_s, u"بانک"_s, u"Bank"_s},
                  .rightValue = c.bankName},
                 parent)
{
}

} // namespace kv
