// A console reporter that also keeps the wall-clock time per iteration of
// every repetition, so that a benchmark program can print the medians of two
// benchmarks side by side and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations <= 0) continue;
      std::string name = r.benchmark_name();
      times[name.substr(0, name.find('/'))].push_back(r.real_accumulated_time / static_cast<double>(r.iterations));
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Seconds; 0 when the benchmark did not run.
  double median(const char* name) {
    std::vector<double>& t = times[name];
    if (t.empty()) return 0.0;
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> times;
};
