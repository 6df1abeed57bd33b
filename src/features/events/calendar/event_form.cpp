/*
 * Holds the editable state of one calendar event without widgets, and a page of widgets laid over
 * it. Edits by the user go into the state through its choose, mark and set methods, and showState
 * then copies the state back to the widgets, so the state is what counts and the widgets follow. A
 * save checks the fields, builds a calendar entry from the state and emits it. Whoever receives it
 * answers with saveSucceeded, which resets the form, and swaps the save button for a bar through
 * setSaving. Error labels stay hidden until the first save attempt.
 */
#include "features/events/calendar/event_form.h"

#include "core/number_text.h"
#include "core/texts.h"
#include "widgets/date_field.h"
#include "core/language_profile.h"
#include "widgets/widget_style.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The position of a day in the marks array: Monday gives 0, Saturday 5 and Sunday 6. The date must
// be valid, because an invalid QDate has day 0 and would give -1, which the callers use as an
// index.
int weekdayIndex(QDate day)
{
    return day.dayOfWeek() - 1; // Qt counts Monday as 1
}

// The index of an option's count field in m_counts. Slot 0 means the option has no count; "do not
// repeat" and any option not listed here, such as yearly, fall there.
int repeatSlot(RepeatFrequency option)
{
    switch (option) {
    case RepeatFrequency::daily:
        return 1;
    case RepeatFrequency::weekly:
        return 2;
    case RepeatFrequency::monthly:
        return 3;
    default:
        return 0;
    }
}

bool hasCount(RepeatFrequency option)
{
    return repeatSlot(option) != 0;
}

// The Kurdish edition shows these texts in their English column.
Tr saveNewText() { return {u"addEvent"_s, u"افزودن رویداد"_s, u"addEvent"_s}; }
Tr saveEditText() { return {u"Update "_s, u"بهروزرسانی"_s, u"Update "_s}; }
Tr titleText() { return {u"Title"_s, u"عنوان"_s, u"Title"_s}; }

// Made hidden: showState fills and shows these labels once a save has been tried. The object name
// lets the label be found from outside.
QLabel *errorLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(u"color: %1;"_s.arg(colourRoles().negative.name()));
    label->hide();
    return label;
}

} // namespace

QString endBeforeStartText()
{
    return u"End time is less then start time."_s;
}

// For a new form only the dates and one mark are set; the rest keeps the defaults of the class, so
// the count is "1" and the step 0. For an entry both dates come from its single date, and marks
// are set only for the week days it lists, so an entry without week days opens with none marked.
EventFormState EventFormState::open(const std::optional<CalendarEntry> &entry, QDate today)
{
    EventFormState s;
    s.startDate = s.endDate = today;
    if (!entry) {
        s.marks[size_t(weekdayIndex(today))] = true;
        return s;
    }
    s.startDate = s.endDate = entry->date;
    s.color = entry->color.isValid() ? entry->color : defaultColor();
    s.startTime = entry->startTime;
    s.endTime = entry->endTime;
    s.title = entry->title;
    s.description = entry->description.value_or(QString());
    s.frequency = entry->recurrenceSettings.frequency;
    // The step the entry was saved with, shown in the count of its own repeat.
    s.interval = entry->recurrenceSettings.repeatStep;
    // The text and the number must start out equal, as entry() reads the text for a repeating
    // entry and the number for one that does not repeat. A stored step of 0 shows as "0".
    s.m_count = QString::number(s.interval);
    for (int day : entry->recurrenceSettings.weekdays)
        if (day >= 0 && day < 7)
            s.marks[size_t(day)] = true;
    return s;
}

// One text serves the three count fields: with weekly chosen and "3" typed, weekly gives "3" while
// daily and monthly give "1".
QString EventFormState::count(RepeatFrequency option) const
{
    return option == frequency ? m_count : u"1"_s;
}

