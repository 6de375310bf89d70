// Smoke test of the built program: the back room's ball tray starts the
// placing puzzle, which is solved by dragging each ball into its ring.
#include "smokekit.h"

using namespace smoke;

namespace {

// Presses at the start, moves there in small steps and lets go: the
// program sees a drag as a player's hand would make it.
bool drag(Smoke& smoke, int x0, int y0, int x1, int y1) {
  if (!smoke.move(x0, y0)) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (!tool("xdotool mousedown 1")) return false;
  const int steps = 12;
  for (int s = 1; s <= steps; ++s) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    if (!smoke.move(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps)) return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return tool("xdotool mouseup 1");
}

std::string tail(const std::string& text) { return text.substr(text.size() > 3000 ? text.size() - 3000 : 0); }

TEST(GLSmokePlacingTest, TheBallTrayStartsThePlacingPuzzleSolvedByDrags) {
  if (!tool("command -v xdotool") || !tool("command -v xwd") || !tool("command -v convert"))
    GTEST_SKIP() << "xdotool, xwd and convert are needed (scripts/install-deps.sh installs them)";
  TempHome home;
  Picture screen;
  Smoke smoke(home);
  ASSERT_TRUE(smoke.start()) << smoke.log();
  ASSERT_TRUE(smoke.findWindow());
  passLogos(smoke, "placing_0");
  ASSERT_TRUE(smoke.keepNext("placing_1_new_player", screen, 30.0));
  ASSERT_TRUE(smoke.type("Ada"));
  ASSERT_TRUE(smoke.click(465, 445));
  ASSERT_TRUE(smoke.keepNext("placing_2_title", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(512, 332));  // Play
  // The two cutscenes, then the first location opens by itself.
  ASSERT_TRUE(smoke.keepNext("placing_3_cutscene", screen, 20.0, false, 0.2));
  for (int line = 0; line < 20 && !smoke.logHas("Enter Scene: c01_01a.hos"); ++line) {
    ASSERT_TRUE(smoke.click(940, 736));  // Next
    smoke.waitLog("Enter Scene: c01_01a.hos", 1.5);
  }
  ASSERT_TRUE(smoke.logHas("Enter Scene: c01_01a.hos")) << tail(smoke.log());
  // The tutorial question and its two tips, then Map on the HUD.
  ASSERT_TRUE(smoke.keepNext("placing_4_tutorial_question", screen, 20.0, false, 0.2));
  ASSERT_TRUE(smoke.click(442, 521));  // Yes
  ASSERT_TRUE(smoke.keepNext("placing_5_first_tip", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(512, 476));  // OK
  ASSERT_TRUE(smoke.keepNext("placing_6_second_tip", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(512, 526));  // OK
  ASSERT_TRUE(smoke.keepNext("placing_7_location", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(950, 747));  // Map on the HUD
  ASSERT_TRUE(smoke.keepNext("placing_8_case_map", screen, 20.0, false, 0.2));
  ASSERT_TRUE(smoke.click(512, 626));  // OK under the map's first tip
  ASSERT_TRUE(smoke.keepNext("placing_9_case_map_read", screen, 20.0, false, 0.02));
  // Into the back room (the map's buttons take clicks once they have appeared).
  for (int tries = 0; tries < 3 && !smoke.logHas("Enter Scene: c01_puzzles.hos"); ++tries) {
    ASSERT_TRUE(smoke.click(830, 580));
    smoke.waitLog("Enter Scene: c01_puzzles.hos", 5.0);
  }
  ASSERT_TRUE(smoke.logHas("Enter Scene: c01_puzzles.hos")) << tail(smoke.log());
  ASSERT_TRUE(smoke.keepNext("placing_10_back_room", screen, 20.0, false, 0.2));
  const Picture room = screen;

  // The ball tray on the top shelf starts the puzzle.
  ASSERT_TRUE(smoke.click(425, 172));
  ASSERT_TRUE(smoke.keepNext("placing_11_puzzle", screen, 20.0, false, 0.2)) << tail(smoke.log());
  // Each ball from its place under the rings into the ring of its colour;
  // with the last one the puzzle is solved, ends by itself (nothing closes
  // it) and the room comes back.
  const struct {
    int fromX, toX;
  } balls[] = {{662, 362}, {362, 512}, {512, 662}};
  ASSERT_TRUE(drag(smoke, balls[0].fromX, 534, balls[0].toX, 334));
  ASSERT_TRUE(smoke.keepNext("placing_12_red_placed", screen, 20.0, false, 0.002)) << tail(smoke.log());
  ASSERT_TRUE(drag(smoke, balls[1].fromX, 534, balls[1].toX, 334));
  ASSERT_TRUE(smoke.keepNext("placing_13_green_placed", screen, 20.0, false, 0.002)) << tail(smoke.log());
  ASSERT_TRUE(drag(smoke, balls[2].fromX, 534, balls[2].toX, 334));
  ASSERT_TRUE(smoke.keepNext("placing_14_back_room_again", screen, 30.0, false, 0.1)) << tail(smoke.log());
  EXPECT_LT(difference(screen, room), 0.05);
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
