#pragma once

// What the calendar views draw: entries made from the server's events, and the one store of
// them, indexed by day, that answers which entries a day shows.

#include "core/date_time.h"
#include "widgets/event_form_values.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <optional>

namespace kv {

using RepeatFrequency = EventRepeat;

struct EntryRecurrence
{
    int repeatStep = 0; // days, weeks or months between occurrences; 0 or less: every match
    DateTime startDate;
    std::optional<QDate> endDate; // the last day it may occur on
    RepeatFrequency frequency = RepeatFrequency::doNotRepeat;
    RecurrenceEnd recurrenceEnd = RecurrenceEnd::never;
    QList<int> weekdays; // 0 = Monday .. 6 = Sunday; read by weekly only
};

struct CalendarEntry
{
    QDate date;
    std::optional<DateTime> startTime; // only the time of day counts
    std::optional<DateTime> endTime;
    QString title;
    std::optional<QString> description;
    QColor color;
    std::optional<QString> event; // the JSON text of the stored event
    std::optional<QDate> endDate;
    EntryRecurrence recurrenceSettings;

    // Equal day, end day, event, start and end to the microsecond, title, colour and
    // description; the recurrence does not count.
    bool operator==(const CalendarEntry &other) const;
};

int minutesOfDay(const DateTime &time);
int startMinute(const CalendarEntry &entry);
bool isFullDay(const CalendarEntry &entry);
bool isMultiDay(const CalendarEntry &entry);
bool isRecurring(const CalendarEntry &entry);
// Whether a recurring entry occurs on the day; the monthly rule reads the day of the month
// in the Jalali calendar when asked.
bool occursOn(const CalendarEntry &entry, QDate day, bool jalali);

// The one store of the calendar's entries. Every change is announced by changed().
class CalendarEventController : public QObject
{
    Q_OBJECT

public:
    explicit CalendarEventController(QObject *parent = nullptr);

    void addEntry(const CalendarEntry &entry);
    // Adds them all, announced once.
    void addEntries(const QList<CalendarEntry> &entries);
    void removeEntry(const CalendarEntry &entry);
    void clearEntries();

    // Single-day entries of the day (latest added first among equal starts), the multi-day
    // entries that cover it, its full-day entries when asked, then the recurring ones.
    QList<CalendarEntry> entriesOnDay(QDate day, bool includeFullDay = true) const;
    QList<CalendarEntry> fullDayEntriesOnDay(QDate day) const;
    const QList<CalendarEntry> &allEntries() const { return m_all; }

Q_SIGNALS:
    void changed();

private:
    bool store(const CalendarEntry &entry);
    bool jalali() const;

    QList<CalendarEntry> m_all;
    QHash<QDate, QList<CalendarEntry>> m_byDay;
    QList<CalendarEntry> m_multiDay;
    QList<CalendarEntry> m_fullDay;
    QList<CalendarEntry> m_recurring;
};

} // namespace kv
