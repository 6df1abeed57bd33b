/*
 * Builds the GraphQL texts and variables for calendar events, sends them on the session client and
 * reads the answers back into CalendarEvent. The repository's calls all pass through send, which
 * turns a missing client, an exception or an empty entry into an EventFailure, so later steps deal
 * with JSON alone. create and update share write, which reads one event; list reads its elements
 * itself, and remove needs no more than a non-null entry. A failure is handed up unchanged.
 */
#include "api/event_repository.h"

#include "api/graphql_clients.h"

namespace kv {

using namespace Qt::StringLiterals;

namespace {

const QString readSel
    = u"id date type iDRef tableRef titel startDate endDate repeat repeatPeriod status priority "
      u"description info endsOn endsOnAfter endsOnDate weekdays startTime endTime"_s;
// Shorter than readSel: repeatPeriod, weekdays and the endsOn fields are not asked for, so the
// event returned by a write comes without them. create and update append startTime and endTime
// themselves.
const QString writeSel = u"id date type iDRef tableRef titel startDate endDate repeat status "
                         u"priority description info"_s;
// A field of the writes stands in three places under the same name: declared here, used in
// writeInput and filled by eventVariables. Change them together, since GraphQL refuses a text that
// uses an undeclared variable or declares an unused one.
const QString writeVars
    = u"$date: DateTime2, $type: Int, $iDRef: Int, $weekdays: Int, $tableRef: Int, "
      u"$repeatPeriod: Int, $titel: String, $startDate: DateTime2, $startTime: String, "
      u"$endTime: String, $endDate: DateTime2, $repeat: Int, $status: Int, $priority: Int, "
      u"$description: String, $info: JSONObject"_s;
const QString writeInput
    = u"date: $date, weekdays: $weekdays, repeatPeriod: $repeatPeriod, type: $type, "
      u"iDRef: $iDRef, tableRef: $tableRef, titel: $titel, startDate: $startDate, "
      u"endDate: $endDate, repeat: $repeat, status: $status, priority: $priority, "
      u"description: $description, startTime: $startTime, endTime: $endTime, info: $info"_s;

// A default QJsonValue is null, so an unset field is sent as an explicit null and its key is not
// left out.
QJsonValue orNull(const std::optional<qint64> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}
QJsonValue orNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

// The answer's entry under `key`, or the failure kind of the answer.
QCoro::Task<EventResult<QJsonValue>> send(bool mutation, GraphQLRequest request, QString key)
{
    // The local shared_ptr keeps the client alive while the coroutine waits, even if the session
    // lets go of it meanwhile.
    const std::shared_ptr<GraphQLClient> client = sessionGraphQLClient();
    if (!client)
        co_return EventFailure::EventServerFailure;
    QCoro::Task<GraphQLResponse> task
        = mutation ? client->mutate(std::move(request)) : client->query(std::move(request));
    const GraphQLResponse answer = co_await task;
    if (answer.exception)
        co_return failureFromServerException(*answer.exception);
    // An absent key would read as undefined, which isNull does not catch, so contains is tested as
    // well.
    if (!answer.data || !answer.data->contains(key) || answer.data->value(key).isNull())
        co_return EventFailure::EventServerFailure;
    co_return answer.data->value(key);
}

// EventDataFailure sets an answer that arrived but cannot be read apart from one the server failed
// to give.
EventResult<CalendarEvent> readEvent(const QJsonValue &value)
{
    const auto event = value.isObject() ? calendarEventFromJson(value.toObject()) : std::nullopt;
    if (!event)
        return EventFailure::EventDataFailure;
    return *event;
}

QCoro::Task<EventResult<CalendarEvent>> write(QString root, QString text, QJsonObject variables)
{
    // root goes into the request and is also the key of the answer, so the operation and its root
    // field must share one name. It is copied both times: arguments have no fixed order of
    // evaluation, and moving one could empty the other.
    QCoro::Task<EventResult<QJsonValue>> task
        = send(true, {std::move(text), std::move(variables), root, {}}, root);
    const EventResult<QJsonValue> answer = co_await task;
    if (const auto *failure = std::get_if<EventFailure>(&answer))
        co_return *failure;
    co_return readEvent(std::get<QJsonValue>(answer));
}

} // namespace

QJsonObject eventListVariables(const EventListFilter &f)
{
    // The query declares more than is sent here. Sorting, customerId and userId keep their
    // defaults there (ASC, 0 and 0), while types and the creation range stay unset.
    return {{u"page"_s, f.page},
            {u"take"_s, f.take},
            {u"from"_s, f.from ? QJsonValue(f.from->toIso()) : QJsonValue()},
            {u"to"_s, f.to ? QJsonValue(f.to->toIso()) : QJsonValue()},
            {u"idRef"_s, f.idRef},
            {u"tableRef"_s, f.tableRef}};
}

QJsonObject eventVariables(const CalendarEvent &e, bool withId)
{
    QJsonObject v {{u"date"_s, orNull(e.date)},
                   {u"type"_s, orNull(e.type)},
                   {u"iDRef"_s, orNull(e.iDRef)},
                   {u"weekdays"_s, orNull(e.weekdays)},
                   {u"tableRef"_s, orNull(e.tableRef)},
                   {u"repeatPeriod"_s, orNull(e.repeatPeriod)},
                   {u"titel"_s, orNull(e.titel)},
                   {u"startDate"_s, orNull(e.startDate)},
                   {u"startTime"_s, orNull(e.startTime)},
                   {u"endTime"_s, orNull(e.endTime)},
                   {u"endDate"_s, orNull(e.endDate)},
                   {u"repeat"_s, orNull(e.repeat)},
                   {u"status"_s, orNull(e.status)},
                   {u"priority"_s, orNull(e.priority)},
                   {u"description"_s, orNull(e.description)},
                   {u"info"_s, e.info ? QJsonValue(calendarEventInfoToJson(*e.info).toObject())
                                      : QJsonValue()}};
    // The create mutation does not declare $id, so the entry goes in for an update alone. An event
    // without an id then sends null.
    if (withId)
        v.insert(u"id"_s, orNull(e.id));
    return v;
}

QCoro::Task<EventResult<QList<CalendarEvent>>> EventRepository::list(EventListFilter filter) const
{
    const QString text
        = u"query Events($page: Int = 1, $take: Int = 500, $from: DateTime2, $to: DateTime2, "_s
          u"$orderbyType: OrderDirection = ASC, $customerId: Int = 0, $userId: Int = 0, "_s
          u"$types: [Int!], $idRef: Int = 0, $tableRef: Int = 0, $fromCreate: DateTime2, "_s
          u"$toCreate: DateTime2) {\n  Events(filter: {range: {from: $from, to: $to}, "_s
          u"customerId: $customerId, types: $types, userId: $userId, idRef: $idRef, "_s
          u"tableRef: $tableRef, dateCreateRange: {from: $fromCreate, to: $toCreate}}, "_s
          u"pagination: {page: $page, take: $take}, orderby: {sortType: $orderbyType}) { "_s
        + readSel + u" }\n}\n"_s;
    QCoro::Task<EventResult<QJsonValue>> task
        = send(false, {text, eventListVariables(filter), u"Events"_s, {}}, u"Events"_s);
    const EventResult<QJsonValue> answer = co_await task;
    if (const auto *failure = std::get_if<EventFailure>(&answer))
        co_return *failure;
    QList<CalendarEvent> events;
    const auto array = std::get<QJsonValue>(answer).toArray();
    for (const QJsonValue &element : array) {
        // One unreadable element fails the whole list, so a caller does not get a shortened list
        // that looks complete.
        EventResult<CalendarEvent> event = readEvent(element);
        if (const auto *failure = std::get_if<EventFailure>(&event))
            co_return *failure;
        events << std::get<CalendarEvent>(event);
    }
    co_return events;
}

QCoro::Task<EventResult<CalendarEvent>> EventRepository::create(CalendarEvent event) const
{
    // Not a coroutine itself: the text and variables are built before the return and passed to
    // write by value, so the task does not refer to this function's parameters.
    return write(u"EventCreate"_s,
                 u"mutation EventCreate("_s + writeVars + u") {\n  EventCreate(createEventInput: {"_s
                     + writeInput + u"}) { "_s + writeSel + u" startTime endTime }\n}\n"_s,
                 eventVariables(event, false));
}

QCoro::Task<EventResult<CalendarEvent>> EventRepository::update(CalendarEvent event) const
{
    return write(u"EventUpdate"_s,
                 u"mutation EventUpdate("_s + writeVars + u", $id: Int) {\n  "_s
                 u"EventUpdate(updateEventInput: {id: $id, "_s
                     + writeInput + u"}) { "_s + writeSel + u" startTime endTime }\n}\n"_s,
                 eventVariables(event, true));
}

QCoro::Task<EventResult<bool>> EventRepository::remove(qint64 id) const
{
    // Named, not built inside the call: GCC 12 mishandles such temporaries in a coroutine.
    GraphQLRequest request;
    // The mutation must select some fields because its root returns an object, but their values
    // are not read: a non-null entry is enough for true.
    request.query = u"mutation EventRemove($id: Int!) {\n  EventRemove(id: $id) { "_s + writeSel
        + u" }\n}\n"_s;
    request.variables.insert(u"id"_s, id);
    request.operationName = u"EventRemove"_s;
    QCoro::Task<EventResult<QJsonValue>> task = send(true, request, u"EventRemove"_s);
    const EventResult<QJsonValue> answer = co_await task;
    if (const auto *failure = std::get_if<EventFailure>(&answer))
        co_return *failure;
    co_return true;
}

} // namespace kv