// Text for an option that is not chosen is ignored, so a field out of use can't change the step.
// The text is kept as typed even when it can't be read; only the number falls back to 0.
void EventFormState::setCount(RepeatFrequency option, const QString &text)
{
    if (option != frequency)
        return;
    m_count = text;
    const NumberRead read = readTypedNumber(text, {.wholeOnly = true});
    // The limit of 1e9 keeps the conversion inside the range of int, whose largest value is
    // 2147483647 where it has 32 bits. Empty or unreadable text gives 0.
    interval = read.ok() && *read.value <= 1e9 ? int(*read.value) : 0;
}

void EventFormState::chooseStartDate(QDate day)
{
    startDate = endDate = day;
    // Both dates are now equal, so the span is 0 days: the fill clears the seven marks and the
    // loop below runs once. Picking a Wednesday leaves only marks[2] set. Marks the user had set
    // by hand are lost here.
    marks.fill(startDate.daysTo(endDate) > 6);
    for (QDate d = startDate; d <= endDate; d = d.addDays(1))
        marks[size_t(weekdayIndex(d))] = true;
}

void EventFormState::chooseStartTime(const DateTime &time)
{
    // Only the minute of the day is compared, so the date part of a picked time plays no role and
    // an equal end is left alone. With an end of 09:00, a new start of 10:00 moves the end to
    // 10:01; 60,000,000 microseconds are one minute.
    if (endTime && minutesOfDay(*endTime) < minutesOfDay(time))
        endTime = time.addUSecs(60'000'000LL);
    startTime = time;
}

bool EventFormState::chooseEndTime(const DateTime &time)
{
    // An end in the same minute as the start is accepted, and without a start there is nothing to
    // compare with, so the end is taken as it is.
    if (startTime && minutesOfDay(time) < minutesOfDay(*startTime))
        return false;
    endTime = time;
    return true;
}

// An index outside 0 to 6 is ignored. If the event starts on a Wednesday and Friday is the only
// mark, taking off Friday marks Wednesday; taking off Wednesday as the last mark puts it straight
// back. Callers must therefore redraw the chips afterwards.
void EventFormState::markWeekday(int index, bool on)
{
    if (index < 0 || index > 6)
        return;
    marks[size_t(index)] = on;
    if (std::none_of(marks.begin(), marks.end(), [](bool m) { return m; }))
        marks[size_t(weekdayIndex(startDate))] = true;
}

void EventFormState::chooseFrequency(RepeatFrequency option)
{
    // Clicking the option that is already chosen must not wipe the count typed beside it, hence
    // the early return. A real change starts again at "1" but leaves interval as it was, which is
    // why entry() goes by the text for a repeating event.
    if (option == frequency)
        return;
    frequency = option;
    m_count = u"1"_s;
}

std::optional<QString> EventFormState::titleError() const
{
    // A title of spaces alone counts as blank, in line with entry(), which trims it. The error
    // text is simply the caption of the field.
    if (title.trimmed().isEmpty())
        return titleText().str();
    return std::nullopt;
}

// Builds a fresh entry from the form's values. It carries no id and no link to a stored event, so
// a caller that updates one must keep the original entry for that, as EventEditorSheet does.
CalendarEntry EventFormState::entry() const
{
    CalendarEntry e;
    e.date = startDate;
    e.startTime = startTime;
    e.endTime = endTime;
    e.title = title.trimmed();
    e.description = description.trimmed();
    e.color = color;
    e.endDate = endDate;
    EntryRecurrence &r = e.recurrenceSettings;
    // The step is the count the user sees beside the chosen repeat.
    if (hasCount(frequency)) {
        // Read from the text and not from interval, because the two can differ: type 3 for weekly,
        // then switch to daily, and interval is still 3 while the field shows 1. The entry gets 1.
        // Unreadable or too large a count gives 0.
        const NumberRead read = readTypedNumber(m_count, {.wholeOnly = true});
        r.repeatStep = read.ok() && *read.value <= 1e9 ? int(*read.value) : 0;
    } else {
        r.repeatStep = interval;
    }
    r.startDate = DateTime(startDate, 0);
    r.frequency = frequency;
    r.recurrenceEnd = RecurrenceEnd::never;
    // Week days go in as ascending numbers from Monday as 0, whatever the repeat is; a daily entry
    // carries its marks too.
    for (int i = 0; i < 7; ++i)
        if (marks[size_t(i)])
            r.weekdays << i;
    return e;
}

