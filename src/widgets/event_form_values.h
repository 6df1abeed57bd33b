#pragma once

#include "models/enums.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace kv {

enum class EventRepeat { doNotRepeat, daily, weekly, monthly, yearly };
enum class RecurrenceEnd { never, onDate, afterCount };

// What the event form reads of the calendar entry it edits.
struct CalendarEntryRecurrence
{
    EventRepeat frequency = EventRepeat::doNotRepeat;
    std::optional<QDate> endDate;
    int interval = 1;
    QList<int> weekdays; // 0 = Monday
};
struct CalendarEntryView
{
    QDate date;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    QString title;
    std::optional<QString> description;
    QColor colour;
    CalendarEntryRecurrence recurrence;
};

// The values the event form opens with.
struct EventFormValues
{
    QDate startDate;
    QDate endDate;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    QColor colour = QColor(0x21, 0x96, 0xF3);
    QDate recurrenceEndDate;
    std::array<bool, 7> weekdays {}; // 0 = Monday
    EventRepeat repeat = EventRepeat::doNotRepeat;
    RecurrenceEnd recurrenceEnd = RecurrenceEnd::never;
    QString title;
    QString description;
    QString dailyInterval;
    QString weeklyInterval;
    QString monthlyInterval;
};

// Fills a new form (today's week day set) or one that edits an entry.
EventFormValues openEventForm(const std::optional<CalendarEntryView> &entry, const QDate &today);

} // namespace kv
