#pragma once

// What the benchmarks that print ratios share: the "min" statistic over repetitions, and a
// console reporter that keeps each benchmark's CPU time per iteration, the fastest of the
// repetitions where there are several (the one the shared machine disturbed least).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zeadc::bench {

inline double fastest(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

class FastestTimesReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                times_[name] = run.GetAdjustedCPUTime();
                fastest_[name] = true;
            } else if (run.run_type == Run::RT_Iteration && !fastest_[name]) {
                times_[name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

  protected:
    // By benchmark name ("Name/arg"), in the unit the console shows.
    const std::map<std::string, double>& times() const { return times_; }

    // The "figure NAME VALUE" lines that bench/against-base.sh sets side by side.
    static void printFigures(const std::vector<std::pair<std::string, double>>& figures) {
        std::printf("\n");
        for (const auto& [name, value] : figures)
            std::printf("figure %s %.3f\n", name.c_str(), value);
    }

  private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> fastest_;
};

}  // namespace zeadc::bench
