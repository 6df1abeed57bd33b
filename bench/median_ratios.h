// The console report, then the ratio of each benchmark to its raw floor, taken from the medians
// of their repetitions. Every benchmark program prints its ratios through this one reporter.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kv::bench {

// A run is named by its benchmark's name and arguments ("products/read/10000", "sync/ours/1000",
// "BM_GridFirstPaint/100000"), without the "name:value" parts that repetitions and fixed
// iteration counts add. A pair {ours, floor} matches every run with a part `ours` in its name
// to the run of the same name with that part replaced by `floor`: {"read", "parse"} pairs
// "products/read/10000" with "products/parse/10000", {"BM_Grid", "BM_Bare"} "BM_Grid/10" with
// "BM_Bare/10".
//
// Under --benchmark_repetitions=N the medians are those of the N repetitions, with or without
// --benchmark_report_aggregates_only; without it the one run is used. Both real time and CPU
// time are shown: CPU time is the honest figure for work that only computes on a machine shared
// with others, real time for work that waits on the disk, the network or a child. A benchmark
// whose work runs in a child process reports that CPU time as the counter "process_cpu", in
// seconds per iteration.
//
// A benchmark that times its own work and its floor in turns, within one loop, reports the two
// as the counters "turn_ours" and "turn_floor" (seconds per iteration); the ratio of their
// medians is printed after the pairs. On a machine whose speed swings from second to second,
// two benchmarks run one after the other meet different swings; turns meet the same.
class MedianRatios : public benchmark::ConsoleReporter
{
public:
    using Pair = std::pair<std::string, std::string>; // ours, floor

    MedianRatios(std::initializer_list<Pair> pairs)
        : m_pairs(pairs)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = runName(run);
            m_units[name] = run.time_unit;
            m_repetitions[name] = run.repetitions;
            Times times {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (const auto cpu = run.counters.find("process_cpu"); cpu != run.counters.end())
                times.cpu = cpu->second.value * unitsPerSecond(run.time_unit);
            if (run.run_type == Run::RT_Iteration) {
                m_samples[name].push_back(times);
                const auto ours = run.counters.find("turn_ours");
                const auto floor = run.counters.find("turn_floor");
                if (ours != run.counters.end() && floor != run.counters.end())
                    m_turns[name].push_back({ours->second.value, floor->second.value});
            } else if (run.aggregate_name == "median") {
                m_medians[name] = times;
                // Only the aggregates are reported: the medians of the counters stand in.
                const auto ours = run.counters.find("turn_ours");
                const auto floor = run.counters.find("turn_floor");
                if (ours != run.counters.end() && floor != run.counters.end())
                    m_turnMedians[name] = {ours->second.value, floor->second.value};
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto &[ours, floor] : m_pairs) {
            bool first = true;
            for (const auto &[name, unit] : m_units) {
                const std::string other = replacedPart(name, ours, floor);
                if (other.empty() || !m_units.count(other))
                    continue;
                const Times a = medianOf(name), b = medianOf(other);
                if (b.real <= 0 || b.cpu <= 0)
                    continue;
                if (first)
                    std::printf("\nmedians of %lld repetition(s), %s against %s (real time; CPU "
                                "time):\n",
                                static_cast<long long>(m_repetitions[name]), ours.c_str(),
                                floor.c_str());
                first = false;
                const char *u = benchmark::GetTimeUnitString(unit);
                std::printf("  %-34s %11.3f / %11.3f %s = %6.2fx;  %11.3f / %11.3f %s = %6.2fx\n",
                            name.c_str(), a.real, b.real, u, a.real / b.real, a.cpu, b.cpu, u,
                            a.cpu / b.cpu);
            }
        }
        bool first = true;
        for (const auto &[name, unit] : m_units) {
            std::pair<double, double> turn;
            if (const auto it = m_turns.find(name); it != m_turns.end()) {
                std::vector<double> ours, floor;
                for (const auto &[o, f] : it->second) {
                    ours.push_back(o);
                    floor.push_back(f);
                }
                turn = {median(std::move(ours)), median(std::move(floor))};
            } else if (const auto m = m_turnMedians.find(name); m != m_turnMedians.end()) {
                turn = m->second;
            }
            if (turn.second <= 0)
                continue;
            if (first)
                std::printf("\nmedians of %lld repetition(s), timed in turns with the floor "
                            "(real time):\n",
                            static_cast<long long>(m_repetitions[name]));
            first = false;
            const double scale = unitsPerSecond(unit);
            std::printf("  %-34s %11.3f / %11.3f %s = %6.2fx\n", name.c_str(), turn.first * scale,
                        turn.second * scale, benchmark::GetTimeUnitString(unit),
                        turn.first / turn.second);
        }
        std::fflush(stdout);
    }

    // "work/side/size" of a run, without the "name:value" parts.
    static std::string runName(const Run &run)
    {
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += '/' + run.run_name.args;
        return name;
    }

    // `name` with its first part `from` replaced by `to`; empty when no part is `from`.
    static std::string replacedPart(const std::string &name, const std::string &from,
                                    const std::string &to)
    {
        size_t start = 0;
        while (start <= name.size()) {
            const size_t end = std::min(name.find('/', start), name.size());
            if (name.compare(start, end - start, from) == 0 && end - start == from.size())
                return name.substr(0, start) + to + name.substr(end);
            start = end + 1;
        }
        return {};
    }

private:
    struct Times
    {
        double real = 0;
        double cpu = 0;
    };

    Times medianOf(const std::string &name) const
    {
        const auto it = m_samples.find(name);
        if (it == m_samples.end() || it->second.empty()) {
            const auto m = m_medians.find(name);
            return m == m_medians.end() ? Times {} : m->second;
        }
        std::vector<double> real, cpu;
        for (const Times &t : it->second) {
            real.push_back(t.real);
            cpu.push_back(t.cpu);
        }
        return {median(std::move(real)), median(std::move(cpu))};
    }

    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
    }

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

    std::vector<Pair> m_pairs;
    std::map<std::string, std::vector<Times>> m_samples;
    // The counters of turns, ours and the floor's, in seconds: each repetition's, or their medians.
    std::map<std::string, std::vector<std::pair<double, double>>> m_turns;
    std::map<std::string, std::pair<double, double>> m_turnMedians;
    std::map<std::string, Times> m_medians;
    std::map<std::string, benchmark::TimeUnit> m_units;
    std::map<std::string, benchmark::IterationCount> m_repetitions;
};

} // namespace kv::bench
