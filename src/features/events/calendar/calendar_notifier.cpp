/*
 * Loads, saves and removes calendar events through the repository and publishes the progress to
 * the views. A load empties the controller, collects the server's pages for the month in view,
 * converts the records and hands them over in one go. The operations are coroutines on one shared
 * m_state, so each checks after its wait that the notifier still exists before touching it. Loads
 * also carry a number, so only the latest one may write its result.
 */
#include "features/events/calendar/calendar_notifier.h"

#include "core/date_format.h"
#include "core/texts.h"
#include "features/events/calendar/calendar_dates.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

// No parent is passed, so the shared pointers alone decide how long the notifier lives.
const Provider<std::shared_ptr<CalendarNotifier>> calendarNotifierProvider(
    u"calendarNotifierProvider"_s, [](Ref) { return std::make_shared<CalendarNotifier>(); });

QString eventFailureText(EventFailure failure)
{
    switch (failure) {
    case EventFailure::EventUnauthorizedFailure:
        return Tr {u"دەسەڵاتت نییە"_s, u"دسترسی ندارید"_s, u"Unauthorized"_s}.str();
    case EventFailure::EventDataFailure:
        return Tr {u"داتای ڕووداوەکان ناخوێندرێتەوە"_s, u"داده‌های رویدادها خوانده نشد"_s,
                   u"The events could not be read"_s}
            .str();
    // Falls out to the general text below. With no default label, the compiler can warn when a new
    // failure has no case.
    case EventFailure::EventServerFailure:
        break;
    }
    return Tr {u"ڕووداوەکان نەهاتن"_s, u"رویدادها دریافت نشد"_s, u"The events did not load"_s}.str();
}

// The controller is a child object and is deleted together with the notifier.
CalendarNotifier::CalendarNotifier(QObject *parent)
    : QObject(parent)
    , m_controller(new CalendarEventController(this))
    , m_selectedDay(DateTime::currentDateTime())
{
}

void CalendarNotifier::publish()
{
    Q_EMIT stateChanged();
}

// The range is the selected day's month, stretched to the end of the month of m_spanEnd when that
// lies later. For a week from 27 April to 3 May 2024, with 28 April selected in the Gregorian
// calendar, it runs from 1 April to the end of 31 May.
std::pair<DateTime, DateTime> CalendarNotifier::loadRange() const
{
    const bool jalali = jalaliCalendarFlag();
    const auto range = monthRangeOf(m_selectedDay.date(), jalali);
    if (!m_spanEnd || *m_spanEnd <= range.second.date())
        return range;
    return {range.first, monthRangeOf(*m_spanEnd, jalali).second};
}

QCoro::Task<void> CalendarNotifier::loadCalendarEvents()
{
    // Taking a new number makes a load still waiting for its answer stop at its next check.
    const quint64 number = ++m_loadNumber;
    QPointer<CalendarNotifier> self(this);
    m_controller->clearEntries();
    m_state.load = CalendarLoadStatus::loading;
    m_state.loadFailure.reset();
    publish();

    // Read once before the loop, so every page asks for the same range even if the selected day
    // changes during a wait.
    const auto [from, to] = loadRange();
    QList<CalendarEvent> events;
    for (int page = 1;; ++page) {
        EventListFilter filter;
        filter.from = from;
        filter.to = to;
        filter.page = page;
        filter.take = pageSize;
        // A local copy lives in the coroutine's frame, so it outlasts the wait even if the
        // notifier does not.
        const EventRepository repository = m_repository;
        QCoro::Task<EventResult<QList<CalendarEvent>>> task = repository.list(filter);
        // After this wait self is tested first, because m_loadNumber is a member and must not be
        // read once the notifier is gone. An outdated load leaves without publishing, as the state
        // now belongs to the newer one.
        const EventResult<QList<CalendarEvent>> answer = co_await task;
        // A later load, or the end of the run, has taken over.
        if (!self || number != m_loadNumber)
            co_return;
        if (const auto *failure = std::get_if<EventFailure>(&answer)) {
            // Events of earlier pages go with the local list; a failed load hands none of them to
            // the controller.
            m_state.load = CalendarLoadStatus::failed;
            m_state.loadFailure = *failure;
            publish();
            co_return;
        }
        const QList<CalendarEvent> &got = std::get<QList<CalendarEvent>>(answer);
        events += got;
        // A page that is not full is the last. When the total is an exact multiple of pageSize,
        // one more request returns an empty page and ends the loop.
        if (got.size() < pageSize)
            break;
    }
    QList<CalendarEntry> entries;
    entries.reserve(events.size());
    // A record without a readable day and start gives no entry and is skipped; the rest still
    // load.
    for (const CalendarEvent &event : events)
        if (std::optional<CalendarEntry> entry = calendarEventToEntry(event))
            entries << *entry;
    // Set before addEntries, whose changed() signal may make a view read the state at once.
    m_state.load = CalendarLoadStatus::loaded;
    m_controller->addEntries(entries);
    publish();
}

