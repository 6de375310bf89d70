// Wall time spent in named phases of the work (decoding pictures, setting
// the video mode, ...), summed over the run for the benchmarks to report.
// A timer counts while it lives; a timer started inside another counts for
// itself only, so the phases never count a moment twice. Two clock reads
// per timed call; main thread only.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace Qel {

class PhaseTimer {
 public:
  // The phase's name must live as long as the program (a literal).
  explicit PhaseTimer(const char* phase);
  ~PhaseTimer();
  PhaseTimer(const PhaseTimer&) = delete;
  PhaseTimer& operator=(const PhaseTimer&) = delete;

  // Milliseconds per phase since the last reset, in the order the phases
  // were first met.
  static std::vector<std::pair<std::string, double>> totals();
  static void reset();

 private:
  using Clock = std::chrono::steady_clock;
  void credit(Clock::time_point now);

  const char* m_phase;
  Clock::time_point m_start;
  PhaseTimer* m_pOuter;
};

}  // namespace Qel
