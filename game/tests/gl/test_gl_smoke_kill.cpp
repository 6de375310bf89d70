// The built program killed (SIGKILL) right after a find: the chapel's bell
// rope taken with the moon charged, its cutscene showing; the next start
// finds the rope found and the moon charged.
#include "smokekit.h"

using namespace smoke;

namespace {

TEST(GLSmokeKillTest, AKillRightAfterTheBellRopesFindKeepsItFoundAndTheMoonCharged) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Picture screen;
  {
    Smoke smoke(home);
    ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, "kill_a", false));
    ASSERT_TRUE(smoke.click(950, 708));  // Map on the HUD
    ASSERT_TRUE(smoke.keepNext("kill_b_case_map", screen, 20.0, false, 0.2));
    for (int tries = 0; tries < 5 && !smoke.logHas("Enter Scene: c01_03a.hos"); ++tries) {
      ASSERT_TRUE(smoke.click(600, 500));  // the chapel
      smoke.tryWaitLog("Enter Scene: c01_03a.hos", 5.0);
    }
    ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_03a.hos", 0));
    ASSERT_TRUE(smoke.move(1000, 20));
    ASSERT_TRUE(smoke.waitFor([&] { return moonCharged(smoke); }, 60.0, "the moon charged", kLasting));
    ASSERT_TRUE(smoke.keepNext("kill_c_chapel_moon_charged", screen, 20.0, false, 0.02));
    ASSERT_TRUE(smoke.click(960, 250));  // the bell rope
    ASSERT_TRUE(smoke.waitFor([&] { return smoke.status().top == "HMRealtimeCutscene"; }, 20.0, "the rope's cutscene"));
    smoke.killNow();
  }
  {
    Smoke again(home);
    ASSERT_TRUE(again.start()) << again.log();
    ASSERT_TRUE(again.findWindow());
    passLogos(again, "kill_d0");
    ASSERT_TRUE(again.keepNext("kill_e_title_greeting", screen, 30.0));
    ASSERT_TRUE(again.click(512, 332));  // Play
    ASSERT_TRUE(again.keepNext("kill_f_case_map", screen, 20.0, false, 0.2));
    for (int tries = 0; tries < 5 && !again.logHas("Load Scene: c01_03a.hos"); ++tries) {
      ASSERT_TRUE(again.click(600, 500));  // the chapel, as it was left
      again.tryWaitLog("Load Scene: c01_03a.hos", 5.0);
    }
    ASSERT_TRUE(again.waitLog("Load Scene: c01_03a.hos", 0)) << logTail(again.log());
    ASSERT_TRUE(again.settle(3));  // faded in
    ASSERT_TRUE(again.move(1000, 20));
    ASSERT_TRUE(again.keepNext("kill_g_chapel_again", screen, 20.0, false, 0.02));
    EXPECT_TRUE(moonCharged(again));
    // Where the rope hung there is nothing to find: no cutscene again.
    ASSERT_TRUE(again.click(960, 250));
    ASSERT_TRUE(again.settle(3));
    EXPECT_EQ(again.status().top, "SceneMode");
    EXPECT_EQ(again.log().find("damaged"), std::string::npos);
    quitWithYes(again, "kill_h_quit_question");
  }
}

}  // namespace
