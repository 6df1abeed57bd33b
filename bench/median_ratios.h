// The ratios of benchmark pairs, taken from the medians of their repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kv::bench {

// Keeps the real and the CPU time per iteration of every run (all repetitions) and prints, at
// the end, each pair's ratio of medians in both. CPU time is the honest figure for work that
// only computes on a machine shared with others; real time for work that waits on the disk.
class MedianRatios : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = key(run.run_name.str());
            m_unit[name] = run.time_unit;
            const std::pair<double, double> times {run.GetAdjustedRealTime(),
                                                   run.GetAdjustedCPUTime()};
            // With the repetitions reported as aggregates only, their median stands in.
            if (run.run_type == Run::RT_Iteration)
                m_times[name].push_back(times);
            else if (run.aggregate_name == "median")
                m_medians[name] = times;
        }
    }
    // "work/side/size/..." grouped as "work/side/size", without the "name:value" parts.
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
    // The medians of real and CPU time; zeros when the run is unknown.
    std::pair<double, double> median(const std::string &name) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty()) {
            const auto m = m_medians.find(name);
            return m == m_medians.end() ? std::pair<double, double> {} : m->second;
        }
        const auto mid = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            const size_t n = v.size();
            return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        };
        std::vector<double> real, cpu;
        for (const auto &[r, c] : it->second) {
            real.push_back(r);
            cpu.push_back(c);
        }
        return {mid(real), mid(cpu)};
    }
    // Rows "work size: ours, floor, ratio" in real and CPU time for every pair
    // "work/ours/size", "work/floor/size".
    void printPairs(const char *ours, const char *floor) const
    {
        std::printf("\nmedians, %s against %s:       real time: ours, floor, ratio"
                    "          CPU time: ours, floor, ratio\n",
                    ours, floor);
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
            const auto mine = median(name);
            const auto base = median(work + "/" + floor + rest);
            if (base.first <= 0 || base.second <= 0)
                continue;
            const char *u = benchmark::GetTimeUnitString(unit);
            std::printf("  %-10s %-7s %11.3f %s %11.3f %s %6.2fx   %11.3f %s %11.3f %s %6.2fx\n",
                        work.c_str(), rest.empty() ? "" : rest.c_str() + 1, mine.first, u,
                        base.first, u, mine.first / base.first, mine.second, u, base.second, u,
                        mine.second / base.second);
        }
    }

private:
    std::map<std::string, std::vector<std::pair<double, double>>> m_times;
    std::map<std::string, std::pair<double, double>> m_medians;
    std::map<std::string, benchmark::TimeUnit> m_unit;
};

} // namespace kv::bench
