/*
 * Turns an optional calendar entry into a form's opening values; without one, only the intervals
 * and today's week day differ from the defaults.
 */
#include "widgets/event_form_values.h"

using namespace Qt::StringLiterals;

namespace kv {

EventFormValues openEventForm(const std::optional<CalendarEntryView> &entry, const QDate &today)
{
    EventFormValues form;
    form.dailyInterval = form.weeklyInterval = form.monthlyInterval = u"1"_s;
    if (!entry) {
        // Sunday, 7, lands at index 6; today must be valid, since an invalid date counts as 0.
        form.weekdays[today.dayOfWeek() - 1] = true; // Qt counts Monday as 1
        return form;
    }
    form.startDate = form.endDate = entry->date;
    form.colour = entry->colour;
    if (entry->startTime)
        form.startTime = entry->startTime;
    if (entry->endTime)
        form.endTime = entry->endTime;
    form.title = entry->title;
    form.description = entry->description.value_or(QString());
    form.repeat = entry->recurrence.frequency;
    form.recurrenceEnd = RecurrenceEnd::never;
    form.recurrenceEndDate = entry->recurrence.endDate.value_or(form.startDate);
    // All three fields get the same interval, whichever frequency is set.
    form.dailyInterval = form.weeklyInterval = form.monthlyInterval
        = QString::number(entry->recurrence.interval);
    // Days outside 0 to 6 are dropped; duplicates change nothing.
    for (int day : entry->recurrence.weekdays) {
        if (day >= 0 && day < 7)
            form.weekdays[size_t(day)] = true;
    }
    return form;
}

} // namespace kv
