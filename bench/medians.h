// A console reporter that keeps, for every benchmark, its median time per
// iteration: the "median" aggregate when the run has repetitions
// (--benchmark_repetitions=N), else the single run. Ratios printed after the
// table come from these.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "benchflags.h"

namespace bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double real = 0;  // seconds per iteration
    double cpu = 0;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations <= 0) continue;
      bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      if (!median && !single) continue;
      double n = static_cast<double>(r.iterations);
      m_times[r.run_name.str()] = Times{r.real_accumulated_time / n, r.cpu_accumulated_time / n};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median of the named benchmark (its name without "_median"); null
  // when it did not run or failed.
  const Times* find(const std::string& name) const {
    auto it = m_times.find(name);
    return it == m_times.end() ? nullptr : &it->second;
  }

  // Prints "label: a / b = ratio" of the two benchmarks' median real times
  // when both ran, then the goal when one is given; returns whether it
  // printed.
  bool printRatio(const char* label, const std::string& a, const std::string& b, const char* goal = nullptr) const {
    const Times* ta = find(a);
    const Times* tb = find(b);
    if (!ta || !tb || tb->real <= 0) return false;
    double larger = ta->real > tb->real ? ta->real : tb->real;
    double scale = larger >= 1e-2 ? 1e3 : (larger >= 1e-5 ? 1e6 : 1e9);
    const char* unit = scale == 1e3 ? "ms" : (scale == 1e6 ? "us" : "ns");
    std::printf("%-36s %10.3f / %10.3f %s = %6.2fx%s%s%s\n", label, ta->real * scale, tb->real * scale, unit,
                ta->real / tb->real, goal ? " (" : "", goal ? goal : "", goal ? ")" : "");
    return true;
  }

  const std::map<std::string, Times>& times() const { return m_times; }

 private:
  std::map<std::string, Times> m_times;
};

// Runs the benchmarks with the reporter; false when the arguments are bad.
inline bool runWithMedians(int& argc, char** argv, MedianReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}

}  // namespace bench
