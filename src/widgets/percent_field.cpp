/*
 * Keeps a percent, a base and an amount together and shows them either as two entries or as two
 * buttons, whichever suits the layout. Edits from both rows pass through apply, which settles the
 * pair, then rebuild writes the stored numbers to all the widgets, and valuesCommitted tells the
 * owner. The entries commit through commitRow, on Enter or when the focus leaves the pair; the
 * buttons commit when the calculator sheet finishes.
 */
#include "widgets/percent_field.h"

#include "core/number_format.h"
#include "core/texts.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kv {

PercentField::PercentField(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_caption = fieldCaption(QString(), m_options.textSize, this);
    row->addWidget(m_caption, 1);

    m_wideRow = new QWidget(this);
    auto *wide = new QHBoxLayout(m_wideRow);
    wide->setContentsMargins(0, 0, 0, 0);
    wide->setSpacing(5);
    m_percentEntry = new AmountLineEdit(m_wideRow);
    m_suffix = plainLabel(u"%"_s, m_wideRow);
    auto *percentBox = new QHBoxLayout;
    percentBox->setSpacing(2);
    percentBox->addWidget(m_percentEntry, 1);
    percentBox->addWidget(m_suffix);
    m_amountEntry = new AmountLineEdit(m_wideRow);
    // The percent entry comes first in reading order, so the pair keeps the start side.
    wide->addLayout(percentBox, 1);
    wide->addWidget(m_amountEntry, 2);
    row->addWidget(m_wideRow, 5);

    m_narrowRow = new QWidget(this);
    auto *narrow = new QHBoxLayout(m_narrowRow);
    narrow->setContentsMargins(0, 0, 0, 0);
    m_percentButton = new QPushButton(m_narrowRow);
    m_equals = plainLabel(u"%="_s, m_narrowRow);
    m_amountButton = new QPushButton(m_narrowRow);
    narrow->addWidget(m_percentButton);
    narrow->addWidget(m_equals);
    narrow->addWidget(m_amountButton);
    narrow->addStretch();
    row->addWidget(m_narrowRow, 5);

    for (AmountLineEdit *entry : {m_percentEntry, m_amountEntry}) {
        // Lets eventFilter swap in the unrounded value when an entry gains the focus.
        entry->installEventFilter(this);
        connect(entry, &QLineEdit::returnPressed, this, &PercentField::commitRow);
    }
    // Watched for the whole application, because leaving the row depends on which widget gets the
    // focus next.
    connect(qApp, &QApplication::focusChanged, this, &PercentField::onFocusChanged);
    connect(m_percentButton, &QPushButton::clicked, this, [this] { openSheet(true); });
    connect(m_amountButton, &QPushButton::clicked, this, [this] { openSheet(false); });

    m_watcher = new LayoutModeWatcher(this);
    connect(m_watcher, &LayoutModeWatcher::changed, this, &PercentField::rebuild);
    // Comes last: it styles the widgets made above and calls rebuild, which needs the watcher.
    setOptions(m_options);
}

void PercentField::setOptions(const Options &options)
{
    m_options = options;
    for (QWidget *w :
         std::initializer_list<QWidget *> {m_caption, m_percentEntry, m_suffix, m_amountEntry,
                                           m_percentButton, m_equals, m_amountButton})
        w->setFont(fontOfSize(options.textSize));
    const QString buttonStyle
        = u"QPushButton{color:%1;border:none;background:transparent;}"_s.arg(options.colour.name());
    m_percentButton->setStyleSheet(buttonStyle);
    m_amountButton->setStyleSheet(buttonStyle);
    rebuild();
}

void PercentField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_percentEntry->setLocked(readOnly);
    m_amountEntry->setLocked(readOnly);
    m_percentButton->setEnabled(!readOnly);
    m_amountButton->setEnabled(!readOnly);
}

QString PercentField::label() const
{
    return m_caption->property("kvLabel").toString();
}

void PercentField::setLabel(const QString &label)
{
    setFieldCaption(m_caption, label);
}

void PercentField::setName(const QString &name)
{
    // For the name "tax" the field and its amount entry are both "tax" and the percent entry is
    // "taxpercent", so a lookup by name has to give the type as well.
    setObjectName(name);
    m_amountEntry->setObjectName(name);
    m_percentEntry->setObjectName(name + u"percent"_s);
}

// Stores the three numbers as given, without working the amount out from the percent, and emits
// nothing.
void PercentField::setValues(double percent, double base, double amount)
{
    m_percent = percent;
    m_base = base;
    m_amount = amount;
    rebuild();
}

