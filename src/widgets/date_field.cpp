#include "widgets/date_field.h"

#include "widgets/date_pickers.h"
#include "widgets/icons.h"
#include "widgets/jalali_picker.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include "core/date_format.h"
#include "core/jalali_date.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "platform/log/logger.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString jalaliText(QDate date)
{
    const YearMonthDay j = gregorianToJalali(date.year(), date.month(), date.day());
    return u"%1/%2/%3"_s.arg(j.year, 4, 10, QChar(u'0'))
        .arg(j.month, 2, 10, QChar(u'0'))
        .arg(j.day, 2, 10, QChar(u'0'));
}

YearMonthDay jalaliOf(QDate date)
{
    return gregorianToJalali(date.year(), date.month(), date.day());
}

Tr invalidValueText()
{
    return {u"InvalidValue"_s, u"مقدار نامعتبر"_s, u"InvalidValue"_s};
}
} // namespace

QString MaskedDateField::applyDateMask(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    digits.truncate(8);
    QString out = digits.left(4);
    if (digits.size() > 4)
        out += u'/' + digits.mid(4, 2);
    if (digits.size() > 6)
        out += u'/' + digits.mid(6, 2);
    return out;
}

MaskedDateField::MaskedDateField(std::optional<QString> label, std::optional<QString> name,
                                 bool readOnly, std::optional<DateTime> value, QWidget *parent)
    : QFrame(parent)
    , m_name(name.value_or(u"date"_s))
    , m_isJalali(currentProfile().editionCode == u"fa")
    , m_readOnly(readOnly)
    , m_hasLabel(label.has_value())
    , m_value(value)
{
    setObjectName(m_name);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 2, 8, 2);
    outer->setSpacing(0);
    m_row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row->setSpacing(8);
    outer->addLayout(m_row);

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(u"dateEntry"_s);
    m_entry->setFrame(false);
    m_calendarButton = new QToolButton(this);
    m_calendarButton->setObjectName(u"calendarButton"_s);
    m_calendarButton->setAutoRaise(true);
    m_calendarButton->setIcon(materialIcon(IconCode::Calendar));
    m_calendarButton->setIconSize(QSize(22, 22));
    m_error = plainLabel(this);
    m_error->setObjectName(u"dateError"_s);
    m_error->setStyleSheet(u"color: #d32f2f;"_s);
    m_error->setFont(fontOfSize(11));
    m_error->hide();

    if (m_isJalali) {
        if (label) {
            auto *caption = plainLabel(*label + u":"_s, this);
            caption->setObjectName(u"dateLabel"_s);
            m_row->addWidget(caption);
        }
        m_entry->setLayoutDirection(Qt::LeftToRight);
        m_entry->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_entry->setInputMethodHints(Qt::ImhDigitsOnly);
        m_entry->setMaxLength(10);
        m_row->addWidget(m_entry, 1);
        m_row->addWidget(m_calendarButton);
        outer->addWidget(m_error);
        setFixedSize(label ? 500 : 200, 60);
        if (label)
            setStyleSheet(
                u"QFrame#%1 { border: 1px solid #9e9e9e; border-radius: 6px; }"_s.arg(m_name));
        connect(m_entry, &QLineEdit::textEdited, this, [this](const QString &text) {
            const QString masked = applyDateMask(text);
            if (masked != text)
                m_entry->setText(masked);
            // Once an error shows, editing checks again so a corrected text clears it.
            if (m_error->isVisible())
                validate();
        });
        m_entry->installEventFilter(this);
        connect(m_calendarButton, &QToolButton::clicked, this, &MaskedDateField::openPicker);
    } else {
        auto *caption
            = plainLabel(label.value_or(Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str()), this);
        caption->setObjectName(u"dateLabel"_s);
        m_row->addWidget(caption);
        auto *box = new QFrame(this);
        box->setObjectName(u"pickerBox"_s);
        box->setFixedSize(label ? 500 : 200, 58);
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        m_entry->setParent(box);
        m_entry->setReadOnly(true);
        m_calendarButton->setParent(box);
        boxRow->addWidget(m_entry, 1);
        boxRow->addWidget(m_calendarButton);
        m_row->addWidget(box);
        m_entry->installEventFilter(this);
        connect(m_calendarButton, &QToolButton::clicked, this, &MaskedDateField::openPicker);
    }
    if (readOnly) {
        m_entry->setReadOnly(true);
        m_entry->setFocusPolicy(Qt::NoFocus);
        m_calendarButton->setEnabled(false);
    }
    auto *watcher = new LayoutModeWatcher(this);
    connect(watcher, &LayoutModeWatcher::changed, this, &MaskedDateField::updateOrientation);
    refreshText();
}

void MaskedDateField::setValue(std::optional<DateTime> value)
{
    m_value = value;
    refreshText();
}

void MaskedDateField::refreshText()
{
    m_error->clear();
    m_error->hide();
    if (!m_isJalali) {
        m_entry->setText(m_value ? formatDate(*m_value) : QString());
        return;
    }
    m_entry->setText(m_value ? jalaliText(m_value->date()) : QString());
    // With a value the hint is today's date; without one there is none.
    m_entry->setPlaceholderText(m_value ? jalaliText(QDate::currentDate()) : QString());
}

bool MaskedDateField::validate()
{
    const QString text = m_entry->text();
    const bool valid = !m_isJalali || text.isEmpty() || parseMaskedJalaliDate(text).has_value();
    m_error->setText(valid ? QString() : invalidValueText().str());
    m_error->setVisible(!valid);
    return valid;
}

