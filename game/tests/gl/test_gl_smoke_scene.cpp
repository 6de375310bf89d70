// Smoke tests of scene play in the built program (see smokekit.h): items
// found by clicks strike the task list, the list stays struck after a visit
// to the case map, and the completed bridge leaves the map; a close-up
// opens and closes; the in-game menu saves and leaves, and the location
// comes back as it was left.
#include "smokekit.h"

using namespace smoke;

namespace {

// Share of clearly changed pixels inside a box of two pictures.
double boxDifference(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1.0;
  size_t changed = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) {
      const uint8_t *p = a.at(x, y), *q = b.at(x, y);
      if (std::abs(p[0] - q[0]) > 24 || std::abs(p[1] - q[1]) > 24 || std::abs(p[2] - q[2]) > 24) ++changed;
    }
  return double(changed) / double(all);
}

// The task list along the bottom of the screen, between the HUD's buttons.
double taskListDifference(const Picture& a, const Picture& b) { return boxDifference(a, b, 150, 690, 880, 768); }

// How often the log has a line.
int count(const Smoke& smoke, const std::string& line) { return occurrences(smoke.log(), line); }

TEST(GLSmokeSceneTest, FoundItemsStrikeTheTaskListWhichStaysStruckAfterTheMapAndTheBridgeCompletes) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Picture screen;
  Smoke smoke(home);
  ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, "scene_a", true));
  const Picture open = smoke.previous();
  // The key opens its found pop-up, closed with a click on it; the bell
  // completes the bridge's group and strikes the task line; the feather
  // shows its pop-up, closed with a click.
  ASSERT_TRUE(smoke.click(300, 632));
  ASSERT_TRUE(smoke.settle(4));
  ASSERT_TRUE(smoke.keepNext("scene_b1_key_dialogue", screen, 20.0, false, 0.02)) << logTail(smoke.log());
  // (While the pop-up still opens, the click is repeated.)
  bool closed = false;
  for (int tries = 0; tries < 4 && !closed; ++tries) {
    ASSERT_TRUE(smoke.click(512, 80));  // closes the pop-up
    ASSERT_TRUE(smoke.settle(2));
    closed = smoke.tryKeepNext("scene_b2_key_found", screen, 8.0, false, 0.02);
  }
  ASSERT_TRUE(closed) << logTail(smoke.log());
  ASSERT_TRUE(smoke.click(732, 370));  // the bell
  ASSERT_TRUE(smoke.settle(4));
  ASSERT_TRUE(smoke.keepNext("scene_b3_bell_found", screen, 20.0, false, 0.002)) << logTail(smoke.log());
  // The bell's card goes with a click of its own, which clicks nothing else.
  ASSERT_TRUE(smoke.click(512, 384));
  ASSERT_TRUE(smoke.settle(2));
  ASSERT_TRUE(smoke.keepNext("scene_b3b_bell_card_closed", screen, 20.0, false, 0.02)) << logTail(smoke.log());
  ASSERT_TRUE(smoke.click(552, 640));  // the feather
  ASSERT_TRUE(smoke.settle(4));
  ASSERT_TRUE(smoke.keepNext("scene_b4_feather_popup", screen, 20.0, false, 0.002)) << logTail(smoke.log());
  ASSERT_TRUE(smoke.click(512, 384));
  ASSERT_TRUE(smoke.settle(3));
  ASSERT_TRUE(smoke.keepNext("scene_b5_feather_found", screen, 20.0, false, 0.002)) << logTail(smoke.log());
  const Picture struck = screen;
  ASSERT_TRUE(smoke.click(950, 708));  // Map on the HUD
  ASSERT_TRUE(smoke.keepNext("scene_c1_case_map", screen, 20.0, false, 0.2));
  ASSERT_NO_FATAL_FAILURE(readMapTip(smoke));
  ASSERT_TRUE(smoke.keepNext("scene_c2_case_map_read", screen, 20.0, false, 0.02));
  // Back to the bridge: its button on the map (taking clicks once shown).
  // The location is restored as it was left, not entered afresh.
  for (int tries = 0; tries < 3 && !smoke.logHas("Load Scene: c01_01a.hos"); ++tries) {
    ASSERT_TRUE(smoke.click(300, 420));
    smoke.tryWaitLog("Load Scene: c01_01a.hos", 5.0);
  }
  ASSERT_TRUE(smoke.waitLog("Load Scene: c01_01a.hos", 0));
  EXPECT_EQ(count(smoke, "Enter Scene: c01_01a.hos"), 1);
  ASSERT_TRUE(smoke.keepNext("scene_c3_bridge_again", screen, 20.0, false, 0.2));
  ASSERT_TRUE(smoke.settle(2));
  ASSERT_TRUE(smoke.grab(screen));
  // The three labels were struck (about 1 % of the list's pixels changed:
  // lines over their words only, the words dimmed) and are struck alike on
  // return.
  EXPECT_GT(taskListDifference(struck, open), 0.006);
  EXPECT_LT(taskListDifference(struck, screen), 0.005);
  // The rope from the boat tied to the post is the last thing to do: the
  // bridge is completed and fades back to the map, which shows it as done.
  const Picture mapBefore = smoke.kept()[smoke.kept().size() - 2];
  const int messages = count(smoke, "P: Message at");
  ASSERT_TRUE(smoke.click(600, 480));
  // The rope is the first thing in the bag: once what the step said is
  // read, the bag's tip comes and is read.
  ASSERT_TRUE(readMessage(smoke, messages));
  ASSERT_TRUE(smoke.waitFor([&] { return smoke.status().top == "HMTipMode"; }, 20.0, "the bag's tip"));
  ASSERT_TRUE(smoke.settle(1));
  ASSERT_TRUE(clickTipOk(smoke));
  ASSERT_TRUE(smoke.keepNext("scene_d1_rope_in_bar", screen, 20.0, false, 0.002));
  ASSERT_TRUE(smoke.move(232, 722));  // the bar slides back under the pointer
  ASSERT_TRUE(smoke.settle(1.5));
  ASSERT_TRUE(smoke.click(252, 724));  // on the coil's outer ring
  ASSERT_TRUE(smoke.click(893, 480));
  ASSERT_TRUE(smoke.waitLog("Close Scene: c01_01a.hos - completed", 20.0)) << logTail(smoke.log());
  // The bridge's last words are read before it fades back to the map.
  ASSERT_TRUE(smoke.waitFor([&] { return smoke.status().top == "SceneManager"; }, 30.0, "the case map on top"));
  ASSERT_TRUE(smoke.settle(3));
  ASSERT_TRUE(smoke.keepNext("scene_d2_case_map_done", screen, 20.0, false, 0.002));
  // The same map, its bridge button changed.
  EXPECT_LT(difference(mapBefore, screen), 0.05);
  EXPECT_GT(boxDifference(mapBefore, screen, 240, 360, 360, 480), 0.3);
  quitWithYes(smoke, "scene_d3_quit_question");
}

