// The ratios of benchmark pairs, taken from the medians of their repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kv::bench {

// Keeps the real time per iteration of every run (all repetitions) and prints, at the end,
// each pair's ratio of medians.
class MedianRatios : public benchmark::ConsoleReporter
{
public:
    // CPU time suits work that uses one core and nothing else; real time work that waits.
    explicit MedianRatios(bool cpuTime = false)
        : m_cpuTime(cpuTime)
    {
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const double time = m_cpuTime ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            const std::string name = key(run.run_name.str());
            m_unit[name] = run.time_unit;
            // With the repetitions reported as aggregates only, their median stands in.
            if (run.run_type == Run::RT_Iteration)
                m_times[name].push_back(time);
            else if (run.aggregate_name == "median")
                m_medians[name] = time;
        }
    }
    // "work/side/size/..." grouped as "work/size" per side.
    static std::string key(const std::string &name)
    {
        std::string out;
        size_t start = 0;
        while (start <= name.size()) {
            const size_t end = std::min(name.find('/', start), name.size());
            const std::string piece = name.substr(start, end - start);
            if (piece.find(':') == std::string::npos)
                out += (out.empty() ? "" : "/") + piece;
            start = end + 1;
        }
        return out;
    }
    double median(const std::string &name) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty()) {
            const auto m = m_medians.find(name);
            return m == m_medians.end() ? 0 : m->second;
        }
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    // Rows "work size: ours, floor, ratio" for every pair "work/ours/size", "work/floor/size".
    void printPairs(const char *ours, const char *floor) const
    {
        std::printf("\nmedians of %s time (%s against %s):\n", m_cpuTime ? "CPU" : "real", ours,
                    floor);
        for (const auto &[name, unit] : m_unit) {
            const size_t a = name.find('/');
            if (a == std::string::npos)
                continue;
            const size_t b = name.find('/', a + 1);
            const std::string work = name.substr(0, a);
            const std::string side = name.substr(a + 1, b == std::string::npos ? b : b - a - 1);
            const std::string rest = b == std::string::npos ? "" : name.substr(b);
            if (side != ours)
                continue;
            const double mine = median(name);
            const double base = median(work + "/" + floor + rest);
            if (base <= 0)
                continue;
            const char *u = benchmark::GetTimeUnitString(unit);
            std::printf("  %-22s %-8s %12.3f %s  %12.3f %s  %6.2fx\n", work.c_str(),
                        rest.empty() ? "" : rest.c_str() + 1, mine, u, base, u, mine / base);
        }
    }

private:
    bool m_cpuTime;
    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, double> m_medians;
    std::map<std::string, benchmark::TimeUnit> m_unit;
};

} // namespace kv::bench
