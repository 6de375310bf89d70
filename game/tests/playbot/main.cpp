// hm_playbot: plays the sample case with seeded random input and checks the
// game's health after every step.
//   hm_playbot --seed N (--steps M | --minutes M) [--game-dir DIR] [--report K] [--trace]
// Exit 0 when the play ended without a violation, 1 after one (the report
// names the seed, the step and the inputs that led there), 2 on bad usage.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "playbot.h"

namespace {

// A crash ends the run with the bot's report, then as it would have.
void onCrash(int code) {
  playbot::Bot::printCrashReport(code == SIGSEGV ? "SIGSEGV" : code == SIGBUS ? "SIGBUS" : "SIGFPE/SIGILL");
  signal(code, SIG_DFL);
  raise(code);
}

}  // namespace

int main(int argc, char** argv) {
  playbot::Options options;
  options.gameDir = HM_GAME_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--trace") {
      options.trace = true;
      continue;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) {
      std::fprintf(stderr, "%s needs a value\n", arg.c_str());
      return 2;
    }
    if (arg == "--seed")
      options.seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    else if (arg == "--steps")
      options.steps = std::strtol(value, nullptr, 10);
    else if (arg == "--minutes")
      options.minutes = std::strtod(value, nullptr);
    else if (arg == "--game-dir")
      options.gameDir = value;
    else if (arg == "--report")
      options.reportEvery = std::strtol(value, nullptr, 10);
    else {
      std::fprintf(stderr, "usage: hm_playbot --seed N (--steps M | --minutes M) [--game-dir DIR] [--report K] [--trace]\n");
      return 2;
    }
    ++i;
  }
  if (options.steps <= 0 && options.minutes <= 0) {
    std::fprintf(stderr, "give --steps or --minutes\n");
    return 2;
  }
  // The sanitizers keep their own handlers.
#if !defined(__SANITIZE_ADDRESS__)
  for (int code : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) signal(code, onCrash);
#endif
  playbot::SeededChooser chooser(options.seed);
  playbot::Bot bot(chooser, options);
  const std::string violation = bot.run();
  std::printf("%s\n", bot.summary().c_str());
  std::printf("%s\n", bot.reached().c_str());
  if (!violation.empty()) {
    std::fprintf(stderr, "%s", violation.c_str());
    return 1;
  }
  return 0;
}
