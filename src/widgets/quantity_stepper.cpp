/*
 * Keeps one bounded number and shows it in two arrangements of the same child widgets: a text
 * entry between the buttons when wide, a value button that opens the calculator sheet when narrow.
 * User changes go through step() or the sheet into take(), which emits valueCommitted() only for a
 * different value; setValue() and setRange() redraw without a signal. rebuild() is the shared
 * redraw and calls relayout() only when m_builtFor no longer matches the mode.
 */
#include "widgets/quantity_stepper.h"

#include "core/number_format.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/icons.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

QuantityStepper::QuantityStepper(QWidget *parent)
    : QWidget(parent)
{
    m_label = fieldCaption(QString(), 17, this);

    const auto roundButton = [this](char32_t code, const QColor &colour) {
        auto *button = new QToolButton(this);
        button->setFixedSize(35, 35);
        button->setIcon(tintedIcon(code, colour, 18));
        button->setIconSize(QSize(18, 18));
        button->setStyleSheet(u"QToolButton{border-radius:17px;background:palette(button);}"_s);
        return button;
    };
    m_plus = roundButton(IconCode::Add, colourRoles().positive);
    m_minus = roundButton(IconCode::Remove, colourRoles().negative);

    m_entry = new AmountLineEdit(this);
    m_entry->setFixedWidth(100);
    m_entry->setTrailingAligned(false);
    m_entry->setFont(fontOfSize(20));
    m_entry->installEventFilter(this);

    m_valueButton = new QPushButton(this);
    m_valueButton->setFont(fontOfSize(20));

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);

    connect(m_plus, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_minus, &QToolButton::clicked, this, [this] { step(-1); });
    // Enter and loss of focus both commit a typed number as it is: step(0) adds nothing, and
    // without an edit it just redraws.
    connect(m_entry, &QLineEdit::returnPressed, this, [this] { step(0); });
    connect(m_entry, &AmountLineEdit::focusLost, this, [this] { step(0); });
    connect(m_valueButton, &QPushButton::clicked, this, &QuantityStepper::openSheet);
    m_watcher = new LayoutModeWatcher(this);
    connect(m_watcher, &LayoutModeWatcher::changed, this, &QuantityStepper::rebuild);
    // Has to follow the creation of the watcher, since setOptions ends in rebuild(), which asks it
    // for the mode.
    setOptions(m_options);
}

void QuantityStepper::setOptions(const Options &options)
{
    m_options = options;
    const QString border = valueBorderStyle(options.bordered, options.borderColour);
    m_entry->setStyleSheet(u"QLineEdit{%1}"_s.arg(border));
    m_valueButton->setStyleSheet(u"QPushButton{%1text-align:%2;background:transparent;}"_s.arg(
        border, styleSheetAlignment(options.alignment)));
    rebuild();
}

void QuantityStepper::setLabel(const QString &label)
{
    m_labelText = label;
    setFieldCaption(m_label, label);
    m_labelAbove = label.size() >= 24;
    // The caption's place depends on the label's length, which rebuild() does not compare; -1
    // matches neither mode (0 or 1) and so forces a relayout.
    m_builtFor = -1;
    rebuild();
}

void QuantityStepper::setName(const QString &name)
{
    setObjectName(name);
    m_entry->setObjectName(name);
}

void QuantityStepper::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, because qBound needs an ordered pair:
    // setRange(5, 2) gives the bounds 5 and 5, and the value becomes 5.
    m_maximum = qMax(minimum, maximum);
    m_value = bounded(m_value);
    rebuild();
}

double QuantityStepper::bounded(double value) const
{
    return qBound(m_minimum, value, m_maximum);
}

QString QuantityStepper::valueText() const
{
    return m_options.isMoney ? formatAmount(m_value) : formatNumber(m_value);
}

void QuantityStepper::setValue(double value)
{
    m_value = bounded(value);
    rebuild();
}

void QuantityStepper::relayout(bool wide)
{
    // Deletes layout items only. The widgets belong to this widget, survive, and are placed in a
    // new row below.
    while (QLayoutItem *item = m_outer->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *child = inner->takeAt(0))
                delete child;
        }
        delete item;
    }
    m_entry->setVisible(wide);
    m_valueButton->setVisible(!wide);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // A form may hold the caption in its label column.
    const bool ownCaption = m_label->parentWidget() == this;
    if (wide) {
        if (ownCaption)
            row->addWidget(m_label, 2);
        else
            row->addStretch(2);
        row->addSpacing(10);
        row->addWidget(m_plus);
        row->addSpacing(10);
        row->addWidget(m_entry);
        row->addSpacing(10);
        row->addWidget(m_minus);
        m_outer->addLayout(row);
        return;
    }
    if (m_labelAbove && ownCaption)
        m_outer->addWidget(m_label);
    else if (ownCaption)
        row->addWidget(m_label);
    row->addStretch();
    row->addWidget(m_plus);
    row->addSpacing(5);
    row->addWidget(m_valueButton);
    row->addSpacing(5);
    row->addWidget(m_minus);
    // With the caption above, a stretch on each side centres the buttons; otherwise the single
    // stretch pushes them to the end of the row.
    if (m_labelAbove)
        row->addStretch();
    m_outer->addLayout(row);
}

void QuantityStepper::rebuild()
{
    const bool wide = m_watcher->isWide();
    if (m_builtFor != int(wide)) {
        m_builtFor = int(wide);
        relayout(wide);
    }
    // A number being typed is not overwritten, for example by setValue() from the owner. With
    // focus but no edit, the full number is shown in place of the display form.
    if (!m_entry->hasFocus() || !m_entry->isEdited())
        m_entry->setProgramText(m_entry->hasFocus() ? formatNumberInFull(m_value) : valueText());
    m_valueButton->setText(profileDigits(valueText()));
}

bool QuantityStepper::eventFilter(QObject *watched, QEvent *event)
{
    // The shown text may be compact; the user edits the whole value.
    if (watched == m_entry && event->type() == QEvent::FocusIn && !m_entry->isEdited())
        m_entry->setProgramText(formatNumberInFull(m_value));
    return QWidget::eventFilter(watched, event);
}

void QuantityStepper::take(double value)
{
    const double v = bounded(value);
    const bool changed = v != m_value;
    m_value = v;
    rebuild();
    // Comes last, when value and text are already up to date, so a handler can read value() or
    // call setValue().
    if (changed)
        Q_EMIT valueCommitted(v);
}

void QuantityStepper::step(int delta)
{
    // A typed number counts only when the user typed it; the shown text is never read back.
    const bool edited = m_entry->isVisible() && m_entry->takeEdit();
    // With 5 held and 12 typed, plus gives 13 before the bounds apply. An edit that yields no
    // number counts as 0, so plus gives 1.
    const double from = edited ? m_entry->typedValue().value_or(0.0) : m_value;
    if (!edited && delta == 0) {
        rebuild();
        return;
    }
    take(from + delta);
}

void QuantityStepper::openSheet()
{
    // An untouched sheet hands back the value as it was, not as the keypad wrote it.
    auto shown = std::make_shared<double>(m_value);
    CalculatorSheet *sheet = calculatorSheet(this, m_value);
    connect(sheet, &CalculatorSheet::valueChanged, this, [shown](double v) { *shown = v; });
    // finished() comes whatever the dialog's result code, so the last reported value is taken in
    // each case. The shared pointer keeps that number alive after this function has returned.
    connect(sheet, &QDialog::finished, this, [this, shown] { take(*shown); });
}

} // namespace kv
