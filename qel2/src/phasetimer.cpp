/*
 * Adds up the time spent in named phases, counting for each phase only the time when no inner
 * timer runs. Timers form a chain through the innermost one and must end in reverse order of their
 * start, as scoped locals do. The chain and totals are shared without a lock, so timers belong on
 * one thread.
 */
#include "qel2/phasetimer.h"

#include <cstring>

namespace Qel {

namespace {

struct PhaseTotal {
  const char* name;
  double ms;
};

std::vector<PhaseTotal>& phaseTotals() {
  static std::vector<PhaseTotal> totals;
  return totals;
}

PhaseTimer* s_pInnermost = nullptr;

}  // namespace

PhaseTimer::PhaseTimer(const char* phase) : m_phase(phase), m_start(Clock::now()), m_pOuter(s_pInnermost) {
  // The outer phase stops counting while this one runs.
  if (m_pOuter) m_pOuter->credit(m_start);
  s_pInnermost = this;
}

PhaseTimer::~PhaseTimer() {
  const Clock::time_point now = Clock::now();
  credit(now);
  s_pInnermost = m_pOuter;
  // Restarts the outer clock: an outer phase of 10 ms around an inner one of 4 ms is credited 6.
  if (m_pOuter) m_pOuter->m_start = now;
}

void PhaseTimer::credit(Clock::time_point now) {
  const double ms = std::chrono::duration<double, std::milli>(now - m_start).count();
  m_start = now;
  for (PhaseTotal& total : phaseTotals())
    if (total.name == m_phase || std::strcmp(total.name, m_phase) == 0) {
      total.ms += ms;
      return;
    }
  // Only the name's pointer is stored, so the text must outlive the totals; a string literal does.
  phaseTotals().push_back({m_phase, ms});
}

std::vector<std::pair<std::string, double>> PhaseTimer::totals() {
  std::vector<std::pair<std::string, double>> out;
  for (const PhaseTotal& total : phaseTotals()) out.emplace_back(total.name, total.ms);
  return out;
}

void PhaseTimer::reset() { phaseTotals().clear(); }

}  // namespace Qel
