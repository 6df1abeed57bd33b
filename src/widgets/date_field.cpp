/*
 * Two entry widgets for dates and times. MaskedDateField fixes its calendar at construction: with
 * the "fa" edition a Jalali date is typed or picked, otherwise a Gregorian date is only picked.
 * Typed text is masked on each edit and checked when the focus moves to another control; typed and
 * picked dates both end in commit(), which stores, redraws and then announces. DateTimePickerField
 * is a read-only line whose DateTimePickerConfig decides between a date and a time picker. In both
 * classes setValue() changes the value silently, and valueCommitted follows only an entry by the
 * user.
 */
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

// Padding to 4, 2 and 2 digits always gives ten characters for a four-digit year, the length
// onFocusLost() asks of a typed date: 20 March 2024 becomes 1403/01/01. The digits are Latin;
// callers turn them into the profile's own.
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

// Rebuilds the text from its digits alone, so it accepts local digits and any separators. A slash
// is written only once a digit follows it: 1403 stays 1403, 14030 becomes 1403/0 and 14030512
// becomes 1403/05/12. Deleting the last digit after a slash therefore takes the slash away too,
// instead of leaving the user stuck behind it.
QString MaskedDateField::applyDateMask(const QString &text)
{
    QString digits;
    for (QChar c : toLatinNumberText(text)) {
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

MaskedDateField::MaskedDateField(QWidget *parent)
    : QFrame(parent)
    , m_isJalali(currentProfile().editionCode == u"fa")
{
    setObjectName(u"date"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 2, 8, 2);
    outer->setSpacing(0);
    m_row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row->setSpacing(8);
    outer->addLayout(m_row);

    m_caption = plainLabel(this);
    m_caption->setObjectName(u"dateLabel"_s);
    m_row->addWidget(m_caption);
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
    m_error->setStyleSheet(u"color: %1;"_s.arg(colourRoles().negative.name()));
    m_error->setFont(fontOfSize(11));
    m_error->hide();

    if (m_isJalali) {
        m_entry->setLayoutDirection(Qt::LeftToRight);
        m_entry->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_entry->setInputMethodHints(Qt::ImhDigitsOnly);
        // Eight digits and two slashes.
        m_entry->setMaxLength(10);
        m_row->addWidget(m_entry, 1);
        m_row->addWidget(m_calendarButton);
        outer->addWidget(m_error);
        connect(m_entry, &QLineEdit::textEdited, this, [this](const QString &text) {
            // textEdited comes from the user's edits and not from setText(), so writing the masked
            // text back does not call this handler again.
            const QString masked = toLocalDigits(currentProfile(), applyDateMask(text));
            // setText() moves the cursor to the end, so a text that already has its masked form is
            // left alone and an edit in its middle keeps its place.
            if (masked != text)
                m_entry->setText(masked);
            // Once an error shows, editing checks again so a corrected text clears it.
            if (m_error->isVisible())
                validate();
        });
    } else {
        // The entry and its button move into a box of their own, which updateOrientation() can
        // place beside the caption or under it. The error label joins no layout here, since
        // validate() passes every Gregorian entry and the label stays hidden.
        m_box = new QFrame(this);
        m_box->setObjectName(u"pickerBox"_s);
        auto *boxRow = new QHBoxLayout(m_box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        m_entry->setParent(m_box);
        m_entry->setReadOnly(true);
        // A date of digits has no direction of its own, so the entry would set it at the left,
        // away from its caption, where a narrow form cuts it off: it keeps the profile's side.
        m_entry->setAlignment(
            (currentProfile().textDirection == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
            | Qt::AlignAbsolute | Qt::AlignVCenter);
        m_calendarButton->setParent(m_box);
        boxRow->addWidget(m_entry, 1);
        boxRow->addWidget(m_calendarButton);
        m_row->addWidget(m_box);
    }
    m_entry->installEventFilter(this);
    connect(m_calendarButton, &QToolButton::clicked, this, &MaskedDateField::openPicker);
    auto *watcher = new LayoutModeWatcher(this);
    connect(watcher, &LayoutModeWatcher::changed, this, &MaskedDateField::updateOrientation);
    setLabel({});
    refreshText();
}

// The Jalali form hides its caption and border when the label is empty; the Gregorian form falls
// back to the word for "date" in the current language. Needs the child widgets, so the constructor
// calls it only after building them.
void MaskedDateField::setLabel(const QString &label)
{
    m_label = label;
    const bool hasLabel = !label.isEmpty();
    if (m_isJalali) {
        m_caption->setText(label + u":"_s);
        m_caption->setVisible(hasLabel);
        setFixedSize(hasLabel ? 500 : 200, 60);
        // The rule selects by object name because a QLabel is a QFrame too: a plain QFrame rule
        // would draw the border around the caption and the error label as well.
        setStyleSheet(hasLabel ? u"QFrame#%1 { border: 1px solid #9e9e9e; border-radius: 6px; }"_s.arg(
                                     objectName())
                               : QString());
        return;
    }
    m_caption->setText(hasLabel ? label : Tr {u"بەروار"_s, u"تاریخ"_s, u"Date"_s}.str());
    // As wide as its row allows up to its own width: a fixed box overran a narrower form and,
    // right to left, hid the end that holds the date.
    m_box->setFixedHeight(58);
    m_box->setMinimumWidth(120);
    m_box->setMaximumWidth(hasLabel ? 500 : 200);
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MaskedDateField::setName(const QString &name)
{
    setObjectName(name);
    // The border rule names the frame.
    setLabel(m_label);
}

// Closes typing, keyboard focus and the button. eventFilter() and openPicker() test m_readOnly
// themselves, because a click on the Gregorian entry opens the picker without going through the
// button.
void MaskedDateField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // The Gregorian entry is never typed into: the picker is its only input.
    m_entry->setReadOnly(readOnly || !m_isJalali);
    m_entry->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    m_calendarButton->setEnabled(!readOnly);
}

void MaskedDateField::setValue(std::optional<DateTime> value)
{
    m_value = value;
    refreshText();
}

// Makes the entry show m_value again, dropping any typed text that was not committed together with
// its error.
void MaskedDateField::refreshText()
{
    m_error->clear();
    m_error->hide();
    const LanguageProfile &profile = currentProfile();
    if (!m_isJalali) {
        m_entry->setText(m_value ? toLocalDigits(profile, formatDate(*m_value)) : QString());
        return;
    }
    m_entry->setText(m_value ? toLocalDigits(profile, jalaliText(m_value->date())) : QString());
    // With a value the hint is today's date; without one there is none.
    m_entry->setPlaceholderText(
        m_value ? toLocalDigits(profile, jalaliText(QDate::currentDate())) : QString());
}

// Checks the text in the entry, not m_value, and shows or hides the error as it does so. An empty
// entry is valid.
bool MaskedDateField::validate()
{
    const QString text = toLatinNumberText(m_entry->text());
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
            // The press is consumed, so the line edit does not also start a text selection with
            // it. A focus loss, by contrast, goes on to the entry after it has been handled.
            openPicker();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void MaskedDateField::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The constructor leaves the row horizontal; the window to measure is known only once the
    // field is shown.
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

// The value and the text are in place before the signal goes out, so a receiver that reads the
// field or calls setValue() works on the new state.
void MaskedDateField::commit(const DateTime &date)
{
    m_value = date;
    refreshText();
    Q_EMIT valueCommitted(date);
}

// Commits only a complete, valid date. Emptying the entry commits nothing and leaves m_value as it
// was.
void MaskedDateField::onFocusLost()
{
    const QString text = toLatinNumberText(m_entry->text());
    if (text.isEmpty() || !validate() || text.size() != 10)
        return;
    // Holds a value here: validate() has just parsed the same text.
    const auto date = parseMaskedJalaliDate(text);
    // A typed date starts at midnight. Comparing whole values below instead of days would make
    // tabbing through a date picked at 14:30 reset its time to 00:00.
    const DateTime typed(jalaliToQDate(date->year, date->month, date->day), 0);
    // Leaving the field on the date it already holds is no edit.
    if (m_value && m_value->date() == typed.date())
        return;
    commit(typed);
}

// A cancelled picker changes nothing. A picked day is committed even when it equals the day
// already held, unlike a typed one.
void MaskedDateField::openPicker()
{
    if (m_readOnly)
        return;
    const DateTime now = DateTime::currentDateTime();
    if (!m_isJalali) {
        const QDate initial = m_value ? m_value->date() : now.date();
        const auto picked
            = pickGregorianDate(this, initial, QDate(1900, 1, 1), QDate(2100, 12, 31));
        if (picked)
            commit(DateTime(*picked, 0));
        return;
    }
    JalaliPickOptions options;
    options.initial = jalaliOf(m_value ? m_value->date() : now.date());
    // These limits bind the picker alone; a typed date goes through validate() instead.
    options.first = {1385, 8, 1};
    options.last = {1450, 9, 1};
    options.entryMode = JalaliEntryMode::calendar;
    const auto picked = pickJalaliDate(this, options);
    if (!picked)
        return;
    // A picked day carries the clock time of the moment of picking.
    const DateTime clock = DateTime::currentDateTime();
    // 14:30:05 gives (14 * 60 + 30) * 60 + 5 = 52205 seconds, or 52,205,000,000 microseconds,
    // which needs 64 bits. The clock is read again because `now` dates from before the picker
    // opened.
    const qint64 seconds = (qint64(clock.hour()) * 60 + clock.minute()) * 60 + clock.second();
    commit(DateTime(jalaliToQDate(picked->year, picked->month, picked->day), seconds * 1'000'000LL));
}

// Stands in when a config names no minimum. Its time is midnight, so in time mode no initial value
// is smaller.
DateTime defaultMinimumDate()
{
    return DateTime(QDate(-200, 1, 1), 0);
}

// Returns the error text, or nothing when the config holds. Time mode compares minutes of the day
// and ignores the date: an initial 08:30 (510) fails against a minimum of 09:00 (540) even on a
// later day. Date mode ignores the time, and an initial value equal to the minimum passes.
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

DateTimePickerField::DateTimePickerField(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    initialise({});
}

// m_config is stored first because textOf() reads its mode.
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
    // Compares with the config still stored, so this must run before m_config is replaced. A value
    // that has moved away from the old initial value, or a changed minimum, starts the field over
    // from the new config; a refused initial value counts as moved, since m_value was emptied.
    if (!m_configured || m_value != m_config.initialValue || config.minimum != previousMinimum) {
        m_configured = true;
        initialise(config);
        return;
    }
    m_config = config;
    setPlaceholderText(config.label);
}

void DateTimePickerField::setValue(std::optional<DateTime> value)
{
    m_value = value;
    setText(textOf(m_value));
}

QString DateTimePickerField::textOf(const std::optional<DateTime> &value) const
{
    if (!value)
        return {};
    const QString text = m_config.mode == DateTimeSelectionType::date ? formatDayMonthYear(*value)
                                                                      : formatTime12h(*value);
    return toLocalDigits(currentProfile(), text);
}

// The validator gets the text as shown, in local digits and empty without a value, not the
// DateTime.
std::optional<QString> DateTimePickerField::validate() const
{
    if (!m_config.validator)
        return std::nullopt;
    return m_config.validator(text());
}

// Emits without a value too; the receiver then gets an empty optional.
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
        // Returning without the base call leaves the key event accepted, so Enter does not travel
        // on to a dialog's default button.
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
    Q_EMIT valueCommitted(*picked);
}

} // namespace kv