// Asks whether an event is already linked to the same document as the given one, and publishes the
// answer with the link it was asked for.
QCoro::Task<void> CalendarNotifier::findLinkedEvent(CalendarEvent event)
{
    QPointer<CalendarNotifier> self(this);
    const EventLink asked {event.iDRef.value_or(0), event.tableRef.value_or(0)};
    m_state.link = EventLinkStatus::searching;
    m_state.linkFor = asked;
    publish();
    const DateTime now = DateTime::currentDateTime();
    EventListFilter filter;
    // The search covers ten years either side of now; a linked event outside that is reported as
    // not found.
    filter.from = DateTime(now.date().addYears(-10), now.usecOfDay());
    filter.to = DateTime(now.date().addYears(10), now.usecOfDay());
    filter.page = 1;
    // One record is enough, since only the first match is kept.
    filter.take = 1;
    filter.idRef = event.iDRef.value_or(0);
    filter.tableRef = event.tableRef.value_or(0);
    const EventRepository repository = m_repository;
    QCoro::Task<EventResult<QList<CalendarEvent>>> task = repository.list(filter);
    const EventResult<QList<CalendarEvent>> answer = co_await task;
    if (!self)
        co_return;
    // Another search may have changed linkFor during the wait; setting it again ties this answer
    // to its own link.
    m_state.linkFor = asked;
    if (std::holds_alternative<EventFailure>(answer)) {
        // linkFound and linkedEvent keep their earlier values here, so read them only when link is
        // result.
        m_state.link = EventLinkStatus::failed;
    } else {
        const QList<CalendarEvent> &found = std::get<QList<CalendarEvent>>(answer);
        m_state.link = EventLinkStatus::result;
        m_state.linkFound = !found.isEmpty();
        m_state.linkedEvent = found.isEmpty() ? std::nullopt : std::optional(found.first());
    }
    publish();
}

// Shared by create and update: an id means update, none means create with id 0. The controller is
// not changed, so a saved entry appears in the views only once it is loaded or added there.
QCoro::Task<void> CalendarNotifier::save(CalendarEntry entry, std::optional<qint64> id,
                                         std::optional<EventLink> link,
                                         std::function<void()> onError,
                                         std::function<void()> onSuccess)
{
    QPointer<CalendarNotifier> self(this);
    m_state.save = CalendarSaveStatus::saving;
    publish();
    EventWriteOptions options;
    options.id = id.value_or(0);
    options.type = 0;
    options.status = 0;
    options.priority = 0;
    options.tags = QStringList();
    // Without a link the options stay empty, and calendarEntryToEvent falls back to the one in the
    // entry's stored event.
    if (link) {
        options.documentId = link->idRef;
        options.documentKind = link->tableRef;
    }
    const CalendarEvent record = calendarEntryToEvent(entry, options);
    const EventRepository repository = m_repository;
    QCoro::Task<EventResult<CalendarEvent>> task
        = id ? repository.update(record) : repository.create(record);
    const EventResult<CalendarEvent> answer = co_await task;
    // When the notifier is gone, neither callback runs.
    if (!self)
        co_return;
    const bool failed = std::holds_alternative<EventFailure>(answer);
    m_state.save = failed ? CalendarSaveStatus::failed : CalendarSaveStatus::saved;
    // The state goes out before the callback. From here on only locals and parameters held in the
    // coroutine's frame are used, so a listener or callback may end the notifier.
    publish();
    if (failed && onError)
        onError();
    if (!failed && onSuccess)
        onSuccess();
}

QCoro::Task<void> CalendarNotifier::createCalendarEvent(CalendarEntry entry,
                                                        std::optional<EventLink> link,
                                                        std::function<void()> onError,
                                                        std::function<void()> onSuccess)
{
    // save takes its arguments by value, so they are moved into its frame and outlive this call.
    return save(std::move(entry), std::nullopt, link, std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> CalendarNotifier::updateCalendarEvent(CalendarEntry entry, qint64 id,
                                                        std::optional<EventLink> link,
                                                        std::function<void()> onError,
                                                        std::function<void()> onSuccess)
{
    return save(std::move(entry), id, link, std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> CalendarNotifier::removeCalendarEvent(CalendarEntry entry,
                                                        std::function<void()> onError,
                                                        std::function<void()> onSuccess)
{
    QPointer<CalendarNotifier> self(this);
    const std::optional<CalendarEvent> stored = storedEventOf(entry);
    // Without a stored id the server cannot be asked, so onError runs at once and no state is
    // published.
    if (!stored || !stored->id) {
        if (onError)
            onError();
        co_return;
    }
    const EventRepository repository = m_repository;
    QCoro::Task<EventResult<bool>> task = repository.remove(*stored->id);
    const EventResult<bool> answer = co_await task;
    if (!self)
        co_return;
    if (std::holds_alternative<EventFailure>(answer)) {
        publish();
        if (onError)
            onError();
        co_return;
    }
    // Taken out only after the server has answered, so a failed removal leaves the entry on view.
    // removeEntry emits changed() before the state is published.
    m_controller->removeEntry(entry);
    publish();
    if (onSuccess)
        onSuccess();
}

} // namespace kv
