/*
 * Keeps the calendar's entries and answers which of them a day shows. store puts each entry in the
 * full list and in one of four indexes, picked by testing recurring, full-day, multi-day and
 * single-day in that order, and removeEntry repeats the tests to find it again. Queries read the
 * indexes and work out recurring entries day by day with occursOn. The views hear of changes
 * through changed(), so the lists must not be altered without emitting it.
 */
#include "features/events/calendar/calendar_entries.h"

#include "core/date_format.h"
#include "core/jalali_date.h"

namespace kv {

namespace {

// Two missing times are equal, a missing and a present one are not; the date part is ignored.
bool sameTime(const std::optional<DateTime> &a, const std::optional<DateTime> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->usecOfDay() == b->usecOfDay();
}

QDate lastDay(const CalendarEntry &e)
{
    // A missing end day means the entry's own day, so for operator== an unset end day and one
    // equal to date are the same.
    return e.endDate ? *e.endDate : e.date;
}

// Before the first entry whose start is not earlier, so the latest of equal starts is first.
void insertSorted(QList<CalendarEntry> &list, const CalendarEntry &entry)
{
    const int start = startMinute(entry);
    qsizetype at = 0;
    // The strict comparison stops at the first equal start: 9:00 added to 8:00, 9:00, 10:00 goes
    // in at index 1.
    while (at < list.size() && startMinute(list[at]) < start)
        ++at;
    list.insert(at, entry);
}

bool removeFirst(QList<CalendarEntry> &list, const CalendarEntry &entry)
{
    const qsizetype at = list.indexOf(entry);
    if (at < 0)
        return false;
    list.removeAt(at);
    return true;
}

bool covers(const CalendarEntry &e, QDate day)
{
    return day >= e.date && day <= lastDay(e);
}

// Monday of the week that holds the day.
QDate mondayOf(QDate d)
{
    return d.addDays(1 - d.dayOfWeek());
}

} // namespace

// store uses this to refuse duplicates and removeFirst to find the entry, so a field added here
// changes what both treat as the same entry.
bool CalendarEntry::operator==(const CalendarEntry &o) const
{
    return date == o.date && lastDay(*this) == lastDay(o) && event == o.event
        && sameTime(startTime, o.startTime) && sameTime(endTime, o.endTime) && title == o.title
        && color == o.color && description == o.description;
}

int minutesOfDay(const DateTime &time)
{
    return time.hour() * 60 + time.minute();
}

int startMinute(const CalendarEntry &entry)
{
    return entry.startTime ? minutesOfDay(*entry.startTime) : 0;
}

// Compared in whole minutes, so 00:00 to 00:00 is full-day, and so is an entry that lacks either
// time.
bool isFullDay(const CalendarEntry &e)
{
    if (!e.startTime || !e.endTime)
        return true;
    return minutesOfDay(*e.startTime) == 0 && minutesOfDay(*e.endTime) == 0;
}

bool isMultiDay(const CalendarEntry &e)
{
    return !isFullDay(e) && e.date.daysTo(lastDay(e)) >= 1;
}

bool isRecurring(const CalendarEntry &e)
{
    return e.recurrenceSettings.frequency != RepeatFrequency::doNotRepeat;
}

// e.date bounds the first possible day, while the recurrence's start anchors the counting of
// steps. Entries that do not repeat get false here, as the controller finds them through its other
// lists.
bool occursOn(const CalendarEntry &e, QDate day, bool jalali)
{
    const EntryRecurrence &r = e.recurrenceSettings;
    if (day < e.date || (r.endDate && day > *r.endDate))
        return false;
    // Steps are counted in calendar days, weeks and months and compared as dates, so an entry
    // keeps its days across a clock change.
    const QDate start = r.startDate.isValid() ? r.startDate.date() : e.date;
    const int step = r.repeatStep;
    switch (r.frequency) {
    case RepeatFrequency::doNotRepeat:
        return false;
    case RepeatFrequency::daily:
        // Besides meaning every day, this keeps a step of 0 away from the % below.
        if (step <= 0)
            return true;
        // From 1 May with step 3 the hits are 1, 4 and 7 May.
        return day >= start && start.daysTo(day) % step == 0;
    case RepeatFrequency::weekly: {
        // Qt numbers Monday 1 and the list numbers it 0; an empty list matches no day.
        if (!r.weekdays.contains(day.dayOfWeek() - 1))
            return false;
        if (step <= 0)
            return true;
        // Weeks are counted from Monday, not from the Saturday the views use. With step 2 and
        // start Wednesday 1 May 2024, Monday 6 May is 1 week on and is skipped; Monday 13 May is 2
        // weeks on and matches.
        const qint64 weeks = mondayOf(start).daysTo(mondayOf(day)) / 7;
        return weeks >= 0 && weeks % step == 0;
    }
    case RepeatFrequency::monthly: {
        // A day the month lacks (the 31st, the Jalali 31st of months 7 to 12) never matches,
        // so that month is skipped.
        int months = 0;
        if (jalali) {
            const YearMonthDay d = gregorianToJalali(day.year(), day.month(), day.day());
            const YearMonthDay own = gregorianToJalali(e.date.year(), e.date.month(), e.date.day());
            if (d.day != own.day)
                return false;
            const YearMonthDay s = gregorianToJalali(start.year(), start.month(), start.day());
            months = (d.year - s.year) * 12 + d.month - s.month;
        } else {
            if (day.day() != e.date.day())
                return false;
            // With step 3 and start 15 November 2023, 15 February 2024 gives 12 + 2 - 11 = 3
            // months and matches.
            months = (day.year() - start.year()) * 12 + day.month() - start.month();
        }
        if (step <= 0)
            return true;
        return day >= start && months % step == 0;
    }
    case RepeatFrequency::yearly:
        // Read in the Gregorian calendar whatever the flag, and without the step; an entry of 29
        // February occurs in leap years only.
        return day.month() == e.date.month() && day.day() == e.date.day();
    }
    return false;
}

CalendarEventController::CalendarEventController(QObject *parent)
    : QObject(parent)
{
}

bool CalendarEventController::jalali() const
{
    // Asked at each query and not stored, so a change of calendar needs no rebuilding of the
    // lists.
    return jalaliCalendarFlag();
}

bool CalendarEventController::store(const CalendarEntry &entry)
{
    // Loading the same record twice therefore shows it once. False tells of a refused duplicate.
    if (m_all.contains(entry))
        return false;
    if (isRecurring(entry)) {
        m_recurring.append(entry);
    } else if (isFullDay(entry)) {
        insertSorted(m_fullDay, entry);
    } else if (isMultiDay(entry)) {
        insertSorted(m_multiDay, entry);
    } else {
        insertSorted(m_byDay[entry.date], entry);
    }
    m_all.append(entry);
    return true;
}

void CalendarEventController::addEntry(const CalendarEntry &entry)
{
    store(entry);
    // Sent even when store refused the entry.
    Q_EMIT changed();
}

void CalendarEventController::addEntries(const QList<CalendarEntry> &entries)
{
    for (const CalendarEntry &e : entries)
        store(e);
    Q_EMIT changed();
}

// The entry must be of the same kind as when it was stored, since its times, days and frequency
// pick the list searched. For the kinds that do not recur, m_all is touched only after the index
// gave the entry up, which keeps the two in step.
void CalendarEventController::removeEntry(const CalendarEntry &entry)
{
    if (isRecurring(entry)) {
        removeFirst(m_all, entry);
        removeFirst(m_recurring, entry);
    } else if (isFullDay(entry)) {
        if (removeFirst(m_fullDay, entry))
            removeFirst(m_all, entry);
    } else if (isMultiDay(entry)) {
        if (removeFirst(m_multiDay, entry))
            removeFirst(m_all, entry);
    } else if (auto day = m_byDay.find(entry.date); day != m_byDay.end()) {
        if (removeFirst(*day, entry))
            removeFirst(m_all, entry);
    }
    Q_EMIT changed();
}

void CalendarEventController::clearEntries()
{
    m_all.clear();
    m_byDay.clear();
    m_multiDay.clear();
    m_fullDay.clear();
    m_recurring.clear();
    Q_EMIT changed();
}

QList<CalendarEntry> CalendarEventController::entriesOnDay(QDate day, bool includeFullDay) const
{
    // value returns an empty list for an unknown day and, unlike operator[], adds no key to the
    // hash.
    QList<CalendarEntry> out = m_byDay.value(day);
    for (const CalendarEntry &e : m_multiDay)
        if (covers(e, day))
            out.append(e);
    if (includeFullDay)
        out += fullDayEntriesOnDay(day);
    const bool j = jalali();
    // Recurring full-day entries come in through fullDayEntriesOnDay, so they are passed over here
    // to avoid showing them twice.
    for (const CalendarEntry &e : m_recurring)
        if (!isFullDay(e) && !isMultiDay(e) && occursOn(e, day, j))
            out.append(e);
    return out;
}

QList<CalendarEntry> CalendarEventController::fullDayEntriesOnDay(QDate day) const
{
    QList<CalendarEntry> out;
    for (const CalendarEntry &e : m_fullDay)
        if (covers(e, day))
            out.append(e);
    const bool j = jalali();
    for (const CalendarEntry &e : m_recurring)
        if (isFullDay(e) && occursOn(e, day, j))
            out.append(e);
    return out;
}

} // namespace kv
