// Smoke test of the built program: a new player goes to the back room and
// solves the game's own puzzles there with the pointer (gamepuzzlesolvers.h),
// the picture box's turned quarters among them.
#include "gamepuzzlesolvers.h"

using namespace smoke;

namespace {

TEST(GLSmokeTreesTest, TheBackRoomsGamePuzzlesAreSolvedByThePointer) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Picture screen;
  Smoke smoke(home);
  ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, "trees_", false));
  Picture room;
  ASSERT_NO_FATAL_FAILURE(mapToBackRoom(smoke, "trees_", false, room));

  ASSERT_TRUE(gamepuzzles::solveRiders(smoke, room, "trees_1"));
  ASSERT_TRUE(gamepuzzles::solveRemovePairs(smoke, room, "trees_2"));
  ASSERT_TRUE(gamepuzzles::solveColors(smoke, room, "trees_3"));
  ASSERT_TRUE(gamepuzzles::solveLaptop(smoke, room, "trees_4"));
  ASSERT_TRUE(gamepuzzles::solveSymbolPaint(smoke, room, "trees_5"));
  ASSERT_TRUE(gamepuzzles::solveGridRotate(smoke, room, "trees_6"));
  ASSERT_TRUE(gamepuzzles::solveFrameworkJigsaw(smoke, room, "trees_7"));

  ASSERT_TRUE(smoke.click(950, 708));  // Map on the HUD
  ASSERT_TRUE(smoke.waitLog("Save & Exit Scene: c01_puzzles.hos", 20.0)) << logTail(smoke.log());
  quitWithYes(smoke, "trees_9_quit_question");
}

}  // namespace
