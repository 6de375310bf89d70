// The player bot steered by the fuzzer, an input played as fuzzinput.h
// says: the first byte chooses where the game starts (a new player, or a
// point of the case saved as the bot's later starts write it: every location
// open, all done but the back room, the ending next), the rest are the bot's
// choices (what to click, drag or press, how long to wait, when to quit or
// kill the game), two bytes a choice, until they run out or 300 steps are
// played. The game runs over the sample case's packs beside the program on
// the fake platform; every violation of the bot's checks (an exception, an
// empty mode stack, a frame of more than a second of processor time, a saved
// file that does not read back, a location that fails after a restart,
// progress the player reached and lost, a damaged record in the log) is
// printed and ends the run as a crash. Kills stay in process (no child
// processes under the fuzzer) and the finisher is left to the bot's own runs.
// Frames are 50 ms of game time at least (the game's longest update): a wait
// plays the same game time in fewer frames. A restart's check enters one of
// the open locations; the start-up logos play until the input's first step
// only. The game's pictures are decoded once for the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzzinput.h"
#include "platform/surface.h"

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

void fail(const std::string& violation) {
  if (violation.empty()) return;
  std::fprintf(stderr, "%s", violation.c_str());
  std::abort();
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
  fail(playbot::playWarmUp(HM_GAME_DIR, s_home));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fail(playbot::playFuzzInput(data, size, HM_GAME_DIR, s_home).violation);
  return 0;
}
