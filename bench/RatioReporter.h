#pragma once

// A console reporter that also remembers the CPU time per iteration of every benchmark, so
// that a benchmark's main can print speed ratios between pairs of benchmarks whose names
// differ in one word (e.g. "BM_Index_..." against "BM_Direct_..."). CPU time, because on a
// shared machine the wall time also counts the time other processes held the core.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace lumar::bench {

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour only on a terminal: a reporter passed in explicitly does not see --benchmark_color.
  TRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const std::string name = run.benchmark_name();
      if (!FSeconds.count(name)) FOrder.push_back(name);
      FSeconds[name] = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      FLabels[name] = run.report_label;
    }
  }

  // For every benchmark whose name contains Fast, the one with Fast replaced by Slow: prints
  // both times and Slow/Fast. Returns the ratios in the order the benchmarks ran.
  std::vector<double> PrintRatios(const std::string& Slow, const std::string& Fast, const char* Title) const {
    std::vector<double> ratios;
    bool header = false;
    for (const std::string& name : FOrder) {
      const double fast = FSeconds.at(name);
      const auto at = name.find(Fast);
      if (at == std::string::npos) continue;
      std::string other = name;
      other.replace(at, Fast.size(), Slow);
      const auto it = FSeconds.find(other);
      if (it == FSeconds.end() || fast <= 0) continue;
      if (!header) {
        std::printf("\n%s\n%-48s %14s %14s %10s  %s\n", Title, "benchmark", (Fast + " cpu us").c_str(),
                    (Slow + " cpu us").c_str(), "ratio", "label");
        header = true;
      }
      const double ratio = it->second / fast;
      ratios.push_back(ratio);
      std::printf("%-48s %14.3f %14.3f %10.1f  %s\n", name.c_str(), fast * 1e6, it->second * 1e6, ratio,
                  FLabels.at(name).c_str());
    }
    std::fflush(stdout);
    return ratios;
  }

 private:
  std::vector<std::string> FOrder;
  std::map<std::string, double> FSeconds;
  std::map<std::string, std::string> FLabels;
};

}  // namespace lumar::bench
