/*
 * Shows an amount button beside a list of balance states and tells the owner when the user changes
 * either. The amount and the state live in two members; user input and setValues write them,
 * redraw copies them to the widgets, and report sends them out as separate creditor and debtor
 * figures. Changing the label or its place rebuilds the layout around the same widgets.
 */
#include "widgets/account_state_field.h"

#include "core/texts.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/widget_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

QStringList accountStateTexts()
{
    // The order has to match the values of AccountStateType, since the list index is cast to the
    // enum and back.
    return {accountStateTypeText(AccountStateType::UNTOLD).str(),
            accountStateTypeText(AccountStateType::DEBTOR).str(),
            accountStateTypeText(AccountStateType::CREDITOR).str()};
}

AccountStateAmountField::AccountStateAmountField(QWidget *parent)
    : QWidget(parent)
{
    m_caption = plainLabel(this);
    m_caption->setObjectName(u"kvCaption"_s);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setFont(fontOfSize(17));
    m_amountButton = new QPushButton(this);
    m_amountButton->setFont(fontOfSize(20));
    m_states = new QComboBox(this);
    // At least the design's 75 pixels, wider where the theme's padding and the text need it.
    m_states->setMinimumSize(75, 40);
    m_states->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_states->addItems(accountStateTexts());
    // Has to exist before the first relayout, which casts layout() to this type and fills it.
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);

    // activated comes from a user's choice and not from setCurrentIndex, so redraw can set the
    // index without causing a report.
    connect(m_states, &QComboBox::activated, this, [this](int index) {
        m_state = AccountStateType(index);
        redraw();
        // A new state alone is a change the owner must learn of.
        report();
    });
    connect(m_amountButton, &QPushButton::clicked, this, [this] {
        if (m_readOnly)
            return;
        CalculatorSheet *sheet = calculatorSheet(this, m_amount);
        // Values from the sheet are shown as they arrive, but the owner hears of them once, when
        // the sheet closes.
        connect(sheet, &CalculatorSheet::valueChanged, this, [this](double v) {
            m_amount = v;
            redraw();
        });
        connect(sheet, &QDialog::finished, this, [this] { report(); });
    });
    relayout();
    redraw();
}

void AccountStateAmountField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    m_states->setEnabled(!readOnly);
    m_amountButton->setEnabled(!readOnly);
}

void AccountStateAmountField::setLabel(const QString &label)
{
    m_labelText = label;
    relayout();
}

void AccountStateAmountField::setLabelAbove(bool above)
{
    m_labelAbove = above;
    relayout();
}

void AccountStateAmountField::relayout()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // takeAt hands the item over to the caller, so it is deleted here. Deleting a layout item
    // leaves its widget alive, which lets the same caption, button and list be placed again below.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *child = inner->takeAt(0))
                delete child;
        }
        delete item;
    }
    auto *row = new QHBoxLayout;
    // A form may hold the caption in its label column.
    const bool ownCaption = m_caption->parentWidget() == this;
    if (m_labelAbove) {
        m_caption->setText(m_labelText);
        m_caption->setAlignment(Qt::AlignCenter);
        if (ownCaption)
            column->addWidget(m_caption);
        setFixedHeight(ownCaption ? 100 : 50);
    } else {
        m_caption->setText(m_labelText + u":"_s);
        m_caption->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        if (ownCaption)
            row->addWidget(m_caption);
        setFixedHeight(50);
    }
    m_caption->setVisible(!m_labelText.isEmpty());
    row->addWidget(m_amountButton, 1);
    row->addWidget(m_states);
    column->addLayout(row);
}

void AccountStateAmountField::setValues(double amount, AccountStateType state)
{
    m_amount = amount;
    m_state = state;
    redraw();
}

void AccountStateAmountField::redraw()
{
    m_states->setCurrentIndex(int(m_state));
    m_amountButton->setText(profileDigits(plainAmountText(m_amount)));
    // The amount is hidden, not cleared, so it shows again when the user goes back to debtor or
    // creditor.
    m_amountButton->setVisible(m_state != AccountStateType::UNTOLD);
}

void AccountStateAmountField::report()
{
    // The amount goes to the side the state names and the other side is 0: 250 as DEBTOR reports
    // (0, 250), and UNTOLD reports (0, 0) whatever amount is held.
    Q_EMIT changed(m_state == AccountStateType::CREDITOR ? m_amount : 0.0,
                   m_state == AccountStateType::DEBTOR ? m_amount : 0.0, m_state);
}

} // namespace kv
