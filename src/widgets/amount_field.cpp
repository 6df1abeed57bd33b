#include "widgets/amount_field.h"

#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "widgets/calculator_sheet.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

std::optional<double> parseDecimalText(const QString &text)
{
    QString kept;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch >= u'0' && ch <= u'9') {
            kept += ch;
        } else if (ch == u'.' && !point) {
            point = true;
            kept += ch;
        } else if (ch == u'-' && i == 0) {
            kept += ch;
        }
    }
    bool ok = false;
    const double value = kept.toDouble(&ok);
    if (ok)
        return value;
    const qlonglong whole = kept.toLongLong(&ok);
    if (ok)
        return double(whole);
    return std::nullopt;
}

QString plainAmountText(double value)
{
    AmountOptions options;
    options.symbol = false;
    return formatAmount(value, options);
}

// ---- AmountLineEdit ----

AmountLineEdit::AmountLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setLayoutDirection(Qt::LeftToRight);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &next) {
        const auto formatter = currentProfilePtr()->amountInputFormatter;
        QString shown = next;
        if (formatter)
            shown = formatter->format(m_previous, next);
        m_previous = shown;
        if (shown != next) {
            QSignalBlocker block(this);
            setText(shown);
        }
        setCursorPosition(int(shown.size()));
    });
}

void AmountLineEdit::setProgramText(const QString &text)
{
    m_previous = text;
    setText(text);
}

void AmountLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT focusLost();
}

// ---- LayoutModeWatcher ----

LayoutModeWatcher::LayoutModeWatcher(QWidget *field, std::function<void()> changed)
    : QObject(field)
    , m_field(field)
    , m_changed(std::move(changed))
{
    field->installEventFilter(this);
}

bool LayoutModeWatcher::isWide() const
{
    return isWideLayout(m_field);
}

bool LayoutModeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field
        && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        QWidget *window = mediaWindow(m_field);
        if (window != m_window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            if (m_window && m_window != m_field)
                m_window->installEventFilter(this);
        }
        m_changed();
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        m_changed();
    }
    return false;
}

namespace {
QString borderStyle(bool bordered, const QColor &colour)
{
    return bordered ? u"border:1px solid %1;padding:4px 15px;"_s.arg(colour.name(QColor::HexArgb))
                    : u"border:none;padding:2px 0px;"_s;
}

QLabel *captionLabel(const QString &label, double size, QWidget *parent)
{
    auto *caption = new QLabel(label + u": "_s, parent);
    caption->setFont(fontOfSize(size));
    caption->setVisible(!label.isEmpty());
    return caption;
}
} // namespace

// ---- AmountField ----

AmountField::AmountField(bool isMoney, const QString &name, std::function<void(double)> onChanged,
                         bool readOnly, const QString &label, double value, QWidget *parent)
    : AmountField(isMoney, name, std::move(onChanged), readOnly, label, value, Options {}, parent)
{
}

