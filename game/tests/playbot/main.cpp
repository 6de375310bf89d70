// hm_playbot: plays the sample case with seeded random input, checks the
// game's health after every step and the progress the player reached after
// every restart, then has the finisher play the saved game to the case's end.
//   hm_playbot --seed N (--steps M | --minutes M) [--game-dir DIR] [--overlay DIR] [--report K]
//              [--tolerate CHECK,...] [--no-child-kills] [--no-finish] [--totals] [--log FILE] [--trace]
//   hm_playbot --follow-hints --seed N [--game-dir DIR] [--log FILE] [--trace]
// Exit 0 when the play ended without a violation, 1 after one (the report
// names the seed, the step and the inputs that led there), 2 on bad usage.
// With --follow-hints a new player plays by Hint alone (hintfollower.h):
// exit 0 only when the case ended by that play, 1 when it got stuck.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "hintfollower.h"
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
  bool totals = false;
  bool follow = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--trace" || arg == "--no-child-kills" || arg == "--no-finish" || arg == "--totals" ||
        arg == "--follow-hints") {
      if (arg == "--follow-hints") follow = true;
      if (arg == "--trace") options.trace = true;
      if (arg == "--no-child-kills") options.childKills = false;
      if (arg == "--no-finish") options.finish = false;
      if (arg == "--totals") totals = true;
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
    else if (arg == "--overlay")
      options.overlay = std::filesystem::absolute(value).string();
    else if (arg == "--log")
      options.logPath = std::filesystem::absolute(value).string();
    else if (arg == "--report")
      options.reportEvery = std::strtol(value, nullptr, 10);
    else if (arg == "--tolerate") {
      std::string list = value;
      for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string check = list.substr(start, end - start);
        if (check != "ledger" && check != "damaged-record" && check != "finisher") {
          std::fprintf(stderr, "--tolerate takes ledger, damaged-record and finisher, not '%s'\n", check.c_str());
          return 2;
        }
        options.tolerate.insert(check);
        start = end + 1;
      }
    } else {
      std::fprintf(stderr,
                   "usage: hm_playbot --seed N (--steps M | --minutes M) [--game-dir DIR] [--overlay DIR] [--report K]\n"
                   "                  [--tolerate CHECK,...] [--no-child-kills] [--no-finish] [--totals] [--log FILE] [--trace]\n"
                   "       hm_playbot --follow-hints --seed N [--game-dir DIR] [--log FILE] [--trace]\n");
      return 2;
    }
    ++i;
  }
  if (follow) {
    playbot::FollowOptions followOptions;
    followOptions.gameDir = options.gameDir;
    followOptions.seed = options.seed;
    followOptions.logPath = options.logPath;
    followOptions.trace = options.trace;
    const playbot::FollowResult result = playbot::HintFollower(followOptions).run();
    std::printf("%s\n", result.summary(options.seed).c_str());
    if (!result.totals.caseEnded) {
      std::fprintf(stderr, "%s\n", result.stuck.c_str());
      return 1;
    }
    return 0;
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
  if (totals) std::printf("%s violations=%d\n", bot.totals().c_str(), violation.empty() ? 0 : 1);
  if (!violation.empty()) {
    std::fprintf(stderr, "%s", violation.c_str());
    return 1;
  }
  return 0;
}