QString MaskedDateField::errorText() const
{
    return m_error->text();
}

bool MaskedDateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_entry && !m_readOnly) {
        if (event->type() == QEvent::FocusOut && m_isJalali) {
            // Another window (the picker, another program) taking the focus does not leave
            // the field; only moving to another control does.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                onFocusLost();
        } else if (event->type() == QEvent::MouseButtonPress && !m_isJalali) {
            openPicker();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void MaskedDateField::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    updateOrientation();
}

void MaskedDateField::updateOrientation()
{
    if (m_isJalali)
        return;
    // The shell's one test: a dialog measures the application window, not itself.
    const bool wide = isWideLayout(this);
    m_row->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void MaskedDateField::onFocusLost()
{
    const QString text = m_entry->text();
    if (text.isEmpty() || !validate() || text.size() != 10)
        return;
    const auto date = parseMaskedJalaliDate(text);
    Q_EMIT changed(DateTime(jalaliToQDate(date->year, date->month, date->day), 0));
}

void MaskedDateField::openPicker()
{
    if (m_readOnly)
        return;
    const DateTime now = DateTime::currentDateTime();
    if (!m_isJalali) {
        const QDate initial = m_value ? m_value->date() : now.date();
        const auto picked
            = pickGregorianDate(this, initial, QDate(1900, 1, 1), QDate(2100, 12, 31));
        if (!picked)
            return;
        Q_EMIT changed(DateTime(*picked, 0));
        refreshText();
        return;
    }
    JalaliPickOptions options;
    options.initial = jalaliOf(m_value ? m_value->date() : now.date());
    options.first = {1385, 8, 1};
    options.last = {1450, 9, 1};
    options.entryMode = JalaliEntryMode::calendar;
    const auto picked = pickJalaliDate(this, options);
    if (!picked)
        return;
    // A picked day carries the clock time of the moment of picking.
    const DateTime clock = DateTime::currentDateTime();
    const qint64 seconds = (qint64(clock.hour()) * 60 + clock.minute()) * 60 + clock.second();
    Q_EMIT changed(
        DateTime(jalaliToQDate(picked->year, picked->month, picked->day), seconds * 1'000'000LL));
    refreshText();
}

DateTime defaultMinimumDate()
{
    return DateTime(QDate(-200, 1, 1), 0);
}

std::optional<QString> checkDateTimePickerConfig(const DateTimePickerConfig &config)
{
    if (!config.initialValue)
        return std::nullopt;
    const DateTime minimum = config.minimum.value_or(defaultMinimumDate());
    const DateTime &initial = *config.initialValue;
    bool smaller = false;
    if (config.mode == DateTimeSelectionType::time)
        smaller = initial.hour() * 60 + initial.minute() < minimum.hour() * 60 + minimum.minute();
    else
        smaller = initial.date() < minimum.date();
    if (smaller)
        return u"InitialDate is smaller than Minimum date"_s;
    return std::nullopt;
}

DateTimePickerField::DateTimePickerField(const DateTimePickerConfig &config, QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    initialise(config);
}

void DateTimePickerField::initialise(const DateTimePickerConfig &config)
{
    m_config = config;
    m_minimum = config.minimum.value_or(defaultMinimumDate());
    m_configError.clear();
    m_value = config.initialValue;
    if (const auto error = checkDateTimePickerConfig(config)) {
        // The owner passed a value before the minimum: refuse it rather than show it.
        m_configError = *error;
        logError(*error);
        m_value.reset();
    }
    setPlaceholderText(config.label);
    setText(textOf(m_value));
}

void DateTimePickerField::setConfig(const DateTimePickerConfig &config)
{
    const std::optional<DateTime> previousMinimum = m_config.minimum;
    if (m_value != m_config.initialValue || config.minimum != previousMinimum) {
        initialise(config);
        return;
    }
    m_config = config;
    setPlaceholderText(config.label);
}

QString DateTimePickerField::textOf(const std::optional<DateTime> &value) const
{
    if (!value)
        return {};
    return m_config.mode == DateTimeSelectionType::date ? formatDayMonthYear(*value)
                                                        : formatTime12h(*value);
}

std::optional<QString> DateTimePickerField::validate() const
{
    if (!m_config.validator)
        return std::nullopt;
    return m_config.validator(text());
}

void DateTimePickerField::save()
{
    Q_EMIT saved(m_value);
}

void DateTimePickerField::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (isEnabled())
        openPicker();
}

void DateTimePickerField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space) {
        openPicker();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateTimePickerField::openPicker()
{
    const DateTime now = DateTime::currentDateTime();
    std::optional<DateTime> picked;
    if (m_config.mode == DateTimeSelectionType::date) {
        const QDate initial = m_value ? m_value->date() : now.date();
        if (const auto date = pickGregorianDate(this, initial, m_minimum.date(), QDate(2050, 1, 1)))
            picked = DateTime(*date, 0);
    } else {
        const DateTime base = m_value.value_or(now);
        if (const auto time = pickTimeOfDay(this, QTime(base.hour(), base.minute()))) {
            // The new hour and minute; the date, seconds and fractions stay.
            const qint64 rest = base.usecOfDay() % 60'000'000LL;
            picked = DateTime(base.date(),
                              (qint64(time->hour()) * 60 + time->minute()) * 60'000'000LL + rest);
        }
    }
    setText(textOf(picked ? picked : m_value));
    if (!picked)
        return;
    m_value = picked;
    Q_EMIT changed(*picked);
}

} // namespace kv
