/*
 * Gathers the times of finished benchmark runs and prints, at the end, how many times as long each
 * benchmark takes as its floor. ReportRuns sorts incoming runs into single samples and ready
 * medians, both kept under function name and arguments; Finalize then looks up each pair with
 * equal arguments and divides. A benchmark and its floor must therefore be registered with the
 * same arguments, and in the same time unit, because the figures are divided as they stand.
 */
#pragma once

// The console report, then for each pair of benchmarks (the project's, its raw floor) the
// ratio of their medians, in real and in CPU time, argument by argument. Under
// --benchmark_repetitions=N the medians are those of the N repetitions (with or without
// --benchmark_report_aggregates_only); without it the one run is used.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kv::bench {

class MedianRatioReporter : public benchmark::ConsoleReporter
{
public:
    using Pair = std::pair<std::string, std::string>; // benchmark, its floor

    MedianRatioReporter(std::initializer_list<Pair> pairs)
        : m_pairs(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // A run that ended in an error has no usable time and would distort the median.
            if (run.error_occurred)
                continue;
            // Arguments stay text: BM_Grid/10 becomes {"BM_Grid", "10"}, and a benchmark without
            // arguments has an empty second part.
            const Key key {run.run_name.function_name, run.run_name.args};
            m_units[key.first] = benchmark::GetTimeUnitString(run.time_unit);
            Times times {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            // Work done in a child process reports its CPU time as this counter, in seconds.
            if (const auto cpu = run.counters.find("process_cpu"); cpu != run.counters.end())
                times.cpu = cpu->second.value * unitsPerSecond(run.time_unit);
            // Repetitions pile up as samples. Of the aggregates only the median is kept; mean and
            // deviation fall through both branches.
            if (run.run_type == Run::RT_Iteration)
                m_samples[key].push_back(times);
            else if (run.aggregate_name == "median")
                m_medians[key] = times;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::FILE *out = stdout;
        std::fprintf(out, "\nmedians, benchmark / floor (real time; CPU time):\n");
        for (const auto &[mine, floor] : m_pairs) {
            // Keys come in text order, so the arguments 10000 are printed before 500.
            for (const Key &key : keys()) {
                if (key.first != mine)
                    continue;
                const Key other {floor, key.second};
                const Times a = medianOf(key), b = medianOf(other);
                // A floor that did not run comes back from medianOf as zeros; its line is left
                // out, which also avoids dividing by zero.
                if (b.real <= 0 || b.cpu <= 0)
                    continue;
                const char *unit = m_units[mine].c_str();
                std::fprintf(out, "  %s/%s: %.3f / %.3f %s = %.2fx; %.3f / %.3f %s = %.2fx\n",
                             mine.c_str(), key.second.c_str(), a.real, b.real, unit,
                             a.real / b.real, a.cpu, b.cpu, unit, a.cpu / b.cpu);
            }
        }
        std::fflush(out);
    }

private:
    using Key = std::pair<std::string, std::string>; // function, arguments
    struct Times
    {
        double real = 0;
        double cpu = 0;
    };

    // When both the repetitions and their median were reported, a key is in both maps; the check
    // lets it through once, so no line is printed twice.
    std::vector<Key> keys() const
    {
        std::vector<Key> all;
        for (const auto &entry : m_medians)
            all.push_back(entry.first);
        for (const auto &entry : m_samples) {
            if (!m_medians.count(entry.first))
                all.push_back(entry.first);
        }
        return all;
    }

    // The library's own median wins; otherwise it is worked out from the samples, where a single
    // run is its own median.
    Times medianOf(const Key &key) const
    {
        if (const auto it = m_medians.find(key); it != m_medians.end())
            return it->second;
        const auto it = m_samples.find(key);
        if (it == m_samples.end())
            return {};
        std::vector<double> real, cpu;
        for (const Times &t : it->second) {
            real.push_back(t.real);
            cpu.push_back(t.cpu);
        }
        // Real and CPU times are sorted apart, so the two medians may stem from different
        // repetitions.
        return {median(real), median(cpu)};
    }

    // Turns seconds into the run's unit: 0.25 s x 1e3 = 250 ms. Nanoseconds are the default case.
    static double unitsPerSecond(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond:
            return 1;
        case benchmark::kMillisecond:
            return 1e3;
        case benchmark::kMicrosecond:
            return 1e6;
        default:
            return 1e9;
        }
    }

    // Takes a copy because it sorts. An even count gives the mean of the middle two: 1, 2, 4, 9
    // gives 3.
    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
    }

    std::vector<Pair> m_pairs;
    std::map<Key, std::vector<Times>> m_samples;
    std::map<Key, Times> m_medians;
    // Kept by function name alone, so one unit stands for all arguments of a benchmark.
    std::map<std::string, std::string> m_units;
};

} // namespace kv::bench
