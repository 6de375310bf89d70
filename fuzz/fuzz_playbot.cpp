// The player bot steered by the fuzzer: the input's first byte chooses where
// the game starts (a new player, or a point of the case saved as the bot's
// later starts write it: every location open, all done but the back room,
// the ending next), the rest are the bot's choices (what to click, drag or
// press, how long to wait, when to quit or kill the game), two bytes a
// choice, until they run out or 300 steps are played. The game runs over the sample case's packs beside the program on
// the fake platform; every violation of the bot's checks (an exception, an
// empty mode stack, a frame of more than a second of processor time, a saved
// file that does not read back, a location that fails after a restart,
// progress the player reached and lost, a damaged record in the log) is
// printed and ends the run as a crash. Kills stay in process (no child
// processes under the fuzzer) and the finisher is left to the bot's own runs.
// Frames are 50 ms of game time at least (the game's longest update): a wait
// plays the same game time in fewer frames. The game's pictures are decoded
// once for the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/gameapp.h"
#include "platform/surface.h"
#include "playbot.h"
#include "qel2/error.h"

// The game's pictures, freed at every restart, pass through a smaller
// quarantine much faster. Each allocation keeps two frames of its stack,
// not thirty: recording them was a quarter of the run. Replay a finding with
// ASAN_OPTIONS=malloc_context_size=30 for whole stacks.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=2"; }

namespace {

// The per-user folder of every input: one name for the run, so that an input
// leaves no new environment value behind (libFuzzer runs an input that
// allocates more than it frees a second time and searches the heap for
// leaks). Removed at exit.
std::string s_home;

void removeHome() {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(s_home).parent_path(), ignored);
}

playbot::Options runOptions() {
  playbot::Options options;
  options.gameDir = HM_GAME_DIR;
  options.steps = 300;
  // More restarts than in long runs: the fuzzer's runs are short.
  options.restartRate = 20;
  options.home = s_home;
  options.childKills = false;
  options.finish = false;
  // The same game time in fewer frames: 20 a second, each one update.
  options.minFrameMs = 50;
  return options;
}

// Every picture of the packs, decoded and kept: an input that reaches a
// picture no input reached before then leaves no more allocated than it
// found, and libFuzzer does not run it a second time for a leak search.
void loadEveryPicture(GameApp* app) {
  const Qel::List<Qel::String> names = app->getResourceNames();
  for (int i = 0; i < names.size(); ++i) {
    const std::string name = names[i].lower().getChars();
    const std::string suffix = name.size() > 4 ? name.substr(name.size() - 4) : "";
    const bool picture = suffix == ".jpg" || suffix == ".png" || suffix == ".tga";
    if (!picture || name.find(".alpha.") != std::string::npos) continue;
    try {
      app->getImage(name.c_str());
    } catch (const Qel::Exception&) {
    }
  }
}

// Where an input's game starts, by its first byte.
void chooseStart(uint8_t byte, playbot::Options& options) {
  switch (byte % 4) {
    case 1: options.firstPoint = playbot::LaterPoint::AllOpen; break;
    case 2:
      options.firstPoint = playbot::LaterPoint::OneLeft;
      options.firstLeft = "c01_puzzles.hos";
      break;
    case 3: options.firstPoint = playbot::LaterPoint::EndingNext; break;
    default: break;
  }
}

void play(playbot::Chooser& chooser, bool warmUp = false, uint8_t start = 0) {
  playbot::Options options = runOptions();
  if (warmUp) options.afterFirstStart = loadEveryPicture;
  chooseStart(start, options);
  playbot::Bot bot(chooser, options);
  const std::string violation = bot.run();
  if (!violation.empty()) {
    std::fprintf(stderr, "%s", violation.c_str());
    std::abort();
  }
}

}  // namespace

// The packs do not change during the run: each picture is decoded once, and
// every later start of the game shares it until it writes to it. A seeded
// run before the inputs decodes the pictures of every place and fills what
// the game keeps from its first use, so that an input seldom leaves more
// allocated than it found (libFuzzer runs such an input a second time).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Surface::setKeepingLoadedPictures(true);
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/hm-playbot-XXXXXX";
  if (mkdtemp(pattern.data())) {
    s_home = pattern + "/home";
    std::atexit(removeHome);
  }
  playbot::SeededChooser warmUp(1);
  play(warmUp, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  playbot::ByteChooser chooser(data + 1, size - 1);
  play(chooser, false, data[0]);
  return 0;
}
