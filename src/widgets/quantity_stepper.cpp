#include "widgets/quantity_stepper.h"

#include "core/number_format.h"
#include "widgets/amount_field.h"
#include "widgets/calculator_sheet.h"
#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

QuantityStepper::QuantityStepper(const QString &name, std::function<void(double)> onChanged,
                                 const QString &label, double maximum, double minimum, double value,
                                 QWidget *parent)
    : QuantityStepper(name, std::move(onChanged), label, maximum, minimum, value, Options {},
                      parent)
{
}

QuantityStepper::QuantityStepper(const QString &name, std::function<void(double)> onChanged,
                                 const QString &label, double maximum, double minimum, double value,
                                 const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
    , m_maximum(maximum)
    , m_minimum(minimum)
    , m_value(value)
    , m_options(options)
{
    setObjectName(name);
    m_label = new QLabel(label.isEmpty() ? QString() : label + u": "_s, this);
    m_label->setFont(fontOfSize(17));
    m_label->setVisible(!label.isEmpty());
    m_labelAbove = label.size() >= 24;

    const auto roundButton = [this](char32_t code, const QColor &colour) {
        auto *button = new QToolButton(this);
        button->setFixedSize(35, 35);
        button->setIcon(tintedIcon(code, colour, 18));
        button->setIconSize(QSize(18, 18));
        button->setStyleSheet(u"QToolButton{border-radius:17px;background:palette(button);}"_s);
        return button;
    };
    m_plus = roundButton(IconCode::Add, Colours::green);
    m_minus = roundButton(IconCode::Remove, Colours::red);

    m_entry = new AmountLineEdit(this);
    m_entry->setObjectName(name);
    m_entry->setFixedWidth(100);
    m_entry->setAlignment(Qt::AlignCenter);
    m_entry->setFont(fontOfSize(20));
    const QString border = options.bordered
        ? u"border:1px solid %1;padding:4px 15px;"_s.arg(options.borderColour.name(QColor::HexArgb))
        : u"border:none;padding:2px 0px;"_s;
    m_entry->setStyleSheet(u"QLineEdit{%1}"_s.arg(border));

    m_valueButton = new QPushButton(this);
    m_valueButton->setFont(fontOfSize(20));
    const QString align = (options.alignment & Qt::AlignRight) ? u"right"_s
        : (options.alignment & Qt::AlignHCenter)               ? u"center"_s
                                                               : u"left"_s;
    m_valueButton->setStyleSheet(
        u"QPushButton{%1text-align:%2;background:transparent;}"_s.arg(border, align));

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);

    connect(m_plus, &QToolButton::clicked, this,
            [this] { m_watcher->isWide() ? stepFromText(1) : stepNarrow(1); });
    connect(m_minus, &QToolButton::clicked, this,
            [this] { m_watcher->isWide() ? stepFromText(-1) : stepNarrow(-1); });
    connect(m_entry, &QLineEdit::returnPressed, this, [this] { stepFromText(0); });
    connect(m_entry, &AmountLineEdit::focusLost, this, [this] { stepFromText(0); });
    connect(m_valueButton, &QPushButton::clicked, this, &QuantityStepper::openSheet);
    m_watcher = new LayoutModeWatcher(this, [this] { rebuild(); });
    rebuild();
}

QString QuantityStepper::valueText() const
{
    return m_options.isMoney ? formatAmount(m_value) : formatNumber(m_value);
}

void QuantityStepper::setValue(double value)
{
    m_value = value;
    rebuild();
}

void QuantityStepper::relayout(bool wide)
{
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
    if (wide) {
        row->addWidget(m_label, 2);
        row->addSpacing(10);
        row->addWidget(m_plus);
        row->addSpacing(10);
        row->addWidget(m_entry);
        row->addSpacing(10);
        row->addWidget(m_minus);
        m_outer->addLayout(row);
        return;
    }
    if (m_labelAbove) {
        m_outer->addWidget(m_label);
        row->addStretch();
    } else {
        row->addWidget(m_label);
        row->addStretch();
    }
    row->addWidget(m_plus);
    row->addSpacing(5);
    row->addWidget(m_valueButton);
    row->addSpacing(5);
    row->addWidget(m_minus);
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
    m_entry->setProgramText(valueText());
    m_valueButton->setText(valueText());
}

void QuantityStepper::stepFromText(int delta)
{
    const double v = parseDecimalText(m_entry->text()).value_or(0.0) + delta;
    if (v == m_value || v > m_maximum || v < m_minimum)
        return;
    m_value = v;
    if (m_onChanged)
        m_onChanged(v);
    rebuild();
}

void QuantityStepper::stepNarrow(int delta)
{
    const double v = m_value + delta;
    if (delta > 0 ? v <= m_maximum : v >= m_minimum) {
        m_value = v;
        if (m_onChanged)
            m_onChanged(v);
    }
    rebuild();
}

void QuantityStepper::openSheet()
{
    QPointer<QuantityStepper> self(this);
    calculatorSheet(
        this, m_value,
        [self](double v) {
            if (self)
                self->m_value = v;
        },
        [self] {
            if (!self)
                return;
            if (self->m_value >= self->m_minimum && self->m_value <= self->m_maximum
                && self->m_onChanged)
                self->m_onChanged(self->m_value);
            self->rebuild();
        });
}

} // namespace kv
