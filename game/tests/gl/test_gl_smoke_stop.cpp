// The built program stopping on a broken scene: the player sees the
// message on screen until it is answered, the log keeps the trace and the
// program ends with 1.
#include <filesystem>

#include "smokekit.h"

using namespace smoke;

namespace {

namespace fs = std::filesystem;

// A game folder of the test's own beside the build's: the program (linked,
// or copied), the packs and the language folder, and edited files that the
// game's first source, its own folder, holds before the packs.
std::string gameFolderWith(const std::string& folder, const std::string& file, const std::string& text) {
  const fs::path built = fs::path(HM_GAME_EXE).parent_path();
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(built))
    if (entry.path().extension() == ".dat" || entry.path().filename() == "lang" ||
        entry.path().extension() == ".ogv")
      fs::create_symlink(entry.path(), fs::path(folder) / entry.path().filename());
  const fs::path program = fs::path(folder) / "hollowmere";
  std::error_code linked;
  fs::create_hard_link(HM_GAME_EXE, program, linked);
  if (linked) fs::copy_file(HM_GAME_EXE, program);
  TempHome::write(folder + "/" + file, text);
  return program.string();
}

TEST(GLSmokeStopTest, ABrokenSceneStopsTheGameWithItsMessageOnScreen) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  TempHome home;
  const std::string folder = (fs::path(HM_GAME_EXE).parent_path().parent_path() / "smoke" / "stop_game").string();
  const std::string scene = TempHome::read(std::string(HM_CONTENT_DIR) + "/case1/c01_01a.hos");
  const size_t at = scene.find("Do setcondition featherfound");
  ASSERT_NE(at, std::string::npos);
  const std::string broken = scene.substr(0, at) + "Do setcondtion featherfound" + scene.substr(at + 28);
  const std::string program = gameFolderWith(folder, "c01_01a.hos", broken);
  Smoke smoke(home);
  Picture screen;
  ASSERT_TRUE(smoke.start(program)) << smoke.log();
  ASSERT_TRUE(smoke.findWindow());
  ASSERT_NO_FATAL_FAILURE(passLogos(smoke, "stop_0"));
  ASSERT_TRUE(smoke.keepNext("stop_1_new_player", screen, 30.0));
  ASSERT_TRUE(smoke.type("Ada"));
  ASSERT_TRUE(smoke.click(465, 445));
  ASSERT_TRUE(smoke.keepNext("stop_2_title", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(512, 332));  // Play
  ASSERT_NO_FATAL_FAILURE(keepDialogue(smoke, "stop_3_cutscene_dialogue"));
  // Next through the lines until the first place is read and stops.
  const auto stopped = [&] { return smoke.status().top == "DlgStopped"; };
  for (int line = 0; line < 20 && !stopped(); ++line) {
    ASSERT_TRUE(smoke.click(940, 736));
    smoke.tryFor(stopped, 1.5);
  }
  ASSERT_TRUE(smoke.waitFor(stopped, 0, "the message"));
  ASSERT_TRUE(smoke.settle(0.5));
  // The message's box alone in the middle of the screen (nothing of the
  // stopped game around it), its words and OK on the theme's frame.
  ASSERT_TRUE(smoke.grab(screen));
  writePng(std::string(HM_GAME_EXE).substr(0, std::string(HM_GAME_EXE).rfind("/game/")) + "/smoke/stop_4_message.png",
           screen.width, screen.height, screen.rgb);
  const Content content = measure(screen);
  EXPECT_GT(content.boxWidth, 400);
  EXPECT_LT(content.boxWidth, 900);
  EXPECT_GT(content.boxHeight, 100);
  EXPECT_LT(content.boxHeight, 400);
  EXPECT_GT(content.colours, 64);
  const std::string log = smoke.log();
  EXPECT_NE(log.find("M: ******************** EXCEPTION ********************"), std::string::npos);
  EXPECT_NE(log.find("c01_01a.hos:"), std::string::npos);
  EXPECT_NE(log.find("unknown verb 'setcondtion'"), std::string::npos);
  EXPECT_NE(log.find("M: ----- Stack trace -----"), std::string::npos);
  // Until answered the program waits; then it ends with 1.
  ASSERT_TRUE(smoke.frames(30));
  EXPECT_TRUE(stopped());
  ASSERT_TRUE(smoke.key("Return"));
  EXPECT_EQ(smoke.waitExit(20.0), 1);
  fs::remove_all(folder);
}

}  // namespace