// Builds the widgets from the state, connects them, and ends with showState. The state is set up
// in the initialiser list because the fields below read their first values from it.
EventFormPage::EventFormPage(const std::optional<CalendarEntry> &entry, bool isEdit, QWidget *parent)
    : QWidget(parent)
    , m_state(EventFormState::open(entry, QDate::currentDate()))
{
    setObjectName(u"eventForm"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    const QString hint = u"Event Title"_s;
    m_title = new QLineEdit(this);
    m_title->setObjectName(u"eventTitle"_s);
    m_title->setPlaceholderText(u"..."_s);
    m_title->setAccessibleName(titleText().str());
    m_title->setText(m_state.title);
    // textEdited fires for typing only, not for setText, so showState can write the title without
    // coming back here.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &t) { m_state.title = t; });
    connect(m_title, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    auto *form = new QFormLayout;
    form->addRow(titleText().str(), m_title);
    m_titleError = errorLabel(this, u"eventTitleError"_s);
    form->addRow(QString(), m_titleError);

    m_startDate = new DateTimePickerField(this);
    m_startDate->setObjectName(u"eventStartDate"_s);
    DateTimePickerConfig dateConfig;
    dateConfig.mode = DateTimeSelectionType::date;
    dateConfig.initialValue = DateTime(m_state.startDate, 0);
    dateConfig.label = hint;
    // An empty text is the only thing refused here. The check runs when validate() is called, from
    // showState after a first save attempt and from save().
    dateConfig.validator = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return u"Please select start date."_s;
        return std::nullopt;
    };
    m_startDate->setConfig(dateConfig);
    connect(m_startDate, &DateTimePickerField::valueCommitted, this, [this](const DateTime &d) {
        m_state.chooseStartDate(d.date());
        showState();
    });
    // Sets the dates alone, without the marks: going through chooseStartDate here would throw away
    // the week days chosen after the date was picked.
    connect(m_startDate, &DateTimePickerField::saved, this, [this](std::optional<DateTime> d) {
        if (d)
            m_state.startDate = m_state.endDate = d->date();
    });
    form->addRow(Tr {u"بهرواری دهسپێكردن"_s, u"تاریخ شروع"_s, u"بهرواری دهسپێكردن"_s}.str(), m_startDate);
    m_startDateError = errorLabel(this, u"eventStartDateError"_s);
    form->addRow(QString(), m_startDateError);

    m_startTime = new DateTimePickerField(this);
    m_startTime->setObjectName(u"eventStartTime"_s);
    DateTimePickerConfig startConfig;
    startConfig.mode = DateTimeSelectionType::time;
    startConfig.minimum = DateTime(1970, 1, 1);
    startConfig.initialValue = m_state.startTime;
    startConfig.label = hint;
    m_startTime->setConfig(startConfig);
    connect(m_startTime, &DateTimePickerField::valueCommitted, this, [this](const DateTime &t) {
        m_state.chooseStartTime(t);
        showState();
    });
    m_endTime = new DateTimePickerField(this);
    m_endTime->setObjectName(u"eventEndTime"_s);
    DateTimePickerConfig endConfig;
    endConfig.mode = DateTimeSelectionType::time;
    endConfig.initialValue = m_state.endTime;
    endConfig.label = hint;
    m_endTime->setConfig(endConfig);
    // The state decides whether the end is taken. On a refusal it is unchanged, so the showState
    // below puts the earlier end back in the field.
    connect(m_endTime, &DateTimePickerField::valueCommitted, this, [this](const DateTime &t) {
        if (!m_state.chooseEndTime(t))
            showMessage(endBeforeStartText());
        // The field shows the end the form keeps, not a refused pick.
        showState();
    });
    auto *times = new QHBoxLayout;
    auto *startBox = new QFormLayout;
    startBox->addRow(Tr {u"Start Time"_s, u"زمان شروع"_s, u"Start Time"_s}.str(), m_startTime);
    auto *endBox = new QFormLayout;
    endBox->addRow(Tr {u"کاتی کۆتایی"_s, u"زمان پایان"_s, u"کاتی کۆتایی"_s}.str(), m_endTime);
    times->addLayout(startBox, 1);
    times->addLayout(endBox, 1);

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(u"eventDescription"_s);
    m_description->setPlaceholderText(u"..."_s);
    m_description->setPlainText(m_state.description);
    m_description->setTabChangesFocus(true);
    // The height follows the font: with a line spacing of 16 pixels the box may grow to 172 and
    // shrink to 44.
    m_description->setMaximumHeight(fontMetrics().lineSpacing() * 10 + 12);
    m_description->setMinimumHeight(fontMetrics().lineSpacing() * 2 + 12);
    // textChanged also fires for setPlainText. Cutting a pasted text of 1200 down to 1000
    // therefore runs this handler a second time from inside, where the size is no longer above the
    // limit and the recursion ends. The size counts UTF-16 units, so a character outside the basic
    // plane takes two.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        QString t = m_description->toPlainText();
        if (t.size() > 1000) {
            t.truncate(1000);
            m_description->setPlainText(t);
            // setPlainText puts the cursor back at the start, so without this the user would go on
            // typing in front of the text.
            m_description->moveCursor(QTextCursor::End);
        }
        m_state.description = t;
    });
    auto *descriptionForm = new QFormLayout;
    descriptionForm->addRow(Tr {u"تێبینی"_s, u"توضیح"_s, u"تێبینی"_s}.str(), m_description);

    column->addLayout(form);
    column->addLayout(times);
    column->addLayout(descriptionForm);
    column->addWidget(new QLabel(Tr {u"Repeat"_s, u"تکرار"_s, u"Repeat"_s}.str() + u":"_s, this));

    m_repeat = new QButtonGroup(this);
    const Tr every {u"every"_s, u"هر"_s, u"every"_s};
    struct Row
    {
        RepeatFrequency option;
        Tr after;
        QString name;
    };
    const QList<Row> rows = {
        {RepeatFrequency::doNotRepeat, {u"دووبارە مەکەرەوە"_s, u"تکرار نشود"_s, u"دووبارە مەکەرەوە"_s}, u"doNotRepeat"_s},
        {RepeatFrequency::daily, {u"رۆژ"_s, u"روز"_s, u"رۆژ"_s}, u"daily"_s},
        {RepeatFrequency::weekly, {u"هەفتە"_s, u"هفته"_s, u"هەفتە"_s}, u"weekly"_s},
        {RepeatFrequency::monthly, {u"مانگ"_s, u"ماه"_s, u"مانگ"_s}, u"monthly"_s},
    };
    for (const Row &row : rows) {
        auto *line = new QHBoxLayout;
        auto *option = new QRadioButton(this);
        option->setObjectName(u"repeat_"_s + row.name);
        // The id of a button is the option's own number, which lets idClicked cast it straight
        // back and lets showState find the button for the state's frequency.
        m_repeat->addButton(option, int(row.option));
        line->addWidget(option);
        if (hasCount(row.option)) {
            option->setText(every.str());
            auto *count = new QLineEdit(this);
            count->setObjectName(u"count_"_s + row.name);
            count->setFixedWidth(60);
            count->setInputMethodHints(Qt::ImhDigitsOnly);
            // The lambda runs long after this loop, when row no longer exists, so it captures a
            // copy of the option.
            const RepeatFrequency o = row.option;
            connect(count, &QLineEdit::textEdited, this, [this, o](const QString &t) {
                // The state keeps Latin digits whatever digits the user types; showState turns
                // them into local ones for display.
                m_state.setCount(o, toLatinNumberText(t));
            });
            m_counts[size_t(repeatSlot(row.option))] = count;
            line->addWidget(count);
            line->addWidget(new QLabel(row.after.str(), this));
        } else {
            option->setText(row.after.str());
        }
        line->addStretch(1);
        column->addLayout(line);
    }
    connect(m_repeat, &QButtonGroup::idClicked, this, [this](int id) {
        m_state.chooseFrequency(RepeatFrequency(id));
        showState();
    });

    // Saturday first, as the calendar's weeks.
    m_chipRow = new QWidget(this);
    m_chipRow->setObjectName(u"weekdayChips"_s);
    auto *chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    // Week day numbers with Monday as 0, in screen order: 5 is Saturday, 6 Sunday, 0 Monday, and 4
    // Friday comes last. The letters below must keep the same order. The chips are stored by day
    // number and not by position, so that marks and m_chips share one index.
    const std::array<int, 7> order {5, 6, 0, 1, 2, 3, 4};
    const std::array<const char16_t *, 7> letters {u"ش", u"ی", u"د", u"س", u"چ", u"پ", u"ج"};
    for (size_t k = 0; k < order.size(); ++k) {
        auto *chip = new QToolButton(m_chipRow);
        const int day = order[k];
        chip->setObjectName(u"weekdayChip%1"_s.arg(day));
        chip->setText(QString::fromUtf16(letters[k]));
        chip->setCheckable(true);
        chip->setMinimumSize(36, 32);
        // The click has already toggled the chip on screen. If markWeekday puts the mark back,
        // showState is what checks the chip again.
        connect(chip, &QToolButton::clicked, this, [this, day](bool on) {
            m_state.markWeekday(day, on);
            showState();
        });
        m_chips[size_t(day)] = chip;
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addWidget(m_chipRow);

    m_message = new QLabel(this);
    m_message->setObjectName(u"eventMessage"_s);
    m_message->setStyleSheet(u"background: #323232; color: white; padding: 8px; border-radius: 4px;"_s);
    m_message->hide();
    m_messageTimer = new QTimer(this);
    m_messageTimer->setSingleShot(true);
    connect(m_messageTimer, &QTimer::timeout, m_message, &QLabel::hide);
    column->addWidget(m_message);

    m_save = new QPushButton((isEdit ? saveEditText() : saveNewText()).str(), this);
    m_save->setObjectName(u"eventSave"_s);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &EventFormPage::save);
    m_saving = new QProgressBar(this);
    m_saving->setObjectName(u"eventSaving"_s);
    // A range from 0 to 0 makes the bar run without showing a share of work done.
    m_saving->setRange(0, 0);
    m_saving->setTextVisible(false);
    m_saving->hide();
    column->addWidget(m_save);
    column->addWidget(m_saving);
    // Comes last because showState uses the pointers set above, chips and counts included.
    showState();
}

