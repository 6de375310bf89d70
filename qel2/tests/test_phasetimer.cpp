#include "qel2/phasetimer.h"

#include <gtest/gtest.h>

#include <chrono>

using Qel::PhaseTimer;

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A phase timed inside another counts for itself only: the phases add up to
// no more than the time they spanned, each is listed once in the order met,
// and a phase met again adds to its total.
TEST(PhaseTimerTest, NestedPhasesCountEachMomentOnce) {
  PhaseTimer::reset();
  const auto start = std::chrono::steady_clock::now();
  {
    PhaseTimer outer("outer");
    for (int i = 0; i < 3; ++i) {
      PhaseTimer inner("inner");
      PhaseTimer innermost("outer");
    }
  }
  const double spanned = msSince(start);
  const auto totals = PhaseTimer::totals();
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0].first, "outer");
  EXPECT_EQ(totals[1].first, "inner");
  EXPECT_GE(totals[0].second, 0.0);
  EXPECT_GE(totals[1].second, 0.0);
  EXPECT_LE(totals[0].second + totals[1].second, spanned);

  PhaseTimer::reset();
  EXPECT_TRUE(PhaseTimer::totals().empty());
}

}  // namespace
