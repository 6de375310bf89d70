// Speed of the player bot: the game over the sample case's packs on the fake
// platform, played by the bot for a fixed number of steps from a fixed seed
// (its checks and kills included, the finisher after the run left out).
// Prints the game's seconds played per wall-clock second and the steps per
// second (medians of the repetitions) with the goal: at least 10 times real
// time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "benchflags.h"
#include "playbot.h"

namespace {

constexpr long kSteps = 400;
std::vector<double> g_speeds, g_cpuSpeeds, g_steps;

// The processor time of this process and of the child processes it has
// waited for (the bot's killed games).
double processSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  rusage children;
  getrusage(RUSAGE_CHILDREN, &children);
  const auto seconds = [](const timeval& v) { return static_cast<double>(v.tv_sec) + v.tv_usec * 1e-6; };
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9 + seconds(children.ru_utime) +
         seconds(children.ru_stime);
}

void BM_Playbot(benchmark::State& state) {
  for (auto _ : state) {
    playbot::Options options;
    options.gameDir = HM_GAME_DIR;
    options.seed = 7;
    options.steps = kSteps;
    options.finish = false;
    // The progress checks run and count what they find; the measure goes on.
    options.tolerate = {"ledger", "damaged-record", "finisher"};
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
    g_steps.push_back(static_cast<double>(s.steps) / s.wallSeconds);
    state.counters["steps_per_s"] = g_steps.back();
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
  std::sort(g_steps.begin(), g_steps.end());
  std::printf("\nplaybot: %.1f game seconds per wall second (goal: at least 10), %.1f per second of processor time, "
              "%.1f steps per wall second, medians of %zu runs of %ld steps\n",
              g_speeds[g_speeds.size() / 2], g_cpuSpeeds[g_cpuSpeeds.size() / 2], g_steps[g_steps.size() / 2],
              g_speeds.size(), kSteps);
  return 0;
}