// Null for an option without a row in the form, such as yearly.
QRadioButton *EventFormPage::repeatOption(RepeatFrequency option) const
{
    return qobject_cast<QRadioButton *>(m_repeat->button(int(option)));
}

QLineEdit *EventFormPage::countField(RepeatFrequency option) const
{
    return hasCount(option) ? m_counts[size_t(repeatSlot(option))] : nullptr;
}

QString EventFormPage::titleErrorText() const
{
    // isHidden tells whether the label itself was hidden, while isVisible is also false when the
    // whole form is not on screen. The test thus returns the text even before the form is shown.
    return m_titleError->isVisible() || !m_titleError->isHidden() ? m_titleError->text() : QString();
}

QString EventFormPage::startDateErrorText() const
{
    return m_startDateError->isHidden() ? QString() : m_startDateError->text();
}

QString EventFormPage::messageText() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

void EventFormPage::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->show();
    // Starting a running timer begins it anew, so a second message gets its full 4 seconds instead
    // of vanishing with the first.
    m_messageTimer->start(4000);
}

// Copies the state into the widgets, and is called after changes that may touch more than the
// field being edited. Plain typing in the title, description or a count does not come through
// here, so an error label changes only at the next call.
void EventFormPage::showState()
{
    // Writing only on a difference keeps the cursor and selection in place. For the description it
    // also avoids a needless textChanged.
    if (m_title->text() != m_state.title)
        m_title->setText(m_state.title);
    if (m_description->toPlainText() != m_state.description)
        m_description->setPlainText(m_state.description);
    m_startDate->setValue(DateTime(m_state.startDate, 0));
    m_startTime->setValue(m_state.startTime);
    m_endTime->setValue(m_state.endTime);
    // An entry with a repeat that has no button, such as yearly, leaves the radio buttons as they
    // are.
    if (QAbstractButton *b = m_repeat->button(int(m_state.frequency)))
        b->setChecked(true);
    for (RepeatFrequency o : {RepeatFrequency::daily, RepeatFrequency::weekly, RepeatFrequency::monthly}) {
        QLineEdit *count = countField(o);
        const QString shown = toLocalDigits(currentProfile(), m_state.count(o));
        // Both sides are compared in Latin digits, so a field that shows the same number in local
        // digits is not rewritten.
        if (toLatinNumberText(count->text()) != m_state.count(o))
            count->setText(shown);
        // Only the count beside the chosen option can be edited, matching setCount, which drops
        // text for the others.
        count->setReadOnly(o != m_state.frequency);
        count->setEnabled(o == m_state.frequency);
    }
    m_chipRow->setVisible(m_state.frequency == RepeatFrequency::weekly);
    for (int day = 0; day < 7; ++day)
        m_chips[size_t(day)]->setChecked(m_state.marks[size_t(day)]);
    if (m_tried) {
        const auto titleError = m_state.titleError();
        m_titleError->setText(titleError.value_or(QString()));
        m_titleError->setVisible(titleError.has_value());
        const auto dateError = m_startDate->validate();
        m_startDateError->setText(dateError.value_or(QString()));
        m_startDateError->setVisible(dateError.has_value());
    }
}