// Refreshes the hidden row as well, so a change of layout shows current numbers at once.
void PercentField::rebuild()
{
    const bool wide = m_watcher->isWide();
    m_wideRow->setVisible(wide);
    m_narrowRow->setVisible(!wide);
    m_percentEntry->setProgramText(formatNumber(m_percent));
    m_amountEntry->setProgramText(plainAmountText(m_amount));
    m_percentButton->setText(profileDigits(formatNumber(m_percent)));
    m_amountButton->setText(profileDigits(formatAmount(m_amount)));
}

bool PercentField::eventFilter(QObject *watched, QEvent *event)
{
    // The shown texts may be compact or rounded; the user edits the whole value.
    if (event->type() == QEvent::FocusIn) {
        // An entry with an edit in progress is left alone, or the user's typing would be
        // overwritten.
        if (watched == m_percentEntry && !m_percentEntry->isEdited())
            m_percentEntry->setProgramText(formatNumberInFull(m_percent));
        else if (watched == m_amountEntry && !m_amountEntry->isEdited())
            m_amountEntry->setProgramText(plainAmountTextInFull(m_amount));
    }
    // The event is only observed; the entry still handles its focus as usual.
    return QWidget::eventFilter(watched, event);
}

// Settles the pair after an edit. With a base of 200, a percent of 15 replaces the amount by 200 *
// 15 / 100 = 30. A percent of 0 means the amount stands by itself: apply(50, 0) stores 50 and 0.
void PercentField::apply(double a, double p)
{
    if (a == m_amount && p == m_percent)
        return;
    if (p != 0)
        a = m_base * p / 100.0;
    m_amount = a;
    m_percent = p;
}

void PercentField::commitRow()
{
    if (m_readOnly)
        return;
    // Both entries are asked before the test, so that an edit in one cannot leave the other's
    // unread.
    const bool amountEdited = m_amountEntry->takeEdit();
    const bool percentEdited = m_percentEntry->takeEdit();
    if (!amountEdited && !percentEdited) {
        // Focus has left without an edit, so the full values put in by eventFilter go back to
        // their usual form. On Enter the focus is still here and the text stays.
        if (!m_amountEntry->hasFocus() && !m_percentEntry->hasFocus())
            rebuild();
        return;
    }
    // An amount typed by the user wins over the percent.
    if (amountEdited)
        apply(m_amountEntry->typedValue().value_or(0.0), 0);
    else
        apply(m_amount, m_percentEntry->typedValue().value_or(0.0));
    // Emitted before rebuild, so if a slot calls setValues the field ends up showing the owner's
    // numbers.
    Q_EMIT valuesCommitted(m_amount, m_percent);
    rebuild();
}

void PercentField::onFocusChanged(QWidget *old, QWidget *now)
{
    const auto mine = [this](QWidget *w) { return w == m_percentEntry || w == m_amountEntry; };
    // Moving between the two entries is not leaving, so both can be filled in before one commit.
    // `now` is null when no widget of the application has the focus, and that does count as
    // leaving.
    if (mine(old) && !mine(now) && isVisible() && m_wideRow->isVisible())
        commitRow();
}

void PercentField::openSheet(bool forPercent)
{
    if (m_readOnly)
        return;
    CalculatorSheet *sheet = calculatorSheet(this, forPercent ? m_percent : m_amount);
    // Each change in the sheet is applied and shown at once, but the owner hears of it only at the
    // end. With a base of 200, entering 10 as the percent shows an amount of 20.
    connect(sheet, &CalculatorSheet::valueChanged, this, [this, forPercent](double v) {
        if (forPercent)
            apply(0, v);
        else
            apply(v, 0);
        rebuild();
    });
    // QDialog emits finished however the sheet is closed, so the values are committed in each
    // case.
    connect(sheet, &QDialog::finished, this, [this] {
        Q_EMIT valuesCommitted(m_amount, m_percent);
        rebuild();
    });
}

std::optional<QString> PercentField::validatePercent() const
{
    // Checks the entry's own text rather than the stored percent, so typing not yet committed
    // counts: 100 passes, 100.5 gives the message.
    const std::optional<double> p = m_percentEntry->typedValue();
    if (p && *p <= 100)
        return std::nullopt;
    return Tr {u"بڕ پێویستە کەمتر یان یەکسان بێت بە 100"_s, u"مقدار باید کمتر یا مساوی 100 باشد"_s,
               u"Value must be less than or equal to 100"_s}
        .str();
}

} // namespace kv
