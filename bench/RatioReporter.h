#pragma once
// Every benchmark program prints its checked ratios after the timings, as
// "ratio: <what> = <value>"; this reporter keeps the times it needs for that.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace clb::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            real_[r.benchmark_name()] = r.GetAdjustedRealTime();
            cpu_[r.benchmark_name()] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Names may carry their options ("BM_x/min_time:2.000").
    double real(const std::string& name) const { return find(real_, name); }
    double cpu(const std::string& name) const { return find(cpu_, name); }

    // Prints a / b in real time; with withCpu also in CPU time, since other
    // work on a shared machine inflates real time unevenly.
    void printRatio(const char* what, const std::string& a, const std::string& b, bool withCpu = false) const
    {
        if (const double d = real(b); d > 0)
            std::printf(withCpu ? "ratio: %s, real time = %.2f\n" : "ratio: %s = %.2f\n", what, real(a) / d);
        if (withCpu)
            if (const double d = cpu(b); d > 0)
                std::printf("ratio: %s, cpu time = %.2f\n", what, cpu(a) / d);
    }

private:
    static double find(const std::map<std::string, double>& m, const std::string& name)
    {
        for (const auto& [k, v] : m)
            if (k == name || k.rfind(name + "/", 0) == 0)
                return v;
        return 0.0;
    }
    std::map<std::string, double> real_, cpu_;
};

} // namespace clb::bench