// m_tried must be set before showState, or the labels would stay hidden on the first failed
// attempt. The checks stop at the first failure, and nothing is emitted unless they pass.
void EventFormPage::save()
{
    m_tried = true;
    showState();
    const bool failed = m_state.titleError() || m_startDate->validate() || m_startTime->validate()
        || m_endTime->validate();
    if (failed)
        return;
    // The fields are saved before entry() is called, because the saved signal of the date field
    // can still change the dates in the state.
    m_startDate->save();
    m_startTime->save();
    m_endTime->save();
    Q_EMIT saveRequested(m_state.entry());
}

// Starts from an empty form for today but also clears today's mark, so no week day is marked until
// the user picks a date or a chip. The last step is carried over, while the count shown is "1"
// again. Resetting m_tried keeps the now blank title from being reported as an error.
void EventFormPage::saveSucceeded()
{
    const int interval = m_state.interval;
    m_state = EventFormState::open(std::nullopt, QDate::currentDate());
    m_state.marks.fill(false);
    m_state.interval = interval;
    m_tried = false;
    m_titleError->hide();
    m_startDateError->hide();
    showState();
}

void EventFormPage::setSaving(bool saving)
{
    // Hiding the button also keeps it from being clicked again while a save is running.
    m_save->setVisible(!saving);
    m_saving->setVisible(saving);
}

} // namespace kv
