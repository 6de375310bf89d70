// The fake platform on the wall clock, for benchmarks that run the game's own
// frame loop in real time.
#pragma once

#include <chrono>
#include <thread>

#include "testing/fakeplatform.h"

inline double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Its ticks are real milliseconds and its delay really sleeps; slept adds up
// the time spent in delay.
class WallClockPlatform : public FakePlatform {
 public:
  unsigned int getTicks() override { return static_cast<unsigned int>((wallSeconds() - m_start) * 1000.0); }
  void delay(unsigned int ms) override {
    const double before = wallSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    slept += wallSeconds() - before;
  }
  double slept = 0.0;

 private:
  double m_start = wallSeconds();
};
