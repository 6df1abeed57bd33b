#pragma once

// The data side of the calendar: the one store of entries the views draw from, the load of a
// month from the server, the lookup of the event of a document, saves and removals.

#include "api/event_repository.h"
#include "features/events/calendar/calendar_conversion.h"
#include "platform/state/providers.h"

#include <QObject>
#include <functional>
#include <memory>

namespace kv {

enum class CalendarLoadStatus { idle, loading, loaded, failed };
enum class EventLinkStatus { idle, searching, result, failed };
enum class CalendarSaveStatus { idle, saving, saved, failed };

// The document an event belongs to, as an editor for that document passes it to a save.
struct EventLink
{
    qint64 idRef = 0;
    qint64 tableRef = 0;
    bool operator==(const EventLink &) const = default;
};

struct CalendarState
{
    CalendarLoadStatus load = CalendarLoadStatus::idle;
    std::optional<EventFailure> loadFailure;
    EventLinkStatus link = EventLinkStatus::idle;
    bool linkFound = false;
    std::optional<CalendarEvent> linkedEvent;
    // The document the link status answers for: a reminder shows only its own.
    EventLink linkFor;
    CalendarSaveStatus save = CalendarSaveStatus::idle;
};

// The event an event box shows for display.
class CalendarEventSelection
{
public:
    const CalendarEvent &event() const { return m_event; }
    void setEvent(const CalendarEvent &event) { m_event = event; }

private:
    CalendarEvent m_event;
};

class CalendarNotifier : public QObject
{
    Q_OBJECT

public:
    // The server gives a month's events in pages of this size.
    static constexpr int pageSize = 500;

    explicit CalendarNotifier(QObject *parent = nullptr);

    const CalendarState &state() const { return m_state; }
    CalendarEventController *controller() const { return m_controller; }

    DateTime selectedDay() const { return m_selectedDay; }
    void setSelectedDay(const DateTime &day)
    {
        m_selectedDay = day;
        m_spanEnd.reset();
    }
    // A page that shows days of two months (a week across a month's end) loads both: from the
    // selected day's month through the month of its last day.
    void setSelectedSpan(const DateTime &day, QDate last)
    {
        m_selectedDay = day;
        m_spanEnd = last;
    }
    // The first and last instants the next load asks for.
    std::pair<DateTime, DateTime> loadRange() const;
    CalendarEventSelection &selection() { return m_selection; }
    bool loadedOnce() const { return m_loadedOnce; }
    void setLoadedOnce(bool on) { m_loadedOnce = on; }

    // Empties the store and loads every event of the selected day's month, page after page.
    // Only the latest of loads that overlap fills the store and sets the status.
    QCoro::Task<void> loadCalendarEvents();
    // The first stored event of the event's document, ten years either side of now.
    QCoro::Task<void> findLinkedEvent(CalendarEvent event);
    // Saves the entry, tied to the given document or, without one, to the document of the
    // entry's own stored event. One of the callbacks runs when done.
    QCoro::Task<void> createCalendarEvent(CalendarEntry entry, std::optional<EventLink> link,
                                          std::function<void()> onError,
                                          std::function<void()> onSuccess);
    QCoro::Task<void> updateCalendarEvent(CalendarEntry entry, qint64 id,
                                          std::optional<EventLink> link,
                                          std::function<void()> onError,
                                          std::function<void()> onSuccess);
    // Removes the entry's stored event; on success the entry leaves the store before
    // onSuccess runs.
    QCoro::Task<void> removeCalendarEvent(CalendarEntry entry, std::function<void()> onError,
                                          std::function<void()> onSuccess);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<void> save(CalendarEntry entry, std::optional<qint64> id,
                           std::optional<EventLink> link, std::function<void()> onError,
                           std::function<void()> onSuccess);
    void publish();

    CalendarState m_state;
    EventRepository m_repository;
    CalendarEventController *m_controller = nullptr;
    DateTime m_selectedDay;
    std::optional<QDate> m_spanEnd;
    CalendarEventSelection m_selection;
    bool m_loadedOnce = false;
    quint64 m_loadNumber = 0;
};

// The run's notifier and its store, which every calendar view draws from.
extern const Provider<std::shared_ptr<CalendarNotifier>> calendarNotifierProvider;

// The reason a failure kind shows, in the current language.
QString eventFailureText(EventFailure failure);

} // namespace kv
