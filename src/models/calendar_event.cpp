/*
 * Reads calendar events from the server's JSON, writes them back, and builds a few display texts.
 * Reading goes field by field through one JsonIn, passes the info block to its own reader, and
 * then joins the title with a word for the kind of linked document. That word depends on the
 * language, so the texts are a parameter, and the shorter overload fills in the current ones.
 */
#include "models/calendar_event.h"

#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

// Never fails and leaves the error argument untouched: any colour value is turned into text, and a
// missing one becomes the text "null".
std::optional<CalendarEventInfo> calendarEventInfoFromJson(const QJsonObject &json, QString *)
{
    CalendarEventInfo info;
    const QJsonValue color = json.value(u"color"_s);
    info.color = color.isUndefined() ? u"null"_s : jsonTextForm(color);
    return info;
}

JsonMap calendarEventInfoToJson(const CalendarEventInfo &info)
{
    JsonMap m;
    m.insert(u"color"_s, info.color);
    if (info.tags) {
        JsonList tags;
        for (const QString &t : *info.tags)
            tags.append(t);
        m.insert(u"tags"_s, tags);
    } else {
        // Absent tags are written as null and an empty list as [], so the two stay distinct in the
        // output.
        m.insert(u"tags"_s, nullptr);
    }
    return m;
}

QString describeCalendarEntry(const JsonMap &entryJson)
{
    return QString::fromUtf8(entryJson.toJson());
}

QString describeRecurrence(const RecurrenceTexts &r)
{
    return u"start date: "_s + r.startDate + u", end date: "_s + r.endDate + u", interval: "_s
        + r.interval + u", frequency: "_s + r.frequency + u" weekdays: "_s + r.weekdays
        + u"recurrence Ends on: "_s + r.endsOn + u"exclude dates: "_s + r.excludeDates;
}

// The kind numbers listed here are the only ones with a word. A new kind needs its own case with a
// text for each of the three languages, in the same order as the others.
std::optional<QString> calendarTitleWord(qint64 tableRef, const AppLocalizations &texts)
{
    switch (tableRef) {
    case 2:
        return texts.pick({u"کڕین"_s, u"خرید"_s, u"Buy"_s});
    case 3:
        return texts.pick({u"فرۆش"_s, u"فروش"_s, u"Sell"_s});
    case 15:
        return texts.pick({u"داواکاری"_s, u"پیش فاکتور فروش"_s, u"Order"_s});
    case 27:
        return texts.pick({u"چەکی وەرگیراو"_s, u"دریافت چک"_s, u"Cheque receipts"_s});
    case 36:
        return texts.pick({u"چەکەی  پێدان"_s, u"پرداخت چک"_s, u"Cheque Pays"_s});
    case 54:
        return texts.pick({u"قیست"_s, u"قسط"_s, u"Instalment"_s});
    default:
        return std::nullopt;
    }
}

// The language is fixed at the moment of reading: events already read keep their old title word
// when the current texts change.
std::optional<CalendarEvent> calendarEventFromJson(const QJsonObject &json, QString *error)
{
    return calendarEventFromJson(json, currentTexts(), error);
}

std::optional<CalendarEvent> calendarEventFromJson(const QJsonObject &json,
                                                   const AppLocalizations &texts, QString *error)
{
    JsonIn in(json, u"CalendarEvent");
    CalendarEvent e;
    e.id = in.optInt(u"id"_s);
    e.weekdays = in.optInt(u"weekdays"_s);
    e.repeatPeriod = in.optInt(u"repeatPeriod"_s);
    e.type = in.optInt(u"type"_s);
    e.iDRef = in.optInt(u"iDRef"_s);
    e.tableRef = in.optInt(u"tableRef"_s);
    e.repeat = in.optInt(u"repeat"_s);
    e.status = in.optInt(u"status"_s);
    e.priority = in.optInt(u"priority"_s);
    e.endsOn = in.optInt(u"endsOn"_s);
    e.endsOnAfter = in.optInt(u"endsOnAfter"_s);
    e.date = in.optStr(u"date"_s);
    e.startDate = in.optStr(u"startDate"_s);
    e.endDate = in.optStr(u"endDate"_s);
    e.description = in.optStr(u"description"_s);
    e.endsOnDate = in.optStr(u"endsOnDate"_s);
    e.startTime = in.optStr(u"startTime"_s);
    e.endTime = in.optStr(u"endTime"_s);
    const auto titel = in.optStr(u"titel"_s);
    // A missing info block leaves e.info empty, while a present one always gives a value because
    // its reader cannot fail.
    if (const auto info = in.optObj(u"info"_s))
        e.info = in.nested<CalendarEventInfo>(*info, calendarEventInfoFromJson);
    const QString n = titel.value_or(QString());
    // An absent tableRef is looked up as 0, which has no word. In English, tableRef 3 with the
    // title "A" gives "Sell - A", and with no title gives "Sell - ". Without a word the title is
    // kept as received, so an absent one stays absent.
    if (const auto word = calendarTitleWord(e.tableRef.value_or(0), texts))
        e.titel = *word + u" - "_s + n;
    else
        e.titel = titel;
    if (!in.finish(error))
        return std::nullopt;
    return e;
}

JsonMap calendarEventToJson(const CalendarEvent &e)
{
    JsonMap m;
    m.insert(u"id"_s, e.id);
    m.insert(u"weekdays"_s, e.weekdays);
    m.insert(u"date"_s, e.date);
    m.insert(u"type"_s, e.type);
    m.insert(u"iDRef"_s, e.iDRef);
    m.insert(u"tableRef"_s, e.tableRef);
    m.insert(u"titel"_s, e.titel);
    m.insert(u"startDate"_s, e.startDate);
    m.insert(u"endDate"_s, e.endDate);
    m.insert(u"repeat"_s, e.repeat);
    m.insert(u"status"_s, e.status);
    m.insert(u"repeatPeriod"_s, e.repeatPeriod);
    m.insert(u"priority"_s, e.priority);
    m.insert(u"description"_s, e.description);
    // Both branches must be a JsonNode for the conditional to compile; the default-built one
    // stands for null.
    m.insert(u"info"_s, e.info ? JsonNode(calendarEventInfoToJson(*e.info)) : JsonNode());
    m.insert(u"endsOn"_s, e.endsOn);
    m.insert(u"endsOnAfter"_s, e.endsOnAfter);
    m.insert(u"endsOnDate"_s, e.endsOnDate);
    m.insert(u"startTime"_s, e.startTime);
    m.insert(u"endTime"_s, e.endTime);
    return m;
}

} // namespace kv
