// Smoke test of the built program: the bridge's boat tied to its post while
// the bridge's things are still to find, as the player then sees it.
#include "smokekit.h"

using namespace smoke;

namespace {

// Whether the screen has the rope's colour at a point.
bool ropeAt(const Picture& p, int x, int y) {
  const uint8_t* c = p.at(x, y);
  return std::abs(c[0] - 196) <= 30 && std::abs(c[1] - 156) <= 30 && std::abs(c[2] - 96) <= 30;
}

// Whether the screen shows a bridge post's wood at a point.
bool postAt(const Picture& p, int x, int y) {
  const uint8_t* c = p.at(x, y);
  return std::abs(c[0] - 110) <= 6 && std::abs(c[1] - 80) <= 6 && std::abs(c[2] - 50) <= 6;
}

// The rope runs without a gap from the post (x 880) to the boat's iron
// ring at (600, 472), behind the bridge's posts: every column between has
// rope below the bridge's deck or a post in front of it, and the ring has
// rope at it.
TEST(GLSmokeLooksTest, TheBoatTiedToThePostShowsItsRopeRunningToTheRing) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Picture screen;
  Smoke smoke(home);
  ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, "looks_a", false));
  ASSERT_TRUE(smoke.click(600, 480));  // the boat: its rope into the bar
  ASSERT_TRUE(smoke.keepNext("looks_b1_rope_in_bar", screen, 20.0, false, 0.002)) << logTail(smoke.log());
  ASSERT_TRUE(smoke.move(232, 722));  // the bar slides back under the pointer
  ASSERT_TRUE(smoke.settle(1.5));
  ASSERT_TRUE(smoke.click(252, 724));  // the rope
  ASSERT_TRUE(smoke.click(893, 480));  // on the post
  ASSERT_TRUE(smoke.move(1000, 20));
  ASSERT_TRUE(smoke.keepNext("looks_b2_boat_tied", screen, 20.0, false, 0.002)) << logTail(smoke.log());
  // The bag's bar gives way to the task list.
  ASSERT_TRUE(smoke.keepNext("looks_b3_task_list", screen, 20.0, false, 0.02)) << logTail(smoke.log());
  int gaps = 0;
  for (int x = 612; x < 876; ++x) {
    bool rope = postAt(screen, x, 480);
    for (int y = 456; y < 500 && !rope; ++y) rope = ropeAt(screen, x, y);
    gaps += !rope;
  }
  EXPECT_EQ(gaps, 0);
  bool atRing = false;
  for (int y = 466; y <= 478; ++y)
    for (int x = 594; x <= 606; ++x) atRing = atRing || ropeAt(screen, x, y);
  EXPECT_TRUE(atRing);
  quitWithYes(smoke, "looks_b4_quit_question");
}

}  // namespace
