// Speed of the player bot: the game over the sample case's packs on the fake
// platform, played by the bot for a fixed number of steps from a fixed seed.
// Prints the game's seconds played per wall-clock second (medians of the
// repetitions) with the goal: at least 10 times real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "benchflags.h"
#include "playbot.h"

namespace {

constexpr long kSteps = 400;
std::vector<double> g_speeds, g_cpuSpeeds;

double processSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Playbot(benchmark::State& state) {
  for (auto _ : state) {
    playbot::Options options;
    options.gameDir = HM_GAME_DIR;
    options.seed = 7;
    options.steps = kSteps;
    playbot::SeededChooser chooser(options.seed);
    playbot::Bot bot(chooser, options);
    const double cpu = processSeconds();
    const std::string violation = bot.run();
    const double cpuSpent = processSeconds() - cpu;
    if (!violation.empty()) {
      state.SkipWithError(violation.c_str());
      return;
    }
    const playbot::Stats& s = bot.stats();
    g_speeds.push_back(s.gameSeconds / s.wallSeconds);
    state.counters["game_s"] = s.gameSeconds;
    state.counters["speed"] = g_speeds.back();
    // Per second of processor time: what a core of its own would give.
    g_cpuSpeeds.push_back(s.gameSeconds / cpuSpent);
    state.counters["cpu_speed"] = g_cpuSpeeds.back();
    state.counters["frames"] = static_cast<double>(s.frames);
  }
}
BENCHMARK(BM_Playbot)->Name("player bot, 400 steps")->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  bench::DefaultFlags defaults(argc, argv, 3);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_speeds.empty()) return 1;
  std::sort(g_speeds.begin(), g_speeds.end());
  std::sort(g_cpuSpeeds.begin(), g_cpuSpeeds.end());
  std::printf("\nplaybot: %.1f game seconds per wall second (goal: at least 10), %.1f per second of processor time, "
              "medians of %zu runs of %ld steps\n",
              g_speeds[g_speeds.size() / 2], g_cpuSpeeds[g_cpuSpeeds.size() / 2], g_speeds.size(), kSteps);
  return 0;
}
