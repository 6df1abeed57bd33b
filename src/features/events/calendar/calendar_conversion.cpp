/*
 * Turns server records into the entries the views draw, and entries back into records.
 * calendarEventToEntry keeps the whole record as JSON inside the entry; storedEventOf reads it
 * back, and calendarEntryToEvent takes the document link from it when the caller gives none. The
 * repeat codes and the colour text each have a reader and a writer here that must change together.
 */
#include "features/events/calendar/calendar_conversion.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// With an empty time the trim removes the joining space, so fromIso gets the bare day.
std::optional<DateTime> readDateTime(const QString &day, const QString &time)
{
    return DateTime::fromIso((day + u' ' + time).trimmed());
}

// A missing code, or one other than 1, 2 or 3, means no repeat, so reading a record does not yield
// a yearly entry.
RepeatFrequency frequencyOf(std::optional<qint64> code)
{
    switch (code.value_or(0)) {
    case 1:
        return RepeatFrequency::daily;
    case 2:
        return RepeatFrequency::weekly;
    case 3:
        return RepeatFrequency::monthly;
    default:
        return RepeatFrequency::doNotRepeat;
    }
}

qint64 codeOf(RepeatFrequency f)
{
    switch (f) {
    case RepeatFrequency::daily:
        return 1;
    case RepeatFrequency::weekly:
        return 2;
    case RepeatFrequency::monthly:
        return 3;
    default: // a yearly entry is stored as one that does not repeat
        return 0;
    }
}

QColor colorOf(const std::optional<CalendarEventInfo> &info)
{
    // The length is tested before any # is removed, so only text of eight characters is parsed:
    // "FF2196F3" gives opaque 33, 150, 243.
    if (!info || !info->color || info->color->size() != 8)
        return defaultEventColor();
    QString text = info->color->toUpper().remove(u'#');
    if (text.size() == 6)
        text.prepend(u"FF"_s);
    bool ok = false;
    const uint argb = text.toUInt(&ok, 16);
    // fromRgba keeps the alpha byte, which QColor's plain QRgb constructor would ignore.
    return ok ? QColor::fromRgba(argb) : defaultEventColor();
}

QString timePart(const DateTime &t)
{
    // Counts on ten characters of date and one separator before the time, so the eight from index
    // 11 are hh:mm:ss; a fraction of a second is cut off.
    return t.toIso().mid(11, 8);
}

} // namespace

WeekdayMask WeekdayMask::fromDays(const QList<int> &days)
{
    // Days 0 and 2 give 1 + 4 = 5; a day listed twice just sets its bit again.
    WeekdayMask mask;
    for (int d : days)
        if (d >= 0 && d <= 6)
            mask.m_value |= 1 << d;
    return mask;
}

QList<int> WeekdayMask::days() const
{
    QList<int> out;
    for (int d = 0; d < 7; ++d)
        if (has(WeekdayBit(d)))
            out << d;
    return out;
}

QString colorText(const QColor &c)
{
    // Each channel is padded to two digits, so the text has the eight characters colorOf asks for.
    return u"%1%2%3%4"_s.arg(c.alpha(), 2, 16, QLatin1Char('0'))
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor defaultEventColor()
{
    return QColor(33, 150, 243);
}

std::optional<CalendarEntry> calendarEventToEntry(const CalendarEvent &event)
{
    if (!event.startDate)
        return std::nullopt;
    const QString day = event.startDate->left(10);
    const QString start = event.startTime.value_or(QString());
    const QString end = event.endTime.value_or(QString());
    const std::optional<DateTime> dayStart = readDateTime(day, start);
    if (!dayStart)
        return std::nullopt;

    CalendarEntry entry;
    entry.date = dayStart->date();
    const std::optional<DateTime> dayEnd = readDateTime(day, end);
    if (dayEnd)
        entry.endDate = dayEnd->date();
    if (event.startTime)
        entry.startTime = readDateTime(day, start);
    // Any end after the start is kept, however short; an end at 00:00 is the end of the day.
    if (event.startTime && event.endTime && entry.startTime && dayEnd) {
        // 22:00 to 00:00 is kept although both are read on the same day. 10:00 to 09:00 and 00:00
        // to 00:00 leave endTime unset, and isFullDay then counts the entry as full-day.
        const bool endOfDay = dayEnd->usecOfDay() == 0 && entry.startTime->usecOfDay() != 0;
        if (*dayEnd > *entry.startTime || endOfDay)
            entry.endTime = dayEnd;
    }
    entry.title = event.titel.value_or(QString());
    entry.description = event.description;
    entry.color = colorOf(event.info);
    // The entry has no id field of its own: removing it from the server later depends on the id in
    // this text.
    entry.event = QString::fromUtf8(calendarEventToJson(event).toJson());
    entry.recurrenceSettings.repeatStep = int(event.repeatPeriod.value_or(0));
    entry.recurrenceSettings.startDate = *dayStart;
    entry.recurrenceSettings.frequency = frequencyOf(event.repeat);
    entry.recurrenceSettings.recurrenceEnd = RecurrenceEnd::never;
    if (event.weekdays)
        entry.recurrenceSettings.weekdays = WeekdayMask(*event.weekdays).days();
    return entry;
}

std::optional<CalendarEvent> storedEventOf(const CalendarEntry &entry)
{
    if (!entry.event)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(entry.event->toUtf8());
    return doc.isObject() ? calendarEventFromJson(doc.object()) : std::nullopt;
}

CalendarEvent calendarEntryToEvent(const CalendarEntry &entry, const EventWriteOptions &o)
{
    CalendarEvent e;
    const EntryRecurrence &r = entry.recurrenceSettings;
    e.weekdays = r.weekdays.isEmpty() ? 0 : WeekdayMask::fromDays(r.weekdays).value();
    e.repeat = codeOf(r.frequency);
    // A given document id wins. Otherwise the stored event's link is carried over, so that saving
    // an edit does not detach the entry from its document; 0 stands for no link.
    if (o.documentId || !entry.event) {
        e.iDRef = o.documentId.value_or(0);
        e.tableRef = o.documentKind.value_or(0);
    } else {
        const std::optional<CalendarEvent> stored = storedEventOf(entry);
        e.iDRef = stored ? stored->iDRef.value_or(0) : 0;
        e.tableRef = stored ? stored->tableRef.value_or(0) : 0;
    }
    // One clock reading serves both times, so an entry without times is written with equal start
    // and end, which calendarEventToEntry reads back without an end time, as full-day.
    const DateTime now = DateTime::currentDateTime();
    const QString t0 = timePart(entry.startTime.value_or(now));
    const QString t1 = timePart(entry.endTime.value_or(now));
    const QString day = entry.date.toString(Qt::ISODate);
    e.id = o.id;
    e.type = o.type;
    e.status = o.status;
    e.priority = o.priority;
    e.date = e.startDate = day + u' ' + t0;
    e.endDate = day + u' ' + t1;
    e.startTime = t0;
    e.endTime = t1;
    e.titel = entry.title;
    e.description = entry.description;
    e.repeatPeriod = r.repeatStep;
    e.info = CalendarEventInfo {colorText(entry.color), o.tags};
    return e;
}

} // namespace kv
