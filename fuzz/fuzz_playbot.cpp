// The player bot steered by the fuzzer: the input's bytes are the bot's
// choices (what to click, drag or press, how long to wait, when to quit or
// kill the game), two bytes a choice, until they run out or 300 steps are
// played. The game runs over the sample case's packs beside the program on
// the fake platform; every violation of the bot's checks (an exception, an
// empty mode stack, a frame of more than a second of processor time, a saved
// file that does not read back, a location that fails after a restart,
// progress the player reached and lost, a damaged record in the log) is
// printed and ends the run as a crash. Kills stay in process (no child
// processes under the fuzzer) and the finisher is left to the bot's own runs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "playbot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  playbot::Options options;
  options.gameDir = HM_GAME_DIR;
  options.steps = 300;
  // More restarts than in long runs: the fuzzer's runs are short.
  options.restartRate = 20;
  options.childKills = false;
  options.finish = false;
  playbot::ByteChooser chooser(data, size);
  playbot::Bot bot(chooser, options);
  const std::string violation = bot.run();
  if (!violation.empty()) {
    std::fprintf(stderr, "%s", violation.c_str());
    std::abort();
  }
  return 0;
}
