// Smoke tests of the built program on the sample case (see smokekit.h).
#include "smokekit.h"

using namespace smoke;

namespace {

TEST(GLSmokeTest, TheLogosAndTheTitleScreenShowAndTheProgramEndsNormally) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Smoke smoke(home);
  ASSERT_TRUE(smoke.start()) << smoke.log();
  ASSERT_TRUE(smoke.findWindow());

  // Three still logos and the logo movie, each skipped with a click once shown.
  Picture screen;
  for (const char* name : {"01_logo1", "02_logo2", "03_logo_quarrystone", "04_logo_movie"}) {
    ASSERT_TRUE(smoke.keepNext(name, screen, 20.0, name[1] == '4')) << name;
    ASSERT_TRUE(smoke.click(5, 5));
  }
  // The loading screen preloads, then the title screen asks for a new
  // player's name on the first run.
  ASSERT_TRUE(smoke.keepNext("05_title_new_player", screen, 30.0));
  // The title screen fills the window (no black backdrop around it).
  const Content title = measure(screen);
  EXPECT_EQ(title.boxWidth, 1024);
  EXPECT_EQ(title.boxHeight, 768);

  // Every kept screen differs from every other one.
  const auto& kept = smoke.kept();
  for (size_t i = 0; i < kept.size(); ++i)
    for (size_t j = i + 1; j < kept.size(); ++j) EXPECT_GT(difference(kept[i], kept[j]), 0.2) << i << " " << j;

  // The quit question over the title screen; its Yes button ends the program.
  smoke.requestQuit();
  // (The dimmer darkens a mostly dark screen: fewer pixels change clearly.)
  ASSERT_TRUE(smoke.keepNext("06_quit_question", screen, 20.0, false, 0.05));
  ASSERT_TRUE(smoke.click(452, 454));
  EXPECT_EQ(smoke.waitExit(20.0), 0);
  const std::string text = smoke.log();
  EXPECT_EQ(text.find("EXCEPTION"), std::string::npos) << text;
  ASSERT_GE(text.size(), 14u);
  EXPECT_EQ(text.substr(text.size() - 14), "M: == END ==\n\n");
}

TEST(GLSmokeTest, ANewPlayerPlaysIntoTheCaseAndIsGreetedOnTheNextRun) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  Picture screen;
  {
    Smoke smoke(home);
    // The first tip explains the task list.
    ASSERT_NO_FATAL_FAILURE(newPlayerToFirstLocation(smoke, "play_", true));
    const size_t playStart = smoke.kept().size();
    // The boat gives its rope, which flies into the inventory bar; taken from
    // the bar's first slot it is used on the post.
    ASSERT_TRUE(smoke.click(600, 480));
    ASSERT_TRUE(smoke.keepNext("play_9_rope_in_bar", screen, 20.0, false, 0.002));
    ASSERT_TRUE(smoke.move(232, 722));  // the bar slides back under the pointer
    ASSERT_TRUE(smoke.settle(1.5));
    ASSERT_TRUE(smoke.click(252, 724));  // on the coil's outer ring
    ASSERT_TRUE(smoke.click(893, 480));
    ASSERT_TRUE(smoke.keepNext("play_10_rope_used", screen, 20.0, false, 0.002));
    // The moon charges in its first 30 s of play on top; then its hint
    // sends the bees to an item still to be found.
    // The moon looks full a little before its run ends: it must stay full
    // for a while. A click before the end shows the one-time recharging tip,
    // which is read before the next try.
    bool hinted = false;
    for (int attempt = 0; attempt < 3 && !hinted; ++attempt) {
      ASSERT_TRUE(smoke.waitFor([&] { return moonCharged(smoke); }, 60.0, "the moon charged", kLasting));
      ASSERT_TRUE(smoke.settle(8));
      ASSERT_TRUE(moonCharged(smoke));
      ASSERT_TRUE(smoke.click(56, 748));  // the Hint button under the moon
      ASSERT_TRUE(smoke.keepNext(attempt ? "play_11_hint_again" : "play_11_hint", screen, 20.0, false, 0.002));
      if (tipShown(screen)) {
        ASSERT_TRUE(smoke.click(512, 526));  // OK under the tip
        ASSERT_TRUE(smoke.keepNext("play_11_tip_read", screen, 20.0, false, 0.002));
      } else {
        hinted = true;
      }
    }
    ASSERT_TRUE(hinted);
    const size_t playEnd = smoke.kept().size();
    ASSERT_TRUE(smoke.click(950, 708));  // Map on the HUD
    ASSERT_TRUE(smoke.keepNext("play_12_case_map", screen, 20.0, false, 0.2));
    ASSERT_NO_FATAL_FAILURE(readMapTip(smoke));
    ASSERT_TRUE(smoke.keepNext("play_13_case_map_read", screen, 20.0, false, 0.02));
    quitWithYes(smoke, "play_14_quit_question");
    // Screens differ from each other, apart from the steps of play inside
    // the location (each differs from the one before).
    const auto& kept = smoke.kept();
    auto inPlay = [&](size_t i) { return i >= playStart && i < playEnd; };
    for (size_t i = 0; i < kept.size(); ++i)
      for (size_t j = i + 1; j < kept.size(); ++j) {
        if (!inPlay(i) && !inPlay(j)) {
          EXPECT_GT(difference(kept[i], kept[j]), 0.01) << i << " " << j;
        }
      }
  }
  {
    Smoke again(home);
    ASSERT_TRUE(again.start()) << again.log();
    ASSERT_TRUE(again.findWindow());
    passLogos(again, "again_0");
    // No name is asked for: the title screen greets the stored player.
    ASSERT_TRUE(again.keepNext("again_1_title_greeting", screen, 30.0));
    ASSERT_TRUE(again.click(512, 332));  // Play
    // The push stage is done: Play goes straight to the case map.
    ASSERT_TRUE(again.keepNext("again_2_case_map", screen, 20.0, false, 0.2));
    ASSERT_TRUE(again.settle(2));
    // The log goes on from the first run, which entered one location.
    const std::string text = again.log();
    size_t entered = 0;
    for (size_t at = text.find("Enter Scene:"); at != std::string::npos; at = text.find("Enter Scene:", at + 1)) ++entered;
    EXPECT_EQ(entered, 1u);
    // The back room with its puzzles, and back to the map.
    // (The map's buttons take clicks once they have appeared.)
    for (int tries = 0; tries < 3 && !again.logHas("Enter Scene: c01_puzzles.hos"); ++tries) {
      ASSERT_TRUE(again.click(830, 580));
      again.tryWaitLog("Enter Scene: c01_puzzles.hos", 5.0);
    }
    ASSERT_TRUE(again.waitLog("Enter Scene: c01_puzzles.hos", 0));
    ASSERT_TRUE(again.keepNext("again_3_back_room", screen, 20.0, false, 0.2));
    ASSERT_TRUE(again.click(950, 708));  // Map on the HUD
    ASSERT_TRUE(again.keepNext("again_4_case_map", screen, 20.0, false, 0.2));
    quitWithYes(again, "again_5_quit_question");
  }
}


}  // namespace