AmountField::AmountField(bool isMoney, const QString &name, std::function<void(double)> onChanged,
                         bool readOnly, const QString &label, double value, const Options &options,
                         QWidget *parent)
    : QWidget(parent)
    , m_isMoney(isMoney)
    , m_onChanged(std::move(onChanged))
    , m_readOnly(readOnly)
    , m_value(value)
    , m_options(options)
{
    setObjectName(name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = captionLabel(label, 16, this);
    row->addWidget(m_label);

    m_entry = new AmountLineEdit(this);
    m_entry->setObjectName(name);
    m_entry->setFont(fontOfSize(options.fontSize));
    m_entry->setStyleSheet(u"QLineEdit{%1}"_s.arg(borderStyle(options.bordered, options.colour)));
    row->addWidget(m_entry, 1);
    if (!options.icon.isNull()) {
        m_iconButton = new QToolButton(m_entry);
        m_iconButton->setIcon(options.icon);
        m_iconButton->setCursor(Qt::ArrowCursor);
        m_iconButton->setAutoRaise(true);
        auto *inner = new QHBoxLayout(m_entry);
        inner->setContentsMargins(0, 0, 2, 0);
        inner->addStretch();
        inner->addWidget(m_iconButton);
        m_entry->setTextMargins(0, 0, 28, 0);
        connect(m_iconButton, &QToolButton::clicked, this, &AmountField::commit);
    }
    connect(m_entry, &QLineEdit::returnPressed, this, &AmountField::commit);
    connect(m_entry, &AmountLineEdit::focusLost, this, &AmountField::commit);

    m_button = new QPushButton(this);
    m_button->setIcon(options.icon);
    m_button->setFont(fontOfSize(options.fontSize));
    const QString align = (options.alignment & Qt::AlignRight) ? u"right"_s
        : (options.alignment & Qt::AlignHCenter)               ? u"center"_s
                                                               : u"left"_s;
    m_button->setStyleSheet(u"QPushButton{%1color:%2;text-align:%3;background:transparent;}"_s.arg(
        borderStyle(options.bordered, options.colour), options.colour.name(), align));
    connect(m_button, &QPushButton::clicked, this, &AmountField::openSheet);
    row->addWidget(m_button, 1);

    // A read-only field takes no pointer input at all.
    if (readOnly) {
        m_entry->setReadOnly(true);
        m_entry->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_entry->setFocusPolicy(Qt::NoFocus);
        m_button->setEnabled(false);
        if (m_iconButton)
            m_iconButton->setEnabled(false);
    }
    m_watcher = new LayoutModeWatcher(this, [this] { rebuild(); });
    rebuild();
}

QString AmountField::valueText() const
{
    return m_isMoney ? plainAmountText(m_value) : formatNumber(m_value);
}

void AmountField::setValue(double value)
{
    m_value = value;
    rebuild();
}

void AmountField::rebuild()
{
    const bool wide = m_watcher->isWide();
    m_entry->setVisible(wide);
    m_button->setVisible(!wide);
    if (!m_entry->hasFocus())
        m_entry->setProgramText(valueText());
    m_button->setText(valueText());
}

void AmountField::commit()
{
    if (m_readOnly)
        return;
    const double typed = parseDecimalText(m_entry->text()).value_or(0.0);
    if (typed == m_value)
        return;
    m_value = typed;
    if (m_onChanged)
        m_onChanged(typed);
}

void AmountField::openSheet()
{
    if (m_readOnly)
        return;
    QPointer<AmountField> self(this);
    calculatorSheet(
        this, m_value,
        [self](double v) {
            if (self) {
                self->m_value = v;
                self->m_button->setText(self->valueText());
            }
        },
        [self] {
            if (!self)
                return;
            self->rebuild();
            if (self->m_onChanged)
                self->m_onChanged(self->m_value);
        });
}

// ---- PercentField ----

PercentField::PercentField(const QString &name, std::function<void(double, double)> onChanged,
                           bool readOnly, const QString &label, double textSize, double percent,
                           double base, double amount, QColor colour, QWidget *parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
    , m_readOnly(readOnly)
    , m_percent(percent)
    , m_base(base)
    , m_amount(amount)
    , m_colour(colour)
{
    setObjectName(name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *caption = new QLabel(label + u": "_s, this);
    caption->setFont(fontOfSize(textSize));
    row->addWidget(caption, 1);

    m_wideRow = new QWidget(this);
    auto *wide = new QHBoxLayout(m_wideRow);
    wide->setContentsMargins(0, 0, 0, 0);
    wide->setSpacing(5);
    m_percentEntry = new AmountLineEdit(m_wideRow);
    m_percentEntry->setObjectName(name + u"percent"_s);
    m_percentEntry->setFont(fontOfSize(textSize));
    auto *suffix = new QLabel(u"%"_s, m_wideRow);
    suffix->setFont(fontOfSize(textSize));
    auto *percentBox = new QHBoxLayout;
    percentBox->setSpacing(2);
    percentBox->addWidget(m_percentEntry, 1);
    percentBox->addWidget(suffix);
    m_amountEntry = new AmountLineEdit(m_wideRow);
    m_amountEntry->setObjectName(name);
    m_amountEntry->setFont(fontOfSize(textSize));
    // The percent entry comes first in reading order, so the pair keeps the start side.
    wide->addLayout(percentBox, 1);
    wide->addWidget(m_amountEntry, 2);
    row->addWidget(m_wideRow, 5);

    m_narrowRow = new QWidget(this);
    auto *narrow = new QHBoxLayout(m_narrowRow);
    narrow->setContentsMargins(0, 0, 0, 0);
    const QString buttonStyle
        = u"QPushButton{color:%1;border:none;background:transparent;}"_s.arg(colour.name());
    m_percentButton = new QPushButton(m_narrowRow);
    m_percentButton->setFont(fontOfSize(textSize));
    m_percentButton->setStyleSheet(buttonStyle);
    auto *equals = new QLabel(u"%="_s, m_narrowRow);
    equals->setFont(fontOfSize(textSize));
    m_amountButton = new QPushButton(m_narrowRow);
    m_amountButton->setFont(fontOfSize(textSize));
    m_amountButton->setStyleSheet(buttonStyle);
    narrow->addWidget(m_percentButton);
    narrow->addWidget(equals);
    narrow->addWidget(m_amountButton);
    narrow->addStretch();
    row->addWidget(m_narrowRow, 5);

    if (readOnly) {
        for (QLineEdit *entry :
             {static_cast<QLineEdit *>(m_percentEntry), static_cast<QLineEdit *>(m_amountEntry)}) {
            entry->setReadOnly(true);
            entry->setAttribute(Qt::WA_TransparentForMouseEvents);
            entry->setFocusPolicy(Qt::NoFocus);
        }
        m_percentButton->setEnabled(false);
        m_amountButton->setEnabled(false);
    }
    connect(m_percentEntry, &QLineEdit::returnPressed, this, &PercentField::commitRow);
    connect(m_amountEntry, &QLineEdit::returnPressed, this, &PercentField::commitRow);
    connect(qApp, &QApplication::focusChanged, this, &PercentField::onFocusChanged);

    auto openSheet = [this](bool forPercent) {
        if (m_readOnly)
            return;
        QPointer<PercentField> self(this);
        calculatorSheet(
            this, forPercent ? m_percent : m_amount,
            [self, forPercent](double v) {
                if (!self)
                    return;
                if (forPercent)
                    self->apply(0, v);
                else
                    self->apply(v, 0);
                self->rebuild();
            },
            [self] {
                if (self)
                    self->report();
            });
    };
    connect(m_percentButton, &QPushButton::clicked, this, [openSheet] { openSheet(true); });
    connect(m_amountButton, &QPushButton::clicked, this, [openSheet] { openSheet(false); });

    m_watcher = new LayoutModeWatcher(this, [this] { rebuild(); });
    rebuild();
}

void PercentField::setValues(double percent, double base, double amount)
{
    m_percent = percent;
    m_base = base;
    m_amount = amount;
    rebuild();
}

void PercentField::rebuild()
{
    const bool wide = m_watcher->isWide();
    m_wideRow->setVisible(wide);
    m_narrowRow->setVisible(!wide);
    m_percentEntry->setProgramText(formatNumber(m_percent));
    m_amountEntry->setProgramText(plainAmountText(m_amount));
    m_percentButton->setText(formatNumber(m_percent));
    m_amountButton->setText(formatAmount(m_amount));
}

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
    const double a = parseDecimalText(m_amountEntry->text()).value_or(0.0);
    double p = parseDecimalText(m_percentEntry->text()).value_or(0.0);
    // An amount typed by the user wins over the percent.
    if (a != m_amount)
        p = 0;
    apply(a, p);
    report();
}

void PercentField::report()
{
    if (m_onChanged)
        m_onChanged(m_amount, m_percent);
    rebuild();
}

void PercentField::onFocusChanged(QWidget *old, QWidget *now)
{
    const auto mine = [this](QWidget *w) { return w == m_percentEntry || w == m_amountEntry; };
    if (mine(old) && !mine(now) && isVisible() && m_wideRow->isVisible())
        commitRow();
}

std::optional<QString> PercentField::validatePercent() const
{
    const std::optional<double> p = parseDecimalText(m_percentEntry->text());
    if (p && *p <= 100)
        return std::nullopt;
    return Tr {u"بڕ پێویستە کەمتر یان یەکسان بێت بە 100"_s, u"مقدار باید کمتر یا مساوی 100 باشد"_s,
               u"Value must be less than or equal to 100"_s}
        .str();
}

} // namespace kv
