// Smoke test of the built program: the back room's ball tray starts the
// placing puzzle, which is solved by dragging each ball into its ring.
#include "gamepuzzlesolvers.h"

using namespace smoke;

namespace {

TEST(GLSmokePlacingTest, TheBallTrayStartsThePlacingPuzzleSolvedByDrags) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Picture screen;
  Smoke smoke(home);
  ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, "placing_", true));
  Picture room;
  ASSERT_NO_FATAL_FAILURE(mapToBackRoom(smoke, "placing_", true, room));

  // The ball tray on the top shelf starts the puzzle.
  ASSERT_TRUE(smoke.click(425, 172));
  ASSERT_TRUE(smoke.keepNext("placing_11_puzzle", screen, 20.0, false, 0.2)) << logTail(smoke.log());
  // Each ball from its place under the rings into the ring of its colour;
  // with the last one the puzzle is solved, ends by itself (nothing closes
  // it) and the room comes back.
  const struct {
    int fromX, toX;
  } balls[] = {{662, 362}, {362, 512}, {512, 662}};
  ASSERT_TRUE(gamepuzzles::drag(smoke, balls[0].fromX, 534, balls[0].toX, 334));
  ASSERT_TRUE(smoke.keepNext("placing_12_red_placed", screen, 20.0, false, 0.002)) << logTail(smoke.log());
  ASSERT_TRUE(gamepuzzles::drag(smoke, balls[1].fromX, 534, balls[1].toX, 334));
  ASSERT_TRUE(smoke.keepNext("placing_13_green_placed", screen, 20.0, false, 0.002)) << logTail(smoke.log());
  ASSERT_TRUE(gamepuzzles::drag(smoke, balls[2].fromX, 534, balls[2].toX, 334));
  ASSERT_TRUE(gamepuzzles::backInRoom(smoke, room, "placing_14_back_room_again", 0.05));
  EXPECT_LT(difference(smoke.previous(), room), 0.05);
  EXPECT_EQ(1u, [&] {
    const std::string text = smoke.log();
    size_t entered = 0;
    for (size_t at = text.find("Enter Scene: c01_puzzles.hos"); at != std::string::npos;
         at = text.find("Enter Scene: c01_puzzles.hos", at + 1))
      ++entered;
    return entered;
  }());
  quitWithYes(smoke, "placing_15_quit_question");
}

}  // namespace
