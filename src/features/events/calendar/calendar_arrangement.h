#pragma once

// Places the timed entries of one day column side by side where their times overlap.

#include "features/events/calendar/calendar_entries.h"

namespace kv {

struct ArrangedEventBox
{
    double top = 0; // from the column's top
    double bottom = 0; // from the column's bottom
    double left = 0;
    double right = 0; // from the column's right edge
    QList<CalendarEntry> entries;
    DateTime startTime;
    DateTime endTime;
};

// The boxes in drawing order (a box's index is what a tap on it reports). Entries without
// both times, and those whose end is not after the start (but for an end at 00:00, the end of
// the day), are left out.
QList<ArrangedEventBox> arrangeDayColumn(const QList<CalendarEntry> &entries, double height,
                                         double width, double pixelsPerMinute, int firstHour = 0);

} // namespace kv
