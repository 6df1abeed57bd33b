#pragma once

// The form that writes or changes one calendar event: title, day, start and end time,
// description, the repeat rule with its step and the week days of a weekly repeat. It stores
// nothing: a save hands the entry to its owner, and the form starts afresh only once the
// owner says the save went through, so a failed save keeps what was typed.

#include "features/events/calendar/calendar_entries.h"

#include <QWidget>
#include <array>
#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace kv {

class DateTimePickerField;

// What the form holds, without a widget.
class EventFormState
{
public:
    // A new form (today, today's week day marked) or one on the entry: its day, times, texts,
    // colour, repeat, week days, and its step in the count of its repeat.
    static EventFormState open(const std::optional<CalendarEntry> &entry, QDate today);

    QDate startDate, endDate;
    std::optional<DateTime> startTime, endTime;
    std::array<bool, 7> marks {}; // 0 = Monday
    RepeatFrequency frequency = RepeatFrequency::doNotRepeat;
    QColor color = defaultColor();
    QString title, description;
    int interval = 0; // the step of an entry that does not repeat

    // The count shown for a repeat option: its own while it is chosen, "1" otherwise.
    QString count(RepeatFrequency option) const;
    void setCount(RepeatFrequency option, const QString &text);

    // The day picked: both dates move to it and only its week day stays marked.
    void chooseStartDate(QDate day);
    // An end before the new start moves to one minute after it.
    void chooseStartTime(const DateTime &time);
    // False, and nothing kept, for an end before the start.
    bool chooseEndTime(const DateTime &time);
    // At least one day stays marked: the start's, when the last one is taken off.
    void markWeekday(int index, bool on);
    void chooseFrequency(RepeatFrequency option);

    // The title's error when it is blank, else nothing.
    std::optional<QString> titleError() const;
    CalendarEntry entry() const;

    static QColor defaultColor() { return QColor::fromRgba(0xFF2196F3); }

private:
    QString m_count = QStringLiteral("1");
};

// The texts of the form, in the language of the moment.
QString endBeforeStartText(); // "End time is less then start time."

class EventFormPage : public QWidget
{
    Q_OBJECT

public:
    // isEdit decides only the caption of the save button.
    EventFormPage(const std::optional<CalendarEntry> &entry, bool isEdit, QWidget *parent = nullptr);

    const EventFormState &state() const { return m_state; }
    // The owner's answer to a save: a success starts the form afresh, a failure keeps it.
    void saveSucceeded();
    // While the owner saves, a running bar stands in place of the save button.
    void setSaving(bool saving);

    QLineEdit *titleField() const { return m_title; }
    DateTimePickerField *startDateField() const { return m_startDate; }
    DateTimePickerField *startTimeField() const { return m_startTime; }
    DateTimePickerField *endTimeField() const { return m_endTime; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QRadioButton *repeatOption(RepeatFrequency option) const;
    QLineEdit *countField(RepeatFrequency option) const;
    // The chips in their order on screen: Saturday first.
    QToolButton *weekdayChip(int weekday) const { return m_chips[size_t(weekday)]; }
    QPushButton *saveButton() const { return m_save; }
    QString titleErrorText() const;
    QString startDateErrorText() const;
    // The 4-second message of a refused end time; empty when none shows.
    QString messageText() const;

Q_SIGNALS:
    // Once for each save that passed the checks.
    void saveRequested(const kv::CalendarEntry &entry);

private:
    void save();
    void showState();
    void showMessage(const QString &text);

    EventFormState m_state;
    bool m_tried = false;
    QLineEdit *m_title = nullptr;
    QLabel *m_titleError = nullptr;
    DateTimePickerField *m_startDate = nullptr;
    QLabel *m_startDateError = nullptr;
    DateTimePickerField *m_startTime = nullptr;
    DateTimePickerField *m_endTime = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QButtonGroup *m_repeat = nullptr;
    std::array<QLineEdit *, 4> m_counts {};
    QWidget *m_chipRow = nullptr;
    std::array<QToolButton *, 7> m_chips {};
    QLabel *m_message = nullptr;
    QTimer *m_messageTimer = nullptr;
    QPushButton *m_save = nullptr;
    QProgressBar *m_saving = nullptr;
};

} // namespace kv
