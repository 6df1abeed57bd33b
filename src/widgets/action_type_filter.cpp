/*
 * Offers three checkable chips that switch action letters in a filter owned elsewhere. A click
 * changes the filter's action, sets the chips again from it and then emits changed, so the filter
 * and not the buttons holds the state. The filter is kept as a plain pointer and has to outlive
 * the widget.
 */
#include "widgets/action_type_filter.h"

#include "core/texts.h"
#include "models/log_action.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

ActionTypeFilter::ActionTypeFilter(TransListFilter *filter, QWidget *parent)
    : QFrame(parent)
    , m_filter(filter)
{
    setObjectName(u"actionTypeFilter"_s);
    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel(Tr {u"action"_s, u"نوع عملیات"_s, u"action"_s}));
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The chips are stored in this order, and chip() finds them by position in "IUD"; the two have
    // to change together.
    for (QChar letter : {u'I', u'U', u'D'}) {
        auto *chip = new QToolButton;
        chip->setObjectName(u"action_"_s + letter);
        chip->setText(actionCodeText(QString(letter)));
        chip->setCheckable(true);
        connect(chip, &QToolButton::clicked, this, [this, letter] {
            toggleActionLetter(m_filter->action, letter);
            // The click has already flipped the chip itself; this sets it to what the filter now
            // says.
            sync();
            Q_EMIT changed();
        });
        m_chips << chip;
        row->addWidget(chip);
    }
    row->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(40);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll);
    sync();
}

QToolButton *ActionTypeFilter::chip(QChar letter) const
{
    // "U" is at 1 and gives the second chip; an unknown letter gives null.
    const int at = QStringView(u"IUD").indexOf(letter);
    return at < 0 ? nullptr : m_chips.value(at);
}

void ActionTypeFilter::sync()
{
    // A filter without an action leaves the three chips unchecked. setChecked does not emit
    // clicked, so this cannot toggle the filter again.
    const QString letters = m_filter->action.value_or(QString());
    for (QChar letter : {u'I', u'U', u'D'})
        chip(letter)->setChecked(letters.contains(letter));
}

} // namespace kv
