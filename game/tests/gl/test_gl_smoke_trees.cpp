// Smoke test of the built program: a new player goes to the back room and
// solves the game's own puzzles there with the pointer (gamepuzzlesolvers.h).
#include "gamepuzzlesolvers.h"

using namespace smoke;

namespace {

TEST(GLSmokeTreesTest, TheBackRoomsGamePuzzlesAreSolvedByThePointer) {
  if (!tool("command -v xdotool") || !tool("command -v xwd") || !tool("command -v convert"))
    GTEST_SKIP() << "xdotool, xwd and convert are needed (scripts/install-deps.sh installs them)";
  TempHome home;
  Picture screen;
  Smoke smoke(home);
  ASSERT_TRUE(smoke.start()) << smoke.log();
  ASSERT_TRUE(smoke.findWindow());
  passLogos(smoke, "trees_0");
  ASSERT_TRUE(smoke.keepNext("trees_01_new_player", screen, 30.0));
  ASSERT_TRUE(smoke.type("Ada"));
  ASSERT_TRUE(smoke.click(465, 445));
  ASSERT_TRUE(smoke.keepNext("trees_02_title", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(512, 332));  // Play
  ASSERT_TRUE(smoke.keepNext("trees_03_cutscene", screen, 20.0, false, 0.2));
  for (int line = 0; line < 20 && !smoke.logHas("Enter Scene: c01_01a.hos"); ++line) {
    ASSERT_TRUE(smoke.click(940, 736));  // Next
    smoke.waitLog("Enter Scene: c01_01a.hos", 1.5);
  }
  ASSERT_TRUE(smoke.logHas("Enter Scene: c01_01a.hos")) << gamepuzzles::tail(smoke.log());
  // The tutorial is declined: no tips come up over the puzzles.
  ASSERT_TRUE(smoke.keepNext("trees_04_tutorial_question", screen, 20.0, false, 0.2));
  ASSERT_TRUE(smoke.click(582, 521));  // No
  ASSERT_TRUE(smoke.keepNext("trees_05_location", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(950, 747));  // Map on the HUD
  ASSERT_TRUE(smoke.keepNext("trees_06_case_map", screen, 20.0, false, 0.2));
  for (int tries = 0; tries < 3 && !smoke.logHas("Enter Scene: c01_puzzles.hos"); ++tries) {
    ASSERT_TRUE(smoke.click(830, 580));
    smoke.waitLog("Enter Scene: c01_puzzles.hos", 5.0);
  }
  ASSERT_TRUE(smoke.logHas("Enter Scene: c01_puzzles.hos")) << gamepuzzles::tail(smoke.log());
  ASSERT_TRUE(smoke.keepNext("trees_07_back_room", screen, 20.0, false, 0.2));
  const Picture room = screen;

  ASSERT_TRUE(gamepuzzles::solveRiders(smoke, room, "trees_1"));
  ASSERT_TRUE(gamepuzzles::solveRemovePairs(smoke, room, "trees_2"));
  ASSERT_TRUE(gamepuzzles::solveColors(smoke, room, "trees_3"));
  ASSERT_TRUE(gamepuzzles::solveLaptop(smoke, room, "trees_4"));
  ASSERT_TRUE(gamepuzzles::solveSymbolPaint(smoke, room, "trees_5"));

  ASSERT_TRUE(smoke.click(950, 747));  // Map on the HUD
  ASSERT_TRUE(smoke.waitLog("Save & Exit Scene: c01_puzzles.hos", 20.0)) << gamepuzzles::tail(smoke.log());
  quitWithYes(smoke, "trees_9_quit_question");
}

}  // namespace
