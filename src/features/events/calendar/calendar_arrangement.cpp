/*
 * Lays out one day's calendar entries so that overlapping ones can stand side by side. Entries
 * with a usable time span are gathered into overlapping groups, each larger group yields a chain
 * of entries for its first column, and what remains is grouped and split again to the right of it.
 * The nested result is then turned into boxes, each level using the width its parent left over.
 * The steps after the first grouping read the times unchecked, so entries must pass through it
 * first.
 */
#include "features/events/calendar/calendar_arrangement.h"

#include <algorithm>

namespace kv {

namespace {

constexpr int dayMinutes = 1440;

struct Span
{
    int start = 0;
    int end = 0;
};

// The drawable span of an entry: an end at 00:00 is the end of the day.
std::optional<Span> spanOf(const CalendarEntry &e)
{
    if (!e.startTime || !e.endTime)
        return std::nullopt;
    const int s = minutesOfDay(*e.startTime);
    int end = minutesOfDay(*e.endTime);
    // So 09:00 to 00:00 becomes 540 to 1440, while 00:00 to 00:00 and 22:00 to 01:00 fail the next
    // test and are not drawn.
    if (end == 0 && s > 0)
        end = dayMinutes;
    if (end <= s)
        return std::nullopt;
    return Span {s, end};
}

struct MergedGroup
{
    QList<CalendarEntry> entries;
    Span span;
};

struct SideColumnGroup
{
    int columnCount = 1;
    QList<CalendarEntry> chain;
    QList<SideColumnGroup> further;
};

// Groups of overlapping entries; a grown group is not merged with another afterwards.
QList<MergedGroup> mergeOverlapping(const QList<CalendarEntry> &entries)
{
    QList<MergedGroup> groups;
    for (const CalendarEntry &e : entries) {
        const std::optional<Span> span = spanOf(e);
        if (!span)
            continue;
        auto hit = std::find_if(groups.begin(), groups.end(), [&](const MergedGroup &g) {
            // The strict comparisons keep touching entries apart: 10:00-11:00 and 11:00-12:00 do
            // not overlap. The first group that fits is taken, so the order of the entries can
            // change the groups.
            return span->start < g.span.end && g.span.start < span->end;
        });
        if (hit == groups.end()) {
            groups.append({{e}, *span});
            continue;
        }
        hit->entries.append(e);
        hit->span = {std::min(hit->span.start, span->start), std::max(hit->span.end, span->end)};
    }
    return groups;
}

// The end minute with 00:00 as 0, as the chain compares it.
int plainEnd(const CalendarEntry &e)
{
    return minutesOfDay(*e.endTime);
}

// The first column of a group: the longest entry (the last of equal ones), then each entry
// that follows with the smallest gap (the last of equal gaps) until the group's end.
QList<qsizetype> pickColumnChain(const QList<CalendarEntry> &entries, int groupEnd)
{
    qsizetype longest = 0;
    int longestLength = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Span s = *spanOf(entries[i]);
        if (s.end - s.start >= longestLength) {
            longestLength = s.end - s.start;
            longest = i;
        }
    }
    QList<qsizetype> chain {longest};
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (i != longest)
            candidates << i;
    // A group that ends at midnight gets the limit 0, so the loop does not run and the chain is
    // the longest entry alone.
    const int limit = groupEnd == dayMinutes ? 0 : groupEnd;
    int d = plainEnd(entries[longest]);
    while (d < limit && !candidates.isEmpty()) {
        // After 09:00-10:30 an entry at 10:00 leaves the candidates, and of two at 10:45 and 11:00
        // the first follows, with a gap of 15. Entries left out of the chain go to the further
        // columns.
        candidates.removeIf([&](qsizetype i) { return spanOf(entries[i])->start < d; });
        if (candidates.isEmpty())
            break;
        qsizetype best = -1;
        int bestGap = 0;
        for (qsizetype i : candidates) {
            const int gap = spanOf(entries[i])->start - d;
            if (best < 0 || gap <= bestGap) {
                best = i;
                bestGap = gap;
            }
        }
        chain << best;
        candidates.removeOne(best);
        d = plainEnd(entries[best]);
    }
    return chain;
}

QList<SideColumnGroup> splitIntoColumns(const QList<MergedGroup> &groups)
{
    QList<SideColumnGroup> out;
    for (const MergedGroup &g : groups) {
        if (g.entries.isEmpty())
            continue;
        if (g.entries.size() == 1) {
            out.append({1, g.entries, {}});
            continue;
        }
        const QList<qsizetype> chainAt = pickColumnChain(g.entries, g.span.end);
        SideColumnGroup side;
        QList<CalendarEntry> rest;
        for (qsizetype i : chainAt)
            side.chain << g.entries[i];
        for (qsizetype i = 0; i < g.entries.size(); ++i)
            if (!chainAt.contains(i))
                rest << g.entries[i];
        // Taking the chain out can leave entries that no longer overlap, so the rest is grouped
        // anew. The chain takes at least one entry each time, which ends the recursion.
        side.further = splitIntoColumns(mergeOverlapping(rest));
        int widest = 0;
        for (const SideColumnGroup &f : side.further)
            widest = std::max(widest, f.columnCount);
        side.columnCount = std::max(2, 1 + widest);
        out.append(side);
    }
    return out;
}

struct Placement
{
    double height, width, ppm;
    int firstMinute;
};

void placeColumns(const QList<SideColumnGroup> &items, double w, double x, const Placement &p,
                  QList<ArrangedEventBox> &out)
{
    for (const SideColumnGroup &item : items) {
        // With w 300 and 3 columns the chain gets 100, and the further groups share the 200 that
        // start at x + 100; a further group of one column fills all 200.
        const double slot = w / item.columnCount;
        for (const CalendarEntry &e : item.chain) {
            const int start = minutesOfDay(*e.startTime);
            int end = minutesOfDay(*e.endTime);
            if (end == p.firstMinute)
                end = dayMinutes;
            ArrangedEventBox box;
            box.top = (start - p.firstMinute) * p.ppm;
            // The bottom and right values are distances from the far edges, not coordinates. With
            // height 1440, 1 pixel per minute and first minute 0, 09:00-10:00 gives top 540 and
            // bottom 840, which leaves 60 for the box.
            box.bottom = p.height - (end - p.firstMinute) * p.ppm;
            box.left = x;
            box.right = p.width - (slot + x);
            box.entries = {e};
            box.startTime = *e.startTime;
            box.endTime = *e.endTime;
            out.append(box);
        }
        if (!item.further.isEmpty())
            placeColumns(item.further, std::max(0.0, w - slot), x + slot, p, out);
    }
}

} // namespace

QList<ArrangedEventBox> arrangeDayColumn(const QList<CalendarEntry> &entries, double height,
                                         double width, double pixelsPerMinute, int firstHour)
{
    QList<ArrangedEventBox> out;
    placeColumns(splitIntoColumns(mergeOverlapping(entries)), width, 0,
                 {height, width, pixelsPerMinute, firstHour * 60}, out);
    return out;
}

} // namespace kv
