#pragma once

// The calendar event record with its info block.

#include "models/json_io.h"

#include <QJsonValue>
#include <QStringList>
#include <optional>

namespace kv {

class AppLocalizations;

struct CalendarEventInfo
{
    std::optional<QString> color; // the colour as the server sent it ("null" when absent)
    std::optional<QStringList> tags;
    bool operator==(const CalendarEventInfo &) const = default;
};
// color := "color" turned into text ("null" when missing); tags are not read.
std::optional<CalendarEventInfo> calendarEventInfoFromJson(const QJsonObject &json,
                                                           QString *error = nullptr);
JsonMap calendarEventInfoToJson(const CalendarEventInfo &info); // {"color", "tags"}

// Every field may be none; dates and times stay the texts the server sent.
struct CalendarEvent
{
    std::optional<qint64> id, weekdays;
    std::optional<QString> date;
    std::optional<qint64> type, iDRef, tableRef;
    std::optional<QString> titel, startDate, endDate;
    std::optional<qint64> repeat, repeatPeriod, status, priority;
    std::optional<QString> description;
    std::optional<CalendarEventInfo> info;
    std::optional<qint64> endsOn, endsOnAfter;
    std::optional<QString> endsOnDate, startTime, endTime;
    bool operator==(const CalendarEvent &) const = default;
};
// Every key optional; integers must be integers and texts texts; the title gets the kind word
// of a linked Buy, Sell, PreSell, ChequeRec, ChequePay or Instalmentlist document (" - "
// between), in the language of the current texts.
std::optional<CalendarEvent> calendarEventFromJson(const QJsonObject &json,
                                                   QString *error = nullptr);
// The same with the texts given (for tests and other languages).
std::optional<CalendarEvent> calendarEventFromJson(const QJsonObject &json,
                                                   const AppLocalizations &texts,
                                                   QString *error = nullptr);
// Every key in the Part's order, none as null.
JsonMap calendarEventToJson(const CalendarEvent &event);
// The text of a calendar display entry: the text form of its JSON map.
QString describeCalendarEntry(const JsonMap &entryJson);
// The text of an entry's recurrence, each value given in its own text form.
struct RecurrenceTexts
{
    QString startDate, endDate, interval, frequency, weekdays, endsOn, excludeDates;
};
QString describeRecurrence(const RecurrenceTexts &r);
// The title prefix word of a linked kind index, or nullopt for a kind without one.
std::optional<QString> calendarTitleWord(qint64 tableRef, const AppLocalizations &texts);

} // namespace kv
