// Smoke test of the built program: a new player goes to the back room and
// plays its classic puzzles one after another from their items, each solved
// by synthetic input (classicsolvers.h).
#include <cstdlib>

#include "classicsolvers.h"

using namespace smoke;

namespace {

// A new player without the tutorial, the cutscenes, the map, the back room.
void toBackRoom(Smoke& smoke, const std::string& prefix, Picture& room) {
  Picture screen;
  ASSERT_TRUE(smoke.start()) << smoke.log();
  ASSERT_TRUE(smoke.findWindow());
  passLogos(smoke, prefix + "0");
  ASSERT_TRUE(smoke.keepNext(prefix + "1_new_player", screen, 30.0));
  ASSERT_TRUE(smoke.type("Ada"));
  ASSERT_TRUE(smoke.click(465, 445));
  ASSERT_TRUE(smoke.keepNext(prefix + "2_title", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(512, 332));  // Play
  ASSERT_TRUE(smoke.keepNext(prefix + "3_cutscene", screen, 20.0, false, 0.2));
  for (int line = 0; line < 20 && !smoke.logHas("Enter Scene: c01_01a.hos"); ++line) {
    ASSERT_TRUE(smoke.click(940, 736));  // Next
    smoke.waitLog("Enter Scene: c01_01a.hos", 1.5);
  }
  ASSERT_TRUE(smoke.logHas("Enter Scene: c01_01a.hos")) << logTail(smoke.log());
  ASSERT_TRUE(smoke.keepNext(prefix + "4_tutorial_question", screen, 20.0, false, 0.2));
  ASSERT_TRUE(smoke.click(582, 521));  // No
  ASSERT_TRUE(smoke.keepNext(prefix + "5_location", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(950, 747));  // Map on the HUD
  ASSERT_TRUE(smoke.keepNext(prefix + "6_case_map", screen, 20.0, false, 0.2));
  for (int tries = 0; tries < 5 && !smoke.logHas("Enter Scene: c01_puzzles.hos"); ++tries) {
    ASSERT_TRUE(smoke.click(830, 580));
    smoke.waitLog("Enter Scene: c01_puzzles.hos", 5.0);
  }
  ASSERT_TRUE(smoke.logHas("Enter Scene: c01_puzzles.hos")) << logTail(smoke.log());
  ASSERT_TRUE(smoke.move(1000, 20));  // off every item
  ASSERT_TRUE(smoke.keepNext(prefix + "7_back_room", room, 20.0, false, 0.2));
}

// Plays the table's puzzles from first to last (HM_SMOKE_CLASSIC may name
// a few items, comma-separated, to play only those).
void playRange(const std::string& prefix, size_t first, size_t last) {
  if (!tool("command -v xdotool") || !tool("command -v xwd") || !tool("command -v convert"))
    GTEST_SKIP() << "xdotool, xwd and convert are needed (scripts/install-deps.sh installs them)";
  setenv("HM_RANDOM_SEED", kClassicSeed, 1);
  TempHome home;
  Smoke smoke(home);
  Picture room;
  toBackRoom(smoke, prefix, room);
  if (::testing::Test::HasFatalFailure()) return;
  const char* only = std::getenv("HM_SMOKE_CLASSIC");
  const auto& table = classicPuzzles();
  for (size_t i = first; i < last && i < table.size(); ++i) {
    if (only && ("," + std::string(only) + ",").find("," + std::string(table[i].item) + ",") == std::string::npos)
      continue;
    SCOPED_TRACE(table[i].item);
    playClassic(smoke, table[i], room, prefix + "8_" + std::to_string(i) + "_");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(smoke.move(1000, 20));
  }
  quitWithYes(smoke, prefix + "9_quit_question");
}

TEST(GLSmokeClassicTest, TheBackRoomsClassicPuzzlesAreSolvedFirstHalf) { playRange("classic_a", 0, 13); }

TEST(GLSmokeClassicTest, TheBackRoomsClassicPuzzlesAreSolvedSecondHalf) { playRange("classic_b", 13, 26); }

}  // namespace
