#pragma once

// The two forms of a calendar event: the record the server keeps and the entry the views
// draw, and the conversion between them.

#include "features/events/calendar/calendar_entries.h"
#include "models/calendar_event.h"
#include "models/enums.h"

#include <QStringList>
#include <optional>

namespace kv {

// The stored week days: bit n for week day n (Monday 0 .. Sunday 6), seven bits kept.
class WeekdayMask
{
public:
    WeekdayMask() = default;
    explicit WeekdayMask(qint64 value) { assign(value); }
    static WeekdayMask fromDays(const QList<int> &days); // numbers outside 0..6 are skipped

    void assign(qint64 value) { m_value = int(value & 0x7F); }
    bool has(WeekdayBit day) const { return (m_value >> int(day)) & 1; }
    int value() const { return m_value; }
    QList<int> days() const;

private:
    int m_value = 0;
};

// The stored colour: "AARRGGBB" in capitals.
QString colorText(const QColor &color);
QColor defaultEventColor(); // opaque blue 33, 150, 243

// Nothing when the record's day and start cannot be read as a date and time.
std::optional<CalendarEntry> calendarEventToEntry(const CalendarEvent &event);

// What the caller adds to an entry it saves. The document link is taken from the entry's own
// stored event when no document id is given.
struct EventWriteOptions
{
    std::optional<qint64> id, type, documentId, documentKind, status, priority;
    std::optional<QStringList> tags;
};
CalendarEvent calendarEntryToEvent(const CalendarEntry &entry, const EventWriteOptions &options = {});

// The stored event an entry was made from; nothing for an entry without one.
std::optional<CalendarEvent> storedEventOf(const CalendarEntry &entry);

} // namespace kv
