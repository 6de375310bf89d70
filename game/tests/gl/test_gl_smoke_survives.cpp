// Smoke runs of the built program driven as players drove it when it died:
// Hint over a found pop-up, the display switched from the options over a
// location, a press moved onto Exit within one frame, and a saved case
// stage beyond the map.
#include "savedplayer.h"
#include "smokekit.h"

using namespace smoke;

namespace {

// The modes of the program's last status, from the top.
bool topIs(Smoke& smoke, const std::string& mode) { return smoke.status().top == mode; }
int menusOpen(Smoke& smoke) { return occurrences(" " + smoke.status().modes + " ", " HMInGameMenu "); }

TEST(GLSmokeSurvivesTest, HintOverTheFeathersPopUpAndTheDisplaySwitchFromTheOptions) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Picture screen;
  Smoke smoke(home);
  ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, "survive_a", true));
  // The feather's pop-up shows; Hint before the moon has charged closes it
  // and shows the recharging tip, read with its OK.
  ASSERT_TRUE(smoke.click(552, 640));
  ASSERT_TRUE(smoke.keepNext("survive_b1_feather_popup", screen, 20.0, false, 0.002)) << logTail(smoke.log());
  ASSERT_FALSE(moonCharged(smoke));
  ASSERT_TRUE(smoke.click(60, 748));
  ASSERT_TRUE(smoke.waitFor([&] { return topIs(smoke, "HMTipMode"); }, 20.0, "the recharging tip"));
  ASSERT_TRUE(smoke.settle(1));  // grown in
  ASSERT_TRUE(smoke.keepNext("survive_b2_recharging_tip", screen, 20.0, false, 0.002)) << logTail(smoke.log());
  EXPECT_TRUE(tipShown(screen));
  ASSERT_TRUE(smoke.click(512, 526));  // OK under the tip
  ASSERT_TRUE(smoke.waitFor([&] { return topIs(smoke, "SceneMode"); }, 20.0, "the bridge again"));
  ASSERT_TRUE(smoke.keepNext("survive_b3_bridge", screen, 20.0, false, 0.002)) << logTail(smoke.log());

  // The menu's options switch the display to a window, held as a person
  // clicks (the release comes after the restart); OK, the options again,
  // OK, and Escape leave the menu.
  ASSERT_TRUE(smoke.key("Escape"));
  ASSERT_TRUE(smoke.keepNext("survive_c1_menu", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(512, 410));  // Options
  ASSERT_TRUE(smoke.waitFor([&] { return topIs(smoke, "HMGameOptionsDialog"); }, 20.0, "the options"));
  ASSERT_TRUE(smoke.keepNext("survive_c2_options", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.slowClick(547, 380, 10));  // Window
  ASSERT_TRUE(smoke.waitLog("V: Got 1024x768 Wnd", 20.0));
  ASSERT_TRUE(smoke.findWindow());
  ASSERT_TRUE(smoke.keepNext("survive_c3_options_in_a_window", screen, 20.0, false, 0.0));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(smoke.click(520, 568));  // OK
    ASSERT_TRUE(smoke.waitFor([&] { return topIs(smoke, "HMInGameMenu"); }, 20.0, "the menu after OK"));
    if (round == 1) break;
    ASSERT_TRUE(smoke.click(512, 410));  // Options again
    ASSERT_TRUE(smoke.waitFor([&] { return topIs(smoke, "HMGameOptionsDialog"); }, 20.0, "the options again"));
  }
  EXPECT_EQ(menusOpen(smoke), 1) << smoke.status().describe();
  ASSERT_TRUE(smoke.key("Escape"));
  ASSERT_TRUE(smoke.waitFor([&] { return topIs(smoke, "SceneMode"); }, 20.0, "the bridge after Escape"));
  EXPECT_EQ(menusOpen(smoke), 0) << smoke.status().describe();
  ASSERT_TRUE(smoke.keepNext("survive_c4_bridge_in_a_window", screen, 20.0, false, 0.02));
  quitWithYes(smoke, "survive_c5_quit_question");
}

// A file the program wrote (a new player "Ada" who left the bridge while the
// rope flew), with her case's stage set beyond the map.
void writeAStageBeyondTheMap(const TempHome& home) {
  writeAda(home, [](HMProfile* ada) { ada->getCases()[1]->setStage(99); });
}

TEST(GLSmokeSurvivesTest, APressMovedOntoExitAndASavedStageBeyondTheMap) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  ASSERT_NO_FATAL_FAILURE(writeAStageBeyondTheMap(home));
  Picture screen;
  Smoke smoke(home);
  ASSERT_TRUE(smoke.start()) << smoke.log();
  ASSERT_TRUE(smoke.findWindow());
  ASSERT_NO_FATAL_FAILURE(passLogos(smoke, "survive_d0"));
  ASSERT_TRUE(smoke.keepNext("survive_d1_title_greeting", screen, 30.0));
  // Resting on Options, the pointer moves onto Exit and presses within one
  // frame: the quit question, not the options. No keeps the game.
  ASSERT_TRUE(smoke.move(512, 411));
  ASSERT_TRUE(smoke.frames(5));
  ASSERT_TRUE(smoke.moveAndClick(512, 484));
  ASSERT_TRUE(smoke.waitFor([&] { return topIs(smoke, "HMExitConfirmMode"); }, 20.0, "the quit question"));
  ASSERT_TRUE(smoke.keepNext("survive_d2_quit_question", screen, 20.0, false, 0.05));
  ASSERT_TRUE(smoke.click(572, 454));  // No
  ASSERT_TRUE(smoke.waitFor([&] { return topIs(smoke, "MainMenu"); }, 20.0, "the title again"));
  // Play opens the map on its last stage: in the sample case the ending's
  // stage, which goes on to the title screen.
  const auto tips = [&] {
    const std::string text = smoke.log();
    size_t n = 0;
    for (size_t at = text.find("P: Tip shown"); at != std::string::npos; at = text.find("P: Tip shown", at + 1)) ++n;
    return n;
  };
  const size_t tipsBefore = tips();
  ASSERT_TRUE(smoke.click(512, 332));
  ASSERT_TRUE(smoke.waitLog("Stage 99 not in the map", 20.0));
  ASSERT_TRUE(smoke.waitFor([&] { return topIs(smoke, "SceneManager"); }, 20.0, "the case map"));
  ASSERT_TRUE(smoke.keepNext("survive_d3_case_map", screen, 20.0, false, 0.2));
  // Back on the title from the case's end, a box says the case is solved.
  ASSERT_TRUE(smoke.waitFor([&] { return tips() > tipsBefore && topIs(smoke, "HMTipMode"); }, 60.0,
                            "the case told solved"));
  ASSERT_TRUE(clickTipOk(smoke));
  ASSERT_TRUE(smoke.waitFor([&] { return topIs(smoke, "MainMenu"); }, 20.0, "the title after the case"));
  ASSERT_TRUE(smoke.keepNext("survive_d4_title_after_the_case", screen, 20.0, false, 0.1));
  quitWithYes(smoke, "survive_d5_quit_question");
}

}  // namespace
