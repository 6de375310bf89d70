// A console reporter that also keeps the wall-clock time per iteration of
// every plain run, so that a benchmark's summary can use the median of its
// repetitions (the machine may be busy).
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
      name = name.substr(0, name.find('/'));
      times[name].push_back(r.real_accumulated_time / static_cast<double>(r.iterations));
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Seconds per iteration by benchmark name (without its "/..." suffixes).
  std::map<std::string, double> medians() {
    std::map<std::string, double> m;
    for (auto& [name, t] : times) {
      std::sort(t.begin(), t.end());
      m[name] = t[t.size() / 2];
    }
    return m;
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

// Runs the benchmarks the command line selects and fills medians with the
// median seconds per iteration by name; false after unknown arguments.
inline bool runWithMedians(int& argc, char** argv, std::map<std::string, double>& medians) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  medians = reporter.medians();
  return true;
}