TEST(GLSmokeSceneTest, TheMillsCupboardOpensAndClosesAndTheMenuSavesAndLeaves) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Picture screen;
  Smoke smoke(home);
  ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, "mill_a", true));
  ASSERT_TRUE(smoke.click(950, 708));  // Map on the HUD
  ASSERT_TRUE(smoke.keepNext("mill_b1_case_map", screen, 20.0, false, 0.2));
  ASSERT_NO_FATAL_FAILURE(readMapTip(smoke));
  ASSERT_TRUE(smoke.keepNext("mill_b2_case_map_read", screen, 20.0, false, 0.02));
  for (int tries = 0; tries < 3 && !smoke.logHas("Enter Scene: c01_02a.hos"); ++tries) {
    ASSERT_TRUE(smoke.click(690, 300));
    smoke.tryWaitLog("Enter Scene: c01_02a.hos", 5.0);
  }
  ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_02a.hos", 0));
  ASSERT_TRUE(smoke.keepNext("mill_c1_mill", screen, 20.0, false, 0.2));
  const Picture fresh = screen;
  ASSERT_TRUE(smoke.click(211, 556));  // the cup
  ASSERT_TRUE(smoke.settle(4));
  // Its card, over the cupboard, closes with a click on it; the cupboard
  // under it stays shut.
  ASSERT_TRUE(smoke.click(512, 384));
  ASSERT_TRUE(smoke.settle(2));
  ASSERT_FALSE(smoke.logHas("Enter Scene: c01_02b.hos")) << logTail(smoke.log());
  ASSERT_TRUE(smoke.move(600, 120));  // the pointer off the cup's place
  ASSERT_TRUE(smoke.keepNext("mill_c2_cup_found", screen, 20.0, false, 0.002));
  const Picture cupFound = screen;
  // The cup is gone from its place.
  EXPECT_GT(boxDifference(fresh, cupFound, 195, 535, 230, 575), 0.3);
  // The cupboard opens its close-up over the mill; its close button closes it.
  ASSERT_TRUE(smoke.click(525, 300));
  ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_02b.hos", 10.0)) << logTail(smoke.log());
  ASSERT_TRUE(smoke.settle(3));
  ASSERT_TRUE(smoke.keepNext("mill_c3_cupboard", screen, 20.0, false, 0.02));
  EXPECT_GT(difference(screen, cupFound), 0.2);
  ASSERT_TRUE(smoke.click(894, 45));  // the close button
  ASSERT_TRUE(smoke.settle(3));
  ASSERT_TRUE(smoke.keepNext("mill_c4_cupboard_closed", screen, 20.0, false, 0.02));
  EXPECT_LT(difference(screen, cupFound), 0.05);  // (leaves blow by in the wind)
  // Escape opens the in-game menu; "Save & exit" keeps the mill and leaves
  // to the title screen, whose Play opens the map.
  ASSERT_TRUE(smoke.key("Escape"));
  ASSERT_TRUE(smoke.keepNext("mill_d1_menu", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(512, 452));  // Save & exit
  ASSERT_TRUE(smoke.waitLog("Save & Exit Scene: c01_02a.hos", 10.0)) << logTail(smoke.log());
  ASSERT_TRUE(smoke.keepNext("mill_d2_title", screen, 20.0, false, 0.2));
  ASSERT_TRUE(smoke.click(512, 332));  // Play
  ASSERT_TRUE(smoke.keepNext("mill_d3_case_map", screen, 20.0, false, 0.2));
  // Entered again, the mill is restored as it was left: the cup stays found.
  for (int tries = 0; tries < 3 && !smoke.logHas("Load Scene: c01_02a.hos"); ++tries) {
    ASSERT_TRUE(smoke.click(690, 300));
    smoke.tryWaitLog("Load Scene: c01_02a.hos", 5.0);
  }
  ASSERT_TRUE(smoke.waitLog("Load Scene: c01_02a.hos", 0));
  EXPECT_EQ(count(smoke, "Enter Scene: c01_02a.hos"), 1);
  ASSERT_TRUE(smoke.keepNext("mill_d4_mill_again", screen, 20.0, false, 0.2));
  ASSERT_TRUE(smoke.settle(2));
  ASSERT_TRUE(smoke.grab(screen));
  EXPECT_LT(boxDifference(cupFound, screen, 195, 535, 230, 575), 0.05);
  EXPECT_GT(boxDifference(fresh, screen, 195, 535, 230, 575), 0.3);
  quitWithYes(smoke, "mill_d5_quit_question");
}

}  // namespace
