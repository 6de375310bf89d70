// The built program on the sample case's packs that the build puts beside it:
// it starts, opens its window and ends normally when asked to quit; driven
// by the smoke kit, it plays and draws only what the kit asks for.
#include "smokekit.h"

namespace {

TEST(GLProgramTest, StartsOnTheSampleCaseAndQuitsCleanly) {
  TempHome home;
  smoke::Smoke program(home);
  // Waits for the program's own progress to the end of its start-up.
  ASSERT_TRUE(program.start());
  // SDL turns the termination signal into a quit request.
  program.requestQuit();
  EXPECT_EQ(program.waitExit(20.0), 0);
  std::string text = program.log();
  EXPECT_NE(text.find("G: +cutscenes.dat\nG: +lang\nP: Installed language 'en'\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("EXCEPTION"), std::string::npos) << text;
  ASSERT_GE(text.size(), 14u);
  EXPECT_EQ(text.substr(text.size() - 14), "M: == END ==\n\n");
}

// Driven by the smoke kit, the program plays exactly the frames it is given
// (a settle to the frame), and draws a frame only when the kit reads it.
TEST(GLProgramTest, PlaysTheFramesItIsGivenAndDrawsOnlyWhatIsRead) {
  if (!smoke::toolsThere()) GTEST_SKIP() << smoke::kToolsNeeded;
  TempHome home;
  smoke::Smoke program(home);
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.findWindow());
  const smoke::Status first = program.status();
  ASSERT_TRUE(program.frames(5));
  EXPECT_EQ(program.status().frame, first.frame + 5);
  ASSERT_TRUE(program.settle(1.0));
  const long ticks = program.status().ticks - first.ticks;
  EXPECT_GE(ticks, 5 * smoke::kFrameMs + 1000);
  EXPECT_LT(ticks, 6 * smoke::kFrameMs + 1000);
  // Nothing drawn yet: the window as the X server made it, black. Read by
  // the kit, the frame is drawn first (the first logo).
  smoke::Picture unread;
  ASSERT_TRUE(smoke::grabWindow(smoke::findWindow(1024, 768), unread.width, unread.height, unread.rgb));
  EXPECT_EQ(smoke::measure(unread).colours, 0);
  const long frame = program.status().frame;
  smoke::Picture read;
  ASSERT_TRUE(program.grab(read));
  EXPECT_TRUE(smoke::realContent(read));
  EXPECT_EQ(program.status().frame, frame);
  program.requestQuit();
  EXPECT_EQ(program.waitExit(20.0), 0);
}

// The kit's step requests go to the program, not to one of its threads:
// every thread (the mixer's, the renderer's) holds them blocked, so the
// main thread alone takes each one when the step begins, and a request can
// never land after the frame it was meant for.
TEST(GLProgramTest, OnlyTheMainThreadTakesTheStepRequests) {
  if (!smoke::toolsThere()) GTEST_SKIP() << smoke::kToolsNeeded;
  TempHome home;
  smoke::Smoke program(home);
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.findWindow());
  smoke::Picture screen;
  ASSERT_TRUE(program.grab(screen));
  const std::string tasks = "/proc/" + std::to_string(program.pid()) + "/task";
  int threads = 0;
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::istringstream status(TempHome::read((task.path() / "status").string()));
    unsigned long long blocked = 0;
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_NE(blocked & (1ull << (SIGUSR1 - 1)), 0u) << task.path();
    ++threads;
  }
  // The mixer's and the renderer's threads are there.
  EXPECT_GT(threads, 1);
  program.requestQuit();
  EXPECT_EQ(program.waitExit(20.0), 0);
}

}  // namespace
