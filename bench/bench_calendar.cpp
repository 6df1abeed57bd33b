// A month page's 42 day queries over 500 single-day, 200 multi-day and 200 repeating entries,
// beside the floor: a plain loop that applies the same day tests to every entry for each of
// the 42 days. The store indexes single-day entries by day and keeps its lists sorted; the
// report ends with the ratio of the medians.

#include "features/events/calendar/calendar_conversion.h"
#include "features/events/calendar/calendar_dates.h"

#include "median_ratios.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

const QDate pageDate(2025, 1, 1);

QList<CalendarEntry> sampleEntries()
{
    QRandomGenerator random(7);
    QList<CalendarEntry> out;
    const auto make = [&](int n, int kind) {
        for (int i = 0; i < n; ++i) {
            CalendarEntry e;
            e.date = pageDate.addDays(int(random.bounded(40)) - 5);
            const int h = int(random.bounded(22));
            e.startTime = DateTime(e.date, h * 3'600'000'000LL);
            e.endTime = DateTime(e.date, (h + 1) * 3'600'000'000LL);
            e.title = u"entry %1 %2"_s.arg(kind).arg(i);
            e.color = defaultEventColor();
            e.recurrenceSettings.startDate = *e.startTime;
            if (kind == 1)
                e.endDate = e.date.addDays(1 + int(random.bounded(5)));
            if (kind == 2) {
                const int f = i % 3;
                e.recurrenceSettings.frequency = f == 0 ? RepeatFrequency::daily
                    : f == 1                            ? RepeatFrequency::weekly
                                                        : RepeatFrequency::monthly;
                e.recurrenceSettings.repeatStep = i % 4;
                e.recurrenceSettings.weekdays = {i % 7, (i + 3) % 7};
            }
            out << e;
        }
    };
    make(500, 0);
    make(200, 1);
    make(200, 2);
    return out;
}

void store(benchmark::State &state)
{
    CalendarEventController controller;
    controller.addEntries(sampleEntries());
    const QList<QDate> days = monthPageDates(pageDate, false);
    for (auto _ : state) {
        qsizetype shown = 0;
        for (const QDate &d : days)
            shown += controller.entriesOnDay(d).size();
        benchmark::DoNotOptimize(shown);
    }
}

void floor(benchmark::State &state)
{
    const QList<CalendarEntry> entries = sampleEntries();
    const QList<QDate> days = monthPageDates(pageDate, false);
    for (auto _ : state) {
        qsizetype shown = 0;
        for (const QDate &d : days) {
            for (const CalendarEntry &e : entries) {
                const QDate last = e.endDate.value_or(e.date);
                const bool listed = isRecurring(e) ? !isMultiDay(e) && occursOn(e, d, false)
                                                   : d >= e.date && d <= last;
                shown += listed ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(shown);
    }
}

} // namespace

BENCHMARK(floor)->Name("monthPage/floor")->Unit(benchmark::kMicrosecond);
BENCHMARK(store)->Name("monthPage/store")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    kv::bench::MedianRatios reporter({{"store", "floor"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
