#pragma once

// Calendar events, on the session client: every call asks the server (no local store) and
// comes back as the data or one of the event failure kinds.

#include "api/error_decoding.h"
#include "core/date_time.h"
#include "models/calendar_event.h"

#include <QCoroTask>
#include <variant>

namespace kv {

struct EventListFilter
{
    std::optional<DateTime> from;
    std::optional<DateTime> to;
    int page = 1;
    qint64 take = 500;
    qint64 idRef = 0; // the document the events belong to; 0 for all
    qint64 tableRef = 0;
};

// The failure kind on the left, the data on the right.
template<typename T> using EventResult = std::variant<EventFailure, T>;

// {"page", "take", "from", "to", "idRef", "tableRef"}.
QJsonObject eventListVariables(const EventListFilter &filter);
// One entry per variable of the event writes, none as null; "info" as its JSON form.
QJsonObject eventVariables(const CalendarEvent &event, bool withId);

class EventRepository
{
public:
    QCoro::Task<EventResult<QList<CalendarEvent>>> list(EventListFilter filter) const;
    QCoro::Task<EventResult<CalendarEvent>> create(CalendarEvent event) const;
    QCoro::Task<EventResult<CalendarEvent>> update(CalendarEvent event) const;
    // True on the right; an answer holding a null "EventRemove" is a failure. (A task of
    // std::monostate never completed under QCoro::waitFor here, hence the bool.)
    QCoro::Task<EventResult<bool>> remove(qint64 id) const;
};

} // namespace kv
